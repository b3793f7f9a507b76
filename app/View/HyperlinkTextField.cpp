/*
 * Styles a label as a link and, on a press of any mouse button, opens its address through the
 * desktop if isOpenable accepts it.
 */
#include "app/View/HyperlinkTextField.h"

#include <QDesktopServices>
#include <QMouseEvent>

HyperlinkTextField::HyperlinkTextField(const QString &text, QWidget *parent) : QLabel(text, parent) {
    // Left to itself QLabel detects rich text, and text that looks like markup would be rendered.
    setTextFormat(Qt::PlainText);
    QPalette colors = palette();
    colors.setColor(QPalette::WindowText, Qt::blue);
    setPalette(colors);
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
    setCursor(Qt::PointingHandCursor);
}

bool HyperlinkTextField::isOpenable(const QUrl &url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
                             scheme == QLatin1String("mailto"));
}

void HyperlinkTextField::mousePressEvent(QMouseEvent *event) {
    QLabel::mousePressEvent(event);
    // Strict parsing makes a malformed address invalid instead of repairing it, and isOpenable
    // then refuses it.
    const QUrl url(m_href, QUrl::StrictMode);
    if (isOpenable(url))
        QDesktopServices::openUrl(url);
}
