#pragma once

// Gives the main window the back office's windows: the goods list, the package units and the
// categories (menu items and their large buttons).

class TMainForm;

void registerBackOffice(TMainForm &form);
