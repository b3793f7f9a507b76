#pragma once

// Driving the settings window the way a user does.

#include "app/Preferences/PrefsViewController.h"
#include "app/Preferences/PrefsWindowController.h"
#include "app/Preferences/ShortcutRecorderView.h"
#include "core/UserDefaultsManagement.h"
#include "platform/KeyValueStore.h"

#include <QComboBox>
#include <QJsonValue>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace PrefsTestSupport {

// The value under the key in the user defaults; undefined when absent.
inline QJsonValue stored(const char *key) {
    return UserDefaultsManagement::shared().value(QString::fromLatin1(key)).value_or(QJsonValue(QJsonValue::Undefined));
}

// Picks the item with the keyboard, so the pop-up's action runs as after a user's choice.
inline void choose(QComboBox *popUp, int index) {
    popUp->setFocus();
    popUp->setCurrentIndex(index == 0 ? 1 : index - 1);
    QTest::keyClick(popUp, index == 0 ? Qt::Key_Up : Qt::Key_Down);
    ASSERT_EQ(popUp->currentIndex(), index);
}

// A settings window of its own, shown on the tab.
inline std::unique_ptr<PrefsWindowController> openSettings(const QString &tab) {
    auto prefs = std::make_unique<PrefsWindowController>();
    prefs->showWindow();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(prefs->window()));
    prefs->contentViewController()->selectTab(tab);
    return prefs;
}

template <typename Pane> Pane *paneOf(const PrefsWindowController &prefs, const QString &tab) {
    return static_cast<Pane *>(prefs.contentViewController()->pane(tab));
}

// The hot keys back at their defaults: the stored combinations of every role gone.
inline void forgetHotKeys() {
    for (const char *key : {"newNoteKeyCode", "newNoteKeyModifier", "searchNoteKeyCode", "searchNoteKeyModifier",
                            "quickNoteKey", "quickNoteKeyModifier", "activateKeyCode", "activateKeyModifier"})
        UserDefaultsManagement::shared().remove(QString::fromLatin1(key));
}

// A click on the recorder, then the key.
inline void record(ShortcutRecorderView *recorder, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QTest::mouseClick(recorder->button(), Qt::LeftButton);
    ASSERT_TRUE(recorder->isRecording());
    QTest::keyClick(recorder, key, modifiers);
}

}
