#pragma once

#include <QString>

#include <optional>
#include <vector>

// A text as a case-insensitive search for ASCII words compares it: every character whose case
// folding is all ASCII letters ("ß" is "ss", "ſ" is "s", the Kelvin sign is "k", "ﬁ" is "fi")
// stands as that folding, so that looking words up among ASCII characters finds what the
// engine finds. A folding is letters only, so "\b" never holds inside one and a word found
// never starts or ends there. Positions in it map back to the text's.
class AsciiFoldedText {
public:
    // None when the text holds no such character: it is compared as it stands.
    static std::optional<AsciiFoldedText> of(const QString &text);

    const QString &text() const { return m_text; }
    // The text's position for a position of the folded text; its end maps to the text's end.
    qsizetype origin(qsizetype folded) const { return m_origins[size_t(folded)]; }

private:
    AsciiFoldedText() = default;

    QString m_text;
    std::vector<qsizetype> m_origins; // one more than the folded text's length
};
