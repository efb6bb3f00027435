#pragma once

// The cashier's window: a thin window over the sale in hand (SaleSession), which it shows and
// forwards the cashier's events to; the questions to the cashier are its own. It sees every key
// before the focused control, so '+' and '*' never reach the entry box. Its command words, keys,
// buttons and line menu all come from one table of actions.

#include "core/session.h"
#include "core/ui/keykeepingui.h"
#include "core/ui/typedahead.h"
#include "sales/poledisplay.h"
#include "sales/salesession.h"

#include <QDialog>
#include <QKeyCombination>

#include <array>
#include <memory>
#include <optional>
#include <span>

class BillModel;
class HeadOfficeLink;
class QLabel;
class QLineEdit;
class QKeyEvent;
class QMenu;
class QPushButton;
class QTableView;
class QTimer;
class ReceiptPrinter;
class TDM;

class TPosForm : public QDialog
{
    Q_OBJECT

public:
    TPosForm(TDM &dm, Ui &ui, Session &session, QWidget *parent = nullptr);
    ~TPosForm() override;

    SaleSession &sale() { return m_sale; }
    Bill &bill() { return m_sale.bill(); }
    const PosOptions &options() const { return m_sale.options(); }

    // True when the text is not a command word; otherwise runs the command's action. The word is
    // compared in upper case and whole: " /01" is no command.
    bool ExecuteCommand(const QString &text);
    // The entry of one confirmed text of the entry box (command words first).
    void enterText(const QString &text);
    bool DeleteLine(int n);
    void NextSaleNumber();
    void showSaleNumber(const QString &number);
    void SetMember(const QString &cardNumber, int memberId);

    // The actions behind command words, keys, buttons and the line menu. Each asks its own right,
    // so every way to it asks the same.
    void priceEdit();
    void quantityEdit();
    // "/01", "/02" and "/66": the discount dialog for the current line, the bill, or every bill
    // until it is cancelled.
    void lineDiscount();
    void billDiscount();
    void lockedDiscount();
    void deleteLineDialog();
    void deleteSelectedLine();
    void memberCard();
    void memberPrompt();
    void noMember();
    void salesperson();
    void noSalesperson();
    // "/07": the lines go without anything being written.
    void clearScreen();
    void itemFinder();
    void help();
    void lockScreen();
    void handover();
    void goOnline();
    void goOffline();
    // oversaleExecute: tender, post the bill whole or not at all, receipt with drawer and cut.
    void checkout();
    // HoldBill (F6) and RecallHeldBill (F7): park the bill, or bring a held one back through the
    // "Pop Data" list.
    void holdBill();
    void recallHeldBill();
    void reprint();
    void openDrawer();
    void printerSettings();
    // "/99", F11 and "F11-Return".
    void saleReturns();
    // "Set Tax": the options dialog on its taxes page, behind Right::Options. What it saved
    // applies from the next line on.
    void setTax();
    // Takes options read anew: the next line, the next total, the next sale number and the pole
    // display follow them. The link state stays this screen's own until it closes.
    void applyOptions(PosOptions options);
    void toggleFullScreen();
    // Esc: asks first when the bill has lines.
    void closeAsking();
    // "/CLOSE": asks nothing.
    void closeWithoutAsking();

    PoleDisplay &display() { return m_display; }
    HeldBills &heldBills() { return m_sale.heldBills(); }
    // The head-office link; made when the window is shown.
    HeadOfficeLink *link() const { return m_link.get(); }
    QTimer *linkTimer() const { return m_linkTimer; } // Timer1
    // The receipt of the last completed sale, as it was printed.
    const std::optional<ReceiptData> &lastReceipt() const { return m_sale.lastReceipt(); }

    QLineEdit *entryEdit() const { return m_entryEdit; }
    QTableView *lineList() const { return m_lineList; }
    BillModel *billModel() const { return m_model; }
    QLabel *saleNumberLabel() const { return m_saleNumberLabel; }   // lblDanHao
    QLabel *clockLabel() const { return m_clockLabel; }             // lblSystemTime
    QLabel *salespersonLabel() const { return m_salespersonLabel; } // JinshouLable
    QLabel *memberLabel() const { return m_memberLabel; }           // MemberNOLable
    QLabel *linkStateLabel() const { return m_linkStateLabel; }     // Label_lianwang
    QLabel *noticeLabel() const { return m_noticeLabel; }           // panel_tishi
    QLabel *hintLabel() const { return m_hintLabel; }               // HintLable
    QLabel *currentLineLabel() const { return m_currentLineLabel; } // lblCut
    QLabel *returnsLabel() const { return m_returnsLabel; }         // Label7
    QPushButton *setTaxButton() const { return m_setTaxButton; }    // Label5
    QLineEdit *subtotalBox() const { return m_subtotalBox; }        // edtSubTotal
    QLineEdit *taxesBox() const { return m_taxesBox; }              // edtTaxs
    QLineEdit *totalBox() const { return m_totalBox; }              // edtTotal
    QLineEdit *tenderedBox() const { return m_tenderedBox; }        // Edit5
    QLineEdit *changeBox() const { return m_changeBox; }            // Edit6
    enum class PosButton
    {
        Pay,      // SpeedButton1
        Price,    // SpeedButton7
        Discount, // SpeedButton2
        Delete,   // SpeedButton3
        Member,   // SpeedButton4
        Hold,     // SpeedButton5
        Recall,   // SpeedButton8
        Reprint,  // SpeedButton11
        Printer,  // SpeedButton12
        ItemList, // SpeedButton6
        Quantity, // SpeedButton9
        Count
    };
    QPushButton *button(PosButton role) const { return m_buttons[std::size_t(role)]; }

    // One thing the cashier can ask for, with every way to ask for it: a command word typed into
    // the entry box, keys, a button of the entry panel, an item of the line list's menu. A way
    // the action does not have stays empty.
    struct Button
    {
        PosButton role;
        const char *name;
        const char *caption;
        int row;
        int column;
    };
    struct Action
    {
        const char *word = nullptr;
        // Keys with the modifiers they need (others may be held too); Qt::Key_unknown: none.
        std::array<QKeyCombination, 2> keys{};
        // A typed character, whatever key gives it; it never reaches the entry box.
        char character = 0;
        // The key still does its usual work after the action.
        bool keyGoesOn = false;
        std::optional<Button> button = std::nullopt;
        const char *menuCaption = nullptr; // the line menu's items come in the table's order
        void (TPosForm::*run)() = nullptr;
    };
    static std::span<const Action> actions();
    // The action a key press asks for, or null.
    static const Action *actionOfKey(const QKeyEvent &event);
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
    // Runs a dialog the cashier asked for with a key or a command word; the keys typed on
    // meanwhile go to the dialog, in order.
    int runDialogAfterKey(QDialog &dialog) { return m_dialogs.run(dialog); }
    void prepareForSale();
    void refreshLines();
    void showTotals();
    void tick();
    void fitColumns();
    bool allowed(int code);
    bool needLines();
    // The discount dialog in the given mode: the percent typed when it was confirmed.
    std::optional<QString> askDiscount(int mode);
    void showLinkNotice();
    QString chooseBarcode(const QString &scanCode);
    void showError(const Status &status);
    void clearAfterSale();
    // True when the bill is empty or the cashier answers the question to close with Yes.
    bool cashierAgreesToClose();

    TDM &m_dm;
    // The windows this one opens get m_ui; this window's own boxes go through m_boxes, which
    // keeps the keys typed while one is up for the code box.
    Ui &m_ui;
    KeyKeepingUi m_boxes;
    Session &m_session;
    SaleSession m_sale;
    DialogAfterKey m_dialogs;
    BillModel *m_model = nullptr;

    QLineEdit *m_entryEdit = nullptr;
    QLabel *m_titleLabel = nullptr;
    QLabel *m_titleShadowLabel = nullptr;
    QLabel *m_saleNumberLabel = nullptr;
    QLabel *m_clockLabel = nullptr;
    QLabel *m_salespersonLabel = nullptr;
    QLabel *m_memberLabel = nullptr;
    QLabel *m_linkStateLabel = nullptr;
    QLabel *m_noticeLabel = nullptr;
    QLabel *m_entryCaptionLabel = nullptr;
    QLabel *m_hintLabel = nullptr;
    QLabel *m_currentLineLabel = nullptr;
    QPushButton *m_setTaxButton = nullptr;
    QLabel *m_returnsLabel = nullptr;
    QLineEdit *m_subtotalBox = nullptr;
    QLineEdit *m_taxesBox = nullptr;
    QLineEdit *m_totalBox = nullptr;
    QLineEdit *m_tenderedBox = nullptr;
    QLineEdit *m_changeBox = nullptr;
    std::array<QPushButton *, std::size_t(PosButton::Count)> m_buttons{};
    QTableView *m_lineList = nullptr;
    QMenu *m_lineMenu = nullptr;
    QTimer *m_clock = nullptr;
    bool m_prepared = false;
    bool m_closeAgreed = false; // the cashier has agreed (or was not asked) to close
    PoleDisplay m_display;
    std::unique_ptr<HeadOfficeLink> m_link;
    QString m_serverAddress;
    QTimer *m_linkTimer = nullptr;
    QTimer *m_noticeTimer = nullptr;
    std::unique_ptr<ReceiptPrinter> m_printer;
    QString m_receiptTemplate;
};
