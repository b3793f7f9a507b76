#pragma once

#include <QStringView>

#include <bitset>
#include <cstddef>

// Which units, and which pairs of neighbouring units, a text holds, kept as hashed bits: a text
// lacking one of another text's units or pairs surely does not hold that other text; a yes may
// be wrong. Made in one pass, it lets a pass over a block skip the rules that need a piece of
// text the block lacks.
class UnitPairs {
public:
    explicit UnitPairs(QStringView text);

    bool mayHold(QStringView needed) const;

private:
    static constexpr std::size_t unitBits = 1 << 10;
    static constexpr std::size_t pairBits = 1 << 14;

    static std::size_t unitBit(char16_t unit) { return unit & (unitBits - 1); }
    // ASCII pairs each have their own bit.
    static std::size_t pairBit(char16_t first, char16_t second) {
        if (first < 0x80 && second < 0x80)
            return std::size_t(first) << 7 | second;
        return (std::size_t(first) * 0x9E37u ^ std::size_t(second) * 31u) & (pairBits - 1);
    }

    std::bitset<unitBits> m_units;
    std::bitset<pairBits> m_pairs;
};
