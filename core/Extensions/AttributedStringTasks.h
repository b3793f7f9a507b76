#pragma once

#include "core/AttributedString.h"

#include <QColor>

// Task markers "- [ ] " and "- [x] " as checkbox attachments, and back.

// The colour a done task's line is struck through with, in the current appearance.
QColor doneTaskStrikeColor();

// In place, anywhere in the text (code blocks too); only a lower-case "x" marks a done task.
// The paragraph of a done task is struck through.
void loadTasks(AttributedString &text);

// A copy in which every checkbox is "- [ ]" or "- [x]" again; the space after it stays.
AttributedString unloadTasks(const AttributedString &text);
