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

#include <optional>

// A row of the item finder's list.
struct FinderGoods
{
    QString barcode;
    QString goodsname;
    QString unit;
    QString guige;
    qlonglong id = 0;
};

// A page of the item finder's list and where the next one starts. Pages follow the barcode order
// with the id breaking ties, so items that share a barcode are neither lost nor repeated.
struct FinderPage
{
    QList<FinderGoods> rows;
    // The last item the page read; the next page starts after it. Unset for the first page.
    std::optional<FinderGoods> last;
    bool atEnd = false;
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

    // Up to `size` items after `after` (from the start when unset), ordered by barcode: all goods
    // when kindId is empty, else those of that category and of every category below it. Each
    // page costs one index range, however large the catalogue.
    Result<FinderPage> goodsPage(const QString &kindId, const std::optional<FinderGoods> &after,
                                 int size) const;
    // Every item whose barcode begins with scanCode, ordered by barcode.
    Result<QList<PrefixGoods>> prefixGoods(const QString &scanCode) const;
    // The same items as the barcode-choice list shows them.
    static ListDeclaration prefixList(const QString &scanCode);

    // The barcode of the concession pseudo item, which the finder never lists.
    static QString pseudoBarcode() { return QStringLiteral("0x00"); }

private:
    QSqlDatabase m_db;
};
