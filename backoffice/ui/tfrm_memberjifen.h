/*
 * Declares the points ranking list and the gift window. The gift window exposes its boxes and
 * labels through accessors, keeps a PointGifts built on its database for querying, offering and
 * booking, and overrides done so that closing stores the two option boxes.
 */
#pragma once

// The points ranking ("Member sorting") and the gifts window ("Gifts"), where points pay for
// a gift booked on the card shown.

#include "backoffice/points.h"
#include "core/office/tlistwindow.h"
#include "core/ui/tfrm_base.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class Tfrm_memberjifen : public TListWindow
{
    Q_OBJECT

public:
    Tfrm_memberjifen(Ui &ui, const QSqlDatabase &db, const QString &loginUser,
                     QWidget *parent = nullptr);

    bool openWindow();
    void findNumber();
    void findName();
};

// Its done override runs on every close, however the window is left.
class TFrm_JifenZengsong : public TFrm_Base
{
    Q_OBJECT

public:
    TFrm_JifenZengsong(Ui &ui, const QSqlDatabase &db, QWidget *parent = nullptr);

    QLineEdit *cardEdit() const { return m_cardEdit; }
    QLineEdit *needEdit() const { return m_needEdit; }
    QLabel *usableLabel() const { return m_usableLabel; }
    QLabel *stateLabel() const { return m_stateLabel; }
    QPlainTextEdit *accountText() const { return m_accountText; }

    // The same paths the Query and Gifts go buttons and Enter in the card box take.
    void queryPoints();
    void giveGift();

protected:
    void done(int result) override;

private:
    QSqlDatabase m_db;
    // Its last() account is what giveGift shows after an offer, even when the offer fails.
    PointGifts m_gifts;
    QLineEdit *m_cardEdit = nullptr;
    QLineEdit *m_needEdit = nullptr;
    QLineEdit *m_goodsEdit = nullptr;
    QLabel *m_usableLabel = nullptr;
    QLabel *m_stateLabel = nullptr;
    QPlainTextEdit *m_accountText = nullptr;
    QPushButton *m_queryButton = nullptr;
    QPushButton *m_giftButton = nullptr;
};
