/*
 * Records a sale return as one negative row of sale_table. lookUp and CheckReturnMember keep the
 * found item and member in the object, and save uses them only while the entry still matches. save
 * validates the figures, negates quantity, price, total and tax, writes the row, and returns the
 * journal lines. The constructor sets newGuid and now, and both can be replaced afterwards.
 */
#include "sales/salereturn.h"

#include "core/db/sql.h"
#include "core/goods/goodslookup.h"
#include "sales/bill.h"
#include "sales/taxes.h"

#include <QUuid>

namespace {

// Looks up the member's Auid by card number, bound as a parameter.
constexpr SqlStatement kFindMember{"the returning member",
                                   R"(SELECT Auid FROM CtMember WHERE CtMemberNO = :No1)"};
// Every returned line is written with Memo 'SaleReturn' and ShangZhuan 1; the amounts arrive
// already negated.
constexpr SqlStatement kInsertReturn{
    "the returned line", R"(INSERT INTO sale_table (barcode, goodsname, number, saleprice,
    allprice, Taxs, saledate, SaleTime, Memo, PresonSale, jinshouren, MemberId, GuidSign,
    ShangZhuan, ComputerNo, SaleSeries)
    VALUES (:barcode, :goodsname, :number, :saleprice, :allprice, :taxs, :saledate, :saletime,
    'SaleReturn', :user, :jinshouren, :member, :guid, 1, :computer, :series))"};

// The sizes of the sale_table columns the boxes fill; SQLite would store longer texts whole.
constexpr int kGoodsnameSize = 64;
constexpr int kSalespersonSize = 20;
constexpr int kSaleSeriesSize = 200;

// An empty text is stored as a NULL of string type, and a longer text is cut to the column size. A
// 25-character salesperson keeps its first 20 characters.
QVariant textOrNull(const QString &text, int size)
{
    return text.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(text.left(size));
}

struct Figures
{
    Money quantity;
    Money price;
    std::optional<Money> unitTax; // none when the tax box is empty
};

Result<Figures> figuresOf(const ReturnEntry &entry)
{
    const auto quantity = Money::parse(entry.quantity.trimmed());
    const auto price = Money::parse(entry.price.trimmed());
    // Both boxes must parse. A price only has to be a number, so a price of 0 passes.
    if (!quantity || !price)
        return fail(SaleReturns::notANumberText(), ErrorKind::InvalidInput);
    // A quantity of 0 or below is refused as invalid input.
    if (*quantity <= Money())
        return fail(SaleReturns::notAboveZeroText(), ErrorKind::InvalidInput);
    Figures figures{*quantity, *price, std::nullopt};
    // A blank tax box means no tax at all, stored as NULL in Taxs, which differs from a tax of 0.
    if (!entry.tax.trimmed().isEmpty()) {
        const auto tax = Money::parse(entry.tax.trimmed());
        // Not the quantity box's fault: a plain failure, so the window leaves that box alone.
        if (!tax)
            return fail(QStringLiteral("The tax %1 is not a number.").arg(entry.tax));
        figures.unitTax = *tax;
    }
    return figures;
}

} // namespace

SaleReturns::SaleReturns(const QSqlDatabase &db, QString user, QString computerMark,
                         TaxSettings tax)
    : m_db(db), m_user(std::move(user)), m_computerMark(std::move(computerMark)),
      m_tax(std::move(tax))
{
    newGuid = [] {
        // Each call gives a fresh UUID, braced and upper-cased, for GuidSign.
        return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
    };
    now = [] {
        return QDateTime::currentDateTime();
    };
}

Result<std::optional<ReturnItem>> SaleReturns::lookUp(const QString &barcodeText)
{
    // Cleared first, so a failed or empty lookup leaves nothing for save to use.
    m_item.reset();
    m_lookedUp.clear();
    const auto found = GoodsLookup(m_db).findByBarcode(barcodeText);
    if (!found.ok())
        return fail(found);
    if (!found.value())
        return std::optional<ReturnItem>();
    const GoodsItem &goods = *found.value();
    m_item =
        ReturnItem{goods.barcode, goods.goodsname, goods.unit, goods.price, goods.Tax1, goods.Tax2};
    // The trimmed box text is what isLookedUp later compares the entry with.
    m_lookedUp = barcodeText.trimmed();
    return m_item;
}

bool SaleReturns::isLookedUp(const QString &barcodeText) const
{
    return m_item.has_value() && barcodeText.trimmed() == m_lookedUp;
}

QString SaleReturns::unitTaxText(const ReturnItem &item, Money price) const
{
    // The tax text for the given price from the item's two tax rates and the till's tax settings.
    return computeLineTax(price, item.Tax1, item.Tax2, m_tax).taxs;
}

Result<ReturnMemberCheck> SaleReturns::CheckReturnMember(const QString &memberNo)
{
    // Cleared before the query, so a failed query or a missing card leaves no member for the next
    // save.
    m_memberId.clear();
    m_memberNo.clear();
    auto found = Sql::scalar(m_db, kFindMember, {{":No1", memberNo}});
    if (!found.ok())
        return fail(found);
    ReturnMemberCheck check;
    // A NULL scalar means no row matched the number.
    check.found = !found.value().isNull();
    if (check.found) {
        m_memberId = found.value().toString();
        m_memberNo = memberNo;
        check.journal = QStringLiteral("MemberNo.:") + memberNo + QStringLiteral(" is right");
    } else {
        check.journal = QStringLiteral("MemberNo.:") + memberNo + QStringLiteral(" ,it not found!");
    }
    return check;
}

bool SaleReturns::canSave(const ReturnEntry &entry) const
{
    // Only checks that a barcode is typed and an item is held. Whether the two still match is
    // checked by save.
    return !entry.barcode.isEmpty() && m_item.has_value();
}

Status SaleReturns::checkEntry(const ReturnEntry &entry) const
{
    return Status::from(figuresOf(entry));
}

Result<QStringList> SaleReturns::save(const ReturnEntry &entry)
{
    // The member applies to this save only, and only to the card it was found for.
    const QString memberId = entry.memberNo == m_memberNo ? m_memberId : QString();
    // Cleared before any check, so even a refused save needs a new member check before the next
    // one.
    m_memberId.clear();
    m_memberNo.clear();
    if (!m_item)
        return fail(notFoundText());
    // An extra or variant barcode finds an item under its main barcode, so the box is compared
    // with what was looked up, not with the item's barcode.
    if (!isLookedUp(entry.barcode))
        return fail(notLookedUpText(entry.barcode.trimmed()), ErrorKind::Refused);
    const auto figures = figuresOf(entry);
    if (!figures.ok())
        return fail(figures);
    const Figures &f = figures.value();
    // For example, a quantity of 2 at 3.50 gives a total of 7.00, stored as -7.00.
    const Money total = f.quantity * f.price;
    // The refund gives back the tax the sale charged on as many units.
    const bool taxed = f.unitTax.has_value();
    // For example, a unit tax of 0.35 on 2 units gives 0.70, stored as -0.70.
    const Money tax = taxed ? f.unitTax.value_or(Money()) * f.quantity : Money();
    // A product beyond what Money can hold makes it invalid, so nothing is written.
    if (!total.isValid() || !tax.isValid())
        return fail(QStringLiteral("The amounts of the return are too large for the till."));

    const QDateTime moment = now();
    const auto written = Sql::run(
        m_db, kInsertReturn,
        {{":barcode", m_item->barcode},
         {":goodsname", BillLine::describe(m_item->goodsname, m_item->unit).left(kGoodsnameSize)},
         {":number", (-f.quantity).toDouble()},
         {":saleprice", (-f.price).toDouble()},
         {":allprice", (-total).toDouble()},
         {":taxs", taxed ? QVariant((-tax).toDouble()) : QVariant(QMetaType(QMetaType::Double))},
         {":saledate", sqlDate(moment.date())},
         {":saletime", moment.time().toString(QStringLiteral("HH:mm:ss"))},
         {":user", m_user},
         {":jinshouren", textOrNull(entry.salesperson, kSalespersonSize)},
         {":member",
          memberId.isEmpty() ? QVariant(QMetaType(QMetaType::Int)) : QVariant(memberId.toInt())},
         {":guid", newGuid()},
         {":computer", m_computerMark},
         {":series", textOrNull(entry.saleNumber, kSaleSeriesSize)}});
    if (!written.ok())
        return fail(written);

    // The journal echoes price, quantity, salesperson and card number as typed, with only the
    // total computed. The card number is printed even when no member was found for it.
    return QStringList{
        journalHeading(),
        QStringLiteral("Barcode:") + m_item->barcode,
        QStringLiteral("Produce:") + m_item->goodsname,
        QStringLiteral("Retail:") + entry.price + QStringLiteral("      Quantity") + entry.quantity,
        QStringLiteral("Total:") + total.toShortest(),
        QStringLiteral("-------------------------------------"),
        QStringLiteral("Salesperson:") + entry.salesperson,
        QStringLiteral("MemberNo.") + entry.memberNo,
    };
}
