#pragma once

#include <QList>

class EditTextView;
class EditorViewController;
class QAction;
class QMainWindow;
class QMenu;
class QMenuBar;
class QUndoGroup;
class QWidget;

// The main window's menu bar. Menus and items carry their identifiers as object names, which
// the menu validation and the commands look them up by; the find items carry the text-finder
// action they stand for in the property "tag" and as their data; each sends it to the key
// window's finder.
namespace MainMenu {
void build(QMainWindow &window, QUndoGroup &undo);
// The Markdown formatting commands of the key window's editor (MainMenuFormat.cpp).
void buildFormatMenu(QMainWindow &window);
// The editor the Format and spelling commands reach: the key window's.
EditTextView *targetEditor();
// The spelling and substitution switches of the key window's editor (MainMenuChecking.cpp).
void buildTextCheckingMenus(QMenu &edit);
// The main window's own commands (MainMenuWindow.cpp).
void buildMainWindowItems(QMainWindow &window);
// The note and folder commands of the File, View, Library and Share menus (MainMenuNotes.cpp).
void buildNoteCommands(QMainWindow &window);
// The File, Library and Share items that follow the selection (MainMenuSelection.cpp).
void buildSelectionMenus(QMainWindow &window);
// Where a menu command goes: the key window's editor controller; the main window's while no
// window is key; none while another window is.
EditorViewController *keyEditorController();
// The items with a key, in every menu below the bar.
QList<QAction *> keyedItems(const QMenuBar &bar);
// Note windows have no menu bar: the main menu's keys reach them through their window, also
// while the main window is hidden.
void lendKeys(QWidget &window);
}
