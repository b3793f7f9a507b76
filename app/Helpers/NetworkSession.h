#pragma once

class QNetworkAccessManager;

// The application's one HTTP session, so downloads share connections and proxy settings.
// Main thread only; it lives as long as the application object.
QNetworkAccessManager &networkSession();
