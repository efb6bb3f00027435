/*
 * Tests the settings-file reader and writer and the program-folder file helpers. They work in one
 * temporary folder, which init makes the program folder and empties of files before each slot.
 * Reads go through IniFile::inProgramFolder with readString, readInteger and hasKey, or through
 * ReadIniStr. Writes go through WriteIniStr, or through setString followed by save, which is the
 * only step that touches the file. The cases cover case-blind lookup, CRLF output that keeps
 * untouched lines, refusal of names and values that would not read back, whole-file replacement on
 * save, and refusal of anything that is not a small regular file.
 */
#include "core/helpers.h"
#include "core/inifile.h"
#include "core/programfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

class TstIniFile : public QObject
{
    Q_OBJECT

private:
    // One temporary folder for the whole fixture. init removes its files but leaves subfolders
    // such as Data and adir in place.
    QTemporaryDir m_dir;

    // Writes bytes to name inside the folder, replacing any old content. Returns the full path,
    // which the oversized-file case hands to QFile::resize.
    QString write(const QString &name, const QByteArray &bytes)
    {
        QFile file(m_dir.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return file.fileName();
    }
    // Reads a file back as raw bytes so tests can compare exact line ends; a missing file gives
    // empty bytes.
    QByteArray contents(const QString &name)
    {
        QFile file(m_dir.filePath(name));
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }

private slots:
    // Runs before each slot. It points the program folder at the temporary one and deletes files
    // left by earlier slots, so every slot starts without a settings file.
    void init()
    {
        QVERIFY(m_dir.isValid());
        setProgramFolder(m_dir.path());
        for (const QString &name : QDir(m_dir.path()).entryList(QDir::Files))
            QFile::remove(m_dir.filePath(name));
    }
    // Clears the program folder after the last slot.
    void cleanupTestCase() { setProgramFolder({}); }

    void reads_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        // Holds DB twice in different case with Local repeated, a commented-out key and a key with
        // an empty value. The first Local value carries a trailing blank.
        const QByteArray text =
            "[DB]\r\nLocal = 1 \r\nlocal=2\r\n; Password=x\r\n[db]\r\nLocal=3\r\n"
            "[other]\r\nComputerMark=05\r\nEmpty=\r\n";
        // The expected 1 shows that section and key match without case and that the blank after
        // the value is trimmed.
        QTest::newRow("section and key without case") << text << "db"
                                                      << "LOCAL"
                                                      << "1";
        // The first matching key in the first matching section wins over local=2 and over the
        // second section's 3.
        QTest::newRow("first occurrence wins") << text << "DB"
                                               << "Local"
                                               << "1";
        // A line starting with ; is a comment, so Password is absent and reads empty.
        QTest::newRow("comment is no key") << text << "db"
                                           << "Password"
                                           << "";
        QTest::newRow("later section") << text << "OTHER"
                                       << "computermark"
                                       << "05";
        QTest::newRow("empty value") << text << "other"
                                     << "Empty"
                                     << "";
        QTest::newRow("missing section") << text << "none"
                                         << "Local"
                                         << "";
        // LF-only line ends read the same as CRLF.
        QTest::newRow("unix line ends") << QByteArray("[a]\nk=v\n") << "a"
                                        << "k"
                                        << "v";
        // A leading UTF-8 byte order mark is skipped before the first section.
        QTest::newRow("utf-8 bom") << QByteArray("\xEF\xBB\xBF[a]\r\nk=v\r\n") << "a"
                                   << "k"
                                   << "v";
        // Values are decoded as UTF-8.
        QTest::newRow("chinese value") << QByteArray("[a]\nk=收银\n") << "a"
                                       << "k" << QString::fromUtf8("收银");
    }
    void reads()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        write(QStringLiteral("Option.ini"), file);
        // The file is written as Option.ini but opened as option.INI, so the file name also
        // matches without case. ReadIniStr must agree with IniFile.
        QCOMPARE(IniFile::inProgramFolder(QStringLiteral("option.INI")).readString(section, key),
                 expected);
        QCOMPARE(ReadIniStr(QStringLiteral("Option.ini"), section, key), expected);
    }

    // With no file, reads give the empty string or the given default instead of an error.
    void missingFileGivesEmpty()
    {
        QCOMPARE(ReadIniStr(QStringLiteral("Option.ini"), QStringLiteral("other"),
                            QStringLiteral("ComputerMark")),
                 QString());
        QCOMPARE(IniFile::inProgramFolder(QStringLiteral("Option.ini"))
                     .readInteger(QStringLiteral("a"), QStringLiteral("b"), 20),
                 20);
    }

    void readInteger_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("expected");
        // Decimal, negative and 0x hex values parse; 2a and an empty value fall back to the
        // default 99.
        QTest::newRow("number") << "22" << 22;
        QTest::newRow("negative") << "-3" << -3;
        QTest::newRow("hex") << "0x1B" << 27;
        QTest::newRow("not a number") << "2a" << 99;
        QTest::newRow("empty") << "" << 99;
    }
    void readInteger()
    {
        QFETCH(QString, value);
        QFETCH(int, expected);
        // Builds a one-key file around the value under test.
        write(QStringLiteral("a.ini"), "[s]\r\nk=" + value.toUtf8() + "\r\n");
        QCOMPARE(IniFile::inProgramFolder(QStringLiteral("a.ini"))
                     .readInteger(QStringLiteral("s"), QStringLiteral("k"), 99),
                 expected);
    }

    void writeCreatesFileWithCrLf()
    {
        // Writing to a missing file creates it with one section and CRLF line ends.
        QVERIFY(WriteIniStr(QStringLiteral("Option.ini"), QStringLiteral("other"),
                            QStringLiteral("ComputerMark"), QStringLiteral("03")));
        QCOMPARE(contents(QStringLiteral("Option.ini")),
                 QByteArray("[other]\r\nComputerMark=03\r\n"));
    }

    void writeKeepsTheRest()
    {
        write(QStringLiteral("db.ini"),
              "; setup\r\n[db]\r\nLocal=1\r\nServerName=a\r\n\r\n[x]\r\ny=1\r\n");
        // File, section and key all match without case. The existing line is rewritten with the
        // key name as passed, local.
        QVERIFY(WriteIniStr(QStringLiteral("DB.ini"), QStringLiteral("DB"), QStringLiteral("local"),
                            QStringLiteral("0")));
        // A new key goes at the end of its section, before the blank line that separates [x].
        QVERIFY(WriteIniStr(QStringLiteral("db.ini"), QStringLiteral("db"),
                            QStringLiteral("UserName"), QStringLiteral("sa")));
        // A section not yet in the file is appended after a blank line.
        QVERIFY(WriteIniStr(QStringLiteral("db.ini"), QStringLiteral("new"), QStringLiteral("k"),
                            QStringLiteral("v")));
        QCOMPARE(contents(QStringLiteral("db.ini")),
                 QByteArray("; setup\r\n[db]\r\nlocal=0\r\nServerName=a\r\nUserName=sa\r\n\r\n"
                            "[x]\r\ny=1\r\n\r\n[new]\r\nk=v\r\n"));
        // No temporary or backup file is left beside the rewritten one.
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), QStringList{"db.ini"});
    }

    void writerRefusesWhatWouldNotReadBack_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("error");
        // Each row is input the writer must refuse with this exact message. A line break in a
        // value would otherwise add lines that read back as a section and key of their own.
        QTest::newRow("value with CR LF")
            << "Hand"
            << "PrintPort"
            << "x\r\n[Tax]\r\nTax1Rate=50"
            << "The value of PrintPort holds a line break, which a settings file cannot keep.";
        QTest::newRow("value with LF")
            << "Hand"
            << "PrintPort"
            << "x\nTax1Rate=50"
            << "The value of PrintPort holds a line break, which a settings file cannot keep.";
        // Leading or trailing blanks are trimmed on reading, so values edged with them cannot read
        // back as written.
        for (const char *blankEdged : {" ", "  ", " COM1", "COM1 ", "\tx", "x\t"}) {
            QTest::addRow("value \"%s\"", blankEdged)
                << "Hand"
                << "PrintPort" << QString::fromLatin1(blankEdged)
                << "The value of PrintPort begins or ends with a blank, which a settings file "
                   "cannot keep.";
        }
        // Key names holding =, starting with [ or ;, or blank would be read as something else, so
        // they are refused.
        QTest::newRow("key with =") << "Tax"
                                    << "Tax1Rate=50"
                                    << "1"
                                    << "The key name \"Tax1Rate=50\" cannot be written to a "
                                       "settings file.";
        QTest::newRow("key like a section") << "Tax"
                                            << "[Tax]"
                                            << "1"
                                            << "The key name \"[Tax]\" cannot be written to a "
                                               "settings file.";
        QTest::newRow("key like a comment") << "Tax"
                                            << ";k"
                                            << "1"
                                            << "The key name \";k\" cannot be written to a "
                                               "settings file.";
        QTest::newRow("empty key") << "Tax"
                                   << " "
                                   << "1"
                                   << "The key name \" \" cannot be written to a settings file.";
        QTest::newRow("section with ]") << "Tax]x"
                                        << "k"
                                        << "1"
                                        << "The section name \"Tax]x\" cannot be written to a "
                                           "settings file.";
        QTest::newRow("section with a line break")
            << "a\nb"
            << "k"
            << "1"
            << "The section name \"a\nb\" cannot be written to a settings file.";
    }
    void writerRefusesWhatWouldNotReadBack()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, error);
        // Every refused write must leave this file, with its Tax1Rate, byte for byte as it was.
        const QByteArray before = "[Tax]\r\nTax1Rate=05.000\r\n";
        write(QStringLiteral("Option.ini"), before);
        const Status written = WriteIniStr(QStringLiteral("Option.ini"), section, key, value);
        QVERIFY(!written.ok());
        QCOMPARE(written.error(), error);
        QCOMPARE(contents(QStringLiteral("Option.ini")), before);
        IniFile ini = IniFile::inProgramFolder(QStringLiteral("Option.ini"));
        // setString refuses the same input. The following save then writes nothing new, and the
        // old value still reads.
        QVERIFY(!ini.setString(section, key, value).ok());
        QVERIFY(ini.save());
        QCOMPARE(contents(QStringLiteral("Option.ini")), before);
        QCOMPARE(ini.readString(QStringLiteral("Tax"), QStringLiteral("Tax1Rate")),
                 QStringLiteral("05.000"));
    }

    void valuesMayHoldEqualsAndBrackets()
    {
        // Only the key is split off at =; the =, brackets and ; inside the value are kept.
        QVERIFY(WriteIniStr(QStringLiteral("a.ini"), QStringLiteral("s"), QStringLiteral("k"),
                            QStringLiteral("a=b [c]; d")));
        QCOMPARE(ReadIniStr(QStringLiteral("a.ini"), QStringLiteral("s"), QStringLiteral("k")),
                 QStringLiteral("a=b [c]; d"));
    }

    // Whatever the writer takes reads back exactly as written.
    void writtenValuesReadBack_data()
    {
        QTest::addColumn<QString>("value");
        // Covers an empty value, a double inner blank, quotes and an inner tab, none of which the
        // writer refuses.
        for (const char *value : {"", "x", "a b", "a  b", "a=b [c]; d", "\"quoted\"", "x\ty"})
            QTest::newRow(value) << QString::fromLatin1(value);
    }
    void writtenValuesReadBack()
    {
        QFETCH(QString, value);
        QVERIFY(
            WriteIniStr(QStringLiteral("a.ini"), QStringLiteral("s"), QStringLiteral("k"), value));
        const IniFile ini = IniFile::inProgramFolder(QStringLiteral("a.ini"));
        // hasKey is true even for an empty value, and the fallback is not used.
        QVERIFY(ini.hasKey(QStringLiteral("s"), QStringLiteral("k")));
        QCOMPARE(
            ini.readString(QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("fallback")),
            value);
    }

    void setStringWritesOnlyOnSave()
    {
        write(QStringLiteral("a.ini"), "[s]\r\nk=1\r\n");
        IniFile ini = IniFile::inProgramFolder(QStringLiteral("a.ini"));
        QVERIFY(ini.setString(QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("2")));
        QVERIFY(ini.setString(QStringLiteral("t"), QStringLiteral("j"), QStringLiteral("3")));
        // A set value reads back from memory at once, while the file stays unchanged until save.
        QCOMPARE(ini.readString(QStringLiteral("s"), QStringLiteral("k")), QStringLiteral("2"));
        QCOMPARE(contents(QStringLiteral("a.ini")), QByteArray("[s]\r\nk=1\r\n"));
        QVERIFY(ini.save());
        // save rewrites k in place and appends [t] after a blank line.
        QCOMPARE(contents(QStringLiteral("a.ini")), QByteArray("[s]\r\nk=2\r\n\r\n[t]\r\nj=3\r\n"));
        // Nothing else is left in the folder.
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), QStringList{"a.ini"});
    }

    void saveReplacesTheFileWhole()
    {
        // A second name of the same file keeps the old text only when the new one is written
        // beside it and renamed over, never written into the old file where a crash cuts it.
        write(QStringLiteral("Option.ini"), "[s]\r\nk=1\r\n");
        // A hard link named old.ini shares the file's data. It shows whether save wrote into that
        // file or replaced it.
        QVERIFY(::link(QFile::encodeName(m_dir.filePath("Option.ini")).constData(),
                       QFile::encodeName(m_dir.filePath("old.ini")).constData()) == 0);
        IniFile ini = IniFile::inProgramFolder(QStringLiteral("Option.ini"));
        QVERIFY(ini.setString(QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("2")));
        QVERIFY(ini.save());
        QCOMPARE(contents(QStringLiteral("Option.ini")), QByteArray("[s]\r\nk=2\r\n"));
        // old.ini still holds 1, so save wrote a new file and renamed it over Option.ini.
        QCOMPARE(contents(QStringLiteral("old.ini")), QByteArray("[s]\r\nk=1\r\n"));
    }

    // A FIFO would hang the start, a device or a huge file would fill the memory; none is read,
    // and none is written over with the few keys a window sets.
    void filesThatAreNoSettingsAreRefused_data()
    {
        // kind chooses what db.ini becomes, and says is text the unreadable message must contain.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("says");
        QTest::newRow("FIFO") << QStringLiteral("fifo") << QStringLiteral("not a regular file");
        QTest::newRow("link to /dev/zero")
            << QStringLiteral("zero") << QStringLiteral("not a regular file");
        QTest::newRow("folder") << QStringLiteral("folder") << QStringLiteral("regular file");
        // One byte over the size that fileOfTheLargestSizeIsRead shows is still read.
        QTest::newRow("1 MB and a byte")
            << QStringLiteral("large") << QStringLiteral("larger than 1 MB");
    }
    void filesThatAreNoSettingsAreRefused()
    {
        QFETCH(QString, kind);
        QFETCH(QString, says);
        const QString path = m_dir.filePath(QStringLiteral("db.ini"));
        const QByteArray native = QFile::encodeName(path);
        // Removes a db.ini folder an earlier row may have left, since init deletes only files.
        QDir(m_dir.path()).rmdir(QStringLiteral("db.ini"));
        if (kind == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(native.constData(), 0600), 0);
        else if (kind == QLatin1String("zero"))
            QCOMPARE(::symlink("/dev/zero", native.constData()), 0);
        else if (kind == QLatin1String("folder"))
            QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("db.ini")));
        else
            QVERIFY(QFile::resize(write(QStringLiteral("db.ini"), "[db]\r\nLocal=1\r\n"),
                                  1024 * 1024 + 1));

        // Opening does not fail outright; unreadable() carries the reason and the path.
        IniFile ini = IniFile::inProgramFolder(QStringLiteral("db.ini"));
        QVERIFY2(ini.unreadable().contains(says), qPrintable(ini.unreadable()));
        QVERIFY(ini.unreadable().contains(path));
        // Reads give the default.
        QCOMPARE(ini.readString(QStringLiteral("db"), QStringLiteral("Local"), QStringLiteral("-")),
                 QStringLiteral("-"));
        // setString still succeeds in memory, but save is refused with the same message as
        // unreadable().
        QVERIFY(ini.setString(QStringLiteral("db"), QStringLiteral("Local"), QStringLiteral("0")));
        const Status saved = ini.save();
        QVERIFY(!saved.ok());
        QCOMPARE(saved.error(), ini.unreadable());
        // The oversized file keeps its size, and no other kind is replaced by a regular file.
        if (kind == QLatin1String("large"))
            QCOMPARE(QFileInfo(path).size(), 1024 * 1024 + 1);
        else
            QVERIFY(!QFileInfo(path).isFile());
        // Removes whatever this row made, whether file, link, FIFO or folder, so the next row
        // starts clean.
        QFile::remove(path);
        QDir(m_dir.path()).rmdir(QStringLiteral("db.ini"));
    }

    void fileOfTheLargestSizeIsRead()
    {
        QByteArray bytes("[db]\r\nLocal=1\r\n");
        // Pads with ; comment bytes to exactly 1024 * 1024 bytes, the largest size still read.
        bytes.append(QByteArray(qsizetype(1024) * 1024 - bytes.size(), ';'));
        write(QStringLiteral("db.ini"), bytes);
        const IniFile ini = IniFile::inProgramFolder(QStringLiteral("db.ini"));
        QVERIFY2(ini.unreadable().isEmpty(), qPrintable(ini.unreadable()));
        QCOMPARE(ini.readString(QStringLiteral("db"), QStringLiteral("Local")),
                 QStringLiteral("1"));
    }

    void programFileFindsNamesWithoutCase()
    {
        QDir(m_dir.path()).mkpath(QStringLiteral("Data"));
        write(QStringLiteral("Data/torvel.DB"), "x");
        // Each path part is matched without case against what exists, giving the stored spelling.
        QCOMPARE(programFile(QStringLiteral("DATA/Torvel.db")), m_dir.filePath("Data/torvel.DB"));
        // A backslash acts as a separator. A missing last part keeps the asked name under the
        // found folder.
        QCOMPARE(programFile(QStringLiteral("DATA\\none.txt")), m_dir.filePath("Data/none.txt"));
        // When no folder matches, the path is used as given under the program folder.
        QCOMPARE(programFile(QStringLiteral("Nowhere/x.ini")), m_dir.filePath("Nowhere/x.ini"));
    }

    void appendLogAddsLines()
    {
        // Each call appends one line ending in CRLF, creating the file on the first call.
        QVERIFY(AppendLog(QStringLiteral("SysLog.txt"), QStringLiteral("first")));
        QCOMPARE(contents(QStringLiteral("SysLog.txt")), QByteArray("first\r\n"));
        QVERIFY(AppendLog(QStringLiteral("SysLog.txt"), QStringLiteral("second")));
        QCOMPARE(contents(QStringLiteral("SysLog.txt")), QByteArray("first\r\nsecond\r\n"));
    }

    void appendLogReportsFailure()
    {
        QDir(m_dir.path()).mkpath(QStringLiteral("adir"));
        // A folder in the log file's place makes AppendLog report failure.
        QVERIFY(!AppendLog(QStringLiteral("adir"), QStringLiteral("x")));
    }
};

// Runs the fixture with a QCoreApplication and no GUI.
QTEST_GUILESS_MAIN(TstIniFile)
#include "tst_inifile.moc"
