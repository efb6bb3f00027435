#pragma once

// "Clear data": a button per clearing group, each behind the confirmation code, and the
// compaction of the database. The work is ClearData's; the window asks and reports.

#include <QDialog>
#include <QList>
#include <QSqlDatabase>

class QLabel;
class QPushButton;
class Ui;
struct ClearGroup;

class TForm_ClearData : public QDialog
{
    Q_OBJECT

public:
    TForm_ClearData(Ui &ui, const QSqlDatabase &db, QWidget *parent = nullptr);

    // The group buttons in the order of ClearData::groups().
    QPushButton *groupButton(int index) const { return m_groupButtons.value(index); }
    QPushButton *optimizeButton() const { return m_optimizeButton; }
    QPushButton *closeButton() const { return m_closeButton; }
    QLabel *note() const { return m_note; }

private:
    void buildUi();
    void clearGroup(const ClearGroup &group);
    void optimize();

    Ui &m_ui;
    QSqlDatabase m_db;
    QList<QPushButton *> m_groupButtons;
    QPushButton *m_optimizeButton = nullptr;
    QPushButton *m_closeButton = nullptr;
    QLabel *m_note = nullptr;
};
