#pragma once

// The stock of every item is never stored: it is derived from the whole history (base quantity,
// sales, counted stock documents, counted stocktake sheets) into the work tables `tmp1` (one row
// per contribution) and `tmp2` (their sum per barcode, read as the current stock). Both are TEMP
// tables of the connection, so each terminal rebuilds and reads its own figures.

#include "core/result.h"

class QSqlDatabase;

// Empties and refills `tmp1` and `tmp2` in one transaction; on a failure both are left as they
// were before the call.
Status RebuildStockTables(const QSqlDatabase &db);
// Empties `tmp1` and `tmp2`.
Status ClearStockTables(const QSqlDatabase &db);
