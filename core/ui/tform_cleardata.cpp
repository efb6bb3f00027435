/*
 * Shows one button per entry of ClearData::groups() plus a compaction button, all working on m_db.
 * A group click first asks for the confirmation code through Ui and goes on only on an exact
 * match. It then runs ClearData::clear and reports either the error or the group's own message.
 * Clearing and compaction each run inside a BusyGuard scope that closes before any message is
 * shown.
 */
#include "core/ui/tform_cleardata.h"

#include "core/maintenance/cleardata.h"
#include "core/ui/busyguard.h"
#include "core/ui/ui.h"

#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TForm_ClearData::TForm_ClearData(Ui &ui, const QSqlDatabase &db, QWidget *parent)
    : QDialog(parent), m_ui(ui), m_db(db)
{
    setObjectName(QStringLiteral("Form_ClearData"));
    setWindowTitle(QStringLiteral("Clear data"));
    buildUi();
}

void TForm_ClearData::buildUi()
{
    auto *layout = new QVBoxLayout(this);
    auto *header = new QLabel(QStringLiteral("CLEAR DATA"), this);
    header->setObjectName(QStringLiteral("Panel1"));
    QFont big = header->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    header->setFont(big);
    header->setAlignment(Qt::AlignCenter);
    layout->addWidget(header);

    // The buttons are made in groups() order, which is the order groupButton(index) relies on.
    for (const ClearGroup &group : ClearData::groups()) {
        auto *button = new QPushButton(QString::fromLatin1(group.caption), this);
        button->setObjectName(QString::fromLatin1(group.objectName));
        button->setAutoDefault(false);
        // Each button hands its own group entry to clearGroup.
        connect(button, &QPushButton::clicked, this, [this, &group] { clearGroup(group); });
        m_groupButtons.append(button);
        layout->addWidget(button);
    }
    m_optimizeButton = new QPushButton(QStringLiteral("Database Optimization"), this);
    m_optimizeButton->setObjectName(QStringLiteral("Button8"));
    m_optimizeButton->setAutoDefault(false);
    connect(m_optimizeButton, &QPushButton::clicked, this, &TForm_ClearData::optimize);
    layout->addWidget(m_optimizeButton);

    auto *warning =
        new QLabel(QStringLiteral("(Warning:  Be careful, this step is irreversible!)"), this);
    warning->setObjectName(QStringLiteral("Label1"));
    layout->addWidget(warning);
    // The note spells out the code that clearGroup will compare against.
    m_note = new QLabel(
        QStringLiteral("Please backup data before you do this operation;Delete need of the code:") +
            ClearDataTexts::code(),
        this);
    m_note->setObjectName(QStringLiteral("Label2"));
    m_note->setWordWrap(true);
    layout->addWidget(m_note);

    m_closeButton = new QPushButton(QStringLiteral("Close"), this);
    m_closeButton->setObjectName(QStringLiteral("BitBtn1"));
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(m_closeButton, 0, Qt::AlignRight);
}

void TForm_ClearData::clearGroup(const ClearGroup &group)
{
    const auto typed = m_ui.inputText(ClearDataTexts::codeTitle(), ClearDataTexts::codePrompt());
    // A cancelled prompt (no value) or any mismatch returns quietly, and nothing is deleted.
    if (!typed || *typed != ClearDataTexts::code())
        return;
    Status cleared;
    {
        BusyGuard busy;
        cleared = ClearData::clear(m_db, group);
    }
    if (!cleared.ok()) {
        m_ui.message(cleared.error(), {}, Ui::Icon::Critical);
        return;
    }
    m_ui.message(QString::fromLatin1(group.message));
}

void TForm_ClearData::optimize()
{
    Status compacted;
    {
        BusyGuard busy;
        compacted = ClearData::compact(m_db);
    }
    if (!compacted.ok()) {
        // The detailed error goes to the log with its file and line; the user sees only the
        // general warning text.
        qWarning("%s:%d: %s", __FILE__, __LINE__, qPrintable(compacted.error()));
        m_ui.message(ClearDataTexts::optimizationMiss(), {}, Ui::Icon::Warning);
        return;
    }
    m_ui.message(ClearDataTexts::optimizationSuccess());
}
