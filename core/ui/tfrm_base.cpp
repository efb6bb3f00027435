#include "core/ui/tfrm_base.h"

#include "core/ui/ui.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>

void centreOnOwner(QWidget &window)
{
    QRect area;
    if (QWidget *owner = window.parentWidget())
        area = owner->window()->frameGeometry();
    else if (QScreen *screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (area.isEmpty())
        return;
    QRect frame = window.frameGeometry();
    frame.moveCenter(area.center());
    window.move(frame.topLeft());
}

void setListWindowFlags(QWidget &window)
{
    window.setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
}

int titleBarWidth(const QWidget &window)
{
    // The window manager draws the title in bold; the icon and three buttons take about as much
    // again as 140 pixels.
    QFont captionFont = window.font();
    captionFont.setBold(true);
    return QFontMetrics(captionFont).horizontalAdvance(window.windowTitle()) + 140;
}

TFrm_Base::TFrm_Base(Ui &ui, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), m_ui(ui)
{}

bool TFrm_Base::AskConfirm(const QString &text)
{
    return m_ui.ask(text, QStringLiteral("Are you sure?"), Ui::Buttons::YesNo) == Ui::Answer::Yes;
}

void TFrm_Base::setSizeable()
{
    m_sizeable = true;
    setListWindowFlags(*this);
}

void TFrm_Base::showEvent(QShowEvent *event)
{
    // The size is final only once the derived dialog's layout has been applied by show().
    if (!m_placed) {
        m_placed = true;
        if (!m_sizeable)
            setFixedSize(size().expandedTo(QSize(titleBarWidth(*this), 0)));
        if (!(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
            centreOnOwner(*this);
    }
    QDialog::showEvent(event);
}
