/*
 * Reads one sheet of a workbook into rows of cells, either by streaming the XML parts of a zipped
 * workbook or, for old binary files, by running a separate reader program and decoding what it
 * writes to a pipe. Workbook finds the workbook part through the package relations and maps each
 * sheet name to its part; XlsxRows then loads the shared texts and style formats and walks the
 * sheet's XML token by token through PartXml, handing out one row per next() call. XlsRows spawns
 * the reader, waits on the pipe with a quiet limit, and turns crashes, signals and early ends into
 * error texts. SheetRows::open chooses between the two, and XlsxReader::readSheet drains the
 * chosen one into an XlsxSheet. Size and length limits turn oversize input into too-large
 * failures.
 */
#include "core/xlsx/xlsxreader.h"

#include "core/descriptorio.h"
#include "core/xlsx/textpool.h"
#include "core/xlsx/xlsstream.h"
#include "core/xlsx/zipentry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QXmlStreamReader>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <limits>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The small parts (workbook, relations, styles) are read whole, within this size.
constexpr qint64 kSmallPart = qint64(64) << 20;
// What the shared texts may take: far more than the texts of a full sheet.
constexpr qint64 kMaxSharedBytes = qint64(384) << 20;
// One text is at most what a cell holds (32,767 characters); past a few times that it is no
// cell text but a damaged or hostile part.
constexpr qsizetype kMaxText = qsizetype(32767) * 8;
// The XML reader is fed a chunk at a time; a single token that spans this many chunks
// (several megabytes) is no part of a real workbook.
constexpr int kMaxChunksPerToken = 64;

// A1-style name from a zero-based row and column: row 0, column 0 gives "A1"; widening to qint64
// keeps row + 1 from overflowing int at the largest row.
QString cellName(int row, int column)
{
    return xlsxColumnName(column) + QString::number(qint64(row) + 1);
}

// One part of the archive as XML tokens, fed to the reader as it is unpacked.
class PartXml
{
public:
    PartXml(const ZipArchive &archive, qint64 index) : m_stream(archive, index) {}

    bool isOpen() const { return m_stream.isOpen(); }
    QXmlStreamReader &xml() { return m_xml; }
    bool tooLarge() const { return m_tooLarge; }
    QString error() const { return m_error; }

    // The next token; Invalid at a failure (error() says why), EndDocument at the end.
    QXmlStreamReader::TokenType next()
    {
        // Loops until the reader yields a real token. A PrematureEndOfDocumentError only means the
        // reader has run out of bytes, so another chunk is unpacked, fed, and readNext is tried
        // again.
        for (;;) {
            const QXmlStreamReader::TokenType token = m_xml.readNext();
            if (token == QXmlStreamReader::DTD) {
                // No part of a workbook has a document type: its entities are how a small
                // part is made to expand without bound.
                m_error = QStringLiteral("a part declares a document type");
                return QXmlStreamReader::Invalid;
            }
            if (token != QXmlStreamReader::Invalid) {
                // A token was completed, so the count of chunks fed for one token starts over; the
                // count only grows while a single token keeps asking for more data.
                m_chunks = 0;
                return token;
            }
            // Any other reader error is a real fault in the XML and ends the part.
            if (m_xml.error() != QXmlStreamReader::PrematureEndOfDocumentError) {
                m_error = m_xml.errorString();
                return QXmlStreamReader::Invalid;
            }
            const QByteArray chunk = m_ended ? QByteArray() : m_stream.readChunk();
            if (m_stream.failed()) {
                m_tooLarge = m_stream.tooLarge();
                m_error = m_stream.error();
                return QXmlStreamReader::Invalid;
            }
            // No failure but no bytes means the entry is used up while the reader still waits for
            // the document's end.
            if (chunk.isEmpty()) {
                m_error = QStringLiteral("a part ends early");
                return QXmlStreamReader::Invalid;
            }
            // The 65th chunk fed without any token completing fails the part as too large.
            if (++m_chunks > kMaxChunksPerToken) {
                m_tooLarge = true;
                m_error = QStringLiteral("a part holds a text larger than any cell");
                return QXmlStreamReader::Invalid;
            }
            m_xml.addData(chunk);
        }
    }

private:
    ZipEntryStream m_stream;
    QXmlStreamReader m_xml;
    // Chunks fed since the last completed token.
    int m_chunks = 0;
    bool m_ended = false;
    // Set when the failure is a size limit rather than damage, so callers can pick the too-large
    // text over the unreadable one.
    bool m_tooLarge = false;
    QString m_error;
};

// A sheet's shown name and its part's name in the archive; the target is empty when no relation
// matches the sheet's id.
struct SheetRef
{
    QString name;
    QString target;
};

// A relation's target, as a name in the archive, from the folder of the part that holds it.
QString resolved(const QString &folder, const QString &target)
{
    // A leading slash makes the target relative to the archive root. cleanPath folds "..", so
    // target "worksheets/../sharedStrings.xml" from folder "xl" gives "xl/sharedStrings.xml".
    if (target.startsWith(u'/'))
        return QDir::cleanPath(target.mid(1));
    return QDir::cleanPath(folder.isEmpty() ? target : folder + u'/' + target);
}

// Everything before the last slash: "xl/workbook.xml" gives "xl", and a name without a slash gives
// an empty folder.
QString folderOf(const QString &part)
{
    const qsizetype slash = part.lastIndexOf(u'/');
    return slash < 0 ? QString() : part.left(slash);
}

// The relations of a part: id to target and type to target.
struct Relations
{
    QHash<QString, QString> byId;
    QHash<QString, QString> byType;
};

// A DTD makes the whole part give no relations. A parse error only ends the loop, keeping the
// relations read so far. byType is keyed by the last segment of the Type URI, and a later relation
// with the same id or type replaces an earlier one, because QHash::insert overwrites.
Relations relationsOf(const QByteArray &bytes, const QString &folder)
{
    Relations relations;
    QXmlStreamReader reader(bytes);
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::DTD)
            return {};
        if (reader.isStartElement() && reader.name() == QLatin1String("Relationship")) {
            const auto attributes = reader.attributes();
            const QString target =
                resolved(folder, attributes.value(QLatin1String("Target")).toString());
            relations.byId.insert(attributes.value(QLatin1String("Id")).toString(), target);
            const QString type = attributes.value(QLatin1String("Type")).toString();
            relations.byType.insert(type.mid(type.lastIndexOf(u'/') + 1), target);
        }
    }
    return relations;
}

// Opens the archive once. relation() gives nothing until sheets() has run, since only sheets()
// fills m_relations.
class Workbook
{
public:
    explicit Workbook(const QString &fileName) : m_fileName(fileName), m_archive(fileName) {}

    const ZipArchive &archive() const { return m_archive; }

    Result<QList<SheetRef>> sheets()
    {
        if (!m_archive.isOpen())
            return fail(XlsxTexts::notWorkbook(m_fileName));
        // The usual name of the workbook part, kept when the root relations are missing or name no
        // officeDocument.
        QString workbookPart = QStringLiteral("xl/workbook.xml");
        if (const auto root =
                readWholeEntry(m_archive, QStringLiteral("_rels/.rels"), kSmallPart)) {
            const QString target =
                relationsOf(*root, QString()).byType.value(QStringLiteral("officeDocument"));
            if (!target.isEmpty())
                workbookPart = target;
        }
        m_folder = folderOf(workbookPart);
        QString why;
        bool large = false;
        // Either read may set large. It is checked before the missing-part test, so an oversize
        // part is reported as too large rather than as no workbook.
        const auto workbook = readWholeEntry(m_archive, workbookPart, kSmallPart, &why, &large);
        // The workbook's own relations sit in a _rels folder beside it: "xl/workbook.xml" gives
        // "xl/_rels/workbook.xml.rels".
        const auto rels =
            readWholeEntry(m_archive,
                           m_folder + QStringLiteral("/_rels/") +
                               QFileInfo(workbookPart).fileName() + QStringLiteral(".rels"),
                           kSmallPart, &why, &large);
        if (large)
            return fail(XlsxTexts::tooLarge(m_fileName, why));
        if (!workbook || !rels)
            return fail(XlsxTexts::notWorkbook(m_fileName));
        m_relations = relationsOf(*rels, m_folder);
        QList<SheetRef> refs;
        QXmlStreamReader reader(*workbook);
        while (!reader.atEnd()) {
            if (reader.readNext() == QXmlStreamReader::DTD)
                return fail(XlsxTexts::notWorkbook(m_fileName));
            if (reader.isStartElement() && reader.name() == QLatin1String("sheet")) {
                QString id;
                // The relation id is an attribute whose local name is id. Matching on the local
                // name alone finds it whatever namespace prefix the file uses.
                for (const auto &attribute : reader.attributes()) {
                    if (attribute.name() == QLatin1String("id"))
                        id = attribute.value().toString();
                }
                // A sheet whose id has no relation gets an empty target, which open() and
                // sheetPart() treat as not a workbook.
                refs.append({reader.attributes().value(QLatin1String("name")).toString(),
                             m_relations.byId.value(id)});
            }
        }
        // A parse error anywhere rejects the whole workbook instead of giving a partial list.
        if (reader.hasError())
            return fail(XlsxTexts::notWorkbook(m_fileName));
        return refs;
    }

    // Reads the sheet list afresh on each call. The index is zero-based, but the message counts
    // from one: index 2 in a two-sheet workbook says "no sheet 3".
    Result<SheetRef> sheet(int index)
    {
        auto refs = sheets();
        if (!refs.ok())
            return fail(refs.error());
        if (index < 0 || index >= refs.value().size())
            return fail(
                QStringLiteral("The workbook %1 has no sheet %2.").arg(m_fileName).arg(index + 1));
        return refs.value().at(index);
    }

    // Target of the workbook relation whose type ends with this segment, or an empty string.
    QString relation(const QString &type) const { return m_relations.byType.value(type); }

private:
    QString m_fileName;
    ZipArchive m_archive;
    QString m_folder;
    Relations m_relations;
};

// The shared texts: absent, read, or damaged (with the reason).
struct SharedTexts
{
    // True once the part is found, even if reading it fails later; a cell of type s without shared
    // texts is refused as damaged.
    bool present = false;
    TextPool pool;
};

// Where the reading of the shared texts stands: the item being read and the place in it.
class SharedTextItem
{
public:
    QString &text() { return m_text; }
    // Only text in a <t> of an item, outside its readings, is part of the item.
    bool inText() const { return m_inText; }

    // si starts a new item and clears its text, and each rPh goes one reading deeper. A t is
    // collected only inside an item and outside every reading, so a t within rPh never joins the
    // item.
    void start(QStringView name)
    {
        if (name == QLatin1String("si")) {
            m_inItem = true;
            m_text.clear();
        } else if (name == QLatin1String("rPh")) {
            ++m_phonetic;
        } else if (name == QLatin1String("t")) {
            m_inText = m_inItem && m_phonetic == 0;
        }
    }

    // Adds the item to `pool` at its end; false when the pool has grown past what a workbook
    // holds.
    bool end(QStringView name, TextPool &pool)
    {
        // Each end of an si appends exactly one entry, so an item's index in the pool equals its
        // position among the si elements, which is the number a cell of type s holds.
        if (name == QLatin1String("si")) {
            pool.append(m_text);
            m_inItem = false;
            // The size is checked after appending, so the item that crosses the limit is appended
            // before the read fails.
            return pool.bytes() <= kMaxSharedBytes;
        }
        if (name == QLatin1String("rPh"))
            m_phonetic = qMax(0, m_phonetic - 1);
        else if (name == QLatin1String("t"))
            m_inText = false;
        return true;
    }

private:
    QString m_text;
    bool m_inItem = false;
    int m_phonetic = 0; // depth inside <rPh>: readings shown above the text, not part of it
    bool m_inText = false;
};

Status readSharedTexts(const ZipArchive &archive, const QString &part, const QString &fileName,
                       SharedTexts &texts)
{
    // No relation or no such entry means the workbook has no shared texts, which is no failure;
    // present stays false.
    const qint64 index = part.isEmpty() ? -1 : archive.locate(part);
    if (index < 0)
        return {};
    // Set before parsing, so a workbook whose shared texts exist is known to have them even when
    // they fail to read.
    texts.present = true;
    PartXml xml(archive, index);
    if (!xml.isOpen())
        return fail(XlsxTexts::unreadable(
            fileName, QStringLiteral("its shared texts (%1) cannot be unpacked").arg(part)));
    SharedTextItem item;
    for (;;) {
        const auto token = xml.next();
        if (token == QXmlStreamReader::EndDocument)
            return {};
        if (token == QXmlStreamReader::Invalid) {
            const QString why =
                QStringLiteral("its shared texts are damaged (%1)").arg(xml.error());
            return fail(xml.tooLarge() ? XlsxTexts::tooLarge(fileName, why)
                                       : XlsxTexts::unreadable(fileName, why));
        }
        QXmlStreamReader &r = xml.xml();
        if (token == QXmlStreamReader::StartElement) {
            item.start(r.name());
        } else if (token == QXmlStreamReader::EndElement) {
            if (!item.end(r.name(), texts.pool))
                return fail(XlsxTexts::tooLarge(
                    fileName, QStringLiteral("its shared texts are larger than a workbook "
                                             "holds")));
        } else if (token == QXmlStreamReader::Characters && item.inText()) {
            item.text().append(r.text());
            // The limit holds per item and is checked while appending, so an overlong item fails
            // before it is whole.
            if (item.text().size() > kMaxText)
                return fail(XlsxTexts::tooLarge(
                    fileName, QStringLiteral("a shared text is longer than any cell holds")));
        }
    }
}

// The number format of each cell style (cellXfs), by style index.
QStringList readStyleFormats(const ZipArchive &archive, const QString &part)
{
    // Failures here are quiet: a missing, unreadable or DTD-bearing styles part gives an empty
    // list, and cells then have no format text.
    QStringList formats;
    const auto bytes = part.isEmpty() ? std::nullopt : readWholeEntry(archive, part, kSmallPart);
    if (!bytes)
        return formats;
    // The built-in formats a reader may need to know a number or a date by.
    QHash<int, QString> codes{
        {1, QStringLiteral("0")},
        {2, QStringLiteral("0.00")},
        {3, QStringLiteral("#,##0")},
        {4, QStringLiteral("#,##0.00")},
        {9, QStringLiteral("0%")},
        {10, QStringLiteral("0.00%")},
        {14, QStringLiteral("mm-dd-yy")},
        {15, QStringLiteral("d-mmm-yy")},
        {16, QStringLiteral("d-mmm")},
        {17, QStringLiteral("mmm-yy")},
        {22, QStringLiteral("m/d/yy h:mm")},
    };
    QXmlStreamReader reader(*bytes);
    bool inCellXfs = false;
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::DTD)
            return {};
        // A numFmt whose id does not parse is stored under id 0.
        if (reader.isStartElement() && reader.name() == QLatin1String("numFmt")) {
            const auto attributes = reader.attributes();
            codes.insert(attributes.value(QLatin1String("numFmtId")).toInt(),
                         attributes.value(QLatin1String("formatCode")).toString());
        } else if (reader.isStartElement() && reader.name() == QLatin1String("cellXfs")) {
            inCellXfs = true;
        } else if (reader.isEndElement() && reader.name() == QLatin1String("cellXfs")) {
            inCellXfs = false;
        } else if (inCellXfs && reader.isStartElement() && reader.name() == QLatin1String("xf")) {
            // Each xf in cellXfs adds exactly one entry, so a cell's s attribute indexes this
            // list. An id with no known code, including a missing id read as 0, gives an empty
            // format.
            formats << codes.value(reader.attributes().value(QLatin1String("numFmtId")).toInt());
        }
    }
    return formats;
}

// A whole number of the text within [least, most], nullopt otherwise (also where it would
// overflow).
std::optional<qint64> boundedNumber(QStringView text, qint64 most, qint64 least = 1)
{
    // More than 18 digits is refused before the loop; 18 digits always fit in qint64, so value *
    // 10 cannot overflow. "007" gives 7, while "", "1a" and "-1" give nullopt.
    if (text.isEmpty() || text.size() > 18)
        return std::nullopt;
    qint64 value = 0;
    for (const QChar ch : text) {
        if (ch < u'0' || ch > u'9')
            return std::nullopt;
        value = value * 10 + (ch.unicode() - u'0');
    }
    if (value < least || value > most)
        return std::nullopt;
    return value;
}

// Streams one sheet's XML and hands out rows in order. The empty rows between rows with cells are
// filled in, so the nth row handed out has number n; no empty rows are added after the last row
// with a cell.
class XlsxRows final : public SheetRows
{
public:
    // m_book is declared before m_xml, so it is already set when m_xml's initializer calls
    // m_book->archive().
    XlsxRows(std::unique_ptr<Workbook> book, const QString &fileName, qint64 index)
        : m_book(std::move(book)), m_fileName(fileName), m_xml(m_book->archive(), index)
    {}

    // Must run before next(): it loads the shared texts that endCell looks up and the style
    // formats. A failure here is returned, and the rows must not be used.
    Status start(const SheetRef &ref)
    {
        m_sheetName = ref.name;
        if (!m_xml.isOpen())
            return fail(XlsxTexts::notWorkbook(m_fileName));
        if (Status read = readSharedTexts(m_book->archive(),
                                          m_book->relation(QStringLiteral("sharedStrings")),
                                          m_fileName, m_shared);
            !read.ok())
            return read;
        m_styleFormats =
            readStyleFormats(m_book->archive(), m_book->relation(QStringLiteral("styles")));
        return {};
    }

    // Gaps are filled first. After row 2 the next number is 3; with row 5 pending, the calls give
    // empty rows 3 and 4, then row 5.
    bool next(XlsxRow &row) override
    {
        if (failed())
            return false;
        // readRow runs only when nothing is pending. At the end of the sheet it returns true with
        // nothing pending, and the check below ends the stream.
        if (!m_pending && !m_finished && !readRow())
            return false;
        if (!m_pending)
            return false;
        if (m_nextNumber < m_pendingRow.number) {
            row.number = m_nextNumber++;
            row.cells.clear();
            return true;
        }
        row = std::move(m_pendingRow);
        m_pendingRow = {};
        m_pending = false;
        m_nextNumber = row.number + 1;
        return true;
    }

private:
    // Both store the error text and return false, so callers can return their result directly.
    bool damaged(const QString &why)
    {
        m_error = XlsxTexts::unreadable(m_fileName, why);
        return false;
    }
    bool tooLarge(const QString &why)
    {
        m_error = XlsxTexts::tooLarge(m_fileName, why);
        return false;
    }

    // Reads up to the next row with a cell into m_pendingRow; false on a failure, true with
    // m_finished at the end of the sheet.
    bool readRow()
    {
        // Reads tokens until a row with cells is complete, the sheet ends, or a failure occurs.
        for (;;) {
            const auto token = m_xml.next();
            if (token == QXmlStreamReader::EndDocument) {
                m_finished = true;
                return true;
            }
            if (token == QXmlStreamReader::Invalid) {
                const QString why = QStringLiteral("the sheet is damaged (%1)").arg(m_xml.error());
                return m_xml.tooLarge() ? tooLarge(why) : damaged(why);
            }
            bool rowRead = false;
            if (!readToken(token, rowRead))
                return false;
            if (rowRead)
                return true;
        }
    }

    // One token of the sheet; false on a failure, `rowRead` when a row with a cell ended (it is
    // then in m_pendingRow).
    bool readToken(QXmlStreamReader::TokenType token, bool &rowRead)
    {
        // Depth goes up before a start element is handled and down after an end element is
        // handled, so both see the element's own depth.
        QXmlStreamReader &r = m_xml.xml();
        switch (token) {
        case QXmlStreamReader::StartElement:
            ++m_depth;
            return startElement(r);
        case QXmlStreamReader::EndElement: {
            // rowEnded is judged before endElement and before the depth drops, while m_depth still
            // counts the row element itself.
            const bool rowEnded = m_inSheetData && m_depth == m_sheetDataDepth + 1 &&
                                  r.name() == QLatin1String("row");
            if (!endElement(r))
                return false;
            --m_depth;
            // A row without cells is dropped here; next() still hands it out as an empty row if a
            // later row has cells.
            if (rowEnded && !m_row.cells.isEmpty()) {
                m_pendingRow = std::move(m_row);
                m_row = {};
                m_pending = true;
                rowRead = true;
            }
            return true;
        }
        case QXmlStreamReader::Characters:
            // Text outside a value or inline text, such as whitespace between elements, is
            // ignored.
            if (!m_collect)
                return true;
            m_text.append(r.text());
            if (m_text.size() > kMaxText)
                return tooLarge(
                    QStringLiteral("the cell %1 holds a text longer than any cell holds")
                        .arg(cellName(m_row.number, m_column)));
            return true;
        default:
            return true;
        }
    }

    bool startElement(QXmlStreamReader &r)
    {
        // Until sheetData opens, every element is skipped. Its depth is recorded so that row and c
        // are recognised only as its direct children and grandchildren, not by name anywhere.
        const QStringView name = r.name();
        if (!m_inSheetData) {
            if (name == QLatin1String("sheetData")) {
                m_inSheetData = true;
                m_sheetDataDepth = m_depth;
            }
            return true;
        }
        if (m_depth == m_sheetDataDepth + 1 && name == QLatin1String("row"))
            return startRow(r);
        if (m_depth == m_sheetDataDepth + 2 && name == QLatin1String("c"))
            return startCell(r);
        if (!m_inCell)
            return true;
        // v and is count only as direct children of the cell. t counts at any depth inside an
        // inline string outside readings, so runs such as r then t join into one text; m_text is
        // cleared only when is starts.
        if (name == QLatin1String("v") && m_depth == m_cellDepth + 1) {
            m_hasValue = true;
            m_collect = true;
            m_text.clear();
        } else if (name == QLatin1String("f") && m_depth == m_cellDepth + 1) {
            m_formula = true;
        } else if (name == QLatin1String("rPh")) {
            ++m_phonetic;
        } else if (name == QLatin1String("t") && m_inline && m_phonetic == 0) {
            m_collect = true;
        } else if (name == QLatin1String("is") && m_depth == m_cellDepth + 1) {
            m_inline = true;
            m_hasValue = true;
            m_text.clear();
        }
        return true;
    }

    // r is one-based: r="3" gives row 2. Without r the row follows the last one. Numbers must
    // strictly increase, and a number past the sheet's rows is reported as too large, not as
    // damage.
    bool startRow(QXmlStreamReader &r)
    {
        const QStringView number = r.attributes().value(QLatin1String("r"));
        int row = m_lastRow + 1;
        if (!number.isEmpty()) {
            const auto value = boundedNumber(number, XlsxLimits::kRows);
            if (!value)
                return tooLarge(QStringLiteral("the row number %1 is past the last row a "
                                               "sheet can have (%2)")
                                    .arg(number.toString())
                                    .arg(XlsxLimits::kRows));
            row = int(*value - 1);
        }
        if (row <= m_lastRow)
            return damaged(
                QStringLiteral("row %1 comes after row %2").arg(row + 1).arg(m_lastRow + 1));
        if (row >= XlsxLimits::kRows)
            return tooLarge(QStringLiteral("the sheet has more rows than a sheet can have (%1)")
                                .arg(XlsxLimits::kRows));
        // Whether the row had r, and the row before it, let startCell move an unnumbered row to
        // the row of its first cell.
        m_numbered = !number.isEmpty();
        m_rowBefore = m_lastRow;
        m_row = {};
        m_row.number = row;
        m_lastRow = row;
        // No cell has been read in the new row yet.
        m_column = -1;
        return true;
    }

    // Without r the cell takes the next column. With r its row must match the current row, except
    // for the first cell of an unnumbered row. After row index 4, an unnumbered row starts as 5; a
    // first cell "C9" (row index 8) moves it to 8.
    bool startCell(QXmlStreamReader &r)
    {
        const auto attributes = r.attributes();
        const QStringView reference = attributes.value(QLatin1String("r"));
        int column = m_column + 1;
        if (!reference.isEmpty()) {
            const auto position = xlsxCellPosition(reference);
            if (!position)
                return tooLarge(QStringLiteral("the cell reference %1 is past the last row or "
                                               "column a sheet can have (XFD1048576)")
                                    .arg(reference.left(40).toString()));
            if (position->row != m_row.number) {
                // A row without a number takes it from its first cell.
                if (!m_numbered && m_row.cells.isEmpty() && m_column < 0 &&
                    position->row > m_rowBefore) {
                    m_row.number = position->row;
                    m_lastRow = position->row;
                } else {
                    return damaged(QStringLiteral("the cell %1 stands in row %2")
                                       .arg(reference.toString())
                                       .arg(m_row.number + 1));
                }
            }
            column = position->column;
        }
        if (column >= XlsxLimits::kColumns)
            return tooLarge(QStringLiteral("row %1 has more cells than a row can have (%2)")
                                .arg(m_row.number + 1)
                                .arg(XlsxLimits::kColumns));
        // Columns must strictly increase within a row, which XlsxRow::find relies on for its
        // binary search.
        if (column <= m_column)
            return damaged(
                QStringLiteral("the cell %1 comes after the cell %2")
                    .arg(cellName(m_row.number, column), cellName(m_row.number, m_column)));
        m_column = column;
        const QStringView type = attributes.value(QLatin1String("t"));
        m_type = type == QLatin1String("s")           ? CellType::Shared
                 : type == QLatin1String("str")       ? CellType::FormulaText
                 : type == QLatin1String("inlineStr") ? CellType::Inline
                                                      : CellType::Other;
        bool styled = false;
        // A missing, unparsable or negative s gives style 0.
        const int style = attributes.value(QLatin1String("s")).toInt(&styled);
        m_style = styled && style >= 0 ? style : 0;
        // Every piece of per-cell state is reset, so nothing from the previous cell leaks into
        // this one.
        m_inCell = true;
        m_cellDepth = m_depth;
        m_formula = false;
        m_hasValue = false;
        m_inline = false;
        m_collect = false;
        m_phonetic = 0;
        m_text.clear();
        return true;
    }

    // The cell's own end is recognised by depth, so ends of elements nested inside it only stop
    // collecting or leave a reading.
    bool endElement(QXmlStreamReader &r)
    {
        const QStringView name = r.name();
        // sheetData is closed only at its recorded depth; a nested element with the same name does
        // not close it.
        if (m_inSheetData && m_depth == m_sheetDataDepth && name == QLatin1String("sheetData")) {
            m_inSheetData = false;
            return true;
        }
        if (!m_inCell)
            return true;
        if (m_depth == m_cellDepth) {
            m_inCell = false;
            return endCell();
        }
        if ((name == QLatin1String("v") && m_depth == m_cellDepth + 1) ||
            name == QLatin1String("t"))
            m_collect = false;
        else if (name == QLatin1String("rPh"))
            m_phonetic = qMax(0, m_phonetic - 1);
        return true;
    }

    bool endCell()
    {
        // Named only for a message: most cells need no name.
        const auto where = [this] {
            return cellName(m_row.number, m_column);
        };
        XlsxCell cell;
        cell.column = m_column;
        cell.style = m_style;
        if (m_type == CellType::Shared) {
            if (!m_hasValue)
                return damaged(QStringLiteral("the cell %1 has no value").arg(where()));
            if (!m_shared.present)
                return damaged(QStringLiteral("the cell %1 refers to a shared text, but the "
                                              "workbook has no shared texts")
                                   .arg(where()));
            // The index is trimmed and must be a plain non-negative number below the pool's size.
            // With three texts, "3" fails, because indexes count from zero.
            const QString trimmed = m_text.trimmed();
            const auto index = boundedNumber(trimmed, std::numeric_limits<qint64>::max(), 0);
            if (!index || *index >= m_shared.pool.size())
                return damaged(QStringLiteral("the cell %1 refers to the shared text %2, which "
                                              "the workbook does not have")
                                   .arg(where(), trimmed.left(40)));
            cell.text = m_shared.pool.at(qsizetype(*index));
        } else {
            // A formula must have kept its cached value. A formula of another type with an empty v
            // is refused, while str and inline formulas may hold an empty text.
            if (m_formula && !m_hasValue)
                return damaged(QStringLiteral("the cell %1 holds a formula without a saved "
                                              "value")
                                   .arg(where()));
            if (m_formula && m_text.isEmpty() && m_type != CellType::FormulaText &&
                m_type != CellType::Inline)
                return damaged(QStringLiteral("the cell %1 holds a formula without a saved "
                                              "value")
                                   .arg(where()));
            // Other cells keep their raw stored text; number cells keep their digits, and the
            // style index lets callers look up a format.
            cell.text = m_text;
        }
        m_row.cells.append(std::move(cell));
        // Cleared so that text from this cell cannot carry over into the next one.
        m_text.clear();
        return true;
    }

    std::unique_ptr<Workbook> m_book;
    QString m_fileName;
    PartXml m_xml;
    SharedTexts m_shared;

    // Element depth of the token being handled; 0 is outside the document element.
    int m_depth = 0;
    bool m_inSheetData = false;
    int m_sheetDataDepth = -1;
    // Zero-based index of the last row started, -1 before any row.
    int m_lastRow = -1;
    // The row before the current one, used as the lower bound when an unnumbered row is renumbered
    // from its first cell.
    int m_rowBefore = -1;
    bool m_numbered = false;
    XlsxRow m_row;
    int m_column = -1;
    bool m_inCell = false;
    int m_cellDepth = -1;
    enum class CellType
    {
        Shared,
        FormulaText,
        Inline,
        Other,
    };
    CellType m_type = CellType::Other;
    int m_style = 0;
    bool m_formula = false;
    bool m_hasValue = false;
    bool m_inline = false;
    // Whether character tokens are appended to m_text right now.
    bool m_collect = false;
    int m_phonetic = 0;
    QString m_text;

    // A read row held back while next() hands out the empty rows before it.
    XlsxRow m_pendingRow;
    bool m_pending = false;
    bool m_finished = false;
    // Number of the next row to hand out; the gap from here up to the pending row is filled with
    // empty rows.
    int m_nextNumber = 0;
};

// The reader program of old binary workbooks, beside this library in the program folder.
QString readerProgram()
{
    Dl_info info{};
    // dladdr on this function gives the file that holds it, so the reader is found beside the
    // library wherever the application runs from. When that fails, the application's folder is
    // used.
    if (::dladdr(reinterpret_cast<void *>(&readerProgram), &info) != 0 && info.dli_fname)
        return QFileInfo(QFile::decodeName(info.dli_fname)).absolutePath() +
               QStringLiteral("/xlsreader");
    return QCoreApplication::applicationDirPath() + QStringLiteral("/xlsreader");
}

// A reader that hands back nothing for this long is stopped: a sheet of an old workbook is read
// whole in far less.
constexpr int kQuietLimitMs = 60 * 1000;

// An old binary workbook. FreeXL, which reads them, crashes on some damaged files, so it runs in
// a program of its own (xlsreader) that hands back the rows over a pipe as it reads them: a crash
// or a limit there is a workbook that could not be read, and the till goes on.
class XlsRows final : public SheetRows
{
public:
    explicit XlsRows(const QString &fileName) : m_fileName(fileName) {}
    ~XlsRows() override { stop(); }
    XlsRows(const XlsRows &) = delete;
    XlsRows &operator=(const XlsRows &) = delete;

    // Spawns the reader with the file name and the sheet number as arguments, its output going to
    // the pipe and its input and errors to /dev/null. It then reads the first record, which must
    // be the sheet name.
    Status start(int sheet)
    {
        const QString reader = readerProgram();
        if (!QFileInfo(reader).isExecutable())
            return fail(XlsxTexts::unreadable(
                m_fileName, QStringLiteral("its reader %1 is missing").arg(reader)));
        int fds[2];
        // O_CLOEXEC keeps both pipe ends out of other programs; the dup2 in the child makes a copy
        // on stdout without the flag, so only that copy survives.
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return fail(XlsxTexts::unreadable(m_fileName, systemErrorText()));
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        const QByteArray program = QFile::encodeName(reader);
        QByteArray file = QFile::encodeName(m_fileName);
        QByteArray number = QByteArray::number(sheet);
        char *const arguments[] = {const_cast<char *>(program.constData()), file.data(),
                                   number.data(), nullptr};
        const int spawned =
            ::posix_spawn(&m_pid, program.constData(), &actions, nullptr, arguments, environ);
        // The parent's write end is closed right after the spawn. Otherwise the parent's own copy
        // would keep the pipe open and reads would never see end of file.
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        if (spawned != 0) {
            m_pid = -1;
            ::close(fds[0]);
            return fail(XlsxTexts::unreadable(m_fileName,
                                              QStringLiteral("its reader %1 cannot be started: %2")
                                                  .arg(reader, systemErrorText(spawned))));
        }
        m_fd = fds[0];

        XlsxRow row;
        QString text;
        // The default case covers the failure items, whose text take has already set and whose
        // reader it has already stopped or reaped.
        switch (take(row, text)) {
        case XlsStream::Decoder::Item::SheetName:
            m_sheetName = text;
            return {};
        case XlsStream::Decoder::Item::Row:
        case XlsStream::Decoder::Item::Done:
            return fail(XlsxTexts::unreadable(
                m_fileName, QStringLiteral("its reader handed back no sheet name")));
        default:
            return fail(m_error);
        }
    }

    // Done ends the stream and reaps the reader. A second sheet name counts as a broken stream.
    bool next(XlsxRow &row) override
    {
        if (failed() || m_done)
            return false;
        QString text;
        switch (take(row, text)) {
        case XlsStream::Decoder::Item::Row:
            return true;
        case XlsStream::Decoder::Item::Done:
            m_done = true;
            stop();
            return false;
        case XlsStream::Decoder::Item::SheetName:
            m_error = XlsxTexts::unreadable(
                m_fileName, QStringLiteral("its reader handed back a second sheet name"));
            stop();
            return false;
        // take has already set the error and stopped the reader.
        default:
            return false;
        }
    }

private:
    // The next record of the reader; on a failure, a broken stream, an early end or a reader that
    // went quiet, m_error says so and the reader is stopped.
    XlsStream::Decoder::Item take(XlsxRow &row, QString &text)
    {
        using Item = XlsStream::Decoder::Item;
        // The buffer lives only for this call; each read fills it and hands its bytes to the
        // decoder.
        std::array<char, std::size_t(64) * 1024> buffer{};
        for (;;) {
            XlsStream::Failure failure{};
            // The decoder is asked first, so records already buffered come out without waiting on
            // the pipe; only More makes it read.
            const Item item = m_decoder.next(row, text, failure);
            if (item == Item::Failure) {
                m_error = failureText(failure, text);
                stop();
                return item;
            }
            if (item == Item::Broken) {
                m_error = XlsxTexts::unreadable(
                    m_fileName,
                    QStringLiteral("its reader handed back %1").arg(m_decoder.brokenWhy()));
                stop();
                return item;
            }
            if (item != Item::More)
                return item;
            pollfd waiting{m_fd, POLLIN, 0};
            // The wait lasts at most the quiet limit. An interrupted poll starts again with a full
            // limit.
            const int ready = ::poll(&waiting, 1, kQuietLimitMs);
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready == 0) {
                m_error = XlsxTexts::unreadable(
                    m_fileName, QStringLiteral("its reader gave no answer for %1 seconds")
                                    .arg(kQuietLimitMs / 1000));
                stop();
                return Item::Broken;
            }
            // When poll failed for a reason other than EINTR, got is -1 and the code falls through
            // to the end handling.
            const ssize_t got = ready < 0 ? -1 : ::read(m_fd, buffer.data(), buffer.size());
            if (got < 0 && errno == EINTR)
                continue;
            if (got > 0) {
                m_decoder.feed(QByteArrayView(buffer.data(), got));
                continue;
            }
            // Zero bytes, or a read error, means the stream ended before Done; endedWhy reaps the
            // reader to tell why.
            m_error = XlsxTexts::unreadable(m_fileName, endedWhy());
            return Item::Broken;
        }
    }

    // Maps the decoder's failure kind to the matching text; detail is the decoder's text, which
    // for NoSheet is the sheet number.
    QString failureText(XlsStream::Failure failure, const QString &detail) const
    {
        switch (failure) {
        case XlsStream::Failure::NotWorkbook:
            return XlsxTexts::notWorkbook(m_fileName);
        case XlsStream::Failure::NoSheet:
            return QStringLiteral("The workbook %1 has no sheet %2.").arg(m_fileName, detail);
        case XlsStream::Failure::TooLarge:
            return XlsxTexts::tooLarge(m_fileName, detail);
        case XlsStream::Failure::Unreadable:
            break;
        }
        return XlsxTexts::unreadable(m_fileName, detail);
    }

    // Why the reader's stream ended before its end.
    QString endedWhy()
    {
        // Reaps the reader and explains its end from the status. SIGXCPU is the signal a CPU time
        // limit sends, so it is reported as a time limit rather than damage.
        const int status = reap();
        if (status >= 0 && WIFSIGNALED(status)) {
            const int signal = WTERMSIG(status);
            const QString name = QString::fromLocal8Bit(::strsignal(signal));
            if (signal == SIGXCPU)
                return QStringLiteral("it took its reader past its time limit");
            return QStringLiteral("it is damaged: its reader stopped with signal %1 (%2)")
                .arg(signal)
                .arg(name);
        }
        if (status >= 0 && WIFEXITED(status))
            return QStringLiteral("its reader ended before the end of the sheet (status %1)")
                .arg(WEXITSTATUS(status));
        return QStringLiteral("its reader ended before the end of the sheet");
    }

    // The reader's exit status, once it has ended; -1 when it cannot be had.
    int reap()
    {
        // The pipe is closed before waiting, so the read end is released whether or not a process
        // is left to reap.
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        if (m_pid <= 0)
            return -1;
        int status = 0;
        pid_t waited = 0;
        // waitpid is retried on EINTR so the ended reader is reaped and not left behind.
        do
            waited = ::waitpid(m_pid, &status, 0);
        while (waited < 0 && errno == EINTR);
        m_pid = -1;
        return waited < 0 ? -1 : status;
    }

    // SIGKILL comes before reap, so the wait does not block on a reader that is still running.
    // With no reader it only closes the pipe. The destructor calls it too.
    void stop()
    {
        if (m_pid > 0)
            ::kill(m_pid, SIGKILL);
        reap();
    }

    QString m_fileName;
    pid_t m_pid = -1;
    int m_fd = -1;
    bool m_done = false;
    XlsStream::Decoder m_decoder;
};

} // namespace

QString workbookFilter()
{
    // Name filter for a file dialog that offers both the zipped and the old binary suffixes.
    return QStringLiteral("Microsoft Excel (*.xlsx *.xls)");
}

QString XlsxTexts::notWorkbook(const QString &fileName)
{
    return QStringLiteral("The file %1 is not an Excel workbook.").arg(fileName);
}

// why completes the sentence and carries no final period of its own.
QString XlsxTexts::tooLarge(const QString &fileName, const QString &why)
{
    return QStringLiteral("The workbook %1 is too large or damaged: %2.").arg(fileName, why);
}

QString XlsxTexts::unreadable(const QString &fileName, const QString &why)
{
    return QStringLiteral("The workbook %1 could not be read: %2.").arg(fileName, why);
}

// Bijective base 26: column 0 gives "A", 25 gives "Z". For column 26, c = 27 gives letter (26 %
// 26) = A, then c = 26 / 26 = 1 gives another A, so "AA".
QString xlsxColumnName(int column)
{
    QString letters;
    for (qint64 c = qint64(column) + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(char16_t(u'A' + (c - 1) % 26)));
    return letters;
}

// At most three letters, any case. "AB" gives 1 * 26 + 2 = 28, which is returned zero-based as 27;
// a sum beyond kColumns is refused.
std::optional<int> xlsxColumnNumber(QStringView letters)
{
    if (letters.isEmpty() || letters.size() > 3)
        return std::nullopt;
    int column = 0;
    for (const QChar ch : letters) {
        const char16_t u = ch.toUpper().unicode();
        if (u < u'A' || u > u'Z')
            return std::nullopt;
        column = column * 26 + (u - u'A' + 1);
    }
    if (column > XlsxLimits::kColumns)
        return std::nullopt;
    return column - 1;
}

// Splits the leading letters from the rest: "B3" gives row 2, column 1. Any letter that is not A
// to Z, and any non-digit after the letters, makes it fail.
std::optional<XlsxPosition> xlsxCellPosition(QStringView reference)
{
    qsizetype i = 0;
    while (i < reference.size() && reference.at(i).isLetter())
        ++i;
    const auto column = xlsxColumnNumber(reference.left(i));
    const auto row = boundedNumber(reference.mid(i), XlsxLimits::kRows);
    if (!column || !row)
        return std::nullopt;
    return XlsxPosition{int(*row - 1), *column};
}

QString XlsxRow::text(int column) const
{
    const XlsxCell *cell = find(column);
    return cell ? cell->text : QString();
}

// The binary search relies on cells being sorted by strictly increasing column, which startCell
// enforces.
const XlsxCell *XlsxRow::find(int column) const
{
    const auto at =
        std::lower_bound(cells.cbegin(), cells.cend(), column,
                         [](const XlsxCell &c, int wanted) { return c.column < wanted; });
    return at != cells.cend() && at->column == column ? &*at : nullptr;
}

// Pads missing columns with empty strings, so the list index equals the column; no padding follows
// the last cell.
QStringList XlsxRow::texts() const
{
    QStringList list;
    for (const XlsxCell &cell : cells) {
        while (list.size() < cell.column)
            list.append(QString());
        list.append(cell.text);
    }
    return list;
}

QString XlsxSheet::cell(int row, int column) const
{
    if (row < 0 || row >= rows.size())
        return {};
    return rows.at(row).text(column);
}

// styleFormats.value gives an empty string for a style index beyond the list.
QString XlsxSheet::format(int row, int column) const
{
    if (row < 0 || row >= rows.size())
        return {};
    const XlsxCell *cell = rows.at(row).find(column);
    return cell ? styleFormats.value(cell->style) : QString();
}

QStringList XlsxSheet::rowTexts(int row) const
{
    if (row < 0 || row >= rows.size())
        return {};
    return rows.at(row).texts();
}

SheetRows::~SheetRows() = default;

Result<std::unique_ptr<SheetRows>> SheetRows::open(const QString &fileName, int sheet,
                                                   OldFormat old)
{
    // An .xls name goes to the reader program only when old is Read. With any other choice it is
    // opened as a zipped workbook, like every other name.
    if (XlsxReader::isOldFormat(fileName) && old == OldFormat::Read) {
        auto rows = std::make_unique<XlsRows>(fileName);
        if (const Status started = rows->start(sheet); !started.ok())
            return fail(started.error());
        return std::unique_ptr<SheetRows>(std::move(rows));
    }
    auto book = std::make_unique<Workbook>(fileName);
    auto ref = book->sheet(sheet);
    if (!ref.ok())
        return fail(ref.error());
    // A sheet whose part is named but not in the archive is treated as not a workbook.
    const qint64 index =
        ref.value().target.isEmpty() ? -1 : book->archive().locate(ref.value().target);
    if (index < 0)
        return fail(XlsxTexts::notWorkbook(fileName));
    auto rows = std::make_unique<XlsxRows>(std::move(book), fileName, index);
    if (const Status started = rows->start(ref.value()); !started.ok())
        return fail(started.error());
    return std::unique_ptr<SheetRows>(std::move(rows));
}

bool XlsxReader::isOldFormat(const QString &fileName)
{
    // The suffix is compared without case, so "Book.XLS" counts as old.
    return QFileInfo(fileName).suffix().compare(QLatin1String("xls"), Qt::CaseInsensitive) == 0;
}

Result<QStringList> XlsxReader::sheetNames(const QString &fileName)
{
    Workbook book(fileName);
    auto refs = book.sheets();
    if (!refs.ok())
        return fail(refs);
    QStringList names;
    for (const SheetRef &ref : refs.value())
        names << ref.name;
    return names;
}

Result<QString> XlsxReader::sheetPart(const QString &fileName, int index)
{
    Workbook book(fileName);
    auto ref = book.sheet(index);
    if (!ref.ok())
        return fail(ref.error());
    if (ref.value().target.isEmpty() || book.archive().locate(ref.value().target) < 0)
        return fail(XlsxTexts::notWorkbook(fileName));
    return ref.value().target;
}

Result<XlsxSheet> XlsxReader::readSheet(const QString &fileName, int index,
                                        SheetRows::OldFormat old)
{
    // All rows are read into memory; a failure after some rows discards them and returns only the
    // error.
    auto opened = SheetRows::open(fileName, index, old);
    if (!opened.ok())
        return fail(opened.error());
    SheetRows &rows = *opened.value();
    XlsxSheet sheet;
    sheet.name = rows.sheetName();
    sheet.styleFormats = rows.styleFormats();
    XlsxRow row;
    // For zipped workbooks next() fills the gaps, so an index in sheet.rows equals the zero-based
    // row number.
    while (rows.next(row))
        sheet.rows.append(std::move(row));
    if (rows.failed())
        return fail(rows.error());
    // Trailing empty rows (as .xls sheets give) are no rows of the sheet.
    while (!sheet.rows.isEmpty() && sheet.rows.constLast().cells.isEmpty())
        sheet.rows.removeLast();
    return sheet;
}
