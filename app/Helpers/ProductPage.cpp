/*
 * Checks that an address is valid, uses https and names a host before handing it to the desktop.
 */
#include "app/Helpers/ProductPage.h"

#include <QDesktopServices>
#include <QUrl>

namespace ProductPage {

bool open(const QUrl &address) {
    if (!address.isValid() || address.scheme() != QLatin1String("https") || address.host().isEmpty())
        return false;
    return QDesktopServices::openUrl(address);
}

}
