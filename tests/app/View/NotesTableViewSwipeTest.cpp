/*
 * Sends synthetic wheel and touch events to the note list's viewport and checks how far a row
 * slides, when it stays open and when its note leaves the disk. A wheel swipe ends with a
 * ScrollEnd event or, without phases, once the events pause, so the tests idle before they read
 * the resting state. The tests share one window and the notes Agenda and Minutes. TearDown takes
 * deletions back through the window's undo stack, and SetUp waits until both notes are listed
 * again.
 */
#include "app/MainWindowController.h"
#include "app/View/NotesTableView.h"
#include "app/View/SearchHost.h"
#include "core/Business/Note.h"
#include "core/UserDefaultsManagement.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/SelectionLibrary.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointingDevice>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

using AppTestSupport::waitUntil;

namespace {

// The trailing swipe of the note list's rows, fed as a touchpad and a touch screen feed it.
class RowSwipes : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        UserDefaultsManagement::setShowWelcome(false);
        SelectionLibrary::write();
        // Both notes are written before the window starts and join the shared library's own notes
        // in "Work".
        SelectionLibrary::writeNotes({{"/Work/Agenda.md", "# Agenda\n\nMonday.\n"}, {"/Work/Minutes.md", "# Minutes\n\nNotes.\n"}});
        s_window = SelectionLibrary::start().release();
    }
    static void TearDownTestSuite() {
        delete s_window;
        s_window = nullptr;
    }
    void SetUp() override {
        SelectionLibrary::choose(*AppTestSupport::hostOf<SearchHost>(controller()).sidebarView(), {QStringLiteral("Work")});
        ASSERT_TRUE(waitUntil([] { return list().getIndex(note("Agenda")) && list().getIndex(note("Minutes")); }));
        // Lets queued work run before a test reads row positions, which a later layout could move.
        AppTestSupport::nextTurnsRan();
    }
    void TearDown() override {
        // What a test deleted comes back, for the next one.
        QUndoStack &undo = s_window->notesListUndoManager;
        while (undo.canUndo())
            undo.undo();
        // Undoing leaves the commands ready for redo; clearing drops them, so the next test starts
        // with an empty stack.
        undo.clear();
        AppTestSupport::nextTurnsRan();
    }

    static ViewController &controller() { return *s_window->viewController(); }
    static NotesTableView &list() { return *AppTestSupport::hostOf<SearchHost>(controller()).noteListView(); }
    static std::shared_ptr<Note> note(const char *name) {
        // The temporary byte array lives until the end of the full expression, so the pointer
        // stays valid during the call.
        return SelectionLibrary::note((QByteArray("/Work/") + name + ".md").constData());
    }
    static bool onDisk(const char *name) {
        return QFile::exists(SelectionLibrary::root() + QStringLiteral("/Work/") + QString::fromLatin1(name) + QStringLiteral(".md"));
    }
    static QRect rowOf(const char *name) {
        // An unlisted note is recorded as a failure and gives an empty rectangle. An ASSERT could
        // not be used in a function that returns a value.
        const std::optional<int> row = list().getIndex(note(name));
        EXPECT_TRUE(row) << name;
        return row ? list().visualRect(list().model()->index(*row, 0)) : QRect();
    }

    // A two-finger scroll on a touchpad: pixel deltas, sideways by `dx` each.
    static void scroll(const QPoint &at, const QList<int> &steps, Qt::MouseButtons buttons = Qt::NoButton,
                       Qt::ScrollPhase phase = Qt::NoScrollPhase, int dy = 0) {
        for (const int dx : steps) {
            // The pixel delta is the distance in pixels; the angle delta is simply twice that.
            // With the default phase no event announces the end, which is what pause() is for.
            QWheelEvent event(at, list().viewport()->mapToGlobal(at), QPoint(dx, dy), QPoint(dx * 2, dy * 2), buttons,
                              Qt::NoModifier, phase, false);
            // sendEvent() delivers at once, so offsets can be read right after the last step.
            QApplication::sendEvent(list().viewport(), &event);
        }
    }
    // Once the fingers paused, the swipe has ended.
    static void pause() { AppTestSupport::idleFor(400); }

    static inline MainWindowController *s_window = nullptr;
};

} // namespace

TEST_F(RowSwipes, ATouchpadSwipeOpensTheRowsDeleteWhichDeletesThatNoteAlone) {
    // Another note is selected: the swiped row's note goes, whatever the selection.
    list().setSelected(note("Minutes"));
    ASSERT_TRUE(waitUntil([] { return list().getSelectedNote() == note("Minutes"); }));
    // Measured while the row is at rest; the later points, also those on the uncovered action, are
    // taken from this rectangle.
    const QRect agenda = rowOf("Agenda");
    scroll(agenda.center(), {-15, -15, -15, -15, -15, -15});
    EXPECT_TRUE(list().rowSwipe().isSwiping());
    // Six steps of -15 add up to 90, reported as a positive offset. During the swipe the row may
    // pass the action's width of 80; after the pause it rests at exactly 80.
    EXPECT_EQ(list().swipeOffset(*list().getIndex(note("Agenda"))), 90);
    pause();
    // Left open at the action's width.
    const int row = *list().getIndex(note("Agenda"));
    EXPECT_FALSE(list().rowSwipe().isSwiping());
    EXPECT_EQ(list().swipeOffset(row), 80);
    EXPECT_EQ(list().swipeOffset(*list().getIndex(note("Minutes"))), 0);

    // What the user sees: the row slid left over its red "Delete".
    const QRect shown = list().viewport()->rect();
    QDir().mkpath(QStringLiteral(QUIRNEL_BINARY_DIR "/screenshots"));
    EXPECT_TRUE(list().viewport()->grab(shown).save(QStringLiteral(QUIRNEL_BINARY_DIR "/screenshots/list-swiped-row.png")));
    const QImage pixels = list().viewport()->grab(agenda).toImage();
    // Five pixels from the right edge is well within the 80 that the row has uncovered. The
    // channels are compared with limits, so the exact shade of red does not matter.
    const QColor action = pixels.pixelColor(pixels.width() - 5, pixels.height() / 2);
    EXPECT_GT(action.red(), 200);
    EXPECT_LT(action.green(), 60);

    // A click on it: Agenda to the trash, Minutes stays.
    QTest::mouseClick(list().viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(agenda.right() - 20, agenda.center().y()));
    // The click was 20 pixels inside the right edge, so it hit the action and not the row.
    EXPECT_TRUE(waitUntil([] { return !onDisk("Agenda"); }));
    EXPECT_TRUE(onDisk("Minutes"));
    EXPECT_FALSE(list().getIndex(note("Agenda")).has_value());
    // The swipe must not go on holding a note that has left the list.
    EXPECT_EQ(list().rowSwipe().note(), nullptr);
    EXPECT_EQ(s_window->notesListUndoManager.undoText(), QStringLiteral("Delete"));
}

TEST_F(RowSwipes, AFullSwipeDeletesAtOnceAndAShortOneClosesAgain) {
    const QRect minutes = rowOf("Minutes");
    // Short: closes again. Ended by the touchpad's own phases.
    scroll(minutes.center(), {-10}, Qt::NoButton, Qt::ScrollBegin);
    // The two steps come to 20 pixels, a quarter of the action's width, which is too little to
    // stay open. ScrollEnd follows, so no pause is needed before the check.
    scroll(minutes.center(), {-10}, Qt::NoButton, Qt::ScrollUpdate);
    scroll(minutes.center(), {0}, Qt::NoButton, Qt::ScrollEnd);
    EXPECT_EQ(list().rowSwipe().note(), nullptr);
    EXPECT_TRUE(onDisk("Minutes"));

    // Across most of the row: deleted as the fingers leave, without a click.
    const int steps = minutes.width() / 20;
    // The steps cover the row's width up to a remainder below 20: a row 310 wide gets 15 steps, or
    // 300 pixels.
    scroll(minutes.center(), QList<int>(steps, -20));
    pause();
    EXPECT_TRUE(waitUntil([] { return !onDisk("Minutes"); }));
    EXPECT_TRUE(onDisk("Agenda"));
}

TEST_F(RowSwipes, BadInputDoesNothing) {
    const QRect last = list().visualRect(list().model()->index(list().countNotes() - 1, 0));
    // The first case points 30 pixels below the last row. If that were outside the viewport, the
    // case would pass without testing anything.
    ASSERT_LT(last.bottom() + 40, list().viewport()->height()) << "the list leaves no room below its rows";
    const QRect agenda = rowOf("Agenda");
    const struct {
        const char *name;
        QPoint at;
        QList<int> steps;
        Qt::MouseButtons buttons;
    } cases[] = {
        {"below the rows", QPoint(agenda.center().x(), last.bottom() + 30), QList<int>(20, -20), Qt::NoButton},
        {"during a drag", agenda.center(), QList<int>(20, -20), Qt::LeftButton},
        {"toward the leading edge", agenda.center(), QList<int>(20, 20), Qt::NoButton},
        {"up and down", agenda.center(), QList<int>(20, -1), Qt::NoButton},
    };
    const int notes = list().countNotes();
    // The first three cases move 20 × 20 = 400 pixels sideways, enough for a deletion if they were
    // taken for a swipe. The last moves 20 sideways and 400 vertically, so it must count as
    // scrolling.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The name is compared as a std::string, because comparing two char pointers would compare
        // addresses.
        scroll(c.at, c.steps, c.buttons, Qt::NoScrollPhase, c.name == std::string("up and down") ? -20 : 0);
        // Every row is checked, since a swipe could also have caught a neighbour, and before the
        // pause, since a short swipe closes again by itself.
        for (int row = 0; row < list().countNotes(); ++row)
            EXPECT_EQ(list().swipeOffset(row), 0) << row;
        pause();
        EXPECT_EQ(list().countNotes(), notes);
        EXPECT_TRUE(onDisk("Agenda") && onDisk("Minutes"));
    }

    // An open row closes when the list scrolls or another row is clicked; nothing goes.
    scroll(agenda.center(), {-30, -30, -30});
    // Three steps of 30 make 90, which is past the action's width, so the row stays open.
    pause();
    ASSERT_EQ(list().rowSwipe().note(), note("Agenda"));
    scroll(agenda.center(), {0}, Qt::NoButton, Qt::NoScrollPhase, -30);
    EXPECT_EQ(list().rowSwipe().note(), nullptr);
    scroll(agenda.center(), {-30, -30, -30});
    pause();
    QTest::mouseClick(list().viewport(), Qt::LeftButton, Qt::NoModifier, rowOf("Minutes").center());
    EXPECT_EQ(list().rowSwipe().note(), nullptr);
    // Gives a deletion that runs late time to show before the files are checked.
    AppTestSupport::idleFor(200);
    EXPECT_TRUE(onDisk("Agenda") && onDisk("Minutes"));
}

TEST_F(RowSwipes, AFingerSwipesARowOnATouchScreen) {
    static QPointingDevice *screen = QTest::createTouchDevice();
    QWidget *viewport = list().viewport();
    const QRect agenda = rowOf("Agenda");
    QPoint at(agenda.right() - 10, agenda.center().y());
    QTest::touchEvent(viewport, screen).press(0, at, viewport);
    for (int step = 0; step < 6; ++step) {
        at.rx() -= 20;
        // The touch sequence is a temporary that sends its event when it is destroyed, so each
        // statement is one event. Six moves of 20 take the finger 120 pixels to the left.
        QTest::touchEvent(viewport, screen).move(0, at, viewport);
    }
    QTest::touchEvent(viewport, screen).release(0, at, viewport);
    // The row may still be settling after the release, so the test waits until the swipe is over
    // and Agenda is the open row.
    ASSERT_TRUE(waitUntil([] { return list().rowSwipe().note() == note("Agenda") && !list().rowSwipe().isSwiping(); }, 2000));
    EXPECT_EQ(list().swipeOffset(*list().getIndex(note("Agenda"))), 80);
    // A tap on the action deletes the note.
    const QPoint action(agenda.right() - 20, agenda.center().y());
    // Press and release at the same point make a tap, 20 pixels inside the right edge and so on
    // the action.
    QTest::touchEvent(viewport, screen).press(0, action, viewport);
    QTest::touchEvent(viewport, screen).release(0, action, viewport);
    EXPECT_TRUE(waitUntil([] { return !onDisk("Agenda"); }));
    EXPECT_TRUE(onDisk("Minutes"));
}
