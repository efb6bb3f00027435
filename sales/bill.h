#pragma once

// The bill in hand on the sale screen: its lines with their hidden values, the member,
// salesperson and discount state, the sale numbers and the three total boxes. The window only
// shows this state and forwards the cashier's actions; all arithmetic is here.
//
// Every amount of a line is a "0.00" text and each step reads the rounded text of the step
// before; only the bill total uses the configured decimals. Rows are 0-based in this interface
// except DeleteLine, which takes the line number shown in the "#" column.

#include "core/money.h"
#include "core/result.h"
#include "sales/posoptions.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

struct BillLine
{
    QString barcode; // "Stock Code"
    QString goodsname;
    QString unit;        // the item's unit, or the packing unit of an extra barcode
    QString description; // "Description": goodsname, four blanks, unit
    QString quantity;    // "Quantity", in the sold unit, kept as entered
    QString price;       // "Price Each", "0.00"
    QString total;       // "Line Total", "0.00"
    QString LineHuanSuan = QStringLiteral("1"); // base units per sold unit
    QString LineStockPrice;                     // cost price as text
    QString LineTaxs = QStringLiteral("0.00");  // line tax, "0.00"
    bool tax1 = false;
    bool tax2 = false;

    static QString describe(const QString &goodsname, const QString &unit);
};

// What a scan or pick supplies for a new line.
struct NewLine
{
    QString barcode;
    QString goodsname;
    QString unit;
    QString quantity = QStringLiteral("1");
    QString price; // unit price; must be a number
    QString LineHuanSuan = QStringLiteral("1");
    QString LineStockPrice;
    bool tax1 = false;
    bool tax2 = false;
    // A scale label's amount (types 1 and 3): replaces the computed line total.
    std::optional<QString> amount;
    // The member's level factor, used while a member is set; nullopt when it could not be read,
    // which keeps the total without it and reports memberPriceError.
    std::optional<Money> levelFactor;
};

// What a checkout wrote for a bill: its number and its rows in the order written.
struct PostedRow
{
    QString barcode;
    QString goodsname;
    QString number;
    QString saleprice;
    QString allprice;
    QString GuidSign;
};

struct PostedSale
{
    QString saleNumber;
    QList<PostedRow> rows; // in the order written; the concession row last when there is one
    QDate saleDate = {};   // the day the number counts in
};

struct AddedLine
{
    int row = -1;                  // 0-based row of the new line, now CurrentLine
    bool memberPriceError = false; // the window shows "Member Price error", title "Error"
};

class Bill
{
public:
    explicit Bill(const PosOptions &options = {});

    // Takes the tax, member discount and total-format settings: the screen reads them on show
    // and again after the options are saved. New lines follow them, and the total of the lines
    // on the bill is shown under them at once.
    void setOptions(const PosOptions &options);
    const PosOptions &options() const { return m_options; }

    const QList<BillLine> &lines() const { return m_lines; }
    int count() const { return int(m_lines.size()); }
    bool isEmpty() const { return m_lines.isEmpty(); }
    const BillLine &line(int row) const { return m_lines.at(row); }

    // 0-based row the edits act on; -1 when there is none.
    int CurrentLine() const { return m_currentLine; }
    // Ignored when row is not a row of the bill.
    void setCurrentLine(int row);

    // Builds a line from a scan: L = q x p x DiscountPercent / 100 (x HuiZKED when HuiZKCK is 1
    // and a member is set), x the level factor while a member is set, replaced by a scale
    // amount; then its tax and the bill total. The line is added whole or not at all: a value
    // that is not a number, a discount outside 0 to 100 percent, or amounts that would leave
    // Money's range leave the bill unchanged and give the error to show.
    Result<AddedLine> addLine(const NewLine &input);

    // A checkout whose commit was cut off while the server stayed out of reach leaves its sale
    // here: it may be stored or not, and only its GUIDs can tell. Until the next checkout of the
    // bill has looked it up, the lines stay as they were paid: line edits, a held bill's lines
    // and clearing the screen are refused with changeable()'s text.
    const PostedSale *unconfirmedSale() const { return m_unconfirmed ? &*m_unconfirmed : nullptr; }
    void setUnconfirmedSale(const PostedSale &sale) { m_unconfirmed = sale; }
    void clearUnconfirmedSale() { m_unconfirmed.reset(); }
    // Fails, with the text to show, while an unconfirmed sale waits to be looked up.
    Status changeable() const;

    // Puts a held bill's lines on the screen in place of the current ones; the last line becomes
    // current and the total is recomputed. Fails, changing nothing, when an amount is not a
    // number.
    Status restoreLines(const QList<BillLine> &lines);

    // Removes line number n (1-based); false when n is past the last line or the bill may not
    // change (see changeable()). The lines after it move up, CurrentLine moves up one row (stays
    // on the first, none when no line is left) and the total is recomputed; with no line left the
    // three boxes show zero.
    bool DeleteLine(int n);

    // Edits of CurrentLine. The line total becomes quantity x price (no discount, member factor
    // or scale amount again) and its tax T becomes T x p'/p for a new price, T x q'/q for a new
    // quantity (0 when the old value was 0).
    // Fail, changing nothing, without a current line, when the value is not a number (or the
    // line discount not a percent from 0 to 100), or when an amount would leave Money's range.
    Status editPrice(const QString &typedPrice);       // price dialog
    Status applyLineDiscount(const QString &percent);  // "/01" confirmed: p x d / 100
    Status editQuantity(const QString &typedQuantity); // quantity dialog; kept as typed

    // The sum of the line totals, plus their taxes when taxes go on top, before the rounding of
    // the total format: what the stored lines of the bill add up to.
    Money exactTotal() const;

    // addprice: sum of the line totals, plus their taxes when taxes go on top, written with
    // TotalFormat into edtTotal; zero with no lines.
    void addprice();

    // The boxes of the totals panel. edtSubTotal and edtTaxs show the line changed last.
    const QString &edtSubTotal() const { return m_edtSubTotal; }
    const QString &edtTaxs() const { return m_edtTaxs; }
    const QString &edtTotal() const { return m_edtTotal; }
    // The tender dialog writes the due of the finished sale back.
    void setEdtTotal(const QString &text) { m_edtTotal = text; }
    QString TotalFormat() const { return m_options.TotalFormat(); }

    // Member: BillMemberNo empty and BillMemberId 0 when none.
    void SetMember(const QString &cardNumber, int memberId);
    void clearMember(); // "/04"
    bool memberSet() const { return !m_memberNo.isEmpty(); }
    const QString &BillMemberNo() const { return m_memberNo; }
    int BillMemberId() const { return m_memberId; }

    // Salesperson, at most 20 characters (longer names are cut).
    void setSalesperson(const QString &name); // "/05"
    void clearSalesperson();                  // "/06"
    const QString &BillSalesperson() const { return m_salesperson; }

    // Discount state. DiscountPercent applies to each new line; it goes back to "100" after an
    // entry unless a bill ("/02") or locked ("/66") discount is on.
    const QString &DiscountPercent() const { return m_discountPercent; }
    bool BillDiscountOn() const { return m_billDiscountOn; }
    bool LockedDiscountOn() const { return m_lockedDiscountOn; }
    // "/02" confirmed with a percent; fails, changing nothing, when it is not a number from 0 to
    // 100.
    Status confirmBillDiscount(const QString &percent);
    // "/02" cancelled: the bill discount is off; DiscountPercent stays as it is for exactly one
    // more line, after which the locked discount's percent (or none) applies.
    void cancelBillDiscount();
    // "/66" confirmed: the percent stays across sales until a "/66" dialog is cancelled; fails,
    // changing nothing, when it is not a number from 0 to 100.
    Status confirmLockedDiscount(const QString &percent);
    // "/66" cancelled: the locked discount is off; DiscountPercent stays as it is for exactly
    // one more line, after which the bill discount's percent (or none) applies.
    void cancelLockedDiscount();
    // End of every entry, whether a line was added or the code was not found.
    void entryDone();

    // "/07" and the hold of a bill: lines, member, salesperson and RecalledBillNo are cleared
    // and a bill discount ends with its bill; the total boxes keep what they show. Callers ask
    // changeable() first: with an unconfirmed sale waiting the bill is left as it is.
    void clearScreen();
    // After a completed checkout: lines, member and salesperson cleared, a bill discount ends
    // (a locked one stays); RecalledBillNo is left for the closing of the recalled bill, and the
    // boxes keep the finished sale's totals.
    void finishSale();

    const QString &SaleNumber() const { return m_saleNumber; }
    void setSaleNumber(const QString &number) { m_saleNumber = number; }
    const QString &LastSaleNumber() const { return m_lastSaleNumber; }
    void setLastSaleNumber(const QString &number) { m_lastSaleNumber = number; }
    // Danhao of the held bill on the screen; empty when the bill was not recalled.
    const QString &RecalledBillNo() const { return m_recalledBillNo; }
    void setRecalledBillNo(const QString &number) { m_recalledBillNo = number; }

private:
    BillLine *current();
    // A line's share of the total; invalid when its texts are not numbers in range.
    Money lineAmount(const BillLine &line) const;
    Money totalOf(const QList<BillLine> &lines) const;
    // The bill's exact total with the line added (or put in place of row `replacing`); fails when
    // an amount of the bill would leave Money's range.
    Result<Money> admit(const BillLine &line, std::optional<int> replacing) const;
    void retax(BillLine &line, Money oldBase, Money newBase) const;
    void showLineTotals(const BillLine &line);
    void clearLines();
    void endBillDiscount();

    PosOptions m_options;
    QList<BillLine> m_lines;
    // The lines' sum while they stay as they are, so a scan does not add up the whole bill again.
    mutable std::optional<Money> m_exactTotal;
    int m_currentLine = -1;
    QString m_memberNo;
    int m_memberId = 0;
    QString m_salesperson;
    QString m_discountPercent = QStringLiteral("100");
    bool m_billDiscountOn = false;
    bool m_lockedDiscountOn = false;
    // Both discounts write DiscountPercent; each keeps its own percent so that ending one gives
    // the other's back rather than leaving a stale value for the next customer.
    QString m_billPercent;
    QString m_lockedPercent;
    QString m_saleNumber;
    QString m_lastSaleNumber;
    QString m_recalledBillNo;
    QString m_edtSubTotal;
    QString m_edtTaxs;
    QString m_edtTotal;
    std::optional<PostedSale> m_unconfirmed;
};
