#pragma once

// The supplier register: the list and the editor of one supplier. The editor writes through the
// list's record editor; a save that fails keeps the editor open with the error, and the list
// reads what is stored when the editor closes.

#include "backoffice/suppliers.h"
#include "core/office/tlistwindow.h"

#include <QDialog>
#include <QHash>

class QLineEdit;
class QPushButton;

class TFrm_SuppliersEdit : public QDialog
{
    Q_OBJECT

public:
    enum class Mode
    {
        New,
        Modify
    };

    // `editor` is inserting (New) or editing the list's current row (Modify).
    TFrm_SuppliersEdit(Ui &ui, SupplierEditor &editor, Mode mode, QWidget *parent = nullptr);

    QLineEdit *box(const QString &field) const { return m_boxes.value(field); }
    QPushButton *saveButton() const { return m_saveButton; }
    int savedCount() const { return m_saved; }
    bool save();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showRecord();

    Ui &m_ui;
    SupplierEditor &m_editor;
    Mode m_mode;
    int m_saved = 0;
    QHash<QString, QLineEdit *> m_boxes;
    QPushButton *m_saveButton = nullptr;
};

class TFrm_Suppliers : public TListWindow
{
    Q_OBJECT

public:
    TFrm_Suppliers(Ui &ui, const QSqlDatabase &db, const QString &loginUser,
                   QWidget *parent = nullptr);

    bool openWindow();
    void newSupplier();
    void modifySupplier();
    void deleteSupplier();

private:
    void runEditor(TFrm_SuppliersEdit::Mode mode);
    QVariantMap currentRecord() const;
};
