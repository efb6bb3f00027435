/*
 * Builds one small shop in a test database for each engine and opens every declared list through
 * QueryModel. It then prints the list with GridPrint and exports it with exportXlsx. The PDF is
 * read back as text through pdftotext and the workbook through XlsxReader, and both are compared
 * with what the model reports: its footer texts, its row count and each numeric cell's shown text.
 * The cases come from one static table that the data rows index by position, so the table must
 * list the same cases in the same order on every call. Two further slots check that a wide goods
 * list keeps each printed row on one line, and that LibreOffice, converting the workbook to CSV,
 * rounds amounts as the grid does.
 */
#include "backoffice/birthdays.h"
#include "backoffice/goodslist.h"
#include "backoffice/memberprices.h"
#include "backoffice/members.h"
#include "backoffice/points.h"
#include "backoffice/stock.h"
#include "backoffice/stocklevels.h"
#include "backoffice/stocktake.h"
#include "backoffice/suppliers.h"
#include "backoffice/units.h"
#include "core/goods/finder.h"
#include "core/grid/listdeclaration.h"
#include "core/grid/rowtexts.h"
#include "core/office/gridprint.h"
#include "core/tests/support/catalogue.h"
#include "core/tests/support/testdb.h"
#include "core/tests/support/verify.h"
#include "core/ui/querymodel.h"
#include "core/users.h"
#include "core/xlsx/xlsxexport.h"
#include "core/xlsx/xlsxreader.h"
#include "reports/categoryreports.h"
#include "reports/salechart.h"
#include "reports/salelinereports.h"
#include "reports/salelines.h"
#include "reports/salesummary.h"
#include "reports/shiftreports.h"
#include "reports/supplierreports.h"
#include "reports/tests/linefixture.h"
#include "reports/tests/listcases.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <algorithm>
#include <functional>

// Every list and report the program declares, opened as its grid opens it, printed to PDF and
// exported to a workbook on both engines over one small shop: what the screen can show, the print
// and the export can too, with the footer row the grid shows and the numbers in its formats.

using linefixture::march;

namespace {

// The whole of March, from march(1) to march(31), is the period for every dated case below.
ReportPeriod marchPeriod()
{
    return {march(1), march(31)};
}

// Built once, on the first call, by the immediately invoked lambda. Both printsAndExports_data and
// printsAndExports call this and rely on each index naming the same case, so the order of the
// entries is part of the contract.
const QList<ListCase> &cases()
{
    using R = SaleLineReport;
    static const QList<ListCase> all = [] {
        // Lists with a fixed statement go through declared(). Lists whose statement is built
        // separately are paired with over(list, statement). Cases that need the database, or a
        // step that can fail, are lambdas taking the QSqlDatabase and returning a Result.
        QList<ListCase> out{
            {"goods", declared(GoodsList::list())},
            {"label goods", declared(GoodsList::labelList())},
            {"units", declared(Units::list())},
            {"members", declared(Members::list())},
            {"member prices", declared(MemberPrices::list(1))},
            {"member ranking", declared(Points::rankingList())},
            {"birthdays",
             [](const QSqlDatabase &db) {
                 // The birthdays page is computed from a fixed moment, 10:00 on March 1, so the
                 // rows it selects do not depend on the day the test runs.
                 return Result<ListDeclaration>(Birthdays::pageList(
                     db, Birthdays::Page::Month, QDateTime(march(1), QTime(10, 0))));
             }},
            {"suppliers", declared(Suppliers::list())},
            {"stocktake sheets", declared(Stocktake::sheetList())},
            {"stock levels", declared(StockLevels::list())},
            {"stock ledger", declared(StockLevels::ledgerList(QStringLiteral("6902")))},
            {"stock alert", declared(StockAlert::list())},
            {"replenishment", declared(Replenishment::list())},
            {"users", declared(Users::userList())},
            {"finder goods", declared(GoodsFinder::goodsList(QStringLiteral("1")))},
            {"finder prefix", declared(GoodsFinder::prefixList(QStringLiteral("69")))},
            {"daily summary",
             over(saleSummaryList(SummaryKind::Daily),
                  saleSummaryStatement(SummaryKind::Daily, {march(15), march(15)}, {}))},
            {"monthly summary",
             over(saleSummaryList(SummaryKind::Monthly),
                  saleSummaryStatement(SummaryKind::Monthly, marchPeriod(), {}))},
            {"period summary", over(saleSummaryList(SummaryKind::Period),
                                    saleSummaryStatement(SummaryKind::Period, marchPeriod(), {}))},
            {"line viewer",
             over(saleLineList(), SaleLineQuery{marchPeriod(), {}, {}, {}, {}}.statement())},
            {"line viewer by category",
             [](const QSqlDatabase &db) -> Result<ListDeclaration> {
                 // If the rebuild fails, its status is returned as the case's failure, so the
                 // test's QVERIFY_OK on make() reports it instead of opening an empty list.
                 if (Status rebuilt = RebuildStockTables(db); !rebuilt)
                     return fail(rebuilt);
                 // The same March query as the plain line viewer, except that "101" is set in its
                 // fourth field; it is rendered by saleLineList(true), the category variant.
                 SaleLineQuery query{marchPeriod(), {}, {}, QStringLiteral("101"), {}};
                 return saleLineList(true).over(query.statement());
             }},
            {"category summary",
             [](const QSqlDatabase &db) -> Result<ListDeclaration> {
                 // The category statement is opened against the database first; a failed open is
                 // passed on through fail() rather than unwrapped.
                 auto opened = OpenCategorySummary(db, CategoryReport::Summary, marchPeriod());
                 if (!opened)
                     return fail(opened);
                 return CategoryReports::list(CategoryReport::Summary).over(opened.value());
             }},
            {"category income",
             [](const QSqlDatabase &db) -> Result<ListDeclaration> {
                 auto opened = OpenCategorySummary(db, CategoryReport::Income, marchPeriod());
                 if (!opened)
                     return fail(opened);
                 return CategoryReports::list(CategoryReport::Income).over(opened.value());
             }},
            {"category lines",
             [](const QSqlDatabase &db) -> Result<ListDeclaration> {
                 auto opened = OpenCategoryLines(db, QStringLiteral("101"), marchPeriod());
                 if (!opened)
                     return fail(opened);
                 return CategoryReports::lineList().over(opened.value());
             }},
            {"supplier purchases",
             over(SupplierReports::list(SupplierReport::Purchases),
                  SupplierReports::statement(SupplierReport::Purchases, marchPeriod()))},
            {"supplier sales",
             over(SupplierReports::list(SupplierReport::Sales),
                  SupplierReports::statement(SupplierReport::Sales, marchPeriod()))},
            {"supplier purchases of one",
             over(SupplierReports::list(SupplierReport::Purchases),
                  SupplierReports::statement(SupplierReport::Purchases, marchPeriod(), 1))},
            {"handovers",
             over(ShiftReports::handoverList(), ShiftReports::handovers(marchPeriod()))},
            {"handover lines",
             over(ShiftReports::lineList(), ShiftReports::lines({1, 11, QStringLiteral("2")}))},
            {"chart items",
             over(SaleChart::itemsList(false), SaleChart::itemsStatement(false, marchPeriod()))},
            {"chart returns",
             over(SaleChart::itemsList(true), SaleChart::itemsStatement(true, marchPeriod()))},
            {"chart days", over(SaleChart::dailyList(),
                                SaleChart::dailyStatement(QStringLiteral("6902"), marchPeriod()))},
        };
        // These six reports share one shape, a declaration's list plus its statement over March,
        // so they are added in a loop rather than written out one by one.
        const QList<std::pair<const char *, R>> lineReports{
            {"income summary", R::Income},
            {"cashier summary", R::Cashier},
            {"returns report", R::Returns},
            {"salesperson summary", R::Salesperson},
            {"payment type summary", R::PaymentType},
            {"member sales", R::MemberSales},
        };
        // Appended after the literal entries, and documentCases() after these, so indices follow
        // exactly this order.
        for (const auto &[name, report] : lineReports) {
            out << ListCase{name, over(SaleLineReports::declaration(report).list,
                                       SaleLineReports::statement(report, marchPeriod()))};
        }
        out << documentCases();
        return out;
    }();
    return all;
}

// Runs pdftotext with -layout so each table row stays on one text line, and with "-" so the text
// comes on standard output.
QString pdfText(const QString &file)
{
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, "-"});
    // If pdftotext cannot start or runs past 30 seconds, this returns an empty string, and the
    // caller's "Page 1 of" check then fails and shows it.
    if (!pdftotext.waitForFinished(30000))
        return {};
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

// The last line of the printed table: the one above the page number of the last page.
QString lastTableLine(const QString &text)
{
    // For example, with lines "a", "b", "", "Page 2 of 2", "", the backward scan stops at index 3,
    // skips the blank line at 2 and returns "b".
    const QStringList lines = text.split(u'\n');
    qsizetype at = lines.size() - 1;
    // If no line holds "Page ", this runs down to -1, the loop below never starts, and an empty
    // string is returned.
    while (at >= 0 && !lines.at(at).contains(QStringLiteral("Page ")))
        --at;
    for (--at; at >= 0; --at) {
        if (!lines.at(at).trimmed().isEmpty())
            return lines.at(at);
    }
    return {};
}

// Whether `line` holds the texts in this order, each apart from the next.
bool holdsInOrder(const QString &line, const QStringList &texts)
{
    // Each search starts where the previous match ended, so two texts never match overlapping
    // characters, and an empty list of texts holds trivially.
    qsizetype from = 0;
    for (const QString &text : texts) {
        const qsizetype at = line.indexOf(text, from);
        if (at < 0)
            return false;
        // For example, for "Total 12.00 3.50" with texts "12.00", "3.50": the first match is at 6,
        // so from becomes 11, and "3.50" is then found at 12.
        from = at + text.size();
    }
    return true;
}

} // namespace

class TstListPrints : public QObject
{
    Q_OBJECT

private slots:
    // Pairs of slots whose names end in _data supply the rows that QTest runs the matching slot
    // once for.
    void printsAndExports_data();
    void printsAndExports();
    void everyRowOnOneLine();
    // The rows come from TestDatabase::addEngineRows, which supplies the "engine" column that the
    // slot fetches.
    void spreadsheetShowsWhatTheGridShows_data() { TestDatabase::addEngineRows(); }
    void spreadsheetShowsWhatTheGridShows();
};

void TstListPrints::printsAndExports_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<int>("list");
    // One row per engine and case, named like "sqlite: goods". The row stores the case's index
    // rather than the case itself, so ListCase needs no metatype.
    for (const char *engine : {"sqlite", "postgres"}) {
        for (qsizetype i = 0; i < cases().size(); ++i) {
            QTest::addRow("%s: %s", engine, cases().at(i).name.constData())
                << QString::fromLatin1(engine) << int(i);
        }
    }
}

void TstListPrints::printsAndExports()
{
    QFETCH(QString, engine);
    QFETCH(int, list);
    // A missing pdftotext skips the row rather than failing it, since the print cannot be read
    // back without it.
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        QSKIP("pdftotext is not installed");
    TestDatabase t(engine);
    REQUIRE_DB(t);
    const QSqlDatabase db = t.db();
    // fill returns the ids of what it inserted, and handovers needs them to attach shift records
    // to those sales.
    auto ids = linefixture::fill(db);
    QVERIFY_OK(ids);
    QVERIFY_OK(linefixture::handovers(db, ids.value()));
    // A line whose value, 0.145 * 3, is 0.43499999999999994 as a double: .44 on the screen.
    QVERIFY_OK(linefixture::purchase(db, 5, "PO0004", 1, march(8), 2, "6905", "Nuts", 3, 0.145));
    // Rebuilt after every insert, including the extra purchase, so stock-derived lists see all of
    // the fixture.
    QVERIFY_OK(RebuildStockTables(db));
    auto made = cases().at(list).make(db);
    QVERIFY_OK(made);
    const ListDeclaration &declaration = made.value();

    // The screen.
    QueryModel model(db, declaration.columns);
    QVERIFY_OK(model.setStatement(declaration.statement));
    const GridColumns &columns = model.columns();
    QStringList footers;
    bool hasFooter = false;
    // Only shown columns count. hasFooter notes any declared footer, even one whose text is blank,
    // while footers keeps the non-blank texts in column order, the order holdsInOrder then expects
    // across the printed line.
    for (qsizetype c = 0; c < columns.size(); ++c) {
        if (!columns.at(c).shown())
            continue;
        hasFooter = hasFooter || columns.at(c).footer != GridColumn::Footer::None;
        if (const QString footer = model.footerText(int(c)).trimmed(); !footer.isEmpty())
            footers << footer;
    }

    // The print: every row, then the footer row as the screen shows it.
    QTemporaryDir dir;
    const QString pdf = dir.filePath("list.pdf");
    GridPrintLayout layout;
    // An empty caption falls back to "List", so the print always has a title.
    layout.title = declaration.caption.isEmpty() ? QStringLiteral("List") : declaration.caption;
    // The print and the export both take model.shownStatement(), the statement the screen shows,
    // so all three read the same rows in the same order.
    QVERIFY_OK(GridPrint(db, model.shownStatement(), columns, layout).printToPdf(pdf));
    const QString text = pdfText(pdf);
    // Finding "Page 1 of" proves that pdftotext produced text and that the page footer was
    // printed.
    QVERIFY2(text.contains(QStringLiteral("Page 1 of")), qPrintable(text));
    // Lists without a footer skip this check, since their last table line is just a data row.
    if (hasFooter) {
        const QString last = lastTableLine(text);
        QVERIFY2(holdsInOrder(last, footers),
                 qPrintable(QStringLiteral("footer %1 not in the last line \"%2\" of\n%3")
                                .arg(footers.join(QStringLiteral(" | ")), last, text)));
    }

    // The export: every row, each number a number cell shown in its column's format as the grid
    // shows it.
    const QString book = dir.filePath("list.xlsx");
    auto written = exportXlsx(db, model.shownStatement(), columns, book);
    QVERIFY_OK(written);
    // The export reports how many data rows it wrote, and that must equal the grid's row count.
    QCOMPARE(written.value(), model.totalRows());
    auto sheet = XlsxReader::readSheet(book);
    QVERIFY_OK(sheet);
    const XlsxSheet &s = sheet.value();
    // One more row than the grid has, for the header row. This is also why sheet rows are read at
    // r + 1 below.
    QCOMPARE(s.rows.size(), qsizetype(model.totalRows() + 1));
    // With the Exported selection, position c counts only exported columns, and listColumn(c) maps
    // it back to the model's column for the screen text.
    const RowFormatter exported(columns, QStringList(), RowFormatter::Columns::Exported);
    // Only the first 200 rows are compared cell by cell, which bounds the time on long lists.
    for (int r = 0; r < model.totalRows() && r < 200; ++r) {
        for (qsizetype c = 0; c < exported.size(); ++c) {
            const GridColumn &column = exported.column(c);
            // Text, masked and hidden columns are skipped; only numbers shown on screen must
            // survive as number cells.
            if (!column.isNumeric() || column.masked || !column.shown())
                continue;
            const QString cell = s.cell(r + 1, int(c));
            const QString shown = model.data(model.index(r, exported.listColumn(c))).toString();
            // A cell that is empty in both places, as a null number is, counts as a match.
            if (cell.isEmpty() && shown.isEmpty())
                continue;
            const auto number = Money::parse(cell);
            QVERIFY2(number && number->isValid(), qPrintable(cell));
            // The cell keeps its column's own format, and formatting the parsed number with that
            // format must give the grid's exact text, so any rounding difference between the two
            // fails here.
            QCOMPARE(s.format(r + 1, int(c)), column.format);
            QCOMPARE(formatAmount(*number, s.format(r + 1, int(c))), shown);
        }
    }
}

// The goods list is wider than an upright page: each row still prints on one line, its 13-digit
// barcode whole beside its name, and none is cut by a page break.
void TstListPrints::everyRowOnOneLine()
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        QSKIP("pdftotext is not installed");
    TestDatabase t(QStringLiteral("sqlite"));
    REQUIRE_DB(t);
    // 150 rows make the print run past one page, so page breaks land between rows.
    const int count = 150;
    QVERIFY_OK(CatalogueBuilder(t.db()).items(count, QStringLiteral("690123")));
    QueryModel model(t.db(), GoodsList::list().columns);
    QVERIFY_OK(model.setStatement(GoodsList::list().statement));
    QTemporaryDir dir;
    const QString pdf = dir.filePath("goods.pdf");
    GridPrintLayout layout;
    layout.title = QStringLiteral("Item list");
    QVERIFY_OK(GridPrint(t.db(), model.shownStatement(), model.columns(), layout).printToPdf(pdf));
    const QString text = pdfText(pdf);
    // pdftotext ends each page with a form feed, so more than one means at least two pages were
    // printed.
    QVERIFY2(text.count(u'\f') > 1, qPrintable(text));
    const QStringList lines = text.split(u'\n');
    for (int i = 1; i <= count; ++i) {
        // The number is zero-padded to seven digits after the six-digit prefix; for i = 42 the
        // barcode is 6901230000042, thirteen digits.
        const QString barcode = QStringLiteral("690123%1").arg(i, 7, 10, QChar(u'0'));
        // The trailing space keeps "Item 1 " from matching inside "Item 12", and the space
        // appended to the line lets a name at the very end still match.
        const QString name = QStringLiteral("Item %1 ").arg(i);
        const auto found = std::find_if(lines.cbegin(), lines.cend(), [&](const QString &line) {
            return line.contains(barcode);
        });
        QVERIFY2(found != lines.cend(), qPrintable(barcode + QStringLiteral(" in\n") + text));
        QVERIFY2((*found + u' ').contains(name), qPrintable(*found));
        // The last column of the row, on the same line.
        QVERIFY2(found->trimmed().endsWith(u'0'), qPrintable(*found));
    }
}

// LibreOffice reads the exported line report and shows each amount as the grid does, a line worth
// 0.145 * 3 as .44.
void TstListPrints::spreadsheetShowsWhatTheGridShows()
{
    // Without soffice the test is skipped, since only LibreOffice can show how the workbook's
    // formats render.
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        QSKIP("LibreOffice (soffice) is not installed; scripts/setup installs it.");
    QFETCH(QString, engine);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    const QSqlDatabase db = t.db();
    QVERIFY_OK(linefixture::fill(db));
    QVERIFY_OK(linefixture::purchase(db, 5, "PO0004", 1, march(8), 2, "6905", "Nuts", 3, 0.145));
    const ListDeclaration list = purchaseLinesOfMarch();
    QueryModel model(db, list.columns);
    QVERIFY_OK(model.setStatement(list.statement));
    QTemporaryDir dir;
    const QString book = dir.filePath("lines.xlsx");
    QVERIFY_OK(exportXlsx(db, model.shownStatement(), model.columns(), book));
    QProcess convert;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // HOME and the UserInstallation profile both point into the temporary directory, so the
    // conversion neither reads nor writes the user's own LibreOffice settings.
    environment.insert(QStringLiteral("HOME"), dir.path());
    convert.setProcessEnvironment(environment);
    // Merged channels let readAll() below carry any LibreOffice error into the failure message
    // when no CSV appears.
    convert.setProcessChannelMode(QProcess::MergedChannels);
    // The cells as shown (the ninth option), in the program's own profile for this run.
    convert.start(soffice, {"-env:UserInstallation=" +
                                QUrl::fromLocalFile(dir.filePath("profile")).toString(),
                            "--headless", "--norestore", "--nologo", "--convert-to",
                            "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true",
                            "--outdir", dir.path(), book});
    // The long four-minute limit leaves room for a headless LibreOffice starting on a fresh
    // profile.
    QVERIFY(convert.waitForFinished(240000));
    // LibreOffice names the CSV after the workbook, lines.xlsx becoming lines.csv in the --outdir
    // directory.
    QFile csv(dir.filePath("lines.csv"));
    QVERIFY2(csv.open(QIODevice::ReadOnly), qPrintable(QString::fromLocal8Bit(convert.readAll())));
    const QStringList rows = QString::fromUtf8(csv.readAll()).split(u'\n');
    // The PO0004 row is the purchase added above: 3 at 0.145.
    const auto nuts = std::find_if(rows.cbegin(), rows.cend(),
                                   [](const QString &row) { return row.contains("PO0004"); });
    QVERIFY(nuts != rows.cend());
    // Cost Price and Total as the grid shows them.
    QVERIFY2(nuts->contains(",.15,3,.44,"), qPrintable(*nuts));
}

QTEST_MAIN(TstListPrints)
#include "tst_listprints.moc"
