#pragma once

#include "app/Preferences/PreferencesPane.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QAbstractButton;
class QButtonGroup;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The publishing pane: the publishing service or the user's own server, that server's SSH and
// web settings, the key files and a connection test that also installs the page resources there.
// Every control writes its setting at once; the publishing commands read them when they run.
class PreferencesWebViewController : public PreferencesPane {
    Q_OBJECT
public:
    // The files the user picks for the keys; empty when cancelled.
    using KeyChooser = std::function<QStringList(QWidget *parent)>;

    PreferencesWebViewController();

    // --- Controls ---
    QPointer<QLineEdit> host;       // "settingsWebHost"
    QPointer<QLineEdit> port;       // "settingsWebPort"
    QPointer<QLineEdit> path;       // "settingsWebPath"
    QPointer<QLineEdit> web;        // "settingsWebWeb"
    QPointer<QLineEdit> username;   // "settingsWebUsername"
    QPointer<QLineEdit> password;   // "settingsWebPassword"
    QPointer<QLineEdit> rsaPath;    // one chosen key file, read-only
    QPointer<QPushButton> key;
    QPointer<QLineEdit> passphrase; // "settingsWebPassphrase"
    QPointer<QRadioButton> publishQuirnel;
    QPointer<QRadioButton> publishCustom;
    QPointer<QPushButton> uploadAndTest;
    QPointer<QPushButton> resetKeys;

    KeyChooser keyChooser;

    void viewWillAppear() override;
    QSize preferredContentSize() const override { return {550, 512}; }

    // --- Actions ---
    // Field actions (end of editing or Return).
    void hostEntered();
    void portEntered();
    void pathEntered();
    void webEntered();
    void usernameEntered();
    void passwordEntered();
    void passphraseEntered();
    void privateKey();
    // Synchronous: the window waits for the connection, the uploads and the result.
    void test();
    void uploadError(const QString &text);
    void publishTo(QAbstractButton *sender);
    void toggleState(bool state);
    void resetWebKeys();
    // Each keystroke in one of the seven fields writes its whole text.
    void controlTextDidChange(QLineEdit *field);

    // The whole text as a decimal 32-bit integer with an optional sign.
    static std::optional<qint32> portNumber(const QString &text);

private:
    void buildView();
    void showAlert(int icon, const QString &text, const QString &informative);
    // Writes one field's text to its setting; keystrokes and field actions differ only for the port.
    void write(QLineEdit *field, bool keystroke);
    QButtonGroup *m_publishGroup = nullptr;
};
