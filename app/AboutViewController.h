#pragma once

#include "app/Helpers/BundleInfo.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

class AboutImageView;
class QLabel;
class QTableWidget;
class QWidget;

// The About window's content: the version line, the translators' credits and the link to the
// contributors' page. It lays out its views inside the given one.
class AboutViewController : public QObject {
    Q_OBJECT
public:
    AboutViewController(QWidget *view, BundleInfo bundle = BundleInfo::main());

    // The text of the version line while the build gives no build number.
    static QString designedVersionText();

    QPointer<QTableWidget> translatorsList;
    const QStringList languages;
    const QStringList authors;
    QPointer<QLabel> versionLabel;
    QPointer<AboutImageView> imageView;

    void viewDidLoad();
    int numberOfRows() const;
    // The text of a credits cell: the language for the column "table.about.0", else the translator.
    QString tableView(const QString &columnIdentifier, int row) const;
    void openContributorsPage();

    static const QStringList columnIdentifiers;

private:
    BundleInfo m_bundle;
};
