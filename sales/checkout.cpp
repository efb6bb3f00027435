#include "sales/checkout.h"

#include "core/db/sql.h"
#include "core/db/transaction.h"
#include "core/helpers.h"
#include "core/money.h"
#include "sales/headofficelink.h"
#include "sales/heldbills.h"

#include <QUuid>

namespace {

constexpr SqlStatement kOpenShift{
    "the open shift", R"(SELECT count(*) FROM AcrossWork WHERE Userid = :user AND ispass = 0)"};
constexpr SqlStatement kMaxSaleId{"the last sale line",
                                  R"(SELECT max(id) AS Maxid FROM sale_table)"};
// A cashier has one open shift: another counter that opened it first wins, and this one joins it.
constexpr SqlStatement kInsertShift{"the new shift",
                                    R"(INSERT INTO AcrossWork (SaleStartId, StDate, Userid, ispass)
    VALUES (:start, :now, :user, 0) ON CONFLICT DO NOTHING)"};
constexpr auto kInsertSale = R"(INSERT INTO sale_table (barcode, goodsname, number, saleprice,
    allprice, Taxs, saledate, SaleTime, Memo, PresonSale, jinshouren, MemberId, GuidSign,
    ShangZhuan, ComputerNo, SaleSeries, CashType, StockPrice)
    VALUES (:barcode, :goodsname, :number, :saleprice, :allprice, :taxs, :saledate, :saletime,
    :memo, :user, :jinshouren, :member, :guid, 1, :computer, :series, :cashtype, :stockprice))";
constexpr auto kCountGuids = R"(SELECT count(*) FROM sale_table WHERE GuidSign IN (%1))";

// One transaction stores a sale whole or not at all; a part of one is for a person to look into.
QString partlyStoredText(const PostedSale &sale, qsizetype found)
{
    return QStringLiteral("Only %1 of the %2 rows of sale %3 are in the database.")
        .arg(found)
        .arg(sale.rows.size())
        .arg(sale.saleNumber);
}

QVariant amount(const QString &text)
{
    const auto value = Money::parse(text.trimmed());
    return value ? QVariant(value->toDouble()) : QVariant(QMetaType(QMetaType::Double));
}

// The cashier's concession; none when the box is empty.
Result<std::optional<Money>> concessionOf(const QString &text)
{
    if (text.isEmpty())
        return std::optional<Money>();
    const std::optional<Money> concession = Money::parse(text.trimmed());
    if (!concession)
        return fail(QStringLiteral("The concession %1 is not a number.").arg(text));
    return concession;
}

// The quantity of a line in base units (its quantity times its unit's factor); none when either
// is not a number or their product is out of range.
std::optional<Money> baseQuantityOf(const BillLine &line)
{
    const auto quantity = Money::parse(line.quantity.trimmed());
    const auto factor = Money::parse(line.LineHuanSuan.trimmed());
    if (!quantity || !factor || !(*quantity * *factor).isValid())
        return std::nullopt;
    return *quantity * *factor;
}

} // namespace

QString SalePrefix(const QString &computerMark)
{
    return QStringLiteral("SA") + computerMark;
}

Checkout::Checkout(const QSqlDatabase &db) : m_db(db)
{
    newGuid = [] {
        return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
    };
    commitSale = [](Transaction &transaction) {
        return transaction.commit();
    };
}

Status Checkout::openShift(const QString &user, const QDateTime &now)
{
    auto open = Sql::scalar(m_db, kOpenShift, {{":user", user}});
    if (!open)
        return fail(open);
    if (open.value().toInt() > 0)
        return {};
    auto maxId = Sql::scalar(m_db, kMaxSaleId);
    if (!maxId)
        return fail(maxId);
    const qlonglong start = maxId.value().isNull() ? 1 : maxId.value().toLongLong() + 1;
    auto inserted = Sql::run(m_db, kInsertShift,
                             {{":start", start}, {":now", sqlDateTime(now)}, {":user", user}});
    if (!inserted.ok())
        return fail(inserted);
    return {};
}

Status Checkout::OpenShiftRecord(const QString &user, const QDateTime &now)
{
    Transaction transaction(m_db);
    if (auto begun = transaction.begun(); !begun)
        return begun;
    if (auto opened = openShift(user, now); !opened)
        return opened;
    return transaction.commit();
}

Result<PostedSale> Checkout::post(Bill &bill, const SaleContext &context)
{
    m_linkBatch = link && link->isConnected() ? link->beginBatch() : 0;
    auto posted = postSale(bill, context);
    if (m_linkBatch != 0) {
        // The sale is stored whatever the link does now: a failure to send only takes the link
        // down.
        if (posted.ok())
            link->SendQueuedRecords();
        else
            link->dropBatch(m_linkBatch);
        m_linkBatch = 0;
    }
    return posted;
}

Result<PostedSale> Checkout::postSale(Bill &bill, const SaleContext &context)
{
    if (const PostedSale *earlier = bill.unconfirmedSale()) {
        // The earlier payment of this bill may have been stored: writing the bill again before
        // knowing would sell it twice.
        auto found = storedRows(*earlier);
        if (!found.ok())
            return fail(found);
        if (found.value() == earlier->rows.size()) {
            const PostedSale sale = *earlier;
            bill.clearUnconfirmedSale();
            bill.setRecalledBillNo(QString());
            return sale;
        }
        if (found.value() != 0)
            return fail(partlyStoredText(*earlier, found.value()));
        bill.clearUnconfirmedSale();
    }
    std::optional<PostedSale> cutOff;
    auto written = writeSale(bill, context, cutOff);
    if (written)
        bill.setRecalledBillNo(QString());
    if (written || !cutOff)
        return written;
    auto found = storedRows(*cutOff);
    if (!found.ok()) {
        bill.setUnconfirmedSale(*cutOff);
        return fail(found);
    }
    if (found.value() == cutOff->rows.size()) {
        bill.setRecalledBillNo(QString());
        return *cutOff;
    }
    if (found.value() == 0)
        return fail(QStringLiteral("The connection to the database was lost before sale %1 was "
                                   "stored; nothing of it was written.")
                        .arg(cutOff->saleNumber),
                    ErrorKind::ConnectionLost);
    return fail(partlyStoredText(*cutOff, found.value()));
}

Result<qsizetype> Checkout::storedRows(const PostedSale &sale)
{
    if (sale.rows.isEmpty())
        return qsizetype(0);
    // The statement reopens the connection first; the sale's rows are all there or none is.
    QStringList placeholders;
    SqlValues values;
    for (qsizetype i = 0; i < sale.rows.size(); ++i) {
        placeholders << QStringLiteral(":g%1").arg(i);
        values.append({placeholders.last(), sale.rows[i].GuidSign});
    }
    auto stored = Sql::scalar(m_db, "the rows of the cut-off sale",
                              QString::fromUtf8(kCountGuids).arg(placeholders.join(u',')), values);
    if (!stored)
        return fail(unconfirmedText(sale.saleNumber), ErrorKind::ConnectionLost);
    return qsizetype(stored.value().toLongLong());
}

QString Checkout::unconfirmedText(const QString &saleNumber)
{
    return QStringLiteral("The connection to the database was lost while sale %1 was being "
                          "saved, and whether it was stored is not known yet. Pay again once the "
                          "database answers: the sale is looked up first and stored only if it "
                          "is not there.")
        .arg(saleNumber);
}

QString Checkout::failureMessage(const Result<PostedSale> &posted)
{
    // A lost connection is told in its own words: the cashier then knows to simply try again.
    if (posted.kind() == ErrorKind::ConnectionLost)
        return posted.error();
    return failureText();
}

Result<PostedSale> Checkout::writeSale(const Bill &bill, const SaleContext &context,
                                       std::optional<PostedSale> &cutOff)
{
    if (bill.isEmpty())
        return fail(QStringLiteral("No Data!,please input Stock code and Enter"));
    const auto concessionGiven = concessionOf(context.concessionText);
    if (!concessionGiven.ok())
        return fail(concessionGiven);
    const std::optional<Money> concession = concessionGiven.value();
    // The cashier collects the due shown, the lines' sum in the total format: what that rounding
    // took off or added goes into the concession row with the cashier's concession, so that the
    // stored rows of every sale add up to the money in the drawer.
    const Money exact = bill.exactTotal();
    const Money rounding = exact - exact.rounded(bill.options().totalDecimals());
    const Money concessionRow = -(concession.value_or(Money()) + rounding);
    if (!concessionRow.isValid())
        return fail(QStringLiteral("The amounts of the bill are too large for the till."));

    Transaction transaction(m_db);
    if (auto begun = transaction.begun(); !begun)
        return fail(begun);
    if (context.openShift) {
        if (auto opened = openShift(context.user, context.now); !opened)
            return fail(opened);
    }
    // Taken inside the transaction: a sale that is not written uses up no number.
    auto series = NextSaleSeries(m_db, SalePrefix(context.computerMark), context.now.date());
    if (!series)
        return fail(series);

    PostedSale sale;
    sale.saleNumber = series.value();
    sale.saleDate = context.now.date();
    const QVariant saleDate = sqlDate(context.now.date());
    const QString saleTime = context.now.time().toString(QStringLiteral("HH:mm:ss"));
    // A null text would be bound as NULL: a sale without a salesperson has the empty name.
    const QString salesperson =
        bill.BillSalesperson().isNull() ? QStringLiteral("") : bill.BillSalesperson();
    // Made once: the same text finds the same prepared statement for every line.
    static const QString insertSale = QString::fromUtf8(kInsertSale);
    // The amounts come as the values to store: a bill line's texts read once, the concession
    // row's as computed.
    const auto write = [&](const PostedRow &row, const QVariant &number, const QVariant &saleprice,
                           const QVariant &allprice, const QVariant &taxs, const QString &memo,
                           const QVariant &stockPrice) -> Status {
        auto done = Sql::run(m_db, "a sale line", insertSale,
                             {{QStringLiteral(":barcode"), row.barcode},
                              {QStringLiteral(":goodsname"), row.goodsname},
                              {QStringLiteral(":number"), number},
                              {QStringLiteral(":saleprice"), saleprice},
                              {QStringLiteral(":allprice"), allprice},
                              {QStringLiteral(":taxs"), taxs},
                              {QStringLiteral(":saledate"), saleDate},
                              {QStringLiteral(":saletime"), saleTime},
                              {QStringLiteral(":memo"), memo},
                              {QStringLiteral(":user"), context.user},
                              {QStringLiteral(":jinshouren"), salesperson},
                              {QStringLiteral(":member"), bill.BillMemberId()},
                              {QStringLiteral(":guid"), row.GuidSign},
                              {QStringLiteral(":computer"), context.computerMark},
                              {QStringLiteral(":series"), sale.saleNumber},
                              {QStringLiteral(":cashtype"), context.payType},
                              {QStringLiteral(":stockprice"), stockPrice}});
        return Status::from(done);
    };

    const QString retailSale = QStringLiteral("Retail Sale");
    for (const BillLine &line : bill.lines()) {
        const std::optional<Money> baseQuantity = baseQuantityOf(line);
        if (!baseQuantity)
            return fail(QStringLiteral("The quantity of %1 is not a number.").arg(line.barcode));
        PostedRow row{line.barcode, line.description, baseQuantity->toShortest(),
                      line.price,   line.total,       newGuid()};
        const double number = baseQuantity->toDouble();
        const QVariant price = amount(line.price);
        const QVariant total = amount(line.total);
        if (auto written = write(row, number, price, total, amount(line.LineTaxs), retailSale,
                                 amount(line.LineStockPrice));
            !written)
            return fail(written);
        sale.rows.append(row);
        if (m_linkBatch != 0)
            link->QueueSaleRecord(m_linkBatch,
                                  {line.barcode, line.description, number, context.user,
                                   price.toDouble(), total.toDouble(), retailSale, sale.saleDate,
                                   bill.BillMemberId(), salesperson, row.GuidSign});
    }
    if (concession || !rounding.isZero()) {
        const QString negative = concessionRow.toShortest();
        PostedRow row{QStringLiteral("0x00"),
                      QStringLiteral("Rounding(Discount)"),
                      QStringLiteral("1"),
                      negative,
                      negative,
                      newGuid()};
        const QVariant none{QMetaType(QMetaType::Double)};
        if (auto written = write(row, 1.0, concessionRow.toDouble(), concessionRow.toDouble(), none,
                                 QStringLiteral("Rounding"), none);
            !written)
            return fail(written);
        sale.rows.append(row);
    }
    // A recalled bill that is paid leaves the held list with the sale, or stays with it.
    if (auto closed = CloseRecalledBill(m_db, bill.RecalledBillNo()); !closed)
        return fail(closed);
    if (auto committed = commitSale(transaction); !committed) {
        // A commit cut off by a lost connection may or may not have reached the server.
        if (committed.kind() == ErrorKind::ConnectionLost)
            cutOff = sale;
        return fail(committed);
    }
    return sale;
}
