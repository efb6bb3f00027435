/*
 * Tests the receipt path from command texts and sale data to bytes captured at a test print queue.
 * Command texts for the drawer and the cut are parsed into bytes. ReceiptData yields the title
 * values, footer values and records that TemplateRenderer puts into a template's memos and bands.
 * ReceiptPrinter renders the shipped templates to PDF, previews them or sends them with drawer and
 * cut bytes. It reads its settings from section Hand of the Option.ini in a per-test Folder. For
 * printer tests, the capture file's size is taken before the call and receivedSince returns what
 * arrived after it. ScriptedUi records the messages shown and supplies answers and modal dialog
 * results. The editor and settings window tests edit, restore and choose templates in the same
 * folder.
 */
#include "core/office/templaterenderer.h"
#include "core/office/ttemplateeditor.h"
#include "core/programfolder.h"
#include "core/tests/support/scriptedui.h"
#include "sales/printercommands.h"
#include "sales/rawprinter.h"
#include "sales/receipt.h"
#include "sales/ui/receiptprinter.h"
#include "sales/ui/tfrm_xiaopiao.h"

#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>

#include <cups/cups.h>

namespace {

// These are the bytes that the default OutMonery and CutPage texts parse to, as the commandBytes
// rows show; captured output is compared against them.
const QByteArray kDrawer = QByteArray::fromHex("1B7000647F");
const QByteArray kCut = QByteArray::fromHex("1B4A051B69");

QString shippedFolder()
{
    // SHOPDESK_BIN_DIR overrides the folder; otherwise bin beside the test binary's parent folder
    // is used.
    const QString bin = qEnvironmentVariable("SHOPDESK_BIN_DIR");
    return bin.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/../bin") : bin;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened gives an empty array, the same as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    // Succeeds only if the file opened and every byte was written.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(content) == content.size();
}

ReceiptData sampleSale()
{
    ReceiptData data;
    data.rows = {{QStringLiteral("Green tea    box"), QStringLiteral("2"), QStringLiteral("3.50"),
                  *Money::parse(QStringLiteral("7"))},
                 {QStringLiteral("Rice & <beans>    kg"), QStringLiteral("1.5"),
                  QStringLiteral("4.20"), *Money::parse(QStringLiteral("6.30"))}};
    data.saleNumber = QStringLiteral("SA0120260101001");
    data.taxNumber = QStringLiteral("TX-778");
    data.user = QStringLiteral("1");
    data.total = QStringLiteral("13.3");
    data.tendered = QStringLiteral("20");
    data.change = QStringLiteral("6.7");
    data.lineTaxes = {QStringLiteral("0.35"), QStringLiteral("0.32")};
    return data;
}

// A program folder of its own with the shipped templates and an "Option.ini".
struct Folder
{
    // The folder and everything copied into it is removed along with the Folder.
    QTemporaryDir dir;

    Folder()
    {
        // The backup copies come too, for the restore and backup checks. A failed copy is not
        // reported, so a missing shipped file only shows later as a failed load.
        for (const char *name : {"Ticket58.html", "Ticket58bak.html", "Ticket76.html",
                                 "Ticket76bak.html", "Ticket80.html", "Ticket80bak.html"}) {
            QFile::copy(shippedFolder() + u'/' + QLatin1String(name),
                        dir.filePath(QLatin1String(name)));
        }
        // Points the code under test at this folder; the destructor clears it so later tests do
        // not resolve names in a removed directory.
        setProgramFolder(dir.path());
    }
    ~Folder() { setProgramFolder({}); }

    QString path(const QString &name) const { return dir.filePath(name); }
    // Writes section Hand; a null value leaves the key out.
    void setHand(const QList<QPair<QString, QString>> &keys) const
    {
        // Each call replaces the whole file, so keys from an earlier call are gone. An empty,
        // non-null value writes "Key=", which is how an empty PrintPort differs from a missing
        // one.
        QByteArray ini = "[Hand]\r\n";
        for (const auto &[key, value] : keys) {
            if (!value.isNull())
                ini += (key + u'=' + value).toUtf8() + "\r\n";
        }
        writeFile(path(QStringLiteral("Option.ini")), ini);
    }
    QString iniText() const { return QString::fromUtf8(readFile(path("Option.ini"))); }
};

QString pdfText(const QString &pdf)
{
    QProcess process;
    // -layout keeps the page's columns, and "-" sends the text to standard output. A run taking
    // over 30 s gives an empty string.
    process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!process.waitForFinished(30000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString testPrinter()
{
    // Empty when the test printer is not set up, as REQUIRE_PRINTER checks.
    return qEnvironmentVariable("SHOPDESK_TEST_PRINTER");
}

QString capturePath()
{
    return qEnvironmentVariable("SHOPDESK_PRINTER_CAPTURE");
}

// The private cupsd that scripts/test starts; required under CI.
#define REQUIRE_PRINTER()                                                                          \
    do {                                                                                           \
        if (testPrinter().isEmpty() || capturePath().isEmpty()) {                                  \
            if (qEnvironmentVariable("CI") == QLatin1String("true"))                               \
                QFAIL("SHOPDESK_TEST_PRINTER and SHOPDESK_PRINTER_CAPTURE must be set under CI");  \
            QSKIP("No test printer: run through scripts/test for the private cupsd");              \
        }                                                                                          \
    } while (false)

// Everything the test printer received since `from`, up to a marker job sent now. The queue
// prints its jobs one after the other in the order they came, so once the marker has arrived
// every earlier job has too.
QByteArray receivedSince(qint64 from)
{
    // The counter makes each marker unique, so a marker from an earlier call left at the end of
    // the file is not mistaken for this one. A failure returns a short text instead of bytes, so
    // the caller's comparison fails and shows why.
    static int count = 0;
    const QByteArray marker = "\x02MARK" + QByteArray::number(++count) + "\x03";
    if (!WritePrinterRaw(testPrinter(), marker))
        return "marker refused";
    const QDeadlineTimer deadline(60000);
    QByteArray all;
    while (!deadline.hasExpired()) {
        all = readFile(capturePath());
        if (all.endsWith(marker))
            return all.mid(from, all.size() - from - marker.size());
        QTest::qWait(50);
    }
    return "marker not received";
}

// The name of the newest job on the test printer.
QString lastJobTitle()
{
    cups_job_t *jobs = nullptr;
    // CUPS_WHICHJOBS_ALL includes completed jobs, and 0 lists jobs of every user. The highest id
    // is taken as the newest.
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, testPrinter().toUtf8().constData(), 0,
                                   CUPS_WHICHJOBS_ALL);
    QString title;
    int newest = 0;
    for (int i = 0; i < count; ++i) {
        if (jobs[i].id > newest) {
            newest = jobs[i].id;
            title = QString::fromUtf8(jobs[i].title);
        }
    }
    // The title was copied into a QString before the array is freed.
    cupsFreeJobs(count, jobs);
    return title;
}

qint64 captureSize()
{
    // Gives 0 while the capture file does not exist yet, so a first job is read from its start.
    return QFileInfo(capturePath()).size();
}

} // namespace

class TstReceipt : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A default printer of the caller's environment would stand in for an empty PrintPort.
        qunsetenv("LPDEST");
        qunsetenv("PRINTER");
    }

    void commandBytes_data()
    {
        QTest::addColumn<int>("syntax");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QByteArray>("bytes");

        // In Plain syntax the numbers are separated by single blanks, and each keeps its low eight
        // bits: 300 gives 0x2C, 256 gives 0x00 and -1 gives 0xFF. Double or trailing blanks and
        // letters fail. In Backquote syntax a backquote drops what was parsed before it: "27 11`2
        // 3" leaves 2 and 3.
        const int plain = int(CommandSyntax::Plain);
        const int quote = int(CommandSyntax::Backquote);
        // clang-format off
        QTest::newRow("drawer default") << plain << "27 112 0 100 127" << true << kDrawer;
        QTest::newRow("cut default") << plain << "27 74 5 27 105" << true << kCut;
        QTest::newRow("empty") << plain << "" << true << QByteArray();
        QTest::newRow("low eight bits") << plain << "300 256 -1" << true << QByteArray::fromHex("2C00FF");
        QTest::newRow("two blanks") << plain << "27  112" << false << QByteArray();
        QTest::newRow("trailing blank") << plain << "27 112 " << false << QByteArray();
        QTest::newRow("letter") << plain << "27 1a2" << false << QByteArray();
        QTest::newRow("backquote is a letter here") << plain << "`27 112" << false << QByteArray();
        QTest::newRow("backquote discards") << quote << "1 2`27 112" << true << QByteArray::fromHex("1B70");
        QTest::newRow("backquote default") << quote << "`27 112 0 100 127" << true << kDrawer;
        QTest::newRow("backquote drops pending") << quote << "27 11`2 3" << true << QByteArray::fromHex("0203");
        QTest::newRow("backquote then two blanks") << quote << "`27  112" << false << QByteArray();
        // clang-format on
    }
    void commandBytes()
    {
        QFETCH(int, syntax);
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(QByteArray, bytes);

        // The third argument is the error text given back on any failure.
        const auto parsed = ParseCommandBytes(text, CommandSyntax(syntax), QStringLiteral("bad"));
        QCOMPARE(parsed.ok(), ok);
        if (ok)
            QCOMPARE(*parsed, bytes);
        else
            QCOMPARE(parsed.error(), QStringLiteral("bad"));
    }

    // Each wrapper has its own message. OpenDrawerBytes accepts backquotes: "1 2`27 112 300" keeps
    // 27, 112 and 300 mod 256 = 44, which is 0x2C.
    void commandMessages()
    {
        QCOMPARE(DrawerBytes(QStringLiteral("27  112")).error(),
                 QStringLiteral("Cash Drawer Command is worry!"));
        QCOMPARE(CutBytes(QStringLiteral("x")).error(),
                 QStringLiteral("Printer Cut Page command is worry!"));
        QCOMPARE(OpenDrawerBytes(QStringLiteral("1  2")).error(),
                 QStringLiteral("Cash box control error,please Set it"));
        QCOMPARE(*OpenDrawerBytes(QStringLiteral("1 2`27 112 300")), QByteArray::fromHex("1B702C"));
    }

    // Footer values in the order H, T, S, L: the total to two decimals, the sum of the line taxes,
    // the tendered as typed and the change to two decimals. Empty boxes give 0.00. For 5.005 the
    // total shows 5.01, the taxes 0.005 + 0.005 give 0.01, and -0.005 gives -0.01, while "5.0"
    // stays as typed.
    void footerValues_data()
    {
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("tendered");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("taxes");
        QTest::addColumn<QStringList>("expected"); // H T S L

        // clang-format off
        QTest::newRow("finished sale") << "13.3" << "20" << "6.7" << QStringList{"0.35", "0.32"}
                                       << QStringList{"13.30", "0.67", "20", "6.70"};
        QTest::newRow("empty boxes") << "" << "" << "" << QStringList{}
                                     << QStringList{"0.00", "0.00", "0.00", "0.00"};
        QTest::newRow("tendered kept as typed") << "5.005" << "5.0" << "-0.005" << QStringList{"0.005", "0.005"}
                                                << QStringList{"5.01", "0.01", "5.0", "-0.01"};
        // clang-format on
    }
    void footerValues()
    {
        QFETCH(QString, total);
        QFETCH(QString, tendered);
        QFETCH(QString, change);
        QFETCH(QStringList, taxes);
        QFETCH(QStringList, expected);

        ReceiptData data;
        data.total = total;
        data.tendered = tendered;
        data.change = change;
        data.lineTaxes = taxes;
        const auto values = FooterValues(data);
        QStringList placeholders;
        QStringList texts;
        for (const auto &v : values) {
            placeholders << v.placeholder;
            texts << v.value;
        }
        QCOMPARE(placeholders, (QStringList{"{H}", "{T}", "{S}", "{L}"}));
        QCOMPARE(texts, expected);
    }

    // The title carries the sale number, tax number and user, in that order. Records format
    // allprice with two decimals (7 gives "7.00") and leave names unescaped; escaping happens in
    // the renderer.
    void titleValuesAndRecords()
    {
        const ReceiptData data = sampleSale();
        const auto title = TitleValues(data);
        QCOMPARE(title.size(), 3);
        QCOMPARE(title[0].placeholder + title[0].value, QStringLiteral("{NO}SA0120260101001"));
        QCOMPARE(title[1].placeholder + title[1].value, QStringLiteral("{TAXNO}TX-778"));
        QCOMPARE(title[2].placeholder + title[2].value, QStringLiteral("{YUAN}1"));
        const auto records = ReceiptRecords(data);
        QCOMPARE(records.size(), 2);
        QCOMPARE(records[0].value("allprice").toString(), QStringLiteral("7.00"));
        QCOMPARE(records[1].value("goodsname").toString(), QStringLiteral("Rice & <beans>    kg"));
        QCOMPARE(records[1].value("number").toString(), QStringLiteral("1.5"));
    }

    // An .fr3 name maps to .html with its stem's case kept, as TICKET76 shows. The backup name
    // puts "bak" before ".html".
    void templateNames_data()
    {
        QTest::addColumn<QString>("pagerStr");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("backup");

        QTest::newRow("html") << "Ticket80.html"
                              << "Ticket80.html"
                              << "Ticket80bak.html";
        QTest::newRow("old report") << "Ticket58.fr3"
                                    << "Ticket58.html"
                                    << "Ticket58bak.html";
        QTest::newRow("old report upper") << "TICKET76.FR3"
                                          << "TICKET76.html"
                                          << "TICKET76bak.html";
        QTest::newRow("own template") << "shop.html"
                                      << "shop.html"
                                      << "shopbak.html";
    }
    void templateNames()
    {
        QFETCH(QString, pagerStr);
        QFETCH(QString, name);
        QFETCH(QString, backup);
        QCOMPARE(ReceiptTemplateName(pagerStr), name);
        QCOMPARE(BackupTemplateName(pagerStr), backup);
    }

    // Memo names match without regard to case. replaceInMemo touches only the named memo and
    // escapes the value as HTML, turning '[' into &#91; so that the inserted text is not later
    // taken for a field. The moment set afterwards therefore does not show, because the replaced
    // [DATE] was escaped. A memo that is absent gives false, and the text outside memos and in
    // other memos stays unreplaced.
    void rendererMemos()
    {
        TemplateRenderer r(QStringLiteral(
            "<p>{NO} outside</p><!--memo:Title2--><p>No {NO}, again {NO}</p><!--/memo-->"
            "<!--memo:other--><p>{NO}</p><!--/memo-->"));
        QVERIFY(r.hasMemo(QStringLiteral("TITLE2")));
        QVERIFY(!r.hasMemo(QStringLiteral("weibu")));
        QVERIFY(r.replaceInMemo(QStringLiteral("title2"), QStringLiteral("{NO}"),
                                QStringLiteral("<A&B> [DATE]")));
        QVERIFY(
            !r.replaceInMemo(QStringLiteral("weibu"), QStringLiteral("{H}"), QStringLiteral("1")));
        QCOMPARE(r.memoText(QStringLiteral("title2")),
                 QStringLiteral(
                     "<p>No &lt;A&amp;B&gt; &#91;DATE], again &lt;A&amp;B&gt; &#91;DATE]</p>"));
        r.setMoment(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
        const QString html = r.html();
        QVERIFY(html.startsWith(QStringLiteral("<p>{NO} outside</p>")));
        QVERIFY(html.contains(QStringLiteral("<!--memo:other--><p>{NO}</p>")));
        QVERIFY(!html.contains(QStringLiteral("2026")));

        QVERIFY(r.setMemoText(QStringLiteral("OTHER"), QStringLiteral("<b>x</b>")));
        QCOMPARE(r.memoText(QStringLiteral("other")), QStringLiteral("<b>x</b>"));
    }

    void rendererBands()
    {
        // The band repeats once for each record, and dataset and field names match without regard
        // to case. Unknown fields stay as written and values are escaped, so the "[TIME]" inside a
        // value is not expanded. A band with no dataset is dropped, and [DATE] follows
        // setDateFormat.
        TemplateRenderer r(QStringLiteral(
            "<table><!--band:frxDBDataset1--><tr><td>[goodsname]</td><td>[Number]</td>"
            "<td>[missing]</td></tr><!--/band--></table><!--band:other-->[x]<!--/band-->"
            "<p>[DATE] [TIME]</p>"));
        r.setDataset(QStringLiteral("FRXDBDATASET1"),
                     {{{"goodsname", "Tea <green>"}, {"number", 2}},
                      {{"GOODSNAME", "[TIME] & co"}, {"number", 1.5}}});
        r.setDateFormat(QStringLiteral("d/M/yyyy"));
        r.setMoment(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
        QCOMPARE(r.html(), QStringLiteral("<table><tr><td>Tea &lt;green&gt;</td><td>2</td>"
                                          "<td>[missing]</td></tr><tr><td>&#91;TIME] &amp; co</td>"
                                          "<td>1.5</td><td>[missing]</td></tr></table>"
                                          "<p>4/3/2026 05:06:07</p>"));

        // Keeping unbound bands leaves their inner text in place with its markers removed.
        r.setKeepUnboundBands(true);
        QVERIFY(r.html().contains(QStringLiteral("</table>[x]<p>")));

        TemplateRenderer rows(QStringLiteral("<!--band:lines-->[a]-[b];<!--/band-->"));
        // Rows are given by column position, so a short row leaves its missing columns empty:
        // {"3"} renders "3-;".
        rows.setDataset(QStringLiteral("lines"), QStringList{"a", "b"},
                        QList<QStringList>{{"1", "2"}, {"3"}});
        QCOMPARE(rows.html(), QStringLiteral("1-2;3-;"));
    }

    void shippedTemplates_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("width");
        QTest::newRow("58") << "Ticket58.html" << 58.0;
        QTest::newRow("76") << "Ticket76.html" << 76.0;
        QTest::newRow("80") << "Ticket80.html" << 80.0;
    }
    // Every shipped template must give its page width and both memos with all their placeholders,
    // and must fill the receipt band. Its backup copy must be byte for byte the same as the
    // template.
    void shippedTemplates()
    {
        QFETCH(QString, name);
        QFETCH(double, width);
        TemplateRenderer r;
        QVERIFY(r.load(shippedFolder() + u'/' + name));
        QCOMPARE(r.pageWidthMm(), width);
        QVERIFY(r.hasMemo(QLatin1String(kTitleMemo)));
        QVERIFY(r.hasMemo(QLatin1String(kFooterMemo)));
        for (const char *placeholder : {"{NO}", "{TAXNO}", "{YUAN}", "[DATE]", "[TIME]"})
            QVERIFY(r.memoText(QLatin1String(kTitleMemo)).contains(QLatin1String(placeholder)));
        for (const char *placeholder : {"{H}", "{T}", "{S}", "{L}"})
            QVERIFY(r.memoText(QLatin1String(kFooterMemo)).contains(QLatin1String(placeholder)));
        r.setDataset(QLatin1String(kReceiptDataset), {{{"goodsname", "ZZTOP"}}});
        QVERIFY(r.html().contains(QStringLiteral("ZZTOP")));
        QCOMPARE(readFile(shippedFolder() + u'/' + BackupTemplateName(name)),
                 readFile(shippedFolder() + u'/' + name));
    }

    // The four blanks between an item's name and its unit survive the HTML of every template.
    void receiptKeepsBlanks_data() { shippedTemplates_data(); }
    // Ordinary HTML text collapses runs of blanks, so this checks that the double and quadruple
    // blanks reach the document as written, both in the band and in a replaced memo value.
    void receiptKeepsBlanks()
    {
        QFETCH(QString, name);
        TemplateRenderer r;
        QVERIFY(r.load(shippedFolder() + u'/' + name));
        r.setDataset(QLatin1String(kReceiptDataset), ReceiptRecords(sampleSale()));
        r.replaceInMemo(QLatin1String(kTitleMemo), QStringLiteral("{YUAN}"),
                        QStringLiteral("Ann  Lee"));
        QTextDocument document;
        r.fillDocument(document);
        const QString text = document.toPlainText();
        QVERIFY2(text.contains(QStringLiteral("Green tea    box")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Rice & <beans>    kg")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Ann  Lee")), qPrintable(text));
    }

    // A failed load names the file and leaves the renderer empty, even though it had content
    // before.
    void missingTemplate()
    {
        TemplateRenderer r(QStringLiteral("<p>old</p>"));
        const Status loaded = r.load(QStringLiteral("/nonexistent/Ticket58.html"));
        QVERIFY(!loaded);
        QVERIFY(loaded.error().contains(QStringLiteral("Ticket58.html")));
        QVERIFY(r.isEmpty());

        // With a printer named but the template removed, neither the PDF nor the preview can go
        // ahead.
        Folder folder;
        folder.setHand({{"PrintPort", "receipt"}});
        QFile::remove(folder.path("Ticket58.html"));
        ScriptedUi ui;
        ReceiptPrinter printer(ui);
        QVERIFY(!printer.printToPdf(sampleSale(), QStringLiteral("Ticket58.html"),
                                    folder.path("r.pdf")));
        QVERIFY(!printer.PrintReceipt(ReceiptPrinter::Preview, sampleSale(),
                                      QStringLiteral("Ticket58.html")));
    }

    void receiptAsPdf()
    {
        Folder folder;
        ScriptedUi ui;
        ReceiptPrinter printer(ui);
        const QString pdf = folder.path("receipt.pdf");
        // The .fr3 name is accepted through the name mapping. simplified() collapses the layout
        // spacing, which is why the blanks in the names shrink to one in the expected texts.
        QVERIFY(printer.printToPdf(sampleSale(), QStringLiteral("Ticket58.fr3"), pdf));
        const QString text = pdfText(pdf);
        for (const char *expected :
             {"STORE", "TaxRegNu:TX-778", "InvNo:SA0120260101001", "Cashier:1", "Green tea box",
              "Rice & <beans> kg", "3.50", "7.00", "4.20", "6.30", "TOTAL:13.30", "TAXS:0.67",
              "TENDERED:20", "CHANGE:6.70", "Thank you,Welcome!", "Please retain this ticket"}) {
            const QString wanted = QString::fromUtf8(expected);
            QVERIFY2(text.simplified().contains(wanted), qPrintable(wanted + "\n" + text));
        }
        QVERIFY(text.contains(QRegularExpression(QStringLiteral(R"(Date:\S+ \d\d:\d\d:\d\d)"))));
        QVERIFY(ui.shown.isEmpty());

        // One page exactly as wide as the roll: 58 mm are 164.4 points.
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {pdf});
        QVERIFY(info.waitForFinished(30000));
        const QString out = QString::fromUtf8(info.readAllStandardOutput());
        QVERIFY2(out.contains(QRegularExpression(QStringLiteral(R"(Pages:\s+1\b)"))),
                 qPrintable(out));
        QVERIFY2(out.contains(QRegularExpression(QStringLiteral(R"(Page size:\s+164(\.\d+)? x)"))),
                 qPrintable(out));
    }

    void printReceiptPulsesPrintsCuts_data()
    {
        QTest::addColumn<QString>("outMonery");
        QTest::addColumn<QString>("cutPage");
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QByteArray>("last");
        QTest::addColumn<QStringList>("messages");

        // Each row gives the bytes expected before the PDF and after it. A malformed command sends
        // nothing of its own and shows its message, while the other command still goes out.
        QTest::newRow("both") << "27 112 0 100 127"
                              << "27 74 5 27 105" << kDrawer << kCut << QStringList{};
        QTest::newRow("malformed drawer") << "27  112"
                                          << "27 74 5 27 105" << QByteArray() << kCut
                                          << QStringList{"Cash Drawer Command is worry!"};
        QTest::newRow("malformed cut") << "27 112 0 100 127"
                                       << "27 x" << kDrawer << QByteArray()
                                       << QStringList{"Printer Cut Page command is worry!"};
        QTest::newRow("none set") << QString() << QString() << QByteArray() << QByteArray()
                                  << QStringList{};
    }
    void printReceiptPulsesPrintsCuts()
    {
        REQUIRE_PRINTER();
        QFETCH(QString, outMonery);
        QFETCH(QString, cutPage);
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, last);
        QFETCH(QStringList, messages);

        Folder folder;
        folder.setHand(
            {{"PrintPort", testPrinter()}, {"OutMonery", outMonery}, {"CutPage", cutPage}});
        ScriptedUi ui;
        ReceiptPrinter printer(ui);
        const qint64 before = captureSize();
        const Status printed = printer.PrintReceipt(ReceiptPrinter::Print, sampleSale(),
                                                    QStringLiteral("Ticket58.html"));
        QVERIFY2(printed, qPrintable(printed.error()));
        QCOMPARE(ui.messages(), messages);
        // Any dialog that was shown must be an error box.
        for (const auto &shown : ui.shown)
            QCOMPARE(shown.title, QStringLiteral("Error"));

        const QByteArray got = receivedSince(before);
        // The drawer bytes come before the PDF job and the cut bytes after it, with or without a
        // newline after %%EOF. The size check makes sure a real document lies between them.
        QVERIFY2(got.startsWith(first + "%PDF"), got.left(40).toHex().constData());
        QVERIFY2(got.endsWith("%%EOF\n" + last) || got.endsWith("%%EOF" + last),
                 got.right(40).toHex().constData());
        QVERIFY(got.size() > first.size() + last.size() + 1000);
    }

    void printReceiptNeedsAPrinter()
    {
        REQUIRE_PRINTER();
        Folder folder;
        ScriptedUi ui;
        ReceiptPrinter printer(ui);

        // No printer set: nothing goes out, not even the drawer pulse, and the caller hears so.
        folder.setHand(
            {{"PrintPort", ""}, {"OutMonery", "27 112 0 100 127"}, {"CutPage", "27 74 5 27 105"}});
        qint64 before = captureSize();
        Status printed = printer.PrintReceipt(ReceiptPrinter::Print, sampleSale(),
                                              QStringLiteral("Ticket58.html"));
        QCOMPARE(printed.error(), QStringLiteral("No receipt printer is set."));
        // Preview also refuses without a printer.
        QVERIFY(!printer.PrintReceipt(ReceiptPrinter::Preview, sampleSale(),
                                      QStringLiteral("Ticket58.html")));
        QCOMPARE(receivedSince(before), QByteArray());
        QVERIFY(ui.shown.isEmpty());

        // A printer CUPS does not know refuses the drawer pulse and the receipt.
        folder.setHand({{"PrintPort", "no-such-printer"}, {"OutMonery", "27 112 0 100 127"}});
        printed = printer.PrintReceipt(ReceiptPrinter::Print, sampleSale(),
                                       QStringLiteral("Ticket58.html"));
        QVERIFY(!printed);
        // CUPS refuses the job, and exactly one message reports it.
        QCOMPARE(ui.messages().size(), 1);
        QVERIFY(ui.lastMessage().startsWith(QStringLiteral("Error: ")));

        // A template that is not there: the drawer still opens for the cash, the call fails.
        ui.shown.clear();
        folder.setHand({{"PrintPort", testPrinter()},
                        {"OutMonery", "27 112 0 100 127"},
                        {"CutPage", "27 74 5 27 105"}});
        QFile::remove(folder.path("Ticket76.html"));
        before = captureSize();
        printed = printer.PrintReceipt(ReceiptPrinter::Print, sampleSale(),
                                       QStringLiteral("Ticket76.html"));
        QVERIFY(!printed);
        QVERIFY(printed.error().contains(QStringLiteral("Ticket76.html")));
        // Only the drawer bytes arrive: no PDF and no cut follow the failed load.
        QCOMPARE(receivedSince(before), kDrawer);
    }

    // An empty PrintPort prints, previews and pulses nothing, even with a default destination,
    // and says nothing; the receipt call tells its caller it was left out.
    void emptyPortPrintsNothing()
    {
        REQUIRE_PRINTER();
        Folder folder;
        folder.setHand(
            {{"PrintPort", ""}, {"OutMonery", "27 112 0 100 127"}, {"CutPage", "27 74 5 27 105"}});
        // The default destination of this process only, so the other printer tests on the same
        // cupsd keep seeing none.
        qputenv("LPDEST", testPrinter().toUtf8());
        // The guard unsets LPDEST even when a check below returns early.
        const auto noDefault = qScopeGuard([] { qunsetenv("LPDEST"); });
        // The shift sheet still goes where an empty name has always sent it.
        QCOMPARE(PrinterOfPort(QStringLiteral("Front till")), QStringLiteral("Front till"));
        // PrinterOfPort passes a named port through unchanged and falls back to the default
        // destination for an empty name; ReceiptPrinter does not use that fallback.
        QCOMPARE(PrinterOfPort(QString()), testPrinter());

        ScriptedUi ui;
        ReceiptPrinter printer(ui);
        const qint64 before = captureSize();
        const Status printed = printer.PrintReceipt(ReceiptPrinter::Print, sampleSale(),
                                                    QStringLiteral("Ticket58.html"));
        QVERIFY(!printed);
        // An empty port makes both the print and the preview report Cancelled. OpenDrawer still
        // succeeds, with no bytes and no dialog.
        QCOMPARE(printed.kind(), ErrorKind::Cancelled);
        const Status previewed = printer.PrintReceipt(ReceiptPrinter::Preview, sampleSale(),
                                                      QStringLiteral("Ticket58.html"));
        QCOMPARE(previewed.kind(), ErrorKind::Cancelled);
        QVERIFY(printer.OpenDrawer());
        QVERIFY(ui.shown.isEmpty());
        QCOMPARE(receivedSince(before), QByteArray());
    }

    void previewPulsesNothing()
    {
        REQUIRE_PRINTER();
        Folder folder;
        folder.setHand({{"PrintPort", testPrinter()},
                        {"OutMonery", "27 112 0 100 127"},
                        {"CutPage", "27 74 5 27 105"}});
        ScriptedUi ui;
        bool previewed = false;
        // The handler only notes that a print preview was opened and rejects it; PrintReceipt
        // still returns success.
        ui.modalHandlers.append([&](QDialog &dialog) {
            previewed = qobject_cast<QPrintPreviewDialog *>(&dialog) != nullptr;
            return int(QDialog::Rejected);
        });
        ReceiptPrinter printer(ui);
        const qint64 before = captureSize();
        QVERIFY(printer.PrintReceipt(ReceiptPrinter::Preview, sampleSale(),
                                     QStringLiteral("Ticket58.html")));
        QVERIFY(previewed);
        // Neither the drawer nor the cut bytes are sent for a preview.
        QCOMPARE(receivedSince(before), QByteArray());
    }

    void rawBytes()
    {
        REQUIRE_PRINTER();
        const Status missing = WritePrinterRaw(QStringLiteral("no-such-printer"), kDrawer);
        QVERIFY(!missing);
        QVERIFY2(missing.error().startsWith(QStringLiteral("Error: ")),
                 qPrintable(missing.error()));
        // An unknown printer fails even with no data, while the known one accepts an empty job.
        QVERIFY(!WritePrinterRaw(QStringLiteral("no-such-printer"), {}));

        const qint64 before = captureSize();
        QVERIFY(WritePrinterRaw(testPrinter(), {}));
        const QByteArray every = [] {
            QByteArray b;
            for (int i = 0; i < 256; ++i)
                b.append(char(i));
            return b;
        }();
        // All 256 byte values must arrive unchanged.
        QVERIFY(WritePrinterRaw(testPrinter(), every));
        // The title is read before receivedSince, whose marker job would otherwise be the newest.
        const QString title = lastJobTitle();
        QCOMPARE(receivedSince(before), every);
        QCOMPARE(title, QStringLiteral("Open Cash Drawer..."));
    }

    void openDrawer_data()
    {
        QTest::addColumn<QString>("outMonery"); // null: the key is missing
        QTest::addColumn<QString>("port");
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<QString>("message");

        // A missing OutMonery sends the default bytes, and "300" keeps its low eight bits, 0x2C. A
        // malformed text sends nothing and fails with its message. Without a printer the call
        // sends nothing and shows nothing, yet still succeeds.
        const QString printer = testPrinter();
        QTest::newRow("default") << QString() << printer << kDrawer << "Open Cash Drawer";
        QTest::newRow("backquote")
            << "1 2`27 112" << printer << QByteArray::fromHex("1B70") << "Open Cash Drawer";
        QTest::newRow("300") << "300" << printer << QByteArray::fromHex("2C") << "Open Cash Drawer";
        QTest::newRow("malformed")
            << "27  112" << printer << QByteArray() << "Cash box control error,please Set it";
        QTest::newRow("no printer") << QString() << "" << QByteArray() << "";
    }
    void openDrawer()
    {
        REQUIRE_PRINTER();
        QFETCH(QString, outMonery);
        QFETCH(QString, port);
        QFETCH(QByteArray, sent);
        QFETCH(QString, message);

        Folder folder;
        folder.setHand({{"PrintPort", port}, {"OutMonery", outMonery}});
        ScriptedUi ui;
        ReceiptPrinter printer(ui);
        const qint64 before = captureSize();
        const Status opened = printer.OpenDrawer();
        // Success is derived from the message: only the malformed row fails.
        QCOMPARE(opened.ok(), message != QLatin1String("Cash box control error,please Set it"));
        QCOMPARE(ui.lastMessage(), message);
        QCOMPARE(receivedSince(before), sent);
    }

    void designOpensEditor()
    {
        Folder folder;
        ScriptedUi ui;
        QString editedPath;
        // Design mode opens the editor on the .html name mapped from .fr3. The handler checks that
        // the preview follows the typed source and shows the unbound band's field as written. It
        // then saves, closes and returns the editor's result.
        ui.modalHandlers.append([&](QDialog &dialog) {
            auto *editor = qobject_cast<TTemplateEditor *>(&dialog);
            if (!editor)
                return int(QDialog::Rejected);
            editedPath = editor->path();
            // Typing shows at once in the preview; Save writes the file.
            editor->sourceEdit()->setPlainText(
                QStringLiteral("<meta name=\"page-width-mm\" content=\"58\">"
                               "<!--band:frxDBDataset1--><p>[goodsname]</p><!--/band-->NEWTEXT"));
            if (!editor->preview()->toPlainText().contains(QStringLiteral("NEWTEXT")) ||
                !editor->preview()->toPlainText().contains(QStringLiteral("[goodsname]")))
                return int(QDialog::Rejected);
            editor->saveButton()->click();
            editor->closeButton()->click();
            return editor->result();
        });
        ReceiptPrinter printer(ui);
        QVERIFY(printer.PrintReceipt(ReceiptPrinter::Design, {}, QStringLiteral("Ticket80.fr3")));
        QCOMPARE(QFileInfo(editedPath).fileName(), QStringLiteral("Ticket80.html"));
        // The saved file ends with the typed text, so Save adds nothing after it.
        QVERIFY(QString::fromUtf8(readFile(folder.path("Ticket80.html"))).endsWith("NEWTEXT"));
        QVERIFY(ui.messages().isEmpty());
    }

    void editorAsksBeforeDroppingChanges()
    {
        Folder folder;
        ScriptedUi ui;
        const QByteArray original = readFile(folder.path("Ticket58.html"));
        TTemplateEditor editor(ui, folder.path("Ticket58.html"));
        QVERIFY(!editor.isModified());
        QVERIFY(editor.preview()->toPlainText().contains(QStringLiteral("STORE")));
        editor.sourceEdit()->appendPlainText(QStringLiteral("<p>MORE</p>"));
        // Cancel on close leaves the edits in place; No closes without writing, so the file keeps
        // its original bytes.
        ui.answers = {Ui::Answer::Cancel};
        editor.closeButton()->click();
        QCOMPARE(editor.result(), int(QDialog::Rejected));
        QVERIFY(editor.isModified());
        ui.answers = {Ui::Answer::No};
        editor.closeButton()->click();
        QCOMPARE(readFile(folder.path("Ticket58.html")), original);
    }

    void settingsWindow()
    {
        Folder folder;
        folder.setHand({{"PrintPort", "Front till"}, {"PagerStr", ""}});
        ScriptedUi ui;
        TFrm_xiaopiao window(ui);
        QCOMPARE(window.windowTitle(), QStringLiteral("Windows print Setting"));
        QComboBox *pager = window.templateBox();
        QVERIFY(!pager->isEditable());
        // The box lists the three templates without their backup copies and allows no free typing.
        QCOMPARE(pager->count(), 3);
        QCOMPARE(pager->itemText(0), QStringLiteral("Ticket58.html"));
        QCOMPARE(pager->itemText(2), QStringLiteral("Ticket80.html"));
        // An empty setting takes the first template and keeps it.
        QCOMPARE(window.templateName(), QStringLiteral("Ticket58.html"));
        QVERIFY(folder.iniText().contains(QStringLiteral("PagerStr=Ticket58.html")));
        // The printer box shows the PrintPort as set, even when CUPS does not know it.
        QCOMPARE(window.printerBox()->currentText(), QStringLiteral("Front till"));

        QSignalSpy chosen(&window, &TFrm_xiaopiao::templateChosen);
        pager->setCurrentIndex(2);
        // setCurrentIndex does not emit activated, so the signal is emitted by hand. Only such a
        // user choice emits templateChosen and rewrites PagerStr.
        emit pager->activated(2);
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen.first().first().toString(), QStringLiteral("Ticket80.html"));
        QVERIFY(folder.iniText().contains(QStringLiteral("PagerStr=Ticket80.html")));

        QComboBox *printers = window.printerBox();
        printers->addItem(QStringLiteral("Back office"));
        printers->setCurrentIndex(printers->count() - 1);
        emit printers->activated(printers->count() - 1);
        QVERIFY(folder.iniText().contains(QStringLiteral("PrintPort=Back office")));

        int previews = 0;
        // Replacing onPreview keeps the button from printing anything; the count shows that it was
        // called exactly once.
        window.onPreview = [&] {
            ++previews;
            return Status();
        };
        window.previewButton()->click();
        QCOMPARE(previews, 1);
        QVERIFY(ui.messages().isEmpty());

        const QStringList labels = [&] {
            QStringList texts;
            for (auto *label : window.findChildren<QLabel *>())
                texts << label->text();
            return texts;
        }();
        // The label uses the fullwidth colon U+FF1A.
        QVERIFY(labels.contains(QStringLiteral("Notice\uFF1AHere to Set Report  format")));
    }

    void settingsWindowMapsOldReport()
    {
        Folder folder;
        folder.setHand({{"PagerStr", "Ticket76.fr3"}});
        ScriptedUi ui;
        TFrm_xiaopiao window(ui);
        // An .fr3 setting is shown under its mapped .html name.
        QCOMPARE(window.templateName(), QStringLiteral("Ticket76.html"));
    }

    void restoreTemplate()
    {
        Folder folder;
        folder.setHand({{"PagerStr", "Ticket80.html"}});
        const QByteArray backup = readFile(folder.path("Ticket80bak.html"));
        QVERIFY(writeFile(folder.path("Ticket80.html"), "<p>spoilt</p>"));
        ScriptedUi ui;
        TFrm_xiaopiao window(ui);

        // Answering No leaves the spoilt file and shows the warning question.
        ui.answers = {Ui::Answer::No};
        window.restoreButton()->click();
        QCOMPARE(readFile(folder.path("Ticket80.html")), QByteArray("<p>spoilt</p>"));
        QCOMPARE(ui.shown.last().text, QStringLiteral("Are you sure want to restore authorship"));
        QCOMPARE(ui.shown.last().title, QStringLiteral("Warning"));

        // Answering Yes copies the backup over the template and reports success.
        ui.answers = {Ui::Answer::Yes};
        window.restoreButton()->click();
        QCOMPARE(readFile(folder.path("Ticket80.html")), backup);
        QCOMPARE(ui.lastMessage(), QStringLiteral("Restore is ok"));

        // Without its backup the template stays as it is and the window says why.
        QVERIFY(writeFile(folder.path("Ticket80.html"), "<p>spoilt</p>"));
        QVERIFY(QFile::remove(folder.path("Ticket80bak.html")));
        ui.shown.clear();
        ui.answers = {Ui::Answer::Yes};
        window.restoreButton()->click();
        QCOMPARE(readFile(folder.path("Ticket80.html")), QByteArray("<p>spoilt</p>"));
        QVERIFY(!ui.messages().contains(QStringLiteral("Restore is ok")));
        QVERIFY(ui.lastMessage().contains(QStringLiteral("Ticket80bak.html")));
        QCOMPARE(ui.shown.last().title, QStringLiteral("Error"));
    }
};

// Creates a QApplication, which the editor, the settings window and the preview dialog need.
QTEST_MAIN(TstReceipt)
#include "tst_receipt.moc"
