/*
 * Holds a sidebar row's type rules and supplies its icon. An icon goes from a resource file
 * through render into a cache shared by the whole process, then through getIcon, which tints it.
 * The constructor stores just the icon it is given; setType is what looks one up by type.
 */
#include "core/Business/SidebarItem.h"

#include "core/Business/Project.h"
#include "core/Business/QRTag.h"
#include "core/Extensions/ImageExtensions.h"
#include "core/UserDataService.h"

#include <QCoreApplication>
#include <QHash>
#include <QImageReader>

#include <mutex>

// The icons live in a resource file of the static core library; nothing else refers to it, so
// it has to be pulled in by name (outside any namespace).
static void initSidebarIcons() {
    Q_INIT_RESOURCE(SidebarIcons);
}

namespace {

// templateImage may run on several threads, so the registration goes through call_once, and render
// calls this before its first read of a resource path.
void initResources() {
    static std::once_flag once;
    std::call_once(once, initSidebarIcons);
}

// Rendering an image takes longer than painting a row, and rows are painted often.
struct ImageCache {
    std::mutex lock;
    // By name and screen scale.
    QHash<std::pair<QString, qreal>, std::optional<QImage>> images;
};

ImageCache &imageCache() {
    static ImageCache cache;
    return cache;
}

// The SVG is rendered at device pixels and then marked with the scale, so it keeps its size in
// points: at scale 1.5, 16 points become 24 pixels, which still measure 16 points.
std::optional<QImage> render(const QString &name, qreal scale) {
    initResources();
    QImageReader reader(QStringLiteral(":/sidebar/") + name + QStringLiteral(".svg"));
    const int pixels = qRound(SidebarItem::iconSize * scale);
    reader.setScaledSize(QSize(pixels, pixels));
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    image.setDevicePixelRatio(scale);
    return image;
}

} // namespace

SidebarItem::SidebarItem(const QString &name, std::shared_ptr<Project> project, SidebarItemType type,
                         std::optional<QImage> icon, std::shared_ptr<QRTag> tag)
    : name(name), project(std::move(project)), type(type), icon(std::move(icon)), tag(std::move(tag)) {}

bool SidebarItem::isSelectable() const {
    if (type == SidebarItemType::Separator)
        return false;
    return type != SidebarItemType::Header || project != nullptr;
}

bool SidebarItem::isSystem() const {
    switch (type) {
    case SidebarItemType::All:
    case SidebarItemType::Trash:
    case SidebarItemType::Todo:
    case SidebarItemType::Untagged:
    case SidebarItemType::Inbox:
        return true;
    default:
        return false;
    }
}

// Compares against the translated labels, so the name must have been translated in the same
// language as now.
bool SidebarItem::isGroupItem() const {
    if (project)
        return false;
    return name == QCoreApplication::translate("Sidebar", "Notes") || name == QCoreApplication::translate("Sidebar", "Trash");
}

void SidebarItem::setType(SidebarItemType value) {
    type = value;
    // The leading :: is needed because the member icon hides the free function. If the image
    // cannot be loaded, the row loses the icon it had.
    if (const auto iconName = ::icon(value))
        icon = getIcon(*iconName, false);
}

std::optional<QImage> SidebarItem::templateImage(const QString &name) {
    const std::pair key(name, backingScaleFactor());
    ImageCache &cache = imageCache();
    // The lock stays held while rendering, so two threads never render the same icon twice.
    const std::lock_guard guard(cache.lock);
    const auto found = cache.images.constFind(key);
    if (found != cache.images.constEnd())
        return *found;
    // A failed render is stored too, so a missing image is not looked for again on later calls.
    return *cache.images.insert(key, render(name, key.second));
}

std::optional<QImage> SidebarItem::getIcon(const QString &name, bool white) {
    const auto image = templateImage(name);
    if (!image)
        return std::nullopt;
    const QColor color = white && !UserDataService::instance().isDark() ? QColor(Qt::white)
                                                                       : QColor::fromRgbF(0.08f, 0.6f, 0.85f, 1);
    return tint(*image, color);
}
