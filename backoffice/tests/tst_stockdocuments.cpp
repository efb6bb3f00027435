/*
 * Tests stock documents: numbering per kind, how heads count toward stock, retrying a number that
 * is already taken, deleting a document, the rules for line numbers and text lengths, workbook
 * import, saving a head, listing, the line report, masked export, item lookup and the line
 * editor's derived amount, and a failed supplier save. Most tests get one data row per database
 * engine from TestDatabase, build a fresh TestDatabase, stop through REQUIRE_DB when it is not
 * ready, and create a head with StockDocuments::create before adding lines. The helpers in the
 * anonymous namespace write workbooks, read stock after a rebuild and count a document's lines.
 */
#include "backoffice/stock.h"
#include "backoffice/stockdocuments.h"
#include "backoffice/suppliers.h"
#include "backoffice/tests/catalogue.h"
#include "core/helpers.h"
#include "core/tests/support/catalogue.h"
#include "core/tests/support/records.h"
#include "core/tests/support/testdb.h"
#include "core/tests/support/verify.h"
#include "core/tests/support/workbookfiles.h"
#include "core/xlsx/xlsxexport.h"
#include "core/xlsx/xlsxreader.h"

#include <QTemporaryDir>
#include <QTest>

#include <xlsxwriter.h>

namespace {

using Cells = QList<QStringList>;

// A workbook of text cells, the first row its head; a cell "=n:12.5" is written as a number.
bool writeWorkbook(const QString &path, const Cells &rows)
{
    // The path is passed in local 8-bit encoding, and a null book means the file could not be
    // opened, so the helper reports false.
    lxw_workbook *book = workbook_new(path.toLocal8Bit().constData());
    if (!book)
        return false;
    // A null name gives the worksheet libxlsxwriter's default name.
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows.at(r).size(); ++c) {
            const QString cell = rows.at(r).at(c);
            if (cell.startsWith(QLatin1String("=n:")))
                worksheet_write_number(sheet, lxw_row_t(r), lxw_col_t(c), cell.mid(3).toDouble(),
                                       nullptr);
            else
                worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), cell.toUtf8().constData(),
                                       nullptr);
        }
    }
    // The workbook is written to disk only when it is closed, so only LXW_NO_ERROR from the close
    // counts as success.
    return workbook_close(book) == LXW_NO_ERROR;
}

// The head row the importer expects, in this exact case; the lower-case head case shows that
// "quantity" does not match "Quantity".
const QStringList kHead{"Barcode", "Description", "Unit", "Cost Price", "Quantity"};

// Reads the quantity that RebuildStockTables left in tmp2 for one barcode. A missing row or a
// failed query falls back to an invalid QVariant, which reads as 0.0.
double stockOf(const QSqlDatabase &db, const QString &barcode)
{
    return Sql::scalar(db, "stock of", "SELECT Qty FROM tmp2 WHERE barcode = :b", {{":b", barcode}})
        .valueOr(QVariant())
        .toDouble();
}

// Counts the lines stored for one head; a line belongs to a head through InPid, the head's id.
int lineCount(const QSqlDatabase &db, qlonglong id)
{
    return catalogue::count(db, "SELECT COUNT(*) FROM InProduct_Salve WHERE InPid = :id",
                            {{":id", id}});
}

// Price and quantity stay as typed text, so each test can feed strings the validators must accept
// or refuse. The name is "Item " plus the barcode, the unit is "pcs", the price defaults to "1"
// and the id keeps its default.
DocumentLine line(const QString &barcode, const QString &quantity, const QString &price = "1")
{
    DocumentLine l;
    l.barcode = barcode;
    l.goodsname = "Item " + barcode;
    l.unit = "pcs";
    l.INprice = price;
    l.InNumber = quantity;
    return l;
}

} // namespace

class TstStockDocuments : public QObject
{
    Q_OBJECT

private slots:
    // One data row per engine; the test reads it as the "engine" column.
    void firstNumberOfAKind_data() { TestDatabase::addEngineRows(); }
    void firstNumberOfAKind()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        // Each kind has its own prefix and its own counter, padded to four digits: two kind-6
        // heads on the same day get WS0001 and WS0002, while kind 3 starts again at SS0001.
        const QDate day(2026, 3, 1);
        auto first = StockDocuments::create(t.db(), 6, day);
        QVERIFY_OK(first);
        QCOMPARE(first.value().number, QStringLiteral("WS0001"));
        auto second = StockDocuments::create(t.db(), 6, day);
        QVERIFY_OK(second);
        QCOMPARE(second.value().number, QStringLiteral("WS0002"));
        auto other = StockDocuments::create(t.db(), 3, day);
        QVERIFY_OK(other);
        QCOMPARE(other.value().number, QStringLiteral("SS0001"));
        // The stored head returns the number, kind and date given to create, and an id that does
        // not exist gives NotFound rather than an empty head.
        auto stored = StockDocuments::header(t.db(), second.value().id);
        QVERIFY_OK(stored);
        QCOMPARE(stored.value().number, QStringLiteral("WS0002"));
        QCOMPARE(stored.value().type, 6);
        QCOMPARE(stored.value().date, day);
        QCOMPARE(StockDocuments::header(t.db(), second.value().id + 100).kind(),
                 ErrorKind::NotFound);
        // Kind 2 has no editor: nothing makes one here.
        QVERIFY(!StockDocuments::create(t.db(), 2, day).ok());
    }

    void newDocumentCountsInStock_data() { TestDatabase::addEngineRows(); }
    void newDocumentCountsInStock()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        // catalogue::item returns the new item's id, and a nonzero id counts as success. Setting
        // base_table.number to 10 gives the rebuild its starting stock.
        QVERIFY(catalogue::item(t.db(), "6901"));
        QVERIFY_OK(
            Sql::run(t.db(), "base", "UPDATE base_table SET number = 10 WHERE barcode = '6901'"));
        // A database whose column lost its default still gets the sign from the writer.
        if (engine == QLatin1String("postgres"))
            QVERIFY_OK(Sql::run(t.db(), "nodefault",
                                "ALTER TABLE InProduct ALTER COLUMN Out_Sign DROP DEFAULT"));
        // A purchase (kind 1) of 5 and a scrap (kind 3) of 2. Both heads carry Out_Sign '*' even
        // on PostgreSQL, where the column default was dropped, and the rebuild gives 10 + 5 - 2 =
        // 13.
        auto purchase = StockDocuments::create(t.db(), 1, QDate(2026, 3, 1));
        QVERIFY_OK(purchase);
        DocumentLine in = line("6901", "5");
        QVERIFY_OK(StockDocuments::saveLine(t.db(), purchase.value().id, in));
        auto scrap = StockDocuments::create(t.db(), 3, QDate(2026, 3, 1));
        QVERIFY_OK(scrap);
        DocumentLine out = line("6901", "2");
        QVERIFY_OK(StockDocuments::saveLine(t.db(), scrap.value().id, out));
        QCOMPARE(catalogue::count(t.db(), "SELECT COUNT(*) FROM InProduct WHERE Out_Sign = '*'"),
                 2);
        QVERIFY_OK(RebuildStockTables(t.db()));
        QCOMPARE(stockOf(t.db(), "6901"), 13.0);

        // Once the scrap head's Out_Sign is 'x', the rebuild leaves it out and the stock goes back
        // to 10 + 5 = 15.
        QVERIFY_OK(Sql::run(t.db(), "unsign",
                            "UPDATE InProduct SET Out_Sign = 'x' WHERE Inpid = :id",
                            {{":id", scrap.value().id}}));
        QVERIFY_OK(RebuildStockTables(t.db()));
        QCOMPARE(stockOf(t.db(), "6901"), 15.0);
    }

    void takenNumberIsDrawnAgain_data() { TestDatabase::addEngineRows(); }
    void takenNumberIsDrawnAgain()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        // The first kind-1 head takes PO0001, so a later draw of that number clashes with a stored
        // head.
        auto first = StockDocuments::create(t.db(), 1, QDate(2026, 3, 1));
        QVERIFY_OK(first);
        // Another terminal stored PO0001 between this one's read of the highest number and its
        // insert: the first draw gives the taken number again.
        int draws = 0;
        // A NumberSource gets the connection and the prefix and returns Result<QString>. This one
        // returns the taken PO0001 on its first call and NextInProductSn's answer after that.
        const StockDocuments::NumberSource stale = [&draws](const QSqlDatabase &db,
                                                            const QString &prefix) {
            return ++draws == 1 ? Result<QString>(QStringLiteral("PO0001"))
                                : NextInProductSn(db, prefix);
        };
        // create has to detect the clash and draw again: two draws, number PO0002, and only two
        // heads in the table, so the refused insert left no row behind.
        auto second = StockDocuments::create(t.db(), 1, QDate(2026, 3, 2), stale);
        QVERIFY_OK(second);
        QCOMPARE(draws, 2);
        QCOMPARE(second.value().number, QStringLiteral("PO0002"));
        QCOMPARE(catalogue::count(t.db(), "SELECT COUNT(*) FROM InProduct"), 2);
        // The index holds a number once per kind; another kind may use the same text.
        QVERIFY(
            !Sql::run(t.db(), "dup", "INSERT INTO InProduct (Pan_sn, Jinhuo) VALUES ('PO0001', 1)")
                 .ok());
        QVERIFY_OK(Sql::run(t.db(), "other",
                            "INSERT INTO InProduct (Pan_sn, Jinhuo) VALUES ('PO0001', 3)"));
    }

    void deleteTakesLinesAndHeadTogether_data() { TestDatabase::addEngineRows(); }
    void deleteTakesLinesAndHeadTogether()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        QVERIFY(catalogue::item(t.db(), "6901"));
        // A kind-5 head with two lines, so a partial delete would show up as one count changing
        // without the other.
        auto doc = StockDocuments::create(t.db(), 5, QDate(2026, 3, 1));
        QVERIFY_OK(doc);
        const qlonglong id = doc.value().id;
        for (const char *qty : {"1", "2"}) {
            DocumentLine l = line("6901", qty);
            QVERIFY_OK(StockDocuments::saveLine(t.db(), id, l));
        }
        // The head's delete fails after the lines were deleted.
        QVERIFY(catalogue::refuse(t.db(), engine, "InProduct", "DELETE"));
        QVERIFY(!StockDocuments::remove(t.db(), id).ok());
        QCOMPARE(lineCount(t.db(), id), 2);
        QCOMPARE(catalogue::count(t.db(), "SELECT COUNT(*) FROM InProduct WHERE Inpid = :id",
                                  {{":id", id}}),
                 1);
        // On SQLite a trigger is dropped by name alone; PostgreSQL also needs the table it sits
        // on.
        QVERIFY_OK(Sql::run(t.db(), "unrefuse",
                            engine == QLatin1String("sqlite")
                                ? "DROP TRIGGER refuse_InProduct"
                                : "DROP TRIGGER refuse_InProduct ON InProduct"));
        // With the trigger gone the same call takes both lines and the head, leaving no head at
        // all.
        QVERIFY_OK(StockDocuments::remove(t.db(), id));
        QCOMPARE(lineCount(t.db(), id), 0);
        QCOMPARE(catalogue::count(t.db(), "SELECT COUNT(*) FROM InProduct"), 0);
    }

    void lineQuantityMustBeAboveZero_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<bool>("stored");
        // Only "2.5" is stored. Zero, a negative number, a text with two points and an empty text
        // are each refused with quantityError, and no line is written.
        QTest::newRow("positive") << "2.5" << true;
        QTest::newRow("zero") << "0" << false;
        QTest::newRow("negative") << "-1" << false;
        QTest::newRow("two points") << "1..2" << false;
        QTest::newRow("empty") << "" << false;
    }
    void lineQuantityMustBeAboveZero()
    {
        QFETCH(QString, quantity);
        QFETCH(bool, stored);
        // Runs on SQLite only, since the rule is checked before anything is written.
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        auto doc = StockDocuments::create(t.db(), 5, QDate(2026, 3, 1));
        QVERIFY_OK(doc);
        DocumentLine l = line("6901", quantity);
        const Status saved = StockDocuments::saveLine(t.db(), doc.value().id, l);
        QCOMPARE(saved.ok(), stored);
        QCOMPARE(lineCount(t.db(), doc.value().id), stored ? 1 : 0);
        if (!stored)
            QCOMPARE(saved.error(), StockDocumentTexts::quantityError());
    }

    // Every line takes its numbers by one rule, whichever way they come: plain decimals with
    // ".", and a line amount the money range holds to the cent.
    void lineNumbersFollowOneRule_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("error");
        // Each case runs on every engine, and the row name is the engine followed by the case. An
        // empty error means the line must be stored on every path.
        for (const QString &engine : TestDatabase::engines()) {
            const QByteArray e = engine.toLatin1();
            QTest::newRow(e + " plain") << engine << "2.00"
                                        << "1000" << QString();
            QTest::newRow(e + " exponent quantity") << engine << "2.00"
                                                    << "1e3" << StockDocumentTexts::quantityError();
            QTest::newRow(e + " exponent price") << engine << "2e0"
                                                 << "3"
                                                 << "The price 2e0 is not a number.";
            // 1 × 9000000000000 = 9e12 is inside the money range, 2.00 × 9000000000000 = 1.8e13 is
            // not, and 100 × 690123456789 = 69012345678900 is refused too, so the limit lies
            // between 9e12 and 1.8e13.
            QTest::newRow(e + " amount at the limit") << engine << "1"
                                                      << "9000000000000" << QString();
            QTest::newRow(e + " amount past the range")
                << engine << "2.00"
                << "9000000000000" << StockDocumentTexts::amountTooLarge("2.00", "9000000000000");
            QTest::newRow(e + " twelve-digit code as quantity")
                << engine << "100"
                << "690123456789" << StockDocumentTexts::amountTooLarge("100", "690123456789");
        }
    }
    void lineNumbersFollowOneRule()
    {
        QFETCH(QString, engine);
        QFETCH(QString, price);
        QFETCH(QString, quantity);
        QFETCH(QString, error);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        QVERIFY(catalogue::item(t.db(), "6901"));
        auto doc = StockDocuments::create(t.db(), 1, QDate(2026, 3, 1));
        QVERIFY_OK(doc);
        // Saved as typed in the grid or the quantity dialog.
        DocumentLine l = line("6901", quantity, price);
        const Status saved = StockDocuments::saveLine(t.db(), doc.value().id, l);
        // A success is mapped to an empty text, so a single compare checks both the outcome and
        // the exact message.
        QCOMPARE(saved.ok() ? QString() : saved.error(), error);
        QCOMPARE(lineCount(t.db(), doc.value().id), error.isEmpty() ? 1 : 0);
        // Posted from the grid's row.
        DocumentLineEditor editor(t.db(), doc.value().id);
        QVERIFY(editor.insert().ok());
        DocumentLine typed = line("6901", quantity, price);
        const QVariantMap values = DocumentLineEditor::valuesOf(typed);
        for (auto it = values.constBegin(); it != values.constEnd(); ++it)
            editor.setValue(it.key(), it.value());
        // post must fail exactly when saveLine failed, but its message is compared only for
        // quantity errors.
        const auto posted = editor.post();
        QCOMPARE(posted.ok(), error.isEmpty());
        // A new row whose quantity is no number is dropped as an empty one.
        if (error.startsWith("The quantity"))
            QCOMPARE(posted.error(), error);
        // On success this head has two lines, one from saveLine and one from post; on failure
        // neither path wrote one.
        QCOMPARE(lineCount(t.db(), doc.value().id), error.isEmpty() ? 2 : 0);
        // Imported from a workbook, as text cells.
        auto other = StockDocuments::create(t.db(), 1, QDate(2026, 3, 2));
        QVERIFY_OK(other);
        QTemporaryDir dir;
        const QString path = dir.filePath("lines.xlsx");
        // No cell carries "=n:", so price and quantity reach the importer as text, just as they
        // were typed.
        QVERIFY(writeWorkbook(path, Cells{kHead, {"6901", "Tea", "pcs", price, quantity}}));
        auto imported = StockDocuments::importFile(t.db(), other.value().id, path);
        QCOMPARE(imported.ok(), error.isEmpty());
        QCOMPARE(lineCount(t.db(), other.value().id), error.isEmpty() ? 1 : 0);
        // Row 1 is the head row, so the single data row is reported as "Row 2:".
        if (!error.isEmpty())
            QVERIFY2(imported.error().contains("Row 2:"), qPrintable(imported.error()));
    }

    void importChecksEveryRowFirst_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<Cells>("rows");
        QTest::addColumn<int>("added");
        QTest::addColumn<QString>("error");
        for (const QString &engine : TestDatabase::engines()) {
            const QByteArray e = engine.toLatin1();
            // The row with an empty barcode is skipped rather than refused, numeric and text cells
            // are both read, and two lines are added.
            QTest::newRow(e + " good") << engine
                                       << Cells{kHead,
                                                {"6901", "Tea", "pcs", "=n:1.5", "=n:4"},
                                                {"", "skipped", "", "", ""},
                                                {"6902", "Rice", "bag", "2", "3"}}
                                       << 2 << QString();
            // Row 2 is valid, but the unknown barcode in row 3 refuses the whole sheet, so no row
            // is stored.
            QTest::newRow(e + " unknown barcode") << engine
                                                  << Cells{kHead,
                                                           {"6901", "Tea", "pcs", "=n:1.5", "=n:4"},
                                                           {"6999", "Ghost", "pcs", "1", "1"},
                                                           {"6902", "Rice", "bag", "2", "3"}}
                                                  << 0 << "Row 3: no item has the barcode 6999.";
            QTest::newRow(e + " unreadable quantity")
                << engine << Cells{kHead, {"6901", "Tea", "pcs", "1", "x"}} << 0
                << "Row 2: the quantity \"x\" is not a number above zero.";
            // A text longer than its column is refused, never cut.
            QTest::newRow(e + " long description")
                << engine
                << Cells{kHead,
                         {"6901", QString(60, u'd'), "pcs", "1", "1"},
                         {"6902", QString(61, u'd'), "pcs", "1", "1"}}
                << 0 << "Row 3: The text in \"Description\" is longer than 60 characters.";
            // "Carton of 24" has 12 characters, two over the unit limit of 10.
            QTest::newRow(e + " long unit")
                << engine << Cells{kHead, {"6901", "Tea", "Carton of 24", "1", "1"}} << 0
                << "Row 2: The text in \"Unit\" is longer than 10 characters.";
            QTest::newRow(e + " exponent quantity")
                << engine << Cells{kHead, {"6901", "Tea", "pcs", "1", "1e3"}} << 0
                << "Row 2: the quantity \"1e3\" is not a number above zero.";
            // A head that does not match exactly refuses the whole sheet with badFormat, even
            // though its data row is valid.
            QTest::newRow(e + " lower-case head")
                << engine
                << Cells{{"Barcode", "Description", "Unit", "Cost Price", "quantity"},
                         {"6901", "Tea", "pcs", "1", "1"}}
                << 0 << StockDocumentTexts::badFormat();
        }
    }
    void importChecksEveryRowFirst()
    {
        QFETCH(QString, engine);
        QFETCH(Cells, rows);
        QFETCH(int, added);
        QFETCH(QString, error);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        QVERIFY(catalogue::item(t.db(), "6901"));
        QVERIFY(catalogue::item(t.db(), "6902"));
        auto doc = StockDocuments::create(t.db(), 1, QDate(2026, 3, 1));
        QVERIFY_OK(doc);
        QTemporaryDir dir;
        const QString path = dir.filePath("lines.xlsx");
        QVERIFY(writeWorkbook(path, rows));
        // Here the sheet is read separately and given to import, which returns the number of lines
        // added.
        auto sheet = XlsxReader::readSheet(path);
        QVERIFY_OK(sheet);
        auto imported = StockDocuments::import(t.db(), doc.value().id, sheet.value());
        QCOMPARE(imported.ok(), error.isEmpty());
        // The error is checked with contains because the import may add its own text around the
        // row message.
        if (imported.ok())
            QCOMPARE(imported.value(), added);
        else
            QVERIFY2(imported.error().contains(error), qPrintable(imported.error()));
        QCOMPARE(lineCount(t.db(), doc.value().id), added);
        // The numeric cells 1.5 and 4 from the good sheet must be stored as INprice 1.5 and
        // InNumber 4 with unit pcs.
        if (added > 0) {
            QCOMPARE(catalogue::count(t.db(),
                                      "SELECT COUNT(*) FROM InProduct_Salve WHERE barcode = '6901' "
                                      "AND INprice = 1.5 AND InNumber = 4 AND unit = 'pcs'"),
                     1);
        }
    }

    // A sheet that cannot be read to its end (a formula without its saved value in row 15 of 20)
    // stores none of the rows before the fault; once mended, the workbook gives its 20 lines
    // once.
    void unreadableRowStoresNothing_data() { TestDatabase::addEngineRows(); }
    void unreadableRowStoresNothing()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        QVERIFY(catalogue::item(t.db(), "6901"));
        auto doc = StockDocuments::create(t.db(), 1, QDate(2026, 3, 1));
        QVERIFY_OK(doc);
        // Builds one inline-string cell for a reference such as "B7".
        const auto cell = [](const QString &ref, const QString &text) {
            return "<c r=\"" + ref.toUtf8() + "\" t=\"inlineStr\"><is><t>" + text.toUtf8() +
                   "</t></is></c>";
        };
        // Builds row 1 from kHead and data rows 2 to 21, each 6901, Tea, pcs, 1.5 with quantity 2.
        // When not mended, E16 holds the formula 1+1 without a saved <v>, so the reader cannot
        // give that cell a value.
        const auto sheet = [&](bool mended) {
            QByteArray data = "<row r=\"1\">";
            for (int c = 0; c < kHead.size(); ++c)
                data += cell(xlsxColumnName(c) + "1", kHead.at(c));
            data += "</row>";
            for (int r = 2; r <= 21; ++r) {
                const QString n = QString::number(r);
                data += "<row r=\"" + n.toUtf8() + "\">" + cell("A" + n, "6901") +
                        cell("B" + n, "Tea") + cell("C" + n, "pcs") + cell("D" + n, "1.5");
                data += r == 16 && !mended ? QByteArray("<c r=\"E16\"><f>1+1</f></c>")
                                           : "<c r=\"E" + n.toUtf8() + "\"><v>2</v></c>";
                data += "</row>";
            }
            // sheetXml, workbookParts and writeZip from the test support build the workbook file
            // around these rows.
            return sheetXml(data);
        };
        QTemporaryDir dir;
        const QString path = dir.filePath("lines.xlsx");
        QVERIFY(writeZip(path, workbookParts(sheet(false))));
        auto imported = StockDocuments::importFile(t.db(), doc.value().id, path);
        // The failure starts with importError and names E16, and none of the 14 good rows before
        // it were stored.
        QVERIFY(!imported.ok());
        QVERIFY2(imported.error().startsWith(StockDocumentTexts::importError()),
                 qPrintable(imported.error()));
        QVERIFY2(imported.error().contains("E16"), qPrintable(imported.error()));
        QCOMPARE(lineCount(t.db(), doc.value().id), 0);

        // The mended file replaces the faulty one at the same path for the same head, so exactly
        // 20 lines shows the failed attempt left nothing behind.
        QVERIFY(writeZip(path, workbookParts(sheet(true))));
        imported = StockDocuments::importFile(t.db(), doc.value().id, path);
        QVERIFY_OK(imported);
        QCOMPARE(imported.value(), 20);
        QCOMPARE(lineCount(t.db(), doc.value().id), 20);
    }

    // The texts of a line and a head take what their columns hold; a longer one is refused in
    // its field's name, never cut.
    void longTextsAreRefusedNeverCut_data() { TestDatabase::addEngineRows(); }
    void longTextsAreRefusedNeverCut()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        auto doc = StockDocuments::create(t.db(), 1, QDate(2026, 3, 1));
        QVERIFY_OK(doc);
        // Each case is a pointer to a text member of DocumentLine, the field name the message
        // uses, and the column limit. The unit is named "Spec" and Memo "Remark".
        const struct
        {
            QString DocumentLine::*text;
            const char *field;
            int size;
        } cases[] = {{&DocumentLine::barcode, "Barcode", 60},
                     {&DocumentLine::goodsname, "Description", 60},
                     {&DocumentLine::unit, "Spec", 10},
                     {&DocumentLine::Memo, "Remark", 200}};
        int stored = 0;
        for (const auto &c : cases) {
            // Each field is tried at its limit and one character past it. At the limit the line is
            // stored and read back through the id that saveLine set on l, and the text must come
            // back whole.
            for (const int length : {c.size, c.size + 1}) {
                DocumentLine l = line("6901", "1");
                l.*c.text = QString(length, u'x');
                const Status saved = StockDocuments::saveLine(t.db(), doc.value().id, l);
                if (length == c.size) {
                    QVERIFY_OK(saved);
                    ++stored;
                    auto back = StockDocuments::line(t.db(), l.id);
                    QVERIFY_OK(back);
                    QCOMPARE(back.value().*c.text, l.*c.text);
                } else {
                    QCOMPARE(saved.error(),
                             QString("The text in \"%1\" is longer than %2 characters.")
                                 .arg(QLatin1String(c.field))
                                 .arg(c.size));
                }
            }
        }
        // Only the four saves at the limit stored a line.
        QCOMPARE(lineCount(t.db(), doc.value().id), stored);
        // The head's memo is named "Comments" and holds at most 200 characters: 201 is refused and
        // 200 is stored and read back unchanged.
        DocumentHeader head = doc.value();
        head.memo = QString(201, u'm');
        QCOMPARE(StockDocuments::saveHeader(t.db(), head).error(),
                 QString("The text in \"Comments\" is longer than 200 characters."));
        head.memo = QString(200, u'm');
        QVERIFY_OK(StockDocuments::saveHeader(t.db(), head));
        QCOMPARE(StockDocuments::header(t.db(), head.id).value().memo, head.memo);
    }

    void headerIsSaved_data() { TestDatabase::addEngineRows(); }
    void headerIsSaved()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        // The builder returns the new supplier's id, which is then set on the head.
        auto supplier = CatalogueBuilder(t.db()).supplier("Acme");
        QVERIFY_OK(supplier);
        auto doc = StockDocuments::create(t.db(), 1, QDate(2026, 3, 1));
        QVERIFY_OK(doc);
        DocumentHeader h = doc.value();
        h.date = QDate(2026, 2, 14);
        h.memo = "first delivery";
        h.supplierId = supplier.value();
        h.supplierName = "Acme";
        QVERIFY_OK(StockDocuments::saveHeader(t.db(), h));
        // Without a supplier chosen the stored one stays.
        h.supplierId = 0;
        h.memo = "checked";
        QVERIFY_OK(StockDocuments::saveHeader(t.db(), h));
        auto stored = StockDocuments::header(t.db(), h.id);
        QVERIFY_OK(stored);
        QCOMPARE(stored.value().date, QDate(2026, 2, 14));
        QCOMPARE(stored.value().memo, QStringLiteral("checked"));
        QCOMPARE(stored.value().supplierId, supplier.value());
        QCOMPARE(stored.value().supplierName, QStringLiteral("Acme"));
        QCOMPARE(stored.value().number, QStringLiteral("PO0001"));
    }

    void listFiltersByKindAndPeriod_data() { TestDatabase::addEngineRows(); }
    void listFiltersByKindAndPeriod()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        QVERIFY(catalogue::item(t.db(), "6901"));
        CatalogueBuilder b(t.db());
        // Made in this order, dated out of order: the list keeps the order of making.
        QVERIFY_OK(b.document("PR0001", 5, QDate(2026, 3, 31), "6901", 1, 1));
        QVERIFY_OK(b.document("PR0002", 5, QDate(2026, 3, 1), "6901", 1, 1));
        QVERIFY_OK(b.document("PR0003", 5, QDate(2026, 2, 28), "6901", 1, 1));
        QVERIFY_OK(b.document("PR0004", 5, QDate(2026, 4, 1), "6901", 1, 1));
        QVERIFY_OK(b.document("SS0001", 3, QDate(2026, 3, 15), "6901", 1, 1));
        // Collects Pan_sn from the first page of up to 100 rows; a failed query gives an empty
        // list.
        const auto numbers = [&](const Statement &s) {
            QStringList n;
            for (const QSqlRecord &row : records(t.db(), s, s.page(t.db(), 0, 100)).valueOr({}))
                n << row.value("Pan_sn").toString();
            return n;
        };
        // Only kind 5 is listed, so SS0001 is left out. The period includes both ends: PR0001 on
        // the 31st and PR0002 on the 1st stay, while PR0003 on 28 February and PR0004 on 1 April
        // fall out.
        QCOMPARE(numbers(StockDocuments::list(5)),
                 (QStringList{"PR0001", "PR0002", "PR0003", "PR0004"}));
        QCOMPARE(numbers(StockDocuments::list(5, QDate(2026, 3, 1), QDate(2026, 3, 31))),
                 (QStringList{"PR0001", "PR0002"}));
    }

    void lineReportListsEveryLineOfThePeriod_data() { TestDatabase::addEngineRows(); }
    void lineReportListsEveryLineOfThePeriod()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        QVERIFY(catalogue::item(t.db(), "6901"));
        QVERIFY(catalogue::item(t.db(), "6902"));
        CatalogueBuilder b(t.db());
        // b.document returns the head's id. WS0002 is in the period but its Out_Sign is cleared,
        // and it must still be reported.
        QVERIFY_OK(b.document("WS0001", 6, QDate(2026, 3, 31), "6901", 2, 1.5));
        auto uncounted = b.document("WS0002", 6, QDate(2026, 3, 2), "6902", 3, 2);
        QVERIFY_OK(uncounted);
        QVERIFY_OK(Sql::run(t.db(), "unsign",
                            "UPDATE InProduct SET Out_Sign = '' WHERE Inpid = :id",
                            {{":id", uncounted.value()}}));
        QVERIFY_OK(b.document("WS0003", 6, QDate(2026, 4, 1), "6901", 7, 1));
        QVERIFY_OK(b.document("WR0001", 7, QDate(2026, 3, 5), "6901", 9, 1));
        const Statement all =
            DocumentLineReport::statement(6, QDate(2026, 3, 1), QDate(2026, 3, 31));
        // Two lines in March for kind 6: quantity 2 + 3 = 5 and amount 2 × 1.5 + 3 × 2 = 9. WS0003
        // falls after the period, and WR0001 is kind 7.
        auto totals = statementTotals(t.db(), all, {"InNumber", "jine"});
        QVERIFY_OK(totals);
        QCOMPARE(totals.value().rows, 2);
        QCOMPARE(totals.value().sums.at(0), Money::fromInt(5));
        QCOMPARE(totals.value().sums.at(1), Money::fromInt(9));
        const Statement one =
            DocumentLineReport::statement(6, QDate(2026, 3, 1), QDate(2026, 3, 31), "6902");
        // The optional barcode narrows the same period to WS0002's single line.
        QCOMPARE(one.count(t.db()).valueOr(-1), 1);
        // Kind 6 has a sales caption, while kinds 1 and 4 share "Purchase detail".
        QCOMPARE(DocumentLineReport::caption(6), QStringLiteral("Sales detail Report"));
        QCOMPARE(DocumentLineReport::caption(1), QStringLiteral("Purchase detail"));
        QCOMPARE(DocumentLineReport::caption(4), QStringLiteral("Purchase detail"));
    }

    void exportKeepsMaskedColumns_data() { TestDatabase::addEngineRows(); }
    void exportKeepsMaskedColumns()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        auto doc = StockDocuments::create(t.db(), 1, QDate(2026, 3, 1));
        QVERIFY_OK(doc);
        DocumentLine l = line("6901", "4", "2.5");
        QVERIFY_OK(StockDocuments::saveLine(t.db(), doc.value().id, l));
        QTemporaryDir dir;
        const QString path = dir.filePath("doc.xlsx");
        // A user who may see the total of kind 1 but not its cost.
        QVERIFY_OK(grant(t.db(), "9", Right::Document1Total));
        const GridColumns columns =
            maskedFor(t.db(), "9", StockDocuments::lineList(*stockDocumentType(1)).columns);
        auto written = exportXlsx(t.db(), StockDocuments::lines(doc.value().id), columns, path);
        QVERIFY_OK(written);
        auto sheet = XlsxReader::readSheet(path);
        QVERIFY_OK(sheet);
        // The masked column keeps its head and place, and its cell holds "***". The total 4 × 2.5
        // = 10 is compared as a number.
        QCOMPARE(sheet.value().rowTexts(0), (QStringList{"Barcode", "Description", "Spec", "Cost",
                                                         "Quantity", "Total", "Remark"}));
        QCOMPARE(sheet.value().cell(1, 0), QStringLiteral("6901"));
        QCOMPARE(sheet.value().cell(1, 3), QStringLiteral("***"));
        QCOMPARE(sheet.value().cell(1, 4), QStringLiteral("4"));
        QCOMPARE(sheet.value().cell(1, 5).toDouble(), 10.0);
    }

    void lineTakesTheKindsPriceAndTheMainBarcode_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("price");
        for (const QString &engine : TestDatabase::engines()) {
            const QByteArray e = engine.toLatin1();
            // The item has INprice 1.25 and pifajia 3.5: kinds 1 and 8 take INprice, and kinds 6
            // and 7 take pifajia.
            QTest::newRow(e + " purchase") << engine << 1 << "6901"
                                           << "1.25";
            QTest::newRow(e + " wholesale") << engine << 6 << "6901"
                                            << "3.5";
            QTest::newRow(e + " wholesale return") << engine << 7 << "6901"
                                                   << "3.5";
            QTest::newRow(e + " extra barcode") << engine << 8 << "BOX6901"
                                                << "1.25";
        }
    }
    void lineTakesTheKindsPriceAndTheMainBarcode()
    {
        QFETCH(QString, engine);
        QFETCH(int, type);
        QFETCH(QString, code);
        QFETCH(QString, price);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        const qlonglong id = catalogue::item(t.db(), "6901");
        QVERIFY(id);
        QVERIFY_OK(Sql::run(t.db(), "prices",
                            "UPDATE base_table SET INprice = 1.25, pifajia = 3.5 WHERE id = :id",
                            {{":id", id}}));
        // BOX6901 is an extra barcode of the same item, so finding it must still give the line the
        // main barcode 6901.
        QVERIFY(catalogue::extraBarcode(t.db(), id, "BOX6901"));
        // findItem returns a Result holding an optional, so an unknown code is a success with no
        // item, not an error.
        auto found = StockDocuments::findItem(t.db(), code);
        QVERIFY_OK(found);
        QVERIFY(found.value().has_value());
        const DocumentLine l = StockDocuments::lineFor(*stockDocumentType(type), *found.value());
        QCOMPARE(l.barcode, QStringLiteral("6901"));
        QCOMPARE(l.INprice, price);
        QCOMPARE(l.unit, QStringLiteral("pcs"));
        auto none = StockDocuments::findItem(t.db(), "nothing");
        QVERIFY_OK(none);
        QVERIFY(!none.value().has_value());
    }

    // The amount a line shows as its price or quantity is typed: the product to the cent, or
    // nothing while it cannot be had.
    void lineAmountFollowsPriceAndQuantity_data()
    {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QVariant>("amount");
        // An invalid QVariant stands for "no amount", which the editor shows while price or
        // quantity cannot be read.
        const QVariant none;
        QTest::newRow("whole") << "2.5"
                               << "4" << QVariant("10.00");
        // 1.255 × 3 = 3.765 rounds half away from zero to 3.77, and -3.765 to -3.77. The amount is
        // always text with two decimals, and blanks around the numbers are ignored: 1.5 × 2 =
        // 3.00.
        QTest::newRow("half a cent goes up") << "1.255"
                                             << "3" << QVariant("3.77");
        QTest::newRow("negative half a cent goes down") << "-1.255"
                                                        << "3" << QVariant("-3.77");
        QTest::newRow("blanks around") << " 1.5 "
                                       << " 2" << QVariant("3.00");
        QTest::newRow("no price") << ""
                                  << "2" << none;
        QTest::newRow("price no number") << "abc"
                                         << "2" << none;
        QTest::newRow("exponent is no number") << "1e3"
                                               << "2" << none;
        QTest::newRow("no quantity") << "2"
                                     << "" << none;
        // 2.00 × 9000000000000 lies past the same money range that saveLine refuses, so no amount
        // is shown.
        QTest::newRow("out of range") << "2.00"
                                      << "9000000000000" << none;
    }
    void lineAmountFollowsPriceAndQuantity()
    {
        QFETCH(QString, price);
        QFETCH(QString, quantity);
        QFETCH(QVariant, amount);
        DocumentLine typed = line("6901", quantity, price);
        QCOMPARE(DocumentLineEditor::amountOf(typed), amount);
        // A default QSqlDatabase is enough here: amountOf, insert and derivedAfter work on values
        // alone.
        DocumentLineEditor editor(QSqlDatabase(), 1);
        QVERIFY(editor.insert().ok());
        editor.setValue("INprice", price);
        editor.setValue("InNumber", quantity);
        const QVariantMap derived{{"Amt", amount}};
        // Changing the price or the quantity recomputes Amt. Any other field, Amt itself included,
        // derives nothing.
        QCOMPARE(editor.derivedAfter("INprice"), derived);
        QCOMPARE(editor.derivedAfter("InNumber"), derived);
        for (const char *other : {"barcode", "goodsname", "unit", "Memo", "Amt"})
            QVERIFY2(editor.derivedAfter(other).isEmpty(), other);
    }

    // A cell of the money kind holds a number rather than its text.
    void lineAmountOfNumbersTyped()
    {
        DocumentLineEditor editor(QSqlDatabase(), 1);
        QVERIFY(editor.insert().ok());
        // A double price and an integer quantity still give the amount as text: 1.25 × 3 = "3.75".
        editor.setValue("INprice", 1.25);
        editor.setValue("InNumber", qlonglong(3));
        QCOMPARE(editor.derivedAfter("InNumber"), QVariantMap({{"Amt", "3.75"}}));
    }

    // The lookup of a typed barcode: the item found gives the line its code, name, unit and the
    // kind's price and keeps what was typed of quantity and comment; none keeps only those the
    // user typed of code and comment. Filling sets all of it but the id, with the amount.
    void lookupMergesFoundAndTyped_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QVariantMap>("filled");
        const QVariant none;
        QTest::newRow("purchase, found")
            << 1 << true << QVariantMap{{"barcode", "6901"}, {"goodsname", "Tea"}, {"unit", "pcs"},
                                        {"INprice", "1.25"}, {"InNumber", "3"},    {"Memo", "note"},
                                        {"Amt", "3.75"}};
        QTest::newRow("wholesale, found")
            << 6 << true << QVariantMap{{"barcode", "6901"}, {"goodsname", "Tea"}, {"unit", "pcs"},
                                        {"INprice", "3.5"},  {"InNumber", "3"},    {"Memo", "note"},
                                        {"Amt", "10.50"}};
        QTest::newRow("not found")
            << 1 << false
            << QVariantMap{{"barcode", "BOX6901"}, {"goodsname", ""}, {"unit", ""}, {"INprice", ""},
                           {"InNumber", ""},       {"Memo", "note"},  {"Amt", none}};
    }
    void lookupMergesFoundAndTyped()
    {
        QFETCH(int, type);
        QFETCH(bool, found);
        QFETCH(QVariantMap, filled);
        // The typed line has code BOX6901, quantity 3, price 9 and memo "note". A found item
        // replaces the price with the kind's, so 1.25 × 3 = 3.75 and 3.5 × 3 = 10.50.
        DocumentLine typed = line("BOX6901", "3", "9");
        typed.id = 7;
        typed.Memo = "note";
        DocumentItem item;
        item.barcode = "6901";
        item.goodsname = "Tea";
        item.unit = "pcs";
        item.INprice = 1.25;
        item.pifajia = 3.5;
        const DocumentLine merged = DocumentLineEditor::lookedUp(
            typed, *stockDocumentType(type), found ? std::optional(item) : std::nullopt);
        // The lookup keeps the typed id 7, which filling then leaves out of the fields it sets.
        QCOMPARE(merged.id, qlonglong(7));
        QCOMPARE(DocumentLineEditor::filling(merged), filled);
    }

    void supplierEditorKeepsAFailedSave_data() { TestDatabase::addEngineRows(); }
    void supplierEditorKeepsAFailedSave()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        // A new supplier is posted and returns its id, which is later passed as "auid" to load the
        // row for editing.
        SupplierEditor editor(t.db());
        QVERIFY_OK(editor.insert());
        editor.setValue("allName", "Acme");
        editor.setValue("youbian", "12345");
        auto id = editor.post();
        QVERIFY_OK(id);
        // The trigger makes UPDATE on suppliers fail. The editor must stay in editing with "Acme
        // Ltd" still typed, while the stored name remains "Acme".
        QVERIFY(catalogue::refuse(t.db(), engine, "suppliers", "UPDATE"));
        QVERIFY_OK(editor.edit({{"auid", id.value()}, {"allName", "Acme"}}));
        editor.setValue("allName", "Acme Ltd");
        QVERIFY(!editor.post().ok());
        QVERIFY(editor.isEditing());
        QCOMPARE(editor.value("allName").toString(), QStringLiteral("Acme Ltd"));
        QCOMPARE(Sql::scalar(t.db(), "n", "SELECT allName FROM suppliers").valueOr({}).toString(),
                 QStringLiteral("Acme"));
    }
};

// QTEST_GUILESS_MAIN runs the tests without a GUI application. The moc include is needed because
// the Q_OBJECT class is declared in this file.
QTEST_GUILESS_MAIN(TstStockDocuments)
#include "tst_stockdocuments.moc"
