/*
 * Enciphers and deciphers text with single-key DES in electronic-codebook mode. EncryptString
 * turns the text into GBK bytes, NUL-pads them to whole 8-byte blocks, runs each block through
 * desBlock and writes the result as upper-case hex. DecryptString parses the hex back into bytes,
 * runs the same rounds with the subkeys in reverse order, strips trailing NULs and decodes GBK.
 * Both build the sixteen round subkeys from the key text through subkeysFor on every call.
 * Failures come back through fail() with one of the fixed messages, and calls share no state
 * beyond the constant tables.
 */
#include "core/cipher.h"

#include <QByteArray>
#include <QStringDecoder>
#include <QStringEncoder>

#include <array>
#include <cstdint>

namespace {

const QString kNulEndError = QStringLiteral("Error: the last char is NULL char.");
const QString kNotHexError = QStringLiteral("Error: not a Hex String");
const QString kEncodingError =
    QStringLiteral("The text holds a character that code page 936 cannot write.");
const QString kCodecMissingError =
    QStringLiteral("The code page 936 (GBK) codec is not available in this Qt build.");

// A block is 8 bytes, one 64-bit DES block held in a uint64_t, and every block goes through 16
// rounds.
constexpr int kBlockSize = 8;
constexpr int kRounds = 16;

// Tables use the numbering of FIPS 46: bit 1 is the most significant bit of the input.
constexpr std::array<uint8_t, 64> kInitialPermutation = {
    58, 50, 42, 34, 26, 18, 10, 2,  60, 52, 44, 36, 28, 20, 12, 4,  62, 54, 46, 38, 30, 22,
    14, 6,  64, 56, 48, 40, 32, 24, 16, 8,  57, 49, 41, 33, 25, 17, 9,  1,  59, 51, 43, 35,
    27, 19, 11, 3,  61, 53, 45, 37, 29, 21, 13, 5,  63, 55, 47, 39, 31, 23, 15, 7};

constexpr std::array<uint8_t, 64> kFinalPermutation = {
    40, 8,  48, 16, 56, 24, 64, 32, 39, 7,  47, 15, 55, 23, 63, 31, 38, 6,  46, 14, 54, 22,
    62, 30, 37, 5,  45, 13, 53, 21, 61, 29, 36, 4,  44, 12, 52, 20, 60, 28, 35, 3,  43, 11,
    51, 19, 59, 27, 34, 2,  42, 10, 50, 18, 58, 26, 33, 1,  41, 9,  49, 17, 57, 25};

constexpr std::array<uint8_t, 48> kExpansion = {
    32, 1,  2,  3,  4,  5,  4,  5,  6,  7,  8,  9,  8,  9,  10, 11, 12, 13, 12, 13, 14, 15, 16, 17,
    16, 17, 18, 19, 20, 21, 20, 21, 22, 23, 24, 25, 24, 25, 26, 27, 28, 29, 28, 29, 30, 31, 32, 1};

constexpr std::array<uint8_t, 32> kPermutation = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23,
                                                  26, 5, 18, 31, 10, 2,  8,  24, 14, 32, 27,
                                                  3,  9, 19, 13, 30, 6,  22, 11, 4,  25};

// Parity bits 8, 16, ... 64 are not chosen, so they never reach a subkey.
constexpr std::array<uint8_t, 56> kPermutedChoice1 = {
    57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18, 10, 2,  59, 51, 43,
    35, 27, 19, 11, 3,  60, 52, 44, 36, 63, 55, 47, 39, 31, 23, 15, 7,  62, 54,
    46, 38, 30, 22, 14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};

constexpr std::array<uint8_t, 48> kPermutedChoice2 = {
    14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10, 23, 19, 12, 4,  26, 8,  16, 7,  27, 20, 13, 2,
    41, 52, 31, 37, 47, 55, 30, 40, 51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};

constexpr std::array<uint8_t, kRounds> kLeftShifts = {1, 1, 2, 2, 2, 2, 2, 2,
                                                      1, 2, 2, 2, 2, 2, 2, 1};

// Each box as printed: four rows of sixteen columns.
constexpr uint8_t kSBoxes[8][64] = {
    {14, 4,  13, 1, 2,  15, 11, 8, 3, 10, 6, 12, 5,  9,  0,  7,  0,  15, 7,  4,  14, 2,
     13, 1,  10, 6, 12, 11, 9,  5, 3, 8,  4, 1,  14, 8,  13, 6,  2,  11, 15, 12, 9,  7,
     3,  10, 5,  0, 15, 12, 8,  2, 4, 9,  1, 7,  5,  11, 3,  14, 10, 0,  6,  13},
    {15, 1,  8,  14, 6,  11, 3,  4, 9,  7,  2, 13, 12, 0,  5,  10, 3,  13, 4,  7, 15, 2,
     8,  14, 12, 0,  1,  10, 6,  9, 11, 5,  0, 14, 7,  11, 10, 4,  13, 1,  5,  8, 12, 6,
     9,  3,  2,  15, 13, 8,  10, 1, 3,  15, 4, 2,  11, 6,  7,  12, 0,  5,  14, 9},
    {10, 0,  9,  14, 6, 3,  15, 5,  1,  13, 12, 7, 11, 4,  2,  8,  13, 7, 0,  9, 3, 4,
     6,  10, 2,  8,  5, 14, 12, 11, 15, 1,  13, 6, 4,  9,  8,  15, 3,  0, 11, 1, 2, 12,
     5,  10, 14, 7,  1, 10, 13, 0,  6,  9,  8,  7, 4,  15, 14, 3,  11, 5, 2,  12},
    {7, 13, 14, 3, 0, 6,  9, 10, 1,  2, 8,  5, 11, 12, 4,  15, 13, 8,  11, 5, 6, 15,
     0, 3,  4,  7, 2, 12, 1, 10, 14, 9, 10, 6, 9,  0,  12, 11, 7,  13, 15, 1, 3, 14,
     5, 2,  8,  4, 3, 15, 0, 6,  10, 1, 13, 8, 9,  4,  5,  11, 12, 7,  2,  14},
    {2,  12, 4, 1,  7,  10, 11, 6, 8, 5,  3, 15, 13, 0,  14, 9,  14, 11, 2,  12, 4,  7,
     13, 1,  5, 0,  15, 10, 3,  9, 8, 6,  4, 2,  1,  11, 10, 13, 7,  8,  15, 9,  12, 5,
     6,  3,  0, 14, 11, 8,  12, 7, 1, 14, 2, 13, 6,  15, 0,  9,  10, 4,  5,  3},
    {12, 1,  10, 15, 9,  2,  6, 8,  0, 13, 3,  4,  14, 7,  5, 11, 10, 15, 4, 2, 7, 12,
     9,  5,  6,  1,  13, 14, 0, 11, 3, 8,  9,  14, 15, 5,  2, 8,  12, 3,  7, 0, 4, 10,
     1,  13, 11, 6,  4,  3,  2, 12, 9, 5,  15, 10, 11, 14, 1, 7,  6,  0,  8, 13},
    {4, 11, 2,  14, 15, 0,  8,  13, 3, 12, 9,  7, 5,  10, 6,  1,  13, 0,  11, 7,  4, 9,
     1, 10, 14, 3,  5,  12, 2,  15, 8, 6,  1,  4, 11, 13, 12, 3,  7,  14, 10, 15, 6, 8,
     0, 5,  9,  2,  6,  11, 13, 8,  1, 4,  10, 7, 9,  5,  0,  15, 14, 2,  3,  12},
    {13, 2, 8,  4, 6, 15, 11, 1,  10, 9,  3, 14, 5,  0,  12, 7,  1,  15, 13, 8, 10, 3,
     7,  4, 12, 5, 6, 11, 0,  14, 9,  2,  7, 11, 4,  1,  9,  12, 14, 2,  0,  6, 10, 13,
     15, 3, 5,  8, 2, 1,  14, 7,  4,  10, 8, 13, 15, 12, 9,  0,  3,  5,  6,  11}};

using Subkeys = std::array<uint64_t, kRounds>;

// Picks bits of an inputBits-wide value in table order; the first entry becomes the top bit.
template <size_t N>
uint64_t permute(uint64_t input, int inputBits, const std::array<uint8_t, N> &table)
{
    // The output is as wide as the table. Each entry shifts the output left and appends the bit
    // that lies `position` places from the top; with inputBits 64, entry 58 reads bit 6 counted
    // from the bottom.
    uint64_t output = 0;
    for (const uint8_t position : table)
        output = (output << 1) | ((input >> (inputBits - position)) & 1);
    return output;
}

// Keeps the half within 28 bits: bits pushed above bit 27 come back in at the bottom, so 0x8000000
// rotated by 1 gives 0x0000001.
uint32_t rotateLeft28(uint32_t half, int count)
{
    return ((half << count) | (half >> (28 - count))) & 0x0FFFFFFF;
}

Subkeys makeSubkeys(uint64_t key)
{
    // The 56 chosen bits split into two 28-bit halves, C on top and D below.
    const uint64_t chosen = permute(key, 64, kPermutedChoice1);
    uint32_t c = uint32_t(chosen >> 28) & 0x0FFFFFFF;
    uint32_t d = uint32_t(chosen) & 0x0FFFFFFF;
    Subkeys subkeys{};
    // The rotations accumulate from round to round, and kLeftShifts sums to 28, so after the last
    // round both halves are back where they started.
    for (int round = 0; round < kRounds; ++round) {
        c = rotateLeft28(c, kLeftShifts[round]);
        d = rotateLeft28(d, kLeftShifts[round]);
        // Joins C over D into 56 bits, from which the second choice takes the 48-bit subkey for
        // this round.
        subkeys[round] = permute((uint64_t(c) << 28) | d, 56, kPermutedChoice2);
    }
    return subkeys;
}

uint32_t feistel(uint32_t right, uint64_t subkey)
{
    // The 32-bit right half is expanded to 48 bits so that it can be mixed with the 48-bit subkey.
    const uint64_t mixed = permute(right, 32, kExpansion) ^ subkey;
    uint32_t substituted = 0;
    for (int box = 0; box < 8; ++box) {
        // Box 0 reads bits 47 to 42 and box 7 reads bits 5 to 0. The outer two bits pick the row
        // and the middle four the column; six = 33 (100001) gives row 3, column 0, index 48.
        const unsigned six = unsigned(mixed >> (42 - 6 * box)) & 0x3F;
        const unsigned row = ((six >> 4) & 0x2) | (six & 0x1);
        const unsigned column = (six >> 1) & 0xF;
        // Each box yields 4 bits, and the eight outputs are packed with box 0 on top into 32 bits.
        substituted = (substituted << 4) | kSBoxes[box][row * 16 + column];
    }
    return uint32_t(permute(substituted, 32, kPermutation));
}

enum class Direction
{
    Encipher,
    Decipher
};

uint64_t desBlock(uint64_t block, const Subkeys &subkeys, Direction direction)
{
    const uint64_t permuted = permute(block, 64, kInitialPermutation);
    uint32_t left = uint32_t(permuted >> 32);
    uint32_t right = uint32_t(permuted);
    for (int round = 0; round < kRounds; ++round) {
        // Deciphering runs the same rounds with the subkeys taken from the last to the first.
        const int k = direction == Direction::Encipher ? round : kRounds - 1 - round;
        const uint32_t next = left ^ feistel(right, subkeys[k]);
        left = right;
        right = next;
    }
    // The halves are put back as right over left before the final permutation, which is what lets
    // the reversed subkey order undo an encipherment.
    return permute((uint64_t(right) << 32) | left, 64, kFinalPermutation);
}

// Reads exactly 8 bytes big-endian, so the first byte becomes the top byte, bit 1 in the tables'
// numbering. The caller must supply all 8 bytes.
uint64_t loadBlock(const char *bytes)
{
    uint64_t block = 0;
    for (int i = 0; i < kBlockSize; ++i)
        block = (block << 8) | uint8_t(bytes[i]);
    return block;
}

// The inverse of loadBlock: the top byte goes to bytes[0].
void storeBlock(uint64_t block, char *bytes)
{
    for (int i = kBlockSize - 1; i >= 0; --i) {
        bytes[i] = char(block & 0xFF);
        block >>= 8;
    }
}

QByteArray runBlocks(const QByteArray &input, const Subkeys &subkeys, Direction direction)
{
    // Only whole blocks are processed and bytes past the last one are dropped, so 13 input bytes
    // give 8 output bytes.
    const qsizetype whole = input.size() - input.size() % kBlockSize;
    QByteArray output(whole, '\0');
    for (qsizetype offset = 0; offset < whole; offset += kBlockSize)
        storeBlock(desBlock(loadBlock(input.constData() + offset), subkeys, direction),
                   output.data() + offset);
    return output;
}

// A character GBK cannot write would otherwise become '?', and two different passwords would
// encipher alike.
Result<QByteArray> toGbk(const QString &text)
{
    // isValid() is false when the Qt build has no GBK codec.
    QStringEncoder encoder("GBK");
    if (!encoder.isValid())
        return fail(kCodecMissingError);
    QByteArray bytes = encoder.encode(text);
    if (encoder.hasError())
        return fail(kEncodingError);
    return bytes;
}

Result<Subkeys> subkeysFor(const QString &keyText)
{
    const Result<QByteArray> keyBytes = toGbk(keyText);
    if (!keyBytes)
        return fail(keyBytes);
    // Keeps at most the first 8 GBK bytes and NUL-pads a shorter key, so "abc" becomes a, b, c and
    // five NULs. Longer key texts that share their first 8 bytes give the same subkeys.
    QByteArray key = keyBytes->left(kBlockSize);
    key.append(kBlockSize - key.size(), '\0');
    return makeSubkeys(loadBlock(key.constData()));
}

// Gives 0 to 15 for a hex digit in either case and -1 for any other character.
int hexDigitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

} // namespace

Result<QString> EncryptString(const QString &text, const QString &keyText)
{
    const Result<QByteArray> plain = toGbk(text);
    if (!plain)
        return fail(plain);
    // The NUL padding is stripped on deciphering, so a NUL of the text's own would be lost.
    if (!plain->isEmpty() && plain->endsWith('\0'))
        return fail(kNulEndError);
    const Result<Subkeys> subkeys = subkeysFor(keyText);
    if (!subkeys)
        return fail(subkeys);

    QByteArray padded = *plain;
    // Pads by (8 - size % 8) % 8 NULs: 13 bytes get 3 and 16 bytes get none. An empty text gets no
    // blocks at all, so its hex is empty.
    padded.append((kBlockSize - padded.size() % kBlockSize) % kBlockSize, '\0');
    const QString hex =
        QString::fromLatin1(runBlocks(padded, *subkeys, Direction::Encipher).toHex().toUpper());
    // A null text would be bound as NULL, which equals nothing in SQL; the empty password is the
    // empty text.
    return hex.isEmpty() ? QStringLiteral("") : hex;
}

Result<QString> DecryptString(const QString &hex, const QString &keyText)
{
    QByteArray cipher;
    cipher.reserve(hex.size() / 2);
    // Reads two digits at a time, and the condition skips a lone last digit. A non-hex character
    // in any pair fails the whole call.
    for (qsizetype i = 0; i + 1 < hex.size(); i += 2) {
        const int high = hexDigitValue(hex.at(i));
        const int low = hexDigitValue(hex.at(i + 1));
        if (high < 0 || low < 0)
            return fail(kNotHexError);
        cipher.append(char(high * 16 + low));
    }
    // The hex is checked before the key text, so bad hex is reported even when the key text also
    // cannot be written in GBK.
    const Result<Subkeys> subkeys = subkeysFor(keyText);
    if (!subkeys)
        return fail(subkeys);

    QByteArray plain = runBlocks(cipher, *subkeys, Direction::Decipher);
    // Removes every trailing NUL, whether it is padding or a byte the deciphered data ends with.
    while (plain.endsWith('\0'))
        plain.chop(1);
    QStringDecoder decoder("GBK");
    if (!decoder.isValid())
        return fail(kCodecMissingError);
    // Bytes that are not GBK (a wrong key) decode to replacement characters; the caller finds out
    // when the password does not work.
    return QString(decoder.decode(plain));
}
