#include "app/Preferences/PreferencesPane.h"

#include <QWidget>

PreferencesPane::PreferencesPane() : m_view(new QWidget) {}

PreferencesPane::~PreferencesPane() {
    if (m_view && !m_view->parent())
        delete m_view;
}
