#include "reports/salelines.h"

#include "core/db/sql.h"
#include "core/helpers.h"
#include "reports/saleamounts.h"

#include <QLocale>

namespace {

// The lines, by category also with the item's stock: items without a stock row drop out then.
// The fields go in as %1.
// %1 the line's columns, %2 the join of its pack.
constexpr SqlStatement kLines{"sale lines",
                              "SELECT %1 FROM sale_table "
                              "JOIN base_table ON base_table.barcode = sale_table.barcode %2"};
constexpr SqlStatement kCategoryLines{"sale lines of a category",
                                      "SELECT %1, tmp2.Qty AS Qty FROM sale_table "
                                      "JOIN base_table ON base_table.barcode = sale_table.barcode "
                                      "%2 JOIN tmp2 ON tmp2.barcode = sale_table.barcode"};
constexpr SqlStatement kDeleteLine{"delete a sale line", "DELETE FROM sale_table WHERE id = :id"};

// A case's line shows as one case at the case's price, not as its six bottles at it; the stored
// quantity stays in the row for the deletion's log.
QString lineFields()
{
    const QString line = QStringLiteral("sale_table");
    const QString pack = QStringLiteral("shop_pack");
    return QStringLiteral("sale_table.*, %1 AS soldNumber, %2 AS Amt, "
                          "(%2) - sale_table.allprice AS zhekou")
        .arg(soldQuantityJoinedSql(line, pack), grossAmountJoinedSql(line, pack));
}

// The line's pack, looked up once for its three columns.
QString packJoin()
{
    return packJoinSql(QStringLiteral("sale_table"), QStringLiteral("base_table"),
                       QStringLiteral("shop_pack"));
}

// Only a chosen terminal narrows the lines. A parameter that may stand for "every terminal"
// (":CpterNo IN ('ALL', ComputerNo)") leaves PostgreSQL's generic plan, which a prepared statement
// gets after a few runs, unable to tell the two cases apart: it plans for neither well.
constexpr auto kTerminalCondition = "sale_table.ComputerNo = :CpterNo";

// The lines come in the order they were written: the first page of a period is read from the
// index on (saledate, id) however long the period.
Statement linesStatement(bool byCategory)
{
    const SqlStatement &lines = byCategory ? kCategoryLines : kLines;
    return Statement(lines.name, lines.statement().arg(lineFields(), packJoin()))
        .ordered({{QStringLiteral("saledate")}}, {QStringLiteral("id")});
}

QString plainNumber(double value)
{
    QLocale locale = QLocale::system();
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'g', 15);
}

// By category the grid carries the stock too: the columns from the time to the amount give it 30
// pixels each.
ListDeclaration lineList(bool byCategory)
{
    const int n = byCategory ? 30 : 0;
    ListDeclaration list{QString::fromUtf8(linesStatement(byCategory).name()),
                         byCategory ? QStringLiteral("Sales Details by Produces Report")
                                    : QStringLiteral("Sals Detail"),
                         0,
                         linesStatement(byCategory),
                         {
                             Column("saledate", "Sale Date").width(80),
                             Column("SaleTime", "SaleTime").width(80 - n),
                             Column("barcode", "Barcode").width(150 - n),
                             Column("goodsname", "Description").width(250 - n),
                             Column("soldNumber", "Quantity").width(60 - n).alignRight().sum(),
                             Column("saleprice", "Price").width(80 - n).format("#.00"),
                             Column("Amt", "Total").width(60 - n).format("#.00").sum(),
                             Column("Taxs", "Taxs").width(64 - n).alignRight().sum(),
                             Column("zhekou", "Discount").width(80 - n).format("#.00").sum(),
                             Column("allprice", "Acoumt").width(80 - n).format("#.00").sum(),
                             Column("SaleSeries", "SaleNo.").width(130),
                             Column("Memo", "Comments").width(100),
                         }};
    if (byCategory)
        list.columns << Column("Qty", "Quantity").width(100).alignRight();
    return list;
}

} // namespace

const ListDeclaration &saleLineList(bool byCategory)
{
    static const ListDeclaration all = lineList(false);
    static const ListDeclaration ofCategory = lineList(true);
    return byCategory ? ofCategory : all;
}

QString SaleLineFind::field(Column column)
{
    switch (column) {
    case Column::Barcode:
        return QStringLiteral("barcode");
    case Column::GoodsName:
        return QStringLiteral("goodsname");
    case Column::SaleSeries:
        return QStringLiteral("SaleSeries");
    }
    return QStringLiteral("barcode");
}

QString SaleLineQuery::terminalParameter() const
{
    return terminal.isEmpty() ? allTerminals() : terminal;
}

Statement SaleLineQuery::baseStatement() const
{
    Statement lines = saleLineList(categoryId.has_value()).statement;
    if (terminalParameter() != allTerminals())
        lines = lines.withCondition(QString::fromLatin1(kTerminalCondition),
                                    {{QStringLiteral(":CpterNo"), terminalParameter()}});
    if (categoryId)
        lines = lines.withCondition(QStringLiteral("base_table.ProKindId = :kind"),
                                    {{QStringLiteral(":kind"), *categoryId}});
    if (barcode)
        lines = lines.withCondition(QStringLiteral("sale_table.barcode = :barcode"),
                                    {{QStringLiteral(":barcode"), *barcode}});
    return withPeriod(lines, QStringLiteral("sale_table.saledate"), period);
}

Statement SaleLineQuery::statement() const
{
    Statement base = baseStatement();
    if (!find)
        return base;
    // Without regard to case on both engines, as SQLite's LIKE already is.
    return base.withCondition(
        QStringLiteral("lower(sale_table.%1) LIKE lower(:find) ESCAPE '\\'")
            .arg(SaleLineFind::field(find->column)),
        {{QStringLiteral(":find"),
          QStringLiteral("%") + Sql::likeEscape(find->text) + QStringLiteral("%")}});
}

QString deletedSaleLogLine(const SaleLineToDelete &line, const QString &shortDateFmt)
{
    return QStringLiteral("Delete-Barcode:") + line.barcode + QStringLiteral("-Name:") +
           line.goodsname + QStringLiteral("-RetailPrice:") + plainNumber(line.saleprice) +
           QStringLiteral("-Quantity:") + plainNumber(line.number) + QStringLiteral("-Date:") +
           line.saledate.toString(shortDateFmt);
}

Status DeleteSaleLine(const QSqlDatabase &db, const SaleLineToDelete &line,
                      const QString &shortDateFmt)
{
    auto deleted = Sql::run(db, kDeleteLine, {{QStringLiteral(":id"), line.id}});
    if (!deleted.ok())
        return fail(deleted);
    if (deleted.value() != 1)
        return Status::failure(QStringLiteral("The sale line is no longer there."));
    return AppendLog(deletedSaleLogFile(), deletedSaleLogLine(line, shortDateFmt));
}
