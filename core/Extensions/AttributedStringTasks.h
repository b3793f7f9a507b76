#pragma once

#include "core/AttributedString.h"

#include <QColor>
#include <QString>

#include <optional>

// Task markers "- [ ] " and "- [x] " as checkbox attachments, and back.

// The colour a done task's line is struck through with, in the current appearance.
QColor doneTaskStrikeColor();

// In place, anywhere in the text (code blocks too); only a lower-case "x" marks a done task.
// The paragraph of a done task is struck through.
void loadTasks(AttributedString &text);

// The marker "- [ ]" or "- [x]" that `run`, a run of one attachment, stands for when it is a
// checkbox; none for any other attachment.
std::optional<QString> taskMarker(const AttributedString &text, TextRange run);

// A copy in which every checkbox is "- [ ]" or "- [x]" again; the space after it stays.
AttributedString unloadTasks(const AttributedString &text);
