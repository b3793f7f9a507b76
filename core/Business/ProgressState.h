#pragma once

#include <QString>

#include <optional>

// How far some background loading has come; raw values are the case names.
enum class ProgressState {
    none,
    incomplete,
    done,
};

inline QString rawValue(ProgressState state) {
    switch (state) {
    case ProgressState::none: return QStringLiteral("none");
    case ProgressState::incomplete: return QStringLiteral("incomplete");
    case ProgressState::done: return QStringLiteral("done");
    }
    return {};
}

// The case whose raw value is exactly `value`; nullopt (not `none`) for any other text.
inline std::optional<ProgressState> progressStateFromRawValue(const QString &value) {
    for (ProgressState state : {ProgressState::none, ProgressState::incomplete, ProgressState::done}) {
        if (rawValue(state) == value)
            return state;
    }
    return std::nullopt;
}
