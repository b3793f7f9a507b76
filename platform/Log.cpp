#include "platform/Log.h"

#include <QByteArray>

#include <cstdio>
#include <mutex>
#include <syslog.h>

namespace {
std::mutex g_outputMutex;
}

namespace Log {

void line(const QString &text) {
    const QByteArray bytes = text.toUtf8();
    std::lock_guard<std::mutex> lock(g_outputMutex);
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void system(const QString &text) {
    const QByteArray bytes = text.toUtf8();
    ::syslog(LOG_ERR, "%s", bytes.constData());
    // Also where the app's own output goes: a desktop session often keeps no system log.
    std::lock_guard<std::mutex> lock(g_outputMutex);
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fputc('\n', stderr);
}

}
