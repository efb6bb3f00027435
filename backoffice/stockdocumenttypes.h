#pragma once

// The nine kinds of stock document. The kind (the `Jinhuo` column of `InProduct`) decides the
// number prefix, the window texts, the sign with which the lines count in stock, where a line's
// price comes from and the rights a user needs. Everything that differs between the kinds is in
// this one table, so the list, the editor, the line report, the stock computation and the ledger
// cannot disagree.

#include "core/rights.h"

#include <QList>
#include <QString>

enum class LinePriceSource
{
    None,     // the kind has no editor
    Cost,     // `INprice` of `base_table`
    Wholesale // `pifajia` of `base_table`
};

struct StockDocumentType
{
    int jinhuo = 0;
    QString prefix;      // two letters, followed by four digits in the document number
    QString listCaption; // empty: the kind has no list
    QString dateTitle;   // list column titles
    QString numberTitle;
    QString editorCaption;
    QString printLabel; // with its blanks
    QString ledgerText; // the type text of its lines in the stock ledger
    int sign = 0;       // +1 adds to stock, -1 takes from it
    LinePriceSource priceSource = LinePriceSource::None;
    int listRight = 0; // 0: no list
    int newRight = 0;
    int modifyRight = 0; // checked after `modifyFirstRight`
    int deleteRight = 0;
    int costRight = 0;     // 0: the cost column is shown to every user
    int totalRight = 0;    // 0: the total column is shown to every user
    QString reportCaption; // empty: the kind has no line report
    int reportRight = 0;

    static constexpr int modifyFirstRight = Right::DocumentOpen;
    bool hasEditor() const { return priceSource != LinePriceSource::None; }
    // Kinds 6 and 7 hold the wholesale price in their price column.
    QString priceTitle() const;
};

// The kind of `jinhuo`, or nullptr outside 1 to 9.
const StockDocumentType *stockDocumentType(int jinhuo);
// All nine, in kind order.
const QList<StockDocumentType> &stockDocumentTypes();
