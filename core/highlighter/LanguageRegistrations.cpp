#include "core/highlighter/LanguageRegistrations.h"

#include "core/highlighter/CodeHighlighter.h"

void registerBuiltInLanguages(CodeHighlighter &highlighter) {
    // The language tables are registered here, one line each, in their fixed order:
    //   highlighter.registerLanguage(QStringLiteral("swift"), std::make_shared<SwiftLanguage>());
    Q_UNUSED(highlighter);
}
