#pragma once

// Stand-ins for the user in front of a modal alert or folder panel: each watches for its kind of
// window while the code under test waits in it, and answers as a user would.

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include <optional>

// Answers each alert: notes its texts, then clicks the button with the given title, or presses
// Return when it has none.
class AlertAnswerer {
public:
    explicit AlertAnswerer(QString button = {}) : m_button(std::move(button)) {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { answer(); });
        m_timer.start(10);
    }

    QStringList texts;
    QList<QMessageBox::Icon> icons;

private:
    void answer() {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || box->property("answered").toBool())
            return;
        box->setProperty("answered", true);
        texts.append(box->text() + u'\n' + box->informativeText());
        icons.append(box->icon());
        for (QAbstractButton *button : box->buttons()) {
            if (!m_button.isEmpty() && button->text() == m_button) {
                button->click();
                return;
            }
        }
        QKeyEvent returnKey(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(box, &returnKey);
    }

    QString m_button;
    QTimer m_timer;
};

// Answers each folder panel: notes the folder it opened in, then chooses `folder`, or cancels
// when there is none.
class FolderPanelAnswerer {
public:
    explicit FolderPanelAnswerer(std::optional<QString> folder) : m_folder(std::move(folder)) {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { answer(); });
        m_timer.start(10);
    }

    QStringList startFolders;

private:
    void answer() {
        auto *panel = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!panel || !panel->isVisible() || panel->property("answered").toBool())
            return;
        panel->setProperty("answered", true);
        startFolders.append(panel->directory().absolutePath());
        if (!m_folder) {
            panel->reject();
            return;
        }
        // With no name typed, the panel gives the folder it shows.
        panel->setDirectory(*m_folder);
        if (auto *name = panel->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            name->clear();
        static_cast<QDialog *>(panel)->accept(); // the panel's own accept: it takes the selection
    }

    std::optional<QString> m_folder;
    QTimer m_timer;
};
