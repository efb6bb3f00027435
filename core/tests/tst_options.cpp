/*
 * Tests the option key table and how options are read from and saved to Option.ini in the program
 * folder. Before each slot the program folder is set to a temporary directory and Option.ini is
 * removed, so readers see their defaults unless a slot writes the file first. The typed readers
 * (optionBool, optionInt, optionNumber, readOptionText, readOptionFolder) are checked against raw
 * file contents. OptionValues::inEffect gathers every value the options window shows, check()
 * names one bad key with its message, and save() either writes every key in one pass or, on a bad
 * value, leaves the file byte for byte as it was.
 */
#include "core/inifile.h"
#include "core/optionkeys.h"
#include "core/optionvalues.h"
#include "core/programfolder.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Returns the whole file, or an empty array when it cannot be opened, so a missing file fails any
// comparison with expected bytes instead of raising an error.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// WriteOnly truncates an existing file, so the bytes replace what was there; the result is true
// only when the open succeeds and every byte was written.
bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A file as a shop might have it, with a key of another window and a comment.
const QByteArray kOldFile = "; counter 2\r\n[other]\r\nlianwang=1\r\nComputerMark=07\r\n"
                            "[Tax]\r\nTax1Rate=05.000\r\nTax1Name=VAT\r\n";

} // namespace

class TstOptions : public QObject
{
    Q_OBJECT

private:
    // Serves as the program folder, so defaults that hang on the program folder, such as the
    // backup folder, resolve inside this directory.
    QTemporaryDir m_dir;
    // The one file that every reader and save() in these slots reads and writes.
    QString path() const { return m_dir.filePath(QStringLiteral("Option.ini")); }

private slots:
    // Runs before every slot, including each data row of a data-driven slot.
    void init()
    {
        QVERIFY(m_dir.isValid());
        // Done before every slot so that each reader resolves folder defaults against the
        // temporary directory.
        setProgramFolder(m_dir.path());
        // Removed rather than emptied: withoutAFileTheValuesInEffectAreShown and
        // goodBoundsAreAccepted need the file to be absent, not blank.
        QFile::remove(path());
    }
    // Clears the program folder so that nothing run after this test case resolves paths into a
    // directory that is about to be deleted.
    void cleanupTestCase() { setProgramFolder({}); }

    // Walks allOptionKeys and requires each section, key and reader triple to appear once, and
    // each default text to be valid for the entry's type, so no reader can ever fall back to a
    // default it would itself refuse.
    void tableHoldsEachReaderOnceWithDefaultsOfItsType()
    {
        QSet<QString> seen;
        for (const OptionKey *key : allOptionKeys()) {
            // Section and key are lower-cased, so two entries that differ only in letter case
            // count as duplicates. The reader is part of the id, so one key may be listed under
            // two readers, as ComputerMark is, but never twice under the same one.
            const QString id = key->sectionName().toLower() + u'/' + key->keyName().toLower() +
                               u'/' + QString::fromUtf8(key->reader);
            QVERIFY2(!seen.contains(id), qPrintable(id));
            seen.insert(id);
            // ok starts true, so Text and Folder entries, which have no format to check, pass
            // without a test.
            bool ok = true;
            switch (key->type) {
            case OptionType::Integer:
            // Boolean defaults are checked as integers, since the boolean reader takes any
            // non-zero integer as true (see the "boolean any non-zero" row below).
            case OptionType::Boolean:
                (void)key->fallbackText().toInt(&ok);
                break;
            case OptionType::Number:
                // A Number default must both parse as Money and lie in the entry's own range; for
                // a rate, "00.000" parses as 0 and falls in 0 to 99.999.
                ok = Money::parse(key->fallbackText()).has_value() &&
                     key->inRange(key->fallbackNumber());
                break;
            case OptionType::Text:
            case OptionType::Folder:
                break;
            }
            // The id is the failure message, so a failing run names the entry at fault.
            QVERIFY2(ok, qPrintable(id));
        }
        // The keys other windows read: returns, handover, backup, link, labels, gifts.
        for (const OptionKey *key :
             {&Opt::ComputerMarkOfReturns, &Opt::PrintPort, &Opt::backpath, &Opt::lianwang,
              &Opt::serverIP, &Opt::YiMing, &Opt::Server, &Opt::NetType, &Opt::LabelPrice,
              &Opt::ZengSongDianshu, &Opt::StockWarning, &Opt::BirthDayWarning})
            QVERIFY(allOptionKeys().contains(key));
    }

    // Each row writes one raw value for one key and gives what the typed reader must return. Text
    // that does not parse, and numbers outside the key's range, both give the key's default.
    void readersFallBackToTheirDefault_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        // Print's default is 0, so unreadable text reads as false.
        QTest::newRow("boolean abc") << "Print"
                                     << "abc"
                                     << "0";
        // Any non-zero integer reads as true, so "2" gives 1.
        QTest::newRow("boolean any non-zero") << "Tax3able"
                                              << "2"
                                              << "1";
        QTest::newRow("integer abc") << "Biaoshi"
                                     << "abc"
                                     << "20";
        QTest::newRow("integer half") << "pd1"
                                      << "3.5"
                                      << "3";
        // The default of TaxType is 2, so "abc" gives 2.
        QTest::newRow("tax type abc") << "TaxType"
                                      << "abc"
                                      << "2";
        QTest::newRow("number abc") << "HuiZKED"
                                    << "abc"
                                    << "1";
        // The value must be above 0 and at most 1, so 8 and 0 both fall back to the default 1,
        // while 0.8 is kept as written.
        QTest::newRow("factor above 1") << "HuiZKED"
                                        << "8"
                                        << "1";
        QTest::newRow("factor 0") << "HuiZKED"
                                  << "0"
                                  << "1";
        QTest::newRow("factor") << "HuiZKED"
                                << "0.8"
                                << "0.8";
        // The written form, with a leading zero and three decimals, reads as the number 5.
        QTest::newRow("rate as the mask writes it") << "Tax1Rate"
                                                    << "05.000"
                                                    << "5";
        // An empty rate and a rate of "abc" both give the default 0.
        QTest::newRow("empty rate") << "Tax2Rate"
                                    << ""
                                    << "0";
        QTest::newRow("rate abc") << "Tax3Rate"
                                  << "abc"
                                  << "0";
        // 150 is above the highest rate of 99.999, so the reader gives the default 0 rather than
        // the number written.
        QTest::newRow("rate over 99.999") << "Tax1Rate"
                                          << "150"
                                          << "0";
    }
    // Writes a one-key file under the entry's own section, then compares the typed reader with the
    // expected value. The raw text reader must still return exactly what was written, even where
    // the typed reader refused it.
    void readersFallBackToTheirDefault()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        // Looked up by key name alone, taking the first table entry with that name; the entry's
        // section decides where the value is written.
        const auto found = std::find_if(allOptionKeys().begin(), allOptionKeys().end(),
                                        [&](const OptionKey *k) { return k->keyName() == key; });
        QVERIFY(found != allOptionKeys().end());
        const OptionKey &row = **found;
        // CRLF line ends, as in kOldFile. For example, the Print row writes "[<Print's
        // section>]\r\nPrint=abc\r\n".
        QVERIFY(writeAll(path(), "[" + row.sectionName().toUtf8() + "]\r\n" + key.toUtf8() + "=" +
                                     value.toUtf8() + "\r\n"));
        const IniFile ini(path());
        switch (row.type) {
        case OptionType::Boolean:
            QCOMPARE(optionBool(ini, row), expected == QLatin1String("1"));
            break;
        case OptionType::Integer:
            QCOMPARE(optionInt(ini, row), expected.toInt());
            break;
        case OptionType::Number:
            // The expected text goes through the same Money::parse, so "0.8" and "5" are compared
            // as amounts, not as text.
            QCOMPARE(optionNumber(ini, row), *Money::parse(expected));
            break;
        // The data rows name only Boolean, Integer and Number keys; any other type reaching here
        // fails the row.
        default:
            QFAIL("not a converted type");
        }
        // For example, the boolean reader gives false for "abc", but readOptionText still returns
        // "abc".
        QCOMPARE(readOptionText(row), value);
    }

    // ComputerMark in [other] is read by two entries. The one for returns turns an empty value
    // into "01", while the plain entry returns the empty text as it is.
    void blankMarkOfReturnsIsTheDefault()
    {
        QVERIFY(writeAll(path(), "[other]\r\nComputerMark=\r\n"));
        QCOMPARE(readOptionText(Opt::ComputerMarkOfReturns), QStringLiteral("01"));
        QCOMPARE(readOptionText(Opt::ComputerMark), QString());
    }

    void backupFolderLiesBesideTheProgram()
    {
        // With no file, the backup folder is a "backup" subfolder of the program folder, here the
        // temporary directory. A path in the file replaces it unchanged.
        QCOMPARE(readOptionFolder(Opt::backpath), m_dir.filePath(QStringLiteral("backup")));
        QVERIFY(writeAll(path(), "[other]\r\nbackpath=/srv/backups\r\n"));
        QCOMPARE(readOptionFolder(Opt::backpath), QStringLiteral("/srv/backups"));
    }

    // With no Option.ini at all, inEffect must show the value each reader would use, in the form
    // the options window holds it.
    void withoutAFileTheValuesInEffectAreShown()
    {
        const OptionValues v = OptionValues::inEffect(IniFile(path()));
        QCOMPARE(v.FrontR, false);
        QCOMPARE(v.Print, false);
        // XiaoShuWei, OutMonery and HuiZKED are held as text, so their defaults appear as strings.
        QCOMPARE(v.XiaoShuWei, QStringLiteral("1"));
        QCOMPARE(v.OutMonery, QStringLiteral("27 112 0 100 127"));
        // The receipt cuts nothing until a command is saved.
        QCOMPARE(v.CutPage, QString());
        // No receipt prints until a printer is chosen.
        QCOMPARE(v.PrintPort, QString());
        QCOMPARE(v.GuXian, 0);
        QCOMPARE(v.GuXianPort, QStringLiteral("COM1"));
        QCOMPARE(v.backpath, m_dir.filePath(QStringLiteral("backup")));
        QCOMPARE(v.HuiZKCK, false);
        QCOMPARE(v.HuiZKED, QStringLiteral("1"));
        QCOMPARE(v.ComputerMark, QStringLiteral("01"));
        QCOMPARE(v.MgeType, 0);
        // What the sale screen reads: prefix 20 and no second value.
        const std::array<QString, 11> positions = {"20", "3", "8", "9", "10", "11",
                                                   "12", "0", "0", "0", "0"};
        QCOMPARE(v.positions, positions);
        // Names and rates are held as text, with the rates in the written form 00.000.
        QCOMPARE(v.taxNames, (std::array<QString, 3>{"Tax1", "Tax2", "Other"}));
        QCOMPARE(v.taxRates, (std::array<QString, 3>{"00.000", "00.000", "00.000"}));
        QCOMPARE(v.TaxNumber, QString());
        // An inclusive tax is saved as TaxType=2, as saveWritesEveryKeyAtOnce shows.
        QCOMPARE(v.taxInclusive, true);
        QCOMPARE(v.TaxCompound, false);
        QCOMPARE(v.Tax3able, false);
    }

    // Bad text in the file is shown as its reader takes it: GuXian "abc" becomes 0, TaxType "abc"
    // becomes its default and shows as inclusive. An empty Tax2Rate stays empty, and "5" is padded
    // to 05.000.
    void valuesAsTheReadersTakeThem()
    {
        QVERIFY(writeAll(path(), "[Hand]\r\nGuXian=abc\r\n[Tax]\r\nTaxType=abc\r\nTax2Rate=\r\n"
                                 "Tax1Rate=5\r\n[other]\r\nHuiZKCK=2\r\n"));
        const OptionValues v = OptionValues::inEffect(IniFile(path()));
        QCOMPARE(v.GuXian, 0);
        QCOMPARE(v.taxInclusive, true);
        QCOMPARE(v.taxRates[0], QStringLiteral("05.000"));
        QCOMPARE(v.taxRates[1], QString());
        // HuiZKCK=2 shows as false, although the boolean reader takes any non-zero value as true,
        // so inEffect does not read this key by that rule.
        QCOMPARE(v.HuiZKCK, false);
    }

    // Saving over kOldFile keeps its comment line, the lianwang key of another window, and the
    // existing keys with their order and text. Each missing key is appended to its section, and
    // new sections follow at the end, each after a blank line. Only Option.ini is left in the
    // folder.
    void saveWritesEveryKeyAtOnce()
    {
        QVERIFY(writeAll(path(), kOldFile));
        IniFile ini(path());
        // The mark "07" from kOldFile is shown rather than the default "01".
        OptionValues v = OptionValues::inEffect(ini);
        QCOMPARE(v.ComputerMark, QStringLiteral("07"));
        v.taxRates[1] = QStringLiteral("."); // the mask of an emptied rate
        // Spaces around a position are dropped, so " 21 " is saved as Biaoshi=21.
        v.positions[0] = QStringLiteral(" 21 ");
        v.taxRates[2] = QStringLiteral("7.5"); // part of the mask typed
        v.GuXian = 2;
        // save() writes values in their normal form: "." becomes an empty Tax2Rate, "7.5" becomes
        // 07.500, and the untouched Tax1Rate keeps 05.000 and its place.
        QVERIFY(v.save(ini));
        const QByteArray expected = "; counter 2\r\n[other]\r\nlianwang=1\r\nComputerMark=07\r\n"
                                    "backpath=" +
                                    m_dir.filePath(QStringLiteral("backup")).toUtf8() +
                                    "\r\nHuiZKCK=0\r\nHuiZKED=1\r\n"
                                    "[Tax]\r\nTax1Rate=05.000\r\nTax1Name=VAT\r\nTax2Name=Tax2\r\n"
                                    "Tax2Rate=\r\nTax3Name=Other\r\nTax3Rate=07.500\r\n"
                                    "TaxNumber=\r\nTaxType=2\r\nTaxCompound=0\r\nTax3able=0\r\n"
                                    "\r\n[SeleteOPtion]\r\nFrontR=0\r\nPrint=0\r\nXiaoShuWei=1\r\n"
                                    "\r\n[Hand]\r\nOutMonery=27 112 0 100 127\r\nCutPage=\r\n"
                                    "PrintPort=\r\nGuXian=2\r\nGuXianPort=COM1\r\n"
                                    "\r\n[MetiageEle]\r\nMgeType=0\r\nBiaoshi=21\r\npd1=3\r\n"
                                    "pd2=8\r\npr1=9\r\npr2=10\r\npr3=11\r\npr4=12\r\nby1=0\r\n"
                                    "by2=0\r\nby3=0\r\nby4=0\r\n";
        // Compared byte for byte, so line ends, blank lines and key order must all match.
        QCOMPARE(readAll(path()), expected);
        // No other file, such as a copy or temporary file, is left beside Option.ini.
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), QStringList{"Option.ini"});
        // Read back, it is what was shown.
        const OptionValues again = OptionValues::inEffect(IniFile(path()));
        QCOMPARE(again.positions[0], QStringLiteral("21"));
        QCOMPARE(again.taxRates[1], QString());
        // An empty rate reads back through the number reader as the zero Money value.
        QCOMPARE(optionNumber(IniFile(path()), Opt::Tax2Rate), Money());
    }

    // Each row sets one field of OptionValues to a bad value and gives the key check() must name
    // and the exact message. Position messages start with the shared scale text on a line of its
    // own.
    void badValueWritesNothing_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("message");
        const QString scale = OptionValues::scaleProblemText() + u'\n';
        // position0 is Biaoshi, whose field caption, as the message shows, is "Sign:".
        QTest::newRow("prefix abc") << "position0"
                                    << "abc"
                                    << "Biaoshi"
                                    << scale + "The value of \"Sign:\" is not a whole "
                                               "number.";
        // position10 is by4; an empty position is not a whole number.
        QTest::newRow("last position empty") << "position10"
                                             << ""
                                             << "by4"
                                             << scale + "The value of \"Second decimals to\" is "
                                                        "not a whole number.";
        QTest::newRow("factor 8") << "HuiZKED"
                                  << "8"
                                  << "HuiZKED"
                                  << "The member discount \"discount:\" must be a number above 0 "
                                     "and at most 1, such as 0.8.";
        QTest::newRow("factor 0") << "HuiZKED"
                                  << "0"
                                  << "HuiZKED"
                                  << "The member discount \"discount:\" must be a number above 0 "
                                     "and at most 1, such as 0.8.";
        QTest::newRow("factor empty") << "HuiZKED"
                                      << ""
                                      << "HuiZKED"
                                      << "The member discount \"discount:\" must be a number "
                                         "above 0 and at most 1, such as 0.8.";
        // rate2 is the third rate, saved as Tax3Rate; 100.000 is above the limit of 99.999.
        QTest::newRow("rate 100") << "rate2"
                                  << "100.000"
                                  << "Tax3Rate"
                                  << "The rate \"Percentage Add-On Charge Rate\" must be a number "
                                     "from 0 to 99.999.";
        // A negative rate is below the lower limit of 0.
        QTest::newRow("negative rate") << "rate0"
                                       << "-1"
                                       << "Tax1Rate"
                                       << "The rate \"Tax 1 Rate\" must be a number from 0 to "
                                          "99.999.";
        // Sale numbers are "SA", the mark and a five-digit counter: only "01" to "20".
        for (const char *mark : {"", "1", "00", "21", "ab", "1 ", "\u0661\u0662"}) {
            // addRow puts each mark into the row name. Every mark here is refused: empty, one
            // digit, 00 and 21 outside 01 to 20, letters, a trailing space, and characters outside
            // ASCII.
            QTest::addRow("POS ID \"%s\"", mark)
                << "ComputerMark" << QString::fromUtf8(mark) << "ComputerMark"
                << "The \"POS ID\" must be one of 01 to 20.";
        }
        // This value tries to end its line and start a [Tax] section with its own Tax1Rate;
        // check() refuses any line break, so nothing of it reaches the file.
        QTest::newRow("printer with a line break")
            << "PrintPort"
            << "x\r\n[Tax]\r\nTax1Rate=50"
            << "PrintPort"
            << "The value of \"Printer Driver\" must not hold a line break.";
        // taxName1 is the second name, saved as Tax2Name; a bare \n is refused as well as \r\n.
        QTest::newRow("tax name with a line break")
            << "taxName1"
            << "a\nb"
            << "Tax2Name"
            << "The value of \"Tax 2 Name\" must not hold a line break.";
    }
    // Print is also changed, to a valid value, to show that a refused save writes no part of the
    // change. Both the file and the IniFile object must stay as kOldFile left them.
    void badValueWritesNothing()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, key);
        QFETCH(QString, message);
        QVERIFY(writeAll(path(), kOldFile));
        IniFile ini(path());
        OptionValues v = OptionValues::inEffect(ini);
        v.Print = true; // a good change of the first page is not written either
        // The field name picks the array and its trailing digits the index, so "rate2" sets
        // taxRates[2]. Any name not matched sets PrintPort.
        if (field.startsWith(QLatin1String("position")))
            v.positions[std::size_t(field.mid(8).toInt())] = value;
        else if (field.startsWith(QLatin1String("rate")))
            v.taxRates[std::size_t(field.mid(4).toInt())] = value;
        else if (field.startsWith(QLatin1String("taxName")))
            v.taxNames[std::size_t(field.mid(7).toInt())] = value;
        else if (field == QLatin1String("HuiZKED"))
            v.HuiZKED = value;
        else if (field == QLatin1String("ComputerMark"))
            v.ComputerMark = value;
        else
            v.PrintPort = value;
        // check() must return a problem for the bad value, naming this key with this message.
        const auto problem = v.check();
        QVERIFY(problem);
        QCOMPARE(problem->key, key);
        QCOMPARE(problem->text, message);
        // save() is called without first acting on check(), so it must refuse on its own and give
        // the same message as its error.
        const Status saved = v.save(ini);
        QVERIFY(!saved.ok());
        QCOMPARE(saved.error(), message);
        QCOMPARE(readAll(path()), kOldFile);
        // The in-memory IniFile must not have taken the change either, not only the file on disk.
        QVERIFY(!ini.hasKey(QStringLiteral("SeleteOPtion"), QStringLiteral("Print")));
    }

    // The label types with a second value are refused while one of its positions is not set (0,
    // the sale screen's default while the file has none); the others need none.
    void secondValueNeedsItsPositions_data()
    {
        // type is MgeType; by holds the texts for by1 to by4, the last four positions.
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("by"); // by1 to by4 as typed
        QTest::addColumn<QString>("key");    // empty: saved
        QTest::addColumn<QString>("caption");
        QTest::newRow("weight and amount, none set")
            << 3 << QStringList{"0", "0", "0", "0"} << "by1"
            << "Second value from";
        QTest::newRow("weight and unit price, none set")
            << 4 << QStringList{"0", "0", "0", "0"} << "by1"
            << "Second value from";
        // " 0 " counts as 0 once its spaces are dropped, so by3 is the position named.
        QTest::newRow("decimals not set") << 3 << QStringList{"15", "16", " 0 ", "18"} << "by3"
                                          << "Second decimals from";
        // -2 is below 1, so by4 is refused although by1 to by3 are set.
        QTest::newRow("last below 1") << 4 << QStringList{"15", "16", "17", "-2"} << "by4"
                                      << "Second decimals to";
        QTest::newRow("weight and amount, all set")
            << 3 << QStringList{"15", "16", "17", "18"} << ""
            << "";
        QTest::newRow("weight and unit price, all set")
            << 4 << QStringList{"13", "14", "15", "16"} << ""
            << "";
        // Types 0, 1 and 2 read no second value, so they save with all four positions at 0.
        QTest::newRow("amount label") << 1 << QStringList{"0", "0", "0", "0"} << ""
                                      << "";
        QTest::newRow("weight label") << 2 << QStringList{"0", "0", "0", "0"} << ""
                                      << "";
        QTest::newRow("no scale labels") << 0 << QStringList{"0", "0", "0", "0"} << ""
                                         << "";
    }
    // Starts from kOldFile, sets the type and by1 to by4, then runs both check() and save(). A
    // valid row must save and read back the new MgeType; a refused row must leave the file exactly
    // as kOldFile.
    void secondValueNeedsItsPositions()
    {
        QFETCH(int, type);
        QFETCH(QStringList, by);
        QFETCH(QString, key);
        QFETCH(QString, caption);
        QVERIFY(writeAll(path(), kOldFile));
        IniFile ini(path());
        OptionValues v = OptionValues::inEffect(ini);
        v.MgeType = type;
        // Index 7 + i writes by1 to by4 in turn, following the position order save() writes.
        for (std::size_t i = 0; i < 4; ++i)
            v.positions[7 + i] = by[qsizetype(i)];
        const auto problem = v.check();
        // Called even when check() has found a problem, so the refusal inside save() is tested
        // apart from the caller's check.
        const Status saved = v.save(ini);
        if (key.isEmpty()) {
            QVERIFY2(!problem, problem ? qPrintable(problem->text) : "");
            QVERIFY2(saved.ok(), qPrintable(saved.error()));
            QCOMPARE(optionInt(IniFile(path()), Opt::MgeType), type);
            return;
        }
        QVERIFY(problem);
        QCOMPARE(problem->key, key);
        // The message names the caption of the position check() blames, after the shared scale
        // text and a line break; for "none set" that is by1, "Second value from".
        const QString message = OptionValues::scaleProblemText() + u'\n' +
                                QStringLiteral("The chosen label type reads a second value, so "
                                               "\"%1\" must be a position of 1 or more.")
                                    .arg(caption);
        QCOMPARE(problem->text, message);
        QVERIFY(!saved.ok());
        QCOMPARE(saved.error(), message);
        QCOMPARE(readAll(path()), kOldFile);
    }

    // The edges the checks allow: factors 1 and 0.01, rates 99.999 and 00.000, and marks 20 and
    // 01.
    void goodBoundsAreAccepted_data()
    {
        QTest::addColumn<QString>("factor");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("mark");
        QTest::newRow("highest") << "1"
                                 << "99.999"
                                 << "20";
        QTest::newRow("lowest") << "0.01"
                                << "00.000"
                                << "01";
    }
    void goodBoundsAreAccepted()
    {
        QFETCH(QString, factor);
        QFETCH(QString, rate);
        QFETCH(QString, mark);
        // Starts from the values in effect with no file. Only check() is called, so nothing is
        // written.
        OptionValues v = OptionValues::inEffect(IniFile(path()));
        v.HuiZKED = factor;
        v.taxRates[0] = rate;
        v.ComputerMark = mark;
        QVERIFY(!v.check());
    }
};

// Runs without a GUI application, since these slots use no widgets.
QTEST_GUILESS_MAIN(TstOptions)
#include "tst_options.moc"
