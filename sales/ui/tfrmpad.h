#pragma once

// The on-screen keypad behind every "<<Pad" button of the sales counter. Its display only
// changes through its buttons and is not checked: several points can be typed, and the caller
// checks the number.

#include "core/ui/tfrm_base.h"

#include <QList>

class QLineEdit;
class QPushButton;

class TfrmPad : public TFrm_Base
{
    Q_OBJECT

public:
    explicit TfrmPad(Ui &ui, QWidget *parent = nullptr);

    bool Accepted = false;

    QString number() const;
    QLineEdit *numberEdit() const { return m_numberEdit; }
    // The digit and point buttons, in the order "7" ... "0", ".".
    const QList<QPushButton *> &keyButtons() const { return m_keyButtons; }
    QPushButton *deleteButton() const { return m_deleteButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }
    QPushButton *okButton() const { return m_okButton; }

private:
    void buildUi();
    void keyClicked(const QPushButton &button);
    void deleteClicked();

    QLineEdit *m_numberEdit = nullptr;
    QList<QPushButton *> m_keyButtons;
    QPushButton *m_deleteButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QPushButton *m_okButton = nullptr;
};

// Runs a keypad over parent and, when the user pressed "&OK", replaces target's text with what
// was keyed in. True when it did.
bool fillFromPad(Ui &ui, QLineEdit &target, QWidget *parent);
