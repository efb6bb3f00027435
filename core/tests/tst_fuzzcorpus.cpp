// Every input of the fuzz corpus (workbooks of real writers and inputs that once failed) through
// the readers and the marker writer, with the properties the fuzz targets check.

#include "fuzz/workbookchecks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

class TstFuzzCorpus : public QObject
{
    Q_OBJECT

private slots:
    void replay_data()
    {
        QTest::addColumn<QString>("input");
        const QDir corpus(QStringLiteral(SHOPDESK_FUZZ_CORPUS));
        const QStringList files = corpus.entryList(QDir::Files, QDir::Name);
        QVERIFY(files.size() >= 10);
        for (const QString &name : files)
            QTest::newRow(qPrintable(name)) << corpus.filePath(name);
    }
    void replay()
    {
        QFETCH(QString, input);
        QTemporaryDir dir;
        QFile source(input);
        QVERIFY(source.open(QIODevice::ReadOnly));
        const QString file = workbookchecks::fileNameFor(source.read(8), dir.filePath("book"));
        QVERIFY(QFile::copy(input, file));
        QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
        workbookchecks::checkReader(file);
        workbookchecks::checkMarker(file);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QFileInfo(file).fileName()});
    }

    // Old workbooks on which FreeXL crashes (found by mutating LibreOffice's files) are read in
    // the reader program: the crash there is a message naming the workbook, and this program
    // reads the next workbook as before.
    void crashingOldWorkbooksGiveAMessage_data()
    {
        QTest::addColumn<QString>("input");
        const QDir corpus(QStringLiteral(SHOPDESK_FUZZ_CORPUS));
        const QStringList files = corpus.entryList({"freexl-crash-*.xls"}, QDir::Files, QDir::Name);
        QVERIFY(files.size() >= 3);
        for (const QString &name : files)
            QTest::newRow(qPrintable(name)) << corpus.filePath(name);
    }
    void crashingOldWorkbooksGiveAMessage()
    {
        QFETCH(QString, input);
        QTemporaryDir dir;
        const QString file = dir.filePath("damaged.xls");
        QVERIFY(QFile::copy(input, file));
        auto sheet = XlsxReader::readSheet(file, 0, SheetRows::OldFormat::Read);
        QVERIFY(!sheet.ok());
        QVERIFY2(sheet.error() == XlsxTexts::notWorkbook(file) ||
                     sheet.error().startsWith(
                         QStringLiteral("The workbook %1 could not be read: ").arg(file)),
                 qPrintable(sheet.error()));

        const QString good = dir.filePath("good.xls");
        QVERIFY(QFile::copy(
            QDir(QStringLiteral(SHOPDESK_FUZZ_CORPUS)).filePath("libreoffice-formulas.xls"), good));
        auto read = XlsxReader::readSheet(good, 0, SheetRows::OldFormat::Read);
        QVERIFY2(read.ok(), qPrintable(read.error()));
        QVERIFY(!read.value().rows.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstFuzzCorpus)
#include "tst_fuzzcorpus.moc"
