/*
 * Brings up the one main window the editor tests share and reaches its editor through the view
 * controller.
 */
#include "app/View/SearchHost.h"
#include "tests/app/View/EditorTestSupport.h"

namespace EditorTestSupport {

void MainWindowFixture::SetUpTestSuite() {
    UserDefaultsManagement::setShowWelcome(false);
    s_window = std::make_unique<MainWindowController>();
    bool finished = false;
    // Registered before the window is shown, so the flag is set even if the stages finish while it
    // opens.
    AppTestSupport::onBackgroundStagesFinished(*s_window->viewController(), qApp, [&] { finished = true; });
    s_window->showWindow();
    s_window->window()->resize(1100, 700);
    EXPECT_TRUE(AppTestSupport::waitUntil([&] { return finished; }));
    QApplication::setActiveWindow(s_window->window());
}

EditTextView &MainWindowFixture::editor() {
    return *AppTestSupport::hostOf<SearchHost>(*s_window->viewController()).mainEditor();
}

} // namespace EditorTestSupport
