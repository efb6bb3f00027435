/*
 * Builds the statements of the cashier handover report and of the sale lines behind one handover.
 * Both list declarations are built once as function statics. handovers() narrows the first to a
 * period by J.mData, and lines() binds one handover's id range and cashier to the second. A
 * handover row goes through shiftOfRow() to give the ShiftLines that lines() takes. The wording of
 * its two failures is also offered on its own.
 */
#include "reports/shiftreports.h"

#include "core/rights.h"

namespace {

// ZongAmt is the shift's net: the sales total less the returns total, so 500 sold and 30 returned
// give 470. The inner join drops handovers whose UserId matches no workername.
constexpr SqlStatement kHandovers{"shift handovers",
                                  R"(SELECT J.*, w.UserName, J.xiaoshouAmt - J.tuihuoAmt AS ZongAmt
    FROM JiaoJieban J JOIN worker_table w ON J.UserId = w.workername)"};

constexpr SqlStatement kLines{"shift lines", "SELECT * FROM sale_table"};
// Both ends are included: a handover with Sale_StId 100 and Sale_EnId 120 lists ids 100 to 120,
// and only the lines whose PresonSale is its user.
constexpr auto kShiftRange = "id >= :first AND id <= :last AND PresonSale = :user";

} // namespace

namespace ShiftReports {

const ListDeclaration &handoverList()
{
    // A handover is told apart by its number and the first sale line of its shift.
    static const ListDeclaration list{
        QStringLiteral("shift handovers"),
        QStringLiteral("Cashier Report Query"),
        Right::CashierReportQuery,
        Statement(kHandovers)
            .ordered({{QStringLiteral("mData")},
                      {QStringLiteral("UserId"), false, true},
                      {QStringLiteral("daoban"), false, true},
                      {QStringLiteral("Danhao"), false, true},
                      {QStringLiteral("Sale_StId"), false, true}},
                     {QStringLiteral("Danhao"), QStringLiteral("Sale_StId")}),
        {
            Column("mData", "Date").width(80),
            Column("Danhao", "No.").width(120),
            Column("UserName", "Cashier").width(100),
            Column("xiaoshouNum", "Sales Qty").width(70),
            Column("xiaoshouAmt", "Sale Total").width(80).format("#.00").sum(),
            Column("tuihuoNum", "Return Qty").width(70),
            Column("tuihuoAmt", "Return Total").width(80).format("#.00").sum(),
            Column("daoban", "Work Section").width(150),
            Column("ZongAmt", "Total").width(80).format("#.00").sum(),
            Column("mMemo", "Comments").width(150),
        }};
    return list;
}

const ListDeclaration &lineList()
{
    // This list has no period; lines() narrows it to one handover's range, and id alone orders its
    // pages.
    static const ListDeclaration list{
        QStringLiteral("shift lines"),
        QStringLiteral("Sales Detail"),
        0,
        Statement(kLines).ordered({}, {QStringLiteral("id")}),
        {
            Column("saledate", "SaleDate").width(80),
            Column("barcode", "Barcode").width(150),
            Column("goodsname", "Produce name").width(150),
            Column("number", "Quantity").width(70),
            Column("saleprice", "Retail Price").width(80),
            Column("allprice", "Total").width(80).format("#.00").sum(),
            Column("Memo", "Remark").width(100),
        }};
    return list;
}

Statement handovers(const ReportPeriod &period)
{
    return withPeriod(handoverList().statement, QStringLiteral("J.mData"), period);
}

Statement lines(const ShiftLines &shift)
{
    return lineList().statement.withCondition(QString::fromLatin1(kShiftRange),
                                              {{QStringLiteral(":first"), shift.firstId},
                                               {QStringLiteral(":last"), shift.lastId},
                                               {QStringLiteral(":user"), shift.user}});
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
    // Field names are matched without regard to case, so keys such as sale_stid or SALE_STID are
    // still found. A field that is absent gives a null QVariant.
    auto value = [&row](const char *field) {
        for (auto it = row.cbegin(); it != row.cend(); ++it) {
            if (it.key().compare(QLatin1String(field), Qt::CaseInsensitive) == 0)
                return it.value();
        }
        return QVariant();
    };
    const QVariant first = value("Sale_StId");
    const QVariant last = value("Sale_EnId");
    // Without this check, toLongLong() would turn a missing end into 0 and bind a range that the
    // handover never stored.
    if (first.isNull() || last.isNull())
        return fail(noStoredIdsText());
    // The user number is bound as text, to be compared with PresonSale.
    return ShiftLines{first.toLongLong(), last.toLongLong(), value("UserId").toString()};
}

} // namespace ShiftReports
