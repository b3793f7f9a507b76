/*
 * Maps a file extension to a container kind and a container kind to its type identifier; both are
 * plain lookups that keep no state.
 */
#include "core/Business/NoteContainer.h"

NoteContainer noteContainerWithExt(const QString &value) {
    if (value == QLatin1String("textbundle"))
        return NoteContainer::textBundleV2;
    if (value == QLatin1String("etp"))
        return NoteContainer::encryptedTextPack;
    return NoteContainer::none;
}

QString uti(NoteContainer container) {
    switch (container) {
    case NoteContainer::none: return QString();
    case NoteContainer::textBundle:
    case NoteContainer::textBundleV2: return QStringLiteral("com.apple.package");
    case NoteContainer::encryptedTextPack: return QStringLiteral("es.quirn.etp.package");
    }
    // Reached only by a value outside the four enumerators.
    return QString();
}
