/*
 * Builds the supplier register's statements, list and editor from one field table, kFields. The
 * same field names feed the select, the insert, the update and the editor's labels, so a row added
 * to kFields reaches all of them; the list shows only the names in kListOrder, in that order.
 * editorStatements() gives RecordEditor an insert and an update whose placeholders are the field
 * names with a leading colon, keyed on auid. Deletion runs apart from the editor, by id alone.
 */
#include "backoffice/suppliers.h"

#include "core/db/sql.h"
#include "core/rights.h"

namespace {

// The field names go in as %1, the placeholders of the insert as %2.
constexpr SqlStatement kRows{"suppliers", "SELECT auid, %1 FROM suppliers"};
// editorStatements() fills %1 with "allName, lianxiren, ..." and %2 with ":allName, :lianxiren,
// ...", both in kFields order.
constexpr SqlStatement kInsert{"new supplier", "INSERT INTO suppliers (%1) VALUES (%2)"};
// %1 becomes "field = :field" pairs; the row is matched through :old_auid, which is none of the
// field placeholders.
constexpr SqlStatement kUpdate{"change supplier", "UPDATE suppliers SET %1 WHERE auid = :old_auid"};
constexpr SqlStatement kDelete{"delete supplier", "DELETE FROM suppliers WHERE auid = :auid"};

// One editable column: its database name, its title in the list and its label in the editor.
struct SupplierField
{
    const char *field;
    const char *listTitle;
    const char *label;
};

// In the editor's order; the list shows them in its own order below.
constexpr SupplierField kFields[] = {
    {"allName", "SupplierName", "Name"},
    {"lianxiren", "Contact person", "Contact per"},
    {"tel", "TEL", "TEL"},
    {"dezhi", "Addr", "Addr"},
    {"movetel", "Mobile Phone", "Mobile tel"},
    {"fax", "FAX", "Fax"},
    {"youbian", "Zip", "Zip"},
    {"kaihuyinheng", "Visa From", "Visa From"},
    {"yinhuegzhanghao", "Visa", "Visa"},
    {"suihao", "TaxNO", "TaxNO"},
    {"Email", "Email", "Email"},
    {"wangzhi", "Company URL", "HomeUrl"},
    {"beizhu", "Comments", "Remark"},
};

// The list's column order; it puts kaihuyinheng before youbian, unlike kFields. list() uses
// fieldOf()'s result directly, so every name here must be in kFields.
constexpr const char *kListOrder[] = {
    "allName", "lianxiren",       "tel",    "dezhi", "movetel", "fax",   "kaihuyinheng",
    "youbian", "yinhuegzhanghao", "suihao", "Email", "wangzhi", "beizhu"};

// Linear, case-sensitive search of kFields; nullptr for a name it does not hold.
const SupplierField *fieldOf(const QString &name)
{
    for (const SupplierField &f : kFields) {
        if (name == QLatin1String(f.field))
            return &f;
    }
    return nullptr;
}

// Copies `prefix` once per field with every "%f" replaced, then joins; for "tel" the prefix "%f =
// :%f" gives "tel = :tel". The copy keeps replace() from changing `prefix` itself.
QString joined(const QString &separator, const QString &prefix)
{
    QStringList parts;
    for (const QString &field : Suppliers::fields())
        parts << QString(prefix).replace(QLatin1String("%f"), field);
    return parts.join(separator);
}

RecordEditor::Statements editorStatements()
{
    RecordEditor::Statements s;
    s.insertName = kInsert.name;
    s.insertText = kInsert.statement().arg(Suppliers::fields().join(QStringLiteral(", ")),
                                           joined(QStringLiteral(", "), QStringLiteral(":%f")));
    s.idColumn = QStringLiteral("auid");
    s.updateName = kUpdate.name;
    s.updateText =
        kUpdate.statement().arg(joined(QStringLiteral(", "), QStringLiteral("%f = :%f")));
    s.keyFields = {QStringLiteral("auid")};
    return s;
}

} // namespace

namespace Suppliers {

// Built once, on the first call, in kFields order, and then handed out by reference.
const QStringList &fields()
{
    static const QStringList names = [] {
        QStringList n;
        for (const SupplierField &f : kFields)
            n << QString::fromLatin1(f.field);
        return n;
    }();
    return names;
}

// An empty string for a field not in kFields.
QString label(const QString &field)
{
    const SupplierField *f = fieldOf(field);
    return f ? QString::fromLatin1(f->label) : QString();
}

// auid comes first, then the fields; no sort columns, with auid as the key that ends the order.
Statement rows()
{
    return Statement(kRows.name, kRows.statement().arg(fields().join(QStringLiteral(", "))))
        .ordered({}, {QStringLiteral("auid")});
}

// Every column is 100 wide.
ListDeclaration list()
{
    GridColumns columns;
    for (const char *name : kListOrder) {
        const SupplierField *f = fieldOf(QString::fromLatin1(name));
        columns << Column(f->field, f->listTitle).width(100);
    }
    return {"suppliers", QStringLiteral("Suppliers"), Right::Suppliers, rows(), columns};
}

Status remove(const QSqlDatabase &db, qlonglong auid)
{
    return Status::from(Sql::run(db, kDelete, {{QStringLiteral(":auid"), auid}}));
}

} // namespace Suppliers

SupplierEditor::SupplierEditor(const QSqlDatabase &db) : RecordEditor(db, editorStatements())
{}
