#pragma once

// The cashier's window: a thin window over the bill in hand (Bill) and the entry path
// (SaleEntry). It sees every key before the focused control, so '+' and '*' never reach the
// entry box, and dispatches command words, keys, buttons and the line menu.

#include "core/session.h"
#include "sales/bill.h"
#include "sales/commands.h"
#include "sales/poledisplay.h"
#include "sales/posoptions.h"
#include "sales/receipt.h"
#include "sales/saleentry.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>

class BillModel;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;
class QTimer;
class ReceiptPrinter;
class TDM;
class Ui;

class TPosForm : public QDialog
{
    Q_OBJECT

public:
    TPosForm(TDM &dm, Ui &ui, Session &session, QWidget *parent = nullptr);
    ~TPosForm() override;

    Bill &bill() { return m_bill; }
    const PosOptions &options() const { return m_options; }

    // True when the text is not a command word; otherwise runs the command.
    bool ExecuteCommand(const QString &text);
    // The entry of one confirmed text of the entry box (command words first).
    void enterText(const QString &text);
    bool DeleteLine(int n);
    void NextSaleNumber();
    void SetMember(const QString &cardNumber, int memberId);

    // The actions behind keys, buttons and the line menu.
    void priceEdit();
    void quantityEdit();
    void lineDiscount();
    void deleteLineDialog();
    void deleteSelectedLine();
    void memberCard();
    void itemFinder();
    void help();
    // oversaleExecute: tender, post the bill whole or not at all, receipt with drawer and cut.
    void checkout();
    void reprint();
    void openDrawer();
    void printerSettings();
    void toggleFullScreen();
    // Esc: asks first when the bill has lines.
    void closeAsking();

    PoleDisplay &display() { return m_display; }
    // The receipt of the last completed sale, as it was printed.
    const std::optional<ReceiptData> &lastReceipt() const { return m_lastReceipt; }
    const QString &receiptTemplate() const { return m_receiptTemplate; }

    QLineEdit *entryEdit() const { return m_entryEdit; }
    QTableView *lineList() const { return m_lineList; }
    BillModel *billModel() const { return m_model; }
    QLabel *label(const char *objectName) const;
    QLineEdit *totalBox(const char *objectName) const;
    QPushButton *button(const char *objectName) const;
    QMenu *lineMenu() const { return m_lineMenu; }

    // The time format of the clock: the short date format and the 24-hour time.
    QString clockFormat() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void buildUi();
    void buildTitlePanel(class QVBoxLayout *layout);
    void buildTotalsPanel(QVBoxLayout *layout);
    void buildEntryPanel(QVBoxLayout *layout);
    void buildLineMenu();
    bool handleKey(QObject *watched, class QKeyEvent *event);
    void prepareForSale();
    void refreshLines();
    void showTotals();
    void tick();
    void fitColumns();
    bool allowed(int code);
    bool needLines();
    void runCommand(PosCommand command);
    QString chooseBarcode(const QString &scanCode);
    void showError(const Status &status);
    ReceiptData receiptOfBill(const QString &saleNumber) const;
    void clearAfterSale();

    TDM &m_dm;
    Ui &m_ui;
    Session &m_session;
    PosOptions m_options;
    Bill m_bill;
    std::unique_ptr<SaleEntry> m_entry;
    BillModel *m_model = nullptr;

    QLineEdit *m_entryEdit = nullptr;
    QTableView *m_lineList = nullptr;
    QMenu *m_lineMenu = nullptr;
    QTimer *m_clock = nullptr;
    bool m_prepared = false;
    bool m_shiftOpened = false;
    PoleDisplay m_display;
    std::unique_ptr<ReceiptPrinter> m_printer;
    std::optional<ReceiptData> m_lastReceipt;
    QString m_receiptTemplate;
};
