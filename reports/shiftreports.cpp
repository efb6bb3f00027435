#include "reports/shiftreports.h"

#include "core/rights.h"
#include "reports/reportcolumns.h"

namespace {

constexpr SqlStatement kHandovers{"shift handovers",
                                  R"(SELECT J.*, w.UserName, J.xiaoshouAmt - J.tuihuoAmt AS ZongAmt
    FROM JiaoJieban J JOIN worker_table w ON J.UserId = w.workername)"};

constexpr SqlStatement kLines{"shift lines", R"(SELECT * FROM sale_table
    WHERE id >= :first AND id <= :last AND PresonSale = :user)"};

constexpr auto Sum = GridColumn::Footer::Sum;

} // namespace

namespace ShiftReports {

QString caption()
{
    return QStringLiteral("Cashier Report Query");
}

QString detailCaption()
{
    return QStringLiteral("Sales Detail");
}

int right()
{
    return Right::CashierReportQuery;
}

GridColumns columns()
{
    return {reportColumn("mData", "Date", 80),
            reportColumn("Danhao", "No.", 120),
            reportColumn("UserName", "Cashier", 100),
            reportColumn("xiaoshouNum", "Sales Qty", 70),
            reportColumn("xiaoshouAmt", "Sale Total", 80, "#.00", Sum),
            reportColumn("tuihuoNum", "Return Qty", 70),
            reportColumn("tuihuoAmt", "Return Total", 80, "#.00", Sum),
            reportColumn("daoban", "Work Section", 150),
            reportColumn("ZongAmt", "Total", 80, "#.00", Sum),
            reportColumn("mMemo", "Comments", 150)};
}

GridColumns detailColumns()
{
    return {reportColumn("saledate", "SaleDate", 80),
            reportColumn("barcode", "Barcode", 150),
            reportColumn("goodsname", "Produce name", 150),
            reportColumn("number", "Quantity", 70),
            reportColumn("saleprice", "Retail Price", 80),
            reportColumn("allprice", "Total", 80, "#.00", Sum),
            reportColumn("Memo", "Remark", 100)};
}

Statement handovers(const ReportPeriod &period)
{
    // A handover is told apart by its number and the first sale line of its shift.
    const Statement handovers =
        Statement(kHandovers)
            .ordered({{QStringLiteral("mData")},
                      {QStringLiteral("UserId"), false, true},
                      {QStringLiteral("daoban"), false, true},
                      {QStringLiteral("Danhao"), false, true},
                      {QStringLiteral("Sale_StId"), false, true}},
                     {QStringLiteral("Danhao"), QStringLiteral("Sale_StId")});
    return withPeriod(handovers, QStringLiteral("J.mData"), period);
}

Statement lines(const ShiftLines &shift)
{
    return Statement(kLines, {{QStringLiteral(":first"), shift.firstId},
                              {QStringLiteral(":last"), shift.lastId},
                              {QStringLiteral(":user"), shift.user}})
        .ordered({}, {QStringLiteral("id")});
}

QString noCurrentRowText()
{
    return QStringLiteral("Choose a handover in the list first.");
}

QString noStoredIdsText()
{
    return QStringLiteral("This handover has no stored sale lines to show.");
}

Result<ShiftLines> shiftOfRow(const QVariantMap &row)
{
    if (row.isEmpty())
        return fail(noCurrentRowText());
    auto value = [&row](const char *field) {
        for (auto it = row.cbegin(); it != row.cend(); ++it) {
            if (it.key().compare(QLatin1String(field), Qt::CaseInsensitive) == 0)
                return it.value();
        }
        return QVariant();
    };
    const QVariant first = value("Sale_StId");
    const QVariant last = value("Sale_EnId");
    if (first.isNull() || last.isNull())
        return fail(noStoredIdsText());
    return ShiftLines{first.toLongLong(), last.toLongLong(), value("UserId").toString()};
}

} // namespace ShiftReports
