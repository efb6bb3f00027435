#pragma once

// The base of the back-office and report list windows: a grid over a QueryModel, a row of
// command buttons built from an F-key table, and the checks every command makes before its
// action: a command that needs rows refuses an empty list with "No Data,don't try it!", a command
// with a right asks for it ("Permission denied!"). The same table drives the keys and the
// buttons, so a key and its caption cannot drift apart. Export and print of the grid are here
// for every list.

#include "core/db/statement.h"
#include "core/grid/gridcolumn.h"
#include "core/grid/listdeclaration.h"
#include "core/result.h"
#include "core/ui/fkeytable.h"

#include <QDialog>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <functional>

struct GridPrintLayout;
class QHBoxLayout;
class QPushButton;
class QVBoxLayout;
class QueryModel;
class ShopGrid;
class Ui;

class TListWindow : public QDialog
{
    Q_OBJECT

public:
    TListWindow(Ui &ui, const QSqlDatabase &db, const QString &loginUser, GridColumns columns,
                QWidget *parent = nullptr);
    // A window over a declared list: its caption, its columns, and openList() opens its
    // statement.
    TListWindow(Ui &ui, const QSqlDatabase &db, const QString &loginUser,
                const ListDeclaration &list, QWidget *parent = nullptr);
    ~TListWindow() override;

    static QString noDataText() { return QStringLiteral("No Data,don't try it!"); }
    // What a command that needs rows says on an empty list, when a window says it otherwise.
    void setNoDataText(const QString &text) { m_noDataText = text; }

    ShopGrid *grid() const { return m_grid; }
    QueryModel *model() const { return m_model; }
    // The button of the command with this caption, nullptr when none.
    QPushButton *commandButton(const QString &caption) const;
    const QList<FKeyCommand> &commands() const { return m_commands; }
    // What is wrong with the keys of a command table; empty when nothing is.
    static QStringList keyFaults(const QList<FKeyCommand> &commands)
    {
        return ::keyFaults(commands);
    }

    // Runs the command bound to `key` (or with `caption`) with its checks; false when none is
    // bound, refused, or it found no rows.
    bool runKey(int key);
    bool runCaption(const QString &caption);

    // Opens the list on a statement under the busy window; failures are shown. Columns masked
    // without a right are masked for the logged-in user first.
    bool open(const Statement &statement);
    // Opens the declared list's own statement.
    bool openList();
    const ListDeclaration &list() const { return m_list; }

    // Asks for a file ("Microsoft Excel (*.xlsx)", ".xlsx" appended when missing) and writes the
    // grid there with a cancellable progress window; false when cancelled or failed (shown).
    bool exportGrid(const QString &caption = {});
    // The print preview of the grid under `layout`.
    void printGrid(const GridPrintLayout &layout);

    // The size a list window opens at when it sets none itself: wide enough for every column of
    // its grid and about twenty rows, within the screen's free area.
    QSize openingSize() const;
    void setVisible(bool visible) override;

protected:
    void setCommands(QList<FKeyCommand> commands);
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    Ui &ui() const { return m_ui; }
    QSqlDatabase db() const { return m_db; }
    const QString &loginUser() const { return m_loginUser; }
    // Where subclasses put controls above the grid (filters, period bars).
    QVBoxLayout *topLayout() const { return m_topLayout; }
    // Shows a failure text through the Ui (a lost connection in its own words).
    void showFailure(const QString &error);
    // An input box (`title`, `label`); a typed text selects the first row whose `field` begins
    // with it, else `notFound` is shown. Nothing happens when the box is cancelled or left empty.
    void findByPrompt(const QString &title, const QString &label, const QString &field,
                      const QString &notFound);

private:
    bool run(const FKeyCommand &command);
    void buildUi(GridColumns columns);

    Ui &m_ui;
    QSqlDatabase m_db;
    QString m_loginUser;
    ListDeclaration m_list;
    QList<FKeyCommand> m_commands;
    QString m_noDataText = noDataText();
    QList<QPushButton *> m_buttons;
    QHBoxLayout *m_buttonRow = nullptr;
    QVBoxLayout *m_topLayout = nullptr;
    ShopGrid *m_grid = nullptr;
    QueryModel *m_model = nullptr;
    bool m_sized = false;
    bool m_focused = false;
};
