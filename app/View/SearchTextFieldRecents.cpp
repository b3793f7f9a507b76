// The recent searches: kept in the settings, newest first, and offered as a menu.
#include "app/View/SearchTextField.h"

#include "core/UserDefaultsManagement.h"

#include <QAction>
#include <QMenu>

void SearchTextField::addRecent(const QString &query) {
    const QString trimmed = query.trimmed();
    if (trimmed.isEmpty())
        return;
    // A stored value of another kind reads as none and is replaced here.
    QStringList recents = UserDefaultsManagement::recentSearches().value_or(QStringList{});
    recents.removeOne(trimmed);
    recents.prepend(trimmed);
    UserDefaultsManagement::setRecentSearches(recents.mid(0, recentSearchesLimit));
    setSearchesMenu(generateRecentMenu());
}

QMenu *SearchTextField::generateRecentMenu() {
    auto *menu = new QMenu(tr("Recents"), this);
    const QStringList recents = UserDefaultsManagement::recentSearches().value_or(QStringList{});
    if (recents.isEmpty()) {
        menu->addAction(QStringLiteral("No Recent Search"))->setEnabled(false);
        return menu;
    }
    menu->addAction(tr("Recents Search"))->setEnabled(false);
    for (qsizetype position = 0; position < recents.size(); ++position) {
        const QString &query = recents.at(position);
        // Shown as typed: an ampersand in a search is no mnemonic.
        QAction *item = menu->addAction(QString(query).replace(u'&', QStringLiteral("&&")));
        item->setData(query);
        if (position < recentSearchesLimit)
            item->setShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + position)));
        connect(item, &QAction::triggered, this, [this, item] { selectRecent(item); });
    }
    menu->addSeparator();
    QAction *clear = menu->addAction(tr("Clear"));
    clear->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    connect(clear, &QAction::triggered, this, [this, clear] { cleanRecents(clear); });
    return menu;
}

void SearchTextField::selectRecent(QAction *item) {
    setText(item ? item->data().toString() : QString());
    search();
}

void SearchTextField::cleanRecents(QAction *) {
    UserDefaultsManagement::setRecentSearches(std::nullopt);
    setSearchesMenu(generateRecentMenu());
}
