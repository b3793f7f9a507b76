#pragma once

#include "app/MainWindowController.h"
#include "app/MainWindowWidgets.h"
#include "core/UserDefaultsManagement.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/SelectionLibrary.h"

#include <gtest/gtest.h>

class ViewController;

// A suite over one main window on the selection library: started before the suite's first
// test, closed after its last.
class MainWindowSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        UserDefaultsManagement::setShowWelcome(false);
        SelectionLibrary::write();
        s_window = SelectionLibrary::start().release();
    }

    static void TearDownTestSuite() {
        delete s_window;
        s_window = nullptr;
    }

    static ViewController &controller() { return *s_window->viewController(); }
    static MainWindowWidgets &widgets() { return AppTestSupport::hostOf<MainWindowWidgets>(controller()); }

    static inline MainWindowController *s_window = nullptr;
};
