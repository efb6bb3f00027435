#pragma once

// The plainest reading of an .xlsx sheet, for the bare sides of the import benchmarks: libzip
// inflates the entry in 64 KiB pieces straight into QXmlStreamReader, and each row's cells are
// handed over as texts by column (shared texts looked up in the list read before the sheet). No
// limits, no checks, no row gaps, no styles: only what any reader of the cells must do.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QXmlStreamReader>

#include <zip.h>

#include <functional>
#include <vector>

namespace bench {

// Feeds `entry` of `zip` to `token` one token at a time; false when it cannot be read.
inline bool streamEntry(zip_t *zip, const char *entry,
                        const std::function<void(QXmlStreamReader &)> &token)
{
    zip_file_t *file = zip_fopen(zip, entry, 0);
    if (!file)
        return false;
    QXmlStreamReader xml;
    std::vector<char> buffer(size_t{64} * 1024);
    bool more = true;
    while (true) {
        const QXmlStreamReader::TokenType type = xml.readNext();
        if (type == QXmlStreamReader::Invalid) {
            if (xml.error() != QXmlStreamReader::PrematureEndOfDocumentError || !more)
                break;
            const zip_int64_t got = zip_fread(file, buffer.data(), buffer.size());
            if (got < 0)
                break;
            if (got == 0) {
                more = false;
                continue;
            }
            xml.addData(QByteArray::fromRawData(buffer.data(), qsizetype(got)));
            continue;
        }
        if (type == QXmlStreamReader::EndDocument)
            break;
        token(xml);
    }
    zip_fclose(file);
    return !xml.hasError();
}

// Column index of a cell reference such as "AB12": 0 for A, -1 when it has no letters.
inline int columnOfReference(QStringView ref)
{
    int column = 0;
    for (const QChar ch : ref) {
        if (ch < u'A' || ch > u'Z')
            break;
        column = column * 26 + (ch.unicode() - 'A' + 1);
    }
    return column - 1;
}

// Reads the shared texts part into `shared`; true when there is none or it was read whole.
inline bool readSharedTexts(zip_t *zip, QStringList &shared)
{
    if (zip_name_locate(zip, "xl/sharedStrings.xml", 0) < 0)
        return true;
    QString text;
    bool inText = false;
    return streamEntry(zip, "xl/sharedStrings.xml", [&](QXmlStreamReader &xml) {
        if (xml.isStartElement() && xml.name() == QLatin1String("si")) {
            text.clear();
        } else if (xml.isStartElement() && xml.name() == QLatin1String("t")) {
            inText = true;
        } else if (xml.isCharacters() && inText) {
            text += xml.text();
        } else if (xml.isEndElement() && xml.name() == QLatin1String("t")) {
            inText = false;
        } else if (xml.isEndElement() && xml.name() == QLatin1String("si")) {
            shared << text;
        }
    });
}

// The state of one pass over a sheet part: the row being gathered and the cell being read.
struct SheetRowReader
{
    const QStringList &shared;
    const std::function<void(const std::vector<QString> &)> &row;
    std::vector<QString> cells;
    QString text;
    int column = 0;
    bool sharedCell = false;
    bool inText = false;

    void start(const QXmlStreamReader &xml)
    {
        const QStringView name = xml.name();
        if (name == QLatin1String("c")) {
            const auto attributes = xml.attributes();
            column = columnOfReference(attributes.value(QLatin1String("r")));
            sharedCell = attributes.value(QLatin1String("t")) == QLatin1String("s");
            text.clear();
        } else if (name == QLatin1String("v") || name == QLatin1String("t")) {
            inText = true;
        } else if (name == QLatin1String("row")) {
            cells.clear();
        }
    }

    void end(const QXmlStreamReader &xml)
    {
        const QStringView name = xml.name();
        if (name == QLatin1String("v") || name == QLatin1String("t")) {
            inText = false;
        } else if (name == QLatin1String("c") && column >= 0) {
            if (column >= int(cells.size()))
                cells.resize(static_cast<size_t>(column) + 1);
            cells[size_t(column)] = sharedCell ? shared.value(text.toInt()) : text;
        } else if (name == QLatin1String("row")) {
            row(cells);
        }
    }

    void token(const QXmlStreamReader &xml)
    {
        if (xml.isStartElement())
            start(xml);
        else if (xml.isCharacters() && inText)
            text += xml.text();
        else if (xml.isEndElement())
            end(xml);
    }
};

// Calls `row` with the cells of each row of the sheet part `sheet`: cells[c] is column c.
inline bool readSheetRows(const QString &fileName, const char *sheet,
                          const std::function<void(const std::vector<QString> &)> &row)
{
    int error = 0;
    zip_t *zip = zip_open(fileName.toLocal8Bit().constData(), ZIP_RDONLY, &error);
    if (!zip)
        return false;
    QStringList shared;
    if (!readSharedTexts(zip, shared)) {
        zip_close(zip);
        return false;
    }
    SheetRowReader reader{shared, row, {}, {}, 0, false, false};
    const bool read = streamEntry(zip, sheet, [&](QXmlStreamReader &xml) { reader.token(xml); });
    zip_close(zip);
    return read;
}

} // namespace bench
