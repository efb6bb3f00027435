#pragma once

// The birthday reminder ("Member birthday tips"): members whose birthday is today, within a week,
// two weeks and a month, and the read-only card of one of them ("Member info").

#include "backoffice/birthdays.h"
#include "core/ui/tfrm_base.h"

#include <QDateTime>

class QCheckBox;
class QPushButton;
class QTabWidget;
class QTableView;
class QueryModel;
class ShopGrid;

class TFrmMemberBirthday : public TFrm_Base
{
    Q_OBJECT

public:
    TFrmMemberBirthday(Ui &ui, const QSqlDatabase &db, QWidget *parent = nullptr);

    // Reads the four lists as of `now`; stops at the first that fails, with its message.
    void openLists(const QDateTime &now);
    QTabWidget *pages() const { return m_pages; }
    QCheckBox *showAtLoginBox() const { return m_showBox; }
    // The list of a page.
    QueryModel *members(Birthdays::Page page) const;
    // The card of the current row of the page in front.
    void showInfo();

protected:
    void done(int result) override;

private:
    QSqlDatabase m_db;
    QTabWidget *m_pages = nullptr;
    QCheckBox *m_showBox = nullptr;
    QList<QueryModel *> m_models;
    QList<ShopGrid *> m_grids;
};

class TFrmMemberInfoLook : public TFrm_Base
{
    Q_OBJECT

public:
    // An empty member shows an empty card.
    TFrmMemberInfoLook(Ui &ui, const Member &member, QWidget *parent = nullptr);
};
