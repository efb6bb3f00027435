/*
 * Builds two back-office windows: a points ranking list with find-by-number, find-by-name and
 * export commands, and a gift window where a card's points are queried and spent. In the gift
 * window the card box and buttons drive PointGifts: queryPoints shows the account, giveGift asks
 * for an offer, confirms it, books it and then queries again so the shown balance follows the
 * booking. The needed points and goods boxes start from stored options when the window is built
 * and are written back when it closes.
 */
#include "backoffice/ui/tfrm_memberjifen.h"

#include "core/optionkeys.h"
#include "core/rights.h"
#include "core/ui/busyguard.h"
#include "core/ui/shopgrid.h"
#include "core/ui/ui.h"

#include <QDateTime>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

Tfrm_memberjifen::Tfrm_memberjifen(Ui &ui, const QSqlDatabase &db, const QString &loginUser,
                                   QWidget *parent)
    : TListWindow(ui, db, loginUser, Points::rankingList(), parent)
{
    setObjectName(QStringLiteral("frm_memberjifen"));
    setWindowState(Qt::WindowMaximized);
    // Each command pairs a key, a caption, a right, a flag and its handler; only F8 names a right
    // (Right::ListExport), the others give 0.
    setCommands({{Qt::Key_F6, QStringLiteral("F6-Find MemberNO"), 0, false,
                  [this] {
                      findNumber();
                  }},
                 {Qt::Key_F7, QStringLiteral("F7-Find Name"), 0, false,
                  [this] {
                      findName();
                  }},
                 {Qt::Key_F8, QStringLiteral("F8-ExportExcel"), Right::ListExport, false,
                  [this] {
                      exportGrid();
                  }},
                 {Qt::Key_F12, QStringLiteral("F12-Exit"), 0, false, [this] {
                      reject();
                  }}});
}

bool Tfrm_memberjifen::openWindow()
{
    return openList();
}

void Tfrm_memberjifen::findNumber()
{
    // Asks for a number and searches the list on its CtMemberNO field; findName below differs only
    // in its texts and the CtName field.
    findByPrompt(QStringLiteral("Find MemberNO"), QStringLiteral("Input MemberNO"),
                 QStringLiteral("CtMemberNO"), QStringLiteral("Not found"));
}

void Tfrm_memberjifen::findName()
{
    findByPrompt(QStringLiteral("Find Member Name"), QStringLiteral("Input member name"),
                 QStringLiteral("CtName"), QStringLiteral("not found"));
}

TFrm_JifenZengsong::TFrm_JifenZengsong(Ui &ui, const QSqlDatabase &db, QWidget *parent)
    : TFrm_Base(ui, parent), m_db(db), m_gifts(db)
{
    setObjectName(QStringLiteral("Frm_JifenZengsong"));
    setWindowTitle(QStringLiteral("Gifts"));
    setSizeable();
    setWindowState(Qt::WindowMaximized);
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    layout->addLayout(form);
    m_cardEdit = new QLineEdit(this);
    m_cardEdit->setObjectName(QStringLiteral("edtMemberNo"));
    // Both boxes start from the stored option text, and done writes them back, so each opening
    // shows what the last closing held.
    m_needEdit = new QLineEdit(readOptionText(Opt::ZengSongDianshu), this);
    m_needEdit->setObjectName(QStringLiteral("edtNeedPoint"));
    m_goodsEdit = new QLineEdit(readOptionText(Opt::ZengsongWupin), this);
    m_goodsEdit->setObjectName(QStringLiteral("edtGoods"));
    form->addRow(QStringLiteral("MemberNo."), m_cardEdit);
    form->addRow(QStringLiteral("Need point"), m_needEdit);
    form->addRow(QStringLiteral("Goods"), m_goodsEdit);
    auto *buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    m_queryButton = new QPushButton(QStringLiteral("Query"), this);
    m_giftButton = new QPushButton(QStringLiteral("Gifts go"), this);
    // Neither button can become the default, so Enter in the card box runs only the returnPressed
    // connection below and never also clicks a button.
    m_queryButton->setAutoDefault(false);
    m_giftButton->setAutoDefault(false);
    buttons->addWidget(m_queryButton);
    buttons->addWidget(m_giftButton);
    m_usableLabel = new QLabel(QStringLiteral("Usable point"), this);
    m_stateLabel = new QLabel(QStringLiteral("State"), this);
    // Room for the longest texts the labels take, so a changed text is never cut.
    m_usableLabel->setMinimumWidth(
        m_usableLabel->fontMetrics().horizontalAdvance(Points::usableText(9999999)) + 8);
    m_stateLabel->setMinimumWidth(
        m_stateLabel->fontMetrics().horizontalAdvance(Points::notEnoughState()) + 8);
    buttons->addWidget(m_usableLabel);
    buttons->addWidget(m_stateLabel);
    buttons->addStretch();
    m_accountText = new QPlainTextEdit(this);
    m_accountText->setReadOnly(true);
    // Stretch factor 1 gives the account text all spare height.
    layout->addWidget(m_accountText, 1);
    connect(m_queryButton, &QPushButton::clicked, this, [this] { queryPoints(); });
    connect(m_giftButton, &QPushButton::clicked, this, [this] { giveGift(); });
    connect(m_cardEdit, &QLineEdit::returnPressed, this, [this] { queryPoints(); });
}

void TFrm_JifenZengsong::queryPoints()
{
    // Cleared first so a failed query shows no old account; the usable label keeps its old text on
    // failure.
    m_accountText->clear();
    auto account = m_gifts.query(m_cardEdit->text());
    if (!account.ok()) {
        ui().message(account.error(), {}, Ui::Icon::Critical);
        return;
    }
    m_usableLabel->setText(Points::usableText(account.value().usable()));
    m_accountText->setPlainText(Points::accountText(account.value()));
}

void TFrm_JifenZengsong::giveGift()
{
    auto offer = m_gifts.offer(m_cardEdit->text(), m_needEdit->text());
    // The field may name another card than the last query: show what the gift is weighed on.
    m_usableLabel->setText(Points::usableText(m_gifts.last().usable()));
    m_accountText->setPlainText(Points::accountText(m_gifts.last()));
    // Only a Refused offer turns the state label red with the not-enough text; any other failure
    // shows just its message and leaves the label as it was.
    if (!offer.ok()) {
        if (offer.kind() == ErrorKind::Refused) {
            m_stateLabel->setText(Points::notEnoughState());
            m_stateLabel->setStyleSheet(QStringLiteral("color: red"));
        }
        ui().message(offer.error());
        return;
    }
    // Nothing is booked unless the user confirms; the question names the offer's card and points,
    // not the box contents.
    if (!ui().confirm(Points::giftQuestion(offer.value().card, offer.value().points),
                      QStringLiteral("Warning")))
        return;
    // The booking takes the goods box text as it stands at this moment and the current time.
    const Status booked =
        m_gifts.book(offer.value(), m_goodsEdit->text(), QDateTime::currentDateTime());
    if (!booked.ok()) {
        ui().message(booked.error());
        return;
    }
    m_stateLabel->setText(Points::okState());
    m_stateLabel->setStyleSheet(QStringLiteral("color: green"));
    // Queried again so the account text and usable label show the balance after the booking.
    queryPoints();
}

void TFrm_JifenZengsong::done(int result)
{
    // Whatever the two boxes hold is what the next opening shows.
    Status written = writeOption(Opt::ZengSongDianshu, m_needEdit->text());
    // The goods option is written only if the points option was; a failure warns but the window
    // still closes.
    if (written.ok())
        written = writeOption(Opt::ZengsongWupin, m_goodsEdit->text());
    if (!written.ok())
        ui().message(written.error(), {}, Ui::Icon::Warning);
    TFrm_Base::done(result);
}
