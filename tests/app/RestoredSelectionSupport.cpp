/*
 * Records a note as the main window's, launches the application and waits until editor and list
 * agree on it, then saves a picture of the window. The state file is written first because the
 * launch reads it.
 */
#include "app/View/SearchHost.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/RestoredSelectionSupport.h"

namespace RestoredSelectionSupport {

void expectRestored(const QUrl &shown, const QString &screenshot) {
    ASSERT_TRUE(WindowStateFile::write(WindowStateFile::path(), {WindowStateFile::Entry{shown, QRect(40, 40, 900, 600), true, true, false}}));
    AppDelegate delegate;
    ASSERT_TRUE(AppTestSupport::launchUntilLoaded(delegate));
    ViewController &main = AppTestSupport::mainViewController();
    SearchHost &controller = AppTestSupport::hostOf<SearchHost>(main);
    // Comparing the pointers as well as the URL demands that the selected row and the editor share
    // one Note object; two objects for the same file would not pass.
    const auto shows = [&] {
        const std::shared_ptr<Note> note = controller.mainEditor()->note;
        const auto selected = controller.noteListView()->getSelectedNotes();
        return note && note->url() == shown && selected && selected->size() == 1 && selected->first() == note;
    };
    EXPECT_TRUE(AppTestSupport::waitUntil(shows))
        << "editor shows " << (controller.mainEditor()->note ? qPrintable(controller.mainEditor()->note->url().toLocalFile()) : "none");
    QDir().mkpath(QStringLiteral(QUIRNEL_BINARY_DIR "/screenshots"));
    EXPECT_TRUE(AppTestSupport::hostOf<EditorViewController>(main).view()->window()->grab().save(QStringLiteral(QUIRNEL_BINARY_DIR "/screenshots/") + screenshot));
}

}
