/*
 * Builds one tab per birthday range in kPages order, each with its own QueryModel and ShopGrid.
 * The model and grid sit at the same index in m_models and m_grids, and members() and showInfo use
 * that index to find the list of a page. The constructor sets up columns and captions; openLists
 * then runs the statements for a given moment. showInfo reads the current row's member by id into
 * a TFrmMemberInfoLook card, and done writes the show-at-login choice before closing.
 */
#include "backoffice/ui/tfrmmemberbirthday.h"

#include "core/dateformats.h"
#include "core/optionkeys.h"
#include "core/ui/keynavigation.h"
#include "core/ui/querymodel.h"
#include "core/ui/shopgrid.h"
#include "core/ui/ui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// This order is the tab order and the index into m_models and m_grids.
const QList<Birthdays::Page> kPages{Birthdays::Page::Today, Birthdays::Page::Week,
                                    Birthdays::Page::TwoWeeks, Birthdays::Page::Month};

} // namespace

TFrmMemberBirthday::TFrmMemberBirthday(Ui &ui, const QSqlDatabase &db, QWidget *parent)
    : TFrm_Base(ui, parent), m_db(db)
{
    setObjectName(QStringLiteral("FrmMemberBirthday"));
    setWindowTitle(QStringLiteral("Member birthday tips"));
    setSizeable();
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    layout->addLayout(top);
    auto *info = new QPushButton(QStringLiteral("&Show Info"), this);
    auto *exit = new QPushButton(QStringLiteral("&Exit"), this);
    info->setAutoDefault(false);
    exit->setAutoDefault(false);
    // Checked means the reminder is shown; the option stores the opposite.
    m_showBox = new QCheckBox(QStringLiteral("Show to longin"), this);
    top->addWidget(info);
    top->addWidget(exit);
    top->addWidget(m_showBox);
    top->addStretch();
    m_pages = new QTabWidget(this);
    addPageKeys(*m_pages);
    layout->addWidget(m_pages, 1);
    for (Birthdays::Page page : kPages) {
        // Only the columns and caption are used here; openLists sets the statements later with its
        // own time.
        const ListDeclaration list = Birthdays::pageList(m_db, page, QDateTime::currentDateTime());
        auto *model = new QueryModel(m_db, list.columns, this);
        reportPageFailures(*model, ui);
        auto *grid = new ShopGrid(this);
        grid->setPickerLook();
        grid->setModel(model);
        m_pages->addTab(grid, list.caption);
        m_models << model;
        m_grids << grid;
    }
    connect(info, &QPushButton::clicked, this, [this] { showInfo(); });
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    // The option holds "1" to stop showing at login, so any other text checks the box.
    m_showBox->setChecked(readOptionText(Opt::BirthDayWarning) != QLatin1String("1"));
    resize(860, 480);
}

void TFrmMemberBirthday::openLists(const QDateTime &now)
{
    // A failure ends the loop at that page, so the later pages stay unopened and the focus line
    // below is skipped.
    for (qsizetype i = 0; i < kPages.size(); ++i) {
        const Status opened =
            m_models.at(i)->setStatement(Birthdays::pageList(m_db, kPages.at(i), now).statement);
        if (!opened.ok()) {
            ui().message(Birthdays::notFilledText() + QLatin1Char('\n') + opened.error());
            return;
        }
        // "&Show Info" right after opening shows the first member listed.
        m_grids.at(i)->setCurrentRow(0);
    }
    // Focus goes to the grid of the page in front.
    m_grids.at(m_pages->currentIndex())->view()->setFocus();
}

QueryModel *TFrmMemberBirthday::members(Birthdays::Page page) const
{
    // The page must be one of kPages, since indexOf returns -1 for any other.
    return m_models.at(kPages.indexOf(page));
}

void TFrmMemberBirthday::showInfo()
{
    const int page = m_pages->currentIndex();
    const int row = m_grids.at(page)->currentRow();
    Member member;
    // With no valid current row the card opens empty on a default Member; a failed read shows the
    // error and opens no card.
    if (row >= 0 && row < m_models.at(page)->rowCount()) {
        // The list row supplies only the Auid; the card's fields come from Members::byId.
        auto read = Members::byId(
            m_db, m_models.at(page)->rawValue(row, QStringLiteral("Auid")).toLongLong());
        if (!read.ok()) {
            ui().message(read.error(), {}, Ui::Icon::Critical);
            return;
        }
        member = read.value();
    }
    TFrmMemberInfoLook card(ui(), member, this);
    ui().runModal(card);
}

void TFrmMemberBirthday::done(int result)
{
    // The box is saved inverted, checked as "0" and unchecked as "1", to match the constructor's
    // reading. A failed write is shown, and the window still closes.
    if (Status written =
            writeOption(Opt::BirthDayWarning,
                        m_showBox->isChecked() ? QStringLiteral("0") : QStringLiteral("1"));
        !written.ok())
        ui().message(written.error(), {}, Ui::Icon::Warning);
    TFrm_Base::done(result);
}

TFrmMemberInfoLook::TFrmMemberInfoLook(Ui &ui, const Member &member, QWidget *parent)
    : TFrm_Base(ui, parent)
{
    setObjectName(QStringLiteral("FrmMemberInfoLook"));
    setWindowTitle(QStringLiteral("Member info"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    layout->addLayout(form);
    // Each field is a disabled line edit, so the card cannot be changed.
    const auto field = [this, form](const char *label, const QString &text) {
        auto *edit = new QLineEdit(text, this);
        edit->setEnabled(false);
        form->addRow(QString::fromLatin1(label), edit);
    };
    field("MemberNO", member.CtMemberNO);
    field("Name", member.CtName);
    field("Sex", member.CtSex);
    field("Birthday", DateFormats::text(member.CtAge));
    field("HomeAddr", member.CtHomeAddr);
    field("Tel", member.CtTel);
    auto *level = new QComboBox(this);
    level->addItems(
        {QStringLiteral("金卡会员"), QStringLiteral("银卡会员"), QStringLiteral("普通会员")});
    // Levels 1 to 3 pick the first to third entry, so level 2 gives index 1; no level or any other
    // number leaves the box blank at -1.
    level->setCurrentIndex(
        member.CtLevel && *member.CtLevel >= 1 && *member.CtLevel <= 3 ? *member.CtLevel - 1 : -1);
    level->setEnabled(false);
    form->addRow(QStringLiteral("Type"), level);
    auto *active = new QCheckBox(QStringLiteral("Activation"), this);
    active->setChecked(member.CtActivate);
    active->setEnabled(false);
    // The empty label puts the check box in the field column with no text before it.
    form->addRow(QString(), active);
    auto *memo = new QPlainTextEdit(member.CtMemo, this);
    memo->setEnabled(false);
    form->addRow(QStringLiteral("Remark"), memo);
    auto *exit = new QPushButton(QStringLiteral("&Exit"), this);
    exit->setAutoDefault(false);
    layout->addWidget(exit);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
}
