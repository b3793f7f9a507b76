// The note the main window showed at the last quit is shown again after a start without caches
// (the first start, or one after a crash), when every folder's notes come in from the disk.
#include "core/UserDefaultsManagement.h"
#include "tests/app/RestoredSelectionSupport.h"

#include <QDir>

#include <gtest/gtest.h>

TEST(RestoredSelectionNoCache, ANestedNoteIsSelectedAgain) {
    using namespace RestoredSelectionSupport;
    writeLibrary();
    UserDefaultsManagement::setShowWelcome(false);
    ASSERT_TRUE(QDir(QDir::homePath() + QStringLiteral("/.cache")).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    expectRestored(deepNote(), QStringLiteral("restored-selection-no-cache.png"));
}
