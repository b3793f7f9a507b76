/*
 * Tests how a note derives its container, names and dates from its URL and from the info.json of a
 * bundle folder, how it writes that JSON and which content file it picks. The Note constructor
 * already reads info.json, so each test lays out its folders and settings before it creates the
 * note. Problems with info.json are reported on standard output, which the tests capture to check
 * the message.
 */
#include "core/Business/Note.h"
#include "core/UserDefaultsManagement.h"
#include "tests/core/Business/NoteTestSupport.h"

#include <gtest/gtest.h>

using namespace NoteTestSupport;

namespace {

class NoteContainersTest : public ::testing::Test {
protected:
    void SetUp() override { folder = registeredFolder(); }
    // The setting is global and outlives the fixture. Left on, it would make later tests in the
    // same process take their dates from info.json.
    void TearDown() override { UserDefaultsManagement::setUseTextBundleMetaToStoreDates(false); }

    QString path(const QString &name) const { return folder->url.toLocalFile() + u'/' + name; }
    // A bundle folder, with an "info.json" when `info` is given.
    void bundle(const QString &name, const char *info = nullptr) {
        QDir().mkpath(path(name));
        if (info)
            writeFile(path(name) + QStringLiteral("/info.json"), info);
    }
    // Only constructs the note and does not load it. The file need not exist, which the
    // "Missing.textbundle" and "gone.md" cases use.
    std::unique_ptr<Note> noteAt(const QString &name) {
        return std::make_unique<Note>(QUrl::fromLocalFile(path(name)), folder);
    }

    std::shared_ptr<Project> folder;
};

// The two dates are seconds since 1970, and "txt" differs from the usual "md", so a test can tell
// whether the value was really read from here.
const char *infoV2 = R"({"version": 2, "type": "net.daringfireball.markdown", "flatExtension": "txt",
    "created": 1000, "modified": 2000, "transient": true, "creatorIdentifier": "someone.else"})";

} // namespace

TEST_F(NoteContainersTest, ParsesNamesAndContainersFromTheUrl) {
    bundle(QStringLiteral("Plain.textbundle"));
    bundle(QStringLiteral("One.textbundle"), R"({"version": 1, "type": "x", "flatExtension": "md"})");
    bundle(QStringLiteral("Two.textbundle"), infoV2);
    bundle(QStringLiteral("Three.textbundle"), R"({"version": 3, "type": "x", "flatExtension": "md"})");
    bundle(QStringLiteral("Typeless.textbundle"), R"({"version": 2})");
    bundle(QStringLiteral("Garbage.textbundle"), "not json");
    // `name` is the last path component as it stands, while `fileName` loses the last extension
    // and any colon: "x.y.md" gives "x.y" and "Meeting: notes.md" gives "Meeting notes".
    // Extensions are matched by case, so "Upper.TEXTBUNDLE" has no container. Only version 2 gives
    // textBundleV2 and an original extension. A missing info.json falls back to textBundle
    // silently, a malformed or incomplete one does so with a message.
    struct Case {
        const char *file;
        NoteContainer container;
        const char *name;
        const char *fileName;
        std::optional<QString> originalExtension;
        bool logs;
    } cases[] = {
        {"a.md", NoteContainer::none, "a.md", "a", {}, false},
        {"b.markdown", NoteContainer::none, "b.markdown", "b", {}, false},
        {"c.txt", NoteContainer::none, "c.txt", "c", {}, false},
        {"d.fountain", NoteContainer::none, "d.fountain", "d", {}, false},
        {"Meeting: notes.md", NoteContainer::none, "Meeting: notes.md", "Meeting notes", {}, false},
        {"x.y.md", NoteContainer::none, "x.y.md", "x.y", {}, false},
        {"Upper.TEXTBUNDLE", NoteContainer::none, "Upper.TEXTBUNDLE", "Upper", {}, false},
        {"Upper.ETP", NoteContainer::none, "Upper.ETP", "Upper", {}, false},
        {"Secret.etp", NoteContainer::encryptedTextPack, "Secret.etp", "Secret", {}, false},
        {"Plain.textbundle", NoteContainer::textBundle, "Plain.textbundle", "Plain", {}, false},
        {"Missing.textbundle", NoteContainer::textBundle, "Missing.textbundle", "Missing", {}, false},
        {"One.textbundle", NoteContainer::textBundle, "One.textbundle", "One", {}, false},
        {"Two.textbundle", NoteContainer::textBundleV2, "Two.textbundle", "Two", QStringLiteral("txt"), false},
        {"Three.textbundle", NoteContainer::textBundle, "Three.textbundle", "Three", {}, false},
        {"Typeless.textbundle", NoteContainer::textBundle, "Typeless.textbundle", "Typeless", {}, true},
        {"Garbage.textbundle", NoteContainer::textBundle, "Garbage.textbundle", "Garbage", {}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        // Must start before the note is created, because the message is printed by the
        // constructor. Only one capture can be active at a time, so it is ended before the checks.
        testing::internal::CaptureStdout();
        const auto note = noteAt(QString::fromUtf8(c.file));
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(note->container(), c.container);
        EXPECT_EQ(note->type(), NoteType::Markdown);
        EXPECT_EQ(note->name(), QString::fromUtf8(c.name));
        EXPECT_EQ(note->fileName(), QString::fromUtf8(c.fileName));
        EXPECT_EQ(note->title(), QString::fromUtf8(c.fileName));
        EXPECT_EQ(note->originalExtension(), c.originalExtension);
        // rfind with position 0 looks only at the start of the output, so this tests for a prefix.
        // Rows with `logs` false require that the message is absent.
        EXPECT_EQ(out.rfind("TB loading error ", 0) == 0, c.logs) << out;
    }
}

TEST_F(NoteContainersTest, BundleDatesAreReadOnlyWithTheSetting) {
    bundle(QStringLiteral("Dated.textbundle"), infoV2);
    const QDateTime modified = QDateTime::fromSecsSinceEpoch(5000, Qt::UTC);
    const QDateTime created = QDateTime::fromSecsSinceEpoch(4000, Qt::UTC);
    const QUrl url = QUrl::fromLocalFile(path(QStringLiteral("Dated.textbundle")));

    Note off(url, folder, modified, created);
    EXPECT_EQ(off.creationDate(), created);
    EXPECT_EQ(off.modifiedLocalAt(), modified);

    // Has to be set before the second note is constructed. With the same arguments, the passed
    // 4000 and 5000 now give way to the 1000 and 2000 of info.json.
    UserDefaultsManagement::setUseTextBundleMetaToStoreDates(true);
    Note on(url, folder, modified, created);
    EXPECT_EQ(on.creationDate(), QDateTime::fromSecsSinceEpoch(1000, Qt::UTC));
    EXPECT_EQ(on.modifiedLocalAt(), QDateTime::fromSecsSinceEpoch(2000, Qt::UTC));
}

TEST_F(NoteContainersTest, LoadTextBundleReadsTheVersion) {
    bundle(QStringLiteral("One.textbundle"), R"({"version": 1, "type": "x"})");
    bundle(QStringLiteral("Three.textbundle"), R"({"version": 3, "type": "x"})");
    bundle(QStringLiteral("Typeless.textbundle"), R"({"version": 2})");

    auto one = noteAt(QStringLiteral("One.textbundle"));
    EXPECT_TRUE(one->loadTextBundle());
    EXPECT_EQ(one->container(), NoteContainer::textBundle);
    auto three = noteAt(QStringLiteral("Three.textbundle"));
    EXPECT_TRUE(three->loadTextBundle());
    // Differs from the constructor, which leaves a version 3 bundle at textBundle, as the table in
    // the test above shows.
    EXPECT_EQ(three->container(), NoteContainer::textBundleV2);

    // Swallows the message that the constructor prints for this bundle, so that the next capture
    // holds only the output of loadTextBundle().
    testing::internal::CaptureStdout();
    auto typeless = noteAt(QStringLiteral("Typeless.textbundle"));
    (void)testing::internal::GetCapturedStdout();
    testing::internal::CaptureStdout();
    // A value that no info.json in these tests leads to. Finding it unchanged afterwards shows
    // that a failed load leaves the container alone.
    typeless->setContainer(NoteContainer::encryptedTextPack);
    EXPECT_FALSE(typeless->loadTextBundle());
    EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("Can not load TextBundle: ", 0), 0u);
    EXPECT_EQ(typeless->container(), NoteContainer::encryptedTextPack);
}

TEST_F(NoteContainersTest, InfoJsonText) {
    Note note(QUrl::fromLocalFile(path(QStringLiteral("N.textbundle"))), folder);
    // The text is compared character by character, including key order and the space before each
    // colon. Without an original extension and with the date setting off, the optional keys are
    // left out.
    EXPECT_EQ(note.getTextBundleJsonInfo(), QStringLiteral("{\n"
                                                           "    \"transient\" : true,\n"
                                                           "    \"type\" : \"net.daringfireball.markdown\",\n"
                                                           "    \"creatorIdentifier\" : \"co.dorvek.quirnel\",\n"
                                                           "    \"version\" : 2\n"
                                                           "}"));

    // The quote and the backslash must come out escaped, the slash must not.
    note.setOriginalExtension(QStringLiteral("m\"d\\/"));
    // Milliseconds are cut toward zero: 1900 becomes 1 and -1900 becomes -1, where rounding down
    // would give -2.
    note.setCreationDate(std::optional<QDateTime>(QDateTime::fromMSecsSinceEpoch(1900, Qt::UTC)));
    note.setModifiedLocalAt(QDateTime::fromMSecsSinceEpoch(-1900, Qt::UTC));
    UserDefaultsManagement::setUseTextBundleMetaToStoreDates(true);
    EXPECT_EQ(note.getTextBundleJsonInfo(), QStringLiteral("{\n"
                                                           "    \"transient\" : true,\n"
                                                           "    \"type\" : \"net.daringfireball.markdown\",\n"
                                                           "    \"creatorIdentifier\" : \"co.dorvek.quirnel\",\n"
                                                           "    \"version\" : 2,\n"
                                                           "    \"flatExtension\" : \"m\\\"d\\\\/\",\n"
                                                           "    \"created\" : 1,\n"
                                                           "    \"modified\" : -1\n"
                                                           "}"));

    // Without a creation date the current time is written.
    note.setCreationDate(std::nullopt);
    // The clock is read before and after the call, so the written second must lie between both
    // readings even if it changes in between.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    const QString text = note.getTextBundleJsonInfo();
    // 12 is the length of the searched text with its quotes, spaces and colon, so `at` points to
    // the first digit. The number ends at the next comma, which is there because "modified"
    // follows.
    const qsizetype at = text.indexOf(QStringLiteral("\"created\" : ")) + 12;
    const qint64 written = text.mid(at, text.indexOf(u',', at) - at).toLongLong();
    EXPECT_GE(written, before);
    EXPECT_LE(written, QDateTime::currentSecsSinceEpoch());
}

TEST_F(NoteContainersTest, ContentFileOfBundlesAndFlatNotes) {
    UserDefaultsManagement::setNoteExtension(QStringLiteral("md"));
    bundle(QStringLiteral("Own.textbundle"), infoV2);
    writeFile(path(QStringLiteral("Own.textbundle/text.txt")), "kept");
    bundle(QStringLiteral("Empty.textbundle"), infoV2);
    // A text.md below "assets" does not count as the bundle's content, so this bundle is expected
    // to be not fully loaded.
    writeFile(path(QStringLiteral("Empty.textbundle/assets/text.md")));
    writeFile(path(QStringLiteral("flat.md")));

    auto own = noteAt(QStringLiteral("Own.textbundle"));
    EXPECT_EQ(own->getContentFileURL(), QUrl::fromLocalFile(path(QStringLiteral("Own.textbundle/text.txt"))));
    EXPECT_TRUE(own->isFullLoadedTextBundle());
    // The same note object must now answer text.md: it takes precedence over text.txt, and the
    // earlier answer is not held on to.
    writeFile(path(QStringLiteral("Own.textbundle/text.md")));
    EXPECT_EQ(own->getContentFileURL(), QUrl::fromLocalFile(path(QStringLiteral("Own.textbundle/text.md"))));

    EXPECT_FALSE(noteAt(QStringLiteral("Empty.textbundle"))->isFullLoadedTextBundle());
    EXPECT_TRUE(noteAt(QStringLiteral("flat.md"))->isFullLoadedTextBundle());
    EXPECT_FALSE(noteAt(QStringLiteral("gone.md"))->isFullLoadedTextBundle());
    // TearDown resets only the date setting, so the extension is changed back from "md" here.
    UserDefaultsManagement::setNoteExtension(QStringLiteral("markdown"));
}
