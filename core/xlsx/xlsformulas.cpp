/*
 * Reads the saved results of the formula cells of one sheet from an old .xls workbook. Compound
 * checks the container's header and loads its allocation table in open(), which must run before
 * workbookStream() assembles the Workbook stream from its sector chain, or from the root's mini
 * stream when the stream is small. Records walks that stream's BIFF records. The globals'
 * BOUNDSHEET records give the sheet's offset, and each FORMULA record there yields a cell's row,
 * column and saved value as text, with a following STRING record giving text results. Cells come
 * back sorted by row, then column.
 */
#include "core/xlsx/xlsformulas.h"

#include <QLocale>

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <optional>

namespace {

constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFreeSector = 0xFFFFFFFF;
constexpr quint16 kBof = 0x0809;
constexpr quint16 kEof = 0x000A;
constexpr quint16 kBoundSheet = 0x0085;
constexpr quint16 kFormula = 0x0006;
constexpr quint16 kString = 0x0207;
constexpr quint16 kContinue = 0x003C;

// Little-endian, low byte first: the bytes 0x34 0x12 give 0x1234.
quint16 u16(const char *p)
{
    return quint16(quint8(p[0]) | quint16(quint8(p[1])) << 8);
}

quint32 u32(const char *p)
{
    return quint32(u16(p)) | quint32(u16(p + 2)) << 16;
}

// A compound file (the container of an .xls): sectors chained by its allocation table.
class Compound
{
public:
    explicit Compound(QByteArrayView file) : m_file(file) {}

    Status open()
    {
        static const char kSignature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
        // Anything shorter than a 512-byte header, or without the compound signature, is refused
        // before any header field is read.
        if (m_file.size() < 512 || std::memcmp(m_file.data(), kSignature, 8) != 0)
            return fail(QStringLiteral("it is no compound file"));
        const quint16 shift = u16(at(0x1E));
        // Shift 9 gives 512-byte sectors and 12 gives 4096-byte ones; any other shift, or a field
        // at 0x20 other than 6, is refused.
        if ((shift != 9 && shift != 12) || u16(at(0x20)) != 6)
            return fail(QStringLiteral("its sector sizes are not those of a workbook"));
        m_sectorSize = qsizetype(1) << shift;
        // The header fills the first sector's worth of bytes, so sector n starts at (n + 1) *
        // size: a 5,120-byte file with 512-byte sectors holds 9 sectors.
        m_sectors = quint32(qMin<qint64>((m_file.size() - m_sectorSize) / m_sectorSize,
                                         std::numeric_limits<qint32>::max()));
        m_miniCutoff = u32(at(0x38));

        // The allocation table's own sectors: 109 in the header, the rest in a chain of their own.
        std::vector<quint32> fatSectors;
        // A count beyond the sector count is refused, which also bounds the loops below.
        const quint32 fatCount = u32(at(0x2C));
        if (fatCount > m_sectors)
            return fail(QStringLiteral("its allocation table is longer than the file"));
        for (int i = 0; i < 109 && fatSectors.size() < fatCount; ++i)
            fatSectors.push_back(u32(at(0x4C + 4 * i)));
        quint32 difat = u32(at(0x44));
        // Each chain sector holds perSector table-sector numbers and, in its last four bytes, the
        // next chain sector: 127 entries and one link with 512-byte sectors.
        const qsizetype perSector = m_sectorSize / 4 - 1;
        for (quint32 steps = 0; fatSectors.size() < fatCount; ++steps) {
            // More steps than sectors means the chain loops, so it fails here instead of running
            // forever.
            if (difat >= m_sectors || steps > m_sectors)
                return fail(QStringLiteral("its allocation table is damaged"));
            const char *sector = sectorData(difat);
            for (qsizetype i = 0; i < perSector && fatSectors.size() < fatCount; ++i)
                fatSectors.push_back(u32(sector + 4 * i));
            difat = u32(sector + 4 * perSector);
        }
        // Each table sector holds sectorSize / 4 next-sector entries, indexed by sector number.
        m_fat.reserve(fatSectors.size() * size_t(m_sectorSize / 4));
        for (const quint32 s : fatSectors) {
            if (s >= m_sectors)
                return fail(QStringLiteral("its allocation table is damaged"));
            const char *sector = sectorData(s);
            for (qsizetype i = 0; i < m_sectorSize / 4; ++i)
                m_fat.push_back(u32(sector + 4 * i));
        }
        return {};
    }

    // The stream named "Workbook" (or "Book"), whole.
    Result<QByteArray> workbookStream()
    {
        // The directory's chain is read to its end marker (size -1).
        auto directory = chain(m_fat, u32(at(0x30)), -1, false);
        if (!directory.ok())
            return fail(directory.error());
        const QByteArray &entries = directory.value();
        // Directory entries are 128 bytes each; the first one's start and size locate the mini
        // stream.
        if (entries.size() < 128)
            return fail(QStringLiteral("its directory is damaged"));
        const quint32 rootStart = u32(entries.constData() + 0x74);
        const quint32 rootSize = u32(entries.constData() + 0x78);
        for (qsizetype e = 0; e + 128 <= entries.size(); e += 128) {
            const char *entry = entries.constData() + e;
            // The name length is capped at the 64-byte name field; entries whose type byte is not
            // 2, or with no name, are skipped.
            const int nameBytes = qMin<int>(u16(entry + 0x40), 64);
            if (entry[0x42] != 2 || nameBytes < 2)
                continue;
            // UTF-16 with its terminating zero; read a character at a time, as nothing aligns it.
            QString name;
            // i + 2 < nameBytes leaves out the terminating zero: a length of 18 bytes reads 8
            // characters.
            for (int i = 0; i + 2 < nameBytes; i += 2)
                name += QChar(u16(entry + i));
            if (name.compare(QLatin1String("Workbook"), Qt::CaseInsensitive) != 0 &&
                name.compare(QLatin1String("Book"), Qt::CaseInsensitive) != 0)
                continue;
            const quint32 start = u32(entry + 0x74);
            const qint64 size = u32(entry + 0x78);
            if (size > m_file.size())
                return fail(QStringLiteral("its workbook stream is longer than the file"));
            // Streams at or above the cutoff use regular sectors; smaller ones use 64-byte units
            // of the mini stream, chained by the mini table whose start is at 0x3C.
            if (size >= m_miniCutoff)
                return chain(m_fat, start, size, false);
            auto miniFat = chain(m_fat, u32(at(0x3C)), -1, false);
            auto mini = chain(m_fat, rootStart, rootSize, false);
            if (!miniFat.ok() || !mini.ok())
                return fail(QStringLiteral("its small streams are damaged"));
            std::vector<quint32> table;
            for (qsizetype i = 0; i + 4 <= miniFat.value().size(); i += 4)
                table.push_back(u32(miniFat.value().constData() + i));
            // chain() reads mini units from m_mini, so it has to be set before that call.
            m_mini = mini.value();
            return chain(table, start, size, true);
        }
        return fail(QStringLiteral("it has no workbook stream"));
    }

private:
    const char *at(qsizetype offset) const { return m_file.data() + offset; }
    const char *sectorData(quint32 sector) const
    {
        return m_file.data() + (qsizetype(sector) + 1) * m_sectorSize;
    }

    // The bytes of the chain from `start`: `size` of them, or (size -1) the whole chain.
    Result<QByteArray> chain(const std::vector<quint32> &table, quint32 start, qint64 size,
                             bool mini) const
    {
        const qsizetype unit = mini ? 64 : m_sectorSize;
        const qint64 units = mini ? m_mini.size() / 64 : m_sectors;
        QByteArray bytes;
        quint32 s = start;
        // The loop ends at the end-of-chain marker or once size bytes are gathered; more steps
        // than units means a loop in the chain.
        for (qint64 steps = 0; s != kEndOfChain && (size < 0 || bytes.size() < size); ++steps) {
            if (s == kFreeSector || s >= units || s >= table.size() || steps >= units)
                return fail(QStringLiteral("a chain of its sectors is damaged"));
            const char *from = mini ? m_mini.constData() + qsizetype(s) * 64 : sectorData(s);
            // Only the last unit is cut short: a 1,000-byte stream of 512-byte sectors takes 512
            // bytes, then 488.
            const qsizetype take =
                size < 0 ? unit : qsizetype(qMin<qint64>(unit, size - bytes.size()));
            bytes.append(from, take);
            s = table[s];
        }
        if (size >= 0 && bytes.size() < size)
            return fail(QStringLiteral("a stream ends before its length"));
        return bytes;
    }

    // A view, not a copy: the file's bytes must outlive the Compound.
    QByteArrayView m_file;
    qsizetype m_sectorSize = 512;
    quint32 m_sectors = 0;
    quint32 m_miniCutoff = 4096;
    std::vector<quint32> m_fat;
    QByteArray m_mini;
};

struct Record
{
    quint16 type = 0;
    const char *data = nullptr;
    quint16 size = 0;
};

// The records of a BIFF stream from `offset`, one at a time.
class Records
{
public:
    Records(const QByteArray &stream, qsizetype offset) : m_stream(stream), m_at(offset) {}
    // False at the end of the stream; `damaged` tells a record cut short.
    bool next(Record &record)
    {
        // Fewer than four bytes left is the normal end of the stream, not damage.
        if (m_at < 0 || m_at + 4 > m_stream.size())
            return false;
        const char *head = m_stream.constData() + m_at;
        record.type = u16(head);
        record.size = u16(head + 2);
        // The position is not advanced past a cut record, so every later call stops at it again.
        if (m_at + 4 + record.size > m_stream.size()) {
            m_damaged = true;
            return false;
        }
        record.data = head + 4;
        m_at += 4 + record.size;
        return true;
    }
    bool peek(Record &record)
    {
        const qsizetype at = m_at;
        const bool got = next(record);
        m_at = at;
        return got;
    }
    bool damaged() const { return m_damaged; }

private:
    // A reference: the stream must outlive the Records.
    const QByteArray &m_stream;
    qsizetype m_at;
    bool m_damaged = false;
};

// `count` characters from `data` (of `size` bytes): UTF-16LE or one byte each.
QString characters(const char *data, qsizetype size, qsizetype count, bool wide, bool *cut)
{
    QString text;
    // Only whole characters are decoded: 5 wide characters from 9 bytes give 4, with *cut set.
    const qsizetype bytes = count * (wide ? 2 : 1);
    *cut = bytes > size;
    const qsizetype have = qMin(bytes, size) / (wide ? 2 : 1);
    text.reserve(have);
    for (qsizetype i = 0; i < have; ++i)
        text += wide ? QChar(u16(data + 2 * i)) : QChar(char16_t(quint8(data[i])));
    return text;
}

QString errorText(quint8 code)
{
    switch (code) {
    case 0x00:
        return QStringLiteral("#NULL!");
    case 0x07:
        return QStringLiteral("#DIV/0!");
    case 0x0F:
        return QStringLiteral("#VALUE!");
    case 0x17:
        return QStringLiteral("#REF!");
    case 0x1D:
        return QStringLiteral("#NAME?");
    case 0x24:
        return QStringLiteral("#NUM!");
    default:
        return QStringLiteral("#N/A");
    }
}

// The text result of a formula: its STRING record (and any CONTINUE records after it).
std::optional<QString> stringResult(Records &records)
{
    Record record;
    // Records are skipped up to the next STRING, FORMULA or sheet boundary.
    while (records.peek(record) && record.type != kString && record.type != kFormula &&
           record.type != kEof && record.type != kBof) {
        records.next(record);
    }
    if (!records.next(record) || record.type != kString || record.size < 3)
        return std::nullopt;
    // The record starts with a two-byte character count and a flags byte whose low bit selects
    // UTF-16.
    const qsizetype count = u16(record.data);
    bool cut = false;
    QString text = characters(record.data + 3, record.size - 3, count, record.data[2] & 1, &cut);
    // Text left over goes on in CONTINUE records, each with its own flags byte, so the width may
    // change from one record to the next.
    while (text.size() < count) {
        if (!records.peek(record) || record.type != kContinue || record.size < 1)
            return std::nullopt;
        records.next(record);
        text += characters(record.data + 1, record.size - 1, count - text.size(),
                           record.data[0] & 1, &cut);
    }
    return text;
}

// The offset of the records of the sheet named `sheetName`, from the workbook's globals after
// their first record; -1 when they list no such sheet.
qsizetype sheetOffsetOf(Records &globals, const QString &sheetName)
{
    Record record;
    while (globals.next(record) && record.type != kEof) {
        if (record.type != kBoundSheet || record.size < 8)
            continue;
        bool cut = false;
        // The offset is in the first four bytes, the name length at byte 6 and its flags at byte
        // 7; a match needs a whole name and a zero at byte 5.
        const QString name = characters(record.data + 8, record.size - 8, quint8(record.data[6]),
                                        record.data[7] & 1, &cut);
        if (!cut && record.data[5] == 0 && name == sheetName)
            return u32(record.data);
    }
    return -1;
}

// The saved value of a formula that is no number: `result` is its 8 bytes in the FORMULA record,
// whose text (if any) follows in `records`.
void setOtherResult(XlsFormulaCell &cell, const char *result, Records &records)
{
    // The first byte picks the kind: 0 is text in a later STRING record, 1 a boolean as "1" or
    // "0", 2 an error code, 3 leaves the text as it is, and any other makes the cell unreadable.
    switch (quint8(result[0])) {
    case 0: {
        const auto text = stringResult(records);
        if (text)
            cell.text = *text;
        else
            cell.readable = false;
        break;
    }
    case 1:
        cell.text = result[2] ? QStringLiteral("1") : QStringLiteral("0");
        break;
    case 2:
        cell.text = errorText(quint8(result[2]));
        break;
    case 3:
        break;
    default:
        cell.readable = false;
        break;
    }
}

// The cell of a FORMULA record (of 20 bytes at least) with its saved value.
XlsFormulaCell formulaCell(const Record &record, Records &records)
{
    XlsFormulaCell cell;
    // Row and column come first, then the eight-byte saved result from byte 6.
    cell.row = u16(record.data);
    cell.column = u16(record.data + 2);
    const char *result = record.data + 6;
    // The result is read as a little-endian double unless its last two bytes are 0xFFFF.
    if (u16(result + 6) != 0xFFFF) {
        const double number =
            std::bit_cast<double>(quint64(u32(result)) | quint64(u32(result + 4)) << 32);
        // The shortest text that reads back as the same double, with no locale: 0.1 gives "0.1".
        cell.text = QString::number(number, 'g', QLocale::FloatingPointShortest);
    } else {
        setOtherResult(cell, result, records);
    }
    return cell;
}

} // namespace

Result<std::vector<XlsFormulaCell>> xlsFormulaCells(QByteArrayView file, const QString &sheetName)
{
    Compound compound(file);
    // open() has to come first, as it loads the table workbookStream() follows.
    if (const Status opened = compound.open(); !opened.ok())
        return fail(opened.error());
    auto stream = compound.workbookStream();
    if (!stream.ok())
        return fail(stream.error());
    const QByteArray &bytes = stream.value();

    // The workbook's globals list every sheet with the offset of its records.
    Records globals(bytes, 0);
    Record record;
    if (!globals.next(record) || record.type != kBof || record.size < 2)
        return fail(QStringLiteral("its workbook stream does not start as a workbook"));
    if (u16(record.data) != 0x0600)
        return std::vector<XlsFormulaCell>{}; // not BIFF8: no formula results are looked for
    const qsizetype sheetOffset = sheetOffsetOf(globals, sheetName);
    // No sheet of that name, or an offset past the stream, is a failure.
    if (sheetOffset < 0 || sheetOffset >= bytes.size())
        return fail(QStringLiteral("its sheet %1 is not where the workbook says").arg(sheetName));

    std::vector<XlsFormulaCell> cells;
    Records records(bytes, sheetOffset);
    if (!records.next(record) || record.type != kBof)
        return fail(QStringLiteral("its sheet %1 does not start as a sheet").arg(sheetName));
    // formulaCell() may consume the STRING and CONTINUE records after a formula, so the loop picks
    // up after them.
    while (records.next(record) && record.type != kEof) {
        if (record.type != kFormula)
            continue;
        if (record.size < 20)
            return fail(QStringLiteral("a formula of its sheet %1 is cut short").arg(sheetName));
        cells.push_back(formulaCell(record, records));
    }
    // Damage is checked after the loop, as next() only returns false on a cut record.
    if (records.damaged() || globals.damaged())
        return fail(QStringLiteral("a record of its sheet %1 is cut short").arg(sheetName));
    // Stable, so cells at the same position keep record order; (2,1), (1,5), (1,3) become (1,3),
    // (1,5), (2,1).
    std::stable_sort(cells.begin(), cells.end(),
                     [](const XlsFormulaCell &a, const XlsFormulaCell &b) {
                         return a.row != b.row ? a.row < b.row : a.column < b.column;
                     });
    return cells;
}
