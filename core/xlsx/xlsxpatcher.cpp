#include "core/xlsx/xlsxpatcher.h"

#include "core/xlsx/xlsxreader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <zip.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

QString columnLetters(int column)
{
    QString letters;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters;
}

// Column (from 0) of a reference such as "AB12"; -1 when it has no letters.
int columnOf(QStringView ref)
{
    int column = 0;
    qsizetype i = 0;
    while (i < ref.size() && ref.at(i).isLetter()) {
        column = column * 26 + (ref.at(i).toUpper().unicode() - 'A' + 1);
        ++i;
    }
    return column - 1;
}

QStringView localName(QStringView qualified)
{
    const qsizetype colon = qualified.indexOf(u':');
    return colon < 0 ? qualified : qualified.mid(colon + 1);
}

// The prefix ("x:" or "") of an element's qualified name, for the elements written beside it.
QString prefixOf(QStringView qualified)
{
    const qsizetype colon = qualified.indexOf(u':');
    return colon < 0 ? QString() : qualified.left(colon + 1).toString();
}

// The new cell (or a row holding it) as XML text, with the element prefix of the sheet.
QString cellXml(const QString &prefix, int row, int column, const QString &text, bool withRow)
{
    QString xml;
    QXmlStreamWriter out(&xml);
    if (withRow) {
        out.writeStartElement(prefix + QStringLiteral("row"));
        out.writeAttribute(QStringLiteral("r"), QString::number(row + 1));
    }
    out.writeStartElement(prefix + QStringLiteral("c"));
    out.writeAttribute(QStringLiteral("r"), columnLetters(column) + QString::number(row + 1));
    out.writeAttribute(QStringLiteral("t"), QStringLiteral("inlineStr"));
    out.writeStartElement(prefix + QStringLiteral("is"));
    out.writeTextElement(prefix + QStringLiteral("t"), text);
    out.writeEndElement();
    out.writeEndElement();
    if (withRow)
        out.writeEndElement();
    return xml;
}

// Where the new text goes: [from, to) of the sheet's text is replaced by it.
struct Splice
{
    qsizetype from = -1;
    qsizetype to = -1;
    QString text;
};

// "<row r="1"/>" as an open element with `inside` in it.
QString opened(QStringView emptyTag, const QString &inside, QStringView qualifiedName)
{
    QString tag = emptyTag.toString();
    tag.chop(2);
    return tag.trimmed() + u'>' + inside + QStringLiteral("</") + qualifiedName.toString() + u'>';
}

// Copies a whole file; libzip then changes the copy, so the original stays whole until the rename.
bool copyFile(const QString &from, const QString &to)
{
    QFile::remove(to);
    return QFile::copy(from, to) &&
           QFile::setPermissions(to, QFile::permissions(to) | QFile::WriteOwner);
}

QString cannotWriteText(const QString &fileName)
{
    return QStringLiteral("The workbook %1 cannot be written.").arg(fileName);
}

} // namespace

namespace XlsxPatcher {

std::optional<QByteArray> patchedSheet(const QByteArray &sheetXml, int row, int column,
                                       const QString &text)
{
    // Only the sheet's start is parsed: the new cell sits in the first rows, and the rest of the
    // text (most of a big sheet) is copied as it is.
    const QString xml = QString::fromUtf8(sheetXml);
    QXmlStreamReader in(xml);
    in.setNamespaceProcessing(false);
    bool inSheetData = false;
    bool inTargetRow = false;
    int rowNumber = -1;
    int cellColumn = -1;
    qsizetype tokenStart = 0;
    Splice splice;
    while (!in.atEnd() && splice.from < 0) {
        tokenStart = qsizetype(in.characterOffset());
        in.readNext();
        const qsizetype tokenEnd = qsizetype(in.characterOffset());
        const QStringView tag = QStringView(xml).mid(tokenStart, tokenEnd - tokenStart);
        const bool empty = tag.endsWith(QLatin1String("/>"));
        if (in.isStartElement()) {
            const QStringView name = localName(in.qualifiedName());
            const QString prefix = prefixOf(in.qualifiedName());
            if (name == QLatin1String("sheetData")) {
                inSheetData = true;
                if (empty)
                    splice = {
                        tokenStart, tokenEnd,
                        opened(tag, cellXml(prefix, row, column, text, true), in.qualifiedName())};
            } else if (inSheetData && !inTargetRow && name == QLatin1String("row")) {
                bool numbered = false;
                const int r = in.attributes().value(QLatin1String("r")).toInt(&numbered) - 1;
                rowNumber = numbered ? r : rowNumber + 1;
                cellColumn = -1;
                if (rowNumber > row)
                    splice = {tokenStart, tokenStart, cellXml(prefix, row, column, text, true)};
                else if (rowNumber == row && empty)
                    splice = {
                        tokenStart, tokenEnd,
                        opened(tag, cellXml(prefix, row, column, text, false), in.qualifiedName())};
                else if (rowNumber == row)
                    inTargetRow = true;
            } else if (inTargetRow && name == QLatin1String("c")) {
                const int c = columnOf(in.attributes().value(QLatin1String("r")));
                cellColumn = c >= 0 ? c : cellColumn + 1;
                if (cellColumn == column) {
                    if (!empty)
                        in.skipCurrentElement();
                    splice = {tokenStart, qsizetype(in.characterOffset()),
                              cellXml(prefix, row, column, text, false)};
                } else if (cellColumn > column) {
                    splice = {tokenStart, tokenStart, cellXml(prefix, row, column, text, false)};
                }
            }
        } else if (in.isEndElement()) {
            const QStringView name = localName(in.qualifiedName());
            const QString prefix = prefixOf(in.qualifiedName());
            if (inTargetRow && name == QLatin1String("row"))
                splice = {tokenStart, tokenStart, cellXml(prefix, row, column, text, false)};
            else if (inSheetData && name == QLatin1String("sheetData"))
                splice = {tokenStart, tokenStart, cellXml(prefix, row, column, text, true)};
        }
    }
    if (in.hasError() || splice.from < 0)
        return std::nullopt;
    QString patched;
    patched.reserve(xml.size() + splice.text.size());
    patched.append(QStringView(xml).left(splice.from));
    patched.append(splice.text);
    patched.append(QStringView(xml).mid(splice.to));
    return patched.toUtf8();
}

Status setText(const QString &fileName, int row, int column, const QString &text, int sheet)
{
    auto part = XlsxReader::sheetPart(fileName, sheet);
    if (!part.ok())
        return fail(part);
    const QFileInfo info(fileName);
    const QString temporary =
        info.absoluteDir().filePath(QStringLiteral(".%1.patch").arg(info.fileName()));
    if (!copyFile(fileName, temporary))
        return Status::failure(cannotWriteText(fileName));
    int error = 0;
    zip_t *zip = zip_open(QFile::encodeName(temporary).constData(), 0, &error);
    if (!zip) {
        QFile::remove(temporary);
        return Status::failure(cannotWriteText(fileName));
    }
    const QByteArray entry = part.value().toUtf8();
    const zip_int64_t index = zip_name_locate(zip, entry.constData(), 0);
    std::optional<QByteArray> patched;
    if (index >= 0) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        zip_file_t *file = zip_stat_index(zip, zip_uint64_t(index), 0, &stat) == 0
                               ? zip_fopen_index(zip, zip_uint64_t(index), 0)
                               : nullptr;
        if (file) {
            QByteArray bytes(qsizetype(stat.size), Qt::Uninitialized);
            const zip_int64_t got = zip_fread(file, bytes.data(), stat.size);
            zip_fclose(file);
            if (got >= 0 && zip_uint64_t(got) == stat.size)
                patched = patchedSheet(bytes, row, column, text);
        }
    }
    bool written = false;
    if (patched) {
        // libzip frees the buffer it is given once the archive is written.
        void *buffer = std::malloc(size_t(patched->size()));
        if (buffer) {
            std::memcpy(buffer, patched->constData(), size_t(patched->size()));
            zip_source_t *source = zip_source_buffer(zip, buffer, zip_uint64_t(patched->size()), 1);
            if (!source)
                std::free(buffer);
            else if (zip_file_replace(zip, zip_uint64_t(index), source, 0) != 0)
                zip_source_free(source);
            else
                // The fastest deflate level: a big sheet is written back in a fraction of the
                // time, and Excel reads any level.
                written =
                    zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_DEFLATE, 1) == 0 &&
                    zip_close(zip) == 0;
        }
    }
    if (!written) {
        zip_discard(zip);
        QFile::remove(temporary);
        return Status::failure(
            patched ? cannotWriteText(fileName)
                    : QStringLiteral("The file %1 is not an Excel workbook.").arg(fileName));
    }
    if (std::rename(QFile::encodeName(temporary).constData(),
                    QFile::encodeName(fileName).constData()) != 0) {
        QFile::remove(temporary);
        return Status::failure(cannotWriteText(fileName));
    }
    return {};
}

} // namespace XlsxPatcher
