/*
 * The member list window, the member editor and the member-level rules dialog. `Tfrm_MemberInfo`
 * shows members, optionally only those without a birthday through the grid's context menu, and
 * raises levels once the list is open. It reopens after each edit, delete, import or refresh,
 * keeping the current row position where it still exists. `TFrm_MemberEdit` starts with only the
 * card field usable: Enter there checks the card and unlocks the rest, and saving a new member
 * clears the form for the next. `Tfrm_MemberRule` shows three level rows read-only until Modify,
 * which then becomes Save.
 */
#include "backoffice/ui/tfrm_memberinfo.h"

#include "core/rights.h"
#include "core/ui/busyguard.h"
#include "core/ui/datebox.h"
#include "core/ui/querymodel.h"
#include "core/ui/rightcheck.h"
#include "core/ui/shopgrid.h"
#include "core/ui/ui.h"
#include "core/ui/workprogress.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {

QString notFoundText()
{
    return QStringLiteral("Not found");
}

// The import's own refusals read as they are; anything else is an error of the import.
template <typename T> QString importFailure(const Result<T> &failed)
{
    // A `Refused` result is shown bare; every other kind of failure is shown with an "Error! "
    // prefix.
    if (failed.kind() == ErrorKind::Refused)
        return failed.error();
    return QStringLiteral("Error! ") + failed.error();
}

} // namespace

Tfrm_MemberInfo::Tfrm_MemberInfo(Ui &ui, const QSqlDatabase &db, const QString &loginUser,
                                 QWidget *parent)
    : TListWindow(ui, db, loginUser, Members::list(), parent)
{
    setObjectName(QStringLiteral("frm_MemberInfo"));
    setWindowState(Qt::WindowMaximized);
    setNoDataText(noDataText());
    setCommands({{Qt::Key_F2, QStringLiteral("F2-New"), Right::MemberNew, false,
                  [this] {
                      newMember();
                  }},
                 {Qt::Key_F3, QStringLiteral("F3-Modify"), Right::MemberModify, true,
                  [this] {
                      modifyMember();
                  }},
                 {Qt::Key_F4, QStringLiteral("F4-Delete"), Right::MemberDelete, true,
                  [this] {
                      deleteMember();
                  }},
                 {Qt::Key_F5, QStringLiteral("F5-Save"), 0, true,
                  [this] {
                      reopen();
                  }},
                 {Qt::Key_F6, QStringLiteral("F6-Find NO"), 0, true,
                  [this] {
                      findNumber();
                  }},
                 {Qt::Key_F7, QStringLiteral("F7-Find Name"), 0, true,
                  [this] {
                      findName();
                  }},
                 {Qt::Key_F8, QStringLiteral("F8-ExportExcel"), Right::ListExport, true,
                  [this] {
                      exportGrid();
                  }},
                 {Qt::Key_F9, QStringLiteral("F9-Refresh"), 0, false,
                  [this] {
                      reopen();
                  }},
                 {Qt::Key_F12, QStringLiteral("F12-Exit"), 0, false,
                  [this] {
                      reject();
                  }},
                 {0, QStringLiteral("Import"), 0, false, [this] {
                      importMembers();
                  }}});
    // Both menu actions set the birthday filter and reopen the list.
    m_gridMenu = new QMenu(this);
    connect(m_gridMenu->addAction(QStringLiteral("Show Age is null")), &QAction::triggered, this,
            [this] { showWithoutBirthday(true); });
    connect(m_gridMenu->addAction(QStringLiteral("Show All")), &QAction::triggered, this,
            [this] { showWithoutBirthday(false); });
    grid()->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    // The request comes in view coordinates; `popup` needs global ones.
    connect(grid()->view(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { m_gridMenu->popup(grid()->view()->mapToGlobal(at)); });
}

bool Tfrm_MemberInfo::openWindow()
{
    // An empty list skips the level raise.
    if (!open(Members::listStatement(m_withoutBirthday)))
        return false;
    if (grid()->isEmpty())
        return true;
    // `raiseLevels` reports how many members changed. Only a positive count reopens the grid so
    // new levels show; a failure is shown, but the window still opens.
    auto raised = Members::raiseLevels(db(), loginUser());
    if (!raised.ok())
        showFailure(raised.error());
    else if (raised.value() > 0)
        reopen();
    return true;
}

void Tfrm_MemberInfo::reopen()
{
    // The row position is kept, not the member: after a refresh the same index is selected if it
    // still exists. With row 7 remembered and 5 rows left, the selection is not set.
    const int row = grid()->currentRow();
    if (Status refreshed = model()->setStatement(Members::listStatement(m_withoutBirthday));
        !refreshed) {
        showFailure(refreshed.error());
        return;
    }
    if (row >= 0 && row < model()->rowCount())
        grid()->setCurrentRow(row);
}

void Tfrm_MemberInfo::showWithoutBirthday(bool without)
{
    m_withoutBirthday = without;
    reopen();
}

void Tfrm_MemberInfo::newMember()
{
    // An empty `Member` (Auid 0) puts the editor in New mode.
    TFrm_MemberEdit editor(ui(), db(), Member{}, this);
    ui().runModal(editor);
    if (editor.savedCount() > 0)
        reopen();
}

void Tfrm_MemberInfo::modifyMember()
{
    const int row = grid()->currentRow();
    if (row < 0)
        return;
    // Changing a member row needs the right to add members as well.
    auto allowed = CheckRight(db(), loginUser(), Right::MemberNew, QStringLiteral("C"));
    // A failed check is shown; a plain refusal returns here without a further message.
    if (!allowed.ok()) {
        showFailure(allowed.error());
        return;
    }
    if (!allowed.value())
        return;
    // The member is read again by `Auid`, so the editor works on the stored record rather than the
    // grid's columns.
    auto member = Members::byId(db(), model()->rawValue(row, QStringLiteral("Auid")).toLongLong());
    if (!member.ok()) {
        showFailure(member.error());
        return;
    }
    TFrm_MemberEdit editor(ui(), db(), member.value(), this);
    ui().runModal(editor);
    if (editor.savedCount() > 0)
        reopen();
}

void Tfrm_MemberInfo::deleteMember()
{
    const int row = grid()->currentRow();
    // No current row, or a declined confirmation, deletes nothing.
    if (row < 0 || !ui().confirm(Members::deleteQuestion(), QStringLiteral("Warning")))
        return;
    if (Status removed =
            Members::remove(db(), model()->rawValue(row, QStringLiteral("Auid")).toLongLong());
        !removed) {
        showFailure(removed.error());
        return;
    }
    reopen();
}

void Tfrm_MemberInfo::findNumber()
{
    // Both finds use the shared not-found text, searching the number or the name column.
    findByPrompt(QStringLiteral("Input MemberNO"), {}, QStringLiteral("CtMemberNO"),
                 notFoundText());
}

void Tfrm_MemberInfo::findName()
{
    findByPrompt(QStringLiteral("Input Member Name"), {}, QStringLiteral("CtName"), notFoundText());
}

void Tfrm_MemberInfo::importMembers()
{
    const QString file =
        ui().openFileName(QStringLiteral("Import"), QStringLiteral("Microsoft Excel (*.xlsx)"));
    if (file.isEmpty())
        return;
    // The busy guard and the progress window live only inside this lambda, so both are gone before
    // any result message is shown.
    const Result<ImportCount> count = [&] {
        BusyGuard busy;
        WorkProgress progress(QStringLiteral("Importing..."), this);
        return Members::importWorkbook(db(), loginUser(), file, progress.callback());
    }();
    if (!count.ok()) {
        ui().message(importFailure(count));
        return;
    }
    ui().message(Members::importedText(count.value()));
    // A false `renamed` flag adds a second message after the count.
    if (!count.value().renamed)
        ui().message(Members::renameFailedText());
    reopen();
}

TFrm_MemberEdit::TFrm_MemberEdit(Ui &ui, const QSqlDatabase &db, const Member &member,
                                 QWidget *parent)
    : QDialog(parent), m_ui(ui), m_db(db), m_member(member)
{
    setObjectName(QStringLiteral("Frm_MemberEdit"));
    setWindowTitle(member.Auid == 0 ? QStringLiteral("New") : QStringLiteral("Modify"));
    buildUi();
    show(member);
    // Every field but the card starts locked. The card is usable only for a new member; an
    // existing member's fields unlock through the Modify button.
    enableFields(false);
    m_cardEdit->setEnabled(member.Auid == 0);
    if (member.Auid == 0)
        m_cardEdit->setFocus();
}

void TFrm_MemberEdit::buildUi()
{
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    layout->addLayout(form);
    // Each line edit gets this dialog as event filter, so Enter can move through the form.
    const auto line = [this](const char *name) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        edit->installEventFilter(this);
        return edit;
    };
    m_cardEdit = line("edtMemberNo");
    // Each field's length is capped by its column's size from `Members::textSize`.
    m_cardEdit->setMaxLength(Members::textSize("CtMemberNO"));
    m_modifyButton = new QPushButton(QStringLiteral("Modify"), this);
    m_modifyButton->setAutoDefault(false);
    auto *cardRow = new QHBoxLayout;
    cardRow->addWidget(m_cardEdit, 1);
    cardRow->addWidget(m_modifyButton);
    form->addRow(QStringLiteral("MemberNo."), cardRow);
    m_nameEdit = line("edtName");
    m_nameEdit->setMaxLength(Members::textSize("CtName"));
    form->addRow(QStringLiteral("MemberName"), m_nameEdit);
    m_sexEdit = line("edtSex");
    m_sexEdit->setMaxLength(Members::textSize("CtSex"));
    form->addRow(QStringLiteral("Sex"), m_sexEdit);
    m_birthdayEdit = new DateBox(&m_ui, this);
    m_birthdayEdit->setObjectName(QStringLiteral("dtpBirthday"));
    // No birthday until one is typed: a member greeted on the day of entry would be wrong.
    m_birthdayEdit->setEmptyAllowed(true);
    m_birthdayEdit->installEventFilter(this);
    form->addRow(QStringLiteral("Birthday"), m_birthdayEdit);
    m_addressEdit = line("edtHomeAddr");
    m_addressEdit->setMaxLength(Members::textSize("CtHomeAddr"));
    form->addRow(QStringLiteral("HomeAddr"), m_addressEdit);
    m_telEdit = line("edtTel");
    m_telEdit->setMaxLength(Members::textSize("CtTel"));
    form->addRow(QStringLiteral("Tel"), m_telEdit);
    m_levelBox = new QComboBox(this);
    m_levelBox->setObjectName(QStringLiteral("cbbType"));
    m_levelBox->addItems(Members::levelNames());
    form->addRow(QStringLiteral("Type"), m_levelBox);
    m_activeBox = new QCheckBox(QStringLiteral("Activation"), this);
    m_activeBox->setObjectName(QStringLiteral("chkActivation"));
    form->addRow(QString(), m_activeBox);
    m_memoEdit = new QPlainTextEdit(this);
    m_memoEdit->setObjectName(QStringLiteral("mmoRemark"));
    // The remark is limited where it is typed, as the line fields are: an edit (a key, a paste)
    // that would take it past its column's length is undone. A longer stored remark is shown
    // whole and may only shrink; Save refuses it until it fits.
    connect(m_memoEdit, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = m_memoEdit->toPlainText();
        // Text within the limit, or no longer than the last accepted text, is accepted. For
        // example, with a 200 limit and 250 stored characters, deleting to 249 passes, but typing
        // to 251 is undone.
        if (text.size() <= Members::textSize("CtMemo") || text.size() <= m_memoShown.size()) {
            m_memoShown = text;
            return;
        }
        // The cursor goes back to where the rejected insert began. With 200 accepted characters,
        // pasting 10 leaves the cursor at 160, so it is restored to 150.
        const qsizetype at =
            m_memoEdit->textCursor().position() - (text.size() - m_memoShown.size());
        // This fires `textChanged` again, but the text now equals `m_memoShown`, so that call
        // accepts it and the undo does not repeat.
        m_memoEdit->setPlainText(m_memoShown);
        QTextCursor cursor = m_memoEdit->textCursor();
        // The position is clamped to the restored text.
        cursor.setPosition(int(qBound<qsizetype>(0, at, m_memoShown.size())));
        m_memoEdit->setTextCursor(cursor);
    });
    form->addRow(QStringLiteral("Remark"), m_memoEdit);
    auto *buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    m_saveButton = new QPushButton(QStringLiteral("&Save"), this);
    m_exitButton = new QPushButton(QStringLiteral("&Exit"), this);
    m_saveButton->setAutoDefault(false);
    m_exitButton->setAutoDefault(false);
    buttons->addWidget(m_saveButton);
    buttons->addWidget(m_exitButton);
    connect(m_saveButton, &QPushButton::clicked, this, [this] { save(); });
    connect(m_exitButton, &QPushButton::clicked, this, &QDialog::reject);
    // Modify unlocks every field, the card included, without a card check.
    connect(m_modifyButton, &QPushButton::clicked, this, [this] {
        enableFields(true);
        m_cardEdit->setEnabled(true);
    });
}

void TFrm_MemberEdit::show(const Member &m)
{
    m_cardEdit->setText(m.CtMemberNO);
    m_nameEdit->setText(m.CtName);
    m_sexEdit->setText(m.CtSex);
    m_birthdayEdit->setDate(m.CtAge);
    m_addressEdit->setText(m.CtHomeAddr);
    m_telEdit->setText(m.CtTel);
    // Levels 1 to 3 map to indexes 0 to 2; a missing or other level shows no selection (-1).
    m_levelBox->setCurrentIndex(m.CtLevel && *m.CtLevel >= 1 && *m.CtLevel <= 3 ? *m.CtLevel - 1
                                                                                : -1);
    m_activeBox->setChecked(m.CtActivate);
    // The stored remark is recorded before it is set, so the change handler measures against it
    // and lets a remark longer than the limit show whole.
    m_memoShown = m.CtMemo;
    m_memoEdit->setPlainText(m.CtMemo);
}

Member TFrm_MemberEdit::entered() const
{
    // Starts from the loaded member, so fields without a widget, such as `Auid`, carry through to
    // the save.
    Member m = m_member;
    m.CtMemberNO = m_cardEdit->text();
    m.CtName = m_nameEdit->text();
    m.CtSex = m_sexEdit->text();
    m.CtAge = m_birthdayEdit->date();
    m.CtHomeAddr = m_addressEdit->text();
    m.CtTel = m_telEdit->text();
    // With nothing selected, the member's previous level is kept.
    if (m_levelBox->currentIndex() >= 0)
        m.CtLevel = m_levelBox->currentIndex() + 1;
    m.CtActivate = m_activeBox->isChecked();
    m.CtMemo = m_memoEdit->toPlainText();
    return m;
}

void TFrm_MemberEdit::enableFields(bool enabled)
{
    // The card field is left out, since its enabling follows the new-or-modify rule.
    for (QWidget *w : std::initializer_list<QWidget *>{m_nameEdit, m_sexEdit, m_birthdayEdit,
                                                       m_addressEdit, m_telEdit, m_levelBox,
                                                       m_activeBox, m_memoEdit, m_saveButton})
        w->setEnabled(enabled);
}

void TFrm_MemberEdit::checkCard()
{
    // The member's own `Auid` is passed for an existing member, none for a new one. A failed check
    // shows its message and leaves the fields locked.
    auto card = Members::checkCard(m_db, m_cardEdit->text(),
                                   m_member.Auid == 0 ? std::nullopt
                                                      : std::optional<qlonglong>(m_member.Auid));
    if (!card.ok()) {
        m_ui.message(card.error());
        return;
    }
    enableFields(true);
    m_nameEdit->setFocus();
}

void TFrm_MemberEdit::save()
{
    // The birthday must be committed first; if it cannot be, nothing is saved.
    if (!m_birthdayEdit->commit())
        return;
    // Taken before the save because `m_member` is replaced afterwards.
    const bool isNew = m_member.Auid == 0;
    auto saved = Members::save(m_db, entered());
    if (!saved.ok()) {
        m_ui.message(saved.error());
        return;
    }
    ++m_saved;
    if (isNew) {
        // The next member can be typed at once.
        m_member = Member{};
        show(m_member);
        enableFields(false);
    } else {
        // After a modify, the stored record is read again by the returned id; if that read fails,
        // the previous member is kept.
        m_member = Members::byId(m_db, saved.value()).valueOr(m_member);
    }
    m_ui.message(Members::savedText());
    m_cardEdit->setFocus();
}

bool TFrm_MemberEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return QDialog::eventFilter(watched, event);
    // Enter walks the form: the card runs the card check, and the sex text is normalised by
    // `sexFromKey` before moving on. The birthday moves on only once it commits, and the telephone
    // hands focus to the level box.
    if (watched == m_cardEdit) {
        checkCard();
    } else if (watched == m_nameEdit) {
        m_sexEdit->setFocus();
    } else if (watched == m_sexEdit) {
        m_sexEdit->setText(Members::sexFromKey(m_sexEdit->text()));
        m_birthdayEdit->setFocus();
    } else if (watched == m_birthdayEdit) {
        if (m_birthdayEdit->commit())
            m_addressEdit->setFocus();
    } else if (watched == m_addressEdit) {
        m_telEdit->setFocus();
    } else if (watched == m_telEdit) {
        m_levelBox->setFocus();
    } else {
        return QDialog::eventFilter(watched, event);
    }
    return true;
}

Tfrm_MemberRule::Tfrm_MemberRule(Ui &ui, const QSqlDatabase &db, QWidget *parent)
    : QDialog(parent), m_ui(ui), m_db(db)
{
    setObjectName(QStringLiteral("frm_MemberRule"));
    setWindowTitle(QStringLiteral("Member Rules"));
    auto *layout = new QVBoxLayout(this);
    auto *fields = new QGridLayout;
    layout->addLayout(fields);
    const QStringList notes{QStringLiteral("(This Number  update to Gold member)"),
                            QStringLiteral("(This Number  update to Argentine member)"),
                            QStringLiteral("(Generally member)")};
    // Each level takes two grid rows: the fields on row `i*2` and its note beneath on row `i*2+1`.
    for (int i = 0; i < 3; ++i) {
        auto *threshold = new QLineEdit(this);
        threshold->setObjectName(QStringLiteral("edtLevel%1").arg(i + 1));
        auto *discount = new QLineEdit(this);
        discount->setObjectName(QStringLiteral("edtDiscount%1").arg(i + 1));
        // No validator: discount text is filtered in `discountChanged` on each user edit instead.
        discount->setValidator(nullptr);
        fields->addWidget(new QLabel(Members::levelNames().at(i), this), i * 2, 0);
        fields->addWidget(threshold, i * 2, 1);
        fields->addWidget(new QLabel(QStringLiteral("Discount"), this), i * 2, 2);
        fields->addWidget(discount, i * 2, 3);
        fields->addWidget(new QLabel(notes.at(i), this), i * 2 + 1, 1, 1, 3);
        m_thresholds << threshold;
        m_discounts << discount;
        // `textEdited` fires only on user edits, so the `setText` calls in `openWindow` and
        // `discountChanged` do not trigger it again.
        connect(discount, &QLineEdit::textEdited, this,
                [this, discount] { discountChanged(discount); });
    }
    auto *buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    m_modifyButton = new QPushButton(QStringLiteral("&Modify"), this);
    m_exitButton = new QPushButton(QStringLiteral("&Exit"), this);
    m_modifyButton->setAutoDefault(false);
    m_exitButton->setAutoDefault(false);
    buttons->addWidget(m_modifyButton);
    buttons->addWidget(m_exitButton);
    connect(m_modifyButton, &QPushButton::clicked, this, [this] { modifyOrSave(); });
    connect(m_exitButton, &QPushButton::clicked, this, &QDialog::reject);
    // The dialog opens read-only with the button showing Modify.
    setEditing(false);
}

bool Tfrm_MemberRule::openWindow()
{
    auto rules = MemberLevels::rules(m_db);
    if (!rules.ok()) {
        m_ui.message(rules.error(), {}, Ui::Icon::Critical);
        return false;
    }
    for (const LevelRule &rule : rules.value()) {
        // A rule numbered outside 1 to 3 is skipped; a level without a rule keeps empty fields.
        if (rule.CtNO < 1 || rule.CtNO > 3)
            continue;
        m_thresholds.at(rule.CtNO - 1)->setText(rule.CtUpdateLevel.toShortest());
        m_discounts.at(rule.CtNO - 1)->setText(rule.Ctzhekou.toShortest());
    }
    return true;
}

void Tfrm_MemberRule::setEditing(bool editing)
{
    m_editing = editing;
    for (int i = 0; i < 3; ++i) {
        // The public level's threshold is written back as it is.
        m_thresholds.at(i)->setEnabled(editing && i < 2);
        // All three discounts become editable.
        m_discounts.at(i)->setEnabled(editing);
    }
    m_modifyButton->setText(editing ? QStringLiteral("&Save") : QStringLiteral("&Modify"));
}

void Tfrm_MemberRule::discountChanged(QLineEdit *edit)
{
    QString typed = edit->text();
    // Everything but digits and dots is dropped, so "8,5%" becomes "85" before `checkedDiscount`
    // decides what is shown and whether the example message appears.
    typed.remove(QRegularExpression(QStringLiteral("[^0-9.]")));
    bool example = false;
    const QString shown = MemberLevels::checkedDiscount(typed, &example);
    // The field is rewritten only when the shown text differs, so an accepted keystroke leaves the
    // cursor where it is.
    if (shown != edit->text())
        edit->setText(shown);
    if (example)
        m_ui.message(MemberLevels::discountExampleText());
}

void Tfrm_MemberRule::modifyOrSave()
{
    // The first press only switches to editing; the next one saves.
    if (!m_editing) {
        setEditing(true);
        return;
    }
    QStringList thresholds;
    QStringList discounts;
    for (int i = 0; i < 3; ++i) {
        // All three thresholds are sent, the locked third one as it is shown.
        thresholds << m_thresholds.at(i)->text();
        discounts << m_discounts.at(i)->text();
    }
    if (Status saved = MemberLevels::saveRules(m_db, thresholds, discounts); !saved) {
        // On failure the dialog stays in editing, so the values can be corrected and saved again.
        m_ui.message(saved.error(), {}, Ui::Icon::Critical);
        return;
    }
    m_ui.message(MemberLevels::savedText());
    setEditing(false);
}
