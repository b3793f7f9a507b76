/*
 * Builds the panel's widgets inside the given view and fills them from the bundle's version and
 * two parallel credit lists. The constructor makes the layout, labels, table and button, then
 * calls viewDidLoad() as its last step, because that method writes into the label and table made
 * before it. The table's cells come from numberOfRows() and tableView(), which read the lists by
 * row index, so a row's language and translator belong together only by position.
 */
#include "app/AboutViewController.h"

#include "app/Helpers/ProductPage.h"
#include "app/View/AboutImageView.h"
#include "core/ProductAddresses.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// A language may appear more than once, one row per credited edition: "Chinese 🇨🇳" at index 4 goes
// with the first Simplified Chinese edition and at index 11 with the revised one. Adding, removing
// or moving an entry needs the same change in the list below.
const QStringList creditedLanguages = {
    QStringLiteral("Deutsch 🇩🇪"),    QStringLiteral("Ukrainian🇺🇦"),   QStringLiteral("Spanish 🇪🇸"),
    QStringLiteral("Arabic 🇮🇶"),     QStringLiteral("Chinese 🇨🇳"),    QStringLiteral("Korean 🇰🇷"),
    QStringLiteral("French 🇫🇷"),     QStringLiteral("Dutch 🇳🇱"),      QStringLiteral("Portuguese 🇵🇹"),
    QStringLiteral("Italian 🇮🇹"),    QStringLiteral("Hebrew 🇮🇱"),     QStringLiteral("Chinese 🇨🇳"),
    QStringLiteral("Portuguese 🇵🇹"), QStringLiteral("Czech 🇨🇿"),      QStringLiteral("Hindi 🇮🇳"),
    QStringLiteral("Turkish 🇹🇷"),    QStringLiteral("Chinese 🇹🇼🇭🇰🇲🇴"),
};

// One credit per row of the languages above, in the same order.
const QStringList creditedTranslators = {
    QStringLiteral("The German translation team"),
    QStringLiteral("The Ukrainian translation team"),
    QStringLiteral("The Spanish translation team"),
    QStringLiteral("The Arabic translation team"),
    QStringLiteral("The Simplified Chinese translation team (first edition)"),
    QStringLiteral("The Korean translation team"),
    QStringLiteral("The French translation team"),
    QStringLiteral("The Dutch translation team"),
    QStringLiteral("The Portuguese translation team (first edition)"),
    QStringLiteral("The Italian translation team"),
    QStringLiteral("The Hebrew translation team"),
    QStringLiteral("The Simplified Chinese translation team (revised edition)"),
    QStringLiteral("The Portuguese translation team (revised edition)"),
    QStringLiteral("The Czech translation team"),
    QStringLiteral("The Hindi translation team"),
    QStringLiteral("The Turkish translation team"),
    QStringLiteral("The Traditional Chinese translation team"),
};

}

// The order here is the order of the table's columns, and tableView() takes the first entry as the
// language column. A further column also needs a header label in the constructor and a case in
// tableView().
const QStringList AboutViewController::columnIdentifiers = {QStringLiteral("table.about.0"), QStringLiteral("table.about.1")};

AboutViewController::AboutViewController(QWidget *view, BundleInfo bundle)
    : QObject(view), languages(creditedLanguages), authors(creditedTranslators), m_bundle(std::move(bundle)) {
    // Given `view` as its parent, the layout installs itself there, so `view` must be non-null and
    // have no layout yet.
    auto *columns = new QHBoxLayout(view);
    columns->setContentsMargins(24, 24, 24, 20);
    columns->setSpacing(24);

    imageView = new AboutImageView(view);
    columns->addWidget(imageView, 0, Qt::AlignTop);

    auto *text = new QVBoxLayout;
    text->setSpacing(8);
    columns->addLayout(text, 1);

    auto *name = new QLabel(QStringLiteral("Quirnel"), view);
    QFont nameFont = name->font();
    // Scaled from the label's own font, so the heading follows the user's font size: 10 pt becomes
    // 18 pt.
    nameFont.setPointSizeF(nameFont.pointSizeF() * 1.8);
    nameFont.setBold(true);
    name->setFont(nameFont);
    text->addWidget(name);

    // This text stays unless viewDidLoad() finds both version strings.
    versionLabel = new QLabel(designedVersionText(), view);
    text->addWidget(versionLabel);

    auto *credits = new QLabel(tr("Translations"), view);
    text->addSpacing(8);
    text->addWidget(credits);

    translatorsList = new QTableWidget(view);
    translatorsList->setColumnCount(int(columnIdentifiers.size()));
    translatorsList->setHorizontalHeaderLabels({tr("Language"), tr("Translator")});
    translatorsList->verticalHeader()->hide();
    translatorsList->horizontalHeader()->setStretchLastSection(true);
    translatorsList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    translatorsList->setSelectionMode(QAbstractItemView::NoSelection);
    translatorsList->setFocusPolicy(Qt::NoFocus);
    translatorsList->setShowGrid(false);
    translatorsList->setAlternatingRowColors(true);
    translatorsList->setWordWrap(false);
    // The vertical header sets the row height even while hidden. A font 16 pixels high gives rows
    // of 24.
    translatorsList->verticalHeader()->setDefaultSectionSize(translatorsList->fontMetrics().height() + 8);
    text->addWidget(translatorsList, 1);

    auto *contributors = new QPushButton(tr("Contributors…"), view);
    // The window confirms nothing: Return must not open a web page.
    contributors->setAutoDefault(false);
    connect(contributors, &QPushButton::clicked, this, &AboutViewController::openContributorsPage);
    text->addWidget(contributors, 0, Qt::AlignLeft);

    viewDidLoad();
}

QString AboutViewController::designedVersionText() {
    return tr("Development build");
}

void AboutViewController::viewDidLoad() {
    // Both parts are needed, since the line shows them together: "1.4" and "210" give "Version 1.4
    // (210)".
    if (!m_bundle.shortVersion.isEmpty() && !m_bundle.buildVersion.isEmpty()) {
        versionLabel->setText(tr("Version ") + m_bundle.shortVersion + QStringLiteral(" (") + m_bundle.buildVersion +
                              QStringLiteral(")"));
        versionLabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    }

    // Rows must exist before the loop, because setItem() does not extend the table.
    translatorsList->setRowCount(numberOfRows());
    for (int row = 0; row < numberOfRows(); ++row) {
        // The table takes ownership of the items, and setting a cell again deletes the item it
        // held.
        for (int column = 0; column < columnIdentifiers.size(); ++column)
            translatorsList->setItem(row, column, new QTableWidgetItem(tableView(columnIdentifiers.at(column), row)));
    }
    // Runs after the cells are filled because the width is measured from their contents. The last
    // column stretches over the rest.
    translatorsList->resizeColumnToContents(0);
}

// Only the languages are counted, so a missing translator would leave a blank cell and a surplus
// one would not be shown.
int AboutViewController::numberOfRows() const {
    return int(languages.size());
}

QString AboutViewController::tableView(const QString &columnIdentifier, int row) const {
    const QStringList &column = columnIdentifier == columnIdentifiers.first() ? languages : authors;
    // value() answers an empty string for a row outside the list, where at() would require a valid
    // index.
    return column.value(row);
}

void AboutViewController::openContributorsPage() {
    ProductPage::open(ProductAddresses::contributors());
}
