#pragma once

#include <QLabel>
#include <QString>
#include <QUrl>

// A label that works as a link: blue and underlined, and a click opens its address.
class HyperlinkTextField : public QLabel {
    Q_OBJECT
public:
    explicit HyperlinkTextField(const QString &text = QString(), QWidget *parent = nullptr);

    QString href() const { return m_href; }
    void setHref(const QString &href) { m_href = href; }

    // Only web and mail addresses are handed to the desktop; anything else opens nothing.
    static bool isOpenable(const QUrl &url);

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    QString m_href;
};
