/*
 * Pins down EncryptString and DecryptString: known ciphertexts, output length, round trips, which
 * keys encrypt alike, how decryption treats a ragged tail, and which inputs are refused. Each
 * *_data slot fills rows that its paired slot fetches by column name, so both must name the same
 * columns. The expected hex strings are fixed constants, and two shared ones are reused and
 * trimmed by the decryption tests.
 */
#include "core/cipher.h"
#include "core/tests/support/verify.h"

#include <QTest>

namespace {

// A string of count U+0000 characters, used to pad keys by hand and to build texts that end or
// contain a NUL.
QString nuls(int count)
{
    return QString(count, QChar(u'\0'));
}

// Expected values come from an independent DES (OpenSSL's des-ecb) over the GBK bytes.
const QString kHelloHex = QStringLiteral("76BBC2C91993FD87");                    // "hello"
// kHelloHex and kPasswordHex are reused by decryptDropsIncompleteInput_data, which appends digits
// to them or cuts them short.
const QString kPasswordHex = QStringLiteral("A5A7C2BF5A029D99A365D17ECD380071"); // "password123"

} // namespace

class TstCipher : public QObject
{
    Q_OBJECT

private slots:
    void knownAnswers_data();
    void knownAnswers();
    void encipheredLength_data();
    void encipheredLength();
    void roundTrip_data();
    void roundTrip();
    void equivalentKeys_data();
    void equivalentKeys();
    void decryptDropsIncompleteInput_data();
    void decryptDropsIncompleteInput();
    void nulEndingTextRefused_data();
    void nulEndingTextRefused();
    void nonHexRefused_data();
    void nonHexRefused();
    void unencodableCharacterRefused();
};

void TstCipher::knownAnswers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("hex");

    // The classic FIPS worked example: these characters are the GBK bytes 01 23 45 67 89 AB CD EF
    // under the key bytes 13 34 57 79 9B BC DF F1.
    QTest::newRow("fips example") << QStringLiteral("\u0001#Eg壂惋")
                                  << QStringLiteral("\u00134Wy浖唏")
                                  << QStringLiteral("85E813540F0AB405");
    QTest::newRow("short text, 7-letter key")
        << QStringLiteral("hello") << QStringLiteral("abcdefg") << kHelloHex;
    QTest::newRow("two blocks") << QStringLiteral("password123") << QStringLiteral("shopkey")
                                << kPasswordHex;
    // An empty key still encrypts; equivalentKeys shows it acts like eight NUL characters.
    QTest::newRow("whole block, empty key")
        << QStringLiteral("12345678") << QString() << QStringLiteral("62DD8E4A614E1AF9");
    QTest::newRow("empty key") << QStringLiteral("admin") << QString()
                               << QStringLiteral("3AF3661A96E67E79");
    // The text ends in spaces and must come back with them after decrypting, so padding is not
    // stripped as whitespace.
    QTest::newRow("trailing spaces") << QStringLiteral("ab  ") << QStringLiteral("qwertyu")
                                     << QStringLiteral("B406D8AEC0FC54C6");
    QTest::newRow("chinese") << QStringLiteral("密码123") << QStringLiteral("abcdefg")
                             << QStringLiteral("0C3A724C72F5DEDC");
    // Two 2-byte GBK characters plus five digits make 9 bytes, one past a block, so the answer is
    // two blocks or 32 hex digits.
    QTest::newRow("chinese, two blocks") << QStringLiteral("密码12345") << QStringLiteral("abcdefg")
                                         << QStringLiteral("6D4E5571C41BD0ACD31BF88B52A413A2");
}

void TstCipher::knownAnswers()
{
    QFETCH(QString, text);
    QFETCH(QString, key);
    QFETCH(QString, hex);

    const Result<QString> enciphered = EncryptString(text, key);
    QVERIFY_OK(enciphered);
    // The result is upper-case hex and is compared exactly.
    QCOMPARE(*enciphered, hex);

    const Result<QString> deciphered = DecryptString(hex, key);
    QVERIFY_OK(deciphered);
    QCOMPARE(*deciphered, text);

    // Decryption also accepts lower-case digits.
    const Result<QString> fromLowerCase = DecryptString(hex.toLower(), key);
    QVERIFY_OK(fromLowerCase);
    QCOMPARE(*fromLowerCase, text);
}

void TstCipher::encipheredLength_data()
{
    // Each 8-byte block, counted in GBK bytes rather than characters, gives 16 hex digits and a
    // partial block rounds up: 9 bytes make 2 blocks, so 32 digits; empty text gives no digits at
    // all.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("hexLength");

    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("1 byte") << QStringLiteral("a") << 16;
    QTest::newRow("7 bytes") << QStringLiteral("abcdefg") << 16;
    QTest::newRow("8 bytes") << QStringLiteral("abcdefgh") << 16;
    QTest::newRow("9 bytes") << QStringLiteral("abcdefghi") << 32;
    QTest::newRow("16 bytes") << QStringLiteral("abcdefghijklmnop") << 32;
    QTest::newRow("17 bytes") << QStringLiteral("abcdefghijklmnopq") << 48;
    // Four characters but 8 bytes, so exactly one block.
    QTest::newRow("4 chinese = 8 bytes") << QStringLiteral("密码密码") << 16;
    QTest::newRow("5 chinese = 10 bytes") << QStringLiteral("密码密码密") << 32;
    QTest::newRow("7 chars = 9 bytes") << QStringLiteral("密码12345") << 32;
}

void TstCipher::encipheredLength()
{
    QFETCH(QString, text);
    QFETCH(int, hexLength);

    // The key is fixed, so the length depends only on the text.
    const Result<QString> enciphered = EncryptString(text, QStringLiteral("abcdefg"));
    QVERIFY_OK(enciphered);
    QCOMPARE(enciphered->size(), hexLength);
}

void TstCipher::roundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("key");

    QTest::newRow("empty") << QString() << QStringLiteral("abcdefg");
    QTest::newRow("spaces at the end")
        << QStringLiteral("pass word   ") << QStringLiteral("abcdefg");
    QTest::newRow("spaces only") << QStringLiteral("   ") << QStringLiteral("abcdefg");
    // A NUL inside the text survives the round trip; only a NUL at the end is refused, as
    // nulEndingTextRefused shows.
    QTest::newRow("nul inside") << QStringLiteral("a") + nuls(1) + QStringLiteral("b")
                                << QStringLiteral("abcdefg");
    QTest::newRow("chinese password") << QStringLiteral("密码123") << QStringLiteral("abcdefg");
    QTest::newRow("chinese key") << QStringLiteral("收银员") << QStringLiteral("钥匙");
    // Seven ASCII bytes put the first 2-byte character across the block boundary.
    QTest::newRow("chinese across blocks") << QStringLiteral("1234567收银") << QStringLiteral("k");
    QTest::newRow("long key") << QStringLiteral("secret") << QStringLiteral("abcdefghijklmnop");
}

void TstCipher::roundTrip()
{
    QFETCH(QString, text);
    QFETCH(QString, key);

    const Result<QString> enciphered = EncryptString(text, key);
    QVERIFY_OK(enciphered);
    // Encrypting twice must give the same hex: the output depends only on text and key.
    const Result<QString> again = EncryptString(text, key);
    QVERIFY_OK(again);
    QCOMPARE(*again, *enciphered);

    const Result<QString> deciphered = DecryptString(*enciphered, key);
    QVERIFY_OK(deciphered);
    QCOMPARE(*deciphered, text);
}

void TstCipher::equivalentKeys_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("otherKey");
    QTest::addColumn<bool>("equivalent");

    // Together these rows state the key rule: the key is taken as 8 bytes, shorter keys are padded
    // with NULs, bytes past the eighth are ignored, and the lowest bit of each byte doesn't count.
    QTest::newRow("short key padded")
        << QStringLiteral("abc") << QStringLiteral("abc") + nuls(5) << true;
    QTest::newRow("empty key is 8 nuls") << QString() << nuls(8) << true;
    QTest::newRow("bytes after 8 ignored")
        << QStringLiteral("abcdefgh") << QStringLiteral("abcdefghXYZ") << true;
    // a/`, b/c and h/i differ only in the lowest bit.
    QTest::newRow("parity bits") << QStringLiteral("abc") << QStringLiteral("`cb") << true;
    QTest::newRow("parity bit of byte 8")
        << QStringLiteral("abcdefgh") << QStringLiteral("abcdefgi") << true;
    QTest::newRow("third byte differs") << QStringLiteral("abc") << QStringLiteral("abd") << false;
    QTest::newRow("eighth byte differs")
        << QStringLiteral("abcdefgh") << QStringLiteral("abcdefgx") << false;
    // The padding is NUL, not space, so a trailing space makes a different key.
    QTest::newRow("padding differs") << QStringLiteral("abc") << QStringLiteral("abc ") << false;
}

void TstCipher::equivalentKeys()
{
    QFETCH(QString, key);
    QFETCH(QString, otherKey);
    QFETCH(bool, equivalent);

    const QString text = QStringLiteral("password123");
    const Result<QString> first = EncryptString(text, key);
    const Result<QString> second = EncryptString(text, otherKey);
    QVERIFY_OK(first);
    QVERIFY_OK(second);
    QCOMPARE(*first == *second, equivalent);

    // When two keys encrypt alike, hex made with one must also decrypt with the other.
    if (equivalent) {
        const Result<QString> crossed = DecryptString(*first, otherKey);
        QVERIFY_OK(crossed);
        QCOMPARE(*crossed, text);
    }
}

void TstCipher::decryptDropsIncompleteInput_data()
{
    QTest::addColumn<QString>("hex");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");

    const QString hello = QStringLiteral("abcdefg");
    // Only whole 16-digit blocks are decrypted and the rest is dropped without error: 16 + 4
    // digits give back the first block, "hello".
    QTest::newRow("odd digit ignored")
        << kHelloHex + QStringLiteral("7") << hello << QStringLiteral("hello");
    QTest::newRow("10 bytes give first 8")
        << kHelloHex + QStringLiteral("ABCD") << hello << QStringLiteral("hello");
    QTest::newRow("10 bytes and an odd digit")
        << kHelloHex + QStringLiteral("ABCDE") << hello << QStringLiteral("hello");
    // 30 digits hold one whole block, so only the first 8 bytes, "password", come back.
    QTest::newRow("second block cut short")
        << kPasswordHex.left(30) << QStringLiteral("shopkey") << QStringLiteral("password");
    // Fewer than 16 digits give empty text, not an error.
    QTest::newRow("less than a block") << kHelloHex.left(14) << hello << QString();
    QTest::newRow("single digit") << QStringLiteral("7") << hello << QString();
}

void TstCipher::decryptDropsIncompleteInput()
{
    QFETCH(QString, hex);
    QFETCH(QString, key);
    QFETCH(QString, text);

    const Result<QString> deciphered = DecryptString(hex, key);
    QVERIFY_OK(deciphered);
    QCOMPARE(*deciphered, text);
}

void TstCipher::nulEndingTextRefused_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("only nul") << nuls(1);
    QTest::newRow("short text") << QStringLiteral("abc") + nuls(1);
    QTest::newRow("whole block") << QStringLiteral("abcdefg") + nuls(1);
    QTest::newRow("chinese") << QStringLiteral("密码") + nuls(2);
}

void TstCipher::nulEndingTextRefused()
{
    QFETCH(QString, text);

    const Result<QString> enciphered = EncryptString(text, QStringLiteral("abcdefg"));
    QVERIFY(!enciphered.ok());
    // The error text is matched exactly, so it can't change without this test.
    QCOMPARE(enciphered.error(), QStringLiteral("Error: the last char is NULL char."));
}

void TstCipher::nonHexRefused_data()
{
    QTest::addColumn<QString>("hex");

    QTest::newRow("letter past F") << QStringLiteral("76BBC2C91993FD8G");
    QTest::newRow("space") << QStringLiteral("76BB C2C91993FD87");
    QTest::newRow("0x prefix") << QStringLiteral("0x76BBC2C91993FD87");
    QTest::newRow("minus sign") << QStringLiteral("-1");
    // Full-width digits count as non-hex although they are Unicode digits.
    QTest::newRow("full-width digits") << QStringLiteral("７６BBC2C91993FD87");
    // A bad digit in the tail that would be dropped is still refused, so the whole string is
    // checked before any block is dropped.
    QTest::newRow("in the dropped tail") << kHelloHex + QStringLiteral("ZZ");
}

void TstCipher::nonHexRefused()
{
    QFETCH(QString, hex);

    const Result<QString> deciphered = DecryptString(hex, QStringLiteral("abcdefg"));
    QVERIFY(!deciphered.ok());
    QCOMPARE(deciphered.error(), QStringLiteral("Error: not a Hex String"));
}

// '?' would stand in for any such character, and different passwords would then match.
void TstCipher::unencodableCharacterRefused()
{
    // Characters GBK can't hold are refused in the text, in the encryption key and in the
    // decryption key.
    QVERIFY(!EncryptString(QStringLiteral("pw😀"), QStringLiteral("abcdefg")).ok());
    QVERIFY(!EncryptString(QStringLiteral("pw"), QStringLiteral("key😀")).ok());
    QVERIFY(!DecryptString(kHelloHex, QStringLiteral("key😀")).ok());
}

QTEST_GUILESS_MAIN(TstCipher)
#include "tst_cipher.moc"
