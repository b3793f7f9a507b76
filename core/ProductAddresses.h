#pragma once

#include <QUrl>

// The project's own web addresses, in this one place. All of them are https.
namespace ProductAddresses {
QUrl site();
QUrl help();
// The issue tracker's new-issue page with the bug report template chosen.
QUrl bugReport();
QUrl contributors();
// The icon published pages show beside the link to the site.
QUrl icon();
}
