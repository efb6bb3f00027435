#pragma once

// The item editor: one goods item's fields over an ItemEditor, opened by the goods list for a
// new item (a series of them, each Save going on to the next) or for the current one. It writes
// through the logic only; the goods list reads its rows again when the editor closes.

#include "backoffice/itemeditor.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QSqlDatabase>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class Ui;

class TForm_BaseNew : public QDialog
{
    Q_OBJECT

public:
    TForm_BaseNew(Ui &ui, const QSqlDatabase &db, const QString &loginUser, ItemEditor::Mode mode,
                  const ItemRecord &record, bool costMasked, QWidget *parent = nullptr);

    static QString helpText();
    static QString f1Text();

    ItemEditor &editor() { return m_editor; }
    QLineEdit *barcodeEdit() const { return m_barcodeEdit; }
    QLineEdit *nameEdit() const { return m_nameEdit; }
    QLineEdit *unitEdit() const { return m_unitEdit; }
    QLineEdit *costEdit() const { return m_costEdit; }
    QLineEdit *priceEdit() const { return m_priceEdit; }
    QLineEdit *maxStockEdit() const { return m_maxStockEdit; }
    QLineEdit *minStockEdit() const { return m_minStockEdit; }
    QLineEdit *stockEdit() const { return m_stockEdit; }
    QCheckBox *tax1Box() const { return m_tax1Box; }
    QCheckBox *tax2Box() const { return m_tax2Box; }
    QLabel *sameBarcodeLabel() const { return m_sameBarcodeLabel; }
    QPushButton *saveButton() const { return m_saveButton; }
    QPushButton *modifyButton() const { return m_modifyButton; }
    QPushButton *changeButton() const { return m_changeButton; }
    // How many items a New editor saved.
    int savedCount() const { return m_saved; }

    bool save();
    void enterBarcode();
    void enterUnit();
    void toggleSameBarcode();
    void resetSameBarcode();
    void bundle();
    void changeBarcode();
    void pickUnit();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildUi();
    void show(const ItemRecord &record);
    void collect();
    void enterIn(QLineEdit *field);
    // A number field whose text does not convert: the message, and the focus back in it.
    bool refuseNumber(QLineEdit *field);
    // Puts a unit name into the unit field; refuses, with a message, one the field cannot hold.
    bool takeUnit(const QString &name);

    Ui &m_ui;
    QSqlDatabase m_db;
    QString m_loginUser;
    ItemEditor m_editor;
    bool m_costMasked;
    int m_saved = 0;
    QLineEdit *m_barcodeEdit = nullptr;
    QLineEdit *m_nameEdit = nullptr;
    QLineEdit *m_specEdit = nullptr;
    QLineEdit *m_unitEdit = nullptr;
    QLineEdit *m_costEdit = nullptr;
    QLineEdit *m_priceEdit = nullptr;
    QLineEdit *m_wholesaleEdit = nullptr;
    QLineEdit *m_maxStockEdit = nullptr;
    QLineEdit *m_minStockEdit = nullptr;
    QLineEdit *m_stockEdit = nullptr;
    QLabel *m_stockLabel = nullptr;
    QComboBox *m_categoryBox = nullptr;
    QCheckBox *m_tax1Box = nullptr;
    QCheckBox *m_tax2Box = nullptr;
    QLabel *m_sameBarcodeLabel = nullptr;
    QPushButton *m_saveButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QPushButton *m_modifyButton = nullptr;
    QPushButton *m_moreNameButton = nullptr;
    QPushButton *m_bundleButton = nullptr;
    QPushButton *m_changeButton = nullptr;
    QPushButton *m_helpButton = nullptr;
    QList<QLineEdit *> m_chain;
    QHash<const QLineEdit *, QString> m_numberCaptions;
    bool m_refusing = false;
};
