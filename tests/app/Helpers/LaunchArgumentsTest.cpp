/*
 * Checks how command line arguments are resolved against a folder, first as strings and then as
 * URLs. The same list goes through both calls, so a position means the same argument in either
 * result.
 */
#include "app/Helpers/LaunchArguments.h"

#include <gtest/gtest.h>

TEST(LaunchArguments, PathsBecomeAbsoluteAndTheAppsAddressesStay) {
    const QString folder = QStringLiteral("/home/u/notes");
    const QStringList arguments = {
        QStringLiteral("a.md"),
        QStringLiteral("../b.md"),
        QStringLiteral("/abs/c.md"),
        QStringLiteral("quirnel://find?id=Some%20note"),
        QStringLiteral("NV://make?title=x"),
        QStringLiteral("nvalt://find/y"),
        QStringLiteral("file:///abs/d.md"),
        // Not one of the app's schemes: a file name with a colon in it.
        QStringLiteral("todo:list.md"),
        QStringLiteral("https://example.org/e.md"),
        QString(),
    };
    EXPECT_EQ(LaunchArguments::absolute(arguments, folder),
              (QStringList{QStringLiteral("/home/u/notes/a.md"), QStringLiteral("/home/u/b.md"), QStringLiteral("/abs/c.md"),
                           QStringLiteral("quirnel://find?id=Some%20note"), QStringLiteral("NV://make?title=x"),
                           QStringLiteral("nvalt://find/y"), QStringLiteral("file:///abs/d.md"),
                           QStringLiteral("/home/u/notes/todo:list.md"),
                           QStringLiteral("/home/u/notes/https:/example.org/e.md")}));

    const QList<QUrl> urls = LaunchArguments::urls(arguments, folder);
    ASSERT_EQ(urls.size(), 9);
    EXPECT_EQ(urls.at(0), QUrl::fromLocalFile(QStringLiteral("/home/u/notes/a.md")));
    EXPECT_EQ(urls.at(3).scheme(), QStringLiteral("quirnel"));
    // The %20 of the argument must survive as an encoded space, not be encoded again as %2520.
    EXPECT_EQ(urls.at(3).query(QUrl::FullyDecoded), QStringLiteral("id=Some note"));
    EXPECT_EQ(urls.at(6), QUrl::fromLocalFile(QStringLiteral("/abs/d.md")));
    EXPECT_EQ(urls.at(7), QUrl::fromLocalFile(QStringLiteral("/home/u/notes/todo:list.md")));
}
