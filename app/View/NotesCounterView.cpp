/*
 * Fills its whole area with the palette's window colour, nothing more.
 */
#include "app/View/NotesCounterView.h"

NotesCounterView::NotesCounterView(QWidget *parent) : QWidget(parent) {
    setBackgroundRole(QPalette::Window);
    setAutoFillBackground(true);
}
