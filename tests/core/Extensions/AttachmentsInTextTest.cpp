/*
 * Checks the two-way conversion between Markdown source and attributed text in which a link or
 * checkbox is a single attachment character. The load calls rewrite the string they are given in
 * place, so offsets checked afterwards count an attachment as one character; the unload calls
 * return a new string that must equal the source when nothing was edited. In between, some tests
 * change attributes on the attachment character, which is how an edit reaches the written link.
 * The attachment tests share a fixture with a note folder on disk, while the task and tag tests
 * need only strings.
 */
#include "core/AttributedString.h"
#include "core/Extensions/AttributedStringAttachments.h"
#include "core/Extensions/AttributedStringKey.h"
#include "core/Extensions/AttributedStringTags.h"
#include "core/Extensions/AttributedStringTasks.h"
#include "core/Extensions/HasTodoAttribute.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

namespace {

// Real images are needed because loading sorts links by what the folder holds: i/a.png is reported
// as an image, while a target with no file behind it, even a .png, is reported as a plain
// attachment.
class AttachmentsInTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = TestEnvironment::makeTempDir(QStringLiteral("note"));
        // QImage::save does not create directories, so the folder for the images has to exist
        // first.
        QDir(folder).mkpath(QStringLiteral("i"));
        QImage image(2, 2, QImage::Format_RGB32);
        image.fill(Qt::red);
        // A fatal failure in SetUp keeps the test body from running, so an image that could not be
        // written does not show up as a wrong link result.
        ASSERT_TRUE(image.save(folder + QStringLiteral("/i/a.png")));
        // The space in this name makes the encoded link form, my%20photo.png, differ from the file
        // name on disk.
        ASSERT_TRUE(image.save(folder + QStringLiteral("/i/my photo.png")));
        note.folderUrl = QUrl::fromLocalFile(folder);
        note.noteUrl = QUrl::fromLocalFile(folder + QStringLiteral("/note.md"));
    }

    QString folder;
    AttachmentNoteContext note;
};

}

TEST_F(AttachmentsInTextTest, ImagesAndFilesRoundTripByteForByte) {
    // Six links, of which four load: two to i/a.png, one to the photo and one to a missing file.
    // The web address and the malformed escape %zz stay as text. The link inside the code fence is
    // loaded like the others.
    const QString markdown = QStringLiteral("Start ![](i/a.png) and ![My photo](i/my%20photo.png)\n"
                                            "![x](files/missing.pdf) ![web](https://x.org/a.png) ![bad](i/%zz.png)\n"
                                            "```\n![](i/a.png)\n```\n");
    AttributedString text(markdown);
    const LoadedAttachments found = loadImagesAndFiles(text, note);

    // The list follows the order of the links and keeps duplicates, so i/a.png appears first and
    // last.
    EXPECT_EQ(found.imageUrl, (QList<QUrl>{QUrl::fromLocalFile(folder + "/i/a.png"),
                                           QUrl::fromLocalFile(folder + "/i/my photo.png"),
                                           QUrl::fromLocalFile(folder + "/i/a.png")}));
    EXPECT_EQ(found.attachments, QList<QUrl>{QUrl::fromLocalFile(folder + "/files/missing.pdf")});
    EXPECT_EQ(text.string().count(QChar(0xFFFC)), 4);
    EXPECT_TRUE(text.string().contains(QStringLiteral("![web](https://x.org/a.png) ![bad](i/%zz.png)")));

    const QList<AttachmentDetails> details = getImagesAndFiles(text);
    ASSERT_EQ(details.size(), 4);
    EXPECT_EQ(details[0], (AttachmentDetails{QUrl::fromLocalFile(folder + "/i/a.png"), QString(), "i/a.png"}));
    EXPECT_EQ(details[1].title, QStringLiteral("My photo"));
    // The stored path is the decoded one; the %20 from the source comes back only when the link is
    // written.
    EXPECT_EQ(details[1].path, QStringLiteral("i/my photo.png"));

    const AttributedString unloaded = unloadImagesAndFiles(text);
    EXPECT_EQ(unloaded.string(), markdown) << "every link as the file had it";
    EXPECT_EQ(text.string().count(QChar(0xFFFC)), 4) << "unloading leaves the text alone";
    // "Start " has six characters, so offset 6 is the first attachment in the loaded text and the
    // "!" of its link in the unloaded one.
    EXPECT_FALSE(getMeta(unloaded, 6)) << "the link is text again";
    EXPECT_FALSE(unloaded.attribute(AttributedStringKey::attachmentLink, 6).isValid());

    // An attachment made in the editor has no link yet: both parts are written encoded.
    const AttributedString made =
        makeAttachmentString(QUrl::fromLocalFile(folder + "/i/my photo.png"), "My photo", "i/my photo.png");
    // The title is encoded here too, unlike the loaded link above, whose "My photo" keeps its
    // plain space because its source spelling is known.
    EXPECT_EQ(unloadImagesAndFiles(made).string(), QStringLiteral("![My%20photo](i/my%20photo.png)"));
}

// The text between the links keeps what it had; each attachment has only its own attributes.
TEST_F(AttachmentsInTextTest, TextAroundTheLinksKeepsItsAttributes) {
    // The last two links touch, so a replacement that spills its attributes over its own character
    // would be seen on the neighbour.
    AttributedString text(QStringLiteral("a ![](i/a.png) b ![x](files/none.pdf)![](i/a.png) c"),
                          {{AttributedStringKey::link, QStringLiteral("kept")}});
    loadImagesAndFiles(text, note);
    ASSERT_EQ(text.string(), QStringLiteral("a \uFFFC b \uFFFC\uFFFC c"));
    // After loading, the attachments sit at 2, 6 and 7 of ten characters; these offsets are the
    // ordinary text around them, including both characters next to each attachment or pair.
    for (const qsizetype at : {0, 1, 3, 5, 8, 9})
        EXPECT_EQ(text.attribute(AttributedStringKey::link, at).toString(), QStringLiteral("kept")) << at;
    for (const qsizetype at : {2, 6, 7}) {
        EXPECT_FALSE(text.attribute(AttributedStringKey::link, at).isValid()) << at;
        EXPECT_TRUE(getMeta(text, at)) << at;
    }
    EXPECT_EQ(unloadImagesAndFiles(text).string(), QStringLiteral("a ![](i/a.png) b ![x](files/none.pdf)![](i/a.png) c"));

    // A link takes what its attachment had besides the attachment's own keys.
    const QString mark = QStringLiteral("mark");
    // The range covers offsets 5 to 7: the space before the pair and both attachments. After
    // unloading, the one-character mark must stretch over the full text of each link, while the
    // first link at offset 2 gets none.
    text.addAttribute(mark, true, TextRange(5, 3));
    const AttributedString::Attributes kept{{AttributedStringKey::link, QStringLiteral("kept")}};
    AttributedString expected(QStringLiteral("a "), kept);
    expected.append(AttributedString(QStringLiteral("![](i/a.png)")));
    expected.append(AttributedString(QStringLiteral(" b"), kept));
    expected.append(AttributedString(QStringLiteral(" "), {{AttributedStringKey::link, QStringLiteral("kept")}, {mark, true}}));
    expected.append(AttributedString(QStringLiteral("![x](files/none.pdf)![](i/a.png)"), {{mark, true}}));
    expected.append(AttributedString(QStringLiteral(" c"), kept));
    // This compares the attributes as well as the characters, which the string comparison above
    // does not.
    EXPECT_TRUE(unloadImagesAndFiles(text) == expected);
}

// A link keeps its title, spacing and spelling; only a part that changed is written anew.
TEST_F(AttachmentsInTextTest, LinksKeepWhatTheFileHad) {
    // An empty path or alt means that part is left unedited. The new values are given decoded, as
    // the attributes hold them, while written and expected are Markdown source.
    struct Row {
        QString written;
        std::optional<QString> path;
        std::optional<QString> alt;
        QString expected;
    };
    // The third row shows both rules at once: the new alt "Other one" is written as Other%20one,
    // while the untouched target and its single-quoted title stay as they were. The fourth row
    // keeps the odd spaces around a target that did change.
    const Row rows[] = {
        {R"(![alt text](i/p.png "t"))", {}, {}, R"(![alt text](i/p.png "t"))"},
        {R"(![alt text](i/p.png "t"))", "i/new name.png", {}, R"(![alt text](i/new%20name.png "t"))"},
        {R"(![My photo](i/my%20photo.png 'x'))", {}, "Other one", R"(![Other%20one](i/my%20photo.png 'x'))"},
        {R"(![a%20b] (  i/p.png  "two words" ))", "i/q.png", {}, R"(![a%20b] (  i/q.png  "two words" ))"},
        {R"(![x](files/missing.pdf))", "files/found.pdf", "y", R"(![y](files/found.pdf))"},
    };
    for (const Row &row : rows) {
        AttributedString text(QStringLiteral("before ") + row.written + QStringLiteral(" after"));
        loadImagesAndFiles(text, note);
        // "before " is 7 characters, the attachment 1 and " after" 6, which makes 14. This also
        // proves that the whole link, title included, was taken in, and it fixes offset 7 for the
        // edits below.
        ASSERT_EQ(text.length(), 14) << row.written.toStdString();
        if (row.path)
            text.addAttribute(AttributedStringKey::attachmentPath, *row.path, TextRange(7, 1));
        if (row.alt)
            text.addAttribute(AttributedStringKey::attachmentTitle, *row.alt, TextRange(7, 1));
        EXPECT_EQ(unloadImagesAndFiles(text).string(), QStringLiteral("before ") + row.expected + QStringLiteral(" after"))
            << row.written.toStdString();
    }

    const QString links = QStringLiteral(R"(![a b](i/p.png "t") ![](i/p%2Epng) ![](i/q.png) ![](i/p.png.x))");
    // Targets are compared in decoded form and as a whole: i/p%2Epng means i/p.png and is changed,
    // but i/p.png.x merely begins with it and is not. Alt text and title stay, and the new target
    // is written encoded.
    EXPECT_EQ(retargetImageLinks(links, QStringLiteral("i/p.png"), QStringLiteral("assets/p 1.png")),
              QStringLiteral(R"(![a b](assets/p%201.png "t") ![](assets/p%201.png) ![](i/q.png) ![](i/p.png.x))"));
}

TEST_F(AttachmentsInTextTest, LinksLeavingTheNoteFolderStayText) {
    const QString outside = TestEnvironment::makeTempDir(QStringLiteral("outside"));
    // Opening for writing creates an empty file, and the temporary QFile closes it at the end of
    // the statement.
    QFile(outside + QStringLiteral("/secret.png")).open(QIODevice::WriteOnly);
    // The second link leaves the folder only after a detour: i/.. is the note folder itself and
    // the next .. is its parent. The fourth also contains .. but ends up inside, so a check for
    // the mere presence of .. would reject too much.
    const QString markdown = QStringLiteral("![](../%1/secret.png) ![](i/../../x.png) ![](%2/secret.png) ![](i/../i/a.png)")
                                 .arg(QFileInfo(outside).fileName(), outside);
    AttributedString text(markdown);
    const LoadedAttachments found = loadImagesAndFiles(text, note);
    // An absolute path is taken inside the folder, as any other target; only i/a.png exists.
    EXPECT_EQ(found.imageUrl, QList<QUrl>{QUrl::fromLocalFile(folder + "/i/../i/a.png")});
    EXPECT_EQ(found.attachments, QList<QUrl>{QUrl::fromLocalFile(folder + outside + "/secret.png")});
    EXPECT_TRUE(text.string().startsWith(QStringLiteral("![](../")));
    EXPECT_TRUE(text.string().contains(QStringLiteral("![](i/../../x.png)")));
    EXPECT_EQ(unloadImagesAndFiles(text).string(), markdown);
}

TEST_F(AttachmentsInTextTest, TextBundleTargetsResolveInsideTheBundle) {
    // A copy is changed, so the fixture's own note context stays a plain one.
    AttachmentNoteContext bundle = note;
    bundle.noteUrl = QUrl::fromLocalFile(folder + QStringLiteral("/n.textbundle"));
    bundle.isTextBundle = true;
    EXPECT_EQ(bundle.getAttachmentFileUrl(QStringLiteral("assets/a.png")),
              QUrl::fromLocalFile(folder + QStringLiteral("/n.textbundle/assets/a.png")));
    // An empty target gives no URL at all, rather than the URL of the bundle.
    EXPECT_FALSE(bundle.getAttachmentFileUrl(QString()));
    // With isEncrypted set, the target resolves against the note folder again, although
    // isTextBundle is still true.
    bundle.isEncrypted = true;
    EXPECT_EQ(bundle.getAttachmentFileUrl(QStringLiteral("i/a.png")), QUrl::fromLocalFile(folder + "/i/a.png"));
}

TEST_F(AttachmentsInTextTest, MetaDataAndBuild) {
    AttributedString text(QStringLiteral("a"));
    text.append(makeAttachmentString(QUrl::fromLocalFile(folder + "/i/a.png"), QStringLiteral("t"), QStringLiteral("i/a.png")));
    // Both offsets lie just outside the text, and offset 0 is the plain "a"; each must give an
    // empty result.
    EXPECT_FALSE(getMeta(text, -1));
    EXPECT_FALSE(getMeta(text, text.length()));
    EXPECT_FALSE(getMeta(text, 0));
    ASSERT_TRUE(getMeta(text, 1));

    // A new attachment carries only its URL and texts. saveData puts the file's bytes into the
    // string, and getData then hands them out once, which is why it takes a string it can change.
    EXPECT_FALSE(getData(text, 1));
    saveData(text);
    QFile file(folder + "/i/a.png");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(getData(text, 1), file.readAll());
    EXPECT_FALSE(getData(text, 1)) << "taking the bytes removes them";

    // Without a name, build makes one up and takes the extension from the last argument. The two
    // line breaks after the attachment are part of the result.
    const AttributedString built = build(QByteArray("\x89PNG"), std::nullopt, QStringLiteral("png"));
    EXPECT_EQ(built.string(), QString(QChar(0xFFFC)) + QStringLiteral("\n\n"));
    const QString path = built.attribute(AttributedStringKey::attachmentUrl, 0).toUrl().toLocalFile();
    EXPECT_TRUE(path.startsWith(QStringLiteral("/tmp/")));
    EXPECT_TRUE(path.endsWith(QStringLiteral(".png")));
    // 5 characters for "/tmp/", 36 for the generated name and 4 for ".png".
    EXPECT_EQ(path.size(), 5 + 36 + 4);
    EXPECT_EQ(built.attribute(AttributedStringKey::attachmentPath, 0).toString(), QString());
    // A given name is used as it stands, and the third argument adds nothing to it.
    EXPECT_EQ(build(QByteArray("x"), QStringLiteral("a.txt"), QStringLiteral("unknown"))
                  .attribute(AttributedStringKey::attachmentUrl, 0)
                  .toUrl(),
              QUrl::fromLocalFile(QStringLiteral("/tmp/a.txt")));
}

TEST(TasksInTextTest, TasksRoundTripByteForByte) {
    // A checkbox is replaced wherever it stands, in mid-line and in a code fence too, but it needs
    // a lower-case x or a space inside and a space after it. So "- [X] d" and the final "- [ ]"
    // remain text.
    const QString markdown = QStringLiteral("- [ ] a\n- [x] b - [ ] c\n- [X] d\n```\n- [x] in code\n```\n- [ ]");
    AttributedString text(markdown);
    loadTasks(text);
    EXPECT_EQ(text.string(), QStringLiteral("\uFFFC a\n\uFFFC b \uFFFC c\n- [X] d\n```\n\uFFFC in code\n```\n- [ ]"));
    EXPECT_TRUE(hasTodoAttribute(text));
    EXPECT_EQ(text.attribute(AttributedStringKey::todo, 0).toInt(), 0);
    EXPECT_EQ(text.attribute(AttributedStringKey::todo, 4).toInt(), 1);
    EXPECT_NE(text.attribute(AttributedStringKey::attachment, 0), text.attribute(AttributedStringKey::attachment, 4));

    // The done task's paragraph is struck, its own checkbox and space are not.
    EXPECT_FALSE(text.attribute(AttributedStringKey::strikethrough, 0).isValid());
    EXPECT_FALSE(text.attribute(AttributedStringKey::strikethrough, 4).isValid());
    EXPECT_FALSE(text.attribute(AttributedStringKey::strikethrough, 5).isValid());
    EXPECT_EQ(text.attribute(AttributedStringKey::strikethrough, 6).toInt(), 1);
    // Offset 8 is the open checkbox further along the done line; it belongs to the struck
    // paragraph, so only the line's leading box is spared.
    EXPECT_EQ(text.attribute(AttributedStringKey::strikethrough, 8).toInt(), 1);
    EXPECT_TRUE(text.attribute(AttributedStringKey::strikethroughColor, 6).isValid());

    const AttributedString unloaded = unloadTasks(text);
    EXPECT_EQ(unloaded.string(), markdown);
    EXPECT_FALSE(hasTodoAttribute(unloaded));
    // The general unload must turn checkboxes back as well, not just images and files.
    EXPECT_EQ(unloadAttachments(text).string(), markdown);

    AttributedString plain(QStringLiteral("no tasks - [y]"));
    loadTasks(plain);
    EXPECT_EQ(plain.string(), QStringLiteral("no tasks - [y]"));
}

TEST(TagsInTextTest, ReplaceTagChangesWholeTagsOnly) {
    struct Case {
        const char *text;
        const char *expected;
    };
    // Matching ignores case and covers the parent part of a nested tag, so #Work/notes becomes
    // #job/notes. A longer word such as #workshop, or a # inside a word, is not a match.
    const Case cases[] = {
        {"#work", "#job"},
        {"a #Work/notes b", "a #job/notes b"},
        {"#workshop x#work", "#workshop x#work"},
        {"line\n#work\n", "line\n#job\n"},
    };
    for (const Case &c : cases) {
        AttributedString text(QString::fromUtf8(c.text));
        // The marks describe the text as it is now, so they are computed again for each call
        // instead of being reused after a replacement.
        replaceTag(text, tagMarks(text, std::nullopt), QStringLiteral("#work"), QStringLiteral("#job"));
        EXPECT_EQ(text.string(), QString::fromUtf8(c.expected)) << c.text;
    }
    AttributedString text(QStringLiteral("a #work b"));
    // An empty replacement deletes the tag but not the spaces around it, which leaves two. The
    // result tells whether anything was replaced, hence false on the second call.
    EXPECT_TRUE(replaceTag(text, tagMarks(text, std::nullopt), QStringLiteral("#work"), QString()));
    EXPECT_EQ(text.string(), QStringLiteral("a  b"));
    EXPECT_FALSE(replaceTag(text, tagMarks(text, std::nullopt), QStringLiteral("#work"), QString()));
}
