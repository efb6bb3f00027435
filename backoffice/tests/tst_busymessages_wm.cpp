// Under a real window manager at 1280x1024: the message that ends long work (an import's result
// or refusal in the document editor, a lost connection in a list window) lies above every other
// window, and the busy window, which stays on top of everything, has gone by then. The window
// manager's own stacking order is read (xprop); with SHOPDESK_SCREENSHOTS set to a folder, a
// picture of the screen with each message is left there.

#include "backoffice/stockdocuments.h"
#include "backoffice/ui/tform_goodsbase.h"
#include "backoffice/ui/tform_inpsalve.h"
#include "catalogue.h"
#include "core/db/sql.h"
#include "core/tests/support/testdb.h"
#include "core/tests/support/workbookfiles.h"
#include "core/tests/support/xkeys.h"
#include "core/ui/tfrm_showstate.h"
#include "core/ui/ui.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// The real boxes, with the workbook to import chosen without the file dialog.
class ChosenFileUi : public WidgetUi
{
public:
    explicit ChosenFileUi(QString file) : m_file(std::move(file)) {}
    QString openFileName(const QString &, const QString &, const QString &) override
    {
        return m_file;
    }

private:
    QString m_file;
};

// Watches for message boxes while a test works a window. The first is looked at as a person
// finds it (its text, whether the window manager stacks it on top, whether the busy window is up)
// and answered with Return; any later one is noted and closed.
class BoxWatch
{
public:
    explicit BoxWatch(QString screenshot) : m_screenshot(std::move(screenshot))
    {
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { look(); });
        m_timer.start(20);
    }

    QStringList texts;
    bool onTop = false;
    bool busyWindowUp = false;

private:
    void look()
    {
        auto *found = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (m_looking || !found)
            return;
        m_looking = true;
        QPointer<QMessageBox> box = found;
        texts << box->text();
        if (texts.size() == 1) {
            busyWindowUp = Frm_ShowState && Frm_ShowState->isVisible();
            onTop = xkeys::liesOnTop(*box);
            xkeys::screenshot(m_screenshot);
            xkeys::pressKeys(QStringLiteral("Return"));
            (void)QTest::qWaitFor([&box] { return !box || !box->isVisible(); }, 3000);
        }
        if (box && box->isVisible())
            box->done(QMessageBox::Ok);
        m_looking = false;
    }

    QString m_screenshot;
    QTimer m_timer;
    bool m_looking = false;
};

QByteArray textCell(const char *ref, const char *text)
{
    return QByteArray("<c r=\"") + ref + "\" t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
}

// A document-line workbook with the given head row and one line: item 6901, cost 1.25, 8 pieces.
bool writeLineWorkbook(const QString &path, const QList<const char *> &head)
{
    QByteArray row1 = "<row r=\"1\">";
    const char *columns[] = {"A1", "B1", "C1", "D1", "E1"};
    for (qsizetype c = 0; c < head.size() && c < 5; ++c)
        row1 += textCell(columns[c], head.at(c));
    row1 += "</row>";
    const QByteArray row2 = "<row r=\"2\">" + textCell("A2", "6901") +
                            "<c r=\"D2\"><v>1.25</v></c><c r=\"E2\"><v>8</v></c></row>";
    return writeZip(path, workbookParts(sheetXml(row1 + row2)));
}

} // namespace

class TstBusyMessagesWm : public QObject
{
    Q_OBJECT

private slots:
    void importMessageLiesAboveEverything_data()
    {
        QTest::addColumn<QList<const char *>>("head");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("screenshot");
        QTest::newRow("rows added")
            << QList<const char *>{"Barcode", "Description", "Unit", "Cost Price", "Quantity"}
            << StockDocumentTexts::imported(1) << "ImportResult";
        QTest::newRow("not the format") << QList<const char *>{"Code", "Name"}
                                        << StockDocumentTexts::badFormat() << "ImportRefused";
    }
    void importMessageLiesAboveEverything()
    {
        REQUIRE_WM();
        QFETCH(QList<const char *>, head);
        QFETCH(QString, message);
        QFETCH(QString, screenshot);
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        QVERIFY(catalogue::item(t.db(), "6901"));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("lines.xlsx"));
        QVERIFY(writeLineWorkbook(path, head));
        ChosenFileUi ui(path);
        TForm_InPSalve editor(t.dm(), ui, QStringLiteral("1"), 1);
        QVERIFY(editor.openWindow());
        editor.resize(1000, 600);
        QVERIFY(xkeys::showActive(editor));
        BoxWatch watch(screenshot);
        QVERIFY(editor.runKey(Qt::Key_F6));
        QCOMPARE(watch.texts, QStringList{message});
        QVERIFY(!watch.busyWindowUp);
        QVERIFY(watch.onTop);
        QCOMPARE(Frm_ShowState, nullptr);
    }

    void lostConnectionLiesAboveEverything()
    {
        REQUIRE_WM();
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        QVERIFY(catalogue::item(t.db(), "6901"));
        WidgetUi ui;
        TForm_goodsBase window(ui, t.db(), QStringLiteral("1"));
        QVERIFY(window.openWindow());
        QVERIFY(xkeys::showActive(window));
        // The server goes away and does not answer when the connection is opened again.
        QSqlDatabase db = t.db();
        db.close();
        Sql::setReopener(db.connectionName(), [] {
            return Status::failure(QStringLiteral("The server does not answer."));
        });
        BoxWatch watch(QStringLiteral("ConnectionLost"));
        // "RST" reads the whole list again.
        QVERIFY(window.runCaption(QStringLiteral("RST")));
        Sql::setReopener(db.connectionName(), {});
        QVERIFY(db.open());
        QCOMPARE(watch.texts.value(0), Sql::connectionLostText());
        QVERIFY(!watch.busyWindowUp);
        QVERIFY(watch.onTop);
        QCOMPARE(Frm_ShowState, nullptr);
    }
};

QTEST_MAIN(TstBusyMessagesWm)
#include "tst_busymessages_wm.moc"
