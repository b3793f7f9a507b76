/*
 * Pins the numbers that stand for storage and appearance types, in both directions, and the fixed
 * lists and values of StorageTables.
 */
#include "core/Business/AppearanceType.h"
#include "core/Business/StorageTables.h"
#include "core/Business/StorageType.h"

#include <QDate>

#include <gtest/gtest.h>

TEST(StorageType, CodesMapBothWays) {
    const std::pair<int, StorageType> table[] = {
        {0, StorageType::none}, {1, StorageType::local}, {2, StorageType::iCloudDrive}, {3, StorageType::custom}};
    for (const auto &[number, type] : table) {
        EXPECT_EQ(rawValue(type), number);
        EXPECT_EQ(storageTypeFromRawValue(number), type);
    }
    // Numbers just outside the table, -1 and 4, and one far off give no value rather than some
    // default type.
    for (int number : {-1, 4, 100})
        EXPECT_FALSE(storageTypeFromRawValue(number).has_value()) << number;
}

TEST(AppearanceType, CodesMapBothWays) {
    const std::pair<int, AppearanceType> table[] = {
        {0, AppearanceType::System}, {1, AppearanceType::Light}, {2, AppearanceType::Dark}};
    for (const auto &[number, type] : table) {
        EXPECT_EQ(rawValue(type), number);
        EXPECT_EQ(appearanceTypeFromRawValue(number), type);
    }
    for (int number : {-1, 3})
        EXPECT_FALSE(appearanceTypeFromRawValue(number).has_value()) << number;
}

TEST(StorageTables, FixedValues) {
    EXPECT_EQ(StorageTables::allowedExtensions(),
              QStringList({"md", "markdown", "txt", "fountain", "textbundle", "etp"}));
    EXPECT_EQ(StorageTables::textBundleItems(), QStringList({"text.markdown", "text.md", "text.txt", "info.json"}));
    // The date is parsed with the format kept beside it, so the two have to fit: a mismatch gives
    // an invalid QDate, which does not equal the expected day.
    EXPECT_EQ(QDate::fromString(StorageTables::lastNewsDate(), StorageTables::lastNewsDateFormat()),
              QDate(2026, 1, 10));
    EXPECT_TRUE(StorageTables::removeNotesDefaultFsRemove);
}
