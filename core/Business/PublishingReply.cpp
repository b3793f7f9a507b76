/*
 * Works out what a reply means for a note without touching the note. The result starts out as
 * "change nothing", and the first check that settles the case returns it.
 */
#include "core/Business/PublishingReply.h"

#include "core/Business/APIResponse.h"

PublishingReply PublishingReply::decide(Operation operation, bool answered, const QByteArray &body) {
    PublishingReply reply;
    if (!answered) {
        reply.alert = QStringLiteral("Quirnel server is down at this moment, please try later");
        return reply;
    }
    if (body.isEmpty()) {
        reply.alert = QStringLiteral("Empty response");
        return reply;
    }
    const std::optional<APIResponse> response = APIResponse::decode(body);
    // An unreadable body shows no alert and leaves the identifier as it was.
    if (!response)
        return reply;
    // Tested before the identifier, so a response carrying both counts as a failure.
    if (response->error) {
        reply.alert = *response->error;
        // The service no longer knows the key: the publication is gone for us either way.
        if (operation == Operation::unpublish && *response->error == QStringLiteral("Wrong key")) {
            reply.idChange = IdChange::clear;
            reply.runsCompletion = true;
        }
        return reply;
    }
    // Neither error nor identifier: nothing changes and the completion does not run.
    if (!response->id)
        return reply;
    reply.runsCompletion = true;
    if (operation == Operation::unpublish) {
        reply.idChange = IdChange::clear;
    } else {
        reply.idChange = IdChange::set;
        reply.id = *response->id;
    }
    return reply;
}
