/*
 * Builds the stock-document cases for the print and export test, each wrapped as a ListMaker that
 * ignores the database it is given. For every document type it adds the document list, the lines
 * of document 1, and the line report over March twice, once plain and once narrowed to barcode
 * 6902. purchaseLinesOfMarch hands back the type-1 line report over that period directly.
 */
#include "reports/tests/listcases.h"
#include "backoffice/stockdocuments.h"
#include "backoffice/stockdocumenttypes.h"
#include "reports/tests/linefixture.h"

// Apart from the reports' headers, which declare a supplier choice of their own.

using linefixture::march;

QList<ListCase> documentCases()
{
    QList<ListCase> out;
    // Types 1 to 9, four cases each, give 36 cases in type order; the names carry the type number
    // so that failures can be told apart.
    for (int type = 1; type <= 9; ++type) {
        const StockDocumentType *kind = stockDocumentType(type);
        out << ListCase{QByteArray("documents of type ") + QByteArray::number(type),
                        declared(StockDocuments::documentList(type))};
        out << ListCase{QByteArray("document lines of type ") + QByteArray::number(type),
                        declared(StockDocuments::lineList(*kind, 1))};
        out << ListCase{QByteArray("line report of type ") + QByteArray::number(type),
                        over(DocumentLineReport::list(type),
                             DocumentLineReport::statement(type, march(1), march(31)))};
        // Barcode 6902 is the fixture's Cola, the item that appears in most purchase and sale
        // lines.
        out << ListCase{
            QByteArray("line report of type ") + QByteArray::number(type) + " for a barcode",
            over(DocumentLineReport::list(type),
                 DocumentLineReport::statement(type, march(1), march(31), QStringLiteral("6902")))};
    }
    return out;
}

ListDeclaration purchaseLinesOfMarch()
{
    // This equals what the "line report of type 1" case builds, since over() only wraps
    // list.over(statement) in a ListMaker, but here the declaration itself is returned.
    return DocumentLineReport::list(1).over(DocumentLineReport::statement(1, march(1), march(31)));
}
