#pragma once

// Turns every clip of the shared inbox into a note of the library's default folder. New notes are
// only written as files; the file watcher registers them like any other new file.
namespace SharedInboxImport {
// Nothing happens without a default folder, while it is encrypted, or when the inbox cannot be
// found or listed. A failing entry stays in the inbox and is logged to the system log.
void importSharedClips();
}
