/*
 * Builds the values a receipt template fills in from a sale, as placeholder pairs for the title
 * and footer memos plus one record per bill row. It also reads and writes the printer settings and
 * restores receipt templates in the program folder. RestoreTemplate maps a setting to its template
 * through ReceiptTemplateName and to its backup through BackupTemplateName before copying.
 */
#include "sales/receipt.h"

#include "core/inifile.h"
#include "core/optionkeys.h"
#include "core/programfolder.h"

#include <QFile>
#include <QSaveFile>

namespace {

QString amount00(const QString &text)
{
    // A box that format00 cannot read prints as "0.00" instead of failing the receipt.
    return format00(text.trimmed()).value_or(QStringLiteral("0.00"));
}

} // namespace

QList<PlaceholderValue> TitleValues(const ReceiptData &data)
{
    return {{QStringLiteral("{NO}"), data.saleNumber},
            {QStringLiteral("{TAXNO}"), data.taxNumber},
            {QStringLiteral("{YUAN}"), data.user}};
}

QList<PlaceholderValue> FooterValues(const ReceiptData &data)
{
    Money taxes;
    // A line tax that does not parse counts as zero. One bad line then lowers {T} but does not
    // stop the receipt.
    for (const QString &tax : data.lineTaxes)
        taxes += Money::parse(tax.trimmed()).value_or(Money());
    // {H} and {L} are reformatted to two decimals, while {S} goes out as typed and is "0.00" only
    // when the box is empty.
    return {
        {QStringLiteral("{H}"), amount00(data.total)},
        {QStringLiteral("{T}"), taxes.toString(2)},
        {QStringLiteral("{S}"), data.tendered.isEmpty() ? QStringLiteral("0.00") : data.tendered},
        {QStringLiteral("{L}"), amount00(data.change)}};
}

QList<QVariantMap> ReceiptRecords(const ReceiptData &data)
{
    QList<QVariantMap> records;
    records.reserve(data.rows.size());
    for (const ReceiptRow &row : data.rows) {
        // Only allprice is formatted here, to two decimals; the other fields are the row's texts
        // as held.
        records.append({{QStringLiteral("goodsname"), row.goodsname},
                        {QStringLiteral("number"), row.number},
                        {QStringLiteral("price"), row.price},
                        {QStringLiteral("allprice"), row.allprice.toString(2)}});
    }
    return records;
}

PrinterSettings PrinterSettings::load()
{
    const IniFile ini = IniFile::inProgramFolder(optionFileName());
    PrinterSettings s;
    s.PrintPort = optionText(ini, Opt::PrintPort);
    s.PagerStr = optionText(ini, Opt::PagerStrOfSettings);
    s.OutMonery = optionText(ini, Opt::OutMonery);
    s.CutPage = optionText(ini, Opt::CutPage);
    // Read from its own option key, not from the key of OutMonery.
    s.OpenDrawerCommand = optionText(ini, Opt::OutMoneryOnRequest);
    return s;
}

Status PrinterSettings::savePrintPort(const QString &printer)
{
    return writeOption(Opt::PrintPort, printer);
}

Status PrinterSettings::savePagerStr(const QString &templateName)
{
    return writeOption(Opt::PagerStrOfSettings, templateName);
}

const QStringList &ReceiptTemplates()
{
    static const QStringList names = {QStringLiteral("Ticket58.html"),
                                      QStringLiteral("Ticket76.html"),
                                      QStringLiteral("Ticket80.html")};
    return names;
}

QString ReceiptTemplateName(const QString &pagerStr)
{
    QString name = pagerStr.trimmed();
    // The match ignores case, so "Ticket80.fr3" and "Ticket80.FR3" both give "Ticket80.html".
    if (name.endsWith(QLatin1String(".fr3"), Qt::CaseInsensitive))
        return name.chopped(4) + QStringLiteral(".html");
    return name;
}

QString BackupTemplateName(const QString &templateName)
{
    const QString name = ReceiptTemplateName(templateName);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    // The extension is cut only when its dot comes after the last slash, so "dir.v2/Ticket" keeps
    // its whole name and gives "dir.v2/Ticketbak.html".
    const QString stem = dot > slash ? name.left(dot) : name;
    return stem + QStringLiteral("bak.html");
}

Status RestoreTemplate(const QString &templateName)
{
    const QString name = ReceiptTemplateName(templateName);
    if (name.isEmpty())
        return fail(QStringLiteral("No template is chosen."));
    const QString backupName = BackupTemplateName(name);
    QFile backup(programFile(backupName));
    if (!backup.open(QIODevice::ReadOnly)) {
        return fail(QStringLiteral("The backup %1 cannot be read: %2")
                        .arg(backupName, backup.errorString()));
    }
    const QByteArray content = backup.readAll();
    // QSaveFile writes to a temporary file and replaces the template only at commit. A failed open
    // or write therefore leaves the old template in place.
    QSaveFile target(programFile(name));
    // A short write counts as a failure too. The commit is then never reached and the temporary
    // file is discarded.
    if (!target.open(QIODevice::WriteOnly) || target.write(content) != content.size() ||
        !target.commit()) {
        return fail(QStringLiteral("The template %1 cannot be written: %2")
                        .arg(name, target.errorString()));
    }
    return {};
}
