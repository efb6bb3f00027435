/*
 * Checks XlsxPatcher, which puts a text into row 0, column 25 (cell Z1) of a workbook's first
 * sheet. patchedSheet works on sheet XML alone and is checked for where the marker cell lands and
 * that the result stays well-formed whatever whitespace, comments or prefix the sheet holds;
 * setText patches a real workbook, and its cells are read back. prepare makes a marked copy beside
 * the workbook: one test stops it with a file size limit, another runs this same binary as a child
 * program holding a copy, to show ScratchCopy::removeAbandoned keeps a live program's copy and
 * removes it once that program dies. main picks the child program or the test run by its
 * arguments.
 */
#include "core/scratchcopy.h"
#include "core/tests/support/verify.h"
#include "core/tests/support/workbookfiles.h"
#include "core/xlsx/xlsxpatcher.h"
#include "core/xlsx/xlsxreader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QXmlStreamReader>

#include <csignal>
#include <iostream>
#include <sys/resource.h>

#include <xlsxwriter.h>

namespace {

// Ends with "<sheetData>", which emptySheetData relies on when it drops the last character.
const QByteArray kHead = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><dimension ref="A1"/><sheetData>)";
const QByteArray kTail = "</sheetData></worksheet>";

// The exact cell patchedSheet must write: an inline string holding the text, in Z1.
const QByteArray kMarker = R"(<c r="Z1" t="inlineStr"><is><t>A123456</t></is></c>)";

const char *const kHoldingProgram = "--holding-program";

// Stands for an import that has made its marked copy of `file` and works on: says the copy's name
// and waits for ever.
int holdingProgram(const QString &file)
{
    // Same cell and text as the tests; the copy lasts as long as this program lives.
    auto copy = XlsxPatcher::prepare(file, 0, 25, "A123456");
    if (!copy.ok()) {
        std::cout << "error " << qPrintable(copy.error()) << std::endl;
        return 1;
    }
    // The parent reads this one line to learn the copy's name; the endless sleep keeps the copy
    // owned by a live program until the parent kills it.
    std::cout << qPrintable(copy.value().temporaryName()) << std::endl;
    for (;;)
        QThread::sleep(1);
}

} // namespace

class TstXlsxPatcher : public QObject
{
    Q_OBJECT

private slots:
    void patchedSheet_data()
    {
        QTest::addColumn<QByteArray>("sheetData");
        QTest::addColumn<QByteArray>("expected");
        // The marker goes after the last cell of row 1 when every cell lies before column Z.
        QTest::newRow("after the last cell")
            << QByteArray("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>")
            << QByteArray("<row r=\"1\"><c r=\"A1\"><v>1</v></c>" + kMarker + "</row>");
        // An existing Z1, here a shared-string cell, is replaced whole; AB1 after it is kept.
        QTest::newRow("replaces Z1")
            << QByteArray(
                   "<row r=\"1\"><c r=\"Z1\" t=\"s\"><v>0</v></c><c r=\"AB1\"><v>2</v></c></row>")
            << QByteArray("<row r=\"1\">" + kMarker + "<c r=\"AB1\"><v>2</v></c></row>");
        // AA1 comes after Z in column order, so the marker goes in front of it.
        QTest::newRow("before a later column")
            << QByteArray("<row r=\"1\"><c r=\"AA1\"><v>2</v></c></row>")
            << QByteArray("<row r=\"1\">" + kMarker + "<c r=\"AA1\"><v>2</v></c></row>");
        // With no row 1, a new row 1 holding only the marker is put before row 2.
        QTest::newRow("no first row")
            << QByteArray("<row r=\"2\"><c r=\"A2\"><v>1</v></c></row>")
            << QByteArray("<row r=\"1\">" + kMarker +
                          "</row><row r=\"2\"><c r=\"A2\"><v>1</v></c></row>");
        // A self-closed row 1 is opened up, its attributes kept, to hold the marker.
        QTest::newRow("empty first row")
            << QByteArray("<row r=\"1\" spans=\"1:2\"/><row r=\"2\"><c r=\"A2\"><v>1</v></c></row>")
            << QByteArray("<row r=\"1\" spans=\"1:2\">" + kMarker +
                          "</row><row r=\"2\"><c r=\"A2\"><v>1</v></c></row>");
        QTest::newRow("empty sheet")
            << QByteArray() << QByteArray("<row r=\"1\">" + kMarker + "</row>");
    }
    void patchedSheet()
    {
        QFETCH(QByteArray, sheetData);
        QFETCH(QByteArray, expected);
        // Row 0 and column 25 name Z1, as kMarker shows.
        auto patched = XlsxPatcher::patchedSheet(kHead + sheetData + kTail, 0, 25, "A123456");
        QVERIFY(patched);
        const QByteArray out = *patched;
        // 11 is the length of "<sheetData>"; if it is not found, indexOf gives -1 and from is 10,
        // which the next check catches.
        const qsizetype from = out.indexOf("<sheetData>") + 11;
        const qsizetype to = out.indexOf("</sheetData>");
        QVERIFY2(from > 10 && to >= from, out.constData());
        QCOMPARE(out.mid(from, to - from), expected);
        // The namespace must survive, or readers would not know the sheet.
        QVERIFY(
            out.contains("xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\""));
    }

    // Whatever lies between the tags (line ends of every kind, indentation, comments, a prefix),
    // the marked sheet is well-formed, holds the marker in Z1 and every other cell as it was.
    void markedSheetKeepsItsCells_data()
    {
        QTest::addColumn<QByteArray>("sheet");
        const QByteArray rows =
            "<row r=\"1\">\n  <c r=\"A1\" t=\"inlineStr\"><is><t>Barcode</t></is></c>\n"
            "  <c r=\"B1\"><v>2</v></c>\n</row>\n"
            "<row r=\"2\">\n  <c r=\"A2\"><v>7</v></c>\n</row>\n";
        const QByteArray lf = sheetXml("\n" + rows);
        QByteArray crlf = lf;
        // CRLF and CR forms are made from the LF sheet, so all three hold the same cells.
        crlf.replace("\n", "\r\n");
        QByteArray cr = lf;
        cr.replace("\n", "\r");
        QTest::newRow("LF") << lf;
        QTest::newRow("CRLF") << crlf;
        QTest::newRow("CR") << cr;
        // Comments that hold row tags must not be taken for rows.
        QTest::newRow("tabs and comments")
            << sheetXml("\t<!-- <row r=\"1\"> -->\t<row r=\"1\">\t<c r=\"A1\"><v>1</v></c>"
                        "<!-- </row> -->\t</row>\t");
        QTest::newRow("Z1 replaced, spaced")
            << sheetXml("\r\n <row r=\"1\" >\r\n <c r=\"Z1\" ><v>5</v>\r\n </c>\r\n <c "
                        "r=\"AA1\"><v>6</v></c>\r\n </row>\r\n");
        QTest::newRow("no first row, indented")
            << sheetXml("\n    <row r=\"3\">\n      <c r=\"C3\"><v>1</v></c>\n    </row>\n");
        QTest::newRow("empty rows and sheet data")
            << QByteArray(R"(<?xml version="1.0"?>)"
                          "\r\n<worksheet "
                          "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                          "\r\n  <sheetData/>\r\n</worksheet>");
        QTest::newRow("empty first row")
            << sheetXml("\n<row r=\"1\" />\n<row r=\"2\"><c r=\"A2\"><v>1</v></c></row>\n");
        QTest::newRow("prefixed") << QByteArray(
            "<?xml version=\"1.0\"?>\n<x:worksheet "
            "xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">\n"
            " <x:sheetData>\n  <x:row r=\"1\">\n   <x:c r=\"A1\"><x:v>1</x:v></x:c>\n"
            "  </x:row>\n </x:sheetData>\n</x:worksheet>\n");
        QTest::newRow("cells without r") << sheetXml(
            "<row>\n<c><v>1</v></c>\n<c><v>2</v></c>\n</row>\n<row><c><v>3</v></c></row>");
        // A row end written inside an attribute and inside cell text, both escaped, must not be
        // taken for a tag.
        QTest::newRow("text of the marker's cell inside quotes")
            << sheetXml("<row r='1' x='&gt;/row&lt;'><c r='A1' "
                        "t='inlineStr'><is><t>a&lt;/row&gt;</t></is></c></row>");
    }
    void markedSheetKeepsItsCells()
    {
        QFETCH(QByteArray, sheet);
        QTemporaryDir dir;
        const QString file = dir.filePath("book.xlsx");
        // Wraps the sheet into a whole workbook file so it can be read back as cells.
        QVERIFY(writeZip(file, workbookParts(sheet)));
        QMap<QString, QString> expected = cellsOf(file);
        // A "!" entry is taken as a read failure, and its text is shown.
        QVERIFY2(!expected.contains("!"), qPrintable(expected.value("!")));
        // Afterwards every old cell must be unchanged, plus Z1 holding the text.
        expected.insert("Z1", "A123456");

        auto patched = XlsxPatcher::patchedSheet(sheet, 0, 25, "A123456");
        QVERIFY(patched);
        // Reading the XML to its end finds any well-formedness error in the patched sheet.
        QXmlStreamReader xml(*patched);
        while (!xml.atEnd())
            xml.readNext();
        QVERIFY2(!xml.hasError(),
                 qPrintable(xml.errorString() + "\n" + QString::fromUtf8(*patched)));

        const Status done = XlsxPatcher::setText(file, 0, 25, "A123456");
        QVERIFY2(done.ok(), qPrintable(done.error()));
        QCOMPARE(cellsOf(file), expected);
        // Hidden is included so a dot-named copy left behind would be counted.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"book.xlsx"});
    }

    // Where the marked copy cannot be written whole beside the workbook (here the file size limit
    // stops it, as a full disk would), the workbook stays as it is and no part of a copy is left.
    void unwritableCopyIsRefusedBeforehand()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("book.xlsx");
        QByteArray rows;
        // One hundred rows make the workbook larger than 2048 bytes, above the limit set below.
        for (int row = 1; row <= 100; ++row)
            rows += QByteArray("<row r=\"%1\"><c r=\"A%1\"><v>1</v></c></row>")
                        .replace("%1", QByteArray::number(row));
        QVERIFY(writeZip(file, workbookParts(sheetXml(rows)), true));
        QVERIFY(QFileInfo(file).size() > 2048);

        rlimit before{};
        QVERIFY(::getrlimit(RLIMIT_FSIZE, &before) == 0);
        rlimit small = before;
        // A 1024-byte limit is below the workbook's size, so no whole copy fits.
        small.rlim_cur = 1024;
        // With SIGXFSZ ignored, going past the limit fails the write instead of ending the test
        // process.
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        QVERIFY(::setrlimit(RLIMIT_FSIZE, &small) == 0);
        auto copy = XlsxPatcher::prepare(file, 0, 25, "A123456");
        ::setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, previous);

        QVERIFY(!copy.ok());
        QCOMPARE(copy.error(), QStringLiteral("The workbook %1 cannot be written.").arg(file));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"book.xlsx"});
        // Z1 is still empty, so the workbook was not changed.
        QVERIFY(cellsOf(file).value("Z1").isEmpty());
    }

    // A marked copy stays while the program making it lives, whoever clears abandoned ones; once
    // that program is killed, the copy and libzip's file beside it go.
    void onlyAbandonedCopiesAreRemoved()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("book.xlsx");
        QVERIFY(
            writeZip(file, workbookParts(sheetXml("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"))));
        QProcess program;
        // Runs this same binary with the flag, so main hands over to holdingProgram.
        program.start(QCoreApplication::applicationFilePath(), {kHoldingProgram, file});
        QVERIFY(program.waitForStarted());
        // Waits up to 30 seconds for the copy's name.
        QVERIFY(program.waitForReadyRead(30000));
        const QString copy = QString::fromUtf8(program.readLine()).trimmed();
        // The copy is a hidden file beside the workbook, its name starting ".book.xlsx.".
        QVERIFY2(copy.startsWith(dir.filePath(".book.xlsx.")), qPrintable(copy));
        // A file whose name begins with the copy's name, for the library's own file beside the
        // copy.
        const QString libraryTemp = copy + ".Ab12Cd";
        QFile temp(libraryTemp);
        QVERIFY(temp.open(QIODevice::WriteOnly));
        temp.close();

        // While the child lives, neither its copy nor the file beside it is removed.
        ScratchCopy::removeAbandoned();
        QVERIFY(QFileInfo::exists(copy));
        QVERIFY(QFileInfo::exists(libraryTemp));

        program.kill();
        QVERIFY(program.waitForFinished());
        // After the kill, both go and only the workbook is left, with Z1 still empty.
        ScratchCopy::removeAbandoned();
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"book.xlsx"});
        QVERIFY(cellsOf(file).value("Z1").isEmpty());
    }

    void emptySheetData()
    {
        // Dropping kHead's last '>' and adding "/>" gives "<sheetData/>" followed by the end of
        // the worksheet.
        auto patched =
            XlsxPatcher::patchedSheet(kHead.chopped(1) + "/></worksheet>", 0, 25, "A123456");
        QVERIFY(patched);
        QVERIFY2(patched->contains("<sheetData><row r=\"1\">" + kMarker + "</row></sheetData>"),
                 patched->constData());
    }

    void brokenXmlIsRefused()
    {
        // A row and the sheet left unclosed give no result.
        QVERIFY(!XlsxPatcher::patchedSheet(kHead + "<row r=\"1\">", 0, 25, "x"));
    }

    void workbookKeepsItsCells()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("book.xlsx");
        // Writes a real workbook with two sheets; "Members" comes first and is the one patched.
        lxw_workbook *book = workbook_new(file.toUtf8().constData());
        lxw_worksheet *sheet = workbook_add_worksheet(book, "Members");
        workbook_add_worksheet(book, "Other");
        worksheet_write_string(sheet, 0, 0, "MemberNo.", nullptr);
        worksheet_write_string(sheet, 0, 8, "Comments", nullptr);
        worksheet_write_string(sheet, 1, 0, "N1", nullptr);
        worksheet_write_number(sheet, 1, 6, 2, nullptr);
        QCOMPARE(workbook_close(book), LXW_NO_ERROR);

        const Status done = XlsxPatcher::setText(file, 0, 25, "A123456");
        QVERIFY_OK(done);
        auto read = XlsxReader::readSheet(file);
        QVERIFY_OK(read);
        QCOMPARE(read.value().name, QStringLiteral("Members"));
        QCOMPARE(read.value().cell(0, 25), QStringLiteral("A123456"));
        QCOMPARE(read.value().cell(0, 0), QStringLiteral("MemberNo."));
        QCOMPARE(read.value().cell(0, 8), QStringLiteral("Comments"));
        QCOMPARE(read.value().cell(1, 0), QStringLiteral("N1"));
        QCOMPARE(read.value().cell(1, 6), QStringLiteral("2"));
        // The second sheet and the order of sheets are kept.
        QCOMPARE(XlsxReader::sheetNames(file).value(), (QStringList{"Members", "Other"}));
        // Only the workbook is left in the folder: the temporary copy was renamed over it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"book.xlsx"});
    }

    void notAWorkbookStaysAsItIs()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("plain.xlsx");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a zip");
        f.close();
        // Text that is no zip is refused, its bytes stay the same and no copy is left.
        QVERIFY(!XlsxPatcher::setText(file, 0, 25, "A123456").ok());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("not a zip"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"plain.xlsx"});
    }
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Exactly three arguments with the flag as the first run the child program instead of the
    // tests.
    if (argc == 3 && qstrcmp(argv[1], kHoldingProgram) == 0)
        return holdingProgram(QString::fromLocal8Bit(argv[2]));
    TstXlsxPatcher test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_xlsxpatcher.moc"
