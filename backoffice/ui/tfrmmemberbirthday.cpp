#include "backoffice/ui/tfrmmemberbirthday.h"

#include "core/dateformats.h"
#include "core/optionkeys.h"
#include "core/ui/ui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QList<Birthdays::Page> kPages{Birthdays::Page::Today, Birthdays::Page::Week,
                                    Birthdays::Page::TwoWeeks, Birthdays::Page::Month};

QList<RowsModel<Member>::ColumnDef> birthdayColumns()
{
    return {{QStringLiteral("MemberNO"),
             [](const Member &m) {
                 return m.CtMemberNO;
             }},
            {QStringLiteral("Name"),
             [](const Member &m) {
                 return m.CtName;
             }},
            {QStringLiteral("Sex"),
             [](const Member &m) {
                 return m.CtSex;
             }},
            {QStringLiteral("Birthday"),
             [](const Member &m) {
                 return DateFormats::text(m.CtAge);
             }},
            {QStringLiteral("Tel"),
             [](const Member &m) {
                 return m.CtTel;
             }},
            {QStringLiteral("HomeAddr"), [](const Member &m) {
                 return m.CtHomeAddr;
             }}};
}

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
    m_showBox = new QCheckBox(QStringLiteral("Show to longin"), this);
    top->addWidget(info);
    top->addWidget(exit);
    top->addWidget(m_showBox);
    top->addStretch();
    m_pages = new QTabWidget(this);
    layout->addWidget(m_pages, 1);
    for (Birthdays::Page page : kPages) {
        auto *model = new RowsModel<Member>(birthdayColumns(), this);
        auto *view = new QTableView(this);
        view->setModel(model);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setSelectionMode(QAbstractItemView::SingleSelection);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->horizontalHeader()->setStretchLastSection(true);
        m_pages->addTab(view, Birthdays::pageTitle(page));
        m_models << model;
        m_views << view;
    }
    connect(info, &QPushButton::clicked, this, [this] { showInfo(); });
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    m_showBox->setChecked(readOptionText(Opt::BirthDayWarning) != QLatin1String("1"));
    resize(860, 480);
}

void TFrmMemberBirthday::openLists(const QDateTime &now)
{
    for (qsizetype i = 0; i < kPages.size(); ++i) {
        auto members = Birthdays::list(m_db, kPages.at(i), now);
        if (!members.ok()) {
            ui().message(Birthdays::notFilledText() + QLatin1Char('\n') + members.error());
            return;
        }
        m_models.at(i)->setRows(members.value());
        m_views.at(i)->resizeColumnsToContents();
        // "&Show Info" right after opening shows the first member listed.
        if (!members.value().isEmpty())
            m_views.at(i)->selectRow(0);
    }
    m_views.at(m_pages->currentIndex())->setFocus();
}

const QList<Member> &TFrmMemberBirthday::members(Birthdays::Page page) const
{
    return m_models.at(kPages.indexOf(page))->rows();
}

void TFrmMemberBirthday::showInfo()
{
    const int page = m_pages->currentIndex();
    const QList<Member> &rows = m_models.at(page)->rows();
    const int row = m_views.at(page)->currentIndex().row();
    const Member member = row >= 0 && row < rows.size() ? rows.at(row) : Member{};
    TFrmMemberInfoLook card(ui(), member, this);
    ui().runModal(card);
}

void TFrmMemberBirthday::done(int result)
{
    (void)writeOption(Opt::BirthDayWarning,
                      m_showBox->isChecked() ? QStringLiteral("0") : QStringLiteral("1"));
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
    level->setCurrentIndex(
        member.CtLevel && *member.CtLevel >= 1 && *member.CtLevel <= 3 ? *member.CtLevel - 1 : -1);
    level->setEnabled(false);
    form->addRow(QStringLiteral("Type"), level);
    auto *active = new QCheckBox(QStringLiteral("Activation"), this);
    active->setChecked(member.CtActivate);
    active->setEnabled(false);
    form->addRow(QString(), active);
    auto *memo = new QPlainTextEdit(member.CtMemo, this);
    memo->setEnabled(false);
    form->addRow(QStringLiteral("Remark"), memo);
    auto *exit = new QPushButton(QStringLiteral("&Exit"), this);
    exit->setAutoDefault(false);
    layout->addWidget(exit);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
}
