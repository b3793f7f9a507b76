#pragma once

// How the web views draw. Call before the first web view is made.
namespace WebViewScene {

// The preview is a document, not an animation: drawn in software it needs no OpenGL window, so a
// window it joins once shown is not built again (a page loading meanwhile could stay blank). A
// backend the user chose through QT_QUICK_BACKEND is kept.
void useSoftwareDrawing();

} // namespace WebViewScene
