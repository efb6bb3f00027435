#pragma once

// The barcode label window: goods picked from the catalogue (by category, by a double click or
// by scanning) into a print list kept in memory, and printed as labels through a preview. The
// label settings are the window's own copy, loaded by LoadPrintSettings().

#include "backoffice/labels/labellayout.h"
#include "backoffice/labels/labelprintlist.h"
#include "backoffice/labels/labelsettings.h"

#include <QDialog>
#include <QList>
#include <QSqlDatabase>

#include <functional>
#include <memory>

class LabelPainter;
class LabelListModel;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QueryModel;
class ShopGrid;
class Ui;

class TFrmPrnBarCode : public QDialog
{
    Q_OBJECT

public:
    // More labels than this in one print are confirmed first.
    static constexpr qint64 confirmAbove = 5000;

    TFrmPrnBarCode(Ui &ui, const QSqlDatabase &db, QWidget *parent = nullptr);
    ~TFrmPrnBarCode() override;

    // Fills the category tree and the goods list; false (after its message) when they cannot
    // be read.
    bool openWindow();
    // Reads "AppOpt.ini" into a fresh set and takes it when every value converts; otherwise
    // says so and keeps the settings it had.
    void LoadPrintSettings();
    void PrintBarcodeLabels();

    void addSelected();
    // Enter in the goods: the current item.
    void addCurrent();
    // The goods of these rows, in this order, at the end of the print list.
    void addRows(const QList<int> &rows);
    void scanBarcode();
    void deleteSelected();
    void openSettings();
    void categoryClicked(QTreeWidgetItem *node);

    // How the prepared labels are shown; the preview dialog unless a test sets another.
    void setPreviewer(std::function<void(const LabelPainter &)> previewer)
    {
        m_previewer = std::move(previewer);
    }

    const LabelSettings &settings() const { return m_settings; }
    const LabelPrintList &printList() const { return m_printList; }
    QTreeWidget *kindTree() const { return m_tree; }
    ShopGrid *goodsGrid() const { return m_goodsGrid; }
    QTableView *printView() const { return m_printView; }
    QLabel *qtySumLabel() const { return m_qtySumLabel; }
    QLineEdit *barcodeEdit() const { return m_barcodeEdit; }
    QToolButton *addButton() const { return m_addButton; }
    QPushButton *deleteButton() const { return m_deleteButton; }
    QPushButton *settingButton() const { return m_settingButton; }
    QPushButton *printButton() const { return m_printButton; }

    static QString noDataText() { return QStringLiteral("No Data."); }
    static QString manyLabelsText(qint64 count);
    static QString copiesNotWholeText(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildUi();
    void showPreview(const LabelPainter &painter);
    void listChanged();

    Ui &m_ui;
    QSqlDatabase m_db;
    LabelSettings m_settings = LabelSettings::defaults();
    LabelPrintList m_printList;
    std::function<void(const LabelPainter &)> m_previewer;

    QTreeWidget *m_tree = nullptr;
    ShopGrid *m_goodsGrid = nullptr;
    std::unique_ptr<QueryModel> m_goodsModel;
    QTableView *m_printView = nullptr;
    LabelListModel *m_printModel = nullptr;
    QLabel *m_qtySumLabel = nullptr;
    QLineEdit *m_barcodeEdit = nullptr;
    QToolButton *m_addButton = nullptr;
    QPushButton *m_deleteButton = nullptr;
    QPushButton *m_settingButton = nullptr;
    QPushButton *m_printButton = nullptr;
};
