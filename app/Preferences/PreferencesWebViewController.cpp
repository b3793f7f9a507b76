#include "app/Preferences/PreferencesWebViewController.h"

#include "core/Business/PreviewPage.h"
#include "core/Business/SshLogin.h"
#include "core/Business/SshPublication.h"
#include "core/UserDefaultsManagement.h"
#include "platform/Log.h"
#include "platform/SshError.h"
#include "platform/SshSession.h"

#include <QButtonGroup>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

const QString hostId = QStringLiteral("settingsWebHost");
const QString portId = QStringLiteral("settingsWebPort");
const QString pathId = QStringLiteral("settingsWebPath");
const QString webId = QStringLiteral("settingsWebWeb");
const QString usernameId = QStringLiteral("settingsWebUsername");
const QString passwordId = QStringLiteral("settingsWebPassword");
const QString passphraseId = QStringLiteral("settingsWebPassphrase");

std::optional<QString> folderText(const QString &text) {
    return text.isEmpty() ? std::nullopt : std::optional(text);
}

void storeSecret(bool taken, const char *what) {
    // Never the value itself: only that the secret store refused it.
    if (!taken)
        Log::line(QStringLiteral("The secret store did not keep the ") + QString::fromLatin1(what));
}

// The first key file of the stored choice, in the stored order.
QString firstKeyFile() {
    const QJsonDocument document = QJsonDocument::fromJson(UserDefaultsManagement::sftpAccessData().value_or(QByteArray()));
    if (!document.isObject() || document.object().isEmpty())
        return {};
    return document.object().begin().value().toString();
}

}

PreferencesWebViewController::PreferencesWebViewController()
    : keyChooser([](QWidget *parent) {
          return QFileDialog::getOpenFileNames(parent, tr("Choose the private and public key"));
      }) {
    buildView();
}

void PreferencesWebViewController::buildView() {
    view()->setMinimumWidth(550);
    auto *layout = new QVBoxLayout(view());

    publishQuirnel = new QRadioButton(tr("Publishing service"));
    publishQuirnel->setObjectName(QStringLiteral("publishQuirnel"));
    publishCustom = new QRadioButton(tr("Own server (SSH)"));
    publishCustom->setObjectName(QStringLiteral("publishCustom"));
    m_publishGroup = new QButtonGroup(view());
    m_publishGroup->addButton(publishQuirnel, 0);
    m_publishGroup->addButton(publishCustom, 1);
    auto *route = new QHBoxLayout;
    route->addWidget(new QLabel(tr("Publish to:")));
    route->addWidget(publishQuirnel);
    route->addWidget(publishCustom);
    route->addStretch();
    layout->addLayout(route);

    auto *form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    layout->addLayout(form);
    const auto field = [this](const QString &identifier, bool secret = false) {
        auto *edit = new QLineEdit;
        edit->setObjectName(identifier);
        if (secret)
            edit->setEchoMode(QLineEdit::Password);
        connect(edit, &QLineEdit::textEdited, this, [this, edit] { controlTextDidChange(edit); });
        return edit;
    };
    host = field(hostId);
    port = field(portId);
    port->setMaximumWidth(90);
    path = field(pathId);
    path->setPlaceholderText(tr("/var/www/notes/"));
    web = field(webId);
    web->setPlaceholderText(tr("https://example.com/notes/"));
    username = field(usernameId);
    password = field(passwordId, true);
    passphrase = field(passphraseId, true);
    connect(host, &QLineEdit::editingFinished, this, &PreferencesWebViewController::hostEntered);
    connect(port, &QLineEdit::editingFinished, this, &PreferencesWebViewController::portEntered);
    connect(path, &QLineEdit::editingFinished, this, &PreferencesWebViewController::pathEntered);
    connect(web, &QLineEdit::editingFinished, this, &PreferencesWebViewController::webEntered);
    connect(username, &QLineEdit::editingFinished, this, &PreferencesWebViewController::usernameEntered);
    connect(password, &QLineEdit::editingFinished, this, &PreferencesWebViewController::passwordEntered);
    connect(passphrase, &QLineEdit::editingFinished, this, &PreferencesWebViewController::passphraseEntered);

    auto *server = new QHBoxLayout;
    server->addWidget(host, 1);
    server->addWidget(new QLabel(tr("Port:")));
    server->addWidget(port);
    form->addRow(tr("Host:"), server);
    form->addRow(tr("Remote folder:"), path);
    form->addRow(tr("Web address:"), web);
    form->addRow(tr("User name:"), username);
    form->addRow(tr("Password:"), password);

    rsaPath = new QLineEdit;
    rsaPath->setObjectName(QStringLiteral("rsaPath"));
    rsaPath->setReadOnly(true);
    rsaPath->setPlaceholderText(tr("No key files chosen"));
    key = new QPushButton(tr("Choose…"));
    key->setObjectName(QStringLiteral("key"));
    resetKeys = new QPushButton(tr("Reset"));
    resetKeys->setObjectName(QStringLiteral("resetWebKeys"));
    auto *keys = new QHBoxLayout;
    keys->addWidget(rsaPath, 1);
    keys->addWidget(key);
    keys->addWidget(resetKeys);
    form->addRow(tr("SSH keys:"), keys);
    form->addRow(tr("Passphrase:"), passphrase);
    auto *hint = new QLabel(tr("Without a password the private key and its .pub file are used."));
    hint->setWordWrap(true);
    form->addRow(QString(), hint);

    uploadAndTest = new QPushButton(tr("Upload resources and test"));
    uploadAndTest->setObjectName(QStringLiteral("uploadAndTest"));
    auto *testRow = new QHBoxLayout;
    testRow->addStretch();
    testRow->addWidget(uploadAndTest);
    layout->addLayout(testRow);
    layout->addStretch();

    connect(m_publishGroup, &QButtonGroup::buttonClicked, this, &PreferencesWebViewController::publishTo);
    connect(key, &QPushButton::clicked, this, &PreferencesWebViewController::privateKey);
    connect(resetKeys, &QPushButton::clicked, this, &PreferencesWebViewController::resetWebKeys);
    connect(uploadAndTest, &QPushButton::clicked, this, &PreferencesWebViewController::test);
}

void PreferencesWebViewController::viewWillAppear() {
    host->setText(UserDefaultsManagement::sftpHost());
    port->setText(QString::number(UserDefaultsManagement::sftpPort()));
    path->setText(UserDefaultsManagement::sftpPath().value_or(QString()));
    web->setText(UserDefaultsManagement::sftpWeb().value_or(QString()));
    username->setText(UserDefaultsManagement::sftpUsername());
    password->setText(UserDefaultsManagement::sftpPassword());
    passphrase->setText(UserDefaultsManagement::sftpPassphrase());
    rsaPath->setText(firstKeyFile());
    const bool custom = UserDefaultsManagement::customWebServer();
    (custom ? publishCustom : publishQuirnel)->setChecked(true);
    toggleState(custom);
}

std::optional<qint32> PreferencesWebViewController::portNumber(const QString &text) {
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
    if (!decimal.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint32 value = text.toInt(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

void PreferencesWebViewController::write(QLineEdit *field, bool keystroke) {
    const QString id = field->objectName();
    const QString text = field->text();
    if (id == hostId)
        UserDefaultsManagement::setSftpHost(text);
    else if (id == portId) {
        if (const std::optional<qint32> number = portNumber(text))
            UserDefaultsManagement::setSftpPort(*number);
        else if (keystroke)
            UserDefaultsManagement::setSftpPort(22);
    } else if (id == pathId)
        UserDefaultsManagement::setSftpPath(folderText(text));
    else if (id == webId)
        UserDefaultsManagement::setSftpWeb(folderText(text));
    else if (id == usernameId)
        UserDefaultsManagement::setSftpUsername(text);
    else if (id == passwordId)
        storeSecret(UserDefaultsManagement::setSftpPassword(text), "SFTP password");
    else if (id == passphraseId)
        storeSecret(UserDefaultsManagement::setSftpPassphrase(text), "SFTP passphrase");
}

void PreferencesWebViewController::controlTextDidChange(QLineEdit *field) {
    if (field)
        write(field, true);
}

void PreferencesWebViewController::hostEntered() { write(host, false); }
void PreferencesWebViewController::portEntered() { write(port, false); }
void PreferencesWebViewController::pathEntered() { write(path, false); }
void PreferencesWebViewController::webEntered() { write(web, false); }
void PreferencesWebViewController::usernameEntered() { write(username, false); }
void PreferencesWebViewController::passwordEntered() { write(password, false); }
void PreferencesWebViewController::passphraseEntered() { write(passphrase, false); }

void PreferencesWebViewController::publishTo(QAbstractButton *sender) {
    const bool custom = sender && m_publishGroup->id(sender) != 0;
    (custom ? publishQuirnel : publishCustom)->setChecked(false);
    (custom ? publishCustom : publishQuirnel)->setChecked(true);
    toggleState(custom);
    UserDefaultsManagement::setCustomWebServer(publishCustom->isChecked());
}

void PreferencesWebViewController::toggleState(bool state) {
    for (QWidget *control : std::initializer_list<QWidget *>{host, port, path, web, username, password, passphrase,
                                                              uploadAndTest, key})
        control->setEnabled(state);
}

void PreferencesWebViewController::privateKey() {
    const QStringList chosen = keyChooser(view());
    if (chosen.isEmpty())
        return;
    if (chosen.size() != 2) {
        QMessageBox alert(QMessageBox::Warning, QGuiApplication::applicationDisplayName(), tr("SSH keys"), QMessageBox::Ok,
                          view());
        alert.setInformativeText(tr("Please select private and public key"));
        alert.exec();
        return;
    }
    QJsonObject keys;
    for (const QString &file : chosen) {
        if (!QFileInfo(file).isAbsolute()) {
            Log::line(QStringLiteral("Not an absolute key file path: ") + file);
            continue;
        }
        keys.insert(file, file);
    }
    UserDefaultsManagement::setSftpAccessData(QJsonDocument(keys).toJson(QJsonDocument::Compact));
    rsaPath->setText(chosen.first());
}

void PreferencesWebViewController::resetWebKeys() {
    UserDefaultsManagement::setSftpAccessData(std::nullopt);
    rsaPath->clear();
}

void PreferencesWebViewController::showAlert(int icon, const QString &text, const QString &informative) {
    QWidget *window = view()->window();
    auto *alert = new QMessageBox(static_cast<QMessageBox::Icon>(icon), QGuiApplication::applicationDisplayName(), text,
                                  QMessageBox::Ok, window);
    alert->setObjectName(QStringLiteral("publishingAlert"));
    alert->setInformativeText(informative);
    alert->setWindowModality(Qt::WindowModal);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->open();
}

void PreferencesWebViewController::uploadError(const QString &text) {
    showAlert(QMessageBox::Critical, text, tr("Upload error"));
}

void PreferencesWebViewController::test() {
    const SshLogin login = SshLogin::fromSettings();
    if (login.lacksKeys()) {
        uploadError(tr("Please set private and public keys"));
        return;
    }
    const std::optional<QString> resources = PreviewPage::resourceFolder();
    if (!resources || !QFileInfo(*resources).isDir()) {
        uploadError(tr("Test bundle can not found"));
        return;
    }
    try {
        SshSession session;
        session.connect(login.host, login.port);
        const std::optional<QString> remoteRoot = UserDefaultsManagement::sftpPath();
        if (!remoteRoot)
            throw SshError(tr("Please enter remote path"));
        const std::optional<QList<SshStep>> steps = SshPublication::resourceInstall(*resources, *remoteRoot);
        if (!steps)
            return;
        login.authenticate(session);
        SshPublication::run(session, *steps);
    } catch (const SshError &error) {
        showAlert(QMessageBox::Critical, tr("SSH error"), error.description());
        return;
    }
    showAlert(QMessageBox::Information, tr("Connection established successfully 🤟"), QString());
}
