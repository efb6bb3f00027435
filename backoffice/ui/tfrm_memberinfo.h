#pragma once

// The member list ("Member") with its editor and the level rules window. Opening the list raises
// the levels that the members' sales have earned.

#include "backoffice/members.h"
#include "core/office/tlistwindow.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class DateBox;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;

class Tfrm_MemberInfo : public TListWindow
{
    Q_OBJECT

public:
    Tfrm_MemberInfo(Ui &ui, const QSqlDatabase &db, const QString &loginUser,
                    QWidget *parent = nullptr);

    // Opens the list, then raises levels (silently nothing without Right::MemberNew).
    bool openWindow();
    // What a command that needs members says on an empty list.
    static QString noDataText() { return QStringLiteral("No Data"); }

    void newMember();
    void modifyMember();
    void deleteMember();
    void findNumber();
    void findName();
    void importMembers();
    void showWithoutBirthday(bool without);

private:
    void reopen();

    bool m_withoutBirthday = false;
    QMenu *m_gridMenu = nullptr;
};

class TFrm_MemberEdit : public QDialog
{
    Q_OBJECT

public:
    // A new member when `member` is empty (Auid 0).
    TFrm_MemberEdit(Ui &ui, const QSqlDatabase &db, const Member &member,
                    QWidget *parent = nullptr);

    QLineEdit *cardEdit() const { return m_cardEdit; }
    QLineEdit *nameEdit() const { return m_nameEdit; }
    QLineEdit *sexEdit() const { return m_sexEdit; }
    DateBox *birthdayEdit() const { return m_birthdayEdit; }
    QLineEdit *addressEdit() const { return m_addressEdit; }
    QComboBox *levelBox() const { return m_levelBox; }
    QPlainTextEdit *memoEdit() const { return m_memoEdit; }
    QPushButton *saveButton() const { return m_saveButton; }
    QPushButton *modifyButton() const { return m_modifyButton; }
    int savedCount() const { return m_saved; }

    // Enter in the card box: the number is checked and the fields opened.
    void checkCard();
    void enableFields(bool enabled);
    void save();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildUi();
    void show(const Member &member);
    Member entered() const;

    Ui &m_ui;
    QSqlDatabase m_db;
    Member m_member;
    int m_saved = 0;
    QLineEdit *m_cardEdit = nullptr;
    QLineEdit *m_nameEdit = nullptr;
    QLineEdit *m_sexEdit = nullptr;
    DateBox *m_birthdayEdit = nullptr;
    QLineEdit *m_addressEdit = nullptr;
    QLineEdit *m_telEdit = nullptr;
    QComboBox *m_levelBox = nullptr;
    QCheckBox *m_activeBox = nullptr;
    QPlainTextEdit *m_memoEdit = nullptr;
    QString m_memoShown; // the remark before the last edit, which an edit past its length undoes
    QPushButton *m_saveButton = nullptr;
    QPushButton *m_exitButton = nullptr;
    QPushButton *m_modifyButton = nullptr;
};

class Tfrm_MemberRule : public QDialog
{
    Q_OBJECT

public:
    Tfrm_MemberRule(Ui &ui, const QSqlDatabase &db, QWidget *parent = nullptr);

    bool openWindow();
    QLineEdit *thresholdEdit(int level) const { return m_thresholds.value(level - 1); }
    QLineEdit *discountEdit(int level) const { return m_discounts.value(level - 1); }
    QPushButton *modifyButton() const { return m_modifyButton; }
    // "&Modify" opens the fields; "&Save" writes them.
    void modifyOrSave();

private:
    void setEditing(bool editing);
    void discountChanged(QLineEdit *edit);

    Ui &m_ui;
    QSqlDatabase m_db;
    bool m_editing = false;
    QList<QLineEdit *> m_thresholds;
    QList<QLineEdit *> m_discounts;
    QPushButton *m_modifyButton = nullptr;
    QPushButton *m_exitButton = nullptr;
};
