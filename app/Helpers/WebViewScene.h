#pragma once

// How the web views draw. Call useSoftwareDrawing() before the application object is made and
// applicationMade() right after it.
namespace WebViewScene {

// The preview is a document, not an animation. Drawn in software it is painted into its window's
// own picture like any widget: the window stays the one first built and keeps flushing only what
// changed, where a view drawing through OpenGL would rebuild it and make every later repaint
// compose the whole window. A scene the user chose (QT_QUICK_BACKEND, QSG_RHI_BACKEND) is kept.
// Drawn in software, nothing in the process uses OpenGL, so the application object is made
// without loading a GL driver (on X11 that alone is over 50 MB resident for the whole run).
void useSoftwareDrawing();

// The environment as it was before, for the programs the app opens.
void applicationMade();

} // namespace WebViewScene
