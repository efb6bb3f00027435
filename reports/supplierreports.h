#pragma once

// The two supplier reports over purchase orders (stock documents of type 1): their lines, and the
// sale lines of goods bought on them with the margin against each purchase price. A sale is
// paired with every purchase-order line of its barcode, of any date, so an item bought twice
// shows each sale twice, once per purchase price. Both narrow to one supplier by the order's
// SuppId; an order without one is listed only for all suppliers. No widgets.

#include "core/db/statement.h"
#include "core/grid/listdeclaration.h"
#include "reports/reportperiod.h"

#include <QSqlDatabase>

#include <optional>

enum class SupplierReport
{
    Purchases, // "Supplier summary"
    Sales,     // "Sales Group By Company"
};

struct SupplierChoice
{
    qlonglong id = 0;
    QString name;
};

namespace SupplierReports {

// The report over every period and supplier.
const ListDeclaration &list(SupplierReport report);
// The report for the period, narrowed to the supplier when one is given.
Statement statement(SupplierReport report, const ReportPeriod &period,
                    std::optional<qlonglong> supplier = std::nullopt);
// "Date:" + first + "<-->" + last.
QString periodText(const QDate &first, const QDate &last, const QString &dateFormat);
// The print title: caption, "  ,", the period text and, for a supplier, " ,Company: " and its name.
QString printTitle(SupplierReport report, const QString &periodText, const QString &supplierName);

} // namespace SupplierReports

// The "Company" box: every supplier by name.
Result<QList<SupplierChoice>> ReportSuppliers(const QSqlDatabase &db);
