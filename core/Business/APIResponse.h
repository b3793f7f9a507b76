#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The publishing service's reply: a JSON object whose "id" names the published note and whose
// "error" carries the service's message. Both are optional strings.
struct APIResponse {
    std::optional<QString> id;
    std::optional<QString> error;

    // Absent when the body is not UTF-8 JSON, not an object, or has an "id" or "error" of
    // another type than string; null members count as absent, others are ignored.
    static std::optional<APIResponse> decode(const QByteArray &body);
    // The same two keys, absent members left out.
    QByteArray encode() const;

    friend bool operator==(const APIResponse &, const APIResponse &) = default;
};
