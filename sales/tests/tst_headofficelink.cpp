/*
 * Tests the till's upload path to the head office. It covers how a SaleUploadRecord is encoded
 * into fixed 1480-byte little-endian records, how AckFramer cuts acknowledgements out of a TCP
 * byte stream, how AckWorker and HeadOfficeLink mark sale lines, and the link's connection states
 * and send queue. Database tests run once per engine listed by TestDatabase. Network tests talk to
 * a local TestHeadOffice that keeps what it receives and answers as each test sets it up. A line's
 * ShangZhuan goes from 1 to 2 once an acknowledgement of type 201 carrying its exact GuidSign is
 * applied. Most checks poll with the QTRY macros, because sending, reading and database writes
 * finish on later event-loop turns.
 */
#include "core/db/sql.h"
#include "core/db/transaction.h"
#include "core/tests/support/testdb.h"
#include "core/tests/support/verify.h"
#include "sales/ackworker.h"
#include "sales/bill.h"
#include "sales/checkout.h"
#include "sales/headofficelink.h"
#include "sales/tests/testheadoffice.h"
#include "sales/uploadrecord.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <cstring>

namespace {

QByteArray fromHex(const char *hex)
{
    // Lets the tests write the expected bytes of non-ASCII texts as hex.
    return QByteArray::fromHex(hex);
}

qint32 int32At(const QByteArray &bytes, int offset)
{
    // Reads a signed 32-bit value at a byte offset, low byte first; the caller keeps offset + 4
    // within the array.
    return qFromLittleEndian<qint32>(bytes.constData() + offset);
}

double doubleAt(const QByteArray &bytes, int offset)
{
    // The eight bytes are read as an integer and then copied bit for bit into the double, rather
    // than read through a pointer cast.
    const quint64 bits = qFromLittleEndian<quint64>(bytes.constData() + offset);
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// A string field as it must be: the length byte, the bytes, zeros up to the capacity.
QByteArray textField(const QByteArray &bytes, int capacity)
{
    // The field is capacity + 1 bytes: one length byte, room for capacity bytes, and zeros after
    // the text. Because the length is a single byte, callers pass texts of at most capacity bytes,
    // and capacity is at most 255. For example, textField("abc", 50) is 51 bytes: 3, 'a', 'b',
    // 'c', then 47 zeros.
    QByteArray field(capacity + 1, '\0');
    field[0] = char(bytes.size());
    std::memcpy(field.data() + 1, bytes.constData(), std::size_t(bytes.size()));
    return field;
}

QByteArray littleEndianDouble(double value)
{
    // The inverse of doubleAt: the double's bits, written low byte first.
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    QByteArray bytes(8, '\0');
    qToLittleEndian(bits, bytes.data());
    return bytes;
}

QByteArray littleEndianInt(qint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// The record of a sale line as the head office reads it, field by field at its offsets.
QByteArray expectedRecord(const QByteArray &barcode, const QByteArray &goodsname, double number,
                          qint32 user, double saleprice, double allprice, const QByteArray &memo,
                          double days, const QByteArray &member, const QByteArray &salesperson,
                          const QByteArray &guid)
{
    // Offsets built here: type 101 at 0, then four zero bytes, barcode at 8 (256 bytes), goodsname
    // at 264, number at 520, user at 528, saleprice at 532, allprice at 540, memo at 548, days at
    // 804, member at 812 (101 bytes), four zero bytes at 913, salesperson at 917 (51 bytes), guid
    // at 968, and 256 trailing zeros from 1224, for 1480 in all.
    QByteArray r;
    r += littleEndianInt(101);
    r += QByteArray(4, '\0');
    r += textField(barcode, 255);
    r += textField(goodsname, 255);
    r += littleEndianDouble(number);
    r += littleEndianInt(user);
    r += littleEndianDouble(saleprice);
    r += littleEndianDouble(allprice);
    r += textField(memo, 255);
    r += littleEndianDouble(days);
    r += textField(member, 100);
    r += QByteArray(4, '\0');
    r += textField(salesperson, 50);
    r += textField(guid, 255);
    r += QByteArray(256, '\0');
    return r;
}

NewLine line(const QString &barcode, const QString &name, const QString &price,
             const QString &quantity = QStringLiteral("1"))
{
    // Every line has unit "pcs" and stock price 1, and its quantity defaults to one. The records
    // expected for such lines carry the name, four spaces and "pcs" as the goods name.
    NewLine l;
    l.barcode = barcode;
    l.goodsname = name;
    l.unit = QStringLiteral("pcs");
    l.quantity = quantity;
    l.price = price;
    l.LineStockPrice = QStringLiteral("1");
    return l;
}

SaleContext context()
{
    // A fixed user "3" and a fixed clock, so every record sent for these sales has user number 3
    // and the days value the expectations spell out.
    SaleContext c;
    c.user = QStringLiteral("3");
    c.computerMark = QStringLiteral("02");
    c.now = QDateTime(QDate(2026, 3, 4), QTime(14, 5, 9));
    return c;
}

int uploaded(const TestDatabase &t, int state)
{
    // Counts lines in one upload state. These tests treat 1 as still waiting and 2 as acknowledged
    // by the head office.
    return Sql::scalar(t.db(), "uploaded", "SELECT count(*) FROM sale_table WHERE ShangZhuan = :s",
                       {{":s", state}})
        .value()
        .toInt();
}

// The threads of this process, as the kernel counts them.
int threadCount()
{
    // Returns -1 where the status file cannot be opened or has no Threads line, so the flood
    // test's before > 0 check fails rather than measuring nothing.
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // mid(8) skips the eight characters of "Threads:", and trimming drops the whitespace
        // before the count.
        if (line.startsWith("Threads:"))
            return line.mid(8).trimmed().toInt();
    }
    return -1;
}

int saleRows(const TestDatabase &t)
{
    // Counts every line in any state; the failed-sale test uses it to see that nothing was
    // written.
    return Sql::scalar(t.db(), "rows", "SELECT count(*) FROM sale_table").value().toInt();
}

// A link that is up with `office`.
#define CONNECT_LINK(link, office)                                                                 \
    do {                                                                                           \
        QVERIFY((office).listening());                                                             \
        (link).goOnline(QStringLiteral("127.0.0.1"), (office).portText());                         \
        QTRY_VERIFY((link).isConnected());                                                         \
        QTRY_COMPARE((office).connections, 1);                                                     \
    } while (false)

// A GuidSign as the till makes them, the n-th of a test.
QString guidNo(int n)
{
    // n is zero-padded to eight decimal digits, so guidNo(1) gives
    // "{00000001-0000-4000-8000-00000000ABCD}" and each n gives a distinct GuidSign of the same
    // length.
    return QStringLiteral("{%1-0000-4000-8000-00000000ABCD}").arg(n, 8, 10, QChar(u'0'));
}

QByteArray ackOf(const QString &guid)
{
    // An acknowledgement of the received type, the only kind that marks a line.
    return UploadAck::encode(UploadAck::kReceived, guid);
}

// Sale lines with these GuidSigns, not uploaded yet.
Status addLines(const TestDatabase &t, const QStringList &guids)
{
    // Each line is inserted at state 1. The first failing insert stops the loop and its failure is
    // returned, with earlier rows left in place. An empty list inserts nothing and succeeds.
    for (const QString &guid : guids) {
        auto added = Sql::run(t.db(), "line",
                              "INSERT INTO sale_table (barcode, number, GuidSign, ShangZhuan) "
                              "VALUES ('G', 1, :g, 1)",
                              {{":g", guid}});
        if (!added.ok())
            return fail(added);
    }
    return {};
}

int stateOf(const TestDatabase &t, const QString &guid)
{
    // The state of the one line whose GuidSign equals guid exactly.
    return Sql::scalar(t.db(), "state", "SELECT ShangZhuan FROM sale_table WHERE GuidSign = :g",
                       {{":g", guid}})
        .value()
        .toInt();
}

SaleUploadRecord sampleRecord()
{
    // The record the byte-level tests start from. Its member 0 and user text "12" are expected on
    // the wire as the text "0" and the number 12.
    return {QStringLiteral("6901234"),
            QStringLiteral("绿茶    pcs"),
            2.5,
            QStringLiteral("12"),
            3.2,
            8.0,
            QStringLiteral("Retail Sale"),
            QDate(2026, 3, 4),
            0,
            QStringLiteral("张三"),
            QStringLiteral("{0A1B2C3D-0000-1111-2222-333344445555}")};
}

} // namespace

// Each private slot is a test case, and each *_data slot supplies the rows for the slot of the
// same name without the suffix.
class TstHeadOfficeLink : public QObject
{
    Q_OBJECT

private slots:
    void recordIsByteExact()
    {
        // Encodes the sample and compares every byte with the hand-built layout. The non-ASCII
        // goods name and salesperson are expected as their encoded bytes, written in hex.
        const QByteArray record = sampleRecord().encode();
        QCOMPARE(record.size(), 1480);
        const QByteArray expected = expectedRecord(
            "6901234", fromHex("c2ccb2e8") + "    pcs", 2.5, 12, 3.2, 8.0, "Retail Sale", 46085,
            "0", fromHex("d5c5c8fd"), "{0A1B2C3D-0000-1111-2222-333344445555}");
        QCOMPARE(expected.size(), 1480);
        QCOMPARE(record.toHex(), expected.toHex());
        // The seven-character barcode: its length, its bytes, then zeros to the next field.
        QCOMPARE(int(record[8]), 7);
        QCOMPARE(record.mid(9, 7), QByteArray("6901234"));
        // The barcode's bytes end at 8 + 1 + 7 = 16 and its field ends at 264, so 248 zero bytes
        // lie between.
        QCOMPARE(record.mid(16, 248), QByteArray(248, '\0'));
        // MemberId 0 is the text "0".
        QCOMPARE(int(record[812]), 1);
        QCOMPARE(record[813], '0');
    }

    void longTextsAreCutToTheirCapacity()
    {
        // The barcode's 300 characters must be cut to the field's 255 bytes, and the salesperson's
        // 60 to its 50.
        SaleUploadRecord record = sampleRecord();
        record.barcode = QString(300, u'7');
        // Two bytes each in GBK: 127 of them fit into 255 bytes, the 128th is left out whole.
        record.goodsname = QString(200, QChar(0x8336));
        record.jinshouren = QString(60, u'm');
        const QByteArray bytes = record.encode();
        QCOMPARE(bytes.size(), 1480);
        QCOMPARE(quint8(bytes[8]), quint8(255));
        QCOMPARE(bytes.mid(9, 255), QByteArray(255, '7'));
        // 127 two-byte characters give 254 bytes, so the length byte says 254. Byte 519, the last
        // of the field (264 + 255), stays zero because half a character is not written.
        QCOMPARE(quint8(bytes[264]), quint8(254));
        QCOMPARE(bytes.mid(265, 2), fromHex("b2e8"));
        QCOMPARE(bytes[519], '\0');
        QCOMPARE(quint8(bytes[917]), quint8(50));
        QCOMPARE(bytes.mid(918, 50), QByteArray(50, 'm'));
        // Fields beside the cut texts keep their offsets: the type at 0 and the number at 520.
        QCOMPARE(int32At(bytes, 0), 101);
        QCOMPARE(doubleAt(bytes, 520), 2.5);
    }

    void userNumber_data()
    {
        // PresonSale is text that encode turns into the 32-bit user number at offset 528. Letters,
        // empty text and a value past 32 bits each become 0, and a leading minus sign is kept.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("number");
        QTest::newRow("number") << "12" << 12;
        QTest::newRow("not a number") << "abc" << 0;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("beyond 32 bits") << "99999999999" << 0;
        QTest::newRow("negative") << "-5" << -5;
    }
    void userNumber()
    {
        QFETCH(QString, text);
        QFETCH(int, number);
        SaleUploadRecord record = sampleRecord();
        record.PresonSale = text;
        QCOMPARE(int32At(record.encode(), 528), number);
    }

    void acknowledgementsAreCutFromTheStream()
    {
        // Fed one byte at a time, the three acknowledgements must come out whole and in order,
        // with no bytes left pending.
        const QByteArray three = UploadAck::encode(201, "{A}") + UploadAck::encode(7, "{B}") +
                                 UploadAck::encode(201, "{C}");
        AckFramer bytewise;
        QList<UploadAck> acks;
        for (const char byte : three)
            acks += bytewise.take(QByteArrayView(&byte, 1));
        QCOMPARE(acks.size(), 3);
        QCOMPARE(acks[0].type, 201);
        QCOMPARE(acks[0].GuidSign, QStringLiteral("{A}"));
        QCOMPARE(acks[1].type, 7);
        QCOMPARE(acks[2].GuidSign, QStringLiteral("{C}"));
        QCOMPARE(bytewise.pending(), 0);

        // Joined, with half of the next one behind them: the half waits for the rest.
        const QByteArray fourth = UploadAck::encode(201, "{D}");
        AckFramer joined;
        // The fourth is cut after 258 bytes. The framer returns the three whole ones and holds the
        // 258, then finishes the fourth when the rest arrives.
        acks = joined.take(three + fourth.left(258));
        QCOMPARE(acks.size(), 3);
        QCOMPARE(joined.pending(), 258);
        acks = joined.take(fourth.mid(258));
        QCOMPARE(acks.size(), 1);
        QCOMPARE(acks[0].GuidSign, QStringLiteral("{D}"));
        QCOMPARE(joined.pending(), 0);
    }

    // Bytes that do not belong to any record put the reader out of step no longer: it goes on
    // at the next whole acknowledgement, however TCP splits the stream.
    void acknowledgementsAreFoundAgainAfterStrayBytes_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<QStringList>("acknowledged"); // the GUIDs of type 201 read, in order
        // Each row lists the GUIDs that must come out as received, in order, whatever stray bytes
        // surround them.
        const QString g1 = guidNo(1);
        const QString g2 = guidNo(2);
        const QString g3 = guidNo(3);
        QTest::newRow("three stray bytes between two")
            << ackOf(g1) + QByteArray("\x01\x02\x03", 3) + ackOf(g2) + ackOf(g3)
            << QStringList{g1, g2, g3};
        QTest::newRow("NUL bytes before the first")
            << QByteArray(5, '\0') + ackOf(g1) + ackOf(g2) << QStringList{g1, g2};
        // The byte 0xc9 equals 201, the received type, so a reader that trusted the first byte it
        // sees would start a record one byte early.
        QTest::newRow("a stray byte that reads as the type")
            << QByteArray("\xc9", 1) + ackOf(g1) + ackOf(g2) << QStringList{g1, g2};
        // 600 stray bytes, longer than one record, must be passed over rather than held as the
        // start of a record.
        QTest::newRow("more stray bytes than a record")
            << QByteArray(600, 'x') + ackOf(g1) + ackOf(g2) + ackOf(g3) << QStringList{g1, g2, g3};
        QTest::newRow("stray bytes after every one")
            << ackOf(g1) + QByteArray(7, '\0') + ackOf(g2) + QByteArray("\xff", 1) + ackOf(g3) +
                   QByteArray(2, '\0')
            << QStringList{g1, g2, g3};
        // A type-202 record is read as a whole record, not skipped byte by byte, so g2 and g3
        // behind it still come through. received() leaves g1 out because only type 201 counts.
        QTest::newRow("a record of another type, read whole")
            << UploadAck::encode(202, g1) + ackOf(g2) + ackOf(g3) << QStringList{g2, g3};
    }
    void acknowledgementsAreFoundAgainAfterStrayBytes()
    {
        QFETCH(QByteArray, stream);
        QFETCH(QStringList, acknowledged);
        // Keeps the GUIDs of received-type acknowledgements only, in arrival order.
        const auto received = [](const QList<UploadAck> &acks) {
            QStringList guids;
            for (const UploadAck &ack : acks) {
                if (ack.type == UploadAck::kReceived)
                    guids << ack.GuidSign;
            }
            return guids;
        };
        // The same stream is checked whole and byte by byte, since TCP may split it anywhere.
        AckFramer joined;
        QCOMPARE(received(joined.take(stream)), acknowledged);
        AckFramer bytewise;
        QList<UploadAck> acks;
        for (const char byte : std::as_const(stream))
            acks += bytewise.take(QByteArrayView(&byte, 1));
        QCOMPARE(received(acks), acknowledged);
    }

    // An acknowledgement marks the line whose GuidSign is its text, exactly: not one whose
    // GuidSign its text begins with (a NUL byte once cut it there on SQLite, and PostgreSQL
    // refused the batch with it for ever, marking nothing again).
    void onlyTheAcknowledgedTextMarksALine_data() { TestDatabase::addEngineRows(); }
    void onlyTheAcknowledgedTextMarksALine()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        // The first batch holds near misses: the first GUID with a NUL and 'x' after it, the
        // second exact, the third with a trailing space, the fourth in lower case, and "{}" with a
        // NUL. The fifth GUID, sent later in its own batch, shows that later batches are still
        // applied.
        const QStringList guids{guidNo(1), guidNo(2), guidNo(3), guidNo(4), guidNo(5)};
        QVERIFY_OK(addLines(t, guids));
        AckWorker worker(ConnectionSettings::of(t.db()));
        QSignalSpy applied(&worker, &AckWorker::applied);
        worker.add(QStringList{guids[0] + QChar(u'\0') + u'x', guids[1], guids[2] + u' ',
                               guids[3].toLower(), QStringLiteral("{}") + QChar(u'\0')});
        worker.add(guids[4]);
        // The worker applies batches asynchronously, so the test waits for an empty queue and an
        // applied signal before reading states.
        QTRY_COMPARE_WITH_TIMEOUT(worker.pending(), 0, 20000);
        QTRY_VERIFY(!applied.isEmpty());
        // Only the exact texts, the second and fifth, move their lines to 2.
        QCOMPARE(stateOf(t, guids[0]), 1);
        QCOMPARE(stateOf(t, guids[1]), 2);
        QCOMPARE(stateOf(t, guids[2]), 1);
        QCOMPARE(stateOf(t, guids[3]), 1);
        QCOMPARE(stateOf(t, guids[4]), 2);
    }

    // A batch the database refuses (here PostgreSQL, for a text it cannot hold) is split, so the
    // other acknowledgements of the batch and the batches after it are applied.
    void refusedAcknowledgementCostsOnlyItself_data() { TestDatabase::addEngineRows(); }
    void refusedAcknowledgementCostsOnlyItself()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        QStringList guids;
        // Nine lines. Eight go in one batch with an unencodable text inserted at index 5, and the
        // ninth follows alone after the first batch is done.
        for (int i = 0; i < 9; ++i)
            guids << guidNo(i);
        QVERIFY_OK(addLines(t, guids));
        AckWorker worker(ConnectionSettings::of(t.db()));
        QStringList batch = guids.mid(0, 8);
        // A lone surrogate: no character at all.
        batch.insert(5, QString(QChar(0xd800)));
        worker.add(batch);
        QTRY_COMPARE_WITH_TIMEOUT(worker.pending(), 0, 20000);
        worker.add(guids[8]);
        // All nine lines reach 2: the refused text is the only one lost.
        QTRY_COMPARE_WITH_TIMEOUT(uploaded(t, 2), 9, 20000);
        QTRY_COMPARE(worker.pending(), 0);
    }

    void portText_data()
    {
        // Valid ports are 1 to 65535, written only in digits. portOf yields nothing for zero, past
        // 65535, negative, letters, empty text or trailing letters, shown here as -1.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("port");
        QTest::newRow("1") << "1" << 1;
        QTest::newRow("65535") << "65535" << 65535;
        QTest::newRow("0") << "0" << -1;
        QTest::newRow("65536") << "65536" << -1;
        QTest::newRow("negative") << "-80" << -1;
        QTest::newRow("letters") << "abc" << -1;
        QTest::newRow("empty") << "" << -1;
        QTest::newRow("trailing letters") << "80x" << -1;
    }
    void portText()
    {
        QFETCH(QString, text);
        QFETCH(int, port);
        const auto read = HeadOfficeLink::portOf(text);
        QCOMPARE(read ? int(*read) : -1, port);
    }

    void threeLineSaleIsAcknowledged_data()
    {
        // Each engine runs twice: the head office answers in one write, and byte by byte.
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("answer");
        for (const QString &engine : TestDatabase::engines()) {
            QTest::addRow("%s, joined", qPrintable(engine))
                << engine << int(TestHeadOffice::Answer::Joined);
            QTest::addRow("%s, byte by byte", qPrintable(engine))
                << engine << int(TestHeadOffice::Answer::ByteWise);
        }
    }
    void threeLineSaleIsAcknowledged()
    {
        QFETCH(QString, engine);
        QFETCH(int, answer);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        TestHeadOffice office{TestHeadOffice::Answer(answer)};
        // The link starts Offline and CONNECT_LINK brings it up. State 1 with the upper-case
        // ONLINE label is the connected state.
        HeadOfficeLink link(HeadOfficeLink::DbSettings::of(t.db()), HeadOfficeLink::Offline);
        CONNECT_LINK(link, office);
        QCOMPARE(link.labelText(), QStringLiteral("SERVICE STATE:ONLINE"));
        QCOMPARE(link.state(), 1);

        Bill bill;
        // Expected totals: 2.5 × 3.20 = 8, 1 × 10 = 10, and 4 × 1.25 = 5.
        QVERIFY_OK(bill.addLine(line("6901234", "绿茶", "3.20", "2.5")));
        QVERIFY_OK(bill.addLine(line("6902", "乌龙茶", "10")));
        QVERIFY_OK(bill.addLine(line("6903", "Milk", "1.25", "4")));
        Checkout checkout(t.db());
        checkout.link = &link;
        auto posted = checkout.post(bill, context());
        QVERIFY_OK(posted);
        QCOMPARE(posted->rows.size(), 3);
        // With the link up, the post sends its lines at once, so nothing stays queued.
        QCOMPARE(link.queuedCount(), 0);

        QTRY_COMPARE(office.records.size(), 3);
        const QByteArray pcs = "    pcs";
        const QByteArray names[] = {fromHex("c2ccb2e8") + pcs, fromHex("cedac1fab2e8") + pcs,
                                    "Milk" + pcs};
        const QByteArray barcodes[] = {"6901234", "6902", "6903"};
        const double numbers[] = {2.5, 1, 4};
        const double prices[] = {3.2, 10, 1.25};
        const double totals[] = {8, 10, 5};
        for (int i = 0; i < 3; ++i) {
            // User 3 comes from context(), the salesperson is empty and the member is the text
            // "0". Each GUID is the one the checkout gave that row, taken as Latin-1.
            const QByteArray expected =
                expectedRecord(barcodes[i], names[i], numbers[i], 3, prices[i], totals[i],
                               "Retail Sale", 46085, "0", "", posted->rows[i].GuidSign.toLatin1());
            QCOMPARE(office.records[i].toHex(), expected.toHex());
        }

        // Once all three are acknowledged they are at state 2, and the link has nothing left to
        // apply.
        QTRY_COMPARE_WITH_TIMEOUT(uploaded(t, 2), 3, 20000);
        QTRY_COMPARE(link.pendingAcks(), 0);
        QCOMPARE(link.acknowledged(), 3);
    }

    // A head office that sends 100,000 acknowledgements for 4,000 of the till's lines as fast
    // as it can: every one of those lines is marked, no other line is, and the till's threads
    // stay bounded (one worker) however many arrive.
    void floodMarksEveryLineWithBoundedThreads_data() { TestDatabase::addEngineRows(); }
    void floodMarksEveryLineWithBoundedThreads()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        // 4,100 lines are inserted in one transaction. Only the first 4,000 are named in the
        // flood, so the last 100 must stay at 1.
        constexpr int kLines = 4000;
        constexpr int kAcks = 100000;
        QStringList guids;
        {
            Transaction transaction(t.db());
            QVERIFY_OK(transaction.begun());
            for (int i = 0; i < kLines + 100; ++i) {
                const QString guid = QStringLiteral("{LINE-%1}").arg(i);
                if (i < kLines)
                    guids << guid;
                QVERIFY_OK(
                    Sql::run(t.db(), "line",
                             "INSERT INTO sale_table (barcode, number, GuidSign, ShangZhuan) "
                             "VALUES ('F', 1, :g, 1)",
                             {{":g", guid}}));
            }
            QVERIFY_OK(transaction.commit());
        }
        // Baseline threads before the link works. done() samples again at each poll, so the peak
        // during the flood is kept in most.
        const int before = threadCount();
        QVERIFY(before > 0);
        TestHeadOffice office{TestHeadOffice::Answer::Silent};
        HeadOfficeLink link(HeadOfficeLink::DbSettings::of(t.db()), HeadOfficeLink::Offline);
        CONNECT_LINK(link, office);
        office.flood(guids, kAcks);
        int most = before;
        const auto done = [&] {
            most = std::max(most, threadCount());
            return link.acknowledged() == kAcks && link.pendingAcks() == 0;
        };
        QTRY_VERIFY_WITH_TIMEOUT(done(), 300000);
        QCOMPARE(office.flooded(), kAcks);
        // The flood may add at most two threads over the baseline at any sampled moment.
        QVERIFY2(most - before <= 2, qPrintable(QString("%1 threads added").arg(most - before)));
        QCOMPARE(uploaded(t, 2), kLines);
        QCOMPARE(uploaded(t, 1), 100);
        QVERIFY(link.isConnected());
    }

    void otherAcknowledgementsChangeNothing_data() { TestDatabase::addEngineRows(); }
    void otherAcknowledgementsChangeNothing()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        TestHeadOffice office;
        // A type that is not 201 with the line's GUID, and a 201 for a line that is not there.
        office.answerFor = [](const QByteArray &record) {
            return UploadAck::encode(202, TestHeadOffice::guidOf(record)) +
                   UploadAck::encode(201, QStringLiteral("{NOT-A-SALE-LINE}"));
        };
        HeadOfficeLink link(HeadOfficeLink::DbSettings::of(t.db()), HeadOfficeLink::Offline);
        CONNECT_LINK(link, office);
        // The spy is expected to see one signal, for the unknown GUID. The 202 for the real line
        // is not applied.
        QSignalSpy applied(&link, &HeadOfficeLink::ackApplied);
        Bill bill;
        QVERIFY_OK(bill.addLine(line("A", "a", "1")));
        Checkout checkout(t.db());
        checkout.link = &link;
        QVERIFY_OK(checkout.post(bill, context()));
        QTRY_COMPARE_WITH_TIMEOUT(applied.size(), 1, 20000);
        QCOMPARE(applied.first().first().toString(), QStringLiteral("{NOT-A-SALE-LINE}"));
        // Only the 201 is counted, and the sold line stays at 1.
        QCOMPARE(link.acknowledged(), 1);
        QCOMPARE(uploaded(t, 1), 1);
    }

    // A head office that answers one line with a NUL byte in its GUID and puts stray bytes
    // around the others, then drops the link: the other lines are marked, that one is not, and
    // what came before the link went down is applied.
    void strayAndNulBytesCostNoOtherLine_data() { TestDatabase::addEngineRows(); }
    void strayAndNulBytesCostNoOtherLine()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        TestHeadOffice office;
        int answered = 0;
        // answered counts the records answered so far, so each of the three gets different damage.
        // The first GUID has a NUL and 'x' appended plus three bytes after it, the second is
        // followed by two NULs, and the third is preceded by 0xc9 0x01.
        office.answerFor = [&office, &answered](const QByteArray &record) {
            const QString guid = TestHeadOffice::guidOf(record);
            QByteArray answer;
            switch (answered++) {
            case 0:
                answer = ackOf(guid + QChar(u'\0') + u'x') + QByteArray("\x00\x00\x07", 3);
                break;
            case 1:
                answer = ackOf(guid) + QByteArray(2, '\0');
                break;
            default:
                answer = QByteArray("\xc9\x01", 2) + ackOf(guid);
                // The zero-delay timer lets this answer be returned to the office before it closes
                // the client connection.
                QTimer::singleShot(0, [&office] { office.dropClient(); });
                break;
            }
            return answer;
        };
        HeadOfficeLink link(HeadOfficeLink::DbSettings::of(t.db()), HeadOfficeLink::Offline);
        CONNECT_LINK(link, office);
        Bill bill;
        QVERIFY_OK(bill.addLine(line("A", "a", "1")));
        QVERIFY_OK(bill.addLine(line("B", "b", "1")));
        QVERIFY_OK(bill.addLine(line("C", "c", "1")));
        Checkout checkout(t.db());
        checkout.link = &link;
        auto posted = checkout.post(bill, context());
        QVERIFY_OK(posted);
        QTRY_COMPARE(office.records.size(), 3);
        // State 2 after the drop; acknowledgements read before it must still be applied.
        QTRY_COMPARE(link.state(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(uploaded(t, 2), 2, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(link.pendingAcks(), 0, 20000);
        // All three are counted as received, but the first matched no GuidSign exactly, so its
        // line stays at 1.
        QCOMPARE(link.acknowledged(), 3);
        QCOMPARE(stateOf(t, posted->rows[0].GuidSign), 1);
        QCOMPARE(stateOf(t, posted->rows[1].GuidSign), 2);
        QCOMPARE(stateOf(t, posted->rows[2].GuidSign), 2);
    }

    // Acknowledgements that reached the till but that the link had not read yet when it went
    // offline ("/22") or the sale screen closed are applied all the same.
    void acknowledgementsThatArrivedOutlastTheLink_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("closed"); // the sale screen closes, taking the link with it
        for (const QString &engine : TestDatabase::engines()) {
            QTest::addRow("%s, gone offline", qPrintable(engine)) << engine << false;
            QTest::addRow("%s, screen closed", qPrintable(engine)) << engine << true;
        }
    }
    void acknowledgementsThatArrivedOutlastTheLink()
    {
        QFETCH(QString, engine);
        QFETCH(bool, closed);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        // The three acknowledgements are sent while the test thread sleeps, so they are still
        // unread by the link when it goes offline or is destroyed.
        const QStringList guids{guidNo(1), guidNo(2), guidNo(3)};
        QVERIFY_OK(addLines(t, guids));
        TestHeadOffice office{TestHeadOffice::Answer::Silent};
        auto link = std::make_unique<HeadOfficeLink>(HeadOfficeLink::DbSettings::of(t.db()),
                                                     HeadOfficeLink::Offline);
        CONNECT_LINK(*link, office);
        // Sent and on their way in, while the till runs no event that would read them.
        QVERIFY(office.send(ackOf(guids[0]) + ackOf(guids[1]) + ackOf(guids[2])));
        QThread::msleep(100);
        if (closed) {
            // The link is destroyed here, yet the three lines must still be marked, as checked
            // below.
            link.reset();
        } else {
            link->goOffline();
            QCOMPARE(link->labelText(), QStringLiteral("SERVICE STATE:DISCON"));
            // By the time goOffline returns it has read the waiting acknowledgements: all three
            // are counted at once and applied afterwards.
            QCOMPARE(link->acknowledged(), 3);
            QTRY_COMPARE_WITH_TIMEOUT(link->pendingAcks(), 0, 20000);
        }
        QTRY_COMPARE_WITH_TIMEOUT(uploaded(t, 2), 3, 20000);
    }

    void queueHasNoLimitAndDropsOnlyItsBatch()
    {
        TestHeadOffice office{TestHeadOffice::Answer::Silent};
        // Empty database settings: only the queue and the socket are used here.
        HeadOfficeLink link({}, HeadOfficeLink::Offline);
        CONNECT_LINK(link, office);
        // Two batch ids from one link. Records queued under one can be dropped without touching
        // the other.
        const int failed = link.beginBatch();
        const int kept = link.beginBatch();
        SaleUploadRecord record = sampleRecord();
        for (int i = 0; i < 100; ++i) {
            record.GuidSign = QStringLiteral("{F%1}").arg(i);
            link.QueueSaleRecord(failed, record);
        }
        for (int i = 0; i < 2; ++i) {
            record.GuidSign = QStringLiteral("{K%1}").arg(i);
            link.QueueSaleRecord(kept, record);
        }
        // All 102 are held, none cut by a limit.
        QCOMPARE(link.queuedCount(), 102);
        link.dropBatch(failed);
        QCOMPARE(link.queuedCount(), 2);
        // Sending empties the queue, and only the kept batch reaches the office, in queue order.
        link.SendQueuedRecords();
        QCOMPARE(link.queuedCount(), 0);
        QTRY_COMPARE(office.records.size(), 2);
        QCOMPARE(TestHeadOffice::guidOf(office.records[0]), QStringLiteral("{K0}"));
        QCOMPARE(TestHeadOffice::guidOf(office.records[1]), QStringLiteral("{K1}"));
    }

    void hundredLineSaleIsSentWhole()
    {
        // SQLite only. All 100 records must arrive and be acknowledged, with a longer wait for the
        // marks.
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        TestHeadOffice office;
        HeadOfficeLink link(HeadOfficeLink::DbSettings::of(t.db()), HeadOfficeLink::Offline);
        CONNECT_LINK(link, office);
        Bill bill;
        for (int i = 0; i < 100; ++i)
            QVERIFY_OK(bill.addLine(line(QString::number(1000 + i), "x", "1")));
        Checkout checkout(t.db());
        checkout.link = &link;
        QVERIFY_OK(checkout.post(bill, context()));
        QTRY_COMPARE(office.records.size(), 100);
        QTRY_COMPARE_WITH_TIMEOUT(uploaded(t, 2), 100, 30000);
        QTRY_COMPARE(link.pendingAcks(), 0);
    }

    void failedSaleSendsNothing_data() { TestDatabase::addEngineRows(); }
    void failedSaleSendsNothing()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        TestHeadOffice office;
        HeadOfficeLink link(HeadOfficeLink::DbSettings::of(t.db()), HeadOfficeLink::Offline);
        CONNECT_LINK(link, office);
        Bill refused;
        QVERIFY_OK(refused.addLine(line("R1", "r", "1")));
        QVERIFY_OK(refused.addLine(line("R2", "r", "1")));
        Checkout checkout(t.db());
        checkout.link = &link;
        // The commit step is replaced by one that fails. The post must then fail, leaving nothing
        // queued on the link and no rows in the table.
        checkout.commitSale = [](Transaction &) -> Status {
            return fail(QStringLiteral("refused"));
        };
        QVERIFY(!checkout.post(refused, context()).ok());
        QCOMPARE(link.queuedCount(), 0);
        QCOMPARE(saleRows(t), 0);

        Bill sold;
        QVERIFY_OK(sold.addLine(line("S1", "s", "1")));
        Checkout next(t.db());
        next.link = &link;
        auto posted = next.post(sold, context());
        QVERIFY_OK(posted);
        QTRY_COMPARE(office.records.size(), 1);
        // The next sale sends only its own line. The unchanged count after its acknowledgement
        // shows the refused lines were not sent later.
        QCOMPARE(TestHeadOffice::guidOf(office.records[0]), posted->rows[0].GuidSign);
        QTRY_COMPARE_WITH_TIMEOUT(uploaded(t, 2), 1, 20000);
        QCOMPARE(office.records.size(), 1);
    }

    void offlineLinesAreNotSentLater_data() { TestDatabase::addEngineRows(); }
    void offlineLinesAreNotSentLater()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        TestHeadOffice office;
        // The link is never connected for the first sale, and nothing is kept back to send once it
        // connects.
        HeadOfficeLink link(HeadOfficeLink::DbSettings::of(t.db()), HeadOfficeLink::Offline);
        Bill offline;
        QVERIFY_OK(offline.addLine(line("O1", "o", "1")));
        Checkout first(t.db());
        first.link = &link;
        QVERIFY_OK(first.post(offline, context()));
        QCOMPARE(link.queuedCount(), 0);

        CONNECT_LINK(link, office);
        Bill online;
        QVERIFY_OK(online.addLine(line("N1", "n", "1")));
        Checkout second(t.db());
        second.link = &link;
        auto posted = second.post(online, context());
        QVERIFY_OK(posted);
        QTRY_COMPARE_WITH_TIMEOUT(uploaded(t, 2), 1, 20000);
        QCOMPARE(office.records.size(), 1);
        QCOMPARE(TestHeadOffice::guidOf(office.records[0]), posted->rows[0].GuidSign);
        // After the link comes up, the offline line keeps state 1.
        QCOMPARE(Sql::scalar(t.db(), "o", "SELECT ShangZhuan FROM sale_table WHERE barcode = 'O1'")
                     .value()
                     .toInt(),
                 1);
    }

    void headOfficeDownFailsQuietly_data() { TestDatabase::addEngineRows(); }
    void headOfficeDownFailsQuietly()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        // Destroying the office leaves a port with no listener for the link to try.
        QString port;
        {
            TestHeadOffice gone;
            port = gone.portText();
        }
        HeadOfficeLink link(HeadOfficeLink::DbSettings::of(t.db()), HeadOfficeLink::Offline);
        QSignalSpy notices(&link, &HeadOfficeLink::noticeWanted);
        QSignalSpy messages(&link, &HeadOfficeLink::message);
        link.goOnline(QStringLiteral("127.0.0.1"), port);
        // goOnline shows ONLINE at once. The refused connection then turns the label to the
        // mixed-case Discon text and state 2, with one notice and no message.
        QCOMPARE(link.labelText(), QStringLiteral("SERVICE STATE:ONLINE"));
        QCOMPARE(link.state(), 1);
        QTRY_COMPARE(link.labelText(), QStringLiteral("Service state:Discon"));
        QCOMPARE(link.state(), 2);
        QCOMPARE(notices.size(), 1);
        QCOMPARE(messages.size(), 0);

        Bill bill;
        QVERIFY_OK(bill.addLine(line("A", "a", "1")));
        QVERIFY_OK(bill.addLine(line("B", "b", "1")));
        Checkout checkout(t.db());
        checkout.link = &link;
        // The sale still posts, and its lines stay at 1.
        QVERIFY_OK(checkout.post(bill, context()));
        QCOMPARE(uploaded(t, 1), 2);
    }

    void closedConnectionTakesOnlyTheLinkDown_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("noticedFirst");
        for (const QString &engine : TestDatabase::engines()) {
            QTest::addRow("%s, closed before the checkout", qPrintable(engine)) << engine << true;
            QTest::addRow("%s, closed during the checkout", qPrintable(engine)) << engine << false;
        }
    }
    void closedConnectionTakesOnlyTheLinkDown()
    {
        QFETCH(QString, engine);
        QFETCH(bool, noticedFirst);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        // With noticedFirst the test waits for state 2 before the checkout; otherwise the checkout
        // runs while the drop may still be unread.
        TestHeadOffice office{TestHeadOffice::Answer::Silent};
        HeadOfficeLink link(HeadOfficeLink::DbSettings::of(t.db()), HeadOfficeLink::Offline);
        CONNECT_LINK(link, office);
        QSignalSpy messages(&link, &HeadOfficeLink::message);
        office.dropClient();
        if (noticedFirst)
            QTRY_COMPARE(link.state(), 2);
        Bill bill;
        QVERIFY_OK(bill.addLine(line("A", "a", "1")));
        QVERIFY_OK(bill.addLine(line("B", "b", "1")));
        QVERIFY_OK(bill.addLine(line("C", "c", "1")));
        Checkout checkout(t.db());
        checkout.link = &link;
        auto posted = checkout.post(bill, context());
        QVERIFY_OK(posted);
        // The sale is written in full whatever the link does. The link ends down, with nothing
        // queued and the disconnect message sent.
        QCOMPARE(saleRows(t), 3);
        QTRY_COMPARE(link.labelText(), QStringLiteral("Service state:Discon"));
        QCOMPARE(link.state(), 2);
        QCOMPARE(link.queuedCount(), 0);
        QVERIFY(!messages.isEmpty());
        QCOMPARE(messages.first().first().toString(),
                 QStringLiteral("Disconnect the server network accident."));
        QCOMPARE(uploaded(t, 1), 3);
    }

    void goingOnlineAgainKeepsTheLink()
    {
        TestHeadOffice office;
        HeadOfficeLink link({}, HeadOfficeLink::Offline);
        // Twice while connecting, and once more when connected: one connection.
        link.goOnline(QStringLiteral("127.0.0.1"), office.portText());
        link.goOnline(QStringLiteral("127.0.0.1"), office.portText());
        QTRY_VERIFY(link.isConnected());
        link.goOnline(QStringLiteral("127.0.0.1"), office.portText());
        QTest::qWait(100);
        QVERIFY(link.isConnected());
        QCOMPARE(office.connections, 1);

        // goOffline sets the upper-case DISCON label and state 2 at once and leaves the link
        // inactive. Going online again then makes a second connection.
        link.goOffline();
        QCOMPARE(link.labelText(), QStringLiteral("SERVICE STATE:DISCON"));
        QCOMPARE(link.state(), 2);
        QVERIFY(!link.isActive());
        link.goOnline(QStringLiteral("127.0.0.1"), office.portText());
        QTRY_COMPARE(office.connections, 2);
    }

    void portThatIsNoPortStaysOffline()
    {
        // The link starts Online. A port portOf rejects puts it at state 2, inactive, with the
        // DISCON label, and none of the three signals is emitted even after 50 ms of events.
        HeadOfficeLink link({}, HeadOfficeLink::Online);
        QSignalSpy labels(&link, &HeadOfficeLink::labelChanged);
        QSignalSpy notices(&link, &HeadOfficeLink::noticeWanted);
        QSignalSpy messages(&link, &HeadOfficeLink::message);
        link.goOnline(QStringLiteral("127.0.0.1"), QStringLiteral("abc"));
        QCOMPARE(link.state(), 2);
        QVERIFY(!link.isActive());
        QCOMPARE(link.labelText(), QStringLiteral("SERVICE STATE:DISCON"));
        QTest::qWait(50);
        QCOMPARE(labels.size(), 0);
        QCOMPARE(notices.size(), 0);
        QCOMPARE(messages.size(), 0);
    }
};

// Runs the tests with a non-GUI application object. The moc include is needed because this
// Q_OBJECT class is declared in the source file.
QTEST_GUILESS_MAIN(TstHeadOfficeLink)
#include "tst_headofficelink.moc"
