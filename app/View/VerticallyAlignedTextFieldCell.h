#pragma once

#include <QLabel>
#include <QRect>

// A one-line text field whose text is laid out in a band of 22 pixels centred vertically,
// whatever the field's height.
class VerticallyAlignedTextFieldCell : public QLabel {
    Q_OBJECT
public:
    explicit VerticallyAlignedTextFieldCell(QWidget *parent = nullptr);
    explicit VerticallyAlignedTextFieldCell(const QString &text, QWidget *parent = nullptr);

    // The band for the given bounds; the bounds' own origin is not used.
    static QRect drawingRect(const QRect &bounds);

protected:
    void paintEvent(QPaintEvent *event) override;
};
