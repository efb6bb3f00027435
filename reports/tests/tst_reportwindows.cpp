/*
 * Drives the report windows through Qt Test against a throwaway database: each test builds a
 * TestDatabase, skips through REQUIRE_DB when the engine is unavailable, and usually seeds it with
 * ReportFixture before opening a sale-line viewer, a summary window, the main form or a category
 * window. A ScriptedUi answers everything those windows ask, taking queued modal handlers, yes/no
 * answers and file names in order, and records what was shown in `shown`. Because each queued item
 * is taken by the next dialog, question or file prompt, a handler has to be queued before the key,
 * caption or action that opens its dialog. Results are read back from the grid model, from
 * GridProbe, from the sale table, from exported workbooks through XlsxReader and from printed PDFs
 * through pdftotext. The helpers in the anonymous namespace build those handlers and derive the
 * expected sums from the fixture instead of hard-coding them.
 */
#include "core/cipher.h"
#include "core/db/sql.h"
#include "core/office/gridprint.h"
#include "core/programfolder.h"
#include "core/tests/support/catalogue.h"
#include "core/tests/support/gridprobe.h"
#include "core/tests/support/logins.h"
#include "core/tests/support/scriptedui.h"
#include "core/tests/support/testdb.h"
#include "core/tests/support/verify.h"
#include "core/ui/banner.h"
#include "core/ui/querymodel.h"
#include "core/ui/shopgrid.h"
#include "core/ui/tform_selectoption.h"
#include "core/ui/tfrmadmincheck.h"
#include "core/ui/tmainform.h"
#include "core/xlsx/xlsxreader.h"
#include "reports/tests/reportfixture.h"
#include "reports/ui/registerreports.h"
#include "reports/ui/tform_salesalve.h"
#include "reports/ui/tfrmsalvesfilter.h"
#include "reports/ui/tfrmsumgroupbyprod.h"
#include "reports/ui/tsalesummary.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Qt Test runs each private slot as one test; a slot with a `_data` twin runs once per row that
// the twin adds, and QFETCH reads that row's columns.
class TstReportWindows : public QObject
{
    Q_OBJECT

private slots:
    void mainMenuOpensBehindRight_data();
    void mainMenuOpensBehindRight();
    void deleteAsksAdminAndLogsAfterwards();
    void deleteDisabledWithoutRow();
    void terminalBoxShowsTheFilterInForce();
    void findAndDateFilter();
    void categoryOpeningAddsOneStockColumn();
    void summaryFootersAndTerminal_data();
    void summaryFootersAndTerminal();
    void summaryDrillsDownIntoViewer();
    void summaryExportsBehindItsRight_data();
    void summaryExportsBehindItsRight();
    void printShowsTitleWithPeriod();
    void viewerExportsEveryLine();
    void dailyAndMonthlyDrillDown_data();
    void dailyAndMonthlyDrillDown();
    void posIdLabelStandsBesideItsBox_data();
    void posIdLabelStandsBesideItsBox();
    void printProposesAPlainFileName();
    void categoryWindowsOpenUnderThePictureStrip_data();
    void categoryWindowsOpenUnderThePictureStrip();
};

namespace {

// Matches what the date-range dialog parses: month, day and four-digit year, with no leading zeros
// on month or day.
const QString kFormat = QStringLiteral("M/d/yyyy");

// Keeps the password as EncryptString output under the data module's cipher key rather than as
// plain text, and calls value() on the result without checking it first. The result is wrapped in
// a Status so that callers can use QVERIFY_OK; a new user has no rights until grant() adds them.
Status addUser(TestDatabase &t, const QString &number, const QString &password)
{
    const QString stored = EncryptString(password, t.dm().secrets.CipherKeyText).value();
    return Status::from(
        Sql::run(t.db(), "user",
                 "INSERT INTO worker_table (workername, UserName, password, Shuoyinyuan) "
                 "VALUES (:w, 'Tester', :p, 0)",
                 {{":w", number}, {":p", stored}}));
}

// Only records of kind "modal" are kept, so question boxes ("ask") and messages drop out. That
// lets a test check that a refused action opened no window even though a question was shown.
QStringList modalsShown(const ScriptedUi &ui)
{
    QStringList names;
    for (const auto &shown : ui.shown) {
        if (shown.kind == QLatin1String("modal"))
            names << shown.text;
    }
    return names;
}

// Confirms the date-range dialog with the given days.
std::function<int(QDialog &)> chooseDates(const QDate &from, const QDate &to)
{
    // The dialog is cast without a check, so this handler must be queued only for a step that
    // opens TForm_selectOption. It fills both date texts in kFormat, sets ModalOk to "OK" and
    // reports Accepted as if the user had confirmed.
    return [from, to](QDialog &dialog) {
        auto &select = static_cast<TForm_selectOption &>(dialog);
        select.FromDateText = from.toString(kFormat);
        select.ToDateText = to.toString(kFormat);
        select.ModalOk = QStringLiteral("OK");
        return int(QDialog::Accepted);
    };
}

std::function<int(QDialog &)> typeAdminPassword(const QString &password, bool cancelWhenWrong)
{
    // Clicks OK first and reads ResultText afterwards. When the password was refused (the result
    // is not "mrOk") and cancelWhenWrong is set, it also clicks Cancel so that the dialog closes
    // instead of waiting for another attempt. The dialog's own result code is returned either way.
    return [password, cancelWhenWrong](QDialog &dialog) {
        auto &check = static_cast<TfrmAdminCheck &>(dialog);
        check.passwordEdit()->setText(password);
        check.okButton()->click();
        if (check.ResultText != QLatin1String("mrOk") && cancelWhenWrong)
            check.cancelButton()->click();
        return check.result();
    };
}

QString pdfText(const QString &pdf)
{
    // The "-" argument makes pdftotext write to standard output, and -layout keeps the columns of
    // a line together so a row such as barcode, name and amounts stays on one line.
    QProcess process;
    process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // If the process cannot start or does not finish within 30 s, an empty string is returned, and
    // every later `contains` check on it fails.
    if (!process.waitForFinished(30000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Prints what the preview would show into `pdf`.
std::function<int(QDialog &)> previewToPdf(const QString &pdf, QString *title)
{
    // Any dialog that is not a print preview is rejected. For a preview, the title is stored
    // through `title`, which must outlive the handler's use. The printer is switched to PDF
    // output, and paintRequested is emitted directly, so the window's own painting code writes the
    // file without the preview ever executing.
    return [pdf, title](QDialog &dialog) {
        auto *preview = qobject_cast<QPrintPreviewDialog *>(&dialog);
        if (!preview)
            return int(QDialog::Rejected);
        *title = preview->windowTitle();
        QPrinter *printer = preview->printer();
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        emit preview->paintRequested(printer);
        return int(QDialog::Accepted);
    };
}

// Sums `value` over the fixture lines of ReportFixture::month(), keeping only the lines that pass
// `keep` when one is given, so expected totals follow the fixture data.
double sumOf(const std::function<double(const ReportFixture::Line &)> &value,
             const std::function<bool(const ReportFixture::Line &)> &keep = {})
{
    return ReportFixture::sum(ReportFixture::month(), value, keep);
}

} // namespace

// Each row names a main-menu action, the right to grant, the object name of the window it should
// open and that window's caption. The period summary and the three charts share one right.
void TstReportWindows::mainMenuOpensBehindRight_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("right");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("caption");
    QTest::newRow("daily detail") << "DailyDetail" << 405 << "Form_SaleSalve"
                                  << "POS Daily Details";
    QTest::newRow("monthly detail") << "MonthlyDetail" << 406 << "Form_SaleSalve"
                                    << "POS monthly Details";
    QTest::newRow("sales detail") << "SalesDetail" << 407 << "Form_SaleSalve"
                                  << "All Sales Details";
    QTest::newRow("daily summary") << "DailySummary" << 103 << "PrintForm"
                                   << "POS daily summary";
    QTest::newRow("monthly summary") << "MonthlySummary" << 104 << "MonthForm"
                                     << "POS monthly summary";
    QTest::newRow("period summary") << "SalesSummary" << 105 << "YearForm"
                                    << "POS sales summary";
    QTest::newRow("sales chart") << "SalesChart" << 105 << "Frm_SaleChart"
                                 << "Chart of Sales Report";
    QTest::newRow("return chart") << "ReturnChart" << 105 << "Frm_SaleChart"
                                  << "Chart of Sales Refund Report";
    QTest::newRow("goods chart") << "GoodsChart" << 105 << "Frm_DanPinChart"
                                 << "Chart of Sales By Produce";
}

// The action is enabled before the user holds the right, so the check runs on trigger. Without the
// right, the trigger only shows "Permission denied!"; after grant(), the same trigger opens
// exactly one window of the expected name and caption.
void TstReportWindows::mainMenuOpensBehindRight()
{
    QFETCH(QString, item);
    QFETCH(int, right);
    QFETCH(QString, window);
    QFETCH(QString, caption);
    TestDatabase t(QStringLiteral("sqlite"));
    REQUIRE_DB(t);
    QVERIFY(t.writeDbIni());
    QVERIFY_OK(addUser(t, "2", "pw"));
    ScriptedUi ui;
    // Queued ahead of create(), whose login dialog takes the first handler; otherwise the handler
    // meant for the report window would receive it.
    ui.modalHandlers << typeLogin("2", "pw");
    TMainForm form(t.dm(), ui, {});
    registerReports(form);
    QVERIFY(form.create());
    QVERIFY(form.action(item)->isEnabled());
    form.action(item)->trigger();
    QCOMPARE(ui.lastMessage(), QStringLiteral("Permission denied!"));
    QCOMPARE(modalsShown(ui).count(window), 0);
    QVERIFY_OK(grant(t.db(), "2", right));
    QString title;
    // Records the caption and rejects at once, so the report window closes without needing further
    // input.
    ui.modalHandlers << [&title](QDialog &dialog) {
        title = dialog.windowTitle();
        return int(QDialog::Rejected);
    };
    form.action(item)->trigger();
    QCOMPARE(modalsShown(ui).count(window), 1);
    QCOMPARE(title, caption);
}

void TstReportWindows::deleteAsksAdminAndLogsAfterwards()
{
    TestDatabase t(QStringLiteral("sqlite"));
    REQUIRE_DB(t);
    QVERIFY_OK(ReportFixture::build(t.db()));
    ScriptedUi ui;
    TForm_SaleSalve viewer(t.dm(), ui, "1");
    viewer.ViewMode = TForm_SaleSalve::ModeAll;
    // An empty terminal opens the barcode over every terminal; the fixture has two month lines for
    // this barcode.
    QVERIFY(viewer.OpenByBarcode("6901", {}, ReportFixture::month().first,
                                 ReportFixture::month().last));
    QCOMPARE(viewer.model()->totalRows(), 2);
    // The id and quantity of row 1 are read before the delete, because the row leaves the model
    // once deleted and both values are needed afterwards.
    viewer.grid()->setCurrentRow(1);
    const qlonglong id = viewer.model()->rawValue(1, "id").toLongLong();
    const QByteArray quantity = viewer.model()->rawValue(1, "number").toString().toUtf8();
    const QString log = programFile(deletedSaleLogFile());
    // Removing any earlier log file makes the existence check below prove that the cancelled
    // attempt wrote nothing.
    QFile::remove(log);

    // A No to the question ends it at once.
    ui.answers << Ui::Answer::No;
    viewer.deleteAction()->trigger();
    QCOMPARE(viewer.model()->totalRows(), 2);
    QVERIFY(modalsShown(ui).isEmpty());
    // The question is a plain yes/no box titled "Warning", without an icon.
    QCOMPARE(ui.shown.value(0).kind, QString("ask"));
    QCOMPARE(ui.shown.value(0).title, QString("Warning"));
    QCOMPARE(ui.shown.value(0).text, TForm_SaleSalve::deleteQuestionText());
    QVERIFY(ui.shown.value(0).icon == Ui::Icon::None);

    // A wrong password, then Cancel: nothing deleted, nothing logged.
    ui.answers << Ui::Answer::Yes;
    // Wrong password: the admin dialog shows both the delete warning and "Password is Wrong!",
    // then Cancel closes it and the row stays.
    ui.modalHandlers << typeAdminPassword("wrong", true);
    viewer.deleteAction()->trigger();
    QCOMPARE(modalsShown(ui), QStringList({"frmAdminCheck"}));
    QVERIFY(ui.messages().contains(TForm_SaleSalve::deleteWarningText()));
    QVERIFY(ui.messages().contains("Password is Wrong!"));
    QCOMPARE(viewer.model()->totalRows(), 2);
    QVERIFY(!QFile::exists(log));

    // The administrator's (empty) password: that line goes, and its log line follows.
    ui.shown.clear();
    ui.answers << Ui::Answer::Yes;
    // The fixture's administrator has an empty password, so typing nothing passes the check.
    ui.modalHandlers << typeAdminPassword("", true);
    viewer.deleteAction()->trigger();
    QCOMPARE(ui.lastMessage(), TForm_SaleSalve::deleteSucceedText());
    QCOMPARE(viewer.model()->totalRows(), 1);
    // Checks the sale table itself, not only the model, for the deleted id.
    auto left = Sql::scalar(t.db(), "left", "SELECT count(*) FROM sale_table WHERE id = :id",
                            {{":id", id}});
    QCOMPARE(left.value().toInt(), 0);
    QFile file(log);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The log line uses the locale's short date format for the sale's day 14 and ends in CRLF.
    // Comparing with readAll also shows that the file holds this one line and nothing from the
    // cancelled attempts.
    const QString date = ReportFixture::day(14).toString(DateFormats::fromLocale().ShortDateFmt);
    const QByteArray expected =
        "Delete-Barcode:6901-Name:Tea-RetailPrice:3.5-Quantity:" + quantity +
        "-Date:" + date.toUtf8() + "\r\n";
    QCOMPARE(file.readAll(), expected);
}

void TstReportWindows::deleteDisabledWithoutRow()
{
    TestDatabase t(QStringLiteral("sqlite"));
    REQUIRE_DB(t);
    QVERIFY_OK(ReportFixture::build(t.db()));
    ScriptedUi ui;
    TForm_SaleSalve viewer(t.dm(), ui, "1");
    // A period with no sales leaves zero rows. With no current row, the delete action is disabled,
    // and calling deleteCurrentLine directly shows nothing either.
    QVERIFY(viewer.OpenByPeriod("ALL", QDate(2020, 1, 1), QDate(2020, 1, 31)));
    QCOMPARE(viewer.model()->totalRows(), 0);
    QVERIFY(!viewer.deleteAction()->isEnabled());
    viewer.deleteCurrentLine();
    QVERIFY(ui.shown.isEmpty());
    // Reopening on the fixture month brings rows back, and with them the enabled action.
    QVERIFY(viewer.OpenByPeriod("ALL", ReportFixture::month().first, ReportFixture::month().last));
    QVERIFY(viewer.deleteAction()->isEnabled());
}

void TstReportWindows::terminalBoxShowsTheFilterInForce()
{
    TestDatabase t(QStringLiteral("sqlite"));
    REQUIRE_DB(t);
    QVERIFY_OK(ReportFixture::build(t.db()));
    ScriptedUi ui;
    TForm_SaleSalve viewer(t.dm(), ui, "1");
    const ReportPeriod month = ReportFixture::month();
    // Opening with terminal "02" puts that terminal in the box and leaves one of the barcode's two
    // month lines.
    QVERIFY(viewer.OpenByBarcode("6901", "02", month.first, month.last));
    QCOMPARE(viewer.posBox()->currentText(), QString("02"));
    QCOMPARE(viewer.model()->totalRows(), 1);
    // The All button clears the box and lifts only the terminal filter, so both lines return.
    viewer.allButton()->click();
    QCOMPARE(viewer.posBox()->currentText(), QString());
    QCOMPARE(viewer.model()->totalRows(), 2);
    // A choice in the box keeps the barcode and the period.
    viewer.posBox()->setCurrentIndex(viewer.posBox()->findText("01"));
    // Choosing "01" reruns the same barcode and period with that terminal, which again leaves one
    // line.
    QCOMPARE(viewer.query().terminalParameter(), QString("01"));
    QCOMPARE(viewer.model()->totalRows(), 1);
    // An opening by category drops the terminal, and the box says so.
    QVERIFY(viewer.OpenByCategory("12", month.first, month.last));
    QCOMPARE(viewer.posBox()->currentText(), QString());
    QCOMPARE(viewer.query().terminalParameter(), QString("ALL"));
    QCOMPARE(viewer.model()->totalRows(), 2);
}

void TstReportWindows::findAndDateFilter()
{
    TestDatabase t(QStringLiteral("sqlite"));
    REQUIRE_DB(t);
    QVERIFY_OK(ReportFixture::build(t.db()));
    ScriptedUi ui;
    TForm_SaleSalve viewer(t.dm(), ui, "1");
    viewer.ViewMode = TForm_SaleSalve::ModeAll;
    const ReportPeriod month = ReportFixture::month();
    QVERIFY(viewer.OpenByPeriod("ALL", month.first, month.last));
    // Searches the name field for the text "ea", which matches Tea and Bread.
    ui.modalHandlers << [](QDialog &dialog) {
        auto &find = static_cast<TfrmSalvesFilter &>(dialog);
        find.nameButton()->setChecked(true);
        find.valuesEdit()->setText("ea");
        return int(QDialog::Accepted);
    };
    QVERIFY(viewer.runCaption("F6-Filter"));
    QCOMPARE(viewer.model()->totalRows(), 4); // Tea and Bread twice each in December
    // The find leaves the period alone, so the date label still shows the month range in the
    // locale's short format.
    QCOMPARE(viewer.dateLabel()->text(),
             TReportWindow::dateLabelText(month.first, month.last,
                                          DateFormats::fromLocale().ShortDateFmt));
    // F5 with a new period drops the find; a find then builds on the new period.
    ui.modalHandlers << chooseDates(ReportFixture::dayBefore(), ReportFixture::day(1));
    QVERIFY(viewer.runKey(Qt::Key_F5));
    QVERIFY(!viewer.query().find);
    QCOMPARE(viewer.model()->totalRows(), 3); // Tea of Nov 30 and two Bread lines
    // The second find builds on the new period rather than the month, and all three lines still
    // match.
    ui.modalHandlers << [](QDialog &dialog) {
        static_cast<TfrmSalvesFilter &>(dialog).valuesEdit()->setText("690");
        return int(QDialog::Accepted);
    };
    QVERIFY(viewer.runCaption("F6-Filter"));
    QCOMPARE(viewer.model()->totalRows(), 3);
    // An unreadable date from the dialog changes nothing.
    ui.modalHandlers << [](QDialog &dialog) {
        auto &select = static_cast<TForm_selectOption &>(dialog);
        select.FromDateText = "31/31/2026";
        select.ToDateText = "1/1/2027";
        select.ModalOk = "OK";
        return int(QDialog::Accepted);
    };
    QVERIFY(viewer.runKey(Qt::Key_F5));
    QCOMPARE(viewer.model()->totalRows(), 3);
    QCOMPARE(viewer.query().period.first, ReportFixture::dayBefore());
}

void TstReportWindows::categoryOpeningAddsOneStockColumn()
{
    TestDatabase t(QStringLiteral("sqlite"));
    REQUIRE_DB(t);
    QVERIFY_OK(ReportFixture::build(t.db()));
    ScriptedUi ui;
    TForm_SaleSalve viewer(t.dm(), ui, "1");
    viewer.ViewMode = TForm_SaleSalve::ModeByCategory;
    const ReportPeriod month = ReportFixture::month();
    // The column count is taken before any opening, so the comparison shows that exactly one stock
    // column is added.
    const int columns = viewer.model()->columnCount();
    QVERIFY(viewer.OpenByCategory("11", month.first, month.last));
    QCOMPARE(viewer.model()->columnCount(), columns + 1);
    GridProbe probe(*viewer.model());
    QCOMPARE(probe.width("Description"), std::optional(220));
    QCOMPARE(probe.rows(), 4);
    // Tea: 50 in stock less the month's 3 and November's 5 and January's 1.
    for (int row = 0; row < probe.rows(); ++row) {
        if (probe.cell(row, "Barcode") == "6901")
            QCOMPARE(viewer.model()->rawValue(row, "Qty").toDouble(), 41.0);
    }
    // F5 with a new period keeps the one stock column and the category.
    QVERIFY_OK(Sql::run(t.db(), "sell",
                        "UPDATE sale_table SET number = 4 WHERE SaleSeries = 'SA001' "
                        "AND barcode = '6901'"));
    ui.modalHandlers << chooseDates(ReportFixture::day(14), ReportFixture::day(14));
    // A one-day period on day 14 leaves two rows. The column is not added a second time, the
    // Description width and the category survive, and the first row's Qty drops from 41 to 39.
    QVERIFY(viewer.runKey(Qt::Key_F5));
    QCOMPARE(viewer.model()->columnCount(), columns + 1);
    QCOMPARE(probe.width("Description"), std::optional(220));
    QCOMPARE(viewer.CategoryId, QString("11"));
    QCOMPARE(probe.rows(), 2);
    QCOMPARE(viewer.model()->rawValue(0, "Qty").toDouble(), 39.0);
}

void TstReportWindows::summaryFootersAndTerminal_data()
{
    // Adds one row per supported database engine in an "engine" column, so the summary is checked
    // on each engine.
    TestDatabase::addEngineRows();
}

void TstReportWindows::summaryFootersAndTerminal()
{
    QFETCH(QString, engine);
    TestDatabase t(engine);
    REQUIRE_DB(t);
    QVERIFY_OK(ReportFixture::build(t.db()));
    ScriptedUi ui;
    TYearForm summary(t.dm(), ui, "1");
    QVERIFY(summary.openWindow());
    ui.modalHandlers << chooseDates(ReportFixture::month().first, ReportFixture::month().last);
    QVERIFY(summary.runKey(Qt::Key_F5));
    // Passing the grid lets the probe read the footer as well as the model cells.
    GridProbe probe(*summary.model(), summary.grid());
    // Tea, Coffee, Bread, Bread white, Juice and the concession.
    QCOMPARE(probe.rows(), 6);
    // The grid total equals the fixture's sum of allprice, and the footer shows it with two
    // decimals as "37.00".
    QCOMPARE(probe.sum("SubTotal")->toDouble(), sumOf([](const auto &l) { return l.allprice; }));
    QCOMPARE(probe.footer("SubTotal"), QString("37.00"));
    // The tax sum is compared within 1e-9 because it adds fractional values whose floating-point
    // sums may differ in the last bits.
    QVERIFY(qAbs(probe.sum("SaleTax")->toDouble() - sumOf([](const auto &l) { return l.taxs; })) <
            1e-9);
    for (int row = 0; row < probe.rows(); ++row) {
        if (probe.cell(row, "Barcode") == "6902") {
            // Barcode 6902 appears on one summary row, with its month quantities and amounts added
            // together: 2 items, 12.00.
            QCOMPARE(probe.cell(row, "Quantity"), QString("2"));
            QCOMPARE(probe.cell(row, "SubTotal"), QString("12.00"));
        }
    }
    // The terminal keeps the period.
    summary.posBox()->setCurrentIndex(summary.posBox()->findText("02"));
    QCOMPARE(probe.rows(), 2);
    QCOMPARE(probe.sum("SubTotal")->toDouble(),
             sumOf([](const auto &l) { return l.allprice; },
                   [](const auto &l) { return l.computerNo == "02"; }));
    // The All button clears the terminal and restores all six rows.
    summary.allButton()->click();
    QCOMPARE(summary.posBox()->currentText(), QString());
    QCOMPARE(probe.rows(), 6);
}

void TstReportWindows::summaryDrillsDownIntoViewer()
{
    TestDatabase t(QStringLiteral("sqlite"));
    REQUIRE_DB(t);
    QVERIFY_OK(ReportFixture::build(t.db()));
    ScriptedUi ui;
    TYearForm summary(t.dm(), ui, "1");
    QVERIFY(summary.openWindow());
    ui.modalHandlers << chooseDates(ReportFixture::month().first, ReportFixture::month().last);
    QVERIFY(summary.runKey(Qt::Key_F5));
    // Terminal "01" is chosen before drilling, so both drill keys must carry it into the viewer.
    summary.posBox()->setCurrentIndex(summary.posBox()->findText("01"));
    int row = 0;
    while (summary.model()->rawValue(row, "barcode").toString() != "6902")
        ++row;
    summary.grid()->setCurrentRow(row);
    SaleLineQuery seen;
    int mode = -1;
    qlonglong rows = -1;
    // Captures the viewer's query, mode and row count by reference and rejects, so the same lambda
    // can be queued for both drill keys.
    auto look = [&](QDialog &dialog) {
        auto &viewer = static_cast<TForm_SaleSalve &>(dialog);
        seen = viewer.query();
        mode = viewer.ViewMode;
        rows = viewer.model()->totalRows();
        return int(QDialog::Rejected);
    };
    ui.modalHandlers << look;
    // F6 opens the viewer in drill-down mode for the current row's barcode, with the summary's
    // terminal and period; that gives 2 lines.
    QVERIFY(summary.runKey(Qt::Key_F6));
    QCOMPARE(modalsShown(ui).last(), QString("Form_SaleSalve"));
    QCOMPARE(mode, TForm_SaleSalve::ModeDrillDown);
    QCOMPARE(seen.barcode.value_or(QString()), QString("6902"));
    QCOMPARE(seen.terminalParameter(), QString("01"));
    QCOMPARE(seen.period.first, ReportFixture::month().first);
    QCOMPARE(seen.period.last, ReportFixture::month().last);
    QCOMPARE(rows, 2);
    ui.modalHandlers << look;
    // F7 drops the barcode but keeps terminal "01" and the period, which gives the 4 lines of that
    // terminal.
    QVERIFY(summary.runKey(Qt::Key_F7));
    QVERIFY(!seen.barcode);
    QCOMPARE(seen.terminalParameter(), QString("01"));
    QCOMPARE(rows, 4);
}

void TstReportWindows::summaryExportsBehindItsRight_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("right");
    // Each summary kind is paired with the right that guards its export.
    QTest::newRow("daily") << int(SummaryKind::Daily) << 10302;
    QTest::newRow("monthly") << int(SummaryKind::Monthly) << 10402;
    QTest::newRow("period") << int(SummaryKind::Period) << 10502;
}

void TstReportWindows::summaryExportsBehindItsRight()
{
    QFETCH(int, kind);
    QFETCH(int, right);
    TestDatabase t(QStringLiteral("sqlite"));
    REQUIRE_DB(t);
    QVERIFY_OK(ReportFixture::build(t.db()));
    // Today's sales, so that every summary shows them.
    QVERIFY_OK(Sql::run(t.db(), "today", "UPDATE sale_table SET saledate = :d",
                        {{":d", sqlDate(QDate::currentDate())}}));
    // User "9" has an empty password and, until the grant below, none of the export rights.
    QVERIFY_OK(addUser(t, "9", ""));
    ScriptedUi ui;
    TSaleSummaryWindow summary(SummaryKind(kind), t.dm(), ui, "9");
    QVERIFY(summary.openWindow());
    QVERIFY(summary.model()->totalRows() > 0);
    QTemporaryDir dir;
    const QString file = dir.filePath("summary");
    // The queued name has no extension, and the export appends ".xlsx" to it, as the read below
    // shows.
    ui.fileNames << file;
    // Without the right, F8 reports failure and shows "Permission denied!" instead of asking for a
    // file.
    QVERIFY(!summary.runKey(Qt::Key_F8));
    QCOMPARE(ui.lastMessage(), QString("Permission denied!"));
    QVERIFY_OK(grant(t.db(), "9", right));
    QVERIFY(summary.runKey(Qt::Key_F8));
    auto sheet = XlsxReader::readSheet(file + ".xlsx");
    QVERIFY_OK(sheet);
    QCOMPARE(sheet.value().cell(0, 0), QString("Barcode"));
    // Every line of the catalogue, summed per item, whatever the grid has fetched.
    int items = 0;
    // The header row is skipped, and rows whose first cell is empty are not counted as items. The
    // count must equal the query's total rows, not just the rows the grid has fetched.
    for (int r = 1; r < sheet.value().rows.size(); ++r) {
        if (!sheet.value().cell(r, 0).isEmpty())
            ++items;
    }
    QCOMPARE(items, int(summary.model()->totalRows()));
}

void TstReportWindows::printShowsTitleWithPeriod()
{
    TestDatabase t(QStringLiteral("sqlite"));
    REQUIRE_DB(t);
    QVERIFY_OK(ReportFixture::build(t.db()));
    ScriptedUi ui;
    const ReportPeriod month = ReportFixture::month();
    const QString format = DateFormats::fromLocale().ShortDateFmt;
    // Builds the period part of the print title: "Date:" then both month ends in the locale's
    // short format, joined by " <--> ".
    const QString period =
        "Date:" + month.first.toString(format) + " <--> " + month.last.toString(format);
    QTemporaryDir dir;
    {
        TYearForm summary(t.dm(), ui, "1");
        QVERIFY(summary.openWindow());
        ui.modalHandlers << chooseDates(month.first, month.last);
        QVERIFY(summary.runKey(Qt::Key_F5));
        QString title;
        ui.modalHandlers << previewToPdf(dir.filePath("summary.pdf"), &title);
        QVERIFY(summary.runKey(Qt::Key_F9));
        // The preview title has two spaces before the comma; simplified() collapses them to one in
        // the PDF text check.
        QCOMPARE(title, "POS sales summary  ," + period);
        // pdftotext gives a wide gap as one space.
        const QString text = pdfText(dir.filePath("summary.pdf")).simplified();
        QVERIFY2(text.contains("POS sales summary ," + period), qPrintable(text));
        // The printed rows come from the summary grid; Juice's line shows its barcode, name,
        // quantity and amount in that order.
        QVERIFY2(text.contains("6904 Juice 2 3.00"), qPrintable(text));
    }
    {
        TForm_SaleSalve viewer(t.dm(), ui, "1");
        viewer.ViewMode = TForm_SaleSalve::ModeMonthly;
        QVERIFY(viewer.OpenByPeriod("ALL", month.first, month.last));
        QString title;
        ui.modalHandlers << previewToPdf(dir.filePath("lines.pdf"), &title);
        QVERIFY(viewer.runKey(Qt::Key_F9));
        QCOMPARE(title, "POS monthly Details  ," + period);
        QVERIFY(pdfText(dir.filePath("lines.pdf"))
                    .simplified()
                    .contains("POS monthly Details ," + period));
    }
}

void TstReportWindows::viewerExportsEveryLine()
{
    TestDatabase t(QStringLiteral("sqlite"));
    REQUIRE_DB(t);
    QVERIFY_OK(ReportFixture::build(t.db()));
    ScriptedUi ui;
    TForm_SaleSalve viewer(t.dm(), ui, "1");
    viewer.ViewMode = TForm_SaleSalve::ModeAll;
    QVERIFY(viewer.OpenByPeriod("ALL", ReportFixture::month().first, ReportFixture::month().last));
    QTemporaryDir dir;
    // Here the queued name already carries ".xlsx", and the file is read back under that exact
    // name.
    ui.fileNames << dir.filePath("lines.xlsx");
    QVERIFY(viewer.runKey(Qt::Key_F8));
    auto sheet = XlsxReader::readSheet(dir.filePath("lines.xlsx"));
    QVERIFY_OK(sheet);
    QCOMPARE(sheet.value().cell(0, 6), QString("Total"));
    double total = 0;
    int lines = 0;
    // Column 6 carries "Total". Rows whose column 2 is empty are skipped, and the rest must be the
    // month's 8 lines, with totals adding up to the fixture's amt sum within 1e-9.
    for (int r = 1; r < sheet.value().rows.size(); ++r) {
        if (sheet.value().cell(r, 2).isEmpty())
            continue;
        ++lines;
        total += sheet.value().cell(r, 6).toDouble();
    }
    QCOMPARE(lines, 8);
    QVERIFY(qAbs(total - sumOf(ReportFixture::amt)) < 1e-9);
}

void TstReportWindows::dailyAndMonthlyDrillDown_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("rows");
    const QDate today = QDate::currentDate();
    const QString format = DateFormats::fromLocale().ShortDateFmt;
    // The daily label shows today alone, while the monthly one joins the first of the month and
    // today with two spaces before the arrow. The row counts hold once the test body has moved the
    // fixture's days onto today and the first.
    QTest::newRow("daily") << int(SummaryKind::Daily) << today << "Date:" + today.toString(format)
                           << 3; // Tea, Juice and the concession; 7777 left the catalogue
    const QDate first(today.year(), today.month(), 1);
    QTest::newRow("monthly") << int(SummaryKind::Monthly) << first
                             << "Date:" + first.toString(format) + "  <--> " +
                                    today.toString(format)
                             << 5; // and Bread under both its names on the 1st
}

void TstReportWindows::dailyAndMonthlyDrillDown()
{
    QFETCH(int, kind);
    QFETCH(QDate, first);
    QFETCH(QString, label);
    QFETCH(int, rows);
    TestDatabase t(QStringLiteral("sqlite"));
    REQUIRE_DB(t);
    QVERIFY_OK(ReportFixture::build(t.db()));
    // Day-14 sales move to today and day-1 sales to the first of the current month, so the default
    // windows, daily on today and monthly from the first, find them.
    QVERIFY_OK(
        Sql::run(t.db(), "today", "UPDATE sale_table SET saledate = :d WHERE saledate = :m",
                 {{":d", sqlDate(QDate::currentDate())}, {":m", sqlDate(ReportFixture::day(14))}}));
    const QDate monthFirst(QDate::currentDate().year(), QDate::currentDate().month(), 1);
    QVERIFY_OK(Sql::run(t.db(), "first", "UPDATE sale_table SET saledate = :d WHERE saledate = :m",
                        {{":d", sqlDate(monthFirst)}, {":m", sqlDate(ReportFixture::day(1))}}));
    // When today is itself the first, the daily summary also gets the two Bread lines moved onto
    // the first, so its count rises from 3 to 5.
    if (kind == int(SummaryKind::Daily) && monthFirst == QDate::currentDate())
        rows += 2;
    ScriptedUi ui;
    TSaleSummaryWindow summary(SummaryKind(kind), t.dm(), ui, "1");
    QVERIFY(summary.openWindow());
    QCOMPARE(summary.dateLabel()->text(), label);
    QCOMPARE(summary.model()->totalRows(), rows);
    SaleLineQuery seen;
    ui.modalHandlers << [&seen](QDialog &dialog) {
        seen = static_cast<TForm_SaleSalve &>(dialog).query();
        return int(QDialog::Rejected);
    };
    // F7 opens every line of the summary's period, over all terminals and without a barcode.
    QVERIFY(summary.runKey(Qt::Key_F7));
    QCOMPARE(seen.period.first, first);
    QCOMPARE(seen.period.last, QDate::currentDate());
    QCOMPARE(seen.terminalParameter(), QString("ALL"));
    QVERIFY(!seen.barcode);
    // The daily summary prints from its button only.
    QCOMPARE(summary.runKey(Qt::Key_F9), kind != int(SummaryKind::Daily));
}

void TstReportWindows::posIdLabelStandsBesideItsBox_data()
{
    // The value -1 selects the sale-line viewer; other values are SummaryKind values.
    QTest::addColumn<int>("kind"); // -1: the sale-line viewer
    QTest::newRow("daily") << int(SummaryKind::Daily);
    QTest::newRow("monthly") << int(SummaryKind::Monthly);
    QTest::newRow("period") << int(SummaryKind::Period);
    QTest::newRow("viewer") << -1;
}

// The label "POS ID" sits on the box's own row, just left of it, and "ALL" just right of it.
void TstReportWindows::posIdLabelStandsBesideItsBox()
{
    QFETCH(int, kind);
    TestDatabase t(QStringLiteral("sqlite"));
    REQUIRE_DB(t);
    ScriptedUi ui;
    // One owner serves both window types, while box and all are read before ownership passes to
    // it.
    std::unique_ptr<TReportWindow> window;
    QComboBox *box = nullptr;
    QPushButton *all = nullptr;
    if (kind < 0) {
        auto *viewer = new TForm_SaleSalve(t.dm(), ui, "1");
        box = viewer->posBox();
        all = viewer->allButton();
        window.reset(viewer);
    } else {
        auto *summary = new TSaleSummaryWindow(SummaryKind(kind), t.dm(), ui, "1");
        box = summary->posBox();
        all = summary->allButton();
        window.reset(summary);
    }
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QList<QLabel *> labels;
    // Exactly one label may read "POS ID", and its buddy must be the terminal box.
    for (QLabel *label : window->findChildren<QLabel *>()) {
        if (label->text() == "POS ID")
            labels << label;
    }
    QCOMPARE(labels.size(), 1);
    QLabel *label = labels.first();
    QCOMPARE(label->buddy(), box);
    // All three rectangles are mapped into window coordinates, so they can be compared no matter
    // which layouts hold them.
    const QRect l(label->mapTo(window.get(), QPoint()), label->size());
    const QRect b(box->mapTo(window.get(), QPoint()), box->size());
    const QRect a(all->mapTo(window.get(), QPoint()), all->size());
    QVERIFY(box->isVisible() && label->isVisible() && all->isVisible());
    // The label ends left of the box with less than 30 px between them, and the All button starts
    // to the right of the box.
    QVERIFY2(l.right() < b.left() && b.left() - l.right() < 30,
             qPrintable(QString("%1 %2").arg(l.right()).arg(b.left())));
    QVERIFY(b.right() < a.left());
    // The vertical centers of the label and the button lie within the box's top and bottom, which
    // puts all three on one row.
    for (const QRect &r : {l, a})
        QVERIFY(r.center().y() >= b.top() && r.center().y() <= b.bottom());
}

// The print dialog proposes the print's document name as a file in the current folder (within
// the home folder) or the home folder: a plain name there can be written.
void TstReportWindows::printProposesAPlainFileName()
{
    TestDatabase t(QStringLiteral("sqlite"));
    REQUIRE_DB(t);
    QVERIFY_OK(ReportFixture::build(t.db()));
    ScriptedUi ui;
    TPrintForm daily(t.dm(), ui, "1");
    QVERIFY(daily.openWindow());
    QString title;
    QString document;
    // Records the preview title and the printer's document name, then accepts without painting,
    // because only the proposed name is checked.
    ui.modalHandlers << [&](QDialog &dialog) {
        auto *preview = qobject_cast<QPrintPreviewDialog *>(&dialog);
        if (!preview)
            return int(QDialog::Rejected);
        title = preview->windowTitle();
        document = preview->printer()->docName();
        return int(QDialog::Accepted);
    };
    QVERIFY(daily.runCaption("F9-Print"));
    // The title carries the date with its slashes and colon, and the document name is the title
    // passed through GridPrint::fileNameOf, with none of the listed separator or wildcard
    // characters left.
    QVERIFY2(title.contains('/') && title.contains(':'), qPrintable(title));
    QCOMPARE(document, GridPrint::fileNameOf(title));
    QVERIFY(!document.isEmpty());
    for (const QChar c : {u'/', u'\\', u':', u'.', u',', u'*', u'?', u'<', u'>'})
        QVERIFY2(!document.contains(c), qPrintable(document));
    QVERIFY(document.startsWith("POS daily summary Date "));
    // Picks the current folder when it lies within the home folder and the home folder otherwise,
    // then proves that a file with that name can be created there.
    QString folder = QDir::currentPath();
    if (!folder.startsWith(QDir::homePath()))
        folder = QDir::homePath();
    QFile proposed(QDir(folder).filePath(document + ".pdf"));
    // A file that already existed is opened for Append only, so it is left unchanged; only a newly
    // made file is removed.
    const bool existed = proposed.exists();
    QVERIFY2(proposed.open(QIODevice::Append), qPrintable(proposed.fileName()));
    proposed.close();
    if (!existed)
        QVERIFY(proposed.remove());
    // Colons become spaces, slashes and dots in dates become dashes, the " <--> " joiner becomes "
    // -- ", and the space-and-comma run collapses to one space. A title made only of separators
    // yields "print".
    QCOMPARE(GridPrint::fileNameOf("POS daily summary  ,Date:12/16/2026"),
             QString("POS daily summary Date 12-16-2026"));
    QCOMPARE(GridPrint::fileNameOf("Category summary  ,Date:1/1/2026 <--> 3/14/2026"),
             QString("Category summary Date 1-1-2026 -- 3-14-2026"));
    QCOMPARE(GridPrint::fileNameOf("Stock Alert"), QString("Stock Alert"));
    QCOMPARE(GridPrint::fileNameOf("../..:/"), QString("print"));
    QCOMPARE(GridPrint::fileNameOf("Date:16.12.2026"), QString("Date 16-12-2026"));
}

void TstReportWindows::categoryWindowsOpenUnderThePictureStrip_data()
{
    // Indexes 0, 1 and 2 pick the three category windows in the order built by the test.
    QTest::addColumn<int>("window");
    QTest::newRow("Category summary") << 0;
    QTest::newRow("Category income") << 1;
    QTest::newRow("Sale Detail Income") << 2;
}

// Each category window has the main window's banner as a strip across its top, above the
// buttons, as wide as the window.
void TstReportWindows::categoryWindowsOpenUnderThePictureStrip()
{
    QFETCH(int, window);
    TestDatabase t(QStringLiteral("sqlite"));
    REQUIRE_DB(t);
    ScriptedUi ui;
    // The third window is built from the UI and the database handle rather than the data module.
    std::unique_ptr<QDialog> w;
    if (window == 0)
        w = std::make_unique<TFrmSumGroupbyProd>(t.dm(), ui, "1");
    else if (window == 1)
        w = std::make_unique<TFrmSaleSumLiren>(t.dm(), ui, "1");
    else
        w = std::make_unique<TfrmSaleSumLirenDetail>(ui, t.db(), "1");
    // Each window starts maximized; it is then resized and shown normal, so the width check runs
    // on a known 1000 px window.
    QVERIFY(w->windowState() & Qt::WindowMaximized);
    w->resize(1000, 700);
    w->showNormal();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    // The strip must be the layout's first item, Banner::height tall, and as wide as the window
    // less both side margins with 1 px of slack. Its picture must equal the banner rendered at
    // 800.
    auto *strip = w->findChild<QLabel *>("Image1");
    QVERIFY(strip);
    QCOMPARE(w->layout()->itemAt(0)->widget(), strip);
    QVERIFY(strip->isVisible());
    QCOMPARE(strip->height(), Banner::height);
    QVERIFY(strip->width() >= w->width() - 2 * w->layout()->contentsMargins().left() - 1);
    QVERIFY(!strip->pixmap().isNull());
    QCOMPARE(strip->pixmap().toImage(), Banner::delivered(800).toImage());
}

// QTEST_MAIN creates the application object and runs every slot; the moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TstReportWindows)
#include "tst_reportwindows.moc"
