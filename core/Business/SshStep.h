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

    friend bool operator==(const SshStep &, const SshStep &) = default;
};
