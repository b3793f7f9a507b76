#pragma once

class QMainWindow;
class QUndoGroup;

// The main window's menu bar. Menus and items carry their identifiers as object names, which
// the menu validation and the commands look them up by; the find items carry the text-finder
// action they stand for in the property "tag" and as their data; each sends it to the key
// window's finder.
namespace MainMenu {
void build(QMainWindow &window, QUndoGroup &undo);
// The Markdown formatting commands of the focused editor (MainMenuFormat.cpp).
void buildFormatMenu(QMainWindow &window);
// The note and folder commands of the File, View, Library and Share menus (MainMenuNotes.cpp).
void buildNoteCommands(QMainWindow &window);
}
