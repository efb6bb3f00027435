#pragma once

// The stocktake sheet: its number, date and comments, and its lines, typed in the grid's cells. A
// scanned code, or a code typed in the barcode cell with Enter, is looked up, the count asked,
// and the line stored with its book quantity (from the snapshot the sheet took when it opened)
// and difference. A cancelled count, or a code that names no item, stores nothing. A counted
// quantity changed in the grid is stored as its line is posted: by leaving it, by Enter past its
// last cell, or by "F5-Save".

#include "backoffice/stocktake.h"

#include <QDialog>
#include <QList>
#include <QSqlDatabase>

#include <functional>
#include <memory>
#include <optional>

class DateBox;
class EditGrid;
class EditGridModel;
class QLineEdit;
class QPushButton;
class QTableView;
class QueryModel;
class ShopGrid;
class Ui;

class TForm_Pan_Salve : public QDialog
{
    Q_OBJECT

public:
    enum Column
    {
        BarcodeColumn,
        NameColumn,
        UnitColumn,
        BookColumn,
        CountedColumn,
        DiffColumn,
        MemoColumn,
        ColumnCount
    };

    // `sheetId` 0 starts a new sheet; any other opens that sheet.
    TForm_Pan_Salve(Ui &ui, const QSqlDatabase &db, qlonglong sheetId, QWidget *parent = nullptr);
    ~TForm_Pan_Salve() override;

    // Where several items share a code (`Ypdm` 1), the user picks one: the chooser gets the code
    // and gives the chosen barcode, empty when none was chosen.
    using BarcodeChooser = std::function<QString(const QString &code)>;
    void setBarcodeChooser(BarcodeChooser chooser) { m_chooseBarcode = std::move(chooser); }

    // The snapshot, the header (a new sheet's stored at once) and the lines; false when failed.
    bool openWindow();
    bool ModifyMode() const { return m_modify; }
    qlonglong SheetId() const { return m_sheet ? m_sheet->id() : 0; }

    QTableView *lineGrid() const;
    EditGrid *editGrid() const { return m_grid; }
    EditGridModel *editModel() const { return m_model; }
    QLineEdit *scanEdit() const { return m_scan; }
    QLineEdit *numberEdit() const { return m_number; }
    QLineEdit *commentsEdit() const { return m_comments; }
    DateBox *dateEdit() const { return m_date; }
    // The lines the grid shows.
    QList<StocktakeLine> lines() const;

    // Enter in the scan box.
    void scan();
    // LookupSheetItem: fills the line being typed from the code, asks the count, stores the
    // line.
    bool LookupSheetItem(const QString &code);
    void newLine();
    void modifyLine();
    void deleteLine();
    // Posts the line being typed, then writes the date and comments.
    bool save();

    void done(int result) override;

private:
    void buildUi();
    void showLines(qlonglong current = 0);
    std::optional<QString> askCount();
    // Enter in the "Physical Qty" cell: the difference again; false when it cannot be had.
    bool recomputeDifference();

    Ui &m_ui;
    QSqlDatabase m_db;
    BarcodeChooser m_chooseBarcode;
    bool m_modify = false;
    qlonglong m_sheetId = 0;
    std::optional<StocktakeSheet> m_sheet;
    std::unique_ptr<StocktakeLineEditor> m_editor;
    QueryModel *m_rows = nullptr;
    EditGridModel *m_model = nullptr;
    EditGrid *m_grid = nullptr;
    QLineEdit *m_number = nullptr;
    DateBox *m_date = nullptr;
    QLineEdit *m_comments = nullptr;
    QLineEdit *m_scan = nullptr;
    ShopGrid *m_table = nullptr;
};
