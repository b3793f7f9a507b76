#pragma once

#include "app/Preferences/PreferencesPane.h"

#include <QPointer>

#include <functional>

class EditTextView;
class QAbstractButton;
class QCheckBox;
class QComboBox;
class QFontDialog;
class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;
class Storage;

// The Editor pane: fonts, code highlighting and theme, concealment, indentation, line spacing,
// image and text widths, tags, links and the emphasis markers. Each change is written at once
// and applied to every open editor in the way it needs.
class PreferencesEditorViewController : public PreferencesPane {
    Q_OBJECT
public:
    PreferencesEditorViewController();
    ~PreferencesEditorViewController() override;

    // --- Controls ---
    QPointer<QLabel> codeFontPreview;
    QPointer<QLabel> noteFontPreview;
    QPointer<QCheckBox> codeBlockHighlight;
    QPointer<QCheckBox> hideMarkdownSyntax;
    QPointer<QComboBox> markdownCodeTheme;
    QPointer<QComboBox> indentUsing;
    QPointer<QCheckBox> inEditorFocus;
    QPointer<QCheckBox> autocloseBrackets;
    QPointer<QSlider> lineSpacing;
    QPointer<QSlider> imagesWidth;
    QPointer<QSlider> lineWidth;
    QPointer<QSlider> marginSize;
    QPointer<QCheckBox> inlineTags;
    QPointer<QCheckBox> clickableLinks;
    QPointer<QRadioButton> italicAsterisk;
    QPointer<QRadioButton> italicUnderscore;
    QPointer<QRadioButton> boldAsterisk;
    QPointer<QRadioButton> boldUnderscore;
    QPointer<QPushButton> noteFontButton;
    QPointer<QPushButton> codeFontButton;
    QPointer<QPushButton> resetFontButton;

    Storage &storage;

    QSize preferredContentSize() const override { return {550, 519}; }
    void viewDidAppear() override;

    // --- Actions ---
    void codeBlockHighlightChanged();
    void hideMarkdownSyntaxChanged();
    void markdownCodeThemeAction();
    void indentUsingChanged();
    void inEditorFocusChanged();
    void autocloseBracketsChanged();
    void lineSpacingChanged();
    void imagesWidthChanged();
    void lineWidthChanged();
    void marginSizeChanged();
    void inlineTagsChanged();
    void highlightLinks();
    void changeItalic(QAbstractButton *sender);
    void changeBold(QAbstractButton *sender);
    // The font panel: kept open, its current font is the pane's until another font is asked for.
    void setNoteFont();
    void setCodeFont();
    void changeNoteFont(const QFont &font);
    void changeCodeFont(const QFont &font);
    void resetFont();
    QFontDialog *fontPanel() const;

    void setCodeFontPreview();
    void setNoteFontPreview();

private:
    void buildView();
    // The open editors with a controller: note windows first, the main editor last.
    static void walkEditors(const std::function<void(EditTextView &)> &each);
    static void resetSharedCaches();
    void restyleAll(bool force);
    void reloadMainFonts();

    // A slider drag reports many values in one turn of the event loop: each is stored as it
    // comes, the editors take the last one once.
    void applySoon(bool &pending, void (PreferencesEditorViewController::*apply)());
    void applyLineSpacing();
    void applyImagesWidth();
    void applyTextColumn();
    bool m_lineSpacingPending = false;
    bool m_imagesWidthPending = false;
    bool m_textColumnPending = false;

    enum class FontTarget { none, note, code };
    QPointer<QFontDialog> m_fontPanel;
    FontTarget m_fontTarget = FontTarget::none;
};
