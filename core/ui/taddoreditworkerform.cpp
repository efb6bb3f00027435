/*
 * Builds the add/modify user dialog and keeps it in one of two modes. setNewMode empties every
 * field and frees the number box. setModifyMode fills the fields from a WorkerRow and stores the
 * row's id in m_editingId, which isModifyMode, showEvent and saveClicked all read. Enter moves the
 * focus from field to field through returnPressed connections and an event filter on the number
 * box, and ends by clicking Save. Save passes input() and the id to Users::checkSave and stays
 * open on any error or refusal.
 */
#include "core/ui/taddoreditworkerform.h"

#include "core/ui/ui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// The widgets must exist before setNewMode runs, because it writes to every one of them; the form
// therefore always starts in New mode.
TAddorEditWorkerForm::TAddorEditWorkerForm(const Users &users, Ui &ui, QWidget *parent)
    : TvrkNeoForm(BorderStyle::Dialog, BorderIcons(BorderIcon::SystemMenu), parent), m_users(users),
      m_ui(ui)
{
    setObjectName(QStringLiteral("AddorEditWorkerForm"));
    buildUi();
    setNewMode();
    finishCreate();
}

void TAddorEditWorkerForm::buildUi()
{
    QWidget *panel = panelBkGnd();
    // Column 0 holds the right-aligned captions and column 1 the controls; the heading and the
    // button row span both columns.
    auto *grid = new QGridLayout(panel);
    grid->setContentsMargins(20, 12, 20, 14);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);

    auto *heading = new QLabel(QStringLiteral("Input User Info:"), panel);
    heading->setObjectName(QStringLiteral("Label1"));
    QFont headingFont = heading->font();
    headingFont.setBold(true);
    heading->setFont(headingFont);

    m_numberBox = new QComboBox(panel);
    m_numberBox->setObjectName(QStringLiteral("UserNoBox"));
    m_numberBox->setEditable(false);
    // Each number from LowestNumber to HighestNumber inclusive becomes one item. The box is not
    // editable, so only these numbers can be picked. With bounds 1 and 3, for example, the items
    // are "1", "2" and "3".
    for (int n = Users::LowestNumber; n <= Users::HighestNumber; ++n)
        m_numberBox->addItem(QString::number(n));

    // maxLength stops typing at the Users limit for that field. Masked edits hide their text the
    // way a password box does.
    const auto lineEdit = [panel](const char *name, int maxLength, bool masked) {
        auto *edit = new QLineEdit(panel);
        edit->setObjectName(QLatin1String(name));
        edit->setMaxLength(maxLength);
        if (masked)
            edit->setEchoMode(QLineEdit::Password);
        return edit;
    };
    m_nameEdit = lineEdit("UserNameEdit", Users::MaxUserName, false);
    m_memoEdit = lineEdit("MemoEdit", Users::MaxMemo, false);
    m_passwordEdit = lineEdit("PasswordEdit", Users::MaxPassword, true);
    m_passwordAgainEdit = lineEdit("PasswordAgainEdit", Users::MaxPassword, true);
    m_cashierBox = new QCheckBox(QStringLiteral("(To Sale, It's no manager)"), panel);
    m_cashierBox->setObjectName(QStringLiteral("CashierBox"));

    m_saveButton = new QPushButton(QStringLiteral("&Save"), panel);
    m_saveButton->setObjectName(QStringLiteral("SaveButton"));
    m_cancelButton = new QPushButton(QStringLiteral("&Cancel"), panel);
    m_cancelButton->setObjectName(QStringLiteral("CancelButton"));
    // Enter walks the fields itself; no button may take it.
    m_saveButton->setAutoDefault(false);
    m_cancelButton->setAutoDefault(false);

    int row = 0;
    grid->addWidget(heading, row++, 0, 1, 2);
    // row is captured by reference and advanced by each call, so every addRow takes the next grid
    // row and the button row lands just below the last one.
    const auto addRow = [&](const QString &label, QWidget *control) {
        grid->addWidget(new QLabel(label, panel), row, 0, Qt::AlignRight);
        grid->addWidget(control, row++, 1);
    };
    addRow(QStringLiteral("UserId:"), m_numberBox);
    addRow(QStringLiteral("UserName:"), m_nameEdit);
    addRow(QStringLiteral("Comments:"), m_memoEdit);
    addRow(QStringLiteral("Password:"), m_passwordEdit);
    addRow(QStringLiteral("Pwd again:"), m_passwordAgainEdit);
    addRow(QStringLiteral("Not Manager"), m_cashierBox);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_saveButton);
    buttons->addWidget(m_cancelButton);
    grid->addLayout(buttons, row, 0, 1, 2);
    grid->setColumnMinimumWidth(1, 220);

    // Tab moves through the fields in the same order as the Enter chain below.
    setTabOrder(m_numberBox, m_nameEdit);
    setTabOrder(m_nameEdit, m_memoEdit);
    setTabOrder(m_memoEdit, m_passwordEdit);
    setTabOrder(m_passwordEdit, m_passwordAgainEdit);
    setTabOrder(m_passwordAgainEdit, m_cashierBox);
    setTabOrder(m_cashierBox, m_saveButton);
    setTabOrder(m_saveButton, m_cancelButton);

    // A non-editable combo has no returnPressed signal, so eventFilter handles Enter on it
    // instead.
    m_numberBox->installEventFilter(this);
    connect(m_nameEdit, &QLineEdit::returnPressed, this, [this] { m_memoEdit->setFocus(); });
    connect(m_memoEdit, &QLineEdit::returnPressed, this, [this] { m_passwordEdit->setFocus(); });
    connect(m_passwordEdit, &QLineEdit::returnPressed, this,
            [this] { m_passwordAgainEdit->setFocus(); });
    // Enter in the last password field goes through click(), so it runs exactly the checks a mouse
    // click would.
    connect(m_passwordAgainEdit, &QLineEdit::returnPressed, m_saveButton, &QPushButton::click);
    connect(m_saveButton, &QPushButton::clicked, this, &TAddorEditWorkerForm::saveClicked);
    // Cancel skips the checks entirely.
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void TAddorEditWorkerForm::setNewMode()
{
    // An empty id is what makes isModifyMode false, and it tells checkSave that the input is a new
    // user.
    m_editingId.reset();
    setWindowTitle(QStringLiteral("New user"));
    m_numberBox->setEnabled(true);
    // Index -1 leaves the box blank, so currentText() stays empty until a number is chosen.
    m_numberBox->setCurrentIndex(-1);
    m_nameEdit->setEnabled(true);
    m_nameEdit->clear();
    m_memoEdit->clear();
    m_passwordEdit->clear();
    m_passwordAgainEdit->clear();
    m_cashierBox->setChecked(false);
}

void TAddorEditWorkerForm::setModifyMode(const WorkerRow &row)
{
    m_editingId = row.id;
    setWindowTitle(QStringLiteral("Modify User"));
    // The item is matched by the text of row.workerName. If nothing matches, findText gives -1 and
    // the box shows blank.
    m_numberBox->setCurrentIndex(m_numberBox->findText(row.workerName));
    m_numberBox->setEnabled(false);
    m_nameEdit->setText(row.userName);
    // Only the administrator's name is locked, and Users::isAdministrator decides that from
    // workerName.
    m_nameEdit->setEnabled(!Users::isAdministrator(row.workerName));
    m_memoEdit->setText(row.memo);
    // The stored password is never put back into the form; both edits start empty.
    m_passwordEdit->clear();
    m_passwordAgainEdit->clear();
    m_cashierBox->setChecked(row.cashier);
}

UserInput TAddorEditWorkerForm::input() const
{
    // The fields are passed in UserInput's member order: number, name, memo, both passwords,
    // cashier flag.
    return UserInput{m_numberBox->currentText(),  m_nameEdit->text(),
                     m_memoEdit->text(),          m_passwordEdit->text(),
                     m_passwordAgainEdit->text(), m_cashierBox->isChecked()};
}

void TAddorEditWorkerForm::showEvent(QShowEvent *event)
{
    // The focus is chosen again on every show, so a dialog reused after another set...Mode call
    // starts at the right field.
    TvrkNeoForm::showEvent(event);
    // The administrator's name cannot be edited, so its comment takes the focus instead.
    if (isModifyMode())
        (m_nameEdit->isEnabled() ? m_nameEdit : m_memoEdit)->setFocus();
    else
        m_numberBox->setFocus();
}

bool TAddorEditWorkerForm::eventFilter(QObject *watched, QEvent *event)
{
    // Only Return and Enter on the number box are taken. Returning true keeps the combo from
    // handling them; every other event goes to the base filter.
    if (watched == m_numberBox && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            m_nameEdit->setFocus();
            return true;
        }
    }
    return TvrkNeoForm::eventFilter(watched, event);
}

void TAddorEditWorkerForm::saveClicked()
{
    // The result has two layers. A failed result means the checks themselves could not run. A
    // successful one holds an optional refusal.
    auto refusal = m_users.checkSave(input(), m_editingId);
    if (!refusal.ok()) {
        // A failure is shown as critical, with its error text and no title.
        m_ui.message(refusal.error(), {}, Ui::Icon::Critical);
        return;
    }
    // A refusal is a normal outcome, so it is shown as information with its own title.
    if (refusal.value()) {
        const SaveRefusal &why = *refusal.value();
        m_ui.message(why.text, why.title, Ui::Icon::Information);
        return;
    }
    // The dialog is reached here only when there was neither an error nor a refusal.
    accept();
}
