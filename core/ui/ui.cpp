#include "core/ui/ui.h"

#include "core/ui/tfrm_base.h"
#include "core/ui/tfrm_showstate.h"
#include "core/ui/thelpwindow.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QSpacerItem>
#include <QTextStream>

namespace {

// A box waits for the user, and the work the busy window stood for has stopped to ask: always on
// top, the busy window would stand over the box. It goes before the box looks for its parent,
// which the busy window might otherwise be.
void putBusyAway()
{
    HideBusy();
}

// The window a box belongs to: the modal window in front, else the active one, else the
// visible window that last had the focus, so that a box opens centred on its window.
QWidget *activeParent()
{
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget *active = QApplication::activeWindow())
        return active;
    if (QWidget *focus = QApplication::focusWidget())
        return focus->window();
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
        QWidget *window = *it;
        if (window->isVisible() && !window->isMinimized() &&
            !(window->windowType() == Qt::Popup || window->windowType() == Qt::ToolTip ||
              window->windowType() == Qt::SplashScreen))
            return window;
    }
    return nullptr;
}

// Gives the keyboard back to the window (and the control) that had it when a box or a modal
// window opened: the window manager does not always do so when the box closes.
class FocusReturn
{
public:
    FocusReturn()
        : m_control(QApplication::focusWidget()),
          m_window(m_control ? m_control->window() : activeParent())
    {}
    ~FocusReturn()
    {
        if (!m_window || !m_window->isVisible())
            return;
        m_window->activateWindow();
        if (m_control && m_control->isVisible() && m_control->isEnabled())
            m_control->setFocus(Qt::ActiveWindowFocusReason);
    }
    FocusReturn(const FocusReturn &) = delete;
    FocusReturn &operator=(const FocusReturn &) = delete;

private:
    QPointer<QWidget> m_control;
    QPointer<QWidget> m_window;
};

// Message boxes size themselves to their text; a short text would cut the title the window
// manager shows ("Torvel ... rk POS"), so the box is made wide enough for it.
void fitTitle(QMessageBox &box)
{
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    if (!grid)
        return;
    const int wanted = titleBarWidth(box);
    grid->addItem(new QSpacerItem(wanted, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

QString titleOr(const QString &title)
{
    return title.isEmpty() ? QApplication::applicationDisplayName() : title;
}

QMessageBox::Icon boxIcon(Ui::Icon icon)
{
    switch (icon) {
    case Ui::Icon::Information:
        return QMessageBox::Information;
    case Ui::Icon::Warning:
        return QMessageBox::Warning;
    case Ui::Icon::Critical:
        return QMessageBox::Critical;
    case Ui::Icon::Question:
        return QMessageBox::Question;
    case Ui::Icon::None:
        return QMessageBox::NoIcon;
    }
    return QMessageBox::NoIcon;
}

} // namespace

void WidgetUi::message(const QString &text, const QString &title, Icon icon)
{
    putBusyAway();
    FocusReturn focus;
    QMessageBox box(boxIcon(icon), titleOr(title), text, QMessageBox::Ok, activeParent());
    fitTitle(box);
    box.exec();
}

Ui::Answer WidgetUi::ask(const QString &text, const QString &title, Buttons buttons, Icon icon)
{
    QMessageBox::StandardButtons standard;
    switch (buttons) {
    case Buttons::Ok:
        standard = QMessageBox::Ok;
        break;
    case Buttons::OkCancel:
        standard = QMessageBox::Ok | QMessageBox::Cancel;
        break;
    case Buttons::YesNo:
        standard = QMessageBox::Yes | QMessageBox::No;
        break;
    case Buttons::YesNoCancel:
        standard = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        break;
    }
    putBusyAway();
    FocusReturn focus;
    QMessageBox box(boxIcon(icon), titleOr(title), text, standard, activeParent());
    fitTitle(box);
    switch (box.exec()) {
    case QMessageBox::Ok:
        return Answer::Ok;
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        return Answer::Cancel;
    }
}

std::optional<QString> WidgetUi::inputText(const QString &title, const QString &label,
                                           const QString &initial)
{
    putBusyAway();
    FocusReturn focus;
    QInputDialog box(activeParent());
    box.setInputMode(QInputDialog::TextInput);
    box.setWindowTitle(titleOr(title));
    box.setLabelText(label);
    box.setTextValue(initial);
    // An input box sizes itself to its prompt, which may be empty: its title is the question.
    const QSize hint = box.sizeHint();
    box.resize(qMax(hint.width(), titleBarWidth(box)), hint.height());
    if (box.exec() != QDialog::Accepted)
        return std::nullopt;
    return box.textValue();
}

QString WidgetUi::openFileName(const QString &caption, const QString &filter, const QString &folder)
{
    putBusyAway();
    return QFileDialog::getOpenFileName(activeParent(), caption, folder, filter);
}

QString WidgetUi::saveFileName(const QString &caption, const QString &filter, const QString &folder)
{
    putBusyAway();
    return QFileDialog::getSaveFileName(activeParent(), caption, folder, filter);
}

QString WidgetUi::existingFolder(const QString &caption, const QString &folder)
{
    putBusyAway();
    return QFileDialog::getExistingDirectory(activeParent(), caption, folder);
}

bool WidgetUi::openDocument(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

void WidgetUi::showHelp(const QString &file)
{
    putBusyAway();
    FocusReturn focus;
    THelpWindow help(file, activeParent());
    help.exec();
}

int WidgetUi::runModal(QDialog &dialog)
{
    putBusyAway();
    FocusReturn focus;
    return dialog.exec();
}

namespace {

void logLine(const QString &kind, const QString &title, const QString &text)
{
    QTextStream err(stderr);
    err << kind << QStringLiteral(" [") << titleOr(title) << QStringLiteral("]: ") << text
        << Qt::endl;
}

} // namespace

void LogUi::message(const QString &text, const QString &title, Icon)
{
    logLine(QStringLiteral("message"), title, text);
}

Ui::Answer LogUi::ask(const QString &text, const QString &title, Buttons buttons, Icon)
{
    logLine(QStringLiteral("question"), title, text);
    return buttons == Buttons::Ok                                            ? Answer::Ok
           : buttons == Buttons::OkCancel || buttons == Buttons::YesNoCancel ? Answer::Cancel
                                                                             : Answer::No;
}

std::optional<QString> LogUi::inputText(const QString &title, const QString &label, const QString &)
{
    logLine(QStringLiteral("input"), title, label);
    return std::nullopt;
}

QString LogUi::openFileName(const QString &caption, const QString &, const QString &)
{
    logLine(QStringLiteral("open file"), caption, {});
    return {};
}

QString LogUi::saveFileName(const QString &caption, const QString &, const QString &)
{
    logLine(QStringLiteral("save file"), caption, {});
    return {};
}

QString LogUi::existingFolder(const QString &caption, const QString &)
{
    logLine(QStringLiteral("choose folder"), caption, {});
    return {};
}

bool LogUi::openDocument(const QUrl &url)
{
    logLine(QStringLiteral("document"), {}, url.toString());
    return false;
}

void LogUi::showHelp(const QString &file)
{
    logLine(QStringLiteral("help"), {}, file);
}

int LogUi::runModal(QDialog &dialog)
{
    logLine(QStringLiteral("window"), dialog.windowTitle(), dialog.objectName());
    return QDialog::Rejected;
}
