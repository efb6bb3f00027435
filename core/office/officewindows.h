#pragma once

// The main window's own commands whose windows live outside the libraries the login loads: the
// options dialog (the printers and serial ports) and the goods import (the workbooks). The module
// of the windows registers them with the rest once a user has logged in.

class TMainForm;

void registerOfficeWindows(TMainForm &form);
