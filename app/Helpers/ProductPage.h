#pragma once

class QUrl;

// Opens one of the project's web pages in the default browser. Only https addresses are opened;
// false for any other, or when no browser could be started.
namespace ProductPage {
bool open(const QUrl &address);
}
