/*
 * Gives the editor's preferences, from fonts and spacing to theme, emphasis markers and typing
 * aids, one getter and one setter each. Apart from indentUsing(), a getter asks a typed helper for
 * its key, mostly with a default, and the setter hands the same key to the matching write helper,
 * so both must spell it alike. No value is kept here between calls. Setters pass on what they are
 * given; the checks and roundings in this code happen on reading, so a saved value and the one
 * read back can differ.
 */
#include "core/UserDefaultsManagement.h"

#include "platform/KeyValueStore.h"

#include <cmath>

// Editor, fonts and text input.

#define QUIRNEL_FLAG(getter, setter, key, defaultValue)                                                               \
    bool UserDefaultsManagement::getter() { return flag(QStringLiteral(key), defaultValue); }                          \
    void UserDefaultsManagement::setter(bool value) { setFlag(QStringLiteral(key), value); }

// The name may belong to a family this machine lacks. codeFont() then builds the system's
// fixed-width font and leaves this setting alone, so the choice survives a move between machines.
QString UserDefaultsManagement::codeFontName() {
    return text(QStringLiteral("codeFont"), QStringLiteral("Source Code Pro"));
}
void UserDefaultsManagement::setCodeFontName(const QString &value) {
    setText(QStringLiteral("codeFont"), value);
}

// No range is checked here: codeFont() passes the size through usableSize(), which puts
// DefaultFontSize in place of zero or a negative number.
int UserDefaultsManagement::codeFontSize() {
    return wholeNumber(QStringLiteral("codeFontSize"), DefaultFontSize);
}
void UserDefaultsManagement::setCodeFontSize(int value) {
    setWholeNumber(QStringLiteral("codeFontSize"), value);
}

// No value means that no note font was chosen, and noteFont() then takes the system font. It does
// the same for a name that starts with a dot or that the font database does not know.
std::optional<QString> UserDefaultsManagement::fontName() {
    return optionalText(QStringLiteral("font"));
}
void UserDefaultsManagement::setFontName(const std::optional<QString> &value) {
    setOptionalText(QStringLiteral("font"), value);
}

// This key is all lower case, unlike "codeFontSize". Respelling it would lose the sizes already
// saved.
int UserDefaultsManagement::fontSize() {
    return wholeNumber(QStringLiteral("fontsize"), DefaultFontSize);
}
void UserDefaultsManagement::setFontSize(int value) {
    setWholeNumber(QStringLiteral("fontsize"), value);
}

// Only whole steps are given out: a stored 4.9 reads as 4 and -1.5 as -1. Infinity or NaN would
// pass through trunc() unchanged, so they are replaced by the default 4.
double UserDefaultsManagement::editorLineSpacing() {
    const double stored = realNumber(QStringLiteral("lineSpacingEditor"), 4);
    return std::isfinite(stored) ? std::trunc(stored) : 4;
}
void UserDefaultsManagement::setEditorLineSpacing(double value) {
    setRealNumber(QStringLiteral("lineSpacingEditor"), value);
}

// Read without truncation, unlike the line spacing: this is a factor, and 1.4 would shrink to 1.
double UserDefaultsManagement::lineHeightMultiple() {
    return realNumber(QStringLiteral("lineHeightMultipleKey"), 1.4);
}
void UserDefaultsManagement::setLineHeightMultiple(double value) {
    setRealNumber(QStringLiteral("lineHeightMultipleKey"), value);
}

double UserDefaultsManagement::lineWidth() {
    return realNumber(QStringLiteral("lineWidth"), 1000);
}
void UserDefaultsManagement::setLineWidth(double value) {
    setRealNumber(QStringLiteral("lineWidth"), value);
}

double UserDefaultsManagement::marginSize() {
    return realNumber(QStringLiteral("marginSize"), 20);
}
void UserDefaultsManagement::setMarginSize(double value) {
    setRealNumber(QStringLiteral("marginSize"), value);
}

// The "Key" at the end belongs to the stored name, as it does for the line height multiple.
double UserDefaultsManagement::imagesWidth() {
    return realNumber(QStringLiteral("imagesWidthKey"), 450);
}
void UserDefaultsManagement::setImagesWidth(double value) {
    setRealNumber(QStringLiteral("imagesWidthKey"), value);
}

// Each use expands to two complete method definitions, so no semicolon follows, and the class must
// declare both names. The last argument is what the getter passes as default.
QUIRNEL_FLAG(hideMarkdownSyntax, setHideMarkdownSyntax, "hideMarkdownSyntax", true)
QUIRNEL_FLAG(codeBlockHighlight, setCodeBlockHighlight, "codeBlockHighlight", true)

EditorTheme UserDefaultsManagement::codeTheme() {
    // Two cases end in atomOne: no stored text, and a text that matches no known theme. The stored
    // text is not rewritten, so a theme unknown here keeps its entry.
    const auto stored = optionalText(QStringLiteral("codeTheme2025"));
    return stored ? editorThemeFromRawValue(*stored).value_or(EditorTheme::atomOne) : EditorTheme::atomOne;
}
// The raw value written here is what the getter turns back into a theme. Renaming a raw value
// would make earlier choices read as atomOne.
void UserDefaultsManagement::setCodeTheme(EditorTheme value) {
    setText(QStringLiteral("codeTheme2025"), rawValue(value));
}

int UserDefaultsManagement::indentUsing() {
    // Read the way the platform reads any value as an integer: numbers and numeric texts
    // lose their fraction, flags count 0 or 1, anything else is 0.
    const auto value = shared().value(QStringLiteral("indentUsing"));
    if (!value)
        return 0;
    double number = 0;
    if (value->isDouble()) {
        number = value->toDouble();
    } else if (value->isBool()) {
        number = value->toBool() ? 1 : 0;
    } else if (value->isString()) {
        bool ok = false;
        // Blanks around the number are accepted: " 2.7 " parses as 2.7 and ends as 2. An empty
        // text or one such as "2 tabs" fails to parse and gives 0.
        number = value->toString().trimmed().toDouble(&ok);
        if (!ok)
            return 0;
    } else {
        return 0;
    }
    // Checked before the cast, because converting a double outside the range of int is undefined
    // in C++; 2.0e9 lies just under the limit of 2147483647. The text "inf" can parse as a number,
    // hence the test for finite values. A stored 3e9 reads as 0 and is not clamped.
    if (!std::isfinite(number) || std::fabs(number) > 2.0e9)
        return 0;
    return static_cast<int>(std::trunc(number));
}
void UserDefaultsManagement::setIndentUsing(int value) {
    setWholeNumber(QStringLiteral("indentUsing"), value);
}

QString UserDefaultsManagement::italic() {
    return text(QStringLiteral("italicKeyed"), QStringLiteral("*"));
}
void UserDefaultsManagement::setItalic(const QString &value) {
    setText(QStringLiteral("italicKeyed"), value);
}

// The default differs from the italic one in character as well as length: in Markdown, *word* is
// italic and __word__ is bold.
QString UserDefaultsManagement::bold() {
    return text(QStringLiteral("boldKeyed"), QStringLiteral("__"));
}
void UserDefaultsManagement::setBold(const QString &value) {
    setText(QStringLiteral("boldKeyed"), value);
}

// The key is given apart from the method name because the two do not always match:
// nonContiguousLayout is stored as "allowsNonContiguousLayout" and searchHighlight as
// "searchHighlighting". Renaming a method must leave its key as it is.
QUIRNEL_FLAG(inlineTags, setInlineTags, "inlineTags", true)
QUIRNEL_FLAG(clickableLinks, setClickableLinks, "clickableLinks", false)
QUIRNEL_FLAG(autocloseBrackets, setAutocloseBrackets, "autocloseBrackets", false)
QUIRNEL_FLAG(focusInEditorOnNoteSelect, setFocusInEditorOnNoteSelect, "focusInEditorOnNoteSelect", false)
QUIRNEL_FLAG(nonContiguousLayout, setNonContiguousLayout, "allowsNonContiguousLayout", true)
QUIRNEL_FLAG(autoInsertHeader, setAutoInsertHeader, "autoInsertHeader", true)
QUIRNEL_FLAG(searchHighlight, setSearchHighlight, "searchHighlighting", true)
QUIRNEL_FLAG(mathJaxPreview, setMathJaxPreview, "mathJaxPreview", false)
QUIRNEL_FLAG(continuousSpellChecking, setContinuousSpellChecking, "continuousSpellChecking", false)
QUIRNEL_FLAG(grammarChecking, setGrammarChecking, "grammarChecking", false)
QUIRNEL_FLAG(smartInsertDelete, setSmartInsertDelete, "smartInsertDelete", false)
QUIRNEL_FLAG(automaticSpellingCorrection, setAutomaticSpellingCorrection, "automaticSpellingCorrection", false)
QUIRNEL_FLAG(automaticQuoteSubstitution, setAutomaticQuoteSubstitution, "automaticQuoteSubstitution", false)
QUIRNEL_FLAG(automaticDataDetection, setAutomaticDataDetection, "automaticDataDetection", false)
QUIRNEL_FLAG(automaticLinkDetection, setAutomaticLinkDetection, "automaticLinkDetection", false)
QUIRNEL_FLAG(automaticTextReplacement, setAutomaticTextReplacement, "automaticTextReplacement", false)
QUIRNEL_FLAG(automaticDashSubstitution, setAutomaticDashSubstitution, "automaticDashSubstitution", false)
