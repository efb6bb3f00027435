// Hostile and damaged workbooks given to each import: each is refused with a message that says
// why, stores nothing, leaves no file behind, and the process stays within 512 MB while reading
// it (its own peak, from getrusage).

#include "backoffice/memberprices.h"
#include "backoffice/members.h"
#include "backoffice/stockdocuments.h"
#include "core/db/sql.h"
#include "core/tests/support/testdb.h"
#include "core/tests/support/workbookfiles.h"
#include "core/xlsx/goodsimport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>
#include <zip.h>

#include <cstring>
#include <utility>

namespace {

// The user number passed to the member and member-price imports.
const QString kAdmin = QStringLiteral("1");

QByteArray inlineCell(const QString &ref, const QString &text)
{
    // toHtmlEscaped escapes &, <, > and quotes, so any title is written as valid XML text.
    return "<c r=\"" + ref.toUtf8() + "\" t=\"inlineStr\"><is><t>" + text.toHtmlEscaped().toUtf8() +
           "</t></is></c>";
}

// Row 1 of each import, as inline cells.
QByteArray headerRow(const QStringList &titles)
{
    QByteArray row = "<row r=\"1\">";
    // Empty titles write no cell but still take up a column, so later titles keep their own column
    // letters.
    for (int c = 0; c < titles.size(); ++c)
        if (!titles.at(c).isEmpty())
            row += inlineCell(xlsxColumnName(c) + "1", titles.at(c));
    return row + "</row>";
}

const QStringList &goodsTitles()
{
    return GoodsImport::titles();
}
QStringList memberTitles()
{
    return {"MemberNo.", "MemberName", "Sex",    "Birthday", "HomeAddr",
            "Tel",       "Level",      "Active", "Comments"};
}
QStringList priceTitles()
{
    // The four empty titles leave B to E blank, so "MPrice" lands in the sixth column.
    return {"Barcode", "", "", "", "", "MPrice", "FromDate", "ToDate", "Remark"};
}

// The reader's bound on the whole process. Under AddressSanitizer the process also holds the
// sanitizer's quarantine of freed blocks (256 MB by default) and its shadow memory, so the bound
// there is wider; a reader that expanded a bomb or filled a grid would still pass gigabytes.
#if defined(__SANITIZE_ADDRESS__)
constexpr qint64 kPeakLimitKilobytes = qint64(1024) * 1024;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr qint64 kPeakLimitKilobytes = qint64(1024) * 1024;
#else
constexpr qint64 kPeakLimitKilobytes = qint64(512) * 1024;
#endif
#else
constexpr qint64 kPeakLimitKilobytes = qint64(512) * 1024;
#endif

// ru_maxrss is the peak of the whole process so far, so one check at the end covers every import
// of the row, every earlier row and the building of the bomb.
qint64 peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A sheet part that is `head`, then `count` copies of `filler`, then `tail`: made as libzip reads
// it, so gigabytes are packed without being held.
struct Bomb
{
    // head, then count copies of filler, then tail, form one stream that is never held whole in
    // memory.
    QByteArray head;
    QByteArray filler;
    qint64 count = 0;
    QByteArray tail;
    // Read position within that stream. It is reset on each open, so libzip can read the stream
    // again from the start.
    qint64 at = 0;
    // With head 3, filler 2, count 4 and tail 5 bytes, total() is 3 + 8 + 5 = 16.
    qint64 total() const { return head.size() + filler.size() * count + tail.size(); }
    // The bytes from position `from` to the end of the piece (head, a filler, tail) it falls in.
    std::pair<const char *, qint64> runAt(qint64 from) const
    {
        if (from < head.size())
            return {head.constData() + from, head.size() - from};
        // fillerEnd is the first position past the last filler copy.
        const qint64 fillerEnd = head.size() + filler.size() * count;
        if (from < fillerEnd) {
            // Using the head 3, filler 2 example, position 6 is offset (6 - 3) % 2 = 1 into a
            // copy, so one byte is left in that run.
            const qint64 in = (from - head.size()) % filler.size();
            return {filler.constData() + in, filler.size() - in};
        }
        return {tail.constData() + (from - fillerEnd), tail.size() - (from - fillerEnd)};
    }
};

// A libzip source callback that serves the Bomb held in userdata, so libzip can compress gigabytes
// while never more than one read buffer is filled at once.
zip_int64_t bombSource(void *userdata, void *data, zip_uint64_t length, zip_source_cmd_t command)
{
    auto *bomb = static_cast<Bomb *>(userdata);
    switch (command) {
    case ZIP_SOURCE_OPEN:
        bomb->at = 0;
        return 0;
    case ZIP_SOURCE_CLOSE:
    case ZIP_SOURCE_FREE:
        return 0;
    case ZIP_SOURCE_READ: {
        char *out = static_cast<char *>(data);
        zip_uint64_t given = 0;
        // A single read may cross several pieces (the end of the head, many fillers, the tail). It
        // stops when the buffer is full or the stream ends, and returns 0 once at the end.
        while (given < length && bomb->at < bomb->total()) {
            const auto [from, left] = bomb->runAt(bomb->at);
            const qint64 n = qMin<qint64>(left, qint64(length - given));
            std::memcpy(out + given, from, size_t(n));
            given += zip_uint64_t(n);
            bomb->at += n;
        }
        return zip_int64_t(given);
    }
    case ZIP_SOURCE_STAT: {
        auto *stat = static_cast<zip_stat_t *>(data);
        zip_stat_init(stat);
        // The size is stated up front, so libzip knows the full length of the entry it will
        // compress.
        stat->size = zip_uint64_t(bomb->total());
        stat->valid |= ZIP_STAT_SIZE;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        // No error details are written; the code returns 0 only when the buffer has room for two
        // ints.
        return 2 * sizeof(int) <= length ? 0 : -1;
    case ZIP_SOURCE_SUPPORTS:
        // The bitmap lists exactly the commands handled above; any other command returns -1.
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                              ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                                              -1);
    default:
        return -1;
    }
}

// Writes a workbook whose sheet entry is streamed from bomb. The Bomb is a local copy whose
// address libzip keeps as userdata, and it outlives zip_close(), where the reads and compression
// take place.
bool writeBomb(const QString &fileName, Bomb bomb)
{
    QList<WorkbookPart> parts = workbookParts("<x/>");
    // The last of the standard parts is dropped, and the streamed sheet1.xml entry below takes its
    // place.
    parts.removeLast();
    if (!writeZip(fileName, parts))
        return false;
    int error = 0;
    zip_t *zip = zip_open(QFile::encodeName(fileName).constData(), 0, &error);
    if (!zip)
        return false;
    zip_source_t *source = zip_source_function(zip, bombSource, &bomb);
    const zip_int64_t index = zip_file_add(zip, "xl/worksheets/sheet1.xml", source, 0);
    if (index < 0) {
        // libzip takes the source only when zip_file_add succeeds, so on failure it is freed here.
        zip_source_free(source);
        zip_discard(zip);
        return false;
    }
    // Level 9 deflate packs the 2 GB of repeated blanks into a small file, as the size check in
    // refused() requires.
    zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_DEFLATE, 9);
    return zip_close(zip) == 0;
}

// Sets the size the zip's directory and the entry's own header claim for the last entry.
bool claimSize(const QString &fileName, quint32 size)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    QByteArray bytes = file.readAll();
    // The last signature of each kind belongs to the last entry, in its local header and in the
    // central directory.
    const qsizetype local = bytes.lastIndexOf("PK\x03\x04");
    const qsizetype central = bytes.lastIndexOf("PK\x01\x02");
    if (local < 0 || central < 0)
        return false;
    // Each size field is written least significant byte first, so 0xFFFFFFFF claims an entry of
    // about 4 GiB.
    for (const qsizetype at : {local + 22, central + 24})
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = char((size >> (8 * i)) & 0xFF);
    // The bytes are written back at the same length, so the file needs no truncation.
    file.seek(0);
    return file.write(bytes) == bytes.size();
}

enum class Import
{
    Goods,
    Members,
    Prices,
};

// Rows across the goods, member and member-price tables, compared before and after each import to
// show it stored nothing.
qlonglong storedRows(const QSqlDatabase &db)
{
    qlonglong rows = 0;
    for (const char *table : {"base_table", "CtMember", "CtmemberPrice"})
        rows += Sql::scalar(db, "rows", QStringLiteral("SELECT count(*) FROM %1").arg(table))
                    ->toLongLong();
    return rows;
}

// Shared texts whose one text is an entity that expands to a thousand million characters.
QByteArray billionLaughs()
{
    QByteArray dtd = "<!ENTITY a0 \"aaaaaaaaaa\">";
    // Each level holds ten references to the level below, so a0 is 10 characters, a1 is 100, and
    // a8 is 10^9.
    for (int level = 1; level < 9; ++level) {
        QByteArray refs;
        for (int i = 0; i < 10; ++i)
            refs += "&a" + QByteArray::number(level - 1) + ';';
        dtd += "<!ENTITY a" + QByteArray::number(level) + " \"" + refs + "\">";
    }
    return "<?xml version=\"1.0\"?><!DOCTYPE sst [" + dtd +
           "]><sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><si><t>&a8;"
           "</t></si></sst>";
}

} // namespace

class TstWorkbookHostile : public QObject
{
    Q_OBJECT

private slots:
    void refused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("rows");    // row 2 on
        QTest::addColumn<QByteArray>("strings"); // the shared-text part, or none
        QTest::addColumn<QString>("expected");   // a part of the message

        // A valid shared-text part with two texts, indexes 0 and 1, for the rows that must run
        // past its end.
        const QByteArray strings =
            R"(<?xml version="1.0"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="2" uniqueCount="2"><si><t>one</t></si><si><t>two</t></si></sst>)";
        QTest::newRow("far column")
            << "sheet" << QByteArray("<row r=\"2\"><c r=\"ZZZZZ99999999\"><v>1</v></c></row>")
            << QByteArray() << "too large or damaged";
        QTest::newRow("far row") << "sheet"
                                 << QByteArray(
                                        "<row r=\"2\"><c r=\"A2147483647\"><v>1</v></c></row>")
                                 << QByteArray() << "too large or damaged";
        // 199999999 fits in an int, so this row is refused for running past the sheet's last row,
        // not for overflowing.
        QTest::newRow("far row in range of int")
            << "sheet" << QByteArray("<row r=\"199999999\"><c r=\"C199999999\"><v>1</v></c></row>")
            << QByteArray() << "too large or damaged";
        QTest::newRow("row past the last")
            << "sheet" << QByteArray("<row r=\"1048577\"><c><v>1</v></c></row>") << QByteArray()
            << "too large or damaged";
        QTest::newRow("long column letters")
            << "sheet"
            << QByteArray("<row r=\"2\"><c "
                          "r=\"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA2\"><v>1</v></c></row>")
            << QByteArray() << "too large or damaged";
        QTest::newRow("shared text out of range")
            << "sheet" << QByteArray("<row r=\"2\"><c r=\"A2\" t=\"s\"><v>7</v></c></row>")
            << strings << "the cell A2 refers to the shared text 7";
        // 2^32 would wrap to 0 in 32 bits, and the message must still quote the number as written.
        QTest::newRow("shared text 2^32")
            << "sheet" << QByteArray("<row r=\"2\"><c r=\"A2\" t=\"s\"><v>4294967296</v></c></row>")
            << strings << "the cell A2 refers to the shared text 4294967296";
        QTest::newRow("no shared texts")
            << "sheet" << QByteArray("<row r=\"2\"><c r=\"B2\" t=\"s\"><v>0</v></c></row>")
            << QByteArray()
            << "the cell B2 refers to a shared text, but the workbook has no shared texts";
        QTest::newRow("billion laughs")
            << "sheet" << QByteArray("<row r=\"2\"><c r=\"A2\" t=\"s\"><v>0</v></c></row>")
            << billionLaughs() << "could not be read: its shared texts are damaged";
        QTest::newRow("bad UTF-8 in shared texts")
            << "sheet" << QByteArray("<row r=\"2\"><c r=\"A2\" t=\"s\"><v>0</v></c></row>")
            << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst "
                          "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/"
                          "main\"><si><t>\xff\xfe\xc3</t></si></sst>")
            << "could not be read: its shared texts are damaged";
        QTest::newRow("formula without value")
            << "sheet" << QByteArray("<row r=\"2\"><c r=\"E2\"><f>SUM(A1:A3)</f></c></row>")
            << QByteArray() << "the cell E2 holds a formula without a saved value";
        // Row 3 comes before row 2, so rows that go backwards must be refused.
        QTest::newRow("rows out of order")
            << "sheet" << QByteArray("<row r=\"3\"/><row r=\"2\"><c><v>1</v></c></row>")
            << QByteArray() << "could not be read";
        // The expected text is empty, so for this row only the file name, the stored rows and the
        // folder are checked.
        QTest::newRow("size claimed 4 GiB") << "claim" << QByteArray() << QByteArray() << "";
        QTest::newRow("zip bomb of 2 GB")
            << "bomb" << QByteArray() << QByteArray() << "too large or damaged";
        // 2^21 numberless rows, twice the 1048576 rows past which "row past the last" is refused.
        QTest::newRow("rows without numbers past the last")
            << "cells" << QByteArray() << QByteArray() << "too large or damaged";
    }
    void refused()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, rows);
        QFETCH(QByteArray, strings);
        QFETCH(QString, expected);
        // SQLite only: each damaged workbook is refused during reading, whatever the engine.
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        const qlonglong before = storedRows(t.db());
        // 2 GB of blanks before the first row, packed into some two megabytes: made once, as
        // packing them takes a while.
        QTemporaryDir bombDir;
        const QString bombFile = bombDir.filePath("bomb.xlsx");
        if (kind == QLatin1String("bomb")) {
            // chopped(24) drops the 24-character "</sheetData></worksheet>" ending, which the tail
            // then puts back after 2^31 blanks.
            QVERIFY(writeBomb(bombFile, {sheetXml("").chopped(24), " ", qint64(2) << 30,
                                         "</sheetData></worksheet>"}));
            QVERIFY(QFileInfo(bombFile).size() < (qint64(8) << 20));
        }
        // Each import gets the same damage under its own title row, each in its own folder so the
        // leftover-file check sees only that import's files.
        for (const Import import : {Import::Goods, Import::Members, Import::Prices}) {
            QTemporaryDir dir;
            const QString file = dir.filePath("book.xlsx");
            const QByteArray head = headerRow(import == Import::Goods     ? goodsTitles()
                                              : import == Import::Members ? memberTitles()
                                                                          : priceTitles());
            if (kind == QLatin1String("bomb")) {
                QVERIFY(QFile::copy(bombFile, file));
            } else if (kind == QLatin1String("cells")) {
                // Rows without a number, past the last row a sheet can have.
                QVERIFY(writeBomb(file, {sheetXml(head).chopped(24), "<row/>", qint64(2) << 20,
                                         "</sheetData></worksheet>"}));
            } else if (kind == QLatin1String("claim")) {
                QVERIFY(writeZip(file, workbookParts(sheetXml(head)), true));
                // The zip is first written whole and sound, then only its recorded size is
                // changed.
                QVERIFY(claimSize(file, 0xFFFFFFFFu));
            } else {
                QVERIFY(writeZip(file, workbookParts(sheetXml(head + rows), strings)));
            }
            QString error;
            if (import == Import::Goods) {
                auto r = GoodsImport::importFile(t.db(), file);
                error = r.ok() ? QString() : r.error();
            } else if (import == Import::Members) {
                auto r = Members::importWorkbook(t.db(), kAdmin, file);
                error = r.ok() ? QString() : r.error();
            } else {
                auto r = MemberPrices::importWorkbook(t.db(), kAdmin, file, 1);
                error = r.ok() ? QString() : r.error();
            }
            QVERIFY2(!error.isEmpty(), "the workbook was imported");
            // The message must name the workbook, by path or by file name.
            QVERIFY2(error.contains(file) || error.contains(QFileInfo(file).fileName()),
                     qPrintable(error));
            QVERIFY2(error.contains(expected), qPrintable(error));
            // These generic texts must not stand in for a message that says why the workbook was
            // refused.
            QVERIFY2(!error.contains(QStringLiteral("Data format")) &&
                         !error.contains(QStringLiteral("can not format")),
                     qPrintable(error));
            QCOMPARE(storedRows(t.db()), before);
            // Only the workbook itself may remain in the folder: no marked copy and no temporary
            // file.
            QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                     QStringList{"book.xlsx"});
        }
        QVERIFY2(peakKilobytes() < kPeakLimitKilobytes,
                 qPrintable(QString::number(peakKilobytes())));
    }

    // Old workbooks on which the library that reads .xls crashes: the goods import and the
    // document lines' import (F6) each give their message naming the workbook, store nothing,
    // and this process goes on to import a sound workbook.
    void crashingOldWorkbooks_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("input");
        // SHOPDESK_FUZZ_CORPUS is a build-time folder; each .xls in it whose name matches
        // freexl-crash-* becomes one row per engine.
        const QDir corpus(QStringLiteral(SHOPDESK_FUZZ_CORPUS));
        for (const QString &engine : TestDatabase::engines()) {
            for (const QString &name :
                 corpus.entryList({"freexl-crash-*.xls"}, QDir::Files, QDir::Name))
                QTest::newRow(qPrintable(engine + " " + name)) << engine << corpus.filePath(name);
        }
    }
    void crashingOldWorkbooks()
    {
        QFETCH(QString, engine);
        QFETCH(QString, input);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        const qlonglong before = storedRows(t.db());
        QTemporaryDir dir;
        const QString file = dir.filePath("book.xls");
        // Copied into a temporary folder, so anything the imports write would show up in the
        // folder check below.
        QVERIFY(QFile::copy(input, file));
        auto goods = GoodsImport::importFile(t.db(), file);
        QVERIFY(!goods.ok());
        QVERIFY2(goods.error().contains(file), qPrintable(goods.error()));
        // Document 1 receives the lines; the file must be refused before any line is stored.
        auto lines = StockDocuments::importFile(t.db(), 1, file);
        QVERIFY(!lines.ok());
        QVERIFY2(lines.error().contains(file), qPrintable(lines.error()));
        QCOMPARE(storedRows(t.db()), before);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                 QStringList{"book.xls"});

        // A sound workbook imported afterwards shows that the failed reads left the process able
        // to import.
        const QString sound = dir.filePath("sound.xlsx");
        QVERIFY(writeZip(sound, workbookParts(sheetXml(headerRow(goodsTitles()) + "<row r=\"2\">" +
                                                       inlineCell("A2", "6001") +
                                                       inlineCell("B2", "Tea") + "</row>"))));
        auto imported = GoodsImport::importFile(t.db(), sound);
        QVERIFY2(imported.ok(), qPrintable(imported.error()));
    }
};

QTEST_GUILESS_MAIN(TstWorkbookHostile)
#include "tst_workbookhostile.moc"
