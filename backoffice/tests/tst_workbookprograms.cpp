// Workbooks as spreadsheet programs write them, through every import: LibreOffice Calc (from CSV,
// as .xlsx with shared texts, dates and an evaluated formula, and as old .xls) and Python's
// openpyxl (inline texts, dates, a formula with its saved value; and the same rewritten into a
// pretty-printed sheet with CRLF line ends that is not the first sheet part of the zip). Each
// import stores the same rows from each; LibreOffice reads each marked workbook back with every
// cell as it was plus the marker in Z1, and computes sums over an export that match the
// database's.

#include "backoffice/memberprices.h"
#include "backoffice/members.h"
#include "backoffice/stockdocuments.h"
#include "backoffice/stockdocumenttypes.h"
#include "backoffice/tests/catalogue.h"
#include "core/db/sql.h"
#include "core/tests/support/testdb.h"
#include "core/xlsx/goodsimport.h"
#include "core/xlsx/xlsxexport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace {

// The user number passed to the member and member-price imports.
const QString kAdmin = QStringLiteral("1");

enum class Import
{
    Goods,
    Lines,
    Members,
    Prices,
};

// The file stem of each import's CSV and workbooks, such as "goods" in goods-openpyxl.xlsx. The
// return after the switch covers values outside the enum.
QString stemOf(Import import)
{
    switch (import) {
    case Import::Goods:
        return QStringLiteral("goods");
    case Import::Lines:
        return QStringLiteral("lines");
    case Import::Members:
        return QStringLiteral("members");
    case Import::Prices:
        return QStringLiteral("prices");
    }
    return {};
}

using Rows = QList<QStringList>;

// The rows each workbook holds, as CSV texts: "=2+3" is a formula, ISO days become dates, plain
// numbers numbers. Every import gets texts in other scripts, a text with a comma, a 13-digit
// barcode and a row it skips.
Rows rowsOf(Import import)
{
    switch (import) {
    case Import::Goods:
        return {GoodsImport::titles(),
                {"6901234567890", "Green tea 绿茶", "Tea", "250g", "12.5", "19.9", "", "17.5", "18",
                 "15", "=2+3", "1", "6", "carton", "100", "5"},
                {"6902", "Rice, long", "Food", "1kg", "3", "4.25", "4", "", "", "3.8", "40", "1",
                 "", "", "", ""},
                {"", "no barcode", "", "", "", "", "", "", "", "", "", "", "", "", "", ""},
                {"B-17", "Grüner Tee", "Tea", "", "0.75", "1.5", "", "", "", "", "12.25", "2", "",
                 "", "", ""}};
    case Import::Lines:
        return {{"Barcode", "Description", "Unit", "Cost Price", "Quantity"},
                {"6901234567890", "Green tea 绿茶", "box", "12.5", "=2+3"},
                {"6902", "Rice, long", "bag", "3", "7.5"},
                {"", "", "", "", ""},
                {"B-17", "Grüner Tee", "pcs", "0.75", "12"}};
    case Import::Members:
        return {{"MemberNo.", "MemberName", "Sex", "Birthday", "HomeAddr", "Tel", "Level", "Active",
                 "Comments"},
                {"M100", "Ann Lee", "Woman", "1990-04-02", "12 High St, Leeds", "5550100", "=1+2",
                 "True", "likes tea"},
                {"M101", "李明", "Man", "1975-12-31", "", "", "1", "False", ""},
                {"", "Nobody", "", "", "", "", "", "", ""},
                {"8800", "Jürgen", "Man", "2001-02-28", "Hauptstraße 5", "5550199", "2", "True",
                 "card 8800"}};
    case Import::Prices:
        return {{"Barcode", "Description", "Unit", "Cost price", "Retail Price", "MPrice",
                 "FromDate", "ToDate", "Remark"},
                {"6901234567890", "Green tea", "box", "12.5", "19.9", "17.25", "2024-05-01",
                 "2024-05-31", "spring, tea"},
                {"6902", "", "", "", "", "=3+1", "2024-01-01", "2024-12-31", "whole year"},
                {"", "", "", "", "", "", "", "", ""},
                {"B-17", "Grüner Tee", "", "", "", "0.5", "2024-02-29", "2024-03-01", "大减价"}};
    }
    return {};
}

// A field with a comma or quote is enclosed in quotes and its own quotes doubled: Rice, long
// becomes "Rice, long".
QByteArray csvField(const QString &text)
{
    QByteArray bytes = text.toUtf8();
    if (bytes.contains(',') || bytes.contains('"'))
        bytes = '"' + bytes.replace("\"", "\"\"") + '"';
    return bytes;
}

bool writeCsv(const QString &fileName, const Rows &rows)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (const QStringList &row : rows) {
        QByteArrayList fields;
        for (const QString &cell : row)
            fields << csvField(cell);
        // Rows end in CRLF. Write errors are not checked here but collected by file.error() at the
        // end.
        file.write(fields.join(',') + "\r\n");
    }
    return file.error() == QFile::NoError;
}

// The rows of a CSV file that LibreOffice wrote, trailing empty fields dropped.
Rows readCsv(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(file.readAll());
    Rows rows;
    QStringList row;
    QString field;
    bool quoted = false;
    const auto endRow = [&] {
        row << field;
        while (!row.isEmpty() && row.last().isEmpty())
            row.removeLast();
        rows << row;
        row.clear();
        field.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (quoted) {
            if (ch == u'"' && i + 1 < text.size() && text.at(i + 1) == u'"') {
                field += u'"';
                ++i;
            } else if (ch == u'"') {
                quoted = false;
            } else {
                field += ch;
            }
        } else if (ch == u'"') {
            quoted = true;
        } else if (ch == u',') {
            row << field;
            field.clear();
        } else if (ch == u'\n') {
            endRow();
        } else if (ch != u'\r') {
            field += ch;
        }
    }
    // A file that ends in a line end leaves field and row empty here, so no extra row is added.
    if (!field.isEmpty() || !row.isEmpty())
        endRow();
    return rows;
}

// Runs a tool with HOME set to the test's folder, so it writes its settings there. Output from
// both channels is merged and passed back even on failure. Success requires a normal exit with
// code 0 within 240 seconds.
bool runTool(const QString &program, const QStringList &arguments, const QString &home,
             QString *output = nullptr)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    const bool finished = process.waitForFinished(240000);
    const QString said = QString::fromLocal8Bit(process.readAll());
    if (output)
        *output = said;
    if (!finished || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning("%s %s: %s", qPrintable(program), qPrintable(arguments.join(u' ')),
                 qPrintable(said));
        return false;
    }
    return true;
}

// A python3 that has openpyxl: the system's first, as a user-installed python may lack it.
QString pythonWithOpenpyxl()
{
    QStringList candidates{QStringLiteral("/usr/bin/python3")};
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (!onPath.isEmpty())
        candidates << onPath;
    for (const QString &python : candidates) {
        if (!QFileInfo(python).isExecutable())
            continue;
        QProcess probe;
        probe.start(python, {"-c", "import openpyxl"});
        if (probe.waitForFinished(30000) && probe.exitStatus() == QProcess::NormalExit &&
            probe.exitCode() == 0)
            return python;
    }
    return {};
}

// An empty text cell is stored as NULL or as "" by engine (the drivers bind an empty text
// apart), so both read as "".
QString normalised(const QVariant &value, bool number, bool day)
{
    // A null number or day reads as "NULL" while a null text reads as "", as expectedCell() and
    // expected() expect.
    if (value.isNull())
        return number || day ? QStringLiteral("NULL") : QString();
    // left(10) keeps the "yyyy-MM-dd" part of a date that an engine returns with a time.
    if (day)
        return value.toString().left(10);
    // 15 significant digits make 12.5 and 12.50 both "12.5" and hide an engine's rounding past
    // that.
    if (number)
        return QString::number(value.toDouble(), 'g', 15);
    return value.toString();
}

// What one import stored, a row a line, in a form alike on both engines.
QStringList stored(const QSqlDatabase &db, Import import)
{
    QString statement;
    QList<int> numbers, days;
    switch (import) {
    case Import::Goods:
        statement = QStringLiteral(
            "SELECT barcode, goodsname, guige, unit, INprice, price, Tprice, Cprice, Mprice, "
            "pifajia, number, ProKindId, beilv, unit2 FROM base_table WHERE barcode <> '0x00' "
            "ORDER BY barcode");
        numbers = {4, 5, 6, 7, 8, 9, 10, 12};
        break;
    case Import::Lines:
        statement = QStringLiteral("SELECT barcode, goodsname, unit, INprice, InNumber FROM "
                                   "InProduct_Salve ORDER BY barcode");
        numbers = {3, 4};
        break;
    case Import::Members:
        statement = QStringLiteral(
            "SELECT CtMemberNO, CtName, CtSex, CtAge, CtHomeAddr, CtTel, CtLevel, CtActivate, "
            "CtMemo FROM CtMember ORDER BY CtMemberNO");
        numbers = {6, 7};
        days = {3};
        break;
    case Import::Prices:
        statement = QStringLiteral("SELECT Barcode, Tprice, TypePrice, BeginDate, EndDate, Ctmemo "
                                   "FROM CtmemberPrice ORDER BY Barcode");
        numbers = {1, 2};
        days = {3, 4};
        break;
    }
    QStringList lines;
    auto rows = Sql::rows(db, "stored", statement);
    if (!rows.ok())
        return {rows.error()};
    for (const QVariantList &row : rows.value()) {
        QStringList texts;
        for (int c = 0; c < row.size(); ++c)
            texts << normalised(row.at(c), numbers.contains(c), days.contains(c));
        lines << texts.join(u'|');
    }
    return lines;
}

// A CSV cell as the import stores it: a formula's value, a number as a number.
QString expectedCell(const QString &text, bool number, bool emptyIsNull = true)
{
    QString value = text;
    if (value.startsWith(u'=')) {
        const QStringList terms = value.mid(1).split(u'+');
        value = QString::number(terms.at(0).toInt() + terms.at(1).toInt());
    }
    if (value.isEmpty() && emptyIsNull)
        return QStringLiteral("NULL");
    if (number)
        return QString::number(value.toDouble(), 'g', 15);
    return value;
}

// What each import must store from rowsOf(), in stored()'s form.
QStringList expected(Import import)
{
    QList<QStringList> lines;
    const Rows rows = rowsOf(import);
    for (qsizetype r = 1; r < rows.size(); ++r) {
        const QStringList &row = rows.at(r);
        if (row.at(0).isEmpty())
            continue;
        QStringList texts;
        switch (import) {
        case Import::Goods:
            for (int c = 0; c < 14; ++c) {
                // Columns 4 to 10 and 12 are the goods numbers, the same indexes as stored()'s
                // numbers list for Goods.
                const bool number = (c >= 4 && c <= 10) || c == 12;
                texts << (number ? expectedCell(row.at(c), true) : row.at(c));
            }
            break;
        case Import::Lines:
            texts << row.at(0) << row.at(1) << row.at(2) << expectedCell(row.at(3), true)
                  << expectedCell(row.at(4), true);
            break;
        case Import::Members:
            texts << row.at(0) << row.at(1) << row.at(2) << row.at(3) << row.at(4) << row.at(5)
                  << expectedCell(row.at(6), true)
                  << (row.at(7) == QLatin1String("True") ? "1" : "0") << row.at(8);
            break;
        case Import::Prices:
            // The "1" is the price type that runImport() passes as the last argument to
            // MemberPrices::importWorkbook.
            texts << row.at(0) << expectedCell(row.at(5), true) << "1" << row.at(6) << row.at(7)
                  << row.at(8);
            break;
        }
        lines << texts;
    }
    std::sort(lines.begin(), lines.end(),
              [](const QStringList &a, const QStringList &b) { return a.at(0) < b.at(0); });
    QStringList joined;
    for (const QStringList &line : lines)
        joined << line.join(u'|');
    return joined;
}

// The variants of each import's workbook, by the suffix of their file names.
const QStringList &variants()
{
    // Each import has four workbooks named <stem>-<variant>. initTestCase() writes the two
    // libreoffice ones, and the openpyxl script writes the others.
    static const QStringList names{"libreoffice.xlsx", "openpyxl.xlsx", "rewritten.xlsx",
                                   "libreoffice.xls"};
    return names;
}

} // namespace

class TstWorkbookPrograms : public QObject
{
    Q_OBJECT

    QTemporaryDir m_work;
    QString m_soffice;
    QString m_python;
    // Tests copy from here into their own folders, so the workbooks are never changed.
    QString m_books; // every import's workbooks, as the programs wrote them

    // LibreOffice converts `files` into `outDir`; one profile for the whole run, in the test's
    // own folder, so that runs side by side never share one.
    bool convert(const QString &format, const QStringList &files, const QString &outDir,
                 const QString &inFilter = {})
    {
        QStringList arguments{"-env:UserInstallation=" +
                                  QUrl::fromLocalFile(m_work.filePath("profile")).toString(),
                              "--headless", "--norestore", "--nologo"};
        // An input filter is given only for the CSV sources, so LibreOffice reads them with the
        // stated options.
        if (!inFilter.isEmpty())
            arguments << "--infilter=" + inFilter;
        arguments << "--convert-to" << format << "--outdir" << outDir << files;
        if (!runTool(m_soffice, arguments, m_work.path()))
            return false;
        // soffice can exit with code 0 and write nothing, so each expected output is checked. The
        // extension is the part of format before ':', so "xls:MS Excel 97" looks for goods.xls.
        for (const QString &file : files) {
            const QString made = QDir(outDir).filePath(QFileInfo(file).completeBaseName() + '.' +
                                                       format.section(u':', 0, 0));
            if (!QFileInfo::exists(made)) {
                qWarning("LibreOffice wrote no %s", qPrintable(made));
                return false;
            }
        }
        return true;
    }

    // The CSV of each file in LibreOffice's reading: the values themselves, not as shown.
    bool toCsv(const QStringList &files, const QString &outDir)
    {
        return convert(QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,"
                                      "false,false"),
                       files, outDir);
    }

    // For Goods and "openpyxl.xlsx" this gives the books folder's goods-openpyxl.xlsx.
    QString book(Import import, const QString &variant) const
    {
        return QDir(m_books).filePath(stemOf(import) + '-' + variant);
    }

    // The import run on `file`; its error, or "" when it stored its rows.
    static QString runImport(const QSqlDatabase &db, Import import, const QString &file)
    {
        switch (import) {
        case Import::Goods: {
            auto r = GoodsImport::importFile(db, file);
            return r.ok() ? QString() : r.error();
        }
        case Import::Lines: {
            // Document lines must refer to existing items, so the three barcodes in rowsOf(Lines)
            // are created first.
            for (const char *code : {"6901234567890", "6902", "B-17"})
                if (!catalogue::item(db, code))
                    return QStringLiteral("no item %1").arg(code);
            // A fresh document of type 1 receives each import of lines.
            auto doc = StockDocuments::create(db, 1, QDate(2026, 3, 1));
            if (!doc.ok())
                return doc.error();
            auto r = StockDocuments::importFile(db, doc.value().id, file);
            return r.ok() ? QString() : r.error();
        }
        case Import::Members: {
            auto r = Members::importWorkbook(db, kAdmin, file);
            return r.ok() ? QString() : r.error();
        }
        case Import::Prices: {
            auto r = MemberPrices::importWorkbook(db, kAdmin, file, 1);
            return r.ok() ? QString() : r.error();
        }
        }
        return QStringLiteral("no such import");
    }

private slots:
    // Skips the whole class when soffice or an openpyxl python is missing. The openpyxl script
    // writes its workbooks from each CSV, and LibreOffice then converts every CSV, formulas.csv
    // included, to .xlsx and .xls under <stem>-libreoffice names.
    void initTestCase()
    {
        m_soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        if (m_soffice.isEmpty())
            QSKIP("LibreOffice (soffice) is not installed; scripts/setup installs it.");
        m_python = pythonWithOpenpyxl();
        if (m_python.isEmpty())
            QSKIP("python3-openpyxl is not installed; scripts/setup installs it.");
        QVERIFY(m_work.isValid());
        m_books = m_work.filePath("books");
        const QString csvDir = m_work.filePath("csv");
        QVERIFY(QDir().mkpath(m_books) && QDir().mkpath(csvDir));
        QStringList csvs;
        for (const Import import :
             {Import::Goods, Import::Lines, Import::Members, Import::Prices}) {
            const QString csv = QDir(csvDir).filePath(stemOf(import) + ".csv");
            QVERIFY(writeCsv(csv, rowsOf(import)));
            csvs << csv;
            QVERIFY(runTool(m_python,
                            {QFINDTESTDATA("openpyxlbooks.py"), csv, m_books, stemOf(import)},
                            m_work.path()));
        }
        // Comma-separated, UTF-8, from row 1, English (USA) numbers and dates, formulas
        // evaluated.
        const QString csvFilter =
            QStringLiteral("CSV:44,34,76,1,,1033,false,true,false,false,false,-1,true");
        const QString made = m_work.filePath("made");
        QVERIFY(QDir().mkpath(made));
        // Formulas whose saved values are an error, a truth value and numbers (LibreOffice keeps
        // no text result in an .xls).
        const QString formulas = QDir(csvDir).filePath("formulas.csv");
        QVERIFY(writeCsv(formulas,
                         {{"Error", "Truth", "Sum", "Quarter"}, {"=1/0", "=1=1", "=2+3", "=1/4"}}));
        csvs << formulas;
        QVERIFY(convert(QStringLiteral("xlsx"), csvs, made, csvFilter));
        QVERIFY(convert(QStringLiteral("xls:MS Excel 97"), csvs, made, csvFilter));
        for (const QString &csv : csvs) {
            const QString stem = QFileInfo(csv).completeBaseName();
            // LibreOffice names its output after the source, so each file is renamed into the
            // books folder under its variant's suffix.
            for (const QString &suffix : {QStringLiteral("xlsx"), QStringLiteral("xls")})
                QVERIFY(QFile::rename(QDir(made).filePath(stem + '.' + suffix),
                                      QDir(m_books).filePath(stem + "-libreoffice." + suffix)));
        }
    }

    void everyProgramsRowsStored_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("import");
        for (const QString &engine : TestDatabase::engines())
            for (const Import import :
                 {Import::Goods, Import::Lines, Import::Members, Import::Prices})
                QTest::newRow(qPrintable(engine + ' ' + stemOf(import))) << engine << int(import);
    }
    void everyProgramsRowsStored()
    {
        QFETCH(QString, engine);
        QFETCH(int, import);
        const auto kind = Import(import);
        const QStringList want = expected(kind);
        // Three rows each import must store, with the title row and the skipped row left out.
        QCOMPARE(want.size(), 3);
        for (const QString &variant : variants()) {
            // A fresh database for each workbook, so each variant's rows are compared on their
            // own.
            TestDatabase t(engine);
            REQUIRE_DB(t);
            QTemporaryDir dir;
            // The copy keeps the book's file name in its own folder, where the import may write a
            // marked copy.
            const QString file = dir.filePath(QFileInfo(book(kind, variant)).fileName());
            QVERIFY(QFile::copy(book(kind, variant), file));
            const QString error = runImport(t.db(), kind, file);
            const bool old = variant.endsWith(QLatin1String(".xls"));
            // Members and prices mark the workbook they read, which an .xls cannot hold. The copy
            // is left in place.
            if (old && (kind == Import::Members || kind == Import::Prices)) {
                // The marker cannot be written into an old workbook: refused, nothing stored.
                QVERIFY2(error.contains(QLatin1String("save it as an .xlsx workbook")),
                         qPrintable(error));
                QCOMPARE(stored(t.db(), kind), QStringList());
                QVERIFY(QFile::exists(file));
                continue;
            }
            QVERIFY2(error.isEmpty(), qPrintable(variant + ": " + error));
            const QStringList got = stored(t.db(), kind);
            if (got != want)
                qWarning("%s stored:\n%s", qPrintable(variant), qPrintable(got.join(u'\n')));
            QCOMPARE(got, want);
        }
    }

    // FreeXL reads a formula cell of an .xls as empty; its saved value is read all the same, as
    // from the same workbook saved as .xlsx.
    void oldWorkbookFormulasRead()
    {
        // Row 1 is the value row under the titles. A read error comes back as the only text, so
        // the comparison fails showing it.
        const auto cells = [](const QString &file) {
            auto sheet = XlsxReader::readSheet(file, 0, SheetRows::OldFormat::Read);
            return sheet.ok() ? sheet.value().rows.value(1).texts() : QStringList{sheet.error()};
        };
        const QString stem = QDir(m_books).filePath("formulas-libreoffice.");
        const QStringList xls = cells(stem + "xls");
        QCOMPARE(xls, cells(stem + "xlsx"));
        // "=1/0" saves #DIV/0!, "=1=1" saves 1, "=2+3" saves 5 and "=1/4" saves 0.25.
        QCOMPARE(xls, (QStringList{"#DIV/0!", "1", "5", "0.25"}));
    }

    void markedWorkbooksReadBackWhole()
    {
        const QString before = m_work.filePath("before");
        const QString after = m_work.filePath("after");
        QVERIFY(QDir().mkpath(before) && QDir().mkpath(after));
        QStringList originals, marked;
        // Only members and prices mark their workbook, and only the .xlsx variants can be marked.
        for (const Import import : {Import::Members, Import::Prices}) {
            for (const QString &variant : variants()) {
                if (variant.endsWith(QLatin1String(".xls")))
                    continue;
                TestDatabase t(QStringLiteral("sqlite"));
                REQUIRE_DB(t);
                const QString name = QFileInfo(book(import, variant)).fileName();
                const QString file = QDir(after).filePath(name);
                QVERIFY(QFile::copy(book(import, variant), file));
                const QString error = runImport(t.db(), import, file);
                QVERIFY2(error.isEmpty(), qPrintable(name + ": " + error));
                // A successful import leaves the marked copy beside the file, named with the
                // "Imported-" prefix.
                const QString imported = QDir(after).filePath("Imported-" + name);
                QVERIFY(QFileInfo::exists(imported));
                originals << book(import, variant);
                marked << imported;
            }
        }
        QVERIFY(toCsv(originals, before));
        QVERIFY(toCsv(marked, after));
        for (qsizetype i = 0; i < originals.size(); ++i) {
            const QString csv = QFileInfo(originals.at(i)).completeBaseName() + ".csv";
            const Rows was = readCsv(QDir(before).filePath(csv));
            Rows is = readCsv(QDir(after).filePath("Imported-" + csv));
            // Five rows: the titles and four rows, including the skipped one, which reads back as
            // an empty row.
            QCOMPARE(was.size(), 5);
            QCOMPARE(is.size(), was.size());
            // Z is the 26th column, so the marker in Z1 makes the first row 26 fields long.
            QCOMPARE(is.first().size(), 26);
            QCOMPARE(is.first().last(), QStringLiteral("A123456"));
            is.first().removeLast();
            // After the marker is removed, the empty cells between the last title and Z are cut as
            // well, so the row matches the original's.
            while (!is.first().isEmpty() && is.first().last().isEmpty())
                is.first().removeLast();
            QCOMPARE(is, was);
        }
    }

    // A document's lines exported, a SUM put under the quantities and the totals by openpyxl, and
    // LibreOffice computes them: number cells, so the sums are the database's.
    void exportSumsInLibreOffice_data() { TestDatabase::addEngineRows(); }
    // Exports 200 lines of one document to .xlsx and has openpyxl put SUM formulas under two
    // columns. LibreOffice then computes them and converts the result to CSV, and both sums must
    // match SQL sums over the stored lines. A sum that LibreOffice cannot compute, because a cell
    // was written as text, would fail the check.
    void exportSumsInLibreOffice()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        auto doc = StockDocuments::create(t.db(), 1, QDate(2026, 3, 1));
        QVERIFY2(doc.ok(), qPrintable(doc.error()));
        const int lines = 200;
        for (int i = 0; i < lines; ++i) {
            // Barcodes run 690000 to 690199: i = 7 gives "690007".
            const QString code = QStringLiteral("69%1").arg(i, 4, 10, QLatin1Char('0'));
            QVERIFY(catalogue::item(t.db(), code));
            DocumentLine line;
            line.barcode = code;
            // Prices cycle through nine values from 0.25 and quantities through seven from 1, so
            // the sums mix fractions.
            line.INprice = QString::number(0.25 + (i % 9) * 1.1);
            line.InNumber = QString::number(1 + (i % 7) * 0.5);
            const Status saved = StockDocuments::saveLine(t.db(), doc.value().id, line);
            QVERIFY2(saved.ok(), qPrintable(saved.error()));
        }
        QTemporaryDir dir;
        const QString file = dir.filePath("lines.xlsx");
        const GridColumns columns = StockDocuments::lineList(*stockDocumentType(1)).columns;
        auto written = exportXlsx(t.db(), StockDocuments::lines(doc.value().id), columns, file);
        QVERIFY2(written.ok(), qPrintable(written.error()));
        QCOMPARE(written.value(), qlonglong(lines));
        auto sheet = XlsxReader::readSheet(file);
        QVERIFY2(sheet.ok(), qPrintable(sheet.error()));
        const QStringList titles = sheet.value().rowTexts(0);
        const int quantity = int(titles.indexOf(QStringLiteral("Quantity")));
        const int total = int(titles.indexOf(QStringLiteral("Total")));
        QVERIFY(quantity >= 0 && total >= 0);

        const QString sums = dir.filePath("sums.xlsx");
        // Titles sit in row 1 and lines in rows 2 to 201, so the sums go in row 202. A quantity in
        // column E gets =SUM(E2:E201).
        const QString sumRow = QString::number(lines + 2);
        const auto sumOf = [&](int column) {
            const QString letter = xlsxColumnName(column);
            return QStringLiteral("s['%1%2'] = '=SUM(%1%3:%1%4)'; ")
                .arg(letter, sumRow, QStringLiteral("2"), QString::number(lines + 1));
        };
        QVERIFY(runTool(m_python,
                        {"-c",
                         "import openpyxl, sys; b = openpyxl.load_workbook(sys.argv[1]); "
                         "s = b.active; " +
                             sumOf(quantity) + sumOf(total) + "b.save(sys.argv[2])",
                         file, sums},
                        m_work.path()));
        QVERIFY(toCsv({sums}, dir.path()));
        const Rows rows = readCsv(dir.filePath("sums.csv"));
        // The titles, the 200 lines and the sum row.
        QCOMPARE(rows.size(), lines + 2);
        const QStringList &last = rows.last();
        QVERIFY(last.size() > qMax(quantity, total));

        const auto dbSum = [&](const char *expression) {
            return Sql::scalar(t.db(), "sum",
                               QStringLiteral("SELECT sum(%1) FROM InProduct_Salve WHERE InPid = "
                                              ":id")
                                   .arg(QLatin1String(expression)),
                               {{":id", doc.value().id}})
                ->toDouble();
        };
        const double quantities = dbSum("InNumber");
        const double totals = dbSum("INprice * InNumber");
        QVERIFY(quantities > 0 && totals > 0);
        bool ok = false;
        // ok requires the sum cell to read as a number, and 1e-6 allows for floating-point
        // rounding in the two sums.
        QVERIFY2(std::fabs(last.at(quantity).toDouble(&ok) - quantities) < 1e-6 && ok,
                 qPrintable(last.at(quantity)));
        QVERIFY2(std::fabs(last.at(total).toDouble(&ok) - totals) < 1e-6 && ok,
                 qPrintable(last.at(total)));
    }
};

QTEST_GUILESS_MAIN(TstWorkbookPrograms)
#include "tst_workbookprograms.moc"
