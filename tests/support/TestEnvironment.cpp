/*
 * Builds a throwaway home folder and points the process environment at it. prepare() sets g_home,
 * on which home(), makeTempDir() and cleanUp() all depend, so it has to run before them.
 */
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QByteArray>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {
std::string g_home;
// Shared by all prefixes: "bus" and then "sshd" give bus1 and sshd2.
int g_counter = 0;

void makeDir(const std::string &path, mode_t mode) {
    // mkdir() makes one level only, so callers create a parent before its child. A folder that
    // already exists is accepted, and chmod() then sets the exact mode whatever the umask took
    // away.
    if (::mkdir(path.c_str(), mode) != 0 && errno != EEXIST)
        throw std::runtime_error("cannot create " + path);
    ::chmod(path.c_str(), mode);
}
}

void TestEnvironment::prepare() {
    const char *base = std::getenv("TMPDIR");
    std::string templ = std::string(base && *base ? base : "/tmp") + "/quirnel-test-XXXXXX";
    // Replaces the X's in place, so `templ` then holds the real path.
    if (!::mkdtemp(templ.data()))
        throw std::runtime_error("mkdtemp failed");
    g_home = templ;
    const std::string config = g_home + "/.config";
    const std::string data = g_home + "/.local/share";
    const std::string cache = g_home + "/.cache";
    const std::string runtime = g_home + "/run";
    makeDir(config, 0700);
    makeDir(g_home + "/.local", 0700);
    makeDir(data, 0700);
    makeDir(cache, 0700);
    makeDir(runtime, 0700);
    makeDir(g_home + "/Documents", 0700);
    makeDir(g_home + "/tmp", 0700);
    ::setenv("HOME", g_home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    ::setenv("XDG_DOCUMENTS_DIR", (g_home + "/Documents").c_str(), 1);
    ::setenv("TMPDIR", (g_home + "/tmp").c_str(), 1);
    // No real session bus or keyring: tests that need them start private ones.
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    ::setenv("QT_QPA_PLATFORM", std::getenv("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "offscreen", 1);
    // Chromium refuses to run as root with its sandbox on.
    if (::geteuid() == 0)
        ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
}

void TestEnvironment::cleanUp() {
    // An empty path would make QDir mean the current folder, and that would be removed instead.
    if (g_home.empty() || std::getenv("QUIRNEL_KEEP_TEST_HOME"))
        return;
    QDir(QString::fromStdString(g_home)).removeRecursively();
}

QString TestEnvironment::home() {
    return QString::fromStdString(g_home);
}

QString TestEnvironment::makeTempDir(const QString &prefix) {
    const QString path = home() + QStringLiteral("/tmp/") + prefix + QString::number(++g_counter);
    QDir().mkpath(path);
    return path;
}

QString TestEnvironment::sourceDir() {
#ifdef QUIRNEL_SOURCE_DIR
    return QStringLiteral(QUIRNEL_SOURCE_DIR);
#else
    return QString();
#endif
}
