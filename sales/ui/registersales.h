#pragma once

// The sales counter's windows on the main window's menu: the sale screen, the returns and the
// shift handover.

class TMainForm;

void registerSales(TMainForm &form);
