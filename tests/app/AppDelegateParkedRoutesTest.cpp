#include "app/AppDelegate.h"
#include "app/View/NotesTableView.h"
#include "core/Business/Note.h"
#include "core/Business/Storage.h"
#include "core/UserDefaultsManagement.h"
#include "tests/app/AppTestSupport.h"
#include "tests/core/Business/NoteTestSupport.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using AppTestSupport::waitUntil;
using NoteTestSupport::readAll;
using NoteTestSupport::writeFile;

// Requests that come before the window's first list run once it is there, in arrival order;
// an "open" is dropped, so it never changes a note.
TEST(ParkedRoutes, RunInArrivalOrderOnceTheListExistsExceptOpen) {
    const QString root = QDir::homePath() + QStringLiteral("/Documents/Quirnel");
    writeFile(root + QStringLiteral("/Pear.md"), "# Pear\n\nRipe.\n");
    // The header rule of new notes is createNote's; here only the route's text counts.
    UserDefaultsManagement::setAutoInsertHeader(false);
    AppDelegate delegate;
    const QString dir = QDir::homePath();
    delegate.openArguments({QStringLiteral("quirnel://open?title=Pear&txt=dropped")}, dir);
    delegate.openArguments({QStringLiteral("quirnel://find?id=Pear")}, dir);
    delegate.openArguments({QStringLiteral("quirnel://new?title=Later&txt=made")}, dir);
    EXPECT_TRUE(delegate.hasParkedRequests());
    ASSERT_TRUE(AppTestSupport::launchUntilLoaded(delegate));

    ASSERT_TRUE(waitUntil([] { return Storage::shared().getByTitleOrName(QStringLiteral("Later")) != nullptr; }));
    const auto later = Storage::shared().getByTitleOrName(QStringLiteral("Later"));
    EXPECT_EQ(readAll(later->url().toLocalFile()), "made");
    EXPECT_EQ(readAll(root + QStringLiteral("/Pear.md")), "# Pear\n\nRipe.\n");
    EXPECT_FALSE(delegate.hasParkedRequests());
}
