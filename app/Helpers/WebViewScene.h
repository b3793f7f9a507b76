#pragma once

// How the web views draw. Call before the application object is made.
namespace WebViewScene {

// The preview is a document, not an animation. Drawn in software it is painted into its window's
// own picture like any widget: the window stays the one first built and keeps flushing only what
// changed, where a view drawing through OpenGL would rebuild it and make every later repaint
// compose the whole window. A scene the user chose (QT_QUICK_BACKEND, QSG_RHI_BACKEND) is kept.
void useSoftwareDrawing();

} // namespace WebViewScene
