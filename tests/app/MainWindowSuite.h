#pragma once

#include "app/MainWindowController.h"
#include "app/MainWindowWidgets.h"
#include "core/UserDefaultsManagement.h"
#include "platform/MemorySecretStore.h"
#include "platform/SecretStore.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/SelectionLibrary.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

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

// The same window over a private secret store, for suites whose window keeps passwords or keys.
// `addNotes` writes the suite's own notes into the library's root before the window starts.
class SecretsWindowSuite : public MainWindowSuite {
protected:
    static void startWithSecrets(const std::function<void(const QString &root)> &addNotes) {
        SecretStore::setShared(std::make_shared<MemorySecretStore>());
        UserDefaultsManagement::setShowWelcome(false);
        addNotes(SelectionLibrary::root());
        s_window = SelectionLibrary::start().release();
    }

    static void TearDownTestSuite() {
        MainWindowSuite::TearDownTestSuite();
        SecretStore::setShared(nullptr);
    }
};
