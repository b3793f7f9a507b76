#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <map>
#include <memory>

class PreferencesPane;
class PrefsWindowController;
class QAction;
class QActionGroup;
class QStackedWidget;
class QToolBar;
class QWidget;

// The settings window's content: a toolbar of seven tabs over the pane of the selected one.
// Panes come and go through setPane().
class PrefsViewController : public QObject {
    Q_OBJECT
public:
    // Tab identifiers, in the order of the tabs.
    inline static const QString generalTab = QStringLiteral("general");
    inline static const QString userInterfaceTab = QStringLiteral("userInterface");
    inline static const QString editorTab = QStringLiteral("editor");
    inline static const QString securityTab = QStringLiteral("security");
    inline static const QString gitTab = QStringLiteral("git");
    inline static const QString webTab = QStringLiteral("web");
    inline static const QString advancedTab = QStringLiteral("advanced");

    struct TabItem {
        QString identifier;
        QString label;
        // An icon-theme name.
        QString symbolImage;
    };
    static const QList<TabItem> &tabItems();

    // Lays the toolbar and the panes out in `view`.
    PrefsViewController(PrefsWindowController &windowController, QWidget *view);
    ~PrefsViewController() override;

    QString title() const { return m_title; }
    QToolBar *toolbar() const;
    // The toolbar item of a tab; its object name is the tab's identifier.
    QAction *toolbarItem(const QString &identifier) const;
    // The tab's label followed by its spaces: ten for "git", none for "security" and "advanced",
    // four for the others.
    static QString toolbarLabel(const TabItem &item);

    PreferencesPane *pane(const QString &identifier) const;
    // Hosts `pane` under the tab, in place of the one it had.
    void setPane(const QString &identifier, std::unique_ptr<PreferencesPane> pane);

    QString selectedTabIdentifier() const { return m_selected; }
    // Shows the tab's pane; its appearance handlers run, the window takes its size.
    void selectTab(const QString &identifier);

    void viewDidLoad();
    // The shown pane's handlers, when the window itself appears.
    void viewWillAppear();
    void viewDidAppear();

private:
    bool isLoaded() const { return m_loaded; }
    void setSymbolImages();
    void fitWindowToPane(const PreferencesPane &pane);

    PrefsWindowController &m_windowController;
    QString m_title;
    QPointer<QToolBar> m_toolbar;
    QPointer<QStackedWidget> m_stack;
    QActionGroup *m_tabGroup = nullptr;
    std::map<QString, std::unique_ptr<PreferencesPane>> m_panes;
    QString m_selected;
    bool m_loaded = false;
};
