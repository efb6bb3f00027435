/*
 * Shows, read only, the text Handover::readSheetFile returns for the given user number, with that
 * number in the title; the text is read once, when the window is built.
 */
#include "sales/ui/tfrm_jiaojiebanlisi.h"

#include "sales/handover.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

TFrm_jiaojiebanlisi::TFrm_jiaojiebanlisi(const QString &userNo, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Frm_jiaojiebanlisi"));
    setWindowTitle(QStringLiteral("History") + QStringLiteral("-UserNO\uFF1A") + userNo);
    auto *layout = new QVBoxLayout(this);
    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(QStringLiteral("Memo1"));
    m_memo->setReadOnly(true);
    m_memo->setPlainText(Handover::readSheetFile(userNo));
    layout->addWidget(m_memo);
    resize(360, 520);
}
