/*
 * Lays out a read-only text field and a "Change…" button in one row; the owner fills the field and
 * connects the button through the two accessors.
 */
#include "app/Preferences/PathControl.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

PathControl::PathControl(QWidget *parent)
    : QWidget(parent), m_field(new QLineEdit), m_button(new QPushButton(tr("Change…"))) {
    m_field->setReadOnly(true);
    auto *row = new QHBoxLayout(this);
    // Without margins the row lines up with plain widgets in a form.
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_field, 1);
    row->addWidget(m_button);
}

QLineEdit *PathControl::field() const {
    return m_field;
}

QPushButton *PathControl::button() const {
    return m_button;
}
