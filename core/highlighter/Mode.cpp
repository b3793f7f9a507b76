#include "core/highlighter/Mode.h"

#include "core/highlighter/QuietRegex.h"

Mode::Mode(std::optional<QString> scope, std::optional<QString> begin, std::optional<QString> end,
           std::optional<Keywords> keywords, std::optional<QList<Mode>> contains)
    : scope(std::move(scope)), begin(std::move(begin)), end(std::move(end)), keywords(std::move(keywords)),
      contains(std::move(contains)) {
    const auto options = RegularExpression::Option::anchorsMatchLines;
    if (this->begin)
        _beginRegex = compileQuietly(*this->begin, options);
    if (this->end)
        _endRegex = compileQuietly(*this->end, options);
}
