#pragma once

#include <QString>

// One step of a job on the own server: a remote command, opening SFTP, or a file upload.
struct SshStep {
    enum class Kind { command, openSftp, upload };

    Kind kind = Kind::command;
    QString command;
    QString local;
    QString remote;
    int mode = 0644;
    // A failure of a required step ends the job; others are logged and skipped.
    bool required = true;

    static SshStep remoteCommand(const QString &text, bool required = true) {
        SshStep step;
        step.command = text;
        step.required = required;
        return step;
    }
    static SshStep sftpSession() {
        SshStep step;
        step.kind = Kind::openSftp;
        return step;
    }
    static SshStep upload(const QString &local, const QString &remote, bool required, int mode = 0644) {
        SshStep step;
        step.kind = Kind::upload;
        step.local = local;
        step.remote = remote;
        step.mode = mode;
        step.required = required;
        return step;
    }

    friend bool operator==(const SshStep &, const SshStep &) = default;
};
