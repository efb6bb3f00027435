#include "core/ui/typedahead.h"

#include "core/ui/ui.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTimer>

namespace {

// A pause in the typing longer than the first ends the keys typed ahead; they are never waited
// for longer than the second (milliseconds).
constexpr int kTypingPause = 40;
constexpr int kLongestHold = 400;

// Hands held keys to a dialog, in order, once it is shown and has put its focus where it wants
// it; then removes itself.
class KeyReplay : public QObject
{
public:
    KeyReplay(QDialog &dialog, std::vector<std::unique_ptr<QKeyEvent>> keys)
        : QObject(&dialog), m_dialog(dialog), m_keys(std::move(keys))
    {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == &m_dialog && event->type() == QEvent::Show)
            QMetaObject::invokeMethod(this, &KeyReplay::replay, Qt::QueuedConnection);
        return false;
    }

private:
    void replay()
    {
        for (const auto &key : m_keys) {
            if (!m_dialog.isVisible())
                break;
            QWidget *target = m_dialog.focusWidget() ? m_dialog.focusWidget() : &m_dialog;
            QCoreApplication::sendEvent(target, key.get());
        }
        deleteLater();
    }

    QDialog &m_dialog;
    std::vector<std::unique_ptr<QKeyEvent>> m_keys;
};

} // namespace

void TypedAheadWait::wait()
{
    QEventLoop loop;
    QTimer pause;
    pause.setSingleShot(true);
    pause.setInterval(kTypingPause);
    QObject::connect(&pause, &QTimer::timeout, &loop, &QEventLoop::quit);
    QTimer longest;
    longest.setSingleShot(true);
    QObject::connect(&longest, &QTimer::timeout, &loop, &QEventLoop::quit);
    m_pause = &pause;
    pause.start();
    longest.start(kLongestHold);
    loop.exec();
    m_pause = nullptr;
}

void TypedAheadWait::keyTaken()
{
    if (m_pause)
        m_pause->start();
}

std::unique_ptr<QKeyEvent> keyPressOf(const QKeyEvent &event)
{
    return std::make_unique<QKeyEvent>(QEvent::KeyPress, event.key(), event.modifiers(),
                                       event.nativeScanCode(), event.nativeVirtualKey(),
                                       event.nativeModifiers(), event.text(), event.isAutoRepeat(),
                                       event.count());
}

DialogAfterKey::DialogAfterKey(Ui &ui, QWidget &window) : m_ui(ui), m_window(window)
{}

DialogAfterKey::~DialogAfterKey() = default;

int DialogAfterKey::run(QDialog &dialog)
{
    // Once the dialog is up and until the window manager has given it the focus, the keys typed
    // on would be dropped: they are taken in now, while the window still gets input.
    m_held.clear();
    m_wait.wait();
    std::vector<std::unique_ptr<QKeyEvent>> keys = std::move(m_held);
    m_held.clear();
    if (!keys.empty()) {
        auto *replay = new KeyReplay(dialog, std::move(keys));
        dialog.installEventFilter(replay);
    }
    return m_ui.runModal(dialog);
}

bool DialogAfterKey::take(QKeyEvent &event)
{
    const bool press = event.type() == QEvent::KeyPress;
    if (m_wait.waiting()) {
        if (press) {
            m_held.emplace_back(static_cast<QKeyEvent *>(event.clone()));
            m_wait.keyTaken();
        }
        event.accept();
        return true;
    }
    // A key that still reaches the window while a dialog is up over it belongs to the dialog.
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal || modal == &m_window || !modal->isVisible() || event.text().isEmpty())
        return false;
    if (press) {
        QWidget *target = modal->focusWidget() ? modal->focusWidget() : modal;
        const std::unique_ptr<QKeyEvent> copy = keyPressOf(event);
        QCoreApplication::sendEvent(target, copy.get());
    }
    event.accept();
    return true;
}
