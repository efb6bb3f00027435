#pragma once

// The supplier register without its windows: the list, its columns, and the record editor that
// adds and changes one supplier. Every field but the id is free text; nothing is validated.

#include "core/db/statement.h"
#include "core/grid/listdeclaration.h"
#include "core/grid/recordeditor.h"
#include "core/result.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace SupplierTexts {
inline QString saved()
{
    return QStringLiteral("Save of success");
}
inline QString noData()
{
    return QStringLiteral("No Data!");
}
} // namespace SupplierTexts

namespace Suppliers {

// The editable fields in the editor's order (name to postal code, then bank to remark).
const QStringList &fields();
// The editor's label of a field.
QString label(const QString &field);
// Every supplier in the order they were entered.
Statement rows();
ListDeclaration list();
// Deletes the supplier; documents that name it keep its id and name.
Status remove(const QSqlDatabase &db, qlonglong auid);

} // namespace Suppliers

class SupplierEditor : public RecordEditor
{
public:
    explicit SupplierEditor(const QSqlDatabase &db);
};
