/*
 * Checks how a window frame is stored as JSON, put back on the screens there are now, and placed
 * when a window is new. A saved QRect goes through toJson and fromJson, and the result, with the
 * margins the desktop draws and the list of screens, goes to restored. Values that fromJson cannot
 * use must give no frame and one log line. The rectangles are those of the window's content, so
 * the drawn frame around it has to fit on the screen too.
 */
#include "app/Helpers/WindowFrame.h"
#include "tests/support/StandardOutputCapture.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

const QList<QRect> oneScreen{QRect(0, 0, 1440, 900)};
const QList<QRect> twoScreens{QRect(0, 0, 1440, 900), QRect(1440, 0, 1920, 1080)};
// What openbox draws around a window: borders of one, a title bar of 19 over the top border, a
// handle of 4 under the bottom one.
const QMargins openbox(1, 20, 1, 5);

// The text is wrapped in an array before parsing, so that a bare string such as "10 10 640 480"
// can be a case as well as an object.
QJsonValue json(const char *text) {
    return QJsonDocument::fromJson(QByteArray("[") + text + "]").array().first();
}

} // namespace

// With openbox margins a 1440 x 900 screen leaves 1438 x 875 for the content, starting at (1, 20).
// A saved y of 0 thus becomes 20, and a height of 900 becomes 875. Below the second screen, y
// becomes 1080 - 5 - 480 = 595.
TEST(WindowFrame, ASavedFrameComesBackAsItWasOrOnTheNearestScreen) {
    const struct {
        const char *what;
        QRect saved;
        QMargins margins;
        QList<QRect> screens;
        QRect restored;
    } cases[] = {
        // Saved, then restored: the same frame while the window and its frame lie on the screens.
        {"inside, no frame drawn", QRect(100, 80, 640, 480), QMargins(), oneScreen, QRect(100, 80, 640, 480)},
        {"inside with its frame", QRect(120, 20, 1200, 875), openbox, oneScreen, QRect(120, 20, 1200, 875)},
        {"its frame touching every edge", QRect(1, 20, 1438, 875), openbox, oneScreen, QRect(1, 20, 1438, 875)},
        {"across two screens", QRect(1300, 100, 400, 300), openbox, twoScreens, QRect(1300, 100, 400, 300)},
        {"on the second screen", QRect(2000, 400, 800, 600), openbox, twoScreens, QRect(2000, 400, 800, 600)},
        // Moved, and made smaller where it must, with its frame onto a screen.
        {"title bar above the top", QRect(120, 0, 1200, 875), openbox, oneScreen, QRect(120, 20, 1200, 875)},
        {"as high as the screen", QRect(120, 0, 1200, 900), openbox, oneScreen, QRect(120, 20, 1200, 875)},
        {"crept up twice", QRect(119, -40, 1200, 900), openbox, oneScreen, QRect(119, 20, 1200, 875)},
        {"far right of both", QRect(5000, 200, 640, 480), QMargins(), twoScreens, QRect(2720, 200, 640, 480)},
        {"below the second", QRect(2000, 3000, 640, 480), openbox, twoScreens, QRect(2000, 595, 640, 480)},
        {"mostly on the second, its foot below", QRect(3000, 1000, 300, 200), QMargins(), twoScreens,
         QRect(3000, 880, 300, 200)},
        {"larger than any screen, far left", QRect(-5000, 100, 2000, 1000), openbox, twoScreens, QRect(1, 20, 1438, 875)},
        {"the screen gone, a smaller one left", QRect(1600, 300, 800, 600), QMargins(), {QRect(0, 0, 1024, 768)},
         QRect(224, 168, 800, 600)},
    };
    for (const auto &[what, saved, margins, screens, restored] : cases) {
        StandardOutputCapture output;
        const std::optional<QRect> read = WindowFrame::fromJson(WindowFrame::toJson(saved), QStringLiteral("test"));
        // Reading must not correct anything: a frame far off the screens comes back unchanged, and
        // moving it is left to restored. The assertion also stops the test before an empty
        // optional is dereferenced below.
        ASSERT_EQ(read, saved) << what;
        EXPECT_EQ(WindowFrame::restored(*read, margins, screens), restored) << what;
        EXPECT_TRUE(output.text().isEmpty()) << what;
    }
    // Without screens the frame stays as it was.
    EXPECT_EQ(WindowFrame::restored(QRect(9000, 9000, 10, 10), openbox, {}), QRect(9000, 9000, 10, 10));
}

TEST(WindowFrame, AbsurdValuesAreLeftOutWithOneLogLine) {
    const struct {
        const char *what;
        const char *value;
    } cases[] = {
        {"negative size", R"({"x": 10, "y": 10, "width": -640, "height": 480})"},
        {"no size", R"({"x": 10, "y": 10, "width": 0, "height": 480})"},
        {"10^9 coordinates", R"({"x": 1000000000, "y": 10, "width": 640, "height": 480})"},
        {"10^9 size", R"({"x": 10, "y": 10, "width": 640, "height": 1e9})"},
        {"a number as text", R"({"x": "10", "y": 10, "width": 640, "height": 480})"},
        {"a fraction", R"({"x": 10.5, "y": 10, "width": 640, "height": 480})"},
        {"a part missing", R"({"x": 10, "y": 10, "width": 640})"},
        {"not an object", R"("10 10 640 480")"},
        {"an older kind of value", R"({"$data": "AdnQywADAAAAAAB3"})"},
    };
    for (const auto &[what, value] : cases) {
        StandardOutputCapture output;
        EXPECT_FALSE(WindowFrame::fromJson(json(value), QStringLiteral("NSWindow Frame myMainWindow"))) << what;
        // Empty parts are dropped because the line's own newline would otherwise count as a second
        // entry.
        const QStringList lines = output.text().split(u'\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 1) << what;
        EXPECT_TRUE(lines.first().startsWith(QStringLiteral("Window frame ignored in NSWindow Frame myMainWindow: ")))
            << lines.first().toStdString();
    }
}

// The margins come off the available area first, then the size is cut to what is left and centred
// in it. For the note window, x is 1 + (1438 - 800) / 2 = 320 and y is 20 + (875 - 600) / 2 = 157,
// the half pixel dropped.
TEST(WindowFrame, ANewFrameIsCentredWithItsMarginsInside) {
    const struct {
        const char *what;
        QRect available;
        QMargins margins;
        QSize size;
        QRect frame;
    } cases[] = {
        {"1440 x 900, as high as the screen", QRect(0, 0, 1440, 900), openbox, QSize(1200, 900), QRect(120, 20, 1200, 875)},
        {"1024 x 768, narrower than wanted", QRect(0, 0, 1024, 768), openbox, QSize(1200, 768), QRect(1, 20, 1022, 743)},
        {"a note window", QRect(0, 0, 1440, 900), openbox, QSize(800, 600), QRect(320, 157, 800, 600)},
        {"no frame drawn", QRect(0, 0, 1440, 900), QMargins(), QSize(800, 600), QRect(320, 150, 800, 600)},
        {"a panel above, a second screen", QRect(1920, 32, 1280, 992), QMargins(), QSize(1000, 2000),
         QRect(2060, 32, 1000, 992)},
    };
    for (const auto &[what, available, margins, size, frame] : cases) {
        EXPECT_EQ(WindowFrame::centred(available, margins, size), frame) << what;
        // Adding the margins gives the outer frame: (120, 20, 1200, 875) grows to (119, 0, 1202,
        // 900), which just fits the height of 900.
        EXPECT_TRUE(available.contains(frame + margins)) << what;
    }
}
