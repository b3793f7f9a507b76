#pragma once

#include <QVariant>

class MPreviewView;

// Answers the page's "editHere" (a double click in the page): back to the text of the editor
// that shows this page, with the clicked word selected in the clicked block.
class PreviewEditHereHandler {
public:
    void userContentController(const MPreviewView *sender, const QVariant &body) const;

    // How long after the switch to the text the selection is made.
    static constexpr int selectionDelay = 250;
};
