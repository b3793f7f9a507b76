/*
 * Reads the stored language code and installs the matching translator from the program's
 * resources, looking for quirnel_de when the code is “de”.
 */
#include "app/Helpers/InterfaceLanguage.h"

#include "core/UserDefaultsManagement.h"
#include "platform/KeyValueStore.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QTranslator>

#include <memory>

namespace InterfaceLanguage {

QString preferredCode() {
    const auto stored = UserDefaultsManagement::shared().value(QStringLiteral("AppleLanguages"));
    if (!stored || !stored->isArray())
        return {};
    // An empty array gives an undefined value here; that, or a first entry that is no string,
    // becomes an empty code.
    return stored->toArray().first().toString();
}

bool install() {
    const QString code = preferredCode();
    if (code.isEmpty() || !QCoreApplication::instance())
        return false;
    static std::unique_ptr<QTranslator> translator;
    auto candidate = std::make_unique<QTranslator>();
    // Loaded into a candidate first, so a failed load leaves a translator installed earlier in
    // place.
    if (!candidate->load(QStringLiteral("quirnel_") + code, QStringLiteral(":/translations")))
        return false;
    if (translator)
        QCoreApplication::removeTranslator(translator.get());
    translator = std::move(candidate);
    return QCoreApplication::installTranslator(translator.get());
}

}
