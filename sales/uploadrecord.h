#pragma once

// The byte formats of the head-office link: the 1480-byte record of one sale line (type 101) and
// the 516-byte acknowledgement (type 201) that carries the line's GuidSign back. Every field is
// written at its own offset into zeroed bytes, little-endian; a text is one length byte and its
// GBK bytes, cut to the field's capacity without splitting a character.

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QList>
#include <QString>

struct SaleUploadRecord
{
    static constexpr int kSize = 1480;
    static constexpr qint32 kType = 101;

    QString barcode;
    QString goodsname;
    double number = 0;  // the quantity in base units
    QString PresonSale; // the user number; a text that is no number goes out as 0
    double saleprice = 0;
    double allprice = 0;
    QString Memo;
    QDate saledate;
    int MemberId = 0;
    QString jinshouren;
    QString GuidSign;

    QByteArray encode() const;
};

struct UploadAck
{
    static constexpr int kSize = 516;
    static constexpr qint32 kReceived = 201;

    qint32 type = 0;
    QString GuidSign;

    // `frame` holds kSize bytes; fewer are read as if zero-padded.
    static UploadAck decode(QByteArrayView frame);
    // What the head office answers; used by test head offices.
    static QByteArray encode(qint32 type, const QString &guidSign);
};

// The user number as the record carries it: 0 for a text that is not a 32-bit integer.
qint32 recordUserNumber(const QString &text);

// Days since 30 December 1899, the epoch of the head office's dates.
double recordDate(const QDate &date);

// Cuts whole acknowledgements out of the received stream, however TCP splits or joins them; a
// remainder waits for the bytes that complete it. Records follow one another; where one is not
// of type 201, the stream goes on at the next whole acknowledgement (type 201 and a braced GUID)
// that begins within it, so stray bytes cost no later acknowledgement.
class AckFramer
{
public:
    QList<UploadAck> take(QByteArrayView received);
    qsizetype pending() const { return m_buffer.size(); }
    void clear() { m_buffer.clear(); }

private:
    QByteArray m_buffer;
};
