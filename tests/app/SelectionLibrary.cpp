#include "tests/app/SelectionLibrary.h"

#include "app/View/SearchHost.h"

namespace SelectionLibrary {

std::unique_ptr<MainWindowController> start() {
    auto window = std::make_unique<MainWindowController>();
    ViewController *controller = window->viewController();
    bool finished = false;
    const QObject context;
    AppTestSupport::onBackgroundStagesFinished(*controller, &context, [&] { finished = true; });
    window->showWindow();
    // Wider than the screen the tests have: the first start's frame keeps to that screen.
    window->window()->resize(1100, 700);
    // A first start's welcome note is selected a moment after the first list.
    const std::shared_ptr<Note> welcome = Storage::shared().welcomeNote;
    EXPECT_TRUE(AppTestSupport::waitUntil([&] { return finished; }));
    if (welcome) {
        EXPECT_TRUE(AppTestSupport::waitUntil([&] { return AppTestSupport::hostOf<SearchHost>(*controller).noteListView()->getSelectedNote() == welcome; }));
    }
    EXPECT_TRUE(AppTestSupport::listRebuilt(*controller));
    return window;
}

void choose(SidebarOutlineView &outline, const QStringList &labels) {
    outline.deselectAllRows();
    QModelIndexList rows;
    for (const QString &label : labels) {
        const QModelIndex index = row(outline.sidebarModel(), label);
        EXPECT_TRUE(index.isValid()) << label.toStdString();
        rows.append(index);
    }
    outline.selectRowIndexes(rows, false);
    ViewController *controller = AppTestSupport::viewControllerOf(outline.host);
    EXPECT_TRUE(controller && AppTestSupport::listRebuilt(*controller));
}

} // namespace SelectionLibrary
