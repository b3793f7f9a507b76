#include "core/AttributedBox.h"

#include "core/Extensions/AttributedStringKey.h"
#include "core/TextAttachment.h"
#include "core/UserDefaultsManagement.h"

#include <QFontMetricsF>

namespace {

AttributedString checkbox(const QString &imageName, int todo) {
    auto attachment = std::make_shared<TextAttachment>();
    attachment->imageName = imageName;
    const QFont font = UserDefaultsManagement::noteFont();
    const qreal side = font.pointSizeF() + 3;
    const qreal capHeight = QFontMetricsF(font).capHeight();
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
