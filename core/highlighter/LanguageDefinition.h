#pragma once

#include "core/highlighter/KeywordClass.h"
#include "core/highlighter/Mode.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// A language table of the code-block highlighter: plain data, filled once by the table's own
// constructor and only read afterwards. Every table derives from this and sets the five
// fields, for example:
//
//   struct PythonLanguage : LanguageDefinition {
//       PythonLanguage() {
//           name = "Python";
//           aliases = QStringList{"py", "gyp"};
//           keywords = Keywords{{"keyword", {"def", "if"}}, {"literal", {"True"}}};
//           contains = {CommonModes::stringDouble(), Mode("comment", "#", "\n")};
//       }
//   };
struct LanguageDefinition {
    virtual ~LanguageDefinition() = default;

    QString name;                       // display name; the engine does not read it
    std::optional<QStringList> aliases; // fence words that select the table besides its id
    bool caseInsensitive = false;       // keywords only; modes always match case-sensitively
    std::optional<Keywords> keywords;   // classes in the order in which they are matched
    QList<Mode> contains;               // modes in the order in which they run

protected:
    LanguageDefinition() = default;
    LanguageDefinition(const LanguageDefinition &) = default;
    LanguageDefinition &operator=(const LanguageDefinition &) = default;
};
