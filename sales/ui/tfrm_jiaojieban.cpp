/*
 * Runs the handover window. The constructor fills the cashier box from the user list and leaves
 * the cashier and the section unchosen. query asks Handover for the chosen cashier's open shift
 * with the typed password, the section and now(), keeps the result and its already-printed flag,
 * and shows the sheet. A successful query also swaps the buttons' states, so later queries do
 * nothing and saving becomes possible. saveAndPrint stores the handover once, prints the copies
 * through PrintHandover, writes the sheet file and reports. now and PrintHandover are public and
 * set in the constructor, so either can be replaced.
 */
#include "sales/ui/tfrm_jiaojieban.h"

#include "core/tdm.h"
#include "core/ui/datebox.h"
#include "core/ui/fkeytable.h"
#include "core/ui/ui.h"
#include "core/users.h"
#include "sales/ui/receiptprinter.h"
#include "sales/ui/tfrm_jiaojiebanlisi.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFrm_jiaojieban::TFrm_jiaojieban(TDM &dm, Ui &ui, QWidget *parent)
    : QDialog(parent), m_dm(dm), m_ui(ui), m_handover(dm.MainConn(), dm.secrets.CipherKeyText)
{
    setObjectName(QStringLiteral("Frm_jiaojieban"));
    setWindowTitle(QStringLiteral("Cashier Report"));
    now = [] {
        return QDateTime::currentDateTime();
    };
    PrintHandover = [this](const QString &sheet) {
        return ReceiptPrinter(m_ui).PrintHandover(sheet);
    };
    buildUi();
    // Each user is shown by userName and keeps workerName as its data; cashier() hands that data
    // on.
    const auto users = Users(dm.MainConn(), dm.secrets.CipherKeyText).list();
    if (users.ok()) {
        for (const WorkerRow &row : users.value())
            m_cashierBox->addItem(row.userName, row.workerName);
    } else {
        m_ui.message(users.error(), {}, Ui::Icon::Critical);
    }
    // No cashier is preselected, so cashier() stays empty until one is picked.
    m_cashierBox->setCurrentIndex(-1);
}

void TFrm_jiaojieban::buildUi()
{
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    auto *form = new QFormLayout;
    m_cashierBox = new QComboBox(this);
    m_cashierBox->setObjectName(QStringLiteral("DBLookupComboBox1"));
    m_passwordEdit = new QLineEdit(this);
    m_passwordEdit->setObjectName(QStringLiteral("Edit1"));
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    m_dateEdit = new DateBox(nullptr, this);
    m_dateEdit->setObjectName(QStringLiteral("DateTimePicker1"));
    // The date box only shows today and cannot be changed; query takes its time from now(), not
    // from this box.
    m_dateEdit->setDate(QDate::currentDate());
    m_dateEdit->setEnabled(false);
    m_sectionBox = new QComboBox(this);
    m_sectionBox->setObjectName(QStringLiteral("ComboBox1"));
    m_sectionBox->addItems(Handover::workTimes());
    m_sectionBox->setCurrentIndex(-1);
    form->addRow(QStringLiteral("Cashier"), m_cashierBox);
    form->addRow(QStringLiteral("Password"), m_passwordEdit);
    form->addRow(QStringLiteral("Date"), m_dateEdit);
    form->addRow(QStringLiteral("Section"), m_sectionBox);
    top->addLayout(form);
    const QString queryCaption = QStringLiteral("F5-Query");
    const QString historyCaption = QStringLiteral("History");
    const QString saveCaption = QStringLiteral("F8-Save Print");
    const QString exitCaption = QStringLiteral("F12-Exit");
    auto *keys = new DialogKeys(*this, {{Qt::Key_F5, queryCaption, 0, false,
                                         [this] {
                                             query();
                                         }},
                                        {0, historyCaption, 0, false,
                                         [this] {
                                             history();
                                         }},
                                        {Qt::Key_F8, saveCaption, 0, false,
                                         [this] {
                                             saveAndPrint();
                                         }},
                                        {Qt::Key_F12, exitCaption, 0, false, [this] {
                                             reject();
                                         }}});
    m_queryButton = keys->button(queryCaption);
    m_queryButton->setObjectName(QStringLiteral("btnQuery"));
    m_historyButton = keys->button(historyCaption);
    m_historyButton->setObjectName(QStringLiteral("btnHistory"));
    top->addWidget(m_queryButton);
    top->addWidget(m_historyButton);
    layout->addLayout(top);

    auto *body = new QHBoxLayout;
    m_sheet = new QPlainTextEdit(this);
    m_sheet->setObjectName(QStringLiteral("Memo1"));
    m_sheet->setReadOnly(true);
    body->addWidget(m_sheet, 1);
    auto *right = new QVBoxLayout;
    m_saveButton = keys->button(saveCaption);
    m_saveButton->setObjectName(QStringLiteral("btnSave"));
    // Save stays disabled until a query succeeds.
    m_saveButton->setEnabled(false);
    m_exitButton = keys->button(exitCaption);
    m_exitButton->setObjectName(QStringLiteral("btnExit"));
    right->addWidget(m_saveButton);
    right->addWidget(m_exitButton);
    for (const char *text : {"Notce: Copy two", "You keep one, ", "the manager keep one"})
        right->addWidget(new QLabel(QString::fromLatin1(text), this));
    right->addStretch();
    body->addLayout(right);
    layout->addLayout(body);

    resize(560, 560);
}

QString TFrm_jiaojieban::cashier() const
{
    // Index -1 gives an empty string rather than the data of any item.
    return m_cashierBox->currentIndex() < 0 ? QString() : m_cashierBox->currentData().toString();
}

void TFrm_jiaojieban::query()
{
    // F5 comes here too, so the button's state decides: once a query has succeeded the button is
    // disabled and every later call returns at once.
    if (!m_queryButton->isEnabled())
        return;
    // Without a set short date format, "M/d/yyyy" is used; the time format adds " HH:mm:ss",
    // giving "M/d/yyyy HH:mm:ss".
    const QString dateFormat =
        m_dm.ShortDateFmt.isEmpty() ? QStringLiteral("M/d/yyyy") : m_dm.ShortDateFmt;
    bool already = false;
    auto found =
        m_handover.query(cashier(), m_passwordEdit->text(), m_sectionBox->currentText(), now(),
                         dateFormat, dateFormat + QStringLiteral(" HH:mm:ss"), already);
    // The flag is taken before the failure check, so it reflects the latest attempt even when that
    // attempt failed.
    m_alreadyPrinted = already;
    if (!found.ok()) {
        m_ui.message(found.error());
        return;
    }
    m_query = found.value();
    // A fresh result is marked unstored, so the next save stores it.
    m_stored = false;
    m_sheet->setPlainText(m_query->sheet.join(u'\n'));
    m_saveButton->setEnabled(true);
    m_queryButton->setEnabled(false);
}

void TFrm_jiaojieban::saveAndPrint()
{
    if (!m_saveButton->isEnabled() || !m_query)
        return;
    // A sheet already printed is refused before anything is stored or printed.
    if (m_alreadyPrinted) {
        m_ui.message(Handover::printRefusedText());
        return;
    }
    // storing records whether this call stores the handover; a later press prints again without
    // storing and without the saved message.
    const bool storing = !m_stored;
    if (storing) {
        // The sheet is only worth a signature once the handover is stored.
        if (const Status stored = m_handover.store(*m_query); !stored) {
            m_ui.message(stored.error(), {}, Ui::Icon::Critical);
            return;
        }
        m_stored = true;
    }
    const QString text = m_query->sheet.join(u'\n');
    int printed = 0;
    // Prints up to copies(), stopping at the first failure; printed counts the copies that
    // succeeded. With 2 copies and a failure on the second, printed ends at 1.
    for (; printed < Handover::copies(); ++printed) {
        if (const Status done = PrintHandover(text); !done) {
            m_ui.message(done.error(), {}, Ui::Icon::Warning);
            break;
        }
    }
    // The sheet file is written whatever happened to the printing.
    if (const Status kept = Handover::writeSheetFile(m_query->cashier, m_query->sheet); !kept)
        m_ui.message(kept.error(), {}, Ui::Icon::Warning);
    if (storing) {
        // The saved message carries the count printed and turns into a warning when fewer than
        // copies() came out.
        m_ui.message(Handover::savedText(printed), {},
                     printed < Handover::copies() ? Ui::Icon::Warning : Ui::Icon::Information);
    }
}

void TFrm_jiaojieban::history()
{
    // Opens the history of cashier(), which is empty when no cashier is picked.
    TFrm_jiaojiebanlisi window(cashier(), this);
    m_ui.runModal(window);
}

void TFrm_jiaojieban::reject()
{
    // F12, the exit button and every other route into reject ask first; only Yes closes the
    // window.
    if (m_ui.ask(QStringLiteral("Print is Ok? It will to invalid!"), QStringLiteral("Waring"),
                 Ui::Buttons::YesNo) == Ui::Answer::Yes)
        QDialog::reject();
}
