/*
 * Builds each address from a fixed string literal on every call, so the functions share no state
 * and need no setup.
 */
#include "core/ProductAddresses.h"

namespace ProductAddresses {

QUrl site() {
    return QUrl(QStringLiteral("https://quirnel.app/"));
}

QUrl help() {
    return QUrl(QStringLiteral("https://quirnel.app/help/"));
}

QUrl bugReport() {
    return QUrl(QStringLiteral("https://quirnel.app/issues/new?template=bug_report.yml"));
}

QUrl contributors() {
    return QUrl(QStringLiteral("https://quirnel.app/contributors/"));
}

QUrl icon() {
    return QUrl(QStringLiteral("https://quirnel.app/images/icon.png"));
}

}
