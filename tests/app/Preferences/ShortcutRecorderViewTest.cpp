/*
 * Drives the shortcut recorder with simulated clicks and keys and checks its value, title, focus
 * and change callback. Most of the checks go through RecorderWindow, which shows the recorder
 * beside a line edit and a competing Ctrl+K action; startRecording() must come before the key
 * under test. A recording ends in a new value, a cleared value or the old one kept, while a
 * refused key leaves it running.
 */
#include "app/Preferences/ShortcutRecorderView.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A window holding a recorder, another field to click and a menu shortcut the recorder must beat.
struct RecorderWindow {
    // Declared first because menuShortcut takes it as parent. The layout hands it the recorder and
    // the line edit as well, so destroying the window deletes all three and the raw pointers need
    // no cleanup.
    QWidget window;
    ShortcutRecorderView *recorder = new ShortcutRecorderView;
    QLineEdit *other = new QLineEdit;
    QAction *menuShortcut = new QAction(&window);
    int changes = 0;
    int menuTriggers = 0;

    RecorderWindow() {
        auto *layout = new QFormLayout(&window);
        layout->addRow(QStringLiteral("New note:"), recorder);
        layout->addRow(QStringLiteral("Other:"), other);
        menuShortcut->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
        window.addAction(menuShortcut);
        QObject::connect(menuShortcut, &QAction::triggered, [this] { ++menuTriggers; });
        // Installed before the starting value is set. The table's rows that expect zero changes
        // therefore also show that setShortcutValue() does not run the callback.
        recorder->shortcutValueChange = [this](ShortcutRecorderView *sender) {
            EXPECT_EQ(sender, recorder);
            ++changes;
        };
        // 45 is the N key, and 0xe0000 is 0x80000 (Option) + 0x40000 (Control) + 0x20000 (Shift),
        // as the table of cases below bears out.
        recorder->setShortcutValue(GlobalShortcut(45, 0xe0000));
        window.show();
        window.activateWindow();
        // Keyboard focus needs an active window, and the hasFocus() checks would fail without it.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    QString title() const { return recorder->button()->text(); }
    // The ASSERT macros return from the function they stand in, so this helper has to be void.
    void startRecording() {
        QTest::mouseClick(recorder->button(), Qt::LeftButton);
        ASSERT_TRUE(recorder->isRecording());
        ASSERT_EQ(title(), QStringLiteral("Type Shortcut"));
        ASSERT_TRUE(recorder->hasFocus());
    }
};

}

TEST(ShortcutRecorderView, TitlesFollowTheValueAndTheRecording) {
    ShortcutRecorderView recorder;
    EXPECT_EQ(recorder.button()->text(), QStringLiteral("Record Shortcut"));
    recorder.setShortcutValue(GlobalShortcut(40, 0xe0000));
    // As the desktop writes it; the stored Control bit is the Super key.
    EXPECT_EQ(recorder.button()->text(), QStringLiteral("Super+Alt+Shift+K"));
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_FALSE(recorder.shortcutValidator.allowAnyShortcutWithOptionModifier);
}

TEST(ShortcutRecorderView, EachKeyWhileRecordingEndsAsThePolicySays) {
    using Value = std::optional<GlobalShortcut>;
    // Qt uses the Unicode code point of a letter as its key value, so this stands for a key that
    // has no entry in Qt::Key.
    constexpr int cyrillicZhe = 0x0416;
    const Value before = GlobalShortcut(45, 0xe0000);
    // Qt's modifiers map to stored bits: Meta to 0x40000, Alt to 0x80000, Shift to 0x20000 and
    // Control to 0x100000. In the "extra bits dropped" row, Control and Shift give 0x120000, and
    // the keypad and group switch bits add nothing.
    const struct {
        const char *name;
        int key;
        Qt::KeyboardModifiers modifiers;
        // Lets Option count without Control or Command. It does not relax the rest: N alone and
        // Shift+N are refused even when it is true.
        bool allowOption;
        Value value; // after the key
        bool changed; // the callback ran and recording ended
        // Not simply the opposite of changed: Esc ends the recording without a change, so both are
        // false in that row.
        bool recording;
    } cases[] = {
        {"Control+Option+N", Qt::Key_N, Qt::MetaModifier | Qt::AltModifier, false, GlobalShortcut(45, 0xc0000), true, false},
        {"Option+N refused", Qt::Key_N, Qt::AltModifier, false, before, false, true},
        {"Option+Shift+N allowed", Qt::Key_N, Qt::AltModifier | Qt::ShiftModifier, true, GlobalShortcut(45, 0xa0000), true, false},
        {"N alone refused", Qt::Key_N, Qt::NoModifier, true, before, false, true},
        {"Shift+N refused", Qt::Key_N, Qt::ShiftModifier, true, before, false, true},
        {"extra bits dropped", Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier | Qt::KeypadModifier | Qt::GroupSwitchModifier, false, GlobalShortcut(40, 0x120000), true, false},
        {"Command+Tab keeps the focus", Qt::Key_Tab, Qt::ControlModifier, false, GlobalShortcut(48, 0x100000), true, false},
        {"Control+Tab keeps the focus", Qt::Key_Tab, Qt::MetaModifier, false, GlobalShortcut(48, 0x40000), true, false},
        {"a key without a code", cyrillicZhe, Qt::ControlModifier, false, before, false, true},
        {"a modifier alone", Qt::Key_Control, Qt::ControlModifier, false, before, false, true},
        {"Delete clears", Qt::Key_Backspace, Qt::NoModifier, false, std::nullopt, true, false},
        {"Forward Delete clears", Qt::Key_Delete, Qt::NoModifier, false, std::nullopt, true, false},
        {"Esc keeps the value", Qt::Key_Escape, Qt::NoModifier, false, before, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new window for each row, so the value, the change count and the focus start out the
        // same.
        RecorderWindow fixture;
        fixture.recorder->shortcutValidator.allowAnyShortcutWithOptionModifier = c.allowOption;
        fixture.startRecording();
        if (c.key == cyrillicZhe) // Qt Test knows no text for it
            QTest::sendKeyEvent(QTest::Click, fixture.recorder, static_cast<Qt::Key>(c.key), QString(QChar(c.key)),
                                c.modifiers);
        else
            QTest::keyClick(fixture.recorder, static_cast<Qt::Key>(c.key), c.modifiers);
        EXPECT_EQ(fixture.recorder->shortcutValue(), c.value);
        EXPECT_EQ(fixture.changes, c.changed ? 1 : 0);
        EXPECT_EQ(fixture.recorder->isRecording(), c.recording);
        // Focus lasts exactly as long as the recording: a refused key leaves it on the recorder,
        // and a key that ends the recording gives it up.
        EXPECT_EQ(fixture.recorder->hasFocus(), c.recording);
        // A cleared value has no display string, so the title falls back to the prompt an empty
        // recorder shows.
        const QString idle = c.value ? c.value->desktopDisplayString() : QStringLiteral("Record Shortcut");
        EXPECT_EQ(fixture.title(), c.recording ? QStringLiteral("Type Shortcut") : idle);
    }
}

TEST(ShortcutRecorderView, RecordingTakesAMenuShortcutWithoutFiringIt) {
    RecorderWindow fixture;
    fixture.startRecording();
    QTest::keyClick(fixture.recorder, Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(fixture.recorder->shortcutValue(), GlobalShortcut(40, 0x100000));
    // Ctrl+K is also the shortcut of the window's action, so a count of zero means the recorder
    // claimed the key first.
    EXPECT_EQ(fixture.menuTriggers, 0);
    // Idle again, the recorder lets the shortcut through.
    QTest::keyClick(fixture.recorder, Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(fixture.menuTriggers, 1);
}

TEST(ShortcutRecorderView, AClickElsewhereEndsTheRecordingUnchanged) {
    RecorderWindow fixture;
    fixture.startRecording();
    QTest::mouseClick(fixture.other, Qt::LeftButton);
    EXPECT_TRUE(fixture.other->hasFocus());
    EXPECT_FALSE(fixture.recorder->isRecording());
    EXPECT_EQ(fixture.title(), QStringLiteral("Super+Alt+Shift+N"));
    EXPECT_EQ(fixture.changes, 0);
    // Typed now, the key goes to the focused field and the value stays.
    QTest::keyClick(fixture.other, Qt::Key_N, Qt::MetaModifier | Qt::AltModifier);
    // Control+Option+N is a combination the recorder would have accepted as 0xc0000, so the
    // unchanged 0xe0000 shows it was no longer listening.
    EXPECT_EQ(fixture.recorder->shortcutValue(), GlobalShortcut(45, 0xe0000));
}

// Saves a picture of an idle and a recording view for a person to look at; the test compares no
// pixels and fails only if the window does not become active or the file cannot be saved.
TEST(ShortcutRecorderView, Screenshot) {
    QWidget window;
    auto *layout = new QFormLayout(&window);
    auto *idle = new ShortcutRecorderView;
    auto *recording = new ShortcutRecorderView;
    layout->addRow(QStringLiteral("Create note from clipboard:"), idle);
    layout->addRow(QStringLiteral("Search notes:"), recording);
    idle->setShortcutValue(GlobalShortcut(45, 0xe0000));
    recording->setShortcutValue(GlobalShortcut(37, 0xe0000));
    window.resize(420, window.sizeHint().height());
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Started after the window is active, since recording goes with keyboard focus.
    recording->beginRecording();
    // Saving an image does not create missing folders, so the folder has to exist first.
    QDir().mkpath(QStringLiteral(QUIRNEL_BINARY_DIR "/screenshots"));
    EXPECT_TRUE(window.grab().save(QStringLiteral(QUIRNEL_BINARY_DIR "/screenshots/shortcut-recorder.png")));
}
