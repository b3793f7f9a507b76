#pragma once

#include <QFont>

// The settings the note list's rows follow, read once per styling pass so that painting and
// measuring never go back to the settings store.
struct NoteListSettings {
    int cellSpacing = 33;
    int previewFontSize = 11;
    QFont noteFont;
    bool hideDate = false;
    bool hidePreview = false;
    bool hidePreviewImages = false;
    bool horizontalOrientation = false;
    bool showSubfolderNotes = true;

    static NoteListSettings read();
};
