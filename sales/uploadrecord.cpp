#include "sales/uploadrecord.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace {

constexpr int kBarcode = 8;
constexpr int kGoodsname = 264;
constexpr int kNumber = 520;
constexpr int kPresonSale = 528;
constexpr int kSaleprice = 532;
constexpr int kAllprice = 540;
constexpr int kMemo = 548;
constexpr int kSaledate = 804;
constexpr int kMemberId = 812;
constexpr int kJinshouren = 917;
constexpr int kGuidSign = 968;
constexpr int kAckGuidSign = 4;

void putInt32(QByteArray &bytes, int offset, qint32 value)
{
    qToLittleEndian(value, bytes.data() + offset);
}

void putDouble(QByteArray &bytes, int offset, double value)
{
    quint64 bits = 0;
    static_assert(sizeof bits == sizeof value);
    std::memcpy(&bits, &value, sizeof bits);
    qToLittleEndian(bits, bytes.data() + offset);
}

// The GBK bytes of `text`, whole characters only, at most `capacity` of them.
QByteArray gbkCut(const QString &text, int capacity)
{
    // Most fields are ASCII, which GBK leaves as it is.
    const bool ascii =
        std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
    if (ascii)
        return text.toLatin1().left(capacity);
    // Opening the codec costs more than encoding a field; GBK keeps no state between texts.
    thread_local QStringEncoder encoder("GBK", QStringConverter::Flag::Stateless);
    if (!encoder.isValid()) {
        qWarning("%s:%d: no GBK encoder, the record gets Latin-1", __FILE__, __LINE__);
        return text.toLatin1().left(capacity);
    }
    QByteArray bytes = encoder.encode(text);
    if (bytes.size() <= capacity)
        return bytes;
    // Cut at a character's end: a GBK lead byte is 0x81..0xFE and takes the next byte with it.
    qsizetype end = 0;
    while (end < bytes.size()) {
        const qsizetype width = quint8(bytes[end]) >= 0x81 ? 2 : 1;
        if (end + width > capacity)
            break;
        end += width;
    }
    bytes.truncate(end);
    return bytes;
}

void putText(QByteArray &bytes, int offset, int capacity, const QString &text)
{
    const QByteArray encoded = gbkCut(text, capacity);
    bytes[offset] = char(quint8(encoded.size()));
    std::memcpy(bytes.data() + offset + 1, encoded.constData(), std::size_t(encoded.size()));
}

} // namespace

qint32 recordUserNumber(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

double recordDate(const QDate &date)
{
    return date.isValid() ? double(QDate(1899, 12, 30).daysTo(date)) : 0.0;
}

QByteArray SaleUploadRecord::encode() const
{
    QByteArray bytes(kSize, '\0');
    putInt32(bytes, 0, kType);
    putText(bytes, kBarcode, 255, barcode);
    putText(bytes, kGoodsname, 255, goodsname);
    putDouble(bytes, kNumber, number);
    putInt32(bytes, kPresonSale, recordUserNumber(PresonSale));
    putDouble(bytes, kSaleprice, saleprice);
    putDouble(bytes, kAllprice, allprice);
    putText(bytes, kMemo, 255, Memo);
    putDouble(bytes, kSaledate, recordDate(saledate));
    putText(bytes, kMemberId, 100, QString::number(MemberId));
    putText(bytes, kJinshouren, 50, jinshouren);
    putText(bytes, kGuidSign, 255, GuidSign);
    return bytes;
}

UploadAck UploadAck::decode(QByteArrayView frame)
{
    QByteArray bytes(kSize, '\0');
    std::memcpy(bytes.data(), frame.data(), std::size_t(qMin<qsizetype>(frame.size(), kSize)));
    UploadAck ack;
    ack.type = qFromLittleEndian<qint32>(bytes.constData());
    const int length = quint8(bytes[kAckGuidSign]);
    const QByteArrayView text(bytes.constData() + kAckGuidSign + 1, length);
    thread_local QStringDecoder decoder("GBK", QStringConverter::Flag::Stateless);
    ack.GuidSign = decoder.isValid() ? decoder.decode(text) : QString::fromLatin1(text);
    return ack;
}

QByteArray UploadAck::encode(qint32 type, const QString &guidSign)
{
    QByteArray bytes(kSize, '\0');
    putInt32(bytes, 0, type);
    putText(bytes, kAckGuidSign, 255, guidSign);
    return bytes;
}

namespace {

// A GuidSign as the till makes them: "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", hexadecimal.
constexpr qsizetype kGuidLength = 38;
// The type, the length byte and the braced GUID of an acknowledgement.
constexpr qsizetype kAckHead = 4 + 1 + kGuidLength;

bool isBracedGuid(QByteArrayView text)
{
    if (text.size() != kGuidLength || text.front() != '{' || text.back() != '}')
        return false;
    for (qsizetype i = 1; i < kGuidLength - 1; ++i) {
        const char c = text[i];
        const bool dash = i == 9 || i == 14 || i == 19 || i == 24;
        const bool hex = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
        if (dash ? c != '-' : !hex)
            return false;
    }
    return true;
}

qint32 typeAt(const QByteArray &bytes, qsizetype at)
{
    return qFromLittleEndian<qint32>(bytes.constData() + at);
}

// Whether a whole acknowledgement begins at `at`: type 201 and a braced GUID, all of it there.
bool ackBeginsAt(const QByteArray &bytes, qsizetype at)
{
    return bytes.size() - at >= kAckHead && typeAt(bytes, at) == UploadAck::kReceived &&
           quint8(bytes[at + kAckGuidSign]) == kGuidLength &&
           isBracedGuid(QByteArrayView(bytes).sliced(at + kAckGuidSign + 1, kGuidLength));
}

} // namespace

QList<UploadAck> AckFramer::take(QByteArrayView received)
{
    m_buffer.append(received.data(), received.size());
    QList<UploadAck> acks;
    qsizetype at = 0;
    while (m_buffer.size() - at >= UploadAck::kSize) {
        if (typeAt(m_buffer, at) != UploadAck::kReceived) {
            // A record of another type, or bytes that put the stream out of step: the next
            // acknowledgement that begins within it is where the stream goes on; with none, it
            // was a record of its own, which is known once every place in it can be looked at.
            const qsizetype last = at + UploadAck::kSize - 1;
            const qsizetype seen = std::min(last, m_buffer.size() - kAckHead);
            qsizetype next = at + 1;
            while (next <= seen && !ackBeginsAt(m_buffer, next))
                ++next;
            if (next <= seen) {
                at = next;
                continue;
            }
            if (seen < last)
                break;
        }
        acks.append(UploadAck::decode(QByteArrayView(m_buffer).sliced(at, UploadAck::kSize)));
        at += UploadAck::kSize;
    }
    m_buffer.remove(0, at);
    return acks;
}
