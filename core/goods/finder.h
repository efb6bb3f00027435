#pragma once

// The goods lists of the item finder and of the barcode-choice dialog. Every prefix match is exact
// and case-sensitive on both engines: an index range in code point order narrows the rows and the
// prefix is then checked again here. Runs on the connection it was given.

#include "core/grid/listdeclaration.h"
#include "core/money.h"
#include "core/result.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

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

    // The item finder's list: all goods but the pseudo item when kindId is empty, else those of
    // that category and of every category below it (whose ids begin with kindId), in barcode
    // order with the id breaking ties, so a page read after another from the last item it
    // read neither loses nor repeats items that share a barcode. Each page costs one index
    // range, however large the catalogue.
    static ListDeclaration goodsList(const QString &kindId);
    // Every item whose barcode begins with scanCode, ordered by barcode.
    Result<QList<PrefixGoods>> prefixGoods(const QString &scanCode) const;
    // The same items as the barcode-choice list shows them.
    static ListDeclaration prefixList(const QString &scanCode);

    // The barcode of the concession pseudo item, which the finder never lists.
    static QString pseudoBarcode() { return QStringLiteral("0x00"); }

private:
    QSqlDatabase m_db;
};
