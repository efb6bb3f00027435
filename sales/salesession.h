#pragma once

// One opening of the sale screen, without widgets: the bill in hand and its entry, the tender
// figures of the last sale, the checkout with the shift it opens, the held bills, the receipt of
// the last sale and the sale numbers. The window forwards the cashier's events and shows what
// they answer; every question to the cashier stays the window's. User-interface thread only, on
// the connection it is given.

#include "core/result.h"
#include "core/session.h"
#include "sales/bill.h"
#include "sales/heldbills.h"
#include "sales/posoptions.h"
#include "sales/receipt.h"
#include "sales/saleentry.h"
#include "sales/tender.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class HeadOfficeLink;

// What a paid sale leaves on the screen.
struct PaidSale
{
    PostedSale posted;
    // The total, tendered and change boxes of the finished sale.
    Tender::Figures figures;
    // The number the next sale takes, on the bill already; empty when it could not be read, with
    // the reason in numberError.
    QString nextNumber;
    QString numberError;
};

class SaleSession
{
public:
    // The sales are the logged-in user's of `session`, as it is at each sale; `screenSign` names
    // this opening for the held bills.
    SaleSession(const QSqlDatabase &db, const Session &session,
                const QString &screenSign = HeldBills::newScreenSign());
    ~SaleSession();

    // The clock of the checkout and of the day's sale numbers; tests fix it.
    std::function<QDateTime()> now;
    // While set and connected, the head office gets each paid sale's lines.
    HeadOfficeLink *link = nullptr;

    // The settings read when the screen is shown, and again after the options are saved: the
    // next line, the next total, the next number and the receipt follow them.
    void setOptions(const PosOptions &options);
    const PosOptions &options() const { return m_options; }
    // What the screen keeps for its next opening: the state of its head-office link.
    [[nodiscard]] Status saveOnClose(int linkState);

    Bill &bill() { return m_bill; }
    const Bill &bill() const { return m_bill; }
    HeldBills &heldBills() { return m_heldBills; }
    // The entry of confirmed codes, there once options are set.
    SaleEntry *entry() const { return m_entry.get(); }
    // Asked for an item whose Ypdm is 1 with the scanned code; see SaleEntry::chooseBarcode.
    std::function<QString(const QString &scanCode)> chooseBarcode;

    // A confirmed text that is no command word; nothing before options are set.
    EntryResult enter(const QString &text);

    // "SA" and the terminal mark: what every sale number of this till begins with.
    QString salePrefix() const;
    // Reads the next number of today and puts it on the bill.
    Result<QString> nextNumber();

    // The tendered and change of the last sale, cleared when the cashier types the next code.
    const Tender::Figures &tenderFigures() const { return m_figures; }
    void entryChanged();

    // Fails, with the text to show, when there is nothing to pay.
    Status readyToPay() const;
    // The amount the tender dialog asks for: the bill total in the total format.
    Money due() const;
    QString dueText() const;
    // Posts the bill with the confirmed tender. Paid: the screen is ready for the next sale and
    // the receipt of this one is lastReceipt(). Failed: nothing was written, the bill stays whole
    // (lines, member, salesperson), and the error is the text to show.
    Result<PaidSale> pay(const Tender::Figures &figures, int payType,
                         const QString &concessionText);
    // The cashier's shift was opened by a checkout of this opening.
    bool shiftOpened() const { return m_shiftOpened; }

    // The receipt of the bill in hand under the given number, with the figures of the last
    // tender; the receipt of the last paid sale, as it was printed.
    ReceiptData receipt(const QString &saleNumber) const;
    const std::optional<ReceiptData> &lastReceipt() const { return m_lastReceipt; }

    // Parks the bill and clears the screen; gives the held number. An empty bill fails with
    // ErrorKind::InvalidInput and "No Data"; a hold the database refuses leaves the bill as it
    // was and fails with the text to show.
    Result<QString> hold();
    // Puts a held bill on the screen in place of the bill there.
    Status recall(const QString &number);
    // "/07": the lines, member and salesperson go without anything being written; a recalled
    // bill waits in the held list again. Fails, changing nothing, while the bill may not change;
    // a failure to let the recalled bill go is given after the screen is cleared.
    Status clear();
    // The screen closes: another screen may take the recalled bill.
    Status release();

private:
    QSqlDatabase m_db;
    const Session &m_session;
    PosOptions m_options;
    Bill m_bill;
    HeldBills m_heldBills;
    std::unique_ptr<SaleEntry> m_entry;
    Tender::Figures m_figures;
    std::optional<ReceiptData> m_lastReceipt;
    bool m_shiftOpened = false;
};
