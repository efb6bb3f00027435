/*
 * Builds minimal one-sheet .xlsx packages for the tests and reads workbooks back. workbookParts
 * assembles the content-types, relationship, workbook and sheet parts, and adds shared texts only
 * when given. writeZip packs any list of parts with libzip. cellsOf flattens what XlsxReader reads
 * into a map from cell name to text, so two workbooks can be compared.
 */
#include "core/tests/support/workbookfiles.h"

#include "core/xlsx/xlsxreader.h"

#include <QFile>

#include <zip.h>

#include <cstdlib>
#include <cstring>

QList<WorkbookPart> workbookParts(const QByteArray &sheet, const QByteArray &sharedStrings)
{
    QByteArray types =
        R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/><Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)";
    // Shared texts need an override here, a relationship in the workbook's rels and the part
    // itself. All three are gated on the same emptiness test, so they appear together or not at
    // all.
    if (!sharedStrings.isEmpty())
        types +=
            R"(<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>)";
    types += "</Types>";
    QByteArray rels =
        R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)";
    if (!sharedStrings.isEmpty())
        rels +=
            R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>)";
    rels += "</Relationships>";
    // writeZip keeps this order, so "[Content_Types].xml" is the first entry of the archive.
    QList<WorkbookPart> parts{
        {"[Content_Types].xml", types},
        {"_rels/.rels",
         R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)"},
        {"xl/workbook.xml",
         R"(<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>)"},
        {"xl/_rels/workbook.xml.rels", rels},
        {"xl/worksheets/sheet1.xml", sheet},
    };
    if (!sharedStrings.isEmpty())
        parts.append({"xl/sharedStrings.xml", sharedStrings});
    return parts;
}

bool writeZip(const QString &fileName, const QList<WorkbookPart> &parts, bool stored)
{
    int error = 0;
    zip_t *zip =
        zip_open(QFile::encodeName(fileName).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip)
        return false;
    for (const auto &[name, bytes] : parts) {
        // zip_source_buffer with freep 1 takes the buffer and later frees it with free(), so the
        // copy must come from malloc. At least one byte is asked for, so an empty part still gets
        // a buffer rather than a possible null from malloc(0).
        void *copy = std::malloc(size_t(qMax<qsizetype>(bytes.size(), 1)));
        std::memcpy(copy, bytes.constData(), size_t(bytes.size()));
        zip_source_t *source = zip_source_buffer(zip, copy, zip_uint64_t(bytes.size()), 1);
        const zip_int64_t index =
            source ? zip_file_add(zip, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) : -1;
        // If the source was never made it is null, and freeing it does nothing. zip_discard drops
        // the archive without writing a file.
        if (index < 0) {
            zip_source_free(source);
            zip_discard(zip);
            return false;
        }
        // The method is set per entry and applied when zip_close writes the archive; a nonzero
        // close means the file was not written.
        zip_set_file_compression(zip, zip_uint64_t(index), stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                                 0);
    }
    return zip_close(zip) == 0;
}

QByteArray sheetXml(const QByteArray &sheetData)
{
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)" +
           sheetData + "</sheetData></worksheet>";
}

QMap<QString, QString> cellsOf(const QString &fileName)
{
    QMap<QString, QString> cells;
    auto sheet = XlsxReader::readSheet(fileName);
    if (!sheet.ok()) {
        // "!" is never a cell name, so the error cannot collide with a cell.
        cells.insert(QStringLiteral("!"), sheet.error());
        return cells;
    }
    for (const XlsxRow &row : sheet.value().rows)
        for (const XlsxCell &cell : row.cells)
            cells.insert(xlsxColumnName(cell.column) + QString::number(row.number + 1), cell.text);
    return cells;
}
