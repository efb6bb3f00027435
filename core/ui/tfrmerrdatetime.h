#pragma once

// Shown when the clock stands before the newest sale: the user either types the code the dialog
// shows and goes on, or ends the program to correct the clock.

#include "core/ui/tfrm_base.h"

class QLabel;
class QLineEdit;
class QPushButton;

class TfrmErrDateTime : public TFrm_Base
{
    Q_OBJECT

public:
    // The result code of "&Exit system".
    static constexpr int ExitSystem = 2;
    static QString confirmationCode() { return QStringLiteral("40287720953018836"); }

    TfrmErrDateTime(Ui &ui, const QString &lastSaleDate, const QString &systemDate,
                    QWidget *parent = nullptr);

    QLineEdit *codeEdit() const { return m_codeEdit; }
    QPushButton *continueButton() const { return m_continueButton; }
    QPushButton *exitButton() const { return m_exitButton; }

    // Escape and the title bar cannot close it.
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void continueClicked();

    QLineEdit *m_codeEdit = nullptr;
    QPushButton *m_continueButton = nullptr;
    QPushButton *m_exitButton = nullptr;
    bool m_closing = false;
};
