#pragma once

// The writers of new items (the goods import, the item editor, the barcode change and any later
// one) take this lock inside their transaction before they ask whether a barcode is in the
// catalogue, so that the question and the insert are one step: two writers never both find a
// barcode missing and both store it. It ends with the caller's transaction. The unique index on
// base_table.barcode backs it.

#include "core/result.h"

#include <QSqlDatabase>

Status LockCatalogue(const QSqlDatabase &db);
