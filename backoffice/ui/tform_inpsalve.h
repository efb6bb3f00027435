#pragma once

// The stock document editor: one document's head (number, date, comments, and the supplier of a
// purchase order) and its lines. A line comes from a scan (then the quantity dialog), from the
// line panel (barcode, finder, unit conversion, price, quantity, remark) or from a workbook. The
// head is written when the document starts and again by "F5-Save" and when the window closes.

#include "backoffice/stockdocuments.h"
#include "core/ui/tlistwindow.h"

#include <optional>

class QComboBox;
class DateBox;
class QLabel;
class QLineEdit;
class TDM;

class TForm_InPSalve : public TListWindow
{
    Q_OBJECT

public:
    // The kind is known when the window is made: it decides the columns of the lines.
    TForm_InPSalve(TDM &dm, Ui &ui, const QString &loginUser, int docType,
                   QWidget *parent = nullptr);

    const int DocType;
    // Set by the opener before openWindow().
    bool ModifyMode = false;
    qlonglong DocId = 0;

    // The opening steps: texts and masks of the kind, a new document's head, the lines. False
    // when the document could not be started or read (shown).
    bool openWindow();

    bool HideCost() const { return m_hideCost; }
    bool HideTotal() const { return m_hideTotal; }
    QString PrintTitle() const;
    DocumentHeader currentHeader() const;

    QLineEdit *numberEdit() const { return m_numberEdit; }
    DateBox *dateEdit() const { return m_dateEdit; }
    QLineEdit *commentsEdit() const { return m_commentsEdit; }
    QComboBox *supplierBox() const { return m_supplierBox; }
    QLabel *supplierLabel() const { return m_supplierLabel; }
    QLineEdit *scanEdit() const { return m_scanEdit; }
    QLineEdit *lineBarcodeEdit() const { return m_lineBarcode; }
    QLineEdit *linePriceEdit() const { return m_linePrice; }
    QLineEdit *lineQuantityEdit() const { return m_lineQuantity; }
    QLineEdit *lineRemarkEdit() const { return m_lineRemark; }
    bool lineOpen() const { return m_line.has_value(); }

    void scan();
    void newRow();
    void modifyRow();
    void deleteRow();
    bool saveDocument();
    void importLines();
    void exportLines();
    void printDocument();
    // Enter in the line panel's barcode box: the lookup.
    bool lookupLine();
    void findItem();
    void convertUnit();
    // The line in the panel; false when it was refused (shown) or the save failed.
    bool saveLine();

    void done(int result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildEditor();
    Result<std::optional<DocumentItem>> lookup(const QString &code);
    void showLine();
    void collectLine();
    void discardLine();
    void refreshLines(qlonglong current = 0);
    bool saveHeader();
    void loadSuppliers();

    TDM &m_dm;
    DocumentHeader m_header;
    bool m_hideCost = false;
    bool m_hideTotal = false;
    bool m_headerOpen = false;
    std::optional<DocumentLine> m_line;
    std::optional<DocumentItem> m_lastItem;

    QLineEdit *m_numberEdit = nullptr;
    DateBox *m_dateEdit = nullptr;
    QLineEdit *m_commentsEdit = nullptr;
    QLabel *m_supplierLabel = nullptr;
    QComboBox *m_supplierBox = nullptr;
    QLineEdit *m_scanEdit = nullptr;
    QLineEdit *m_lineBarcode = nullptr;
    QLineEdit *m_lineName = nullptr;
    QLineEdit *m_lineUnit = nullptr;
    QLineEdit *m_linePrice = nullptr;
    QLineEdit *m_lineQuantity = nullptr;
    QLineEdit *m_lineRemark = nullptr;
};
