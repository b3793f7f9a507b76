// The Editor pane over the real main window and a note window showing notes of a library on
// disk: what each control stores and what it does to the open editors.
#include "app/AppDelegate.h"
#include "app/MainWindowController.h"
#include "app/MainWindowWidgets.h"
#include "app/Preferences/PreferencesEditorViewController.h"
#include "app/Preferences/PrefsViewController.h"
#include "app/Preferences/PrefsWindowController.h"
#include "app/View/EditTextView.h"
#include "app/View/LayoutManager.h"
#include "app/View/NotesTableView.h"
#include "core/Business/Note.h"
#include "core/Business/Storage.h"
#include "core/Extensions/AttributedStringKey.h"
#include "core/TextAttachment.h"
#include "core/TextStorage.h"
#include "core/UserDefaultsManagement.h"
#include "platform/PrivateTempFolder.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/MainWindowSuite.h"
#include "tests/app/Preferences/PrefsTestSupport.h"
#include "tests/app/SelectionLibrary.h"
#include "tests/app/View/EditorTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFontDialog>
#include <QImage>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

using AppTestSupport::waitUntil;
using namespace PrefsTestSupport;

namespace {

// Runs on the main window that the suite shares between its tests. SetUp does not clear the
// settings, so a test that changes a value puts it back before it ends; otherwise the next one
// starts from the wrong state.
class EditorPane : public MainWindowSuite {
protected:
    void SetUp() override {
        prefs = openSettings(PrefsViewController::editorTab);
        pane = paneOf<PreferencesEditorViewController>(*prefs, PrefsViewController::editorTab);
        ViewController &main = *s_window->viewController();
        AppTestSupport::hostOf<MainWindowWidgets>(main).noteListView()->setSelected(SelectionLibrary::note("/Shopping.md"));
        // The editor is filled some time after the row is selected. The tests read the editor's
        // note without a null check, so SetUp waits until there is one.
        ASSERT_TRUE(waitUntil([&] { return AppTestSupport::hostOf<MainWindowWidgets>(main).mainEditor()->note != nullptr; }));
    }

    // Looks the editor up anew on each call and expects the shared main window to be up.
    static EditTextView &editor() { return *AppTestSupport::hostOf<MainWindowWidgets>(*s_window->viewController()).mainEditor(); }

    std::unique_ptr<PrefsWindowController> prefs;
    PreferencesEditorViewController *pane = nullptr;
};

} // namespace

TEST_F(EditorPane, ShowsTheStoredValuesAndTheDefaults) {
    // What the settings read with nothing of these stored.
    EXPECT_TRUE(pane->codeBlockHighlight->isChecked());
    EXPECT_TRUE(pane->hideMarkdownSyntax->isChecked());
    EXPECT_EQ(pane->hideMarkdownSyntax->text(), QStringLiteral("Hide Markdown syntax"));
    EXPECT_EQ(pane->markdownCodeTheme->currentText(), QStringLiteral("atom-one"));
    EXPECT_EQ(pane->indentUsing->currentIndex(), 0);
    EXPECT_FALSE(pane->autocloseBrackets->isChecked());
    // Step 4 stands for a line height of 1.4; the line spacing test below shows the same scale
    // with step 6 and 1.6.
    EXPECT_EQ(pane->lineSpacing->value(), 4);
    EXPECT_EQ(pane->imagesWidth->value(), 450);
    EXPECT_EQ(pane->lineWidth->value(), 1000);
    EXPECT_EQ(pane->marginSize->value(), 20);
    EXPECT_TRUE(pane->inlineTags->isChecked());
    EXPECT_FALSE(pane->clickableLinks->isChecked());
    EXPECT_TRUE(pane->italicAsterisk->isChecked());
    EXPECT_FALSE(pane->italicUnderscore->isChecked());
    EXPECT_FALSE(pane->boldAsterisk->isChecked());
    EXPECT_TRUE(pane->boldUnderscore->isChecked());
    EXPECT_EQ(prefs->window()->windowTitle(), QStringLiteral("Settings"));
    // Lets the pending turns of the event loop run before the window is drawn into the picture.
    ASSERT_TRUE(AppTestSupport::nextTurnsRan());
    QDir().mkpath(QStringLiteral(QUIRNEL_BINARY_DIR "/screenshots"));
    EXPECT_TRUE(prefs->window()->grab().save(QStringLiteral(QUIRNEL_BINARY_DIR "/screenshots/settings-editor.png")));

    // A marker that is neither choice leaves both of its buttons off; a size changed elsewhere
    // shows the next time.
    UserDefaultsManagement::setBold(QStringLiteral("++"));
    UserDefaultsManagement::setCodeFontSize(17);
    // The pane does not follow the two setters by itself; closing and showing it makes it read the
    // settings again.
    prefs->window()->close();
    prefs->showWindow();
    EXPECT_FALSE(pane->boldAsterisk->isChecked());
    EXPECT_FALSE(pane->boldUnderscore->isChecked());
    EXPECT_TRUE(pane->codeFontPreview->text().endsWith(QStringLiteral(" 17.0pt"))) << pane->codeFontPreview->text().toStdString();
    // These settings outlive the test, so the marker and the size go back to what the other tests
    // expect.
    UserDefaultsManagement::setBold(QStringLiteral("__"));
    UserDefaultsManagement::setCodeFontSize(14);

}

TEST_F(EditorPane, LineSpacingLaysOutAgainWithoutRefilling) {
    // The revision grows when the document is edited, so an equal number afterwards proves that
    // the text was not set again, even to the same words.
    const int revision = editor().document()->revision();
    const QString text = editor().toPlainText();
    ASSERT_NE(editor().layoutManager(), nullptr);
    // A drag: each value is stored as it comes; the editors take the last one after the turn.
    pane->lineSpacing->setValue(5);
    pane->lineSpacing->setValue(6);
    // Ten steps make one whole: 1 + 6 / 10 = 1.6. Comparing as float lets a value that went
    // through a float on its way to the store still match.
    EXPECT_FLOAT_EQ(stored("lineHeightMultipleKey").toDouble(), 1.6f);
    EXPECT_DOUBLE_EQ(stored("lineSpacingEditor").toDouble(), 1.0);
    // Must be read before the events are processed: the old 1.4 shows that the layout is not
    // touched while the slider is still being moved.
    EXPECT_FLOAT_EQ(editor().layoutManager()->lineHeightMultiple(), 1.4f);
    QCoreApplication::processEvents();
    EXPECT_FLOAT_EQ(editor().layoutManager()->lineHeightMultiple(), 1.6f);
    EXPECT_EQ(editor().document()->revision(), revision);
    EXPECT_EQ(editor().toPlainText(), text);
    // Back to the default, and the events are processed once more so that the delayed update does
    // not run into the next test.
    pane->lineSpacing->setValue(4);
    QCoreApplication::processEvents();
}

TEST_F(EditorPane, TextColumnAndImageWidthRestyleTheEditors) {
    // Moving the slider from code emits the same signal as a drag. This width is stored unscaled:
    // 600 gives 600.
    pane->lineWidth->setValue(600);
    EXPECT_DOUBLE_EQ(stored("lineWidth").toDouble(), 600);
    pane->marginSize->setValue(30);
    EXPECT_DOUBLE_EQ(stored("marginSize").toDouble(), 30);
    QCoreApplication::processEvents();
    // After the delayed restyling the editor must still hold the note's text, neither lost nor
    // doubled.
    EXPECT_EQ(editor().toPlainText(), editor().note->content().string());

    // The resized copies go; also when they are not there.
    const QString thumbnails = PrivateTempFolder::subfolder(QStringLiteral("ThumbnailsBig")).value_or(QString());
    ASSERT_FALSE(thumbnails.isEmpty());
    // The folder has to be there first, or its absence after the next step would prove nothing.
    ASSERT_TRUE(QFileInfo::exists(thumbnails));
    pane->imagesWidth->setValue(300);
    QCoreApplication::processEvents();
    EXPECT_FALSE(QFileInfo::exists(thumbnails));
    // The folder is gone by now, so this second step runs the removal against a missing folder.
    pane->imagesWidth->setValue(320);
    EXPECT_DOUBLE_EQ(stored("imagesWidthKey").toDouble(), 320);
    QCoreApplication::processEvents();
    EXPECT_FALSE(editor().isPreviewEnabled());
    // Silenced sliders can no longer write to the settings, so the values put back below stay. The
    // blocking is not lifted here; the next SetUp opens a new settings window.
    for (QSlider *slider : {pane->lineWidth.data(), pane->marginSize.data(), pane->imagesWidth.data()})
        slider->blockSignals(true);
    UserDefaultsManagement::setLineWidth(1000);
    UserDefaultsManagement::setMarginSize(20);
    UserDefaultsManagement::setImagesWidth(450);
}

// The column and the picture width are layout: an editor that shows its note's styled text
// keeps its document, gets the new inset and its pictures at the new width; one whose note
// changed behind it is refilled.
TEST_F(EditorPane, ColumnAndPictureStepsRefillOnlyWhatChanged) {
    const auto in = EditorTestSupport::folder();
    QDir(in->url.toLocalFile()).mkpath(QStringLiteral("i"));
    // Twice as wide as high, so a width of 200 must come with a height of 100 further down.
    QImage picture(800, 400, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(in->url.toLocalFile() + QStringLiteral("/i/wide.png")));
    const auto note = EditorTestSupport::noteWith(in, QStringLiteral("Picture.md"), "Look:\n![](i/wide.png)\n");
    note->load(true);
    // Styled ahead, as the start-up does for every note.
    note->cache();
    editor().fill(note, false, false);
    // A picture stands in the text as a single object replacement character, and its attachment
    // hangs on that position as an attribute. The index is -1 when the picture was not recognised.
    const qsizetype at = editor().textStorage()->string().indexOf(QChar::ObjectReplacementCharacter);
    ASSERT_GE(at, 0);
    const auto attachment =
        editor().textStorage()->attributedString().attribute(AttributedStringKey::attachment, at).value<TextAttachmentRef>();
    ASSERT_TRUE(attachment);
    // The picture's size arrives later, at the default width of 450. The revision is taken only
    // after that, so the arrival cannot count as a change.
    ASSERT_TRUE(waitUntil([&] { return attachment->bounds.width() == 450; }));
    const int revision = editor().document()->revision();

    // The editor must be wider than the column of 300, or there is no space left to share out. At
    // a width of 900 each side would get (900 - 300) / 2 = 300.
    ASSERT_GT(editor().width(), 400);
    // Two sliders move before the events are processed once, so one turn has to serve both
    // changes.
    pane->lineWidth->setValue(300);
    pane->imagesWidth->setValue(200);
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(editor().layoutManager()->textContainerInset().width(), (editor().width() - 300) / 2.0);
    // The attachment was fetched before the sliders moved. That this same object takes the new
    // size shows that the picture was resized in place and not built again.
    EXPECT_TRUE(waitUntil([&] { return attachment->bounds.size() == QSizeF(200, 100); }));
    EXPECT_EQ(editor().document()->revision(), revision);
    ASSERT_TRUE(AppTestSupport::nextTurnsRan());
    EXPECT_TRUE(s_window->window()->grab().save(QStringLiteral(QUIRNEL_BINARY_DIR "/screenshots/settings-narrow-column.png")));

    // Changes the note without telling the editor, which goes on showing the old text. The margin
    // step that follows is only the trigger that makes the editor compare and refill.
    note->setContent(AttributedString(QStringLiteral("Changed behind the editor\n")));
    pane->marginSize->setValue(25);
    QCoreApplication::processEvents();
    EXPECT_EQ(editor().toPlainText(), QStringLiteral("Changed behind the editor\n"));

    for (QSlider *slider : {pane->lineWidth.data(), pane->marginSize.data(), pane->imagesWidth.data()})
        slider->blockSignals(true);
    UserDefaultsManagement::setLineWidth(1000);
    UserDefaultsManagement::setMarginSize(20);
    UserDefaultsManagement::setImagesWidth(450);
    // With the sliders silent the editor does not hear of the restored widths, so its inset is
    // worked out again by hand.
    editor().updateTextContainerInset();
}

TEST_F(EditorPane, ThemeByTitleEmphasisByIdentifier) {
    // The title decides, whatever its case; a title that names no theme stores nothing.
    pane->markdownCodeTheme->setItemText(2, QStringLiteral("SolarIZED"));
    // Row 2 is chosen under a title in odd case, and solarized is stored all the same.
    choose(pane->markdownCodeTheme, 2);
    EXPECT_EQ(UserDefaultsManagement::codeTheme(), EditorTheme::solarized);
    pane->markdownCodeTheme->setItemText(0, QStringLiteral("nonesuch"));
    choose(pane->markdownCodeTheme, 0);
    // Still the theme from the step before: an unknown title does not fall back to a default.
    EXPECT_EQ(UserDefaultsManagement::codeTheme(), EditorTheme::solarized);
    pane->markdownCodeTheme->setItemText(0, QStringLiteral("github"));
    pane->markdownCodeTheme->setItemText(2, QStringLiteral("solarized"));
    UserDefaultsManagement::setCodeTheme(EditorTheme::atomOne);

    // The two italic buttons exclude each other, so checking one must clear the other.
    pane->italicUnderscore->click();
    EXPECT_EQ(stored("italicKeyed").toString(), QStringLiteral("_"));
    EXPECT_FALSE(pane->italicAsterisk->isChecked());
    EXPECT_TRUE(pane->italicUnderscore->isChecked());
    pane->boldAsterisk->click();
    EXPECT_EQ(stored("boldKeyed").toString(), QStringLiteral("**"));
    EXPECT_TRUE(pane->boldAsterisk->isChecked());
    EXPECT_FALSE(pane->boldUnderscore->isChecked());
    // A button without an identifier counts as the underscore.
    QRadioButton nameless;
    pane->changeBold(&nameless);
    EXPECT_EQ(stored("boldKeyed").toString(), QStringLiteral("__"));
    // Although "__" is now stored, neither button is checked: the pair follows the button that was
    // passed in, and the nameless one is neither of them.
    EXPECT_FALSE(pane->boldAsterisk->isChecked());
    EXPECT_FALSE(pane->boldUnderscore->isChecked());
    // Only the italic marker needs putting back, since the nameless button has already left bold
    // at "__".
    UserDefaultsManagement::setItalic(QStringLiteral("*"));
}

TEST_F(EditorPane, FontsFromThePanelAndTheReset) {
    // Also decides which font the panel's next change goes to; setNoteFont below turns the same
    // panel over to the note font.
    pane->setCodeFont();
    ASSERT_NE(pane->fontPanel(), nullptr);
    QFont code(QStringLiteral("DejaVu Sans Mono"), 18);
    code.setBold(true);
    // The change is taken as soon as the panel's current font changes, without the dialog being
    // accepted. The preview names family and size but not the bold weight.
    pane->fontPanel()->setCurrentFont(code);
    EXPECT_EQ(stored("codeFont").toString(), QStringLiteral("DejaVu Sans Mono"));
    EXPECT_EQ(stored("codeFontSize").toInt(), 18);
    EXPECT_EQ(pane->codeFontPreview->text(), QStringLiteral("DejaVu Sans Mono 18.0pt"));

    pane->setNoteFont();
    pane->fontPanel()->setCurrentFont(QFont(QStringLiteral("DejaVu Serif"), 12));
    EXPECT_EQ(stored("fontsize").toInt(), 12);
    EXPECT_TRUE(stored("font").toString().startsWith(QStringLiteral("DejaVu Serif")));
    EXPECT_EQ(pane->noteFontPreview->text(), QStringLiteral("DejaVu Serif 12.0pt"));

    pane->resetFontButton->click();
    // The reset concerns the families only: the note font's key is removed and the code font gets
    // a fixed name, while the sizes 18 and 12 stay. That is why both sizes are put back by hand
    // below.
    EXPECT_TRUE(stored("font").isUndefined());
    EXPECT_EQ(stored("codeFont").toString(), QStringLiteral("Source Code Pro"));
    EXPECT_EQ(stored("codeFontSize").toInt(), 18);
    EXPECT_EQ(stored("fontsize").toInt(), 12);
    UserDefaultsManagement::setCodeFontSize(14);
    UserDefaultsManagement::setFontSize(14);
}

TEST_F(EditorPane, InlineTagsOffEmptiesEveryNotesTagsOnRescansThem) {
    const auto garden = SelectionLibrary::note("/Ideas/Garden.md");
    ASSERT_EQ(garden->tags(), QStringList{QStringLiteral("errands")});
    pane->inlineTags->click();
    EXPECT_FALSE(UserDefaultsManagement::inlineTags());
    // Covers each note of the storage, not just the one open in the editor.
    for (const auto &note : Storage::shared().noteList())
        EXPECT_TRUE(note->tags().isEmpty()) << note->name().toStdString();
    pane->inlineTags->click();
    EXPECT_TRUE(UserDefaultsManagement::inlineTags());
    // The tag comes back without the test touching the note, so switching on has to read the tags
    // from the text again.
    EXPECT_EQ(garden->tags(), QStringList{QStringLiteral("errands")});
}

TEST_F(EditorPane, WriteOnlySwitchesLeaveTheEditorAlone) {
    const int revision = editor().document()->revision();
    choose(pane->indentUsing, 2);
    EXPECT_EQ(UserDefaultsManagement::indentUsing(), 2);
    pane->autocloseBrackets->click();
    EXPECT_TRUE(UserDefaultsManagement::autocloseBrackets());
    pane->inEditorFocus->click();
    EXPECT_TRUE(UserDefaultsManagement::focusInEditorOnNoteSelect());
    // Taken after all three switches, so a single refill by one of them would show.
    EXPECT_EQ(editor().document()->revision(), revision);
    UserDefaultsManagement::setIndentUsing(0);
    UserDefaultsManagement::setAutocloseBrackets(false);
    UserDefaultsManagement::setFocusInEditorOnNoteSelect(false);

    // Highlighting and links restyle: the text stays the note's.
    pane->codeBlockHighlight->click();
    EXPECT_FALSE(UserDefaultsManagement::codeBlockHighlight());
    pane->clickableLinks->click();
    EXPECT_TRUE(UserDefaultsManagement::clickableLinks());
    // Only the text is compared here, since restyling may count as a change of the document.
    EXPECT_EQ(editor().toPlainText(), editor().note->content().string());
    UserDefaultsManagement::setCodeBlockHighlight(true);
    UserDefaultsManagement::setClickableLinks(false);
}
