// A start without caches over more notes than the list takes in one turn of the main loop: the
// notes come in over several turns and end as one insert of them all would leave them.
#include "app/AppDelegate.h"
#include "app/Helpers/WindowStateFile.h"
#include "app/View/EditTextView.h"
#include "app/View/NotesTableView.h"
#include "app/View/SearchHost.h"
#include "core/Business/Note.h"
#include "core/Business/Storage.h"
#include "core/UserDefaultsManagement.h"
#include "tests/app/AppTestSupport.h"
#include "tests/core/Business/NoteTestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSet>

#include <gtest/gtest.h>

using AppTestSupport::waitUntil;

TEST(LargeLibraryStart, EveryNoteIsListedOnceInOrderAndTheNestedNoteIsSelectedAgain) {
    const QString root = QDir::homePath() + QStringLiteral("/Documents/Quirnel");
    const QStringList folders{QString(), QStringLiteral("/Area 03"), QStringLiteral("/Area 09/Sub 49")};
    // Modification times that interleave the folders, so that each later turn's notes land
    // between the rows the earlier turns left.
    QSet<QString> written;
    const QDateTime start = QDateTime::fromSecsSinceEpoch(1'700'000'000);
    constexpr int count = 7500;
    for (int n = 0; n < count; ++n) {
        const QString path = root + folders.at(n % folders.size()) + QStringLiteral("/Note %1.md").arg(n);
        NoteTestSupport::writeFile(path, QStringLiteral("# Note %1\n\nText of note %1.\n").arg(n).toUtf8());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(start.addSecs((n * 7919) % count), QFileDevice::FileModificationTime));
        written.insert(QDir::cleanPath(path));
    }
    const QUrl remembered = QUrl::fromLocalFile(root + QStringLiteral("/Area 09/Sub 49/Note 2.md"));
    ASSERT_TRUE(WindowStateFile::write(WindowStateFile::path(), {WindowStateFile::Entry{remembered, QRect(40, 40, 900, 600), true, true, false}}));
    UserDefaultsManagement::setShowWelcome(false);

    AppDelegate delegate;
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, &delegate, &AppDelegate::applicationWillTerminate);
    delegate.applicationWillFinishLaunching();
    ASSERT_TRUE(delegate.applicationDidFinishLaunching());
    ViewController &main = AppTestSupport::mainViewController();
    SearchHost &controller = AppTestSupport::hostOf<SearchHost>(main);
    bool finished = false;
    const QObject context;
    AppTestSupport::onBackgroundStagesFinished(main, &context, [&] { finished = true; });
    // The list as the start-up's inserts leave it, before anything rebuilds it.
    QList<std::shared_ptr<Note>> inserted;
    QObject::connect(controller.noteListView()->model(), &QAbstractItemModel::rowsInserted, &context, [&] {
        if (inserted.isEmpty() && controller.noteListView()->countNotes() >= count)
            inserted = controller.noteListView()->getNoteList();
    });
    ASSERT_TRUE(waitUntil([&] { return finished; }, 60000));

    QSet<QString> listed;
    for (const std::shared_ptr<Note> &note : inserted)
        listed.insert(QDir::cleanPath(note->url().toLocalFile()));
    EXPECT_EQ(inserted.size(), count);
    EXPECT_EQ(listed, written);
    EXPECT_TRUE(Storage::shared().sortNotes(inserted) == inserted);

    const auto shows = [&] {
        const std::shared_ptr<Note> note = controller.mainEditor()->note;
        const auto selected = controller.noteListView()->getSelectedNotes();
        return note && note->url() == remembered && selected && selected->size() == 1 && selected->first() == note;
    };
    EXPECT_TRUE(waitUntil(shows)) << "editor shows "
                                  << (controller.mainEditor()->note ? qPrintable(controller.mainEditor()->note->url().toLocalFile()) : "none");
}
