/*
 * Builds and manages the single busy window. ShowBusy creates it into the global Frm_ShowState,
 * centres it, paints it at once and runs one pass of non-input events, so it is visible even
 * though the caller then keeps the event loop busy. HideBusy deletes it and clears the pointer.
 * The window is frameless, stays on top and is a tool window. It is drawn as a sunken outer bevel
 * holding a raised inner bevel, which carries a cream panel and a label.
 */
#include "core/ui/tfrm_showstate.h"

#include "core/ui/tfrm_base.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFrame>
#include <QLabel>
#include <QPalette>

// Set only by ShowBusy and reset by HideBusy; while it is non-null, a further ShowBusy returns at
// once.
TFrm_ShowState *Frm_ShowState = nullptr;

namespace {

const QColor Light3D(0xe3, 0xe3, 0xe3);
const QColor Cream(0xff, 0xfb, 0xf0);
constexpr int LabelWidth = 223;

} // namespace

TFrm_ShowState::TFrm_ShowState(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool)
{
    setWindowTitle(QStringLiteral("Running...please wait"));
    buildUi();
}

void TFrm_ShowState::buildUi()
{
    setAutoFillBackground(true);
    QPalette windowPalette = palette();
    windowPalette.setColor(QPalette::Window, Light3D);
    setPalette(windowPalette);

    // A lowered outer bevel around a raised inner one.
    auto *outerBevel = new QFrame(this);
    outerBevel->setObjectName(QStringLiteral("Panel1"));
    outerBevel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    outerBevel->setLineWidth(1);
    outerBevel->setGeometry(0, 0, 260, 80);
    auto *innerBevel = new QFrame(outerBevel);
    innerBevel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    innerBevel->setLineWidth(1);
    innerBevel->setGeometry(1, 1, 258, 78);

    auto *creamPanel = new QLabel(QStringLiteral("????...."), innerBevel);
    creamPanel->setObjectName(QStringLiteral("Panel2"));
    creamPanel->setAlignment(Qt::AlignCenter);
    creamPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    creamPanel->setAutoFillBackground(true);
    QPalette creamPalette = creamPanel->palette();
    creamPalette.setColor(QPalette::Window, Cream);
    creamPanel->setPalette(creamPalette);
    creamPanel->setGeometry(8, 36, 242, 32);

    m_label1 = new QLabel(QStringLiteral("Running....                    "), innerBevel);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_label1->setGeometry(16, 10, LabelWidth, 18);

    // The window takes the outer bevel's 260 by 80 size, and every child geometry above lies
    // inside that rectangle.
    setFixedSize(outerBevel->size());
}

void TFrm_ShowState::paintEvent(QPaintEvent *event)
{
    // On every paint the label is set back to LabelWidth, keeping its current height, before the
    // normal painting runs.
    m_label1->resize(LabelWidth, m_label1->height());
    QWidget::paintEvent(event);
}

void ShowBusy()
{
    // A second call while the window exists does nothing, so calls never stack up two windows.
    if (Frm_ShowState)
        return;
    Frm_ShowState = new TFrm_ShowState();
    // Without an owner the window the user is looking at stands in for it.
    if (QWidget *owner = QApplication::activeWindow()) {
        QRect frame = Frm_ShowState->frameGeometry();
        frame.moveCenter(owner->frameGeometry().center());
        Frm_ShowState->move(frame.topLeft());
    } else {
        // With no active window to centre on, placement falls back to centreOnOwner.
        centreOnOwner(*Frm_ShowState);
    }
    Frm_ShowState->show();
    // repaint() paints right away, and processEvents lets the window system show it. User input is
    // excluded, so no click or key reaches other windows during this pass.
    Frm_ShowState->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void HideBusy()
{
    // Deleting a null pointer does nothing, so HideBusy without a preceding ShowBusy has no
    // effect.
    delete Frm_ShowState;
    Frm_ShowState = nullptr;
}
