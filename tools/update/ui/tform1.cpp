/*
 * Shows a small tool window with a read-only log and two buttons. The constructor builds the
 * widgets, lays them out and connects the buttons. Begin calls Harrowmend::run on
 * Harrowmend::databasePath() and appends each returned line to the log, while Exit closes the
 * window.
 */
#include "tools/update/ui/tform1.h"

#include "tools/update/harrowmend.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Qt::Tool gives the widget tool-window decoration instead of a plain child widget.
TForm1::TForm1(QWidget *parent) : QWidget(parent, Qt::Tool)
{
    buildUi();
}

void TForm1::buildUi()
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Update To Database"));
    resize(520, 420);
    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(QStringLiteral("Memo1"));
    m_memo->setReadOnly(true);
    m_beginButton = new QPushButton(QStringLiteral("Begin to Updata"), this);
    m_beginButton->setObjectName(QStringLiteral("Button1"));
    m_exitButton = new QPushButton(QStringLiteral("Exit"), this);
    m_exitButton->setObjectName(QStringLiteral("Button2"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_beginButton);
    buttons->addWidget(m_exitButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_memo);
    layout->addLayout(buttons);

    connect(m_beginButton, &QPushButton::clicked, this, [this] { runUpdate(); });
    connect(m_exitButton, &QPushButton::clicked, this, &QWidget::close);
}

void TForm1::runUpdate()
{
    // The wait cursor covers only the synchronous run call, so the lines reach the memo together
    // once it returns.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const Harrowmend::RunResult result = Harrowmend::run(Harrowmend::databasePath());
    QApplication::restoreOverrideCursor();
    // The memo keeps the earlier runs' lines above.
    for (const QString &line : result.lines)
        m_memo->appendPlainText(line);
}
