#pragma once

#include "core/TextRange.h"

class QTextEdit;

// Draws the eye to a range of an editor's text: a highlight over it that fades within about a
// second. The editor's other extra selections are left as they are.
class FindIndicator {
public:
    FindIndicator() = delete;

    static void show(QTextEdit *editor, TextRange range);

    static constexpr int duration = 1000;
};
