#pragma once

class EditTextView;
class EditorViewController;
class QMainWindow;
class QMenu;
class QUndoGroup;

// The main window's menu bar. Menus and items carry their identifiers as object names, which
// the menu validation and the commands look them up by; the find items carry the text-finder
// action they stand for in the property "tag" and as their data; each sends it to the key
// window's finder.
namespace MainMenu {
void build(QMainWindow &window, QUndoGroup &undo);
// The Markdown formatting commands of the focused editor (MainMenuFormat.cpp).
void buildFormatMenu(QMainWindow &window);
// The editor the Format and Edit menu commands reach: the focused one, else the window's own.
EditTextView *targetEditor(QMainWindow &window);
// The spelling and substitution switches of the focused editor (MainMenuChecking.cpp).
void buildTextCheckingMenus(QMainWindow &window, QMenu &edit);
// The main window's own commands (MainMenuWindow.cpp).
void buildMainWindowItems(QMainWindow &window);
// The note and folder commands of the File, View, Library and Share menus (MainMenuNotes.cpp).
void buildNoteCommands(QMainWindow &window);
// The File, Library and Share items that follow the selection (MainMenuSelection.cpp).
void buildSelectionMenus(QMainWindow &window);
// Where a menu command goes: the key window's editor, else the main window's.
EditorViewController *keyEditorController();
}
