/*
 * Copies the stored settings that the rows depend on into one plain struct, so a styling pass
 * works from a single snapshot that later changes in the store do not reach until read() runs
 * again.
 */
#include "app/View/NoteListSettings.h"

#include "core/UserDefaultsManagement.h"

NoteListSettings NoteListSettings::read() {
    NoteListSettings settings;
    settings.cellSpacing = UserDefaultsManagement::cellSpacing();
    settings.previewFontSize = UserDefaultsManagement::previewFontSize();
    settings.noteFont = UserDefaultsManagement::noteFont();
    settings.hideDate = UserDefaultsManagement::hideDate();
    settings.hidePreview = UserDefaultsManagement::hidePreview();
    settings.hidePreviewImages = UserDefaultsManagement::hidePreviewImages();
    settings.horizontalOrientation = UserDefaultsManagement::horizontalOrientation();
    settings.showSubfolderNotes = UserDefaultsManagement::showSubfolderNotes();
    return settings;
}
