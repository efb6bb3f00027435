#pragma once

// The stocktake sheet: its number, date and comments, and its lines. A scanned or typed code is
// looked up, the count asked, and the line stored with its book quantity (from the snapshot the
// sheet took when it opened) and difference. A cancelled count, or a code that names no item,
// stores nothing.

#include "backoffice/stocktake.h"

#include <QDialog>
#include <QList>
#include <QSqlDatabase>

#include <functional>
#include <optional>

class DateBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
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

    QTableWidget *lineGrid() const { return m_grid; }
    QLineEdit *scanEdit() const { return m_scan; }
    QLineEdit *numberEdit() const { return m_number; }
    QLineEdit *commentsEdit() const { return m_comments; }
    DateBox *dateEdit() const { return m_date; }
    const QList<StocktakeLine> &lines() const { return m_lines; }

    // Enter in the scan box.
    void scan();
    // LookupSheetItem: fills the line at `row` from the code, asks the count, stores the line.
    bool LookupSheetItem(int row, const QString &code);
    void newLine();
    void deleteLine();
    void save();
    // A cell of the grid was typed into.
    void cellEdited(int row, int column);

private:
    void buildUi();
    void showLine(int row);
    void showLines();
    std::optional<QString> askCount();

    Ui &m_ui;
    QSqlDatabase m_db;
    BarcodeChooser m_chooseBarcode;
    bool m_modify = false;
    qlonglong m_sheetId = 0;
    std::optional<StocktakeSheet> m_sheet;
    QList<StocktakeLine> m_lines;
    bool m_filling = false;
    QLineEdit *m_number = nullptr;
    DateBox *m_date = nullptr;
    QLineEdit *m_comments = nullptr;
    QLineEdit *m_scan = nullptr;
    QTableWidget *m_grid = nullptr;
};
