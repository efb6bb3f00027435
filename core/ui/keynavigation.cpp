/*
 * Adds keyboard paths Qt lacks by default. makeTabCommand() hangs an Enter filter on a button.
 * addPageKeys() puts Ctrl shortcuts on a tab widget, and turnPage() steps past disabled tabs and
 * moves the focus into the page shown.
 */
#include "core/ui/keynavigation.h"

#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>

namespace {

// Presses its button on Enter: a button that is not a dialog's default ignores the key.
class EnterPresses : public QObject
{
public:
    explicit EnterPresses(QPushButton &button) : QObject(&button), m_button(button) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == &m_button && event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<const QKeyEvent *>(event);
            const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
            // Only Enter with no modifier but the keypad's clicks the button, and a held key's
            // repeats are ignored, so one press clicks once. Returning true keeps the key from the
            // button's own handling.
            if (enter && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
                !key->isAutoRepeat()) {
                m_button.click();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPushButton &m_button;
};

// The first widget inside `page` that Tab would give the focus to.
QWidget *firstFocusIn(QWidget *page)
{
    if (page->focusPolicy() & Qt::TabFocus)
        return page;
    // Walks the focus chain once round from the page, taking only visible, enabled descendants
    // that accept Tab.
    for (QWidget *w = page->nextInFocusChain(); w && w != page; w = w->nextInFocusChain()) {
        if (page->isAncestorOf(w) && w->isVisible() && w->isEnabled() &&
            (w->focusPolicy() & Qt::TabFocus))
            return w;
    }
    return nullptr;
}

void turnPage(QTabWidget &pages, int step)
{
    const int count = pages.count();
    if (count < 2)
        return;
    int page = pages.currentIndex();
    for (int tried = 0; tried < count; ++tried) {
        // Adding count keeps the index non-negative: stepping back from page 0 of 3 gives
        // (0-1+3)%3 = 2. When every other tab is disabled, count tries lead back to the current
        // page.
        page = (page + step + count) % count;
        if (pages.isTabEnabled(page))
            break;
    }
    pages.setCurrentIndex(page);
    // The next keys go to the new page's grid, not to the hidden one.
    if (QWidget *shown = pages.currentWidget()) {
        if (QWidget *first = firstFocusIn(shown))
            first->setFocus(Qt::TabFocusReason);
    }
}

} // namespace

void makeTabCommand(QPushButton &button)
{
    // Tab focus only, so a click does not take the focus. The filter is a child of the button and
    // goes with it.
    button.setFocusPolicy(Qt::TabFocus);
    button.setAutoDefault(false);
    button.setDefault(false);
    button.installEventFilter(new EnterPresses(button));
}

void addPageKeys(QTabWidget &pages)
{
    // Ctrl+Shift+Tab can arrive as Backtab, so both forms are bound.
    const QList<QPair<QKeySequence, int>> keys{
        {QKeySequence(Qt::CTRL | Qt::Key_PageDown), 1},
        {QKeySequence(Qt::CTRL | Qt::Key_Tab), 1},
        {QKeySequence(Qt::CTRL | Qt::Key_PageUp), -1},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), -1},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), -1},
    };
    for (const auto &[sequence, step] : keys) {
        auto *shortcut = new QShortcut(sequence, &pages);
        // The shortcuts fire while the focus is anywhere inside the tab widget, not only on its
        // tab bar.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(shortcut, &QShortcut::activated, &pages,
                         [&pages, step] { turnPage(pages, step); });
    }
}
