// Every window of the main menu and of the sale screen, and the windows their commands open,
// worked by Tab alone from the focus it opens with: Tab reaches each enabled input box, each
// command button that has no key and each grid, and leaves a grid that only shows rows; a tab
// widget whose page shows a grid turns its pages by Ctrl+PgDn, Ctrl+PgUp and Ctrl+Tab from that
// grid; a list window's captions that name a function key answer it. All faults are told in one
// message, each after the window's name.

#include "backoffice/ui/registerbackoffice.h"
#include "core/office/tlistwindow.h"
#include "core/tests/support/scriptedui.h"
#include "core/tests/support/testdb.h"
#include "core/tests/support/verify.h"
#include "core/ui/datebox.h"
#include "core/ui/tform_selectoption.h"
#include "core/ui/tmainform.h"
#include "reports/ui/registerreports.h"
#include "sales/ui/registersales.h"
#include "sales/ui/tposform.h"
#include "shopdesk/tests/shopfixture.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>

namespace {

const QString kUser = QStringLiteral("mgr");

// Menu items that end the program or the session.
const QStringList kNotOpened{"Exit", "LogOut"};

// Commands of a list window that are not run to find the windows they open: they close it,
// change data, or write and print files.
const QStringList kNotRunWords{"Exit",  "Delete", "Del ", "Print", "Export",
                               "Excel", "Import", "Save", "ImPort"};

// Buttons of the other windows that open a window of their own: the item editor's barcode change
// and extra barcodes, the birthday list's member card, the label settings, a user's editor.
const QStringList kOpenerButtons{"Change", "Bundle", "&Show Info", "Setting", "&Add",
                                 "Add",    "&Edit",  "Edit",       "&Modify"};

// A push button's caption that names its key: "F5-Filter", "12-Exit", "Pay(F10/+)", "Edit Qty(*)",
// "Cancel-F12".
bool captionNamesKey(const QString &caption)
{
    static const QRegularExpression named(QStringLiteral(
        R"(^&?F\d{1,2}(?!\d)|^\d{1,2}-|\((F\d{1,2}|[^\w\s()])[/)]|-(F\d{1,2}|Enter|Esc)$)"));
    return named.match(caption).hasMatch();
}

// The widget that stands for `widget` in the focus chain: the combo or spin box around a line
// edit, the grid around a cell's editor.
QWidget *ownerOf(QWidget *widget)
{
    QWidget *owner = widget;
    for (QWidget *w = widget; w && !w->isWindow(); w = w->parentWidget()) {
        if (qobject_cast<QComboBox *>(w) || qobject_cast<QAbstractSpinBox *>(w) ||
            qobject_cast<QAbstractItemView *>(w))
            owner = w;
    }
    return owner;
}

QString describe(const QWidget *widget)
{
    if (!widget)
        return QStringLiteral("nothing");
    QString text = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty() && !widget->objectName().startsWith(u"qt_"))
        text += u' ' + widget->objectName();
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        text += QStringLiteral(" \"%1\"").arg(button->text());
    return text;
}

bool isEditableGrid(const QAbstractItemView &view)
{
    const QAbstractItemModel *model = view.model();
    if (!model)
        return false;
    const int rows = qMax(1, qMin(model->rowCount(), 3));
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < model->columnCount(); ++c) {
            if (model->flags(model->index(r, c)) & Qt::ItemIsEditable)
                return true;
        }
    }
    return false;
}

enum class Stop
{
    None,
    Box,
    Button,
    Grid
};

bool isInputBox(QWidget *widget)
{
    if (const auto *line = qobject_cast<QLineEdit *>(widget))
        return !line->isReadOnly();
    if (const auto *spin = qobject_cast<QAbstractSpinBox *>(widget))
        return !spin->isReadOnly();
    if (const auto *text = qobject_cast<QTextEdit *>(widget))
        return !text->isReadOnly();
    if (const auto *plain = qobject_cast<QPlainTextEdit *>(widget))
        return !plain->isReadOnly();
    return qobject_cast<QComboBox *>(widget) || qobject_cast<QCheckBox *>(widget);
}

// A list window's command has the key of its table; another button the key its caption names.
bool hasKey(const QPushButton &button, const TListWindow *list)
{
    if (list) {
        for (const FKeyCommand &command : list->commands()) {
            if (list->commandButton(command.caption) == &button)
                return command.key > 0;
        }
    }
    return !button.shortcut().isEmpty() || captionNamesKey(button.text());
}

// What a widget is to the walk; buttons with a key need not be reached by Tab.
Stop stopOf(QWidget *widget, const TListWindow *list)
{
    if (!widget->isVisible() || !widget->isEnabled() || ownerOf(widget) != widget)
        return Stop::None;
    if (isInputBox(widget))
        return Stop::Box;
    if (qobject_cast<QAbstractItemView *>(widget))
        return Stop::Grid;
    if (const auto *button = qobject_cast<QPushButton *>(widget))
        return hasKey(*button, list) ? Stop::None : Stop::Button;
    return Stop::None;
}

// The widget Tab would go to after `from`, as Qt finds it.
QWidget *nextTabStop(QWidget *from)
{
    for (QWidget *w = from->nextInFocusChain(); w && w != from; w = w->nextInFocusChain()) {
        if (w->window() == from->window() && w->isVisible() && w->isEnabled() &&
            (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() && !from->isAncestorOf(w))
            return w;
    }
    return nullptr;
}

bool activate(QDialog &dialog)
{
    dialog.show();
    if (!QTest::qWaitForWindowExposed(&dialog))
        return false;
    QApplication::setActiveWindow(&dialog);
    dialog.activateWindow();
    return QTest::qWaitForWindowActive(&dialog);
}

// The presses of Tab a grid may keep: none for one that shows rows; an editable grid moves
// through its cells first, and leaves from its last one.
int tabsInside(const QAbstractItemView &grid)
{
    return isEditableGrid(grid) && grid.model() ? 3 * grid.model()->columnCount() + 3 : 0;
}

// Tab from the opening focus round the window; the widgets reached go to `reached`.
QStringList walkTabs(QDialog &dialog, QSet<QWidget *> &reached)
{
    QStringList faults;
    QWidget *at = QApplication::focusWidget();
    if (!at || at->window() != &dialog) {
        faults << QStringLiteral("opens with the focus on %1").arg(describe(at));
        at = nextTabStop(&dialog);
        if (!at)
            return faults;
        at->setFocus(Qt::TabFocusReason);
    }
    QWidget *start = ownerOf(at);
    QHash<QWidget *, int> seen;
    QHash<QWidget *, int> gridPresses;
    for (int step = 0; step < 300; ++step) {
        QWidget *was = ownerOf(at);
        reached << was;
        if (++seen[was] > 2)
            break;
        QTest::keyClick(at, Qt::Key_Tab);
        QWidget *now = QApplication::focusWidget();
        if (!now || now->window() != &dialog) {
            faults << QStringLiteral("Tab from %1 leaves the window for %2")
                          .arg(describe(was), describe(now));
            break;
        }
        if (auto *grid = qobject_cast<QAbstractItemView *>(was); grid && ownerOf(now) == was) {
            if (++gridPresses[was] <= tabsInside(*grid)) {
                at = now;
                continue;
            }
            now = nextTabStop(was);
            // A grid alone in its window has nowhere to go; what is not reached is told below.
            if (!now)
                break;
            faults << (isEditableGrid(*grid)
                           ? QStringLiteral("Tab never leaves the editable grid %1")
                           : QStringLiteral("Tab stays in the grid %1"))
                          .arg(describe(was));
            now->setFocus(Qt::TabFocusReason);
        }
        if (ownerOf(now) == start)
            break;
        at = now;
    }
    return faults;
}

// A tab widget showing a grid turns its pages from that grid, and the grid of the new page
// takes the keys.
QStringList pageFaults(QDialog &dialog)
{
    QStringList faults;
    for (QTabWidget *pages : dialog.findChildren<QTabWidget *>()) {
        if (!pages->isVisible() || pages->count() < 2 || !pages->currentWidget())
            continue;
        auto *grid = pages->currentWidget()->findChild<QAbstractItemView *>();
        if (!grid || !grid->isVisible())
            continue;
        const int first = pages->currentIndex();
        const QList<QPair<QKeyCombination, int>> keys{
            {QKeyCombination(Qt::ControlModifier, Qt::Key_PageDown), 1},
            {QKeyCombination(Qt::ControlModifier, Qt::Key_PageUp), -1},
            {QKeyCombination(Qt::ControlModifier, Qt::Key_Tab), 1},
            {QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Backtab), -1}};
        for (const auto &[key, step] : keys) {
            QWidget *focused = pages->currentWidget()->findChild<QAbstractItemView *>();
            if (!focused)
                break;
            focused->setFocus(Qt::OtherFocusReason);
            const int before = pages->currentIndex();
            QTest::keyClick(focused, key.key(), key.keyboardModifiers());
            const int wanted = (before + step + pages->count()) % pages->count();
            if (pages->currentIndex() != wanted)
                faults << QStringLiteral("%1 from the grid of page \"%2\" does not turn the page")
                              .arg(QKeySequence(key).toString(), pages->tabText(before));
            else if (!pages->currentWidget()->isAncestorOf(QApplication::focusWidget()))
                faults << QStringLiteral("after %1 the focus is on %2, not on the page shown")
                              .arg(QKeySequence(key).toString(),
                                   describe(QApplication::focusWidget()));
        }
        pages->setCurrentIndex(first);
    }
    return faults;
}

// What the walk finds wrong in one window.
QStringList windowFaults(QDialog &dialog)
{
    QStringList faults;
    auto *list = qobject_cast<TListWindow *>(&dialog);
    if (list) {
        for (const QString &fault : TListWindow::keyFaults(list->commands()))
            faults << fault;
    }
    QSet<QWidget *> reached;
    faults << walkTabs(dialog, reached);
    for (QWidget *widget : dialog.findChildren<QWidget *>()) {
        const Stop stop = stopOf(widget, list);
        if (stop == Stop::None || reached.contains(widget))
            continue;
        // Tab goes to the chosen button of an exclusive group, the arrows to the others.
        if (const auto *button = qobject_cast<QAbstractButton *>(widget);
            button && button->group() && button->group()->exclusive()) {
            const QList<QAbstractButton *> group = button->group()->buttons();
            if (std::any_of(group.begin(), group.end(),
                            [&](QAbstractButton *b) { return reached.contains(b); }))
                continue;
        }
        const char *what = stop == Stop::Box      ? "the box"
                           : stop == Stop::Button ? "the button without a key"
                                                  : "the grid";
        faults << QStringLiteral("Tab never reaches %1 %2")
                      .arg(QString::fromLatin1(what), describe(widget));
    }
    faults << pageFaults(dialog);
    return faults;
}

struct Walked
{
    QString name;  // the window's component name
    QString title; // its caption
    QString from;  // the menu item or key it was opened by
    QStringList faults;
};

QString nameOf(const QDialog &dialog)
{
    return dialog.objectName().isEmpty() ? QString::fromLatin1(dialog.metaObject()->className())
                                         : dialog.objectName();
}

// Opens each window handed to the Ui, walks it once, and opens what its commands open.
class Explorer
{
public:
    explicit Explorer(ScriptedUi &ui) : m_ui(ui) {}

    void expect()
    {
        m_ui.modalHandlers = {[this](QDialog &d) {
            return handle(d);
        }};
    }
    QList<Walked> walked;
    QString from;

private:
    int handle(QDialog &dialog)
    {
        expect();
        if (qobject_cast<QPrintPreviewDialog *>(&dialog) ||
            qobject_cast<QProgressDialog *>(&dialog))
            return int(QDialog::Rejected);
        const QString name = nameOf(dialog);
        // A window walked once per caption: the document editor of each type, the item editor
        // for a new item and for a change.
        const QString seen = name + u'|' + dialog.windowTitle();
        const bool first = !m_names.contains(seen);
        m_names << seen;
        if (first && m_depth < 3) {
            if (!activate(dialog)) {
                walked << Walked{name, dialog.windowTitle(), from, {"does not become active"}};
            } else {
                walked << Walked{name, dialog.windowTitle(), from, windowFaults(dialog)};
                ++m_depth;
                explore(dialog);
                --m_depth;
            }
        }
        int result = int(QDialog::Rejected);
        if (auto *range = qobject_cast<TForm_selectOption *>(&dialog))
            result = takeLastMonth(*range);
        dialog.hide();
        return result;
    }

    void explore(QDialog &dialog)
    {
        const QString opener = from;
        if (auto *list = qobject_cast<TListWindow *>(&dialog)) {
            for (const FKeyCommand &command : list->commands()) {
                const bool skipped =
                    std::any_of(kNotRunWords.begin(), kNotRunWords.end(), [&](const QString &word) {
                        return command.caption.contains(word);
                    });
                if (skipped || !list->isVisible())
                    continue;
                from = opener + QStringLiteral(" > ") + command.caption;
                list->runCaption(command.caption);
            }
        } else if (auto *pos = qobject_cast<TPosForm *>(&dialog)) {
            exploreSaleScreen(*pos);
        } else {
            for (QPushButton *button : dialog.findChildren<QPushButton *>()) {
                if (!kOpenerButtons.contains(button->text()) || !button->isVisible() ||
                    !button->isEnabled() || !dialog.isVisible())
                    continue;
                from = opener + QStringLiteral(" > ") + button->text();
                button->click();
            }
        }
        from = opener;
    }

    void exploreSaleScreen(TPosForm &pos)
    {
        const QString opener = from;
        const auto sellOne = [&pos] {
            pos.enterText(QStringLiteral("6901234567892"));
        };
        const QList<QPair<const char *, void (TPosForm::*)()>> actions{
            {"Item List", &TPosForm::itemFinder},
            {"VIP#(F5)", &TPosForm::memberCard},
            {"/03", &TPosForm::memberPrompt},
            {"/05", &TPosForm::salesperson},
            {"F1", &TPosForm::help},
            {"Price(F2)", &TPosForm::priceEdit},
            {"Edit Qty(*)", &TPosForm::quantityEdit},
            {"Discount(F3)", &TPosForm::lineDiscount},
            {"/02", &TPosForm::billDiscount},
            {"Delete(F4)", &TPosForm::deleteLineDialog},
            {"Printer(F9)", &TPosForm::printerSettings},
            {"F11", &TPosForm::saleReturns},
            {"Set Tax", &TPosForm::setTax},
            {"/56", &TPosForm::handover},
            {"/44", &TPosForm::lockScreen},
            {"Pay(F10/+)", &TPosForm::checkout},
        };
        sellOne();
        for (const auto &[key, action] : actions) {
            from = opener + QStringLiteral(" > ") + QString::fromLatin1(key);
            (pos.*action)();
        }
        // A held bill, so that the held-bill list has a row.
        pos.holdBill();
        from = opener + QStringLiteral(" > Recall(F7)");
        pos.recallHeldBill();
        from = opener;
    }

    ScriptedUi &m_ui;
    QSet<QString> m_names;
    int m_depth = 0;
};

} // namespace

QtMessageHandler s_next = nullptr;

class TstFocusChain : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TMainForm::setUpApplication();
        // The offscreen platform says so for every window that raises or sizes itself.
        s_next = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext &context, const QString &text) {
                if (!text.startsWith(QLatin1String("This plugin does not support")))
                    s_next(type, context, text);
            });
    }

    void everyWindowIsWorkedByTab()
    {
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        QVERIFY_OK(fillShop(t.db(), kUser));
        ScriptedUi ui;
        TMainForm form(t.dm(), ui, {});
        // The administrator, whom no right stops short of a window.
        form.session().LoginUser = QStringLiteral("1");
        registerSales(form);
        registerBackOffice(form);
        registerReports(form);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        Explorer explorer(ui);
        for (const MainMenuItem &item : TMainForm::menuItems()) {
            const QString id = QString::fromLatin1(item.id);
            if (kNotOpened.contains(id) || !form.action(id) || !form.action(id)->isEnabled())
                continue;
            explorer.from = id;
            explorer.expect();
            form.runCommand(id);
        }
        ui.modalHandlers.clear();

        QStringList faults;
        QStringList names;
        for (const Walked &window : explorer.walked) {
            names << window.name;
            for (const QString &fault : window.faults) {
                const QString line = QStringLiteral("%1 \"%2\" (%3): %4")
                                         .arg(window.name, window.title, window.from, fault);
                faults << line;
            }
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
        // The walk met the lists, the editors they open, the dialogs of the menu and the sale
        // screen's windows.
        for (const char *wanted :
             {"Form_goodsBase", "PosForm", "Frm_buhuo", "Frm_jinhuo", "FrmMemberBirthday",
              "PrintForm", "TForm_selectOption", "Form_InPSalve", "FrmPrnBarCode",
              "frm_MemberPrice", "Frm_DanPinChart", "frmBarcodeModify", "LoginForm"})
            QVERIFY2(names.contains(QString::fromLatin1(wanted)),
                     qPrintable(QStringLiteral("%1 was not walked (walked: %2)")
                                    .arg(QString::fromLatin1(wanted), names.join(u' '))));
    }
};

QTEST_MAIN(TstFocusChain)
#include "tst_focuschain.moc"
