/*
 * Checks that the service's flags start off, its import target starts empty, and values set
 * through one reference show through another; since the object is shared, the first checks need a
 * process where nothing has set them before.
 */
#include "core/UserDataService.h"

#include <gtest/gtest.h>

TEST(UserDataService, StartsClearedAndIsOneObject) {
    UserDataService &service = UserDataService::instance();
    EXPECT_FALSE(service.searchTrigger());
    EXPECT_FALSE(service.focusOnImport().has_value());
    EXPECT_FALSE(service.isNotesTableEscape());
    EXPECT_FALSE(service.isDark());
    EXPECT_FALSE(service.skipSidebarSelection());

    service.setFocusOnImport(QUrl::fromLocalFile(QStringLiteral("/notes/a.md")));
    service.setSkipSidebarSelection(true);
    EXPECT_EQ(UserDataService::instance().focusOnImport(), QUrl::fromLocalFile(QStringLiteral("/notes/a.md")));
    EXPECT_TRUE(UserDataService::instance().skipSidebarSelection());
    service.setFocusOnImport(std::nullopt);
    EXPECT_FALSE(UserDataService::instance().focusOnImport().has_value());
}
