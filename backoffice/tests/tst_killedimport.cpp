// An import killed at any moment leaves nothing beside its workbook once the program has started
// again: the marked copy and what libzip writes while it makes it are found and removed, and a
// workbook is either as it was or marked with every one of its rows stored.

#include "backoffice/members.h"
#include "backoffice/tests/memberfixture.h"
#include "backoffice/workbookimport.h"
#include "core/programfolder.h"
#include "core/startup.h"
#include "core/tdm.h"
#include "core/tests/support/testdb.h"
#include "core/tests/support/verify.h"
#include "core/xlsx/xlsxreader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <iostream>

namespace {

const char *const kImportingProgram = "--importing-program";
const QString kAdmin = QStringLiteral("1");
constexpr int kBooks = 30;
constexpr int kRows = 5000;

QString bookName(int book)
{
    return QStringLiteral("members%1.xlsx").arg(book, 2, 10, QLatin1Char('0'));
}

QString cardOf(int book, int row)
{
    return QStringLiteral("K%1-%2").arg(book).arg(row);
}

bool writeBook(const QString &file, int book)
{
    memberfixture::Cells rows{{"MemberNo.", "MemberName", "Sex", "Birthday", "HomeAddr", "Tel",
                               "Level", "Active", "Comments"}};
    for (int row = 0; row < kRows; ++row)
        rows.append(QVariantList{cardOf(book, row), "Ann", "Woman", QDate(1990, 4, 2), "High St",
                                 "555", 3, "True", "memo"});
    return memberfixture::writeWorkbook(file, rows);
}

// An import renames the workbook it marked.
QString importedName(int book)
{
    return QStringLiteral("Imported-") + bookName(book);
}

bool marked(const QString &file)
{
    auto sheet = XlsxReader::readSheet(file);
    return sheet.ok() && sheet.value().cell(0, 25) == WorkbookImport::markerText();
}

// Stands for Shopdesk started in `folder`, importing one workbook of `books` after the other
// until it is killed.
int importingProgram(const QString &folder, const QString &books)
{
    setProgramFolder(folder);
    TDM dm;
    if (auto opened = OpenInstallation(dm); !opened.ok()) {
        std::cout << "error " << qPrintable(opened.error()) << std::endl;
        return 1;
    }
    std::cout << "started" << std::endl;
    const QDir dir(books);
    for (int book = 0; book < kBooks; ++book) {
        const QString file = dir.filePath(bookName(book));
        if (QFileInfo::exists(file) && !marked(file))
            (void)Members::importWorkbook(dm.MainConn(), kAdmin, file);
    }
    for (;;)
        QThread::sleep(1);
}

QString readLine(QProcess &process)
{
    if (!process.canReadLine() && !process.waitForReadyRead(30000))
        return {};
    return QString::fromUtf8(process.readLine()).trimmed();
}

QStringList hiddenFiles(const QString &folder)
{
    const QDir dir(folder);
    QStringList all = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : dir.entryList(QDir::Files))
        all.removeOne(name);
    return all;
}

} // namespace

class TstKilledImport : public QObject
{
    Q_OBJECT

private slots:
    void killedImportsLeaveNothingBehind_data() { TestDatabase::addEngineRows(); }
    void killedImportsLeaveNothingBehind()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        REQUIRE_DB(t);
        QVERIFY(t.writeDbIni());
        const QString books = t.folder() + QStringLiteral("books");
        QVERIFY(QDir().mkpath(books));
        for (int book = 0; book < kBooks; ++book)
            QVERIFY(writeBook(QDir(books).filePath(bookName(book)), book));

        QRandomGenerator random(20261217);
        qsizetype leftBehind = 0;
        // Twelve rounds at least, more while none has yet been killed as it wrote its copy; a slow
        // machine (or a sanitized build) spends a short round reading the workbook, so the rounds
        // grow longer until one reaches the copy.
        int span = 400;
        for (int round = 0; round < 12 || (leftBehind == 0 && round < 30); ++round) {
            QProcess program;
            program.start(QCoreApplication::applicationFilePath(),
                          {kImportingProgram, t.folder(), books});
            QVERIFY(program.waitForStarted());
            QCOMPARE(readLine(program), QString("started"));
            QTest::qWait(20 + int(random.bounded(span)));
            program.kill();
            QVERIFY(program.waitForFinished());
            QVERIFY2(program.exitStatus() == QProcess::CrashExit,
                     qPrintable(QString::fromUtf8(program.readAll())));

            leftBehind += hiddenFiles(books).size();
            if (leftBehind == 0 && round >= 2)
                span = std::min(span * 2, 10000);
            // The next start clears what the killed import left.
            QVERIFY_OK(OpenInstallation(t.dm()));
            QCOMPARE(hiddenFiles(books), QStringList());
        }
        // The rounds did kill imports while they wrote their copy.
        QVERIFY(leftBehind > 0);

        // Every workbook is whole; a marked one has each of its rows stored.
        for (int book = 0; book < kBooks; ++book) {
            QString file = QDir(books).filePath(bookName(book));
            if (!QFileInfo::exists(file))
                file = QDir(books).filePath(importedName(book));
            auto sheet = XlsxReader::readSheet(file);
            QVERIFY_OK(sheet);
            QCOMPARE(sheet.value().cell(kRows, 0), cardOf(book, kRows - 1));
            if (sheet.value().cell(0, 25).isEmpty())
                continue;
            QCOMPARE(memberfixture::value(
                         t.db(), "SELECT count(*) FROM CtMember WHERE CtMemberNO LIKE :cards",
                         {{":cards", QStringLiteral("K%1-%").arg(book)}})
                         .toInt(),
                     kRows);
        }
        // Nothing a killed import left stands in the way of the next one.
        const QString next = QDir(books).filePath(bookName(kBooks));
        QVERIFY(writeBook(next, kBooks));
        auto imported = Members::importWorkbook(t.db(), kAdmin, next);
        QVERIFY_OK(imported);
        QCOMPARE(imported.value().added, kRows);
        QCOMPARE(hiddenFiles(books), QStringList());
    }
};

int main(int argc, char *argv[])
{
    if (argc == 4 && qstrcmp(argv[1], kImportingProgram) == 0) {
        QCoreApplication app(argc, argv);
        return importingProgram(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    QCoreApplication app(argc, argv);
    TstKilledImport test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_killedimport.moc"
