// The barcode label window under a real window manager, worked with the mouse and real key
// strokes (xdotool): codes scanned with Enter after a row of the print list was clicked, Enter
// in the goods, and the Delete key, each read back from the print list.

#include "backoffice/tests/catalogue.h"
#include "backoffice/ui/tfrmprnbarcode.h"
#include "core/tests/support/scriptedui.h"
#include "core/tests/support/testdb.h"
#include "core/tests/support/xkeys.h"
#include "core/ui/shopgrid.h"

#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace xkeys;

namespace {

// A click of the left button at the centre of `rect` of `widget`, through the X server.
bool clickAt(QWidget *widget, const QRect &rect)
{
    const QPoint at = widget->mapToGlobal(rect.center());
    const bool done = QProcess::execute(QStringLiteral("xdotool"),
                                        {QStringLiteral("mousemove"), QString::number(at.x()),
                                         QString::number(at.y()), QStringLiteral("click"),
                                         QStringLiteral("1")}) == 0;
    QTest::qWait(150);
    return done;
}

bool clickCell(QTableView *view, int row, int column)
{
    return clickAt(view->viewport(), view->visualRect(view->model()->index(row, column)));
}

bool clickWidget(QWidget *widget)
{
    return clickAt(widget, widget->rect());
}

QStringList listedBarcodes(const TFrmPrnBarCode &window)
{
    QStringList out;
    for (const LabelRow &row : window.printList().rows())
        out << row.barcode;
    return out;
}

} // namespace

class TstLabelWindowWm : public QObject
{
    Q_OBJECT

private slots:
    // A row of the print list clicked, then codes scanned into the barcode box: every scan adds
    // a row and none goes.
    void scansAfterAClickedRowAddRows()
    {
        REQUIRE_WM();
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        const QStringList codes{"6901234567892", "6920000000017", "6930000000018"};
        for (const QString &code : codes)
            QVERIFY(catalogue::item(t.db(), code));
        ScriptedUi ui;
        TFrmPrnBarCode window(ui, t.db());
        QVERIFY(window.openWindow());
        window.resize(1000, 700);
        QVERIFY(showActive(window));
        QVERIFY(clickWidget(window.barcodeEdit()));
        QTRY_VERIFY(window.barcodeEdit()->hasFocus());
        QVERIFY(scanCodes({codes.at(0)}));
        QTRY_COMPARE(window.printList().rows().size(), 1);
        QVERIFY(clickCell(window.printView(), 0, 1));
        QTRY_COMPARE(window.printView()->currentIndex().row(), 0);
        QVERIFY(clickWidget(window.barcodeEdit()));
        QTRY_VERIFY(window.barcodeEdit()->hasFocus());
        QVERIFY(scanCodes({codes.at(1), codes.at(2), codes.at(0)}));
        QTRY_COMPARE(window.printList().rows().size(), 4);
        QTest::qWait(300);
        QCOMPARE(listedBarcodes(window),
                 QStringList({codes.at(0), codes.at(1), codes.at(2), codes.at(0)}));
        QCOMPARE(window.printView()->model()->rowCount(), 4);
        QCOMPARE(window.qtySumLabel()->text(), QStringLiteral("Qty: 4"));
        QVERIFY2(ui.messages().isEmpty(), qPrintable(ui.messages().join('\n')));
        screenshot(QStringLiteral("labels-four-scans"));
    }

    // Codes scanned as soon as the window is up, with no click first, go into the barcode box
    // and each adds its row. Tab from there reaches Print before the print list, and Enter on it
    // asks for the copies.
    void scansAsTheWindowOpensAndTabToPrint()
    {
        REQUIRE_WM();
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        const QStringList codes{"6901234567892", "6920000000017"};
        for (const QString &code : codes)
            QVERIFY(catalogue::item(t.db(), code));
        ScriptedUi ui;
        TFrmPrnBarCode window(ui, t.db());
        QVERIFY(window.openWindow());
        window.resize(1000, 700);
        QVERIFY(showActive(window));
        QVERIFY(scanCodes(codes));
        QTRY_COMPARE(window.printList().rows().size(), 2);
        QCOMPARE(listedBarcodes(window), codes);
        QVERIFY(window.barcodeEdit()->hasFocus());
        QVERIFY(pressKeys(QStringLiteral("Tab")));
        QTRY_VERIFY(window.deleteButton()->hasFocus());
        QVERIFY(pressKeys(QStringLiteral("Tab")));
        QTRY_VERIFY(window.settingButton()->hasFocus());
        QVERIFY(pressKeys(QStringLiteral("Tab")));
        QTRY_VERIFY(window.printButton()->hasFocus());
        screenshot(QStringLiteral("labels-print-focused"));
        QVERIFY(pressKeys(QStringLiteral("Return")));
        QTRY_COMPARE(ui.shown.size(), 1);
        QCOMPARE(ui.shown.last().text, QStringLiteral("FrmBarcodeFenshu"));
        QCOMPARE(window.printList().rows().size(), 2);
        QVERIFY(pressKeys(QStringLiteral("Tab")));
        QTRY_VERIFY(window.printView()->hasFocus());
    }

    // Enter in the goods adds the current item, also with a row of the print list current;
    // the Delete key in the print list removes that row.
    void enterInTheGoodsAddsAndDeleteRemoves()
    {
        REQUIRE_WM();
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        for (const char *code : {"6901234567892", "6920000000017"})
            QVERIFY(catalogue::item(t.db(), code));
        ScriptedUi ui;
        TFrmPrnBarCode window(ui, t.db());
        QVERIFY(window.openWindow());
        window.resize(1000, 700);
        QVERIFY(showActive(window));
        QTableView *goods = window.goodsGrid()->view();
        // The pseudo item "0x00" is the first row of the goods; the two items follow.
        QVERIFY(clickCell(goods, 1, 0));
        QTRY_VERIFY(goods->hasFocus());
        QVERIFY(pressKeys(QStringLiteral("Return")));
        QTRY_COMPARE(window.printList().rows().size(), 1);
        QVERIFY(clickCell(window.printView(), 0, 1));
        QTRY_COMPARE(window.printView()->currentIndex().row(), 0);
        QVERIFY(clickCell(goods, 2, 0));
        QTRY_VERIFY(goods->hasFocus());
        QVERIFY(pressKeys(QStringLiteral("Return")));
        QTRY_COMPARE(window.printList().rows().size(), 2);
        QVERIFY(pressKeys(QStringLiteral("KP_Enter")));
        QTRY_COMPARE(window.printList().rows().size(), 3);
        QTest::qWait(300);
        QCOMPARE(listedBarcodes(window),
                 QStringList({"6901234567892", "6920000000017", "6920000000017"}));
        // The Delete key, in the print list, takes its current row away.
        QVERIFY(clickCell(window.printView(), 0, 1));
        QTRY_VERIFY(window.printView()->hasFocus());
        QVERIFY(pressKeys(QStringLiteral("Return")));
        QTest::qWait(300);
        QCOMPARE(window.printList().rows().size(), 3);
        QVERIFY(pressKeys(QStringLiteral("Delete")));
        QTRY_COMPARE(window.printList().rows().size(), 2);
        QCOMPARE(listedBarcodes(window), QStringList({"6920000000017", "6920000000017"}));
        QVERIFY2(ui.messages().isEmpty(), qPrintable(ui.messages().join('\n')));
    }
};

QTEST_MAIN(TstLabelWindowWm)
#include "tst_labelwindow_wm.moc"
