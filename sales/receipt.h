#pragma once

// What a receipt shows: one row per bill line, the sale's numbers and the totals as the sale
// screen's boxes hold them, turned into the values of the receipt template's placeholders. Also
// the printer settings of section Hand and the shipped receipt templates with their backups.

#include "core/money.h"
#include "core/result.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

struct ReceiptRow
{
    QString goodsname; // "Description"
    QString number;    // "Quantity", as entered
    QString price;     // "Price Each"
    Money allprice;    // "Line Total"
};

struct ReceiptData
{
    QList<ReceiptRow> rows;
    QString saleNumber;
    QString taxNumber;
    QString user;
    QString total;            // edtTotal
    QString tendered;         // Edit5
    QString change;           // Edit6
    QList<QString> lineTaxes; // the lines' LineTaxs
};

// The dataset the receipt templates' band runs over.
inline constexpr const char *kReceiptDataset = "frxDBDataset1";
// The memos that carry the placeholders (names match without case).
inline constexpr const char *kTitleMemo = "title2";
inline constexpr const char *kFooterMemo = "weibu";

struct PlaceholderValue
{
    QString placeholder;
    QString value;
};

// In the order they are replaced: {NO}, {TAXNO}, {YUAN}.
QList<PlaceholderValue> TitleValues(const ReceiptData &data);
// {H}, {T}, {S}, {L}.
QList<PlaceholderValue> FooterValues(const ReceiptData &data);
// One record per row: goodsname, number, price, and allprice as "0.00".
QList<QVariantMap> ReceiptRecords(const ReceiptData &data);

// Section Hand of "Option.ini", read at the point of use.
struct PrinterSettings
{
    QString PrintPort;
    QString PagerStr;
    QString OutMonery;
    QString CutPage;
    // OutMonery as the drawer opened on request reads it: with its own default.
    QString OpenDrawerCommand;

    static PrinterSettings load();
    static Status savePrintPort(const QString &printer);
    static Status savePagerStr(const QString &templateName);
};

// The receipt templates offered in the printer settings, in the program folder.
const QStringList &ReceiptTemplates();
// A template name as the settings hold it; a name of the old report files (".fr3") gives the
// template that replaced it.
QString ReceiptTemplateName(const QString &pagerStr);
// "Ticket80.html" gives "Ticket80bak.html".
QString BackupTemplateName(const QString &templateName);
// Copies the template's backup in the program folder over it, replacing it whole; the template
// is left as it was when the backup cannot be read or the copy cannot be written.
Status RestoreTemplate(const QString &templateName);
