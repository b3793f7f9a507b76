#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// What a reply of the publishing service does to a note. The checks run in a fixed order:
// no answer or a failed status, an empty body, an unreadable body, the service's error, then
// the identifier.
struct PublishingReply {
    enum class Operation { publish, unpublish };
    enum class IdChange { keep, set, clear };

    std::optional<QString> alert; // the text to show, when any
    IdChange idChange = IdChange::keep;
    QString id;               // the new identifier, with IdChange::set
    bool runsCompletion = false;

    // `answered`: a reply came over HTTP without transport error and with a status of 200 to 299.
    static PublishingReply decide(Operation operation, bool answered, const QByteArray &body);

    friend bool operator==(const PublishingReply &, const PublishingReply &) = default;
};
