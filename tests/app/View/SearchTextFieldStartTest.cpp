#include "app/MainWindowController.h"
#include "app/MainWindowWidgets.h"
#include "app/View/EditTextView.h"
#include "app/View/SearchHost.h"
#include "app/View/SearchTextField.h"
#include "core/Business/Note.h"
#include "core/Business/Storage.h"
#include "core/UserDefaultsManagement.h"
#include "platform/StandardFolders.h"
#include "tests/app/AppTestSupport.h"
#include "tests/core/Business/NoteTestSupport.h"

#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

using AppTestSupport::waitUntil;

namespace {

// Return in the search field while the window is still loading the library: the note named by
// the text is opened once the library is in, not made a second time.
TEST(SearchFieldAtStart, ReturnBeforeTheFirstListOpensTheExistingNote) {
    UserDefaultsManagement::setShowWelcome(false);
    const QString root = StandardFolders::defaultStorageRoot();
    NoteTestSupport::writeFile(root + QStringLiteral("/Budget.md"), "# Budget\n\nTwelve lines.\n");
    for (int number = 0; number < 400; ++number)
        NoteTestSupport::writeFile(root + QStringLiteral("/Entry %1.md").arg(number, 3, 10, QChar(u'0')),
                                   QStringLiteral("Plain words %1.\n").arg(number).toUtf8());

    MainWindowController window;
    ViewController &main = *window.viewController();
    SearchHost &controller = AppTestSupport::hostOf<SearchHost>(main);
    bool finished = false;
    AppTestSupport::onBackgroundStagesFinished(main, qApp, [&] { finished = true; });
    window.showWindow();
    SearchTextField &field = *AppTestSupport::hostOf<MainWindowWidgets>(main).searchTextField();
    field.setFocus(Qt::OtherFocusReason);
    // Typed before the loop ran once: the library is still coming in.
    QTest::keyClicks(&field, QStringLiteral("Budget"));
    QTest::keyClick(&field, Qt::Key_Return);
    ASSERT_FALSE(controller.firstListShown());

    const auto budget = [&] { return Storage::shared().getBy(QUrl::fromLocalFile(root + QStringLiteral("/Budget.md"))); };
    EXPECT_TRUE(waitUntil([&] { return controller.mainEditor()->note && controller.mainEditor()->note == budget(); }));
    ASSERT_TRUE(waitUntil([&] { return finished; }));
    AppTestSupport::idleFor(300);
    EXPECT_EQ(QDir(root).entryList({QStringLiteral("Budget*")}, QDir::Files), QStringList{QStringLiteral("Budget.md")});
    EXPECT_EQ(controller.mainEditor()->note, budget());
    EXPECT_EQ(field.text(), QStringLiteral("Budget"));
}

} // namespace
