#pragma once

// The process connects to the session bus once and keeps that connection, so a suite that is set
// up again, as in a repeated run, must find the same bus: the stand-in here lives for the run.

#include "tests/support/SessionFileManager.h"

#include <QCoreApplication>

namespace RunSessionBus {

// The private session bus with the file manager stand-in, made at the first call and gone with
// the application. What it recorded stays: a test counts what came after its own start.
inline SessionFileManager &fileManager() {
    static SessionFileManager *made = nullptr;
    if (!made) {
        made = new SessionFileManager;
        qAddPostRoutine([] {
            delete made;
            made = nullptr;
        });
    }
    return *made;
}

} // namespace RunSessionBus
