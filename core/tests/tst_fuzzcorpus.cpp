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
};

QTEST_GUILESS_MAIN(TstFuzzCorpus)
#include "tst_fuzzcorpus.moc"
