#pragma once

// The busy window shown while a long query runs on the UI thread. There is at most one; it lives
// in Frm_ShowState between ShowBusy() and HideBusy().

#include <QWidget>

class QLabel;

class TFrm_ShowState : public QWidget
{
    Q_OBJECT

public:
    explicit TFrm_ShowState(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void buildUi();

    QLabel *m_label1 = nullptr;
};

// nullptr while no busy window is shown.
extern TFrm_ShowState *Frm_ShowState;

// Shows the busy window and paints it at once, so it is seen while the caller keeps the event
// loop busy. Calls do not nest: a second ShowBusy() is ignored and one HideBusy() ends it.
void ShowBusy();
void HideBusy();
