/*
 * Shows the editor settings and carries each change into the open editors, doing as little work as
 * that setting needs. An action first writes to UserDefaultsManagement, then drops the caches
 * built from the old value, then walks the editors, which read the new one. Some settings are only
 * stored, some lay the text out again, and others refill the editor. Slider moves are stored at
 * once, but their work on the editors is gathered into one queued call. Both font buttons share
 * one font panel, and m_fontTarget decides which font its changes go to.
 */
#include "app/Preferences/PreferencesEditorViewController.h"

#include "app/AppDelegate.h"
#include "app/EditorViewController.h"
#include "app/MainWindowHosts.h"
#include "app/Preferences/SettingsHost.h"
#include "app/View/EditTextView.h"
#include "app/View/LayoutManager.h"
#include "app/View/SidebarOutlineView.h"
#include "core/Business/Note.h"
#include "core/Business/Storage.h"
#include "core/Extensions/StringDigests.h"
#include "core/NotesTextProcessor.h"
#include "core/TextStorage.h"
#include "core/TextStorageProcessor.h"
#include "core/UserDefaultsManagement.h"
#include "core/highlighter/EditorTheme.h"
#include "platform/PrivateTempFolder.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDialog>
#include <QFontInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include <utility>

namespace {

bool isOn(const QCheckBox *box) {
    return box->checkState() == Qt::Checked;
}

// The step applies to keys and the page step, which is five times as large: 50 for a step of 10.
// Dragging can still stop at any value between, such as 437.
QSlider *slider(int minimum, int maximum, int step) {
    auto *made = new QSlider(Qt::Horizontal);
    made->setRange(minimum, maximum);
    made->setSingleStep(step);
    made->setPageStep(step * 5);
    return made;
}

// "14.0pt": at least one fractional digit.
QString pointSizeText(double size) {
    // Up to ten significant digits without trailing zeros: 12.5 gives "12.5pt", while 14 gives
    // "14" and needs the ".0" added.
    QString text = QString::number(size, 'g', 10);
    if (!text.contains(u'.'))
        text += QStringLiteral(".0");
    return text + QStringLiteral("pt");
}

// Stands in wherever a code font has no family name, and is what resetFont() goes back to.
const QString defaultCodeFamily = QStringLiteral("Source Code Pro");

// Whether a refill would load exactly what the editor shows: its text is the note's, and the
// note's styled copy is current, so the load would style nothing anew.
bool showsStyledNote(const EditTextView &editor) {
    // A false answer makes the callers refill, so every doubtful case ends in false: no note, a
    // preview, a note not loaded, an encrypted container.
    const std::shared_ptr<Note> &note = editor.note;
    const TextStorage *text = editor.textStorage();
    if (!note || !text || editor.isPreviewEnabled() || !note->isLoaded() ||
        note->container() == NoteContainer::encryptedTextPack)
        return false;
    const QString content = note->contentString();
    const std::optional<std::uint64_t> hash = note->cacheHash();
    // All three must hold. A note with no recorded hash is not current, and a hash taken from
    // earlier text differs from that of the present content.
    return hash && text->string() == content && fnv1a(content) == *hash;
}

}

PreferencesEditorViewController::PreferencesEditorViewController() : storage(Storage::shared()) {
    buildView();
}

PreferencesEditorViewController::~PreferencesEditorViewController() {
    // The panel is made without a parent, so no other object deletes it. It is null if no font
    // button was ever used.
    delete m_fontPanel;
}

void PreferencesEditorViewController::buildView() {
    auto *form = new QFormLayout(view());

    noteFontPreview = new QLabel;
    noteFontButton = new QPushButton(tr("Select…"));
    auto *noteRow = new QHBoxLayout;
    noteRow->addWidget(noteFontPreview, 1);
    noteRow->addWidget(noteFontButton);
    form->addRow(tr("Note font:"), noteRow);

    codeFontPreview = new QLabel;
    codeFontButton = new QPushButton(tr("Select…"));
    resetFontButton = new QPushButton(tr("Reset"));
    auto *codeRow = new QHBoxLayout;
    codeRow->addWidget(codeFontPreview, 1);
    codeRow->addWidget(codeFontButton);
    codeRow->addWidget(resetFontButton);
    form->addRow(tr("Code font:"), codeRow);

    codeBlockHighlight = new QCheckBox(tr("Highlight code blocks"));
    // Gets its text in viewDidAppear().
    hideMarkdownSyntax = new QCheckBox;
    form->addRow(QString(), codeBlockHighlight);
    form->addRow(QString(), hideMarkdownSyntax);

    markdownCodeTheme = new QComboBox;
    // The displayed name is also the key: viewDidAppear() finds the row by it, and
    // markdownCodeThemeAction() turns it back into a theme.
    for (const EditorTheme theme : allEditorThemes())
        markdownCodeTheme->addItem(getName(theme));
    form->addRow(tr("Code theme:"), markdownCodeTheme);

    indentUsing = new QComboBox;
    // The data is what gets stored, but viewDidAppear() selects by row. Both work only while each
    // item's data equals its row, so a new item belongs at the end with the next number.
    indentUsing->addItem(tr("Tab"), 0);
    indentUsing->addItem(tr("Two spaces"), 1);
    indentUsing->addItem(tr("Four spaces"), 2);
    form->addRow(tr("Tab key inserts:"), indentUsing);

    inEditorFocus = new QCheckBox(tr("Focus the editor when a note is selected"));
    autocloseBrackets = new QCheckBox(tr("Close brackets and quotes"));
    form->addRow(QString(), inEditorFocus);
    form->addRow(QString(), autocloseBrackets);

    // Tenths above single spacing: 0 stands for a multiple of 1.0 and 10 for 2.0.
    lineSpacing = slider(0, 10, 1);
    imagesWidth = slider(100, 1500, 10);
    lineWidth = slider(300, 3000, 10);
    marginSize = slider(0, 200, 1);
    form->addRow(tr("Line spacing:"), lineSpacing);
    form->addRow(tr("Image width:"), imagesWidth);
    form->addRow(tr("Text width:"), lineWidth);
    form->addRow(tr("Margin:"), marginSize);

    inlineTags = new QCheckBox(tr("Inline #tags"));
    clickableLinks = new QCheckBox(tr("Clickable links"));
    form->addRow(QString(), inlineTags);
    form->addRow(QString(), clickableLinks);

    italicAsterisk = new QRadioButton(QStringLiteral("*"));
    // These names are not decoration: changeItalic() and changeBold() tell the markers apart by
    // them.
    italicAsterisk->setObjectName(QStringLiteral("italicAsterisk"));
    italicUnderscore = new QRadioButton(QStringLiteral("_"));
    italicUnderscore->setObjectName(QStringLiteral("italicUnderscore"));
    boldAsterisk = new QRadioButton(QStringLiteral("**"));
    boldAsterisk->setObjectName(QStringLiteral("boldAsterisk"));
    boldUnderscore = new QRadioButton(QStringLiteral("__"));
    boldUnderscore->setObjectName(QStringLiteral("boldUnderscore"));
    // Each pair is set by the pane itself, so a stored odd marker can leave both off.
    for (QRadioButton *radio : {italicAsterisk.data(), italicUnderscore.data(), boldAsterisk.data(), boldUnderscore.data()})
        radio->setAutoExclusive(false);
    auto *italicRow = new QHBoxLayout;
    italicRow->addWidget(italicAsterisk);
    italicRow->addWidget(italicUnderscore);
    italicRow->addStretch();
    form->addRow(tr("Italic:"), italicRow);
    auto *boldRow = new QHBoxLayout;
    boldRow->addWidget(boldAsterisk);
    boldRow->addWidget(boldUnderscore);
    boldRow->addStretch();
    form->addRow(tr("Bold:"), boldRow);

    connect(noteFontButton, &QPushButton::clicked, this, &PreferencesEditorViewController::setNoteFont);
    connect(codeFontButton, &QPushButton::clicked, this, &PreferencesEditorViewController::setCodeFont);
    connect(resetFontButton, &QPushButton::clicked, this, &PreferencesEditorViewController::resetFont);
    // clicked and activated report the user's actions alone, so filling the pane does not run
    // these slots.
    connect(codeBlockHighlight, &QCheckBox::clicked, this, &PreferencesEditorViewController::codeBlockHighlightChanged);
    connect(hideMarkdownSyntax, &QCheckBox::clicked, this, &PreferencesEditorViewController::hideMarkdownSyntaxChanged);
    connect(markdownCodeTheme, &QComboBox::activated, this, &PreferencesEditorViewController::markdownCodeThemeAction);
    connect(indentUsing, &QComboBox::activated, this, &PreferencesEditorViewController::indentUsingChanged);
    connect(inEditorFocus, &QCheckBox::clicked, this, &PreferencesEditorViewController::inEditorFocusChanged);
    connect(autocloseBrackets, &QCheckBox::clicked, this, &PreferencesEditorViewController::autocloseBracketsChanged);
    // valueChanged also fires when code sets the value, which is why viewDidAppear() blocks the
    // sliders' signals while it fills them.
    connect(lineSpacing, &QSlider::valueChanged, this, &PreferencesEditorViewController::lineSpacingChanged);
    connect(imagesWidth, &QSlider::valueChanged, this, &PreferencesEditorViewController::imagesWidthChanged);
    connect(lineWidth, &QSlider::valueChanged, this, &PreferencesEditorViewController::lineWidthChanged);
    connect(marginSize, &QSlider::valueChanged, this, &PreferencesEditorViewController::marginSizeChanged);
    connect(inlineTags, &QCheckBox::clicked, this, &PreferencesEditorViewController::inlineTagsChanged);
    connect(clickableLinks, &QCheckBox::clicked, this, &PreferencesEditorViewController::highlightLinks);
    for (QRadioButton *radio : {italicAsterisk.data(), italicUnderscore.data()})
        connect(radio, &QRadioButton::clicked, this, [this, radio] { changeItalic(radio); });
    for (QRadioButton *radio : {boldAsterisk.data(), boldUnderscore.data()})
        connect(radio, &QRadioButton::clicked, this, [this, radio] { changeBold(radio); });
}

void PreferencesEditorViewController::viewDidAppear() {
    // A pane that is its own window keeps its title.
    if (QWidget *window = view()->window(); window && window != view())
        window->setWindowTitle(tr("Settings"));
    // Filling moves the sliders; those moves are no user's changes.
    const QSignalBlocker blockSpacing(lineSpacing), blockImages(imagesWidth), blockWidth(lineWidth),
        blockMargin(marginSize);
    codeBlockHighlight->setChecked(UserDefaultsManagement::codeBlockHighlight());
    hideMarkdownSyntax->setText(tr("Hide Markdown syntax"));
    hideMarkdownSyntax->setChecked(UserDefaultsManagement::hideMarkdownSyntax());
    inEditorFocus->setChecked(UserDefaultsManagement::focusInEditorOnNoteSelect());
    indentUsing->setCurrentIndex(UserDefaultsManagement::indentUsing());
    autocloseBrackets->setChecked(UserDefaultsManagement::autocloseBrackets());
    // With no exact match findText() gives -1 and the pop-up shows no theme.
    markdownCodeTheme->setCurrentIndex(markdownCodeTheme->findText(getName(UserDefaultsManagement::codeTheme()),
                                                                   Qt::MatchExactly | Qt::MatchCaseSensitive));
    // The inverse of lineSpacingChanged(): 1.3 becomes 3, and rounding absorbs the floating-point
    // error. A stored value beyond the range is shown at the slider's end but stays stored as it
    // was, since the signals are blocked.
    lineSpacing->setValue(qRound((UserDefaultsManagement::lineHeightMultiple() - 1) * 10));
    imagesWidth->setValue(qRound(UserDefaultsManagement::imagesWidth()));
    lineWidth->setValue(qRound(UserDefaultsManagement::lineWidth()));
    marginSize->setValue(qRound(UserDefaultsManagement::marginSize()));
    inlineTags->setChecked(UserDefaultsManagement::inlineTags());
    clickableLinks->setChecked(UserDefaultsManagement::clickableLinks());
    setCodeFontPreview();
    setNoteFontPreview();
    const QString italic = UserDefaultsManagement::italic();
    italicAsterisk->setChecked(italic == QStringLiteral("*"));
    italicUnderscore->setChecked(italic == QStringLiteral("_"));
    const QString bold = UserDefaultsManagement::bold();
    boldAsterisk->setChecked(bold == QStringLiteral("**"));
    boldUnderscore->setChecked(bold == QStringLiteral("__"));
}

// --- Open editors ---

void PreferencesEditorViewController::walkEditors(const std::function<void(EditTextView &)> &each) {
    // Editors without a controller are passed over, so the callbacks may use editorViewController
    // without testing it.
    for (EditTextView *editor : AppDelegate::getEditTextViews()) {
        if (editor && editor->editorViewController)
            each(*editor);
    }
}

void PreferencesEditorViewController::resetSharedCaches() {
    // The preview reads its page template anew for every page: nothing of it is kept to drop.
    NotesTextProcessor::resetCaches();
}

// The storage is reset before the first refill, so that no editor is filled from attributes made
// under the old setting.
void PreferencesEditorViewController::restyleAll(bool force) {
    storage.resetCacheAttributes();
    walkEditors([force](EditTextView &editor) { editor.editorViewController->refillEditArea(force); });
}

// --- Actions ---

void PreferencesEditorViewController::codeBlockHighlightChanged() {
    // Stored before the restyle, as the editors must be filled under the new value.
    UserDefaultsManagement::setCodeBlockHighlight(isOn(codeBlockHighlight));
    restyleAll(true);
}

void PreferencesEditorViewController::hideMarkdownSyntaxChanged() {
    UserDefaultsManagement::setHideMarkdownSyntax(isOn(hideMarkdownSyntax));
    restyleAll(true);
}

void PreferencesEditorViewController::highlightLinks() {
    UserDefaultsManagement::setClickableLinks(isOn(clickableLinks));
    // Unlike the two changes above, this one refills without force.
    restyleAll(false);
}

void PreferencesEditorViewController::markdownCodeThemeAction() {
    if (markdownCodeTheme->currentIndex() < 0)
        return;
    storage.resetCacheAttributes();
    // A name that matches no theme leaves the stored one in place; the editors are refilled all
    // the same.
    if (const auto theme = editorThemeFromThemeName(markdownCodeTheme->currentText()))
        UserDefaultsManagement::setCodeTheme(*theme);
    // Shared by every editor: dropped once, not once per editor.
    resetSharedCaches();
    walkEditors([](EditTextView &editor) {
        // An empty text has no paragraphs to update, but its editor is refilled like the others.
        if (TextStorage *text = editor.textStorage(); text && text->length() > 0)
            text->updateParagraphStyle();
        editor.editorViewController->refillEditArea(true);
    });
}

void PreferencesEditorViewController::indentUsingChanged() {
    UserDefaultsManagement::setIndentUsing(indentUsing->currentData().toInt());
}

void PreferencesEditorViewController::inEditorFocusChanged() {
    UserDefaultsManagement::setFocusInEditorOnNoteSelect(isOn(inEditorFocus));
}

void PreferencesEditorViewController::autocloseBracketsChanged() {
    UserDefaultsManagement::setAutocloseBrackets(isOn(autocloseBrackets));
}

void PreferencesEditorViewController::lineSpacingChanged() {
    // The spacing is pinned to 1.0, so the slider acts through the multiple alone: position 3
    // stores 1.3.
    UserDefaultsManagement::setEditorLineSpacing(1.0);
    UserDefaultsManagement::setLineHeightMultiple(lineSpacing->value() / 10.0 + 1);
    applySoon(m_lineSpacingPending, &PreferencesEditorViewController::applyLineSpacing);
}

void PreferencesEditorViewController::applyLineSpacing() {
    resetSharedCaches();
    walkEditors([](EditTextView &editor) {
        EditTextView *text = editor.editorViewController->editorView();
        if (LayoutManager *layout = text ? text->layoutManager() : nullptr) {
            // Read from the settings when the queued call runs, so after several quick moves the
            // last value counts. The text is not refilled, only laid out again.
            layout->setLineHeightMultiple(UserDefaultsManagement::lineHeightMultiple());
            layout->refreshLayoutSoftly();
        }
    });
}

void PreferencesEditorViewController::imagesWidthChanged() {
    UserDefaultsManagement::setImagesWidth(imagesWidth->value());
    applySoon(m_imagesWidthPending, &PreferencesEditorViewController::applyImagesWidth);
}

// Only the pictures depend on the width: their attachments are made again, the rest of the
// text keeps its styling. A refill happens only where it would show something new.
void PreferencesEditorViewController::applyImagesWidth() {
    // Done once for all editors and before the first of them makes its pictures again, so that
    // none is taken from a file of the old width.
    PrivateTempFolder::removeSubfolder(QStringLiteral("ThumbnailsBig"));
    walkEditors([](EditTextView &editor) {
        if (!editor.note)
            return;
        EditorViewController &controller = *editor.editorViewController;
        if (editor.isPreviewEnabled()) {
            // Leaving the preview refills, and that load makes the pictures at the new width.
            controller.disablePreview();
        } else if (showsStyledNote(editor) && editor.textStorageProcessor) {
            // Reached only when the text and its styling are current, so replacing the pictures is
            // enough. Otherwise the branch below refills, without force.
            editor.textStorageProcessor->reloadImages(*editor.textStorage());
        } else {
            controller.refillEditArea(false);
        }
    });
}

void PreferencesEditorViewController::lineWidthChanged() {
    UserDefaultsManagement::setLineWidth(lineWidth->value());
    applySoon(m_textColumnPending, &PreferencesEditorViewController::applyTextColumn);
}

void PreferencesEditorViewController::marginSizeChanged() {
    UserDefaultsManagement::setMarginSize(marginSize->value());
    // Shares its flag and its work with lineWidthChanged(): when both sliders move before the
    // queued call runs, the text is laid out once for both.
    applySoon(m_textColumnPending, &PreferencesEditorViewController::applyTextColumn);
}

// The column's inset is layout alone: its change lays the text out again. An editor that shows
// its note's styled text as a refill would load it needs nothing more.
void PreferencesEditorViewController::applyTextColumn() {
    resetSharedCaches();
    walkEditors([](EditTextView &editor) {
        // The inset is updated in every editor. An editor in preview, or one with no note, does
        // not pass the test below and is refilled as well.
        editor.updateTextContainerInset();
        if (!showsStyledNote(editor))
            editor.editorViewController->refillEditArea(true);
    });
}

void PreferencesEditorViewController::applySoon(bool &pending, void (PreferencesEditorViewController::*apply)()) {
    // Only the first call queues the work. If a drag reports 100, 110 and 120 before the event
    // loop gets to it, three values are stored but the editors are updated once, with 120.
    if (std::exchange(pending, true))
        return;
    // The flag is captured by reference, so it must be a member of this object. With this as the
    // context, Qt drops the queued call if the pane is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this, &pending, apply] {
            // Cleared before the work starts, so a change that arrives during it queues another
            // round and is not lost.
            pending = false;
            (this->*apply)();
        },
        Qt::QueuedConnection);
}

void PreferencesEditorViewController::inlineTagsChanged() {
    UserDefaultsManagement::setInlineTags(isOn(inlineTags));
    // The setting is stored by now. Without a main window the notes keep the tags they have.
    SettingsHost *main = mainWindowHost<SettingsHost>();
    if (!main)
        return;
    const bool scan = UserDefaultsManagement::inlineTags();
    // A snapshot: background loading may change the registry meanwhile.
    for (const auto &note : storage.noteList()) {
        // Tags are emptied in both cases: switched off, the notes stay without them; switched on,
        // the scan starts from nothing and leaves no old tag behind.
        note->setTags({});
        if (scan)
            note->scanContentTags();
    }
    if (SidebarOutlineView *sidebar = main->sidebarView())
        sidebar->reloadSidebar();
}

void PreferencesEditorViewController::changeItalic(QAbstractButton *sender) {
    const QString identifier = sender ? sender->objectName() : QString();
    UserDefaultsManagement::setItalic(identifier == QStringLiteral("italicAsterisk") ? QStringLiteral("*") : QStringLiteral("_"));
    // Both radios are set by hand, since auto-exclusion is off. That clears the other one, and
    // turns a radio back on when a click on it while checked has just switched it off.
    italicAsterisk->setChecked(identifier == QStringLiteral("italicAsterisk"));
    italicUnderscore->setChecked(identifier == QStringLiteral("italicUnderscore"));
}

void PreferencesEditorViewController::changeBold(QAbstractButton *sender) {
    const QString identifier = sender ? sender->objectName() : QString();
    UserDefaultsManagement::setBold(identifier == QStringLiteral("boldAsterisk") ? QStringLiteral("**") : QStringLiteral("__"));
    // Follows changeItalic(), with the doubled markers.
    boldAsterisk->setChecked(identifier == QStringLiteral("boldAsterisk"));
    boldUnderscore->setChecked(identifier == QStringLiteral("boldUnderscore"));
}

// --- Fonts ---

void PreferencesEditorViewController::setNoteFont() {
    // Made on first use and kept, so the signal is connected once. The panel has no buttons: each
    // change in it is applied at once, to the font m_fontTarget names, and ignored while the
    // target is none.
    if (!m_fontPanel) {
        m_fontPanel = new QFontDialog;
        m_fontPanel->setOption(QFontDialog::NoButtons);
        m_fontPanel->setWindowTitle(tr("Fonts"));
        connect(m_fontPanel, &QFontDialog::currentFontChanged, this, [this](const QFont &font) {
            if (m_fontTarget == FontTarget::note)
                changeNoteFont(font);
            else if (m_fontTarget == FontTarget::code)
                changeCodeFont(font);
        });
    }
    // Pointing the panel at a font reports it as a change: the target follows afterwards.
    m_fontTarget = FontTarget::none;
    m_fontPanel->setCurrentFont(UserDefaultsManagement::noteFont());
    m_fontTarget = FontTarget::note;
    m_fontPanel->show();
    m_fontPanel->raise();
}

void PreferencesEditorViewController::setCodeFont() {
    // Makes the panel if needed and shows it, but leaves the note font as the target.
    setNoteFont();
    // Without this the next line would report the code font as a change of the note font, and it
    // would be stored as such.
    m_fontTarget = FontTarget::none;
    m_fontPanel->setCurrentFont(UserDefaultsManagement::codeFont());
    m_fontTarget = FontTarget::code;
}

void PreferencesEditorViewController::changeNoteFont(const QFont &font) {
    // Stored first, as the reload and the preview both work from the settings.
    UserDefaultsManagement::setNoteFont(font);
    reloadMainFonts();
    setNoteFontPreview();
}

void PreferencesEditorViewController::changeCodeFont(const QFont &font) {
    // Only the family is kept for code: a face chosen in the panel is dropped.
    const QString family = font.family().isEmpty() ? defaultCodeFamily : font.family();
    UserDefaultsManagement::setCodeFontName(family);
    // A font sized in pixels reports -1 points; the stored size is then kept.
    const int size = font.pointSize() > 0 ? font.pointSize() : UserDefaultsManagement::codeFontSize();
    UserDefaultsManagement::setCodeFontSize(size);
    // The processor's caches are dropped before the main window reloads, so the reload does not
    // meet styles made with the old code font.
    NotesTextProcessor::resetCaches();
    reloadMainFonts();
    setCodeFontPreview();
}

void PreferencesEditorViewController::resetFont() {
    // Only the names go back to their defaults; no size is set here.
    UserDefaultsManagement::setFontName(std::nullopt);
    UserDefaultsManagement::setCodeFontName(defaultCodeFamily);
    reloadMainFonts();
    setCodeFontPreview();
    setNoteFontPreview();
}

void PreferencesEditorViewController::reloadMainFonts() {
    // Without a main window the new font is stored and shown in the preview, and nothing is
    // reloaded.
    if (SettingsHost *main = mainWindowHost<SettingsHost>())
        main->reloadFonts();
}

void PreferencesEditorViewController::setCodeFontPreview() {
    const QFont code = UserDefaultsManagement::codeFont();
    const QString family = code.family().isEmpty() ? defaultCodeFamily : code.family();
    QFont shown(family);
    // The sample is drawn at 13 points whatever the real size, so a large font does not stretch
    // the row; the text gives the true size, as in "Source Code Pro 14.0pt".
    shown.setPointSize(13);
    codeFontPreview->setFont(shown);
    codeFontPreview->setText(family + u' ' + pointSizeText(code.pointSizeF()));
}

void PreferencesEditorViewController::setNoteFontPreview() {
    const QFont note = UserDefaultsManagement::noteFont();
    QFont shown = note;
    shown.setPointSize(13);
    noteFontPreview->setFont(shown);
    // QFontInfo names the family really used for drawing, which can differ from the one asked for
    // when that is not installed. If it gives no name, the old text stays.
    const QString family = QFontInfo(note).family();
    if (!family.isEmpty())
        noteFontPreview->setText(family + u' ' + pointSizeText(note.pointSizeF()));
}

QFontDialog *PreferencesEditorViewController::fontPanel() const {
    // Null until one of the two font buttons is first used.
    return m_fontPanel;
}
