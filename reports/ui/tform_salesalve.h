#pragma once

// The sale-line detail viewer: single sale lines of a period with their gross amount, discount,
// tax and footer sums, on one terminal or all. The opener creates it, sets ViewMode, calls one
// of OpenByPeriod, OpenByBarcode or OpenByCategory, runs it modally and frees it. It is the one
// place a sale line can be deleted, behind the administrator's password.
//
//   TForm_SaleSalve viewer(dm, ui, loginUser, parent);
//   viewer.ViewMode = TForm_SaleSalve::ModeByCategory;
//   viewer.OpenByCategory(kind, first, last);
//   ui.runModal(viewer);

#include "core/office/treportwindow.h"
#include "reports/salelines.h"

#include <QDate>
#include <QString>

class QAction;
class QMenu;
class TDM;
class TfrmSalvesFilter;

class TForm_SaleSalve : public TReportWindow
{
    Q_OBJECT

public:
    // The modes an opener sets in ViewMode before showing the window.
    static constexpr int ModeDrillDown = 0; // the summaries' F6/F7
    static constexpr int ModeAll = 1;       // "Sales Detail": date filter and find shown
    static constexpr int ModeDaily = 2;
    static constexpr int ModeMonthly = 3;
    static constexpr int ModeByCategory = 4; // the category summary's F7

    TForm_SaleSalve(TDM &dm, Ui &ui, const QString &loginUser, QWidget *parent = nullptr);

    int ViewMode = ModeDrillDown;
    // The category of the last opening by category, kept for the date filter.
    QString CategoryId;

    // Every line of the period (both days included) on terminal posId; empty means "ALL".
    bool OpenByPeriod(const QString &posId, const QDate &fromDate, const QDate &toDate);
    // The lines of one barcode in the period on terminal posId (empty: "ALL").
    bool OpenByBarcode(const QString &barcode, const QString &posId, const QDate &fromDate,
                       const QDate &toDate);
    // The lines of the period whose item is in exactly this category, on every terminal, with
    // the item's stock as rebuilt now (column "Quantity" of field Qty).
    bool OpenByCategory(const QString &categoryId, const QDate &fromDate, const QDate &toDate);

    static QString captionOf(int viewMode);
    // What the line query runs now, and the base a find builds on.
    const SaleLineQuery &query() const { return m_query; }

    // The commands, as the keys, buttons and context menu run them.
    void dateFilter();
    void findLines();
    void deleteCurrentLine();
    // The "POS ID" box's choice, and the "ALL" button.
    void chooseTerminal(const QString &posId);
    void showAllTerminals();

    QAction *deleteAction() const { return m_deleteAction; }
    QPushButton *allButton() const { return m_allButton; }
    QComboBox *posBox() const { return terminalBox(); }

    static QString deleteQuestionText() { return QStringLiteral("Are you sure want to delete?"); }
    static QString deleteWarningText()
    {
        return QStringLiteral("Serious warning: It is not reversible!\nYou need Input admin "
                              "Password!");
    }
    static QString deleteSucceedText() { return QStringLiteral("Delete Succeed!"); }

protected:
    void reload() override;
    void showEvent(QShowEvent *event) override;

private:
    bool openQuery();
    // The caption and the buttons of ViewMode.
    void applyMode();
    void showTerminal();
    void followCurrentRow();
    void updateDeleteAction();

    TDM &m_dm;
    SaleLineQuery m_query;
    bool m_stockColumn = false;
    bool m_opening = false;
    QMenu *m_menu = nullptr;
    QAction *m_deleteAction = nullptr;
    QPushButton *m_allButton = nullptr;
};
