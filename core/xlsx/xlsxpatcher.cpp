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

class CellWriter
{
public:
    CellWriter(QXmlStreamWriter &out, int row, int column, const QString &text)
        : m_out(out), m_row(row), m_column(column), m_text(text)
    {}
    void cell(const QString &prefix)
    {
        m_out.writeStartElement(prefix + QStringLiteral("c"));
        m_out.writeAttribute(QStringLiteral("r"),
                             columnLetters(m_column) + QString::number(m_row + 1));
        m_out.writeAttribute(QStringLiteral("t"), QStringLiteral("inlineStr"));
        m_out.writeStartElement(prefix + QStringLiteral("is"));
        m_out.writeTextElement(prefix + QStringLiteral("t"), m_text);
        m_out.writeEndElement();
        m_out.writeEndElement();
    }
    void row(const QString &prefix)
    {
        m_out.writeStartElement(prefix + QStringLiteral("row"));
        m_out.writeAttribute(QStringLiteral("r"), QString::number(m_row + 1));
        cell(prefix);
        m_out.writeEndElement();
    }

private:
    QXmlStreamWriter &m_out;
    int m_row;
    int m_column;
    QString m_text;
};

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
    // Without namespace processing every name and xmlns attribute is copied as written.
    QXmlStreamReader in(sheetXml);
    in.setNamespaceProcessing(false);
    QByteArray bytes;
    QXmlStreamWriter out(&bytes);
    CellWriter put(out, row, column, text);
    bool inSheetData = false;
    bool inTargetRow = false;
    bool done = false;
    int rowNumber = -1;
    int cellColumn = -1;
    while (!in.atEnd()) {
        in.readNext();
        if (in.isStartElement()) {
            const QStringView name = localName(in.qualifiedName());
            const QString prefix = prefixOf(in.qualifiedName());
            if (name == QLatin1String("sheetData")) {
                inSheetData = true;
            } else if (inSheetData && !inTargetRow && name == QLatin1String("row")) {
                bool numbered = false;
                const int r = in.attributes().value(QLatin1String("r")).toInt(&numbered) - 1;
                rowNumber = numbered ? r : rowNumber + 1;
                cellColumn = -1;
                if (!done && rowNumber > row) {
                    put.row(prefix);
                    done = true;
                } else if (!done && rowNumber == row) {
                    inTargetRow = true;
                }
            } else if (inTargetRow && !done && name == QLatin1String("c")) {
                const int c = columnOf(in.attributes().value(QLatin1String("r")));
                cellColumn = c >= 0 ? c : cellColumn + 1;
                if (cellColumn == column) {
                    put.cell(prefix);
                    done = true;
                    in.skipCurrentElement();
                    continue;
                }
                if (cellColumn > column) {
                    put.cell(prefix);
                    done = true;
                }
            }
        } else if (in.isEndElement()) {
            const QStringView name = localName(in.qualifiedName());
            const QString prefix = prefixOf(in.qualifiedName());
            if (inTargetRow && name == QLatin1String("row")) {
                if (!done)
                    put.cell(prefix);
                done = true;
                inTargetRow = false;
            } else if (inSheetData && name == QLatin1String("sheetData")) {
                if (!done)
                    put.row(prefix);
                done = true;
                inSheetData = false;
            }
        }
        out.writeCurrentToken(in);
    }
    if (in.hasError() || !done)
        return std::nullopt;
    return bytes;
}

Status setText(const QString &fileName, int row, int column, const QString &text, int sheet)
{
    auto part = XlsxReader::sheetPart(fileName, sheet);
    if (!part.ok())
        return Status::failure(part.error());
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
                written = zip_close(zip) == 0;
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
