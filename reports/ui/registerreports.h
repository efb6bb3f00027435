#pragma once

// Gives the main window the report windows (menu items and their large buttons).

class TMainForm;

void registerReports(TMainForm &form);
