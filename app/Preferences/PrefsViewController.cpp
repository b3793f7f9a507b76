/*
 * Builds the content of the settings window, a toolbar of tabs above a stack of panes, and keeps
 * the checked tab, the shown pane and the window title in step. The constructor makes the toolbar
 * actions from tabItems() and hosts one pane per tab; viewDidLoad() then loads the panes and
 * selects the first tab. After that selectTab() does the switching, for clicks and for code alike,
 * and ends by fixing the stack's size, from which the layout sizes the window. The identifier
 * string joins the parts: it is the object name of the action and the key of the pane map.
 */
#include "app/Preferences/PrefsViewController.h"

#include "app/Preferences/PreferencesAdvancedViewController.h"
#include "app/Preferences/PreferencesEditorViewController.h"
#include "app/Preferences/PreferencesGeneralViewController.h"
#include "app/Preferences/PreferencesGitViewController.h"
#include "app/Preferences/PreferencesPane.h"
#include "app/Preferences/PreferencesSecurityViewController.h"
#include "app/Preferences/PreferencesUserInterfaceViewController.h"
#include "app/Preferences/PreferencesWebViewController.h"
#include "app/Preferences/PrefsWindowController.h"

#include <QAction>
#include <QActionGroup>
#include <QIcon>
#include <QStackedWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWidget>

const QList<PrefsViewController::TabItem> &PrefsViewController::tabItems() {
    // Built on the first call, so tr() uses the translator installed by then; a language change
    // later in the run does not reach these labels.
    static const QList<TabItem> items = {
        {generalTab, tr("General"), QStringLiteral("preferences-system")},
        {userInterfaceTab, tr("User Interface"), QStringLiteral("preferences-desktop")},
        {editorTab, tr("Editor"), QStringLiteral("accessories-text-editor")},
        {securityTab, tr("Security"), QStringLiteral("system-lock-screen")},
        {gitTab, tr("Git"), QStringLiteral("emblem-synchronized")},
        {webTab, tr("Web"), QStringLiteral("applications-internet")},
        {advancedTab, tr("Advanced"), QStringLiteral("preferences-other")},
    };
    return items;
}

QString PrefsViewController::toolbarLabel(const TabItem &item) {
    // The padding follows the label: an untranslated "Git" becomes 13 characters, three letters
    // and ten spaces, while "Security" stays at eight.
    int spaces = 4;
    if (item.identifier == gitTab)
        spaces = 10;
    else if (item.identifier == securityTab || item.identifier == advancedTab)
        spaces = 0;
    return item.label + QString(spaces, u' ');
}

// Panes are hosted here but not loaded, as m_loaded is still false. The window controller calls
// viewDidLoad() once it holds this object.
PrefsViewController::PrefsViewController(PrefsWindowController &windowController, QWidget *view)
    : m_windowController(windowController), m_title(tr("Settings")), m_toolbar(new QToolBar(view)),
      m_stack(new QStackedWidget(view)), m_tabGroup(new QActionGroup(this)) {
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The window takes the size of the pane shown.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(m_toolbar);
    layout->addWidget(m_stack);

    m_toolbar->setObjectName(QStringLiteral("settingsToolbar"));
    m_toolbar->setMovable(false);
    m_toolbar->setFloatable(false);
    // Checking one action unchecks the one before, so selectTab() only has to check the new tab.
    m_tabGroup->setExclusive(true);
    for (const TabItem &item : tabItems()) {
        QAction *action = m_toolbar->addAction(toolbarLabel(item));
        action->setObjectName(item.identifier);
        action->setCheckable(true);
        m_tabGroup->addAction(action);
        // Qt does not emit triggered for setChecked(), so selectTab() can check the action without
        // being called again.
        connect(action, &QAction::triggered, this, [this, identifier = item.identifier] { selectTab(identifier); });
    }

    // The actions must exist by now: setPane() drops a pane whose identifier has no toolbar item.
    setPane(generalTab, std::make_unique<PreferencesGeneralViewController>());
    setPane(userInterfaceTab, std::make_unique<PreferencesUserInterfaceViewController>());
    setPane(editorTab, std::make_unique<PreferencesEditorViewController>());
    setPane(securityTab, std::make_unique<PreferencesSecurityViewController>());
    setPane(gitTab, std::make_unique<PreferencesGitViewController>());
    setPane(webTab, std::make_unique<PreferencesWebViewController>());
    setPane(advancedTab, std::make_unique<PreferencesAdvancedViewController>());
}

// Defined here because destroying the map's unique pointers needs PreferencesPane to be a complete
// type.
PrefsViewController::~PrefsViewController() = default;

QToolBar *PrefsViewController::toolbar() const {
    return m_toolbar;
}

// Searches the tab group by object name; null means that there is no such tab, which setPane()
// relies on.
QAction *PrefsViewController::toolbarItem(const QString &identifier) const {
    const QList<QAction *> actions = m_tabGroup->actions();
    for (QAction *action : actions) {
        if (action->objectName() == identifier)
            return action;
    }
    return nullptr;
}

PreferencesPane *PrefsViewController::pane(const QString &identifier) const {
    const auto found = m_panes.find(identifier);
    return found == m_panes.end() ? nullptr : found->second.get();
}

// Takes ownership in every case: a pane refused for an unknown identifier is destroyed on return.
void PrefsViewController::setPane(const QString &identifier, std::unique_ptr<PreferencesPane> pane) {
    if (!pane || !toolbarItem(identifier))
        return;
    pane->m_windowController = &m_windowController;
    m_stack->addWidget(pane->view());
    // Indexing makes an empty slot the first time an identifier is used, hence the tests of slot
    // before its view is touched.
    std::unique_ptr<PreferencesPane> &slot = m_panes[identifier];
    const bool wasShown = slot && m_selected == identifier;
    if (slot) {
        // removeWidget() only takes the view out of the stack's layout; the stack stays its parent
        // until the next line.
        m_stack->removeWidget(slot->view());
        slot->view()->setParent(nullptr); // so the old pane takes its view along
    }
    // The old pane, if there was one, is destroyed by this assignment.
    slot = std::move(pane);
    // False while the constructor fills the tabs, when viewDidLoad() is still to load the panes. A
    // pane set later is loaded at once, and shown if it replaces the one on display.
    if (isLoaded()) {
        slot->viewDidLoad();
        if (wasShown)
            selectTab(identifier);
    }
}

void PrefsViewController::viewDidLoad() {
    m_loaded = true;
    setSymbolImages();
    for (const TabItem &item : tabItems()) {
        if (PreferencesPane *tabPane = pane(item.identifier))
            tabPane->viewDidLoad();
    }
    // Comes last, so the pane is loaded before it is shown. The window is still hidden when its
    // constructor gets here, so the appearance handlers wait for showWindow().
    selectTab(generalTab);
}

void PrefsViewController::setSymbolImages() {
    const QList<TabItem> &items = tabItems();
    // All or none: a toolbar with only some icons looks broken.
    const bool all = std::all_of(items.cbegin(), items.cend(),
                                 [](const TabItem &item) { return QIcon::hasThemeIcon(item.symbolImage); });
    // The lookup finds an action for each entry, since the constructor made them from this same
    // list.
    for (const TabItem &item : items)
        toolbarItem(item.identifier)->setIcon(all ? QIcon::fromTheme(item.symbolImage) : QIcon());
    m_toolbar->setToolButtonStyle(all ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonTextOnly);
}

// An identifier without a pane leaves the selection, the title and the size as they were.
void PrefsViewController::selectTab(const QString &identifier) {
    PreferencesPane *shown = pane(identifier);
    if (!shown)
        return;
    m_selected = identifier;
    toolbarItem(identifier)->setChecked(true);
    m_stack->setCurrentWidget(shown->view());
    // As a tab view does, the window is named after the pane; some panes name it again.
    const auto item = std::find_if(tabItems().cbegin(), tabItems().cend(),
                                   [&](const TabItem &tab) { return tab.identifier == identifier; });
    // The item needs no check: setPane() accepts only identifiers that have an action, and the
    // actions come from tabItems().
    m_windowController.window()->setWindowTitle(item->label);
    const bool onScreen = m_windowController.window()->isVisible();
    if (onScreen)
        shown->viewWillAppear();
    // Measured after viewWillAppear(), so that whatever the handler changes in the pane counts
    // towards the size.
    fitWindowToPane(*shown);
    if (onScreen)
        shown->viewDidAppear();
}

void PrefsViewController::viewWillAppear() {
    if (PreferencesPane *shown = pane(m_selected)) {
        shown->viewWillAppear();
        fitWindowToPane(*shown);
    }
}

void PrefsViewController::viewDidAppear() {
    if (PreferencesPane *shown = pane(m_selected))
        shown->viewDidAppear();
}

// A valid preferred size wins; otherwise the view's hint is raised to its minimum in each
// direction. A hint of 400 by 300 with a minimum of 500 by 200 gives 500 by 300, and a toolbar 620
// wide makes that 620 by 300.
void PrefsViewController::fitWindowToPane(const PreferencesPane &shown) {
    QSize size = shown.preferredContentSize();
    if (!size.isValid())
        size = shown.view()->sizeHint().expandedTo(shown.view()->minimumSize());
    // Never so narrow that tabs fall off the toolbar.
    size.setWidth(std::max(size.width(), m_toolbar->sizeHint().width()));
    // The window's layout has a fixed-size constraint, so the window is resized through its
    // content, not directly.
    m_stack->setFixedSize(size);
}
