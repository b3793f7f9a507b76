#include "core/AttributedBox.h"
#include "core/Business/Note.h"
#include "core/Business/NoteSearchFields.h"
#include "core/Business/Storage.h"
#include "core/Extensions/AttributedStringAttachments.h"
#include "core/Extensions/AttributedStringKey.h"
#include "core/Extensions/FileCreationDate.h"
#include "core/Extensions/SearchFolding.h"
#include "core/Extensions/UrlExtensions.h"
#include "core/NotesTextProcessor.h"
#include "core/UserDefaultsManagement.h"
#include "platform/AtomicFileFaults.h"
#include "tests/core/Business/NoteTestSupport.h"
#include "tests/support/SmallTmpfs.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cerrno>
#include <mutex>

#include <sys/stat.h>

using namespace NoteTestSupport;

namespace {

std::shared_ptr<Note> newNote(const std::shared_ptr<Project> &folder, const char *name,
                              NoteContainer container = NoteContainer::none) {
    return std::make_shared<Note>(QString::fromUtf8(name), folder, NoteType::Markdown, container);
}

mode_t modeOf(const QString &path) {
    struct stat status {};
    ::stat(QFile::encodeName(path).constData(), &status);
    return status.st_mode & 07777;
}

class NoteSaving : public testing::Test {
protected:
    void SetUp() override {
        UserDefaultsManagement::setNoteExtension(QStringLiteral("md"));
        UserDefaultsManagement::setUseTextBundleMetaToStoreDates(false);
    }
    std::shared_ptr<Project> folder = registeredFolder();
};

} // namespace

// One write at a time: a newer save replaces only the same note's waiting write, every note's
// last text reaches the disk, and nobody stays blocked.
TEST_F(NoteSaving, QueuedSavesCoalescePerNote) {
    const auto a = newNote(folder, "A");
    const auto b = newNote(folder, "B");
    PauseGate gate;

    a->saveAttributed(AttributedString(QStringLiteral("a1")));
    gate.waitForPauses(1);
    EXPECT_EQ(readAll(a->url().toLocalFile()), "a1");
    EXPECT_TRUE(a->isBlocked());

    // While a1 pauses: two quick edits of B and a second edit of A.
    b->saveAttributed(AttributedString(QStringLiteral("b1")));
    b->saveAttributed(AttributedString(QStringLiteral("b2")));
    a->saveAttributed(AttributedString(QStringLiteral("a2")));
    EXPECT_TRUE(b->isBlocked());
    // While its write waits the note already holds the newest text: an editor filled again
    // from it now shows it.
    EXPECT_EQ(a->contentString(), QStringLiteral("a2"));

    gate.releaseAll();
    Storage::shared().plainWriter.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(readAll(a->url().toLocalFile()), "a2");
    EXPECT_EQ(readAll(b->url().toLocalFile()), "b2");
    // a1, b2 and a2: b1 was never written.
    EXPECT_EQ(gate.pauses(), 3);
    EXPECT_FALSE(a->isBlocked());
    EXPECT_FALSE(b->isBlocked());
    // A saved note joins the library.
    EXPECT_EQ(Storage::shared().getBy(b->url()), b);
}

// Written, the note keeps a text of its own, so the editor's next key edits its buffer alone;
// the note's copy of the same characters keeps the search's fold, other characters do not.
TEST_F(NoteSaving, AWrittenNoteKeepsATextOfItsOwn) {
    const auto note = newNote(folder, "Own");
    AttributedString typed(QString::fromLatin1("Kalvor sits in the garden"));
    note->saveAttributed(typed);
    Storage::shared().plainWriter.waitUntilAllOperationsAreFinished();
    EXPECT_TRUE(typed.string().isDetached());
    EXPECT_EQ(note->contentString(), typed.string());
    EXPECT_EQ(readAll(note->url().toLocalFile()), "Kalvor sits in the garden");
    EXPECT_TRUE(NoteSearchFields::of(*note).folded);

    note->setContent(typed);
    EXPECT_TRUE(NoteSearchFields::of(*note).folded);
    typed.replaceCharacters(TextRange(0, 6), QStringLiteral("Morvan"));
    note->setContent(typed);
    EXPECT_FALSE(NoteSearchFields::of(*note).folded);
    EXPECT_TRUE(NoteSearchFields::of(*note).contains(foldForSearch(QStringLiteral("morvan"))));
}

TEST_F(NoteSaving, LockedEncryptedNoteIsNeverQueued) {
    PauseGate gate;
    const auto note = newNote(folder, "Pack");
    note->setContainer(NoteContainer::encryptedTextPack);
    note->saveAttributed(AttributedString(QStringLiteral("secret")));
    Storage::shared().plainWriter.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(gate.pauses(), 0);
    EXPECT_FALSE(QFileInfo::exists(note->url().toLocalFile()));
}

TEST_F(NoteSaving, FlatFileDatesModeAndAttributes) {
    const auto note = newNote(folder, "Dates");
    const QDateTime created = QDateTime::fromString(QStringLiteral("2020-05-06T07:08:09.250Z"), Qt::ISODateWithMs);
    note->setCreationDate(std::optional<QDateTime>(created));
    note->setModifiedLocalAt(QDateTime::currentDateTime().addDays(-3));
    note->setContent(AttributedString(QStringLiteral("first")));
    const QString path = note->url().toLocalFile();

    ASSERT_TRUE(note->save());
    EXPECT_EQ(readAll(path), "first");
    EXPECT_EQ(fileCreationDate(note->url())->toMSecsSinceEpoch(), created.toMSecsSinceEpoch());
    // Stamped with the time of the write, and the note remembers that time.
    EXPECT_LT(note->modifiedLocalAt().secsTo(QDateTime::currentDateTime()), 5);
    EXPECT_EQ(QFileInfo(path).lastModified().toMSecsSinceEpoch(), note->modifiedLocalAt().toMSecsSinceEpoch());
    EXPECT_FALSE(note->reload());

    // A rewrite keeps the permission bits and the extended attributes of the file it replaces.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    setExtendedAttribute(note->url(), QByteArrayLiteral("kept"), QStringLiteral("co.dorvek.quirnel.cursor"));
    note->setContent(AttributedString(QStringLiteral("second")));
    ASSERT_TRUE(note->save());
    EXPECT_EQ(readAll(path), "second");
    EXPECT_EQ(modeOf(path), 0640u);
    EXPECT_EQ(extendedAttribute(note->url(), QStringLiteral("co.dorvek.quirnel.cursor")), "kept");
    EXPECT_EQ(fileCreationDate(note->url())->toMSecsSinceEpoch(), created.toMSecsSinceEpoch());
    // Nothing but the note is left in the folder.
    EXPECT_EQ(QDir(folder->url.toLocalFile()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("Dates.md")});
}

TEST_F(NoteSaving, TextUtf8CannotCarryNeverReplacesTheFile) {
    const auto note = newNote(folder, "Broken");
    note->setContent(AttributedString(QStringLiteral("good")));
    ASSERT_TRUE(note->save());
    // A lone half of a pair anywhere, and a pair the wrong way round.
    for (const char16_t *bad :
         {u"bad \xD800", u"\xDC00 bad", u"b\xD83D" u"a\xDE00" u"z", u"\xDE00\xD83D", u"\xD83D\xD83D\xDE00"}) {
        note->setContent(AttributedString(QString::fromUtf16(bad)));
        EXPECT_FALSE(note->save());
        EXPECT_EQ(readAll(note->url().toLocalFile()), "good");
        ASSERT_TRUE(note->lastSaveError().has_value());
        EXPECT_FALSE(note->lastSaveError()->isEmpty());
    }
    note->setContent(AttributedString(QString::fromUtf16(u"pair \xD83D\xDE00")));
    EXPECT_TRUE(note->save());
    EXPECT_EQ(readAll(note->url().toLocalFile()), "pair \xF0\x9F\x98\x80");

    note->setContent(AttributedString(QStringLiteral("good again")));
    EXPECT_TRUE(note->save());
    EXPECT_FALSE(note->lastSaveError().has_value());
}

TEST_F(NoteSaving, FailedWriteIsReported) {
    const auto note = newNote(folder, "Nowhere");
    note->setUrl(appendingUrl(folder->url, "missing/Nowhere.md"));
    note->setContent(AttributedString(QStringLiteral("text")));
    EXPECT_FALSE(note->save());
    EXPECT_TRUE(note->lastSaveError().has_value());
}

namespace {

// Hears which notes' save outcome changed, as the editors do.
class OutcomeLog {
public:
    OutcomeLog() {
        Storage::shared().setSaveOutcomeObserver([this](const std::shared_ptr<Note> &note) {
            const std::lock_guard lock(m_lock);
            m_heard.append(note->lastSaveError().value_or(QStringLiteral("saved")));
        });
    }
    ~OutcomeLog() { Storage::shared().setSaveOutcomeObserver({}); }
    QStringList heard() {
        const std::lock_guard lock(m_lock);
        return m_heard;
    }

private:
    std::mutex m_lock;
    QStringList m_heard;
};

QStringList leftovers(const QString &folder) {
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.removeAll(QStringLiteral(".filler"));
    return names;
}

} // namespace

// A real full disk: the queued save fails with the system's reason, the old file stays whole,
// and once space is freed the next edit saves and the failure is gone. Each change is heard once.
TEST_F(NoteSaving, AFullDiskFailsTheSaveUntilSpaceIsFreed) {
    SmallTmpfs disk;
    if (!disk.mounted())
        GTEST_SKIP() << "no tmpfs can be mounted here";
    Storage::shared().setWriterPause([] {});
    const auto full = std::make_shared<Project>(QUrl::fromLocalFile(disk.path()));
    const auto note = newNote(full, "Plan");
    const QString path = note->url().toLocalFile();
    OutcomeLog log;
    note->saveAttributed(AttributedString(QStringLiteral("old text")));
    Storage::shared().plainWriter.waitUntilAllOperationsAreFinished();
    ASSERT_EQ(readAll(path), "old text");

    disk.fill();
    for (const char *text : {"new text", "newer text"}) {
        note->saveAttributed(AttributedString(QString::fromUtf8(text) + QString(20000, u'x')));
        Storage::shared().plainWriter.waitUntilAllOperationsAreFinished();
    }
    EXPECT_EQ(note->lastSaveError(), QStringLiteral("No space left on device"));
    EXPECT_EQ(readAll(path), "old text");
    EXPECT_EQ(leftovers(disk.path()), QStringList{QStringLiteral("Plan.md")});
    EXPECT_TRUE(Storage::shared().getNotesNotSaved().contains(note));
    EXPECT_FALSE(note->isBlocked());

    disk.free();
    note->saveAttributed(AttributedString(QStringLiteral("saved at last")));
    Storage::shared().plainWriter.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(readAll(path), "saved at last");
    EXPECT_EQ(note->lastSaveError(), std::nullopt);
    EXPECT_FALSE(Storage::shared().getNotesNotSaved().contains(note));
    EXPECT_EQ(log.heard(), (QStringList{QStringLiteral("No space left on device"), QStringLiteral("saved")}));
    Storage::shared().setWriterPause({});
}

// A file the user made read-only is not replaced, though its folder would allow it (as root too);
// the fault layer stands in for a folder the user may not write.
TEST_F(NoteSaving, AProtectedFileOrFolderIsNeverWritten) {
    const auto note = newNote(folder, "Kept");
    const QString path = note->url().toLocalFile();
    writeFile(path, "mine");
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
    EXPECT_TRUE(note->isFileReadOnly());
    note->setContent(AttributedString(QStringLiteral("changed")));
    EXPECT_FALSE(note->save());
    EXPECT_EQ(note->lastSaveError(), QStringLiteral("Permission denied"));
    EXPECT_EQ(readAll(path), "mine");
    EXPECT_EQ(modeOf(path), 0444u);

    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
    EXPECT_FALSE(note->isFileReadOnly());
    AtomicFileFaults::fail(folder->url.toLocalFile(), EACCES);
    EXPECT_FALSE(note->save());
    EXPECT_EQ(readAll(path), "mine");
    // A copy elsewhere still works.
    const QString elsewhere = TestEnvironment::makeTempDir() + QStringLiteral("/Kept copy.md");
    QString failure;
    EXPECT_TRUE(note->writeCopy(elsewhere, &failure)) << failure.toStdString();
    EXPECT_EQ(readAll(elsewhere), "changed");
    EXPECT_FALSE(note->writeCopy(folder->url.toLocalFile() + QStringLiteral("/copy.md"), &failure));
    EXPECT_EQ(failure, QStringLiteral("Permission denied"));
    AtomicFileFaults::clear();
    EXPECT_TRUE(note->save());
    EXPECT_EQ(readAll(path), "changed");
    EXPECT_EQ(note->lastSaveError(), std::nullopt);
}

TEST_F(NoteSaving, TextBundleFolderInfoAndTextFile) {
    const auto note = newNote(folder, "Bundle", NoteContainer::textBundleV2);
    note->setOriginalExtension(QStringLiteral("md"));
    note->setContent(AttributedString(QStringLiteral("bundle text")));
    ASSERT_TRUE(note->save());
    const QString bundle = note->url().toLocalFile();
    EXPECT_TRUE(QFileInfo(bundle).isDir());
    EXPECT_EQ(readAll(bundle + QStringLiteral("/text.md")), "bundle text");
    EXPECT_EQ(readAll(bundle + QStringLiteral("/info.json")), note->getTextBundleJsonInfo().toUtf8());

    // Without the dates setting an existing "info.json" is left alone.
    writeFile(bundle + QStringLiteral("/info.json"), "{\"version\": 2, \"type\": \"x\"}");
    ASSERT_TRUE(note->save());
    EXPECT_EQ(readAll(bundle + QStringLiteral("/info.json")), "{\"version\": 2, \"type\": \"x\"}");

    // With it, every save writes the new modification time.
    UserDefaultsManagement::setUseTextBundleMetaToStoreDates(true);
    ASSERT_TRUE(note->save());
    const QByteArray info = readAll(bundle + QStringLiteral("/info.json"));
    EXPECT_TRUE(info.contains("\"modified\" : " + QByteArray::number(note->modifiedLocalAt().toSecsSinceEpoch())))
        << info.toStdString();
}

TEST_F(NoteSaving, ExistingTextFileOfABundleIsKept) {
    const QString bundle = folder->url.toLocalFile() + QStringLiteral("/Old.textbundle");
    writeFile(bundle + QStringLiteral("/text.txt"), "old");
    const auto note = std::make_shared<Note>(QUrl::fromLocalFile(bundle), folder);
    note->setContent(AttributedString(QStringLiteral("new")));
    ASSERT_TRUE(note->save());
    EXPECT_EQ(readAll(bundle + QStringLiteral("/text.txt")), "new");
    EXPECT_FALSE(QFileInfo::exists(bundle + QStringLiteral("/text.md")));
    EXPECT_TRUE(QFileInfo::exists(bundle + QStringLiteral("/info.json")));
}

TEST_F(NoteSaving, MarkdownSaveAndSimpleSave) {
    writeFile(folder->url.toLocalFile() + QStringLiteral("/i/p.png"), "png");
    AttributedString text(QStringLiteral("see "));
    text.append(makeAttachmentString(appendingUrl(folder->url, "i/p.png"), QStringLiteral("p"), QStringLiteral("i/p.png")));
    const auto note = newNote(folder, "Links");
    note->setContent(text);
    ASSERT_TRUE(note->save());
    EXPECT_EQ(readAll(note->url().toLocalFile()), "see ![p](i/p.png)");
    ASSERT_TRUE(note->saveSimple());
    EXPECT_EQ(readAll(note->url().toLocalFile()), "see " + QString(text.string().back()).toUtf8());

    note->setContent(AttributedString(QStringLiteral("#plan and #planets")));
    note->replace(QStringLiteral("#plan"), QStringLiteral("#goal"));
    EXPECT_EQ(readAll(note->url().toLocalFile()), "#goal and #planets");
    note->deleteTag(QStringLiteral("#goal"));
    EXPECT_EQ(readAll(note->url().toLocalFile()), " and #planets");
}

// Read and saved again without an edit, a note is the same file byte for byte; an edit
// elsewhere leaves each link as it was written.
TEST_F(NoteSaving, ImageLinksAreWrittenBackAsTheFileHadThem) {
    const QString base = folder->url.toLocalFile();
    writeFile(base + QStringLiteral("/i/p.png"), "png");
    writeFile(base + QStringLiteral("/i/my photo.png"), "png");
    const char *texts[] = {
        "![alt text](i/p.png \"t\")",
        "Start ![My photo](i/my%20photo.png) and ![](i/p.png 'single')\n",
        "- [ ] pack ![a b] (i/p.png  \"two words\" )\n- [x] done ![x](files/missing.pdf)\n",
        "![caf\xC3\xA9](i/my%20photo.png \"\xC3\xBC\") ![web](https://x.org/a.png \"w\")",
    };
    int index = 0;
    for (const char *text : texts) {
        const QString path = base + QStringLiteral("/links ") + QString::number(index++) + QStringLiteral(".md");
        writeFile(path, text);
        const auto note = std::make_shared<Note>(QUrl::fromLocalFile(path), folder);
        note->load(false);
        ASSERT_TRUE(note->save());
        EXPECT_EQ(readAll(path), QByteArray(text)) << "untouched: " << text;

        note->modifyContent([](AttributedString &content) { content.insert(AttributedString(QStringLiteral("New line\n")), 0); });
        note->saveContent(note->content());
        EXPECT_EQ(readAll(path), "New line\n" + QByteArray(text)) << "edited: " << text;
    }
}

// What a note's file gets from the editor's styled text: the file's own bytes again where
// nothing was typed, and after typing what unloading the attachments of the whole text gives.
TEST_F(NoteSaving, AStyledTextIsWrittenAsItsUnloadedMarkdown) {
    const QString base = folder->url.toLocalFile();
    writeFile(base + QStringLiteral("/i/p.png"), "png");
    writeFile(base + QStringLiteral("/i/my photo.png"), "png");
    writeFile(base + QStringLiteral("/../outside.png"), "png");
    struct Case {
        const char *name;
        const char *text;
    };
    const Case cases[] = {
        {"tasks", "- [ ] buy *milk*\n- [x] done **and _struck_ too**\n  - [ ] nested - [x] twice\n- [X] no task"},
        {"images", "![](i/p.png) and ![My photo](i/my%20photo.png \"t\") ![x](files/missing.pdf)\n"
                   "![out](../outside.png) ![abs](/tmp/elsewhere.png) ![web](https://x.org/a.png)"},
        {"code", "```swift\nlet a = \"- [ ] in code\" // ![](i/p.png)\n```\n\n~~~\n**not bold**\n~~~\n`- [x]`"},
        {"emphasis", "**bold _both `code` still_ bold** ~~gone~~ [link](http://x.org) <b>raw</b>\n# Head *em*\n"
                     "> - [ ] quoted"},
        {"crlf", "line one\r\n- [x] task\r\n![](i/p.png)\r\n\r\n```\r\ncode\r\n```\r\n"},
        {"astral", "\xF0\x9F\x98\x80 and \xF0\x9D\x84\x9E ![\xF0\x9F\x98\x80](i/p.png)\n- [ ] \xF0\x9F\x8E\x89 "
                   "**\xF0\x9F\x98\x80**"},
    };
    // Typed before each text: a link of its own, one attachment twice in a row (in two runs),
    // a checkbox and a picture whose bytes are not stored yet.
    AttributedString typed(QStringLiteral("Typed "));
    const AttributedString picture =
        makeAttachmentString(appendingUrl(folder->url, "i/p.png"), QStringLiteral("p q"), QStringLiteral("i/p.png"));
    typed.append(picture);
    typed.append(AttributedString(QStringLiteral(" ")));
    typed.append(picture);
    AttributedString struck = picture;
    struck.addAttribute(AttributedStringKey::strikethrough, 1, TextRange(0, 1));
    typed.append(struck);
    typed.append(AttributedBox::getCleanChecked());
    typed.append(build(QByteArrayLiteral("bytes"), QStringLiteral("new.png")));

    for (const Case &row : cases) {
        const auto note =
            registeredNoteFile(folder, QString::fromUtf8(row.name) + QStringLiteral(".md"), row.text, false);
        const QString path = note->url().toLocalFile();
        AttributedString styled = note->content();
        ASSERT_TRUE(styled.string().contains(QChar(0xFFFC))) << row.name << ": read with its attachments";
        NotesTextProcessor::highlight(styled);
        note->saveContent(styled);
        EXPECT_EQ(readAll(path), QByteArray(row.text)) << row.name;

        AttributedString edited = styled;
        edited.insert(typed, 0);
        const QByteArray unloaded = unloadAttachments(edited).string().toUtf8();
        note->saveContent(edited);
        EXPECT_EQ(readAll(path), unloaded) << row.name;
        EXPECT_TRUE(readAll(path).startsWith("Typed ![p%20q](i/p.png) ![p%20q](i/p.png)")) << row.name;
        EXPECT_TRUE(note->content() == edited) << row.name;
    }
}
