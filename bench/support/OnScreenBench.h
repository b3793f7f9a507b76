#pragma once

// What the benchmarks timed on the screen share: samples by name, the event loop let run for a
// while, a widget's rectangle on the screen, and the app started over a library that holds one
// long note.

#include "app/AppDelegate.h"
#include "bench/support/ScreenDriver.h"
#include "core/Business/Note.h"
#include "core/Business/Storage.h"
#include "core/UserDefaultsManagement.h"
#include "tests/app/AppTestSupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QRect>
#include <QTimer>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace OnScreenBench {

inline std::map<std::string, std::vector<double>> &samples() {
    static std::map<std::string, std::vector<double>> all;
    return all;
}

inline void sample(const std::string &name, double ms) {
    samples()[name].push_back(ms);
}

inline double median(const std::string &name) {
    std::vector<double> values = samples()[name];
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The first round, as a person meets it: caches cold, nothing warmed by earlier rounds.
inline double first(const std::string &name) {
    const std::vector<double> &values = samples()[name];
    return values.empty() ? 0 : values.front();
}

inline void settle(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

inline QRect screenRect(const QWidget &widget, const QRect &local) {
    return QRect(widget.mapToGlobal(local.topLeft()), local.size());
}

// Runs `act` and, on a thread of its own with its own connection to the server, grabs `area`
// (every `pause`) until `done` holds for what it shows against what it showed before: the
// milliseconds from the act to that grab, and its pixels.
struct Seen {
    double ms = 0;
    ScreenDriver::Pixels pixels;
};
inline std::optional<Seen> untilSeen(const QRect &area, const std::function<void()> &act,
                                     const std::function<bool(const ScreenDriver::Pixels &now,
                                                              const ScreenDriver::Pixels &before)> &done,
                                     std::chrono::milliseconds limit, std::chrono::milliseconds pause) {
    using Clock = ScreenDriver::Clock;
    ScreenDriver eyes;
    const ScreenDriver::Pixels before = eyes.grab(area);
    std::atomic<bool> finished{false};
    std::optional<Seen> seen;
    const Clock::time_point start = Clock::now();
    std::thread watcher([&] {
        while (Clock::now() < start + limit) {
            ScreenDriver::Pixels now = eyes.grab(area);
            const Clock::time_point at = Clock::now();
            if (done(now, before)) {
                seen = Seen{std::chrono::duration<double, std::milli>(at - start).count(), std::move(now)};
                break;
            }
            if (pause.count() > 0)
                std::this_thread::sleep_for(pause);
        }
        finished = true;
    });
    act();
    while (!finished)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    watcher.join();
    return seen;
}

// Whether the screen can be watched and typed at: the xcb platform and an X server with XTEST;
// otherwise `state` is told why not.
inline bool canWatchTheScreen(benchmark::State &state) {
    if (QGuiApplication::platformName() != u"xcb") {
        state.SkipWithError("needs the xcb platform: run under Xvfb with QT_QPA_PLATFORM=xcb");
        return false;
    }
    if (!ScreenDriver().isReady()) {
        state.SkipWithError("no X server or no XTEST");
        return false;
    }
    // A caret that blinks would change the pixels by itself.
    QApplication::setCursorFlashTime(0);
    return true;
}

// Launches the app over the library in `root` and waits for its first list: the listed note
// whose path ends in `fileName`, or none, with the reason given to `state`.
inline std::shared_ptr<Note> launchWithNote(AppDelegate &delegate, const QString &root, const QString &fileName,
                                            benchmark::State &state) {
    UserDefaultsManagement::setCustomStoragePath(root);
    UserDefaultsManagement::setCrashedLastTime(false);
    UserDefaultsManagement::setShowWelcome(false);
    if (!delegate.applicationDidFinishLaunching()) {
        state.SkipWithError("the app did not start");
        return nullptr;
    }
    {
        QEventLoop loop;
        AppTestSupport::onFirstListApplied(AppTestSupport::mainViewController(), &loop, [&loop] { loop.quit(); });
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    for (const auto &listed : Storage::shared().noteList())
        if (listed->url().toLocalFile().endsWith(u'/' + fileName))
            return listed;
    state.SkipWithError("the note is not listed");
    return nullptr;
}

} // namespace OnScreenBench
