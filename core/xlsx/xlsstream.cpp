/*
 * Writes and reads the records of the reader's pipe. The put functions append each record as a
 * kind byte, a little-endian 32-bit length and the payload. The Decoder buffers fed bytes and
 * hands back one whole record per next() call, keeping state across calls: at most one sheet name,
 * before any row; rows in rising order; nothing after a failure or a done. The first rule broken
 * is kept, and every later call answers Broken.
 */
#include "core/xlsx/xlsstream.h"

#include <QtEndian>

#include <cstring>

namespace {

// The first byte of each record; the decoder rejects any other value.
enum Kind : char
{
    kSheetName = 'S',
    kRow = 'R',
    kFailure = 'F',
    kDone = 'D',
};

// A row of an old sheet holds at most 256 cells of at most 32,767 characters; anything near this
// is no row a reader wrote.
constexpr quint32 kMaxRecord = quint32(64) << 20;
// A cell text, as the .xlsx reader allows one.
constexpr quint32 kMaxText = quint32(32767) * 8;

void putNumber(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

void putRecord(QByteArray &out, char kind, const QByteArray &payload)
{
    out.append(kind);
    putNumber(out, quint32(payload.size()));
    out.append(payload);
}

quint32 numberAt(const char *at)
{
    return qFromLittleEndian<quint32>(at);
}

} // namespace

namespace XlsStream {

void putSheetName(QByteArray &out, const QString &name)
{
    putRecord(out, kSheetName, name.toUtf8());
}

// The payload is the row number, then for each cell its column, its byte length and its UTF-8
// bytes; row 2 with "ab" in column 0 gives 4 + 4 + 4 + 2 = 14 bytes, a 19-byte record.
void putRow(QByteArray &out, const XlsxRow &row)
{
    QByteArray payload;
    putNumber(payload, quint32(row.number));
    for (const XlsxCell &cell : row.cells) {
        const QByteArray text = cell.text.toUtf8();
        putNumber(payload, quint32(cell.column));
        putNumber(payload, quint32(text.size()));
        payload.append(text);
    }
    putRecord(out, kRow, payload);
}

void putFailure(QByteArray &out, Failure failure, const QString &detail)
{
    // The first payload byte is the failure's code, the rest its detail.
    putRecord(out, kFailure, char(failure) + detail.toUtf8());
}

void putDone(QByteArray &out)
{
    putRecord(out, kDone, {});
}

// Taken bytes are dropped only here, so m_read stays an offset into the unchanged buffer between
// next() calls.
void Decoder::feed(QByteArrayView bytes)
{
    // What was taken already goes before the buffer grows.
    if (m_read > 0) {
        m_buffer.remove(0, m_read);
        m_read = 0;
    }
    m_buffer.append(bytes.data(), bytes.size());
}

Decoder::Item Decoder::broken(const QString &why)
{
    m_broken = why;
    return Item::Broken;
}

Decoder::Item Decoder::next(XlsxRow &row, QString &text, Failure &failure)
{
    // Broken is final: the stream is never read past the first broken rule.
    if (!m_broken.isEmpty())
        return Item::Broken;
    const qsizetype left = m_buffer.size() - m_read;
    // Five bytes: the kind byte and the four-byte length.
    if (left < 5)
        return Item::More;
    const char *head = m_buffer.constData() + m_read;
    const char kind = head[0];
    const quint32 length = numberAt(head + 1);
    if (kind != kSheetName && kind != kRow && kind != kFailure && kind != kDone)
        return broken(QStringLiteral("a record of an unknown kind"));
    // Checked before the payload is awaited, so a huge claimed length fails at once instead of
    // buffering up to 4 GiB.
    if (length > kMaxRecord)
        return broken(QStringLiteral("a record of %1 bytes").arg(length));
    if (m_ended)
        return broken(QStringLiteral("a record after the end"));
    // left is at least 5 here, so this cannot go below zero.
    if (left - 5 < qsizetype(length))
        return Item::More;
    const char *payload = head + 5;
    m_read += 5 + qsizetype(length);

    switch (kind) {
    case kSheetName:
        // A name after a row is refused as well as a second name.
        if (m_named || m_lastRow >= 0)
            return broken(QStringLiteral("a second sheet name"));
        if (length > kMaxText)
            return broken(QStringLiteral("a sheet name of %1 bytes").arg(length));
        m_named = true;
        text = QString::fromUtf8(payload, qsizetype(length));
        return Item::SheetName;
    case kRow:
        return takeRow(payload, length, row);
    case kFailure:
        // Only the codes from NotWorkbook (1) to Unreadable (4) are accepted.
        if (length < 1 || quint8(payload[0]) < quint8(Failure::NotWorkbook) ||
            quint8(payload[0]) > quint8(Failure::Unreadable))
            return broken(QStringLiteral("a failure of an unknown kind"));
        if (length > kMaxText)
            return broken(QStringLiteral("a failure of %1 bytes").arg(length));
        m_ended = true;
        failure = Failure(quint8(payload[0]));
        text = QString::fromUtf8(payload + 1, qsizetype(length) - 1);
        return Item::Failure;
    default:
        if (length != 0)
            return broken(QStringLiteral("an end with %1 bytes").arg(length));
        m_ended = true;
        return Item::Done;
    }
}

Decoder::Item Decoder::takeRow(const char *payload, quint32 length, XlsxRow &row)
{
    if (length < 4)
        return broken(QStringLiteral("a row without its number"));
    const quint32 number = numberAt(payload);
    // Each row number must exceed the last; gaps are allowed.
    if (number >= quint32(XlsxLimits::kRows) || int(number) <= m_lastRow)
        return broken(QStringLiteral("row %1 out of order").arg(qint64(number) + 1));
    row.number = int(number);
    row.cells.clear();
    int lastColumn = -1;
    for (quint32 at = 4; at < length;) {
        // at < length holds here, so the unsigned subtraction cannot wrap.
        if (length - at < 8)
            return broken(QStringLiteral("a cell cut short"));
        const quint32 column = numberAt(payload + at);
        const quint32 size = numberAt(payload + at + 4);
        at += 8;
        if (column >= quint32(XlsxLimits::kColumns) || int(column) <= lastColumn)
            return broken(QStringLiteral("a cell out of order in row %1").arg(number + 1));
        // Compared as size > length - at rather than at + size > length, so a size near 2^32
        // cannot wrap the sum.
        if (size > kMaxText || size > length - at)
            return broken(QStringLiteral("a cell text of %1 bytes").arg(size));
        XlsxCell cell;
        cell.column = int(column);
        cell.text = QString::fromUtf8(payload + at, qsizetype(size));
        row.cells.append(std::move(cell));
        at += size;
        lastColumn = int(column);
    }
    m_lastRow = int(number);
    return Item::Row;
}

} // namespace XlsStream
