// "Change Barcode" under a real window manager: a new code scanned as soon as the dialog is up,
// with no click first, replaces the old one in "New Barcode" and its Enter carries the change.

#include "backoffice/tests/catalogue.h"
#include "backoffice/ui/tfrmbarcodemodify.h"
#include "core/tests/support/scriptedui.h"
#include "core/tests/support/testdb.h"
#include "core/tests/support/xkeys.h"

#include <QLineEdit>
#include <QTest>

using namespace xkeys;

class TstBarcodeChangeWm : public QObject
{
    Q_OBJECT

private slots:
    void newCodeScannedAtOnceIsTaken()
    {
        REQUIRE_WM();
        TestDatabase t(QStringLiteral("sqlite"));
        REQUIRE_DB(t);
        const qlonglong id = catalogue::item(t.db(), "692");
        QVERIFY(id > 0);
        ScriptedUi ui;
        TfrmBarcodeModify dialog(ui, t.db(), id, "692");
        QVERIFY(showActive(dialog));
        screenshot(QStringLiteral("change-barcode-opened"));
        QVERIFY(scanCodes({QStringLiteral("6930000000018")}));
        QTRY_VERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.oldEdit()->text(), QStringLiteral("692"));
        QCOMPARE(dialog.newBarcode(), QStringLiteral("6930000000018"));
        QVERIFY2(ui.messages().isEmpty(), qPrintable(ui.messages().join('\n')));
        QCOMPARE(catalogue::count(
                     t.db(), "SELECT count(*) FROM base_table WHERE barcode = '6930000000018'"),
                 1);
    }
};

QTEST_MAIN(TstBarcodeChangeWm)
#include "tst_barcodechange_wm.moc"
