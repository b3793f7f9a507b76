/*
 * Shows a fading highlight as one extra selection among the editor's others. Each animation step
 * takes out the previous mark, found by its format property, and appends one with a lower alpha;
 * the end of the animation takes out the last.
 */
#include "app/View/FindIndicator.h"

#include <QColor>
#include <QPointer>
#include <QTextEdit>
#include <QVariantAnimation>

namespace {

// Marks the indicator's own extra selection among the editor's.
constexpr int indicatorProperty = QTextFormat::UserProperty + 0x51;

QList<QTextEdit::ExtraSelection> withoutIndicator(const QTextEdit &editor) {
    QList<QTextEdit::ExtraSelection> kept;
    for (const QTextEdit::ExtraSelection &selection : editor.extraSelections())
        if (!selection.format.hasProperty(indicatorProperty))
            kept.append(selection);
    return kept;
}

} // namespace

void FindIndicator::show(QTextEdit *editor, TextRange range) {
    if (!editor || range.length <= 0)
        return;
    QTextCursor cursor(editor->document());
    // characterCount includes the final paragraph separator. For "hello" it is 6, so end is 5, and
    // a range at 3 of length 10 is cut to 3 through 5.
    const int end = editor->document()->characterCount() - 1;
    cursor.setPosition(static_cast<int>(std::clamp<qsizetype>(range.location, 0, end)));
    cursor.setPosition(static_cast<int>(std::clamp<qsizetype>(range.upperBound(), 0, end)), QTextCursor::KeepAnchor);
    // A range wholly past the end is clamped to nothing, so no animation starts.
    if (!cursor.hasSelection())
        return;

    auto *fade = new QVariantAnimation(editor);
    fade->setDuration(duration);
    fade->setStartValue(220);
    fade->setEndValue(0);
    const QPointer<QTextEdit> target(editor);
    // The captured cursor belongs to the document and moves with edits, so the mark stays on its
    // text during the fade.
    QObject::connect(fade, &QVariantAnimation::valueChanged, editor, [target, cursor](const QVariant &alpha) {
        if (!target)
            return;
        QTextEdit::ExtraSelection mark;
        mark.cursor = cursor;
        mark.format.setBackground(QColor(255, 214, 0, alpha.toInt()));
        mark.format.setProperty(indicatorProperty, true);
        // Read afresh at each step, so selections set by others during the fade are kept.
        QList<QTextEdit::ExtraSelection> selections = withoutIndicator(*target);
        selections.append(mark);
        target->setExtraSelections(selections);
    });
    QObject::connect(fade, &QVariantAnimation::finished, editor, [target] {
        if (target)
            target->setExtraSelections(withoutIndicator(*target));
    });
    // The animation deletes itself when it ends; as a child of the editor it also goes if the
    // editor goes first.
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}
