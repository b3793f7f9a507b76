#pragma once

#include <QString>

// Plain log lines: no levels, no time stamps, as the rest of the program writes them.
namespace Log {
// One line on standard output, e.g. Log::line("Termination end, crash status: " + flag).
void line(const QString &text);
// One line in the system log (syslog), for the few failures that belong there, and on standard
// error, e.g. Log::system("Write error: " + reason).
void system(const QString &text);
}
