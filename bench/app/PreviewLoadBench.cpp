#include "app/AppDelegate.h"
#include "app/EditorViewController.h"
#include "app/MainWindowWidgets.h"
#include "app/View/EditTextView.h"
#include "app/View/MPreviewContainerView.h"
#include "app/View/MPreviewPage.h"
#include "app/View/MPreviewView.h"
#include "app/View/NotesTableView.h"
#include "bench/support/MarkdownFixtures.h"
#include "bench/support/OnScreenBench.h"
#include "bench/support/ScreenDriver.h"
#include "core/Business/Note.h"
#include "core/Business/Storage.h"
#include "core/UserDefaultsManagement.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/TestEnvironment.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QScrollBar>
#include <QTextDocument>
#include <QTimer>
#include <QWebEngineView>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// What a person meets when a long note turns into its page, timed from outside the widgets: with
// the 1 MB note open in the main window at its top (caret and view, every round; and in a second
// round with both at the note's middle, so the page must open further down), the preview key
// (Ctrl+Shift+P) goes through the X server (XTEST), and the clock runs until the editor's place
// on the screen shows the page: its pixels no longer show the text that was there, and carry text
// again (a blank view is not the page).
// The floor is a bare QWebEngineView made at that moment in a window of the same size at the same
// place, loading cmark-gfm's bare HTML of the same note from a file beside it (so its pictures
// are found as the page's are), until its page is on the screen. Rounds alternate in the same
// run; each side's stages are read from its page's navigation timing afterwards. Needs the xcb
// platform (under Xvfb: xvfb-run -s "-screen 0 1440x900x24"); on any other it measures nothing.
namespace {

using namespace std::chrono_literals;
using Clock = ScreenDriver::Clock;

constexpr int rounds = 8;

using OnScreenBench::first;
using OnScreenBench::median;
using OnScreenBench::sample;
using OnScreenBench::screenRect;
using OnScreenBench::settle;

template <typename Done>
bool spinUntil(Done done, int milliseconds) {
    const auto end = Clock::now() + std::chrono::milliseconds(milliseconds);
    while (!done()) {
        if (Clock::now() > end)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// The page on the screen: most of what showed before is gone, and there is text again.
bool showsPage(const ScreenDriver::Pixels &now, const ScreenDriver::Pixels &before) {
    const int pixels = now.rect.width() * now.rect.height();
    return now.changedFrom(before) > pixels / 50 && now.ink() > pixels / 400;
}

// The milliseconds from `act` to the first grab of `area` that shows a page; that grab goes to
// `seenShot`.
std::optional<double> untilPageShown(const QRect &area, const std::function<void()> &act, const QString &seenShot) {
    // The grabs share the processors with what they watch.
    const std::optional<OnScreenBench::Seen> seen = OnScreenBench::untilSeen(area, act, showsPage, 20s, 4ms);
    if (!seen)
        return std::nullopt;
    if (!seenShot.isEmpty() && !seen->pixels.data.isEmpty())
        QImage(reinterpret_cast<const uchar *>(seen->pixels.data.constData()), area.width(), area.height(),
               QImage::Format_RGB32)
            .save(seenShot);
    return seen->ms;
}

// The page's own stages, in milliseconds from `startEpoch`: the navigation's start, the page's
// first byte and last byte, parsed, its DOMContentLoaded handlers done, its load event done, and
// its first contentful paint.
const QString stagesScript = QStringLiteral(
    "(function () { var n = performance.getEntriesByType('navigation')[0];"
    " var p = performance.getEntriesByName('first-contentful-paint')[0];"
    " if (!n) return null;"
    " return [performance.timeOrigin, n.responseStart, n.responseEnd, n.domInteractive,"
    " n.domContentLoadedEventEnd, n.loadEventEnd, p ? p.startTime : -1]; })()");
const char *const stageNames[] = {"navigation start", "first byte", "last byte", "parsed", "DOM ready scripts done",
                                  "load event done", "first contentful paint"};
constexpr int stageCount = 7;

void recordStages(QWebEnginePage &page, quint32 world, const std::string &side, qint64 startEpoch) {
    bool answered = false;
    page.runJavaScript(stagesScript, world, [&](const QVariant &value) {
        answered = true;
        const QVariantList list = value.toList();
        if (list.size() != stageCount)
            return;
        const double origin = list[0].toDouble() - double(startEpoch);
        sample(side + ".stage0", origin);
        for (int i = 1; i < stageCount; ++i)
            if (list[i].toDouble() >= 0)
                sample(side + ".stage" + std::to_string(i), origin + list[i].toDouble());
    });
    spinUntil([&] { return answered; }, 5000);
}

// When the app takes away the text it kept over the page, in milliseconds from `start`: polled
// on the main thread while the screen is watched.
class CoverWatch {
public:
    CoverWatch(EditTextView &editor, Clock::time_point start) : m_start(start) {
        QObject::connect(&m_poll, &QTimer::timeout, [this, &editor] {
            if (m_gone)
                return;
            auto *page = qobject_cast<MPreviewContainerView *>(editor.markdownView.data());
            const QLabel *cover = page ? page->findChild<QLabel *>(QStringLiteral("previousContent")) : nullptr;
            if (cover && !cover->isHidden())
                m_seen = true;
            else if (m_seen)
                m_gone = std::chrono::duration<double, std::milli>(Clock::now() - m_start).count();
        });
        m_poll.start(1);
    }
    std::optional<double> gone() const { return m_gone; }

private:
    Clock::time_point m_start;
    QTimer m_poll;
    bool m_seen = false;
    std::optional<double> m_gone;
};

void raiseAndFocus(QWidget &window, const ScreenDriver &driver) {
    window.raise();
    window.activateWindow();
    settle(150);
    driver.activate(window.winId());
    settle(50);
}

void BM_ToggleToPageDrawn(benchmark::State &state) {
    if (!OnScreenBench::canWatchTheScreen(state))
        return;
    ScreenDriver driver;
    const QString root = TestEnvironment::makeTempDir(QStringLiteral("preview-toggle"));
    const QString text = oneMegabyteNote();
    writePersonalNote(root, QStringLiteral("Long.md"), text);
    const QString barePath = root + QStringLiteral("/bare.html");
    {
        QFile bare(barePath);
        if (!bare.open(QIODevice::WriteOnly) || bare.write(bareCmarkHtml(text.toUtf8())) < 0) {
            state.SkipWithError("could not write the bare page");
            return;
        }
    }
    AppDelegate delegate;
    const std::shared_ptr<Note> note = OnScreenBench::launchWithNote(delegate, root, QStringLiteral("Long.md"), state);
    if (!note)
        return;
    ViewController &controller = AppTestSupport::mainViewController();
    EditorViewController &main = AppTestSupport::hostOf<EditorViewController>(controller);
    QWidget *window = main.view()->window();
    EditTextView *editor = main.editorView();
    AppTestSupport::hostOf<MainWindowWidgets>(controller).noteListView()->select(note);
    spinUntil([&] { return editor->note == note && !editor->isStylingInParts(); }, 30000);
    settle(500);

    // The upper part of the editor's place, where the page's first lines come.
    const auto area = [&] { return screenRect(*editor, QRect(0, 0, editor->width(), editor->height() * 3 / 5)); };
    QWidget floorWindow;
    floorWindow.setWindowTitle(QStringLiteral("floor"));
    const QString shots = QDir::currentPath() + QStringLiteral("/screenshots");
    QDir().mkpath(shots);

    // The app: from the key to the page on the screen, the caret and the view at `caretAt` of
    // the text. False when the key did not switch.
    const auto appRound = [&](const std::string &name, int caretAt, const QString &shot) {
        raiseAndFocus(*window, driver);
        editor->setFocus();
        // Every round from the same place, caret and view, as a person who just opened the note
        // (or went there): the focus coming back would otherwise scroll to a caret left elsewhere.
        // The window's activation may come late and bring back the view the note had: placed
        // again once it has come.
        for (int pass = 0; pass < 2; ++pass) {
            editor->setSelectedRange(TextRange(caretAt, 0));
            editor->verticalScrollBar()->setValue(0);
            if (caretAt > 0)
                editor->verticalScrollBar()->setValue(editor->cursorRect().top() - editor->height() / 3);
            settle(300);
        }
        if (caretAt > 0 && editor->cursorForPosition(QPoint(0, 0)).position() < caretAt / 2) {
            state.SkipWithError("the text did not stay at its middle");
            return false;
        }
        const QRect appArea = area();
        const qint64 startEpoch = QDateTime::currentMSecsSinceEpoch();
        std::optional<CoverWatch> cover;
        if (const auto ms = untilPageShown(appArea, [&] {
                cover.emplace(*editor, Clock::now());
                driver.key(QStringLiteral("ctrl+shift+p"));
            }, shot))
            sample(name, *ms);
        auto *page = qobject_cast<MPreviewContainerView *>(editor->markdownView.data());
        if (!page || !editor->isPreviewEnabled()) {
            state.SkipWithError("the key did not switch to the preview");
            return false;
        }
        spinUntil([&] { return !page->webView->pageUrl().isEmpty(); }, 20000);
        settle(800);
        if (cover && cover->gone())
            sample(name + ".cover", *cover->gone());
        cover.reset();
        recordStages(*page->webView->page(), MPreviewPage::world, name, startEpoch);
        // Back to the text, settled as a note is a moment after it opened.
        main.togglePreview(nullptr);
        spinUntil([&] { return !editor->isPreviewEnabled() && !editor->isStylingInParts(); }, 30000);
        settle(800);
        return true;
    };
    const int middle = editor->document()->characterCount() / 2;

    for (auto _ : state) {
        for (int round = 0; round < rounds; ++round) {
            const bool last = round == rounds - 1;
            if (!appRound("toggle", 0, last ? shots + QStringLiteral("/preview-toggle-app.png") : QString()) ||
                !appRound("toggleMiddle", middle,
                          last ? shots + QStringLiteral("/preview-toggle-middle-app.png") : QString()))
                return;

            // The floor: a bare view made and loaded at the same place.
            floorWindow.setGeometry(QRect(editor->mapToGlobal(QPoint(0, 0)), editor->size()));
            floorWindow.show();
            raiseAndFocus(floorWindow, driver);
            settle(300);
            QWebEngineView *bare = nullptr;
            bool bareLoaded = false;
            const qint64 startEpoch = QDateTime::currentMSecsSinceEpoch();
            if (const auto ms = untilPageShown(area(), [&] {
                    bare = new QWebEngineView(&floorWindow);
                    QObject::connect(bare, &QWebEngineView::loadFinished, [&bareLoaded] { bareLoaded = true; });
                    bare->setGeometry(floorWindow.rect());
                    bare->show();
                    bare->load(QUrl::fromLocalFile(barePath));
                }, last ? shots + QStringLiteral("/preview-toggle-floor.png") : QString()))
                sample("toggleFloor", *ms);
            spinUntil([&] { return bareLoaded; }, 20000);
            settle(800);
            recordStages(*bare->page(), 0, "floor", startEpoch);
            delete bare;
            floorWindow.hide();
            settle(800);
        }
    }
}
BENCHMARK(BM_ToggleToPageDrawn)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Summary(benchmark::State &state) {
    for (auto _ : state) {
    }
    const double floor = median("toggleFloor");
    const double app = median("toggle");
    const double middle = median("toggleMiddle");
    std::printf("\nPreview of the 1 MB note, medians of %d interleaved rounds (ms):\n", rounds);
    std::printf("  %-50s %8.1f\n", "floor, a bare view made with bare cmark-gfm HTML:", floor);
    std::printf("  %-50s %8.1f  (%.2fx, target <= 2x)\n", "the preview key until the page is drawn:", app,
                floor > 0 ? app / floor : 0.0);
    std::printf("  %-50s %8.1f  (%.2fx)\n", "the same from the note's middle:", middle,
                floor > 0 ? middle / floor : 0.0);
    std::printf("  %-50s %8.1f  (%.2fx the floor's first round %.1f ms)\n", "the first round:", first("toggle"),
                first("toggleFloor") > 0 ? first("toggle") / first("toggleFloor") : 0.0, first("toggleFloor"));
    std::printf("  every round, top / middle / floor:");
    const std::vector<double> &apps = OnScreenBench::samples()["toggle"];
    const std::vector<double> &middles = OnScreenBench::samples()["toggleMiddle"];
    const std::vector<double> &floors = OnScreenBench::samples()["toggleFloor"];
    for (std::size_t i = 0; i < apps.size() && i < middles.size() && i < floors.size(); ++i)
        std::printf(" %.0f/%.0f/%.0f", apps[i], middles[i], floors[i]);
    std::printf("\n  stages from the key, medians (ms, top / middle / floor):\n");
    for (int i = 0; i < stageCount; ++i) {
        const std::string stage = ".stage" + std::to_string(i);
        std::printf("    %-26s %8.1f  %8.1f  %8.1f\n", stageNames[i], median("toggle" + stage),
                    median("toggleMiddle" + stage), median("floor" + stage));
    }
    std::printf("    %-26s %8.1f  %8.1f\n", "the app's cover taken away", median("toggle.cover"),
                median("toggleMiddle.cover"));
    std::printf("    %-26s %8.1f  %8.1f  %8.1f\n\n", "on the screen", app, middle, floor);
}
BENCHMARK(BM_Summary)->Iterations(1);

} // namespace
