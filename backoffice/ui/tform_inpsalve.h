#pragma once

// The stock document editor: one document's head (number, date, comments, and the supplier of a
// purchase order) and its lines. A line comes from a scan (then the quantity dialog), from the
// grid's cells (barcode, Enter looks it up; price, quantity, remark) with the finder and the unit
// conversion, or from a workbook. A line is stored as it is posted: by leaving it, by Enter past
// its last cell, by "F5-Save" and when the window closes; Escape takes it back, and a quantity
// dialog that is cancelled makes none. The head is written when the document starts and again by
// "F5-Save" and when the window closes.

#include "backoffice/stockdocuments.h"
#include "core/office/tlistwindow.h"

#include <memory>
#include <optional>

class EditGrid;
class EditGridModel;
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
    ~TForm_InPSalve() override;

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
    QLineEdit *scanEdit() const { return m_scanEdit; }
    EditGrid *editGrid() const { return m_grid; }
    EditGridModel *editModel() const { return m_editModel; }
    // Whether a line is being typed (appended or edited).
    bool lineOpen() const;

    void scan();
    void newRow();
    void modifyRow();
    void deleteRow();
    bool saveDocument();
    void importLines();
    void exportLines();
    void printDocument();
    // Enter in the barcode cell: the lookup fills the line being typed.
    bool lookupLine();
    void findItem();
    void convertUnit();
    // Posts the line being typed; false when it was refused (shown) or the save failed.
    bool saveLine();

    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildEditor();
    Result<std::optional<DocumentItem>> lookup(const QString &code);
    void fillLine(const DocumentLine &line);
    // Sets fields of the line being typed, so the grid shows them.
    void setLineValues(const QVariantMap &values);
    void refreshLines(qlonglong current = 0);
    bool saveHeader();
    void loadSuppliers();

    TDM &m_dm;
    DocumentHeader m_header;
    bool m_hideCost = false;
    bool m_hideTotal = false;
    bool m_headerOpen = false;
    std::optional<DocumentItem> m_lastItem;
    std::unique_ptr<DocumentLineEditor> m_editor;
    EditGridModel *m_editModel = nullptr;
    EditGrid *m_grid = nullptr;

    QLineEdit *m_numberEdit = nullptr;
    DateBox *m_dateEdit = nullptr;
    QLineEdit *m_commentsEdit = nullptr;
    QLabel *m_supplierLabel = nullptr;
    QComboBox *m_supplierBox = nullptr;
    QLineEdit *m_scanEdit = nullptr;
};
