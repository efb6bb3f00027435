#pragma once

// The number box of the sales counter: only digits and "." get in, whether typed, pasted or
// inserted; a "," (the decimal mark of a comma locale or keypad) gets in as ".". Backspace, Enter
// and the keys that move the cursor still work; every other character key is swallowed, so '+' and
// '*' never land in the box. Text set by the program is not checked (the keypad may hand over
// "1.2.3"; the dialog refuses it when it reads the number).

#include <QLineEdit>

class NumberEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit NumberEdit(QWidget *parent = nullptr);
    explicit NumberEdit(const QString &text, QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
