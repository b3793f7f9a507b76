/*
 * Sets the window icon and the application's palette, and records in UserDataService whether the
 * palette is dark. applyAppearance() settles a fixed light or dark setting itself and passes the
 * portal's scheme to applySystemAppearance() for the system setting. Later portal changes reach
 * that same method through the handler connected here.
 */
#include "app/AppDelegate.h"
#include "app/Helpers/AppearancePalette.h"
#include "app/Helpers/ImageAsset.h"
#include "core/Extensions/AppearanceExtensions.h"
#include "core/UserDataService.h"
#include "core/UserDefaultsManagement.h"
#include "platform/DesktopPortalSettings.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

void AppDelegate::loadDockIcon() {
    const QString classic = QStringLiteral("AppIconClassic");
    // Without the classic image the normal icon is used, whatever the setting says.
    const bool useClassic = UserDefaultsManagement::dockIcon() == 1 && ImageAsset::exists(classic);
    QApplication::setWindowIcon(ImageAsset::icon(useClassic ? classic : QStringLiteral("AppIcon")));
}

void AppDelegate::applyAppearance() {
    if (QApplication::style()->name() != QLatin1String("fusion"))
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // Before the first palette of ours.
    AppearancePalette::desktop();
    // Created and connected once, so applying the appearance again adds no second handler.
    if (!m_portalSettings) {
        m_portalSettings = std::make_unique<DesktopPortalSettings>();
        connect(m_portalSettings.get(), &DesktopPortalSettings::settingChanged, this,
                [this](const QString &nameSpace, const QString &key, const QVariant &value) {
                    // The connection also lives on under a fixed light or dark setting, so the
                    // setting is read again at each change; otherwise the desktop would override
                    // the user's choice.
                    if (!DesktopPortalSettings::isColorScheme(nameSpace, key) ||
                        UserDefaultsManagement::appearanceType() != AppearanceType::System)
                        return;
                    bool ok = false;
                    // A value that is no number counts as no scheme and leads to the desktop's own
                    // palette.
                    const uint scheme = value.toUInt(&ok);
                    applySystemAppearance(ok ? std::optional<uint>(scheme) : std::nullopt);
                });
    }

    switch (UserDefaultsManagement::appearanceType()) {
    case AppearanceType::Dark:
        QApplication::setPalette(AppearancePalette::dark());
        UserDataService::instance().setIsDark(true);
        break;
    case AppearanceType::Light:
        QApplication::setPalette(AppearancePalette::light());
        UserDataService::instance().setIsDark(false);
        break;
    case AppearanceType::System:
        applySystemAppearance(m_portalSettings->colorScheme());
        break;
    }
}

void AppDelegate::applySystemAppearance(std::optional<uint> colorScheme) {
    constexpr uint prefersDark = 1;
    if (colorScheme) {
        // Only 1 means dark; any other number, such as 0 or 2, gives the light palette.
        const bool dark = *colorScheme == prefersDark;
        QApplication::setPalette(dark ? AppearancePalette::dark() : AppearancePalette::light());
        UserDataService::instance().setIsDark(dark);
        return;
    }
    // No portal: the desktop's own colours, whatever they are.
    QApplication::setPalette(AppearancePalette::desktop());
    UserDataService::instance().setIsDark(isDark(AppearancePalette::desktop()));
}
