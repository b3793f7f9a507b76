#include "core/AttributedBox.h"

#include "core/Extensions/AttributedStringKey.h"
#include "core/TextAttachment.h"
#include "core/UserDefaultsManagement.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImageReader>

#include <mutex>
#include <optional>
#include <utility>

// The pictures live in a resource file of the static core library; nothing else refers to it,
// so it has to be pulled in by name (outside any namespace).
static void initCheckboxImages() {
    Q_INIT_RESOURCE(CheckboxImages);
}

namespace {

// Measured once per font: styling a library makes thousands of boxes on pool threads, and each
// measure takes the font database's lock, which the interface thread then waits for.
qreal capHeightOf(const QFont &font) {
    static std::mutex lock;
    // By the font's key: a font kept past the application's end would outlive its engines.
    static std::optional<std::pair<QString, qreal>> measured;
    const QString key = font.key();
    const std::lock_guard guard(lock);
    if (!measured || measured->first != key)
        measured.emplace(key, QFontMetricsF(font).capHeight());
    return measured->second;
}

AttributedString checkbox(const QString &imageName, int todo) {
    auto attachment = std::make_shared<TextAttachment>();
    attachment->imageName = imageName;
    const QFont font = UserDefaultsManagement::noteFont();
    const qreal side = font.pointSizeF() + 3;
    const qreal capHeight = capHeightOf(font);
    attachment->bounds = QRectF(0, (capHeight - side) * 0.5, side, side);
    return AttributedString(QString(QChar(0xFFFC)), {
                                                        {AttributedStringKey::attachment, QVariant::fromValue(attachment)},
                                                        {AttributedStringKey::todo, todo},
                                                    });
}

}

AttributedString AttributedBox::getCleanUnchecked() {
    return checkbox(QStringLiteral("checkbox_empty"), 0);
}

AttributedString AttributedBox::getCleanChecked() {
    return checkbox(QStringLiteral("checkbox_new"), 1);
}

QImage AttributedBox::getImage(const QString &name, const QSize &size) {
    static std::once_flag once;
    std::call_once(once, initCheckboxImages);
    const QString file = name == QStringLiteral("checkbox") ? QStringLiteral("checkbox_new") : name;
    if (file != QStringLiteral("checkbox_empty") && file != QStringLiteral("checkbox_new"))
        return {};
    // Drawn for every checkbox on the screen at every paint; the sizes are few.
    static std::mutex lock;
    static QHash<QString, QImage> drawn;
    const std::lock_guard guard(lock);
    const QString key = file + u'@' + QString::number(size.width()) + u'x' + QString::number(size.height());
    if (const auto found = drawn.constFind(key); found != drawn.constEnd())
        return *found;
    QImageReader reader(QStringLiteral(":/checkbox/") + file + QStringLiteral(".svg"));
    if (size.isValid() && !size.isEmpty())
        reader.setScaledSize(size);
    const QImage image = reader.read();
    if (drawn.size() > 64)
        drawn.clear();
    drawn.insert(key, image);
    return image;
}
