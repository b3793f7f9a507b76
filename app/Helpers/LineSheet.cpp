/*
 * Builds a small question dialog and reports its outcome through a callback. The constructor lays
 * out icon, texts, field and buttons; open() then shows the sheet without blocking. A click
 * records its index in m_button and ends the dialog, whose finished signal passes that index and
 * the field's text to the callback. As the sheet deletes itself on closing, it must be created
 * with new and its pointer not used afterwards.
 */
#include "app/Helpers/LineSheet.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

LineSheet::LineSheet(QWidget *window, const QString &message, const QString &informativeText, const QStringList &buttons)
    : QDialog(window) {
    setObjectName(QStringLiteral("lineSheet"));
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    auto *icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(48, 48));
    icon->setAlignment(Qt::AlignTop);
    top->addWidget(icon);
    auto *texts = new QVBoxLayout;
    auto *messageLabel = new QLabel(message, this);
    messageLabel->setObjectName(QStringLiteral("message"));
    QFont bold = messageLabel->font();
    bold.setBold(true);
    messageLabel->setFont(bold);
    texts->addWidget(messageLabel);
    if (!informativeText.isEmpty()) {
        auto *informative = new QLabel(informativeText, this);
        informative->setObjectName(QStringLiteral("informativeText"));
        texts->addWidget(informative);
    }
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("field"));
    m_field->setFixedSize(290, 20);
    texts->addWidget(m_field);
    top->addLayout(texts);
    layout->addLayout(top);

    auto *box = new QDialogButtonBox(this);
    for (int index = 0; index < buttons.size(); ++index) {
        // The button box arranges buttons by role as the platform does, so a button's place on
        // screen may differ from its index.
        QPushButton *button = box->addButton(buttons.at(index), index == 0 ? QDialogButtonBox::AcceptRole
                                                                            : QDialogButtonBox::RejectRole);
        button->setDefault(index == 0);
        connect(button, &QPushButton::clicked, this, [this, index] {
            // Stored before done(), which emits finished and so runs the callback at once. Esc and
            // closing skip this and leave -1.
            m_button = index;
            done(index == 0 ? Accepted : Rejected);
        });
    }
    layout->addWidget(box);
}

void LineSheet::open(std::function<void(int button, const QString &text)> ended) {
    // The field can still be read in this handler, because deletion on close is deferred to the
    // event loop.
    connect(this, &QDialog::finished, this, [this, ended = std::move(ended)] {
        if (ended)
            ended(m_button, m_field->text());
    });
    QDialog::open();
    m_field->setFocus(Qt::OtherFocusReason);
}
