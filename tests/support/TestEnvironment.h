#pragma once

#include <QString>

// Points HOME and the XDG folders at a fresh temporary folder, before Qt starts,
// so no test or benchmark ever reads or writes a real user's files.
class TestEnvironment {
public:
    // Call first thing in main(). Also selects the offscreen platform unless one is set.
    static void prepare();
    // Removes the temporary home made by prepare().
    static void cleanUp();

    static QString home();
    // A new empty folder inside the temporary home; each call gives another one.
    static QString makeTempDir(const QString &prefix = QStringLiteral("t"));
    static QString sourceDir();
};
