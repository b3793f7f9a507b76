#pragma once

// Stand-ins for the user in front of a modal alert or folder panel: each watches for its kind of
// window while the code under test waits in it, and answers as a user would.

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>

#include <optional>

// The modal window of kind W on screen that no answerer has taken yet, now taken; else null.
template <typename W> W *takeModalWindow() {
    auto *window = qobject_cast<W *>(QApplication::activeModalWidget());
    if (!window || !window->isVisible() || window->property("answered").toBool())
        return nullptr;
    window->setProperty("answered", true);
    return window;
}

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
        auto *box = takeModalWindow<QMessageBox>();
        if (!box)
            return;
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
        auto *panel = takeModalWindow<QFileDialog>();
        if (!panel)
            return;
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

// Answers each file panel: chooses `files` (all from one folder), or cancels when there are none.
class FilePanelAnswerer {
public:
    explicit FilePanelAnswerer(QStringList files) : m_files(std::move(files)) {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { answer(); });
        m_timer.start(10);
    }

    int panels = 0;

private:
    void answer() {
        auto *panel = takeModalWindow<QFileDialog>();
        if (!panel)
            return;
        ++panels;
        if (m_files.isEmpty()) {
            panel->reject();
            return;
        }
        panel->setDirectory(QFileInfo(m_files.constFirst()).absolutePath());
        QStringList names;
        for (const QString &file : m_files)
            names.append(u'"' + QFileInfo(file).fileName() + u'"');
        // Typed as a user types several names; one name goes without quotes.
        auto *name = panel->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (name)
            name->setText(m_files.size() == 1 ? QFileInfo(m_files.constFirst()).fileName() : names.join(u' '));
        static_cast<QDialog *>(panel)->accept();
    }

    QStringList m_files;
    QTimer m_timer;
};

// Types the password into the master-password sheet (both fields when it asks twice) and
// presses OK, or cancels it when there is no password.
class PasswordAnswerer {
public:
    explicit PasswordAnswerer(std::optional<QString> password) : m_password(std::move(password)) {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { answer(); });
        m_timer.start(10);
    }

    // Per sheet: it asked for the password twice.
    QList<bool> confirmations;

private:
    void answer() {
        auto *sheet = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!sheet || sheet->objectName() != QLatin1String("masterPasswordPrompt") || sheet->property("answered").toBool())
            return;
        sheet->setProperty("answered", true);
        auto *verify = sheet->findChild<QLineEdit *>(QStringLiteral("verifyPassword"));
        confirmations.append(verify != nullptr);
        if (!m_password) {
            sheet->reject();
            return;
        }
        QTest::keyClicks(sheet->findChild<QLineEdit *>(QStringLiteral("password")), *m_password);
        if (verify)
            QTest::keyClicks(verify, *m_password);
        sheet->findChild<QDialogButtonBox *>()->buttons().first()->click();
    }

    std::optional<QString> m_password;
    QTimer m_timer;
};
