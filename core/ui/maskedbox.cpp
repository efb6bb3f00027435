#include "core/ui/maskedbox.h"

#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMetaObject>
#include <QVariant>

namespace {

class SelectOnEntry : public QObject
{
public:
    explicit SelectOnEntry(QLineEdit &box) : QObject(&box), m_box(box) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != &m_box)
            return false;
        switch (event->type()) {
        case QEvent::FocusIn:
            entered(static_cast<QFocusEvent *>(event)->reason());
            break;
        case QEvent::MouseButtonRelease:
            if (m_waiting == Waiting::Release)
                selectAll();
            break;
        case QEvent::KeyPress:
            // A key that came before the queued selection still replaces the whole text.
            if (m_waiting != Waiting::None)
                selectAll();
            break;
        case QEvent::FocusOut:
            m_waiting = Waiting::None;
            break;
        default:
            break;
        }
        return false;
    }

private:
    enum class Waiting
    {
        None,
        Release, // the press that gave the focus places the cursor after it
        Settled  // the box places its cursor once it has taken the focus
    };

    void entered(Qt::FocusReason reason)
    {
        switch (reason) {
        case Qt::MouseFocusReason:
            m_waiting = Waiting::Release;
            break;
        case Qt::TabFocusReason:
        case Qt::BacktabFocusReason:
        case Qt::ShortcutFocusReason:
            m_waiting = Waiting::Settled;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (m_waiting == Waiting::Settled)
                        selectAll();
                },
                Qt::QueuedConnection);
            break;
        default:
            // Focus given back with the window, or set by the program, keeps the cursor.
            break;
        }
    }

    void selectAll()
    {
        m_waiting = Waiting::None;
        m_box.selectAll();
    }

    QLineEdit &m_box;
    Waiting m_waiting = Waiting::None;
};

} // namespace

void setMaskedInput(QLineEdit &box, const QString &mask)
{
    box.setInputMask(mask);
    // A box given a new mask keeps the one filter it has.
    static const char *const marked = "shopdesk_selectsOnEntry";
    if (box.property(marked).toBool())
        return;
    box.setProperty(marked, true);
    box.installEventFilter(new SelectOnEntry(box));
}
