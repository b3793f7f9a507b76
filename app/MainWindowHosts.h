#pragma once

#include "app/View/HostPointer.h"

// The main window's controller seen through one of the hosts it implements (MainWindowHost,
// MainMenuHost, SidebarHost, SearchHost...), so that a caller needs only that host's header;
// null while there is no main window. ViewController.cpp instantiates it for each of them.
template <class Host>
HostPointer<Host> mainWindowHost();
