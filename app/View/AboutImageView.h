#pragma once

#include <QLabel>
#include <QString>

// The About window's picture: "friend" while the pointer is over it, "modern" otherwise.
class AboutImageView : public QLabel {
    Q_OBJECT
public:
    explicit AboutImageView(QWidget *parent = nullptr);

    const QString &imageName() const { return m_imageName; }

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void setImage(const QString &name);

    QString m_imageName;
};
