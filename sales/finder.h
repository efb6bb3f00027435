#pragma once

// The goods lists of the item finder and of the barcode-choice dialog. Every prefix match is exact
// and case-sensitive on both engines: the LIKE narrows the rows and the prefix is then checked
// again here, because SQLite's LIKE ignores ASCII case. Runs on the connection it was given.

#include "core/money.h"
#include "core/result.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

// A row of the item finder's list.
struct FinderGoods
{
    QString barcode;
    QString goodsname;
    QString unit;
    QString guige;
};

// A row of the barcode-choice list.
struct PrefixGoods
{
    qlonglong id = 0;
    QString barcode;
    QString goodsname;
    QString unit;
    Money price;
};

class GoodsFinder
{
public:
    explicit GoodsFinder(const QSqlDatabase &db);

    // Every item except the concession pseudo item, ordered by barcode.
    Result<QList<FinderGoods>> allGoods() const;
    // The items of a category and of every category below it (their ids begin with kindId),
    // without the pseudo item, ordered by barcode.
    Result<QList<FinderGoods>> kindGoods(const QString &kindId) const;
    // Every item whose barcode begins with scanCode, ordered by barcode.
    Result<QList<PrefixGoods>> prefixGoods(const QString &scanCode) const;

    // The barcode of the concession pseudo item, which the finder never lists.
    static QString pseudoBarcode() { return QStringLiteral("0x00"); }

private:
    QSqlDatabase m_db;
};
