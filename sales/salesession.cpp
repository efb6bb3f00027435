/*
 * Turns the cashier's actions on the sale screen into calls on the bill, its entry, the held bills
 * and a checkout. The entry is created by the first setOptions and only given new options
 * afterwards, so enter() does nothing before that. pay() builds a Checkout for each call, records
 * the tender figures and the receipt while the bill still holds the sale, then moves the bill on
 * to the next sale number. The injected clock `now` gives both the sale time and the day the
 * numbers belong to.
 */
#include "sales/salesession.h"

#include "core/helpers.h"
#include "sales/checkout.h"

SaleSession::SaleSession(const QSqlDatabase &db, const Session &session, const QString &screenSign)
    : m_db(db), m_session(session), m_heldBills(db, screenSign)
{
    // The default reads the system clock at each call, not once at construction.
    now = [] {
        return QDateTime::currentDateTime();
    };
}

SaleSession::~SaleSession() = default;

void SaleSession::setOptions(const PosOptions &options)
{
    m_options = options;
    m_bill.setOptions(m_options);
    if (!m_entry) {
        m_entry = std::make_unique<SaleEntry>(m_db, m_bill, m_options);
        // The session's chooseBarcode is read when a code is chosen, so a callback set after
        // setOptions is still used; with none set the answer is an empty string.
        m_entry->chooseBarcode = [this](const QString &code) {
            return chooseBarcode ? chooseBarcode(code) : QString();
        };
    } else {
        m_entry->setOptions(m_options);
    }
}

Status SaleSession::saveOnClose(int linkState)
{
    // The link state is put into the options first, so that saveOnClose writes it with them.
    m_options.lianwang = linkState;
    return m_options.saveOnClose();
}

EntryResult SaleSession::enter(const QString &text)
{
    if (!m_entry)
        return {};
    return m_entry->run(text);
}

QString SaleSession::salePrefix() const
{
    return SalePrefix(m_options.ComputerMark);
}

Result<QString> SaleSession::nextNumber()
{
    // On failure the bill keeps the number it had.
    auto number = NextSaleSeries(m_db, salePrefix(), now().date());
    if (!number)
        return number;
    m_bill.setSaleNumber(number.value());
    return number;
}

void SaleSession::entryChanged()
{
    // Only tendered and change are cleared; the due is already emptied by pay.
    m_figures.tendered.clear();
    m_figures.change.clear();
}

Status SaleSession::readyToPay() const
{
    if (m_bill.isEmpty())
        return fail(QStringLiteral("No Data!,please input Stock code and Enter"),
                    ErrorKind::InvalidInput);
    return {};
}

Money SaleSession::due() const
{
    // Rounded to the options' total decimals, so due() and dueText() always agree.
    return m_bill.exactTotal().rounded(m_options.totalDecimals());
}

QString SaleSession::dueText() const
{
    return due().toString(m_options.totalDecimals());
}

Result<PaidSale> SaleSession::pay(const Tender::Figures &figures, int payType,
                                  const QString &concessionText)
{
    SaleContext context;
    context.user = m_session.LoginUser;
    context.computerMark = m_options.ComputerMark;
    context.payType = payType;
    context.concessionText = concessionText;
    // Only the first successful pay of this session asks for the shift to be opened.
    context.openShift = !m_shiftOpened;
    context.now = now();
    Checkout checkout(m_db);
    checkout.link = link;
    auto posted = checkout.post(m_bill, context);
    if (!posted) {
        // Nothing was written: the bill stays, with its member and salesperson, to be tried
        // again.
        qWarning("%s:%d: %s", __FILE__, __LINE__, qPrintable(posted.error()));
        return fail(Checkout::failureMessage(posted), posted.kind());
    }
    // The number and the due total go onto the bill before the receipt is built, so the receipt
    // carries them; the receipt reads the bill's lines, so it comes before finishSale.
    m_shiftOpened = true;
    m_bill.setSaleNumber(posted->saleNumber);
    m_bill.setEdtTotal(figures.due);
    m_figures = figures;
    m_lastReceipt = receipt(posted->saleNumber);
    // The figures belong to the sale just taken; a preview of the next bill shows its own total.
    m_figures.due.clear();
    m_bill.finishSale();

    PaidSale paid{posted.value(), figures, {}, {}};
    m_bill.setLastSaleNumber(posted->saleNumber);
    // The number after the one just taken, without a second look into the day's sales.
    if (auto next = SaleSeriesAfter(posted->saleNumber, salePrefix());
        next && posted->saleDate == now().date()) {
        m_bill.setSaleNumber(next.value());
        paid.nextNumber = next.value();
    } else if (auto read = nextNumber(); read) {
        paid.nextNumber = read.value();
    } else {
        paid.numberError = read.error();
    }
    return paid;
}

ReceiptData SaleSession::receipt(const QString &saleNumber) const
{
    ReceiptData receipt;
    for (const BillLine &line : m_bill.lines()) {
        // A line total that does not parse counts as zero on the receipt.
        receipt.rows.append({line.description, line.quantity, line.price,
                             Money::parse(line.total).value_or(Money())});
        receipt.lineTaxes.append(line.LineTaxs);
    }
    receipt.saleNumber = saleNumber;
    receipt.taxNumber = m_options.tax.TaxNumber;
    receipt.user = m_session.LoginUser;
    // After pay the due is cleared, so a preview of the next bill falls back to the bill's
    // edtTotal.
    receipt.total = m_figures.due.isEmpty() ? m_bill.edtTotal() : m_figures.due;
    receipt.tendered = m_figures.tendered;
    receipt.change = m_figures.change;
    return receipt;
}

Result<QString> SaleSession::hold()
{
    if (m_bill.isEmpty())
        return fail(QStringLiteral("No Data"), ErrorKind::InvalidInput);
    auto held = m_heldBills.HoldBill(m_bill);
    if (!held) {
        qWarning("%s:%d: %s", __FILE__, __LINE__, qPrintable(held.error()));
        return fail(
            QStringLiteral("The bill was not held and stays on the screen.\n%1").arg(held.error()));
    }
    return held;
}

Status SaleSession::recall(const QString &number)
{
    return m_heldBills.RecallHeldBill(m_bill, number);
}

Status SaleSession::clear()
{
    // While the bill may not change, nothing is released or cleared.
    if (auto open = m_bill.changeable(); !open)
        return open;
    // The recalled bill stays held with the lines it had when it was last held.
    Status released = m_heldBills.releaseRecalledBill(m_bill);
    // The screen is cleared even when the release failed; that failure is returned afterwards.
    m_bill.clearScreen();
    return released;
}

Status SaleSession::release()
{
    return m_heldBills.releaseRecalledBill(m_bill);
}
