#pragma once

// Raw bytes for a printer known to CUPS by name (the cash drawer pulse, the paper cut): one job
// of format raw, so no filter touches them. The server is the one libcups is pointed at
// (CUPS_SERVER, client.conf). Blocks until the server has the job; user-interface thread.

#include "core/result.h"

#include <QByteArray>
#include <QString>

inline constexpr const char *kRawJobName = "Open Cash Drawer...";

// The printer a PrintPort setting names: the setting itself, or for an empty setting the CUPS
// default destination of this user (LPDEST, lpoptions, then the server's default), as an empty
// printer name meant the default printer. Empty when the setting is empty and there is no default.
QString PrinterOfPort(const QString &port);

// Fails with "Error: " followed by the CUPS error number and text when the printer is unknown or
// the job is refused. CUPS takes no empty document, so empty bytes only check the printer.
Status WritePrinterRaw(const QString &printerName, const QByteArray &bytes);

// The outcome of the last request this thread made to CUPS, in the same form; Qt submits its
// print jobs without reporting, so a caller reads the outcome here after a page went out.
Status LastCupsStatus();
