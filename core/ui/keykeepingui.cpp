#include "core/ui/keykeepingui.h"

#include "core/ui/typedahead.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <set>

namespace {

bool endsACode(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Keys that work a box without typing into it: they may close it or move between its buttons.
bool worksTheBox(int key, bool codeUnderway)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // These end or belong to a code typed while the box is up.
        return !codeUnderway;
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        return true;
    default:
        return false;
    }
}

} // namespace

// Sees every key of the application while a box is up. A key that reaches the box itself was
// pressed once the box had the focus; one that still reaches the code box's window was typed
// before the box appeared, and is kept whatever it is.
class KeyKeepingUi::Keeper : public QObject
{
public:
    explicit Keeper(KeyKeepingUi &ui) : m_ui(ui) {}

    void startBox()
    {
        m_codeUnderway = false;
        m_expectedPress = {};
    }

    // Takes in the keys already on their way to the code box's window before the box is shown.
    void gatherTypedAhead() { m_typedAhead.wait(); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        // A click made before the box appears would act on the window under it meanwhile.
        if (m_typedAhead.waiting() &&
            (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
             type == QEvent::MouseButtonDblClick))
            return true;
        if ((type != QEvent::ShortcutOverride && type != QEvent::KeyPress &&
             type != QEvent::KeyRelease) ||
            !watched->isWidgetType() || !m_ui.m_codeBox)
            return false;
        auto &key = *static_cast<QKeyEvent *>(event);
        auto *widget = static_cast<QWidget *>(watched);
        const bool onTheBox = widget->window() != m_ui.m_codeBox->window();

        if (type == QEvent::KeyRelease) {
            // A key that worked the box gets its release (a button clicks on it); the others
            // were kept, and their releases have nothing left to do.
            if (m_passed.erase(key.key()) > 0)
                return false;
            return true;
        }
        if (type == QEvent::KeyPress && m_expectedPress.key == key.key() &&
            m_expectedPress.text == key.text() && m_expectedPress.timestamp == key.timestamp()) {
            // Kept already when its shortcut check came by.
            m_expectedPress = {};
            return true;
        }
        if (onTheBox && worksTheBox(key.key(), m_codeUnderway)) {
            if (type == QEvent::KeyPress)
                m_passed.insert(key.key());
            return false;
        }
        keep(key);
        if (type == QEvent::ShortcutOverride) {
            // The press of the same stroke follows unless Qt drops it for a blocked window.
            m_expectedPress = {key.key(), key.text(), key.timestamp()};
            key.accept();
        } else {
            m_expectedPress = {};
        }
        return true;
    }

private:
    void keep(const QKeyEvent &key)
    {
        if (endsACode(key.key()))
            m_codeUnderway = false;
        else if (!key.text().isEmpty() && key.text().at(0).isPrint())
            m_codeUnderway = true;
        m_ui.m_kept.push_back(keyPressOf(key));
        m_typedAhead.keyTaken();
    }

    struct Expected
    {
        int key = 0;
        QString text;
        quint64 timestamp = 0;
    };

    KeyKeepingUi &m_ui;
    TypedAheadWait m_typedAhead;
    bool m_codeUnderway = false;
    Expected m_expectedPress;
    std::set<int> m_passed;
};

KeyKeepingUi::KeyKeepingUi(Ui &inner) : m_inner(inner), m_keeper(std::make_unique<Keeper>(*this))
{}

KeyKeepingUi::~KeyKeepingUi()
{
    if (m_boxesUp > 0 && qApp)
        qApp->removeEventFilter(m_keeper.get());
}

void KeyKeepingUi::setCodeBox(QWidget *codeBox)
{
    m_codeBox = codeBox;
}

template <typename Box> auto KeyKeepingUi::keeping(Box &&box)
{
    if (!m_codeBox || !qApp)
        return box();
    const bool first = m_boxesUp++ == 0;
    if (first)
        qApp->installEventFilter(m_keeper.get());
    m_keeper->startBox();
    if (first)
        m_keeper->gatherTypedAhead();
    struct Closed
    {
        KeyKeepingUi &ui;
        ~Closed()
        {
            if (--ui.m_boxesUp > 0)
                return;
            qApp->removeEventFilter(ui.m_keeper.get());
            // Handed on once the caller of the box has done what the box was for; a hand-on
            // under way goes on with the keys kept meanwhile.
            if (!ui.m_kept.empty() && !ui.m_handingOn && !ui.m_handOnQueued) {
                ui.m_handOnQueued = true;
                QMetaObject::invokeMethod(
                    ui.m_keeper.get(), [&ui = ui] { ui.handOn(); }, Qt::QueuedConnection);
            }
        }
    } closed{*this};
    return box();
}

void KeyKeepingUi::handOn()
{
    m_handOnQueued = false;
    // A box that followed the last one serves the queued call in its own wait: the keys would
    // only be kept again. They go once the last box of the run has closed.
    if (m_boxesUp > 0)
        return;
    m_handingOn = true;
    while (!m_kept.empty()) {
        std::unique_ptr<QKeyEvent> key = std::move(m_kept.front());
        m_kept.pop_front();
        // A code box that has gone away takes no keys: the window was closed meanwhile.
        if (!m_codeBox || !m_codeBox->isVisible()) {
            m_kept.clear();
            break;
        }
        QCoreApplication::sendEvent(m_codeBox, key.get());
    }
    m_handingOn = false;
}

void KeyKeepingUi::message(const QString &text, const QString &title, Icon icon)
{
    keeping([&] { m_inner.message(text, title, icon); });
}

Ui::Answer KeyKeepingUi::ask(const QString &text, const QString &title, Buttons buttons, Icon icon)
{
    return keeping([&] { return m_inner.ask(text, title, buttons, icon); });
}

std::optional<QString> KeyKeepingUi::inputText(const QString &title, const QString &label,
                                               const QString &initial)
{
    return m_inner.inputText(title, label, initial);
}

QString KeyKeepingUi::openFileName(const QString &caption, const QString &filter,
                                   const QString &folder)
{
    return m_inner.openFileName(caption, filter, folder);
}

QString KeyKeepingUi::saveFileName(const QString &caption, const QString &filter,
                                   const QString &folder)
{
    return m_inner.saveFileName(caption, filter, folder);
}

QString KeyKeepingUi::existingFolder(const QString &caption, const QString &folder)
{
    return m_inner.existingFolder(caption, folder);
}

bool KeyKeepingUi::openDocument(const QUrl &url)
{
    return m_inner.openDocument(url);
}

void KeyKeepingUi::showHelp(const QString &file)
{
    m_inner.showHelp(file);
}

int KeyKeepingUi::runModal(QDialog &dialog)
{
    return m_inner.runModal(dialog);
}
