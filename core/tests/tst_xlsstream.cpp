// The stream the reader of old workbooks hands back: what it writes reads back the same, fed
// whole or a byte at a time, and a stream that breaks a rule is refused at the record that
// breaks it, never read past.

#include "core/xlsx/xlsstream.h"
#include "fuzz/streamchecks.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

using Item = XlsStream::Decoder::Item;

// Cells are appended in the order given and are not sorted, so a caller can build rows with
// columns in any order.
XlsxRow rowOf(int number, const QList<std::pair<int, QString>> &cells)
{
    XlsxRow row;
    row.number = number;
    for (const auto &[column, text] : cells) {
        XlsxCell cell;
        cell.column = column;
        cell.text = text;
        row.cells.append(cell);
    }
    return row;
}

// Frames a payload: one kind byte, then the payload size in four bytes, least significant first,
// then the payload; record('S', "Sheet1") gives 'S', 06 00 00 00 and six bytes, eleven in all.
QByteArray record(char kind, const QByteArray &payload)
{
    QByteArray out(1, kind);
    const auto size = quint32(payload.size());
    for (int i = 0; i < 4; ++i)
        out.append(char((size >> (8 * i)) & 0xff));
    return out + payload;
}

// Same byte order as the size in record: number(5) is 05 00 00 00.
QByteArray number(quint32 value)
{
    QByteArray out;
    for (int i = 0; i < 4; ++i)
        out.append(char((value >> (8 * i)) & 0xff));
    return out;
}

// Every item of the stream until it needs more or ends; rows as "row:col=text,...".
QStringList itemsOf(const QByteArray &stream, bool byteByByte)
{
    // One decoder for the whole stream, so feeding it a byte at a time shows it keeps a partial
    // record between feeds.
    XlsStream::Decoder decoder;
    QStringList items;
    // Returns true when the decoder wants more bytes and false after Broken. Done and Failure do
    // not end the loop, so a record after them is still asked for and shows up as "broken".
    auto drain = [&] {
        for (;;) {
            XlsxRow row;
            QString text;
            // Reset on each pass, so a failure kind cannot carry over from an earlier item.
            XlsStream::Failure failure{};
            const Item item = decoder.next(row, text, failure);
            switch (item) {
            case Item::More:
                return true;
            case Item::SheetName:
                items << "name:" + text;
                break;
            case Item::Row: {
                QStringList cells;
                for (const XlsxCell &cell : row.cells)
                    cells << QString::number(cell.column) + "=" + cell.text;
                items << QString::number(row.number) + ":" + cells.join(',');
                break;
            }
            case Item::Failure:
                items << QStringLiteral("failure %1:%2").arg(int(failure)).arg(text);
                break;
            case Item::Done:
                items << "done";
                break;
            case Item::Broken:
                items << "broken";
                return false;
            }
        }
    };
    // After Broken no further byte is fed, so the items stop at the record that broke the rule.
    if (byteByByte) {
        for (qsizetype i = 0; i < stream.size(); ++i) {
            decoder.feed(QByteArrayView(stream.constData() + i, 1));
            if (!drain())
                break;
        }
    } else {
        decoder.feed(stream);
        // A stream that stops mid-record just ends in More here and adds no item.
        drain();
    }
    return items;
}

} // namespace

class TstXlsStream : public QObject
{
    Q_OBJECT

private slots:
    void writtenStreamReadsBack_data()
    {
        // Each check runs twice, once with the whole stream and once with single bytes.
        QTest::addColumn<bool>("byteByByte");
        QTest::newRow("whole") << false;
        QTest::newRow("a byte at a time") << true;
    }
    void writtenStreamReadsBack()
    {
        QFETCH(bool, byteByByte);
        QByteArray stream;
        // The non-ASCII name and cell text show the text encoding survives the round trip.
        XlsStream::putSheetName(stream, QStringLiteral("Wäre"));
        XlsStream::putRow(stream, rowOf(0, {{0, "Barcode"}, {3, "Préis"}}));
        // A row with no cells reads back as "2:", the join of an empty list.
        XlsStream::putRow(stream, rowOf(2, {}));
        // Large row and column numbers and a 40-character text, to check wider values.
        XlsStream::putRow(stream, rowOf(65535, {{255, QString(40, 'x')}}));
        XlsStream::putDone(stream);
        QCOMPARE(itemsOf(stream, byteByByte),
                 (QStringList{"name:Wäre", "0:0=Barcode,3=Préis",
                              "2:", "65535:255=" + QString(40, 'x'), "done"}));

        QByteArray failed;
        // A failure stream with no sheet name before it is accepted; Unreadable shows as 4 through
        // int(failure).
        XlsStream::putFailure(failed, XlsStream::Failure::Unreadable, "the cell B2 cannot be read");
        QCOMPARE(itemsOf(failed, byteByByte), QStringList{"failure 4:the cell B2 cannot be read"});
    }

    void brokenStreamsAreRefused_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<QStringList>("items");
        const QByteArray name = record('S', "Sheet1");
        const QByteArray done = record('D', {});
        // An unknown kind byte is refused at the first record, whatever its size.
        QTest::newRow("unknown kind") << QByteArray("X\0\0\0\0", 5) << QStringList{"broken"};
        // The size bytes are all 0xff and no payload follows, yet "broken" is expected rather than
        // waiting for more, so the size alone gets the record refused.
        QTest::newRow("record of 4 GB")
            << (name + QByteArray("R\xff\xff\xff\xff", 5)) << QStringList{"name:Sheet1", "broken"};
        // A row payload of two bytes cannot hold its four-byte number.
        QTest::newRow("row without number")
            << (name + record('R', "ab")) << QStringList{"name:Sheet1", "broken"};
        // Two rows numbered 5: row numbers must rise strictly, so the first gets through and the
        // second is refused.
        QTest::newRow("rows out of order")
            << (name + record('R', number(5)) + record('R', number(5)))
            << QStringList{"name:Sheet1", "5:", "broken"};
        // A row number this large is refused even though the record is well framed.
        QTest::newRow("row past the bounds")
            << (name + record('R', number(1048576))) << QStringList{"name:Sheet1", "broken"};
        // Row payload is the row number, then for each cell its column, its text size and the
        // text; here columns 3 then 2, so the second cell breaks the rising order.
        QTest::newRow("columns out of order")
            << (name +
                record('R', number(0) + number(3) + number(1) + "a" + number(2) + number(1) + "b"))
            << QStringList{"name:Sheet1", "broken"};
        // The cell says nine bytes of text but only three are left in the record.
        QTest::newRow("cell text past its record")
            << (name + record('R', number(0) + number(0) + number(9) + "abc"))
            << QStringList{"name:Sheet1", "broken"};
        // After the column only two bytes remain, too few for the text size.
        QTest::newRow("cell cut short") << (name + record('R', number(0) + number(0) + "ab"))
                                        << QStringList{"name:Sheet1", "broken"};
        // A sheet name after a row is refused; the row before it is already handed back.
        QTest::newRow("second sheet name")
            << (name + record('R', number(0)) + name) << QStringList{"name:Sheet1", "0:", "broken"};
        // Nothing may follow Done.
        QTest::newRow("record after the end") << (name + done + record('R', number(0)))
                                              << QStringList{"name:Sheet1", "done", "broken"};
        // A failure payload whose byte names no Failure kind.
        QTest::newRow("failure of no kind")
            << record('F', QByteArray(1, '\x09')) << QStringList{"broken"};
        // Done must have an empty payload.
        QTest::newRow("end with bytes") << record('D', "x") << QStringList{"broken"};
        // Cut off: no more records, and no end; the program tells that from the reader's end.
        QTest::newRow("cut off") << (name + record('R', number(0)).chopped(2))
                                 << QStringList{"name:Sheet1"};
    }
    void brokenStreamsAreRefused()
    {
        QFETCH(QByteArray, stream);
        QFETCH(QStringList, items);
        // Both ways of feeding must give the same items, so refusal does not depend on how the
        // bytes arrive.
        QCOMPARE(itemsOf(stream, false), items);
        QCOMPARE(itemsOf(stream, true), items);
    }

    // The fuzz target's corpus, with the properties it checks.
    void replayCorpus_data()
    {
        QTest::addColumn<QString>("input");
        // The corpus folder comes from the build through SHOPDESK_STREAM_CORPUS.
        const QDir corpus(QStringLiteral(SHOPDESK_STREAM_CORPUS));
        const QStringList files = corpus.entryList(QDir::Files, QDir::Name);
        // An empty or missing corpus fails here instead of passing with no rows.
        QVERIFY(!files.isEmpty());
        for (const QString &name : files)
            QTest::newRow(qPrintable(name)) << corpus.filePath(name);
    }
    void replayCorpus()
    {
        QFETCH(QString, input);
        QFile file(input);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // Runs the same checks on each stored input as the fuzz target runs on its inputs.
        streamchecks::checkStream(reinterpret_cast<const uint8_t *>(bytes.constData()),
                                  size_t(bytes.size()));
    }
};

QTEST_GUILESS_MAIN(TstXlsStream)
#include "tst_xlsstream.moc"
