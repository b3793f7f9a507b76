#include "core/Business/ProjectSettings.h"
#include "core/UserDefaultsManagement.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {
QJsonObject json(const char *text) {
    return QJsonDocument::fromJson(QByteArray(text)).object();
}
}

TEST(ProjectSettings, NewRecordHasTheDefaults) {
    const ProjectSettings s;
    EXPECT_EQ(s.sortBy, SortBy::none);
    EXPECT_EQ(s.sortDirection, SortDirection::desc);
    EXPECT_TRUE(s.showInCommon && s.showInSidebar && s.showNestedFoldersContent);
    EXPECT_EQ(s.firstLineAsTitle, std::nullopt);
    EXPECT_EQ(s.priority, 0);
    EXPECT_FALSE(s.gitAutoPull);
    EXPECT_FALSE(s.gitOrigin || s.gitPrivateKey || s.gitPublicKey || s.gitPrivateKeyPassphrase || s.notesAPI);
    EXPECT_TRUE(s.notesPreview.isEmpty());
}

TEST(ProjectSettings, DecodingTakesAbsentKeysByItsOwnRules) {
    const ProjectSettings s = ProjectSettings::decode(json(R"({"sortBy":"title"})"));
    EXPECT_EQ(s.sortBy, SortBy::title);
    EXPECT_EQ(s.sortDirection, SortDirection::desc);
    // Absent Booleans read false, not their defaults.
    EXPECT_FALSE(s.showInCommon || s.showInSidebar || s.showNestedFoldersContent || s.gitAutoPull);
    EXPECT_EQ(s.priority, 0);
    EXPECT_EQ(s.firstLineAsTitle, std::nullopt);
    EXPECT_EQ(s.notesAPI, std::nullopt);
}

TEST(ProjectSettings, ValuesOfAnotherKindAreNotTaken) {
    struct Row {
        const char *archive;
        std::function<bool(const ProjectSettings &)> holds;
    };
    const Row rows[] = {
        {R"({"sortBy":"Title","sortDirection":"up"})",
         [](auto &s) { return s.sortBy == SortBy::none && s.sortDirection == SortDirection::desc; }},
        {R"({"sortBy":3,"sortDirection":"asc"})",
         [](auto &s) { return s.sortBy == SortBy::none && s.sortDirection == SortDirection::asc; }},
        {R"({"showInCommon":"true","showInSidebar":1})", [](auto &s) { return !s.showInCommon && !s.showInSidebar; }},
        {R"({"firstLineAsTitle":"yes"})", [](auto &s) { return !s.firstLineAsTitle; }},
        {R"({"firstLineAsTitle":false})", [](auto &s) { return s.firstLineAsTitle == false; }},
        {R"({"priority":2.5})", [](auto &s) { return s.priority == 0; }},
        {R"({"priority":1e12})", [](auto &s) { return s.priority == 0; }},
        {R"({"priority":-3})", [](auto &s) { return s.priority == -3; }},
        {R"({"gitOrigin":5,"gitPublicKey":"not base64!"})", [](auto &s) { return !s.gitOrigin && !s.gitPublicKey; }},
        {R"({"notesPreview":["a",1]})", [](auto &s) { return s.notesPreview.isEmpty(); }},
        {R"({"notesAPI":{"a":"1","b":2}})", [](auto &s) { return !s.notesAPI; }},
        {R"({"notesAPI":{}})", [](auto &s) { return s.notesAPI && s.notesAPI->isEmpty(); }},
    };
    for (const Row &row : rows)
        EXPECT_TRUE(row.holds(ProjectSettings::decode(json(row.archive)))) << row.archive;
}

TEST(ProjectSettings, RoundTripKeepsEveryFieldButTheSecrets) {
    ProjectSettings s;
    s.sortBy = SortBy::creationDate;
    s.sortDirection = SortDirection::asc;
    s.showInCommon = false;
    s.showNestedFoldersContent = false;
    s.firstLineAsTitle = true;
    s.priority = 7;
    s.gitAutoPull = true;
    s.setOrigin(QStringLiteral("git@example.org:notes.git"));
    s.gitPrivateKey = QByteArray("-----BEGIN OPENSSH PRIVATE KEY-----\nsecret\n");
    s.gitPublicKey = QByteArray("ssh-ed25519 AAAA\0\xff", 18);
    s.gitPrivateKeyPassphrase = QStringLiteral("hunter2");
    s.notesPreview = {QStringLiteral("One"), QStringLiteral("Два")};
    s.notesAPI = QMap<QString, QString>{{QStringLiteral("One"), QStringLiteral("id-1")}};

    const QJsonObject archive = s.encode();
    EXPECT_FALSE(archive.contains(QStringLiteral("gitPrivateKey")));
    EXPECT_FALSE(archive.contains(QStringLiteral("gitPrivateKeyPassphrase")));
    const QByteArray text = QJsonDocument(archive).toJson();
    EXPECT_FALSE(text.contains("secret") || text.contains("hunter2"));

    const ProjectSettings back = ProjectSettings::decode(archive);
    EXPECT_EQ(back.sortBy, s.sortBy);
    EXPECT_EQ(back.sortDirection, s.sortDirection);
    EXPECT_EQ(back.showInCommon, false);
    EXPECT_EQ(back.showInSidebar, true);
    EXPECT_EQ(back.showNestedFoldersContent, false);
    EXPECT_EQ(back.firstLineAsTitle, true);
    EXPECT_EQ(back.priority, 7);
    EXPECT_TRUE(back.gitAutoPull);
    EXPECT_EQ(back.gitOrigin, s.gitOrigin);
    EXPECT_EQ(back.gitPublicKey, s.gitPublicKey);
    EXPECT_EQ(back.gitPrivateKey, std::nullopt);
    EXPECT_EQ(back.gitPrivateKeyPassphrase, std::nullopt);
    EXPECT_EQ(back.notesPreview, s.notesPreview);
    EXPECT_EQ(back.notesAPI, s.notesAPI);
}

TEST(ProjectSettings, OptionalKeysAreWrittenOnlyWhenPresent) {
    ProjectSettings s;
    s.setOrigin(QString());
    EXPECT_EQ(s.gitOrigin, std::nullopt);
    s.setOrigin(QStringLiteral("x"));
    s.setOrigin(std::nullopt);
    EXPECT_EQ(s.gitOrigin, std::nullopt);
    const QJsonObject archive = s.encode();
    for (const char *key : {"gitOrigin", "gitPublicKey", "firstLineAsTitle", "notesAPI"})
        EXPECT_FALSE(archive.contains(QLatin1String(key))) << key;
    EXPECT_EQ(archive.value(QStringLiteral("notesPreview")).toArray().size(), 0);
    const ProjectSettings back = ProjectSettings::decode(archive);
    EXPECT_EQ(back.notesAPI, std::nullopt);
    EXPECT_TRUE(back.notesPreview.isEmpty());
    EXPECT_TRUE(back.showInCommon && back.showInSidebar && back.showNestedFoldersContent);
}

TEST(ProjectSettings, FirstLineAsTitleDefersToTheSettingUntilChosen) {
    ProjectSettings s;
    UserDefaultsManagement::setFirstLineAsTitle(true);
    EXPECT_TRUE(s.isFirstLineAsTitle());
    UserDefaultsManagement::setFirstLineAsTitle(false);
    EXPECT_FALSE(s.isFirstLineAsTitle());
    s.firstLineAsTitle = false;
    UserDefaultsManagement::setFirstLineAsTitle(true);
    EXPECT_FALSE(s.isFirstLineAsTitle());
}

TEST(ProjectSettings, OlderArchivesStillYieldTheirSecrets) {
    const ProjectSettings s = ProjectSettings::decode(
        json(R"({"gitPrivateKey":"a2V5","gitPrivateKeyPassphrase":"pass"})"));
    EXPECT_EQ(s.gitPrivateKey, QByteArray("key"));
    EXPECT_EQ(s.gitPrivateKeyPassphrase, QStringLiteral("pass"));
}
