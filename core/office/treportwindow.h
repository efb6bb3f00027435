#pragma once

// The base of the report windows: a list window with a bar of the period (first and last day,
// both included) and the terminal, the period shown in a date label as "Date:" + first day +
// " <--> " + last day in the user's short date format, and the print titled with the window
// caption, "  ," and the label's text. Subclasses build their statement for the period in
// reload().

#include "core/office/tlistwindow.h"

#include <QDate>

class QComboBox;
class DateBox;
class QHBoxLayout;
class QLabel;

class TReportWindow : public TListWindow
{
    Q_OBJECT

public:
    TReportWindow(Ui &ui, const QSqlDatabase &db, const QString &loginUser, GridColumns columns,
                  QWidget *parent = nullptr);
    TReportWindow(Ui &ui, const QSqlDatabase &db, const QString &loginUser,
                  const ListDeclaration &list, QWidget *parent = nullptr);

    QDate firstDay() const;
    QDate lastDay() const;
    // Sets the period (and the label) and reloads.
    void setPeriod(const QDate &first, const QDate &last);
    // The current month up to its last day, the period a report opens on.
    static QPair<QDate, QDate> monthOf(const QDate &day);
    // The terminal chosen, empty for all; the box holds "" and the given terminals.
    QString terminal() const;
    void setTerminals(const QStringList &terminals);

    QLabel *dateLabel() const { return m_dateLabel; }
    static QString dateLabelText(const QDate &first, const QDate &last, const QString &format);
    QString printTitle() const;
    // The print preview under printTitle() with 2 mm margins.
    void printReport();

protected:
    // Reopens the list for the period and terminal; the base does nothing.
    virtual void reload() {}
    DateBox *firstEdit() const { return m_firstEdit; }
    DateBox *lastEdit() const { return m_lastEdit; }
    QComboBox *terminalBox() const { return m_terminalBox; }
    // Puts the label "POS ID" just before the terminal box and `allButton` just after it, so
    // the box is seen to be the terminal's; gives the label.
    QLabel *placeTerminalControls(QWidget *allButton);

private:
    void buildBar();
    void updateLabel();

    DateBox *m_firstEdit = nullptr;
    DateBox *m_lastEdit = nullptr;
    QComboBox *m_terminalBox = nullptr;
    QLabel *m_dateLabel = nullptr;
    QHBoxLayout *m_bar = nullptr;
};
