#include "core/ui/workprogress.h"

#include "core/ui/tfrm_showstate.h"

#include <QApplication>

WorkProgress::WorkProgress(const QString &label, QWidget *parent)
    : m_label(label), m_dialog(label, QStringLiteral("Cancel"), 0, 100,
                               parent ? parent : QApplication::activeWindow())
{
    m_dialog.setWindowModality(Qt::WindowModal);
    m_dialog.setMinimumDuration(500);
    m_dialog.setAutoReset(false);
    m_dialog.setAutoClose(false);
    m_dialog.setValue(0);
}

WorkProgress::~WorkProgress()
{
    finish();
}

bool WorkProgress::report(qlonglong done, qlonglong total)
{
    if (total > 0) {
        if (m_dialog.maximum() != 100)
            m_dialog.setRange(0, 100);
        m_dialog.setLabelText(QStringLiteral("%1 %2 of %3 rows").arg(m_label).arg(done).arg(total));
        m_dialog.setValue(int(qBound(qlonglong(0), done * 100 / total, qlonglong(100))));
    } else {
        // A busy bar while the total is not known; setValue also lets the window repaint.
        if (m_dialog.maximum() != 0)
            m_dialog.setRange(0, 0);
        m_dialog.setLabelText(QStringLiteral("%1 %2 rows").arg(m_label).arg(done));
        m_dialog.setValue(0);
    }
    // Once up, the progress window tells that the work goes on, and its Cancel must be seen:
    // the busy window, always on top, would stand over it.
    if (m_dialog.isVisible())
        HideBusy();
    return !m_dialog.wasCanceled();
}

std::function<bool(qlonglong, qlonglong)> WorkProgress::callback()
{
    return [this](qlonglong done, qlonglong total) {
        return report(done, total);
    };
}

void WorkProgress::finish()
{
    m_dialog.reset();
    m_dialog.hide();
}
