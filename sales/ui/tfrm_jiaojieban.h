#pragma once

// The handover window ("Cashier Report"): a thin window over Handover. F5 queries the chosen
// cashier's open shift and fills the sheet; F8 stores the handover with the close of the shift,
// then prints the sheet twice on the receipt printer and keeps it in "<user number>.txt"; F12
// closes after asking.

#include "sales/handover.h"

#include <QDateTime>
#include <QDialog>

#include <functional>
#include <optional>

class QComboBox;
class DateBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TDM;
class Ui;

class TFrm_jiaojieban : public QDialog
{
    Q_OBJECT

public:
    TFrm_jiaojieban(TDM &dm, Ui &ui, QWidget *parent = nullptr);

    Handover &handover() { return m_handover; }
    // The clock of the query; tests fix it.
    std::function<QDateTime()> now;
    // Prints one copy of the sheet; tests may replace it.
    std::function<Status(const QString &sheet)> PrintHandover;

    void query();
    void saveAndPrint();
    void history();
    void reject() override;

    QComboBox *cashierBox() const { return m_cashierBox; }     // DBLookupComboBox1
    QLineEdit *passwordEdit() const { return m_passwordEdit; } // Edit1
    DateBox *dateEdit() const { return m_dateEdit; }           // DateTimePicker1
    QComboBox *sectionBox() const { return m_sectionBox; }     // ComboBox1
    QPushButton *queryButton() const { return m_queryButton; }
    QPushButton *historyButton() const { return m_historyButton; }
    QPlainTextEdit *sheet() const { return m_sheet; } // Memo1
    QPushButton *saveButton() const { return m_saveButton; }
    QPushButton *exitButton() const { return m_exitButton; }
    bool AlreadyPrinted() const { return m_alreadyPrinted; }

private:
    void buildUi();
    QString cashier() const;

    TDM &m_dm;
    Ui &m_ui;
    Handover m_handover;
    std::optional<HandoverQuery> m_query;
    bool m_alreadyPrinted = false;
    bool m_stored = false;
    QComboBox *m_cashierBox = nullptr;
    QLineEdit *m_passwordEdit = nullptr;
    DateBox *m_dateEdit = nullptr;
    QComboBox *m_sectionBox = nullptr;
    QPushButton *m_queryButton = nullptr;
    QPushButton *m_historyButton = nullptr;
    QPlainTextEdit *m_sheet = nullptr;
    QPushButton *m_saveButton = nullptr;
    QPushButton *m_exitButton = nullptr;
};
