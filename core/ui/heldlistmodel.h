#pragma once

// A list whose rows the window holds rather than reads a page at a time: the rows of a list
// edited in memory before it is stored whole, or a fixed table of texts. Each row holds a value
// per field, in the order of the fields given (the columns' own fields unless told otherwise);
// cells show as their column formats them, a Sum footer adds the rows held. A check-box column
// the window makes checkable reports a tick through checkToggled() and changes nothing itself:
// the window decides what is kept and gives the row back.

#include "core/grid/rowtexts.h"
#include "core/ui/listmodel.h"

#include <QList>
#include <QStringList>
#include <QVariantList>

class HeldListModel : public ListModel
{
    Q_OBJECT

public:
    explicit HeldListModel(const GridColumns &columns, QObject *parent = nullptr);
    // Rows whose values follow `fields` rather than the columns (a row carrying more than it
    // shows, such as its place or key).
    HeldListModel(GridColumns columns, QStringList fields, QObject *parent = nullptr);

    const QStringList &fields() const { return m_fields; }
    void setRows(QList<QVariantList> rows);
    // Replaces one row's values (the row being edited was written).
    void setRow(int row, QVariantList values);
    const QList<QVariantList> &rows() const { return m_rows; }

    // Lets the user tick the check boxes of `field`'s column.
    void setCheckable(const QString &field, bool checkable = true);

    const GridColumns &columns() const override { return m_columns; }
    qlonglong totalRows() const override { return m_rows.size(); }
    QString footerText(int column) const override;
    QVariant rawValue(int row, const QString &field) const override;
    QVariantMap rowValues(int row) const override;

    int rowCount(const QModelIndex &parent = {}) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

signals:
    // The user ticked (on) or unticked the check box of `field` in `row`.
    void checkToggled(int row, const QString &field, bool on);

protected:
    const QVariantList *rowAt(qlonglong row) const override;
    const RowFormatter &formatter() const override { return m_formatter; }

private:
    static QStringList fieldsOf(const GridColumns &columns);

    GridColumns m_columns;
    QStringList m_fields;
    RowFormatter m_formatter;
    QList<QVariantList> m_rows;
    QList<bool> m_checkable; // by column
};
