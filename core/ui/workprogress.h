#pragma once

// The progress of a long piece of work over many rows (an export, an import): a window-modal
// progress dialog that appears after half a second, shows the share done (or that the work goes
// on, while the total is not known yet) with the rows done, and offers Cancel. Each report also
// lets the window repaint, so the program never looks hung.

#include <QProgressDialog>
#include <QString>

#include <functional>

class QWidget;

class WorkProgress
{
public:
    // Over `parent`, or the active window when none is given.
    WorkProgress(const QString &label, QWidget *parent);
    ~WorkProgress();
    WorkProgress(const WorkProgress &) = delete;
    WorkProgress &operator=(const WorkProgress &) = delete;

    // Rows done of `total` (-1: not known); false once the user cancelled.
    bool report(qlonglong done, qlonglong total);
    // report() as a callback for the logic layer.
    std::function<bool(qlonglong done, qlonglong total)> callback();
    void finish();

private:
    QString m_label;
    QProgressDialog m_dialog;
};
