/*
 * Tests the editable grid: EditGridModel lays an editing row over a read-only list model and
 * writes it through a RecordEditor, and EditGrid ties that model to a QTableView with cell
 * editors, keys and messages through a ScriptedUi. A row goes through insertRow or editRow, then
 * setData per cell, converted by the column's CellKind, then post. A posted row shows in the list
 * only once the list model is read again, which the tests do by refreshing the query, sometimes on
 * the grid's posted signal. Database tests run once per engine row; the held-list tests use an
 * editor that writes into a HeldListModel instead of SQL.
 */
#include "core/grid/listdeclaration.h"
#include "core/grid/recordeditor.h"
#include "core/money.h"
#include "core/tests/support/scriptedui.h"
#include "core/tests/support/testdb.h"
#include "core/tests/support/verify.h"
#include "core/ui/editgrid.h"
#include "core/ui/heldlistmodel.h"
#include "core/ui/querymodel.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

namespace {

GridColumns priceColumns()
{
    return {{"Barcode", "Barcode"},
            numberAwareColumn("Tprice", "Price", "0.00"),
            {"BeginDate", "Start Date"},
            {"Ctmemo", "Comments"}};
}

// Sorted on Auid (the second argument of ordered), the same order as the ORDER BY in stored()
// below.
Statement priceList()
{
    return Statement("price list",
                     "SELECT Auid, Barcode, Tprice, BeginDate, Ctmemo FROM CtmemberPrice")
        .ordered({}, {QStringLiteral("Auid")});
}

// Dated prices over their own statements; refuses a row without a barcode, and drops a new row
// that was left blank.
class PriceEditor : public RecordEditor
{
public:
    // The insert binds the four edited fields, fixes TypePrice at 1 and names Auid as its key
    // column; the update finds its row by :old_Auid, the key value from before the edit.
    explicit PriceEditor(const QSqlDatabase &db)
        : RecordEditor(db, {"price insert",
                            "INSERT INTO CtmemberPrice (Barcode, Tprice, TypePrice, BeginDate, "
                            "Ctmemo) VALUES (:Barcode, :Tprice, 1, :BeginDate, :Ctmemo)",
                            "Auid",
                            "price update",
                            "UPDATE CtmemberPrice SET Barcode = :Barcode, Tprice = :Tprice, "
                            "BeginDate = :BeginDate, Ctmemo = :Ctmemo WHERE Auid = :old_Auid",
                            {"Auid"}})
    {}
    // Lets a test make beforeEdit refuse the next edit.
    bool refuseEdit = false;

protected:
    Status beforeEdit() override
    {
        return refuseEdit ? Status::failure("Permission denied!") : Status{};
    }
    // A non-blank barcode always passes. A new row with neither barcode nor price is cancelled and
    // reported as empty, and any other row without a barcode is refused without cancelling.
    Status beforePost() override
    {
        if (!value("Barcode").toString().trimmed().isEmpty())
            return {};
        if (state() == State::Inserting && value("Tprice").isNull()) {
            cancel();
            return Status::failure("Error,last row is empty. want to delete it");
        }
        return Status::failure("The barcode is empty.");
    }
};

// Members are built in declaration order, so the query exists before the model that points at it
// and the row reader lambda that reads it.
struct Fixture
{
    // The fields of `shownOnly` show their values and cannot be typed into.
    explicit Fixture(TestDatabase &database, const QStringList &shownOnly = {})
        : query(database.db(), priceColumns()), editor(database.db()),
          model(&query, {"Barcode", "Tprice", "BeginDate", "Ctmemo"},
                [this](int row) { return query.rowValues(row); })
    {
        model.setEditor(&editor);
        const QList<EditColumn> columns{{"Barcode", CellKind::Text, {}, {}, {}, false, 100},
                                        {"Tprice", CellKind::Money},
                                        {"BeginDate", CellKind::Date, {}, "dd.MM.yyyy"},
                                        {"Ctmemo", CellKind::Text}};
        for (const EditColumn &column : columns) {
            if (!shownOnly.contains(column.field))
                model.setColumn(column);
        }
    }
    QueryModel query;
    PriceEditor editor;
    EditGridModel model;
};

// Reads every stored price row back as four strings, dates in ISO form and null as an empty
// string, so the tests compare the table itself and not what the grid shows; e.g. a price entered
// as 2.50 comes back as 2.5.
QVariantList stored(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    q.exec("SELECT Barcode, Tprice, BeginDate, Ctmemo FROM CtmemberPrice ORDER BY Auid");
    QVariantList rows;
    while (q.next())
        rows << QVariant(QStringList{q.value(0).toString(), q.value(1).toString(),
                                     q.value(2).toDate().toString(Qt::ISODate),
                                     q.value(3).toString()});
    return rows;
}

// Rows the window holds itself: a post writes the record into them at once, so the list grows
// while the grid still shows the row being appended.
class MemoryEditor : public RecordEditor
{
public:
    // Built on an empty database handle and empty statements, since its write below keeps the rows
    // in memory.
    explicit MemoryEditor(HeldListModel &rows) : RecordEditor(QSqlDatabase(), {}), m_rows(rows) {}

protected:
    // An edit replaces the entry at the index the row reader stored under "row", and an insert
    // appends. The returned id is the new row count, e.g. 3 after the third append.
    Result<qlonglong> write() override
    {
        QList<QVariantList> rows = m_rows.rows();
        const QVariantList row{value("name"), value("rate")};
        if (state() == State::Editing)
            rows[original().value("row").toInt()] = row;
        else
            rows.append(row);
        m_rows.setRows(rows);
        return qlonglong(rows.size());
    }

private:
    HeldListModel &m_rows;
};

} // namespace

class TstEditGrid : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void convert_data();
    void convert();
    void insertEditPost_data() { TestDatabase::addEngineRows(); }
    void insertEditPost();
    void vetoAndRefusal_data() { TestDatabase::addEngineRows(); }
    void vetoAndRefusal();
    void saveTakesTheOpenCell_data() { TestDatabase::addEngineRows(); }
    void saveTakesTheOpenCell();
    void heldRowsGrowWhileAppending();
    void rowThatCannotBeReadIsNotEdited();
    void enterMoves_data() { TestDatabase::addEngineRows(); }
    void enterMoves();
    void keyOverAShownValue_data();
    void keyOverAShownValue();
    void tabLeavesAtTheEdges_data();
    void tabLeavesAtTheEdges();
};

void TstEditGrid::init()
{
    // The view must never be handed an editor it did not open.
    QTest::failOnWarning(QRegularExpression("does not belong to this view"));
}

void TstEditGrid::convert_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QVariant>("value");
    // Kinds are carried as int because the data column is int; convert casts them back to
    // CellKind.
    const int number = int(CellKind::Number);
    const int money = int(CellKind::Money);
    const int date = int(CellKind::Date);
    const int lookup = int(CellKind::Lookup);
    QTest::newRow("number") << number << "12.5" << true << QVariant("12.5");
    QTest::newRow("number blank is null") << number << "  " << true << QVariant();
    QTest::newRow("number word") << number << "abc" << false << QVariant();
    // Number and money take only a dot as the decimal sign; a comma or an exponent is refused.
    QTest::newRow("number comma") << number << "1,5" << false << QVariant();
    QTest::newRow("number exponent") << number << "1e3" << false << QVariant();
    QTest::newRow("money") << money << "3.20" << true << QVariant("3.20");
    QTest::newRow("money comma") << money << "1,5" << false << QVariant();
    // Fourteen nines lie past what Money can hold, so convert expects the error to call it too
    // large.
    QTest::newRow("money past the range") << money << "99999999999999" << false << QVariant();
    QTest::newRow("date") << date << "29.02.1988" << true << QVariant(QDate(1988, 2, 29));
    QTest::newRow("date that does not exist") << date << "31.02.2026" << false << QVariant();
    QTest::newRow("date not leap") << date << "29.02.2026" << false << QVariant();
    // A date typed in another order is refused, not swapped.
    QTest::newRow("date in another order") << date << "02/28/2026" << false << QVariant();
    QTest::newRow("date blank") << date << "" << true << QVariant();
    // A lookup turns a matching text into its name, and a text with no match is kept as typed
    // rather than refused.
    QTest::newRow("lookup found") << lookup << "3" << true << QVariant("Box");
    QTest::newRow("lookup not found") << lookup << "Crate" << true << QVariant("Crate");
}

void TstEditGrid::convert()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(bool, taken);
    QFETCH(QVariant, value);
    // A QueryModel with no database only supplies the single column f for the grid model.
    QueryModel none(QSqlDatabase(), {{"f", "Field"}});
    EditGridModel model(&none, {"f"}, [](int) { return QVariantMap(); });
    EditColumn column{"f", CellKind(kind), "Field", "dd.MM.yyyy"};
    column.lookup = [](const QString &typed) -> std::optional<QString> {
        if (typed == "3")
            return QString("Box");
        return std::nullopt;
    };
    model.setColumn(column);
    auto converted = model.convert(0, text);
    QCOMPARE(converted.ok(), taken);
    if (!taken) {
        // Every refusal names both the typed text and the column's caption.
        QVERIFY(converted.error().contains(text));
        QVERIFY(converted.error().contains("Field"));
        // A number the range cannot hold is named as too large, not as no number.
        QCOMPARE(converted.error().contains("too large"), Money::outOfRange(text));
        return;
    }
    QCOMPARE(converted.value(), value);
}

void TstEditGrid::insertEditPost()
{
    QFETCH(QString, engine);
    TestDatabase database(engine);
    REQUIRE_DB(database);
    Fixture f(database);
    // The tester checks every insert and remove signal as rows are appended, posted and dropped.
    QAbstractItemModelTester tester(&f.model,
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    QVERIFY_OK(f.query.setStatement(priceList()));
    QCOMPARE(f.model.rowCount(), 0);

    // insertRow adds one row at the end and makes it the edit row.
    QVERIFY_OK(f.model.insertRow());
    QCOMPARE(f.model.rowCount(), 1);
    QCOMPARE(f.model.editRow(), 0);
    QVERIFY(f.model.setData(f.model.index(0, 0), "6901"));
    QVERIFY(f.model.setData(f.model.index(0, 1), "2.50"));
    QVERIFY(f.model.setData(f.model.index(0, 2), "01.03.2026"));
    // After conversion the date cell shows its text in the column's format.
    QCOMPARE(f.model.index(0, 2).data().toString(), QString("01.03.2026"));
    // post writes the row and returns the key from the insert, which must be above zero.
    auto id = f.model.post();
    QVERIFY_OK(id);
    QVERIFY(id.value() > 0);
    QCOMPARE(f.model.editRow(), -1);
    QCOMPARE(f.model.rowCount(), 0); // until the list is read again
    QVERIFY_OK(f.query.refresh());
    QCOMPARE(f.model.rowCount(), 1);
    QCOMPARE(stored(database.db()),
             QVariantList{QVariant(QStringList{"6901", "2.5", "2026-03-01", ""})});

    QVERIFY_OK(f.model.editRow(0));
    QVERIFY(f.model.setData(f.model.index(0, 3), "spring"));
    QVERIFY_OK(f.model.post());
    QVERIFY_OK(f.query.refresh());
    QCOMPARE(stored(database.db()),
             QVariantList{QVariant(QStringList{"6901", "2.5", "2026-03-01", "spring"})});

    // A new row nothing was typed in goes without a word.
    QVERIFY_OK(f.model.insertRow());
    QCOMPARE(f.model.rowCount(), 2);
    auto untouched = f.model.post();
    QVERIFY(!untouched.ok());
    // Cancelled lets a caller tell this quiet drop apart from an error.
    QCOMPARE(untouched.kind(), ErrorKind::Cancelled);
    QCOMPARE(f.model.rowCount(), 1);
    // One with text but neither barcode nor price is dropped by the editor, with its message.
    QVERIFY_OK(f.model.insertRow());
    QVERIFY(f.model.setData(f.model.index(1, 3), "note"));
    // A note alone does not count: PriceEditor's beforePost cancels the insert, so the row is gone
    // and nothing is left in editing.
    auto dropped = f.model.post();
    QVERIFY(!dropped.ok());
    QCOMPARE(dropped.error(), QString("Error,last row is empty. want to delete it"));
    QCOMPARE(f.model.rowCount(), 1);
    QCOMPARE(f.model.editRow(), -1);
}

void TstEditGrid::vetoAndRefusal()
{
    QFETCH(QString, engine);
    TestDatabase database(engine);
    REQUIRE_DB(database);
    Fixture f(database);
    QAbstractItemModelTester tester(&f.model,
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSqlQuery(database.db())
        .exec("INSERT INTO CtmemberPrice (Barcode, Tprice, TypePrice) VALUES ('6902', 4, 1)");
    QVERIFY_OK(f.query.setStatement(priceList()));
    QCOMPARE(f.model.rowCount(), 1);

    // The editor refuses the row entering edit state: nothing is in editing.
    f.editor.refuseEdit = true;
    QVERIFY(!f.model.editRow(0).ok());
    QVERIFY(!f.model.isEditing());
    // With no edit row, setData refuses, so no cell can be typed into outside an edit.
    QVERIFY(!f.model.setData(f.model.index(0, 3), "x"));

    // The window's guard vetoes it through the grid, which then opens no editor.
    f.editor.refuseEdit = false;
    ScriptedUi ui;
    QTableView view;
    EditGrid grid(ui, &view, &f.model);
    int asked = 0;
    // The guard allows every action but Edit and counts how often it is asked; a count of 1 shows
    // the grid asked once before opening a cell.
    grid.setRowGuard([&asked](EditGrid::RowAction action, int) {
        ++asked;
        return action != EditGrid::RowAction::Edit;
    });
    view.setCurrentIndex(f.model.index(0, 1));
    QVERIFY(!grid.editCurrentCell());
    QCOMPARE(asked, 1);
    QVERIFY(!f.model.isEditing());
    QCOMPARE(grid.delegate()->openEditor(), nullptr);

    // A text the cell cannot take keeps it, shown, and the row in editing until corrected.
    grid.setRowGuard({});
    QVERIFY_OK(f.model.editRow(0));
    QSignalSpy refusals(&f.model, &EditGridModel::refused);
    // The refused text stays in the cell and refusedColumn points at it, and post keeps failing
    // while it is there.
    QVERIFY(!f.model.setData(f.model.index(0, 1), "abc"));
    QCOMPARE(refusals.size(), 1);
    QCOMPARE(f.model.index(0, 1).data().toString(), QString("abc"));
    QCOMPARE(f.model.refusedColumn(), 1);
    QVERIFY(!f.model.post().ok());
    QVERIFY(f.model.isEditing());
    // Correcting the cell lets the post through, and the stored price becomes 4.25.
    QVERIFY(f.model.setData(f.model.index(0, 1), "4.25"));
    QVERIFY_OK(f.model.post());
    QCOMPARE(stored(database.db()).value(0).toStringList().value(1), QString("4.25"));
}

void TstEditGrid::saveTakesTheOpenCell()
{
    QFETCH(QString, engine);
    TestDatabase database(engine);
    REQUIRE_DB(database);
    Fixture f(database);
    QVERIFY_OK(f.query.setStatement(priceList()));
    ScriptedUi ui;
    QTableView view;
    EditGrid grid(ui, &view, &f.model);
    // Refreshing on posted puts the saved row back in the list, which the later setCurrentIndex on
    // row 0 depends on.
    connect(&grid, &EditGrid::posted, &f.query, [&f] { (void)f.query.refresh(); });
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    QVERIFY(grid.appendRow());
    // Typing into the view opens the cell's editor with the first key, so the text lands in that
    // editor.
    QTest::keyClicks(&view, "6903");
    QVERIFY(grid.delegate()->openEditor());
    // Return commits the barcode cell and moves the cursor to the price column.
    QTest::keyClick(grid.delegate()->openEditor(), Qt::Key_Return);
    QCOMPARE(grid.delegate()->openEditor(), nullptr);
    QCOMPARE(view.currentIndex().column(), 1);
    QTest::keyClicks(&view, "7.10");
    // Saved while the cell is still being typed: the text goes with the row.
    QVERIFY(grid.delegate()->openEditor());
    // The stored price reads 7.1, and the editor is closed once the post succeeds.
    QVERIFY2(grid.post(), qPrintable(ui.messages().join('\n')));
    QCOMPARE(grid.delegate()->openEditor(), nullptr);
    QCOMPARE(stored(database.db()), QVariantList{QVariant(QStringList{"6903", "7.1", "", ""})});

    // A refused text keeps its editor open, with the text, and the row in editing.
    view.setCurrentIndex(f.model.index(0, 2));
    QTest::keyClicks(&view, "31.02.2026");
    QVERIFY(!grid.post());
    QVERIFY(ui.lastMessage().contains("31.02.2026"));
    QVERIFY(f.model.isEditing());
    auto *editor = qobject_cast<QLineEdit *>(grid.delegate()->openEditor());
    QVERIFY(editor);
    QCOMPARE(editor->text(), QString("31.02.2026"));
    // Fixing the text in the still-open editor lets the next post store it.
    editor->setText("28.02.2026");
    QVERIFY(grid.post());
    QCOMPARE(stored(database.db()).value(0).toStringList().value(2), QString("2026-02-28"));

    // Escape drops the cell, then the row.
    view.setCurrentIndex(f.model.index(0, 3));
    QTest::keyClicks(&view, "lost");
    // The first Escape closes the cell editor and drops "lost"; the second, on the view, cancels
    // the row edit, so the stored memo stays empty.
    QTest::keyClick(grid.delegate()->openEditor(), Qt::Key_Escape);
    QTest::keyClick(&view, Qt::Key_Escape);
    QVERIFY(!f.model.isEditing());
    QCOMPARE(stored(database.db()).value(0).toStringList().value(3), QString(""));
}

// A window reads a row again as its edit starts; when that read fails the edit does not start
// on empty values, and the failure's text says why.
void TstEditGrid::rowThatCannotBeReadIsNotEdited()
{
    HeldListModel rows({Column("name", "Name"), Column("rate", "Rate")});
    rows.setRows({{"Box", "6"}});
    MemoryEditor editor(rows);
    // The row reader fails for every row with NotFound.
    EditGridModel model(&rows, rows.fields(), [](int row) -> Result<QVariantMap> {
        return fail(QString("The row %1 is gone.").arg(row), ErrorKind::NotFound);
    });
    model.setEditor(&editor);
    model.setColumn({"name", CellKind::Text});
    // editRow passes the reader's error text and kind through unchanged, and neither the model nor
    // the editor enters editing.
    auto started = model.editRow(0);
    QVERIFY(!started.ok());
    QCOMPARE(started.error(), QString("The row 0 is gone."));
    QCOMPARE(started.kind(), ErrorKind::NotFound);
    QVERIFY(!model.isEditing());
    QVERIFY(!editor.isEditing());
}

void TstEditGrid::heldRowsGrowWhileAppending()
{
    HeldListModel rows({Column("name", "Name"), Column("rate", "Rate")});
    MemoryEditor editor(rows);
    // The reader adds the row index under "row" so MemoryEditor's write can replace the right list
    // entry on an edit.
    EditGridModel model(&rows, rows.fields(), [&rows](int row) {
        QVariantMap values = rows.rowValues(row);
        values.insert("row", row);
        return values;
    });
    model.setEditor(&editor);
    model.setColumn({"name", CellKind::Text});
    model.setColumn({"rate", CellKind::Number, "Rate"});
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Each pass appends a row, refuses 1,5 as a number while keeping the text, fails to post, then
    // posts a proper rate. After the post the held list holds n rows and the appended row is gone,
    // so the count is still n.
    for (int n = 1; n <= 3; ++n) {
        QVERIFY_OK(model.insertRow());
        QCOMPARE(model.rowCount(), n);
        QVERIFY(model.setData(model.index(n - 1, 0), QString("row %1").arg(n)));
        QVERIFY(!model.setData(model.index(n - 1, 1), "1,5"));
        QCOMPARE(model.index(n - 1, 1).data().toString(), QString("1,5"));
        QVERIFY(!model.post().ok());
        QVERIFY(model.setData(model.index(n - 1, 1), QString::number(n)));
        QVERIFY_OK(model.post());
        QCOMPARE(model.rowCount(), n);
        QCOMPARE(model.index(n - 1, 0).data().toString(), QString("row %1").arg(n));
    }
    // Editing the middle row writes into index 1 of the held list, seen both in the raw value and
    // through the list model.
    QVERIFY_OK(model.editRow(1));
    QVERIFY(model.setData(model.index(1, 1), "7"));
    QVERIFY_OK(model.post());
    QCOMPARE(rows.rawValue(1, "rate").toString(), QString("7"));
    QCOMPARE(rows.index(1, 1).data().toString(), QString("7"));
    QCOMPARE(model.rowCount(), 3);
}

void TstEditGrid::enterMoves()
{
    QFETCH(QString, engine);
    TestDatabase database(engine);
    REQUIRE_DB(database);
    Fixture f(database);
    QVERIFY_OK(f.query.setStatement(priceList()));
    ScriptedUi ui;
    QTableView view;
    EditGrid grid(ui, &view, &f.model);
    connect(&grid, &EditGrid::posted, &f.query, [&f] { (void)f.query.refresh(); });
    // Return on Barcode jumps to BeginDate past the price; Return on BeginDate posts and starts a
    // new row; any other field takes the default step.
    grid.setEnterHandler([](int, const QString &field) {
        if (field == "Barcode")
            return EditGrid::EnterStep{EditGrid::EnterStep::Kind::Column, "BeginDate"};
        if (field == "BeginDate")
            return EditGrid::EnterStep{EditGrid::EnterStep::Kind::NewRow};
        return EditGrid::EnterStep{};
    });
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QVERIFY(grid.appendRow());
    QTest::keyClicks(&view, "6904");
    QTest::keyClick(grid.delegate()->openEditor(), Qt::Key_Return);
    // Column 2 is BeginDate.
    QCOMPARE(view.currentIndex().column(), 2);
    QTest::keyClicks(&view, "01.01.2027");
    QTest::keyClick(grid.delegate()->openEditor(), Qt::Key_Return);
    // The row went in, and a new one waits at its first cell.
    QCOMPARE(stored(database.db()).size(), 1);
    QVERIFY(f.model.isInserting());
    QCOMPARE(f.model.rowCount(), 2);
    QCOMPARE(view.currentIndex(), f.model.index(1, 0));
    // Leaving the new row nothing was typed in drops it without a word.
    view.setCurrentIndex(f.model.index(0, 0));
    QVERIFY(!f.model.isEditing());
    QCOMPARE(f.model.rowCount(), 1);
    QVERIFY(ui.messages().isEmpty());
}

void TstEditGrid::keyOverAShownValue_data()
{
    QTest::addColumn<QStringList>("shownOnly");
    QTest::addColumn<QString>("typedAt"); // empty: no cell is current
    QTest::addColumn<QString>("takenBy"); // empty: refused
    // shownOnly fields get no EditColumn; typedAt is where the cursor sits when "7" is typed, and
    // takenBy is the field whose editor receives it.
    QTest::newRow("a cell that takes keys") << QStringList{"BeginDate"} << "Tprice"
                                            << "Tprice";
    // A key typed on a shown-only cell moves on to the next cell that takes keys, here Ctmemo.
    QTest::newRow("a shown value hands the key on") << QStringList{"BeginDate"} << "BeginDate"
                                                    << "Ctmemo";
    QTest::newRow("past several shown values") << QStringList{"Tprice", "BeginDate"} << "Tprice"
                                               << "Ctmemo";
    // Ctmemo is the last column and no cell after it takes keys, so the key is refused.
    QTest::newRow("no cell after it takes keys") << QStringList{"Ctmemo"} << "Ctmemo"
                                                 << "";
    // With no row appended there is no current cell at all.
    QTest::newRow("no cell at all") << QStringList{} << ""
                                    << "";
}

void TstEditGrid::keyOverAShownValue()
{
    QFETCH(QStringList, shownOnly);
    QFETCH(QString, typedAt);
    QFETCH(QString, takenBy);
    TestDatabase database(QStringLiteral("sqlite"));
    REQUIRE_DB(database);
    Fixture f(database, shownOnly);
    QVERIFY_OK(f.query.setStatement(priceList()));
    ScriptedUi ui;
    QTableView view;
    EditGrid grid(ui, &view, &f.model);
    QSignalSpy refusedKeys(&grid, &EditGrid::keyRefused);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    if (!typedAt.isEmpty()) {
        QVERIFY(grid.appendRow());
        // The appended row is the edit row, so the cursor lands on typedAt within it.
        grid.setCurrentCell(f.model.editRow(), typedAt);
    }
    QTest::keyClicks(&view, "7");
    auto *cell = qobject_cast<QLineEdit *>(grid.delegate()->openEditor());
    if (takenBy.isEmpty()) {
        // Refused aloud, never swallowed.
        QCOMPARE(cell, nullptr);
        QCOMPARE(refusedKeys.size(), 1);
        return;
    }
    QVERIFY(cell);
    QCOMPARE(cell->text(), QString("7"));
    // Both the open editor and the view's cursor moved to the field that took the key.
    QCOMPARE(f.model.fieldOf(grid.delegate()->openIndex().column()), takenBy);
    QCOMPARE(f.model.fieldOf(view.currentIndex().column()), takenBy);
    QCOMPARE(refusedKeys.size(), 0);
    QVERIFY(ui.messages().isEmpty());
}

void TstEditGrid::tabLeavesAtTheEdges_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("from"); // field of the current cell; empty: none
    QTest::addColumn<int>("fromRow");
    QTest::addColumn<bool>("typing"); // the cell is open with a text typed into it
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("focus");   // "before", "grid" or "after"
    QTest::addColumn<QString>("current"); // grid: the field the cursor moved to
    const int none = int(Qt::NoModifier);
    const int shift = int(Qt::ShiftModifier);
    const int ctrl = int(Qt::ControlModifier);
    const int tab = Qt::Key_Tab;
    const int backtab = Qt::Key_Backtab;
    // Tab past the last cell of the last row leaves the grid; at the end of an earlier row it
    // wraps to the next row's first cell.
    QTest::newRow("tab at the last cell") << 2 << "Ctmemo" << 1 << false << tab << none << "after"
                                          << "";
    QTest::newRow("tab at the last cell while typing")
        << 2 << "Ctmemo" << 1 << true << tab << none << "after"
        << "";
    QTest::newRow("tab at the end of a row above")
        << 2 << "Ctmemo" << 0 << false << tab << none << "grid"
        << "Barcode";
    QTest::newRow("tab within a row") << 2 << "Barcode" << 1 << false << tab << none << "grid"
                                      << "Tprice";
    // Shift+Tab arrives as Tab with Shift in one row and as Backtab in others; either one at the
    // first cell must leave to the widget before the grid.
    QTest::newRow("shift+tab at the first cell")
        << 2 << "Barcode" << 0 << false << tab << shift << "before"
        << "";
    QTest::newRow("backtab at the first cell")
        << 2 << "Barcode" << 0 << false << backtab << shift << "before"
        << "";
    QTest::newRow("backtab at the first cell while typing")
        << 2 << "Barcode" << 0 << true << backtab << shift << "before"
        << "";
    QTest::newRow("backtab within a row while typing")
        << 2 << "Ctmemo" << 1 << true << backtab << shift << "grid"
        << "BeginDate";
    // Ctrl+Tab and Ctrl+Shift+Tab leave the grid from any cell, even in the middle of a row.
    QTest::newRow("ctrl+tab from within") << 2 << "Tprice" << 0 << true << tab << ctrl << "after"
                                          << "";
    QTest::newRow("ctrl+shift+tab from within")
        << 2 << "Tprice" << 1 << false << backtab << ctrl + shift << "before"
        << "";
    // In an empty grid, Tab simply goes on to the next widget.
    QTest::newRow("tab in an empty grid") << 0 << "" << 0 << false << tab << none << "after"
                                          << "";
}

void TstEditGrid::tabLeavesAtTheEdges()
{
    QFETCH(int, rows);
    QFETCH(QString, from);
    QFETCH(int, fromRow);
    QFETCH(bool, typing);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, focus);
    QFETCH(QString, current);
    TestDatabase database(QStringLiteral("sqlite"));
    REQUIRE_DB(database);
    // Seeds rows with barcodes 690, 691 and so on, each priced 4.
    for (int n = 0; n < rows; ++n)
        QVERIFY(QSqlQuery(database.db())
                    .exec(QString("INSERT INTO CtmemberPrice (Barcode, Tprice, TypePrice) VALUES "
                                  "('69%1', 4, 1)")
                              .arg(n)));
    Fixture f(database);
    QVERIFY_OK(f.query.setStatement(priceList()));
    ScriptedUi ui;
    // The grid sits between two line edits, so leaving it forward or back has a visible target.
    QWidget window;
    auto *before = new QLineEdit(&window);
    auto *view = new QTableView(&window);
    auto *after = new QLineEdit(&window);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(before);
    layout->addWidget(view);
    layout->addWidget(after);
    EditGrid grid(ui, view, &f.model);
    window.show();
    window.activateWindow();
    // The window must be active for focus changes to show up in focusWidget.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    view->setFocus();
    if (!from.isEmpty())
        grid.setCurrentCell(fromRow, from);
    if (typing) {
        QTest::keyClicks(view, "8");
        QVERIFY(grid.delegate()->openEditor());
    }
    // Keys go to whatever holds focus: the view, or the cell editor while typing.
    QWidget *target = QApplication::focusWidget();
    QVERIFY(target);
    QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QWidget *const expected = focus == "before"  ? static_cast<QWidget *>(before)
                              : focus == "after" ? static_cast<QWidget *>(after)
                                                 : view;
    QCOMPARE(QApplication::focusWidget(), expected);
    if (focus == "grid")
        QCOMPARE(f.model.fieldOf(view->currentIndex().column()), current);
    if (typing) {
        // What was typed went into the cell before the focus moved on.
        QCOMPARE(grid.delegate()->openEditor(), nullptr);
        // The typed 8 became the row's value for the starting field before the focus moved.
        QCOMPARE(f.model.value(from).toString(), QString("8"));
    }
    // No move at the edges may raise a message.
    QVERIFY2(ui.messages().isEmpty(), qPrintable(ui.messages().join('\n')));
}

// A full application, since the grid tests show windows and send them keys.
QTEST_MAIN(TstEditGrid)
#include "tst_editgrid.moc"
