#pragma once

// The history of a cashier's handovers: the last shift sheet kept in "<user number>.txt".

#include <QDialog>

class QPlainTextEdit;

class TFrm_jiaojiebanlisi : public QDialog
{
    Q_OBJECT

public:
    TFrm_jiaojiebanlisi(const QString &userNo, QWidget *parent = nullptr);

    QPlainTextEdit *memo() const { return m_memo; } // Memo1

private:
    QPlainTextEdit *m_memo = nullptr;
};
