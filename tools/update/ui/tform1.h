#pragma once

// The window of Harrowmend: a button that runs the upgrade, one that ends the program, and the
// memo that collects the lines of every run.

#include <QWidget>

class QPlainTextEdit;
class QPushButton;

class TForm1 : public QWidget
{
    Q_OBJECT

public:
    explicit TForm1(QWidget *parent = nullptr);

    QPushButton *beginButton() const { return m_beginButton; }
    QPlainTextEdit *memo() const { return m_memo; }

private:
    void buildUi();
    void runUpdate();

    QPushButton *m_beginButton = nullptr;
    QPushButton *m_exitButton = nullptr;
    QPlainTextEdit *m_memo = nullptr;
};
