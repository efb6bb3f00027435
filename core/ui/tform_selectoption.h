#pragma once

// The date-range dialog of the lists and reports. The caller reads the public fields after the
// dialog closes; they stay as they are when it is cancelled. A start after the end is allowed.

#include <QDialog>
#include <QString>

class DateBox;
class QPushButton;

class TForm_selectOption : public QDialog
{
    Q_OBJECT

public:
    // shortDateFmt is a Qt date format ("M/d/yyyy"); the texts are written in it.
    explicit TForm_selectOption(const QString &shortDateFmt, QWidget *parent = nullptr);

    QString FromDateText;
    QString ToDateText;
    QString ModalOk; // "OK" once the user confirmed

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildUi();
    void okClicked();

    QString m_shortDateFmt;
    DateBox *m_fromDateEdit = nullptr;
    DateBox *m_toDateEdit = nullptr;
    QPushButton *m_okButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
    bool m_placed = false;
};
