/*
 * Maps the settings' barcode type names to libzint symbologies and turns an item's barcode into a
 * BarPattern of normalised rectangles. encodeBars first runs prepare, which checks the data
 * against the type's length and character rules and picks the libzint variant. libzint then builds
 * a vector symbol without quiet zones or human-readable text, and encodeBars rescales its
 * rectangles to modules and bar-height fractions. For two-width types it lays the bars out again
 * at the chosen wide ratio. of falls back to one table entry for an unknown name, so a type name
 * never fails the lookup.
 */
#include "backoffice/labels/labelsymbology.h"

#include <zint.h>

#include <algorithm>
#include <memory>

namespace {

constexpr const char *kAutomatic128 =
    "libzint chooses the code sets itself; the automatic Code 128 encodes the same data";
constexpr const char *kGs1WithoutIdentifiers =
    "libzint builds GS1-128 only from application identifiers; the automatic Code 128 encodes "
    "the same data";

const QString kCode39Set = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%");

struct SymbolDeleter
{
    void operator()(zint_symbol *symbol) const { ZBarcode_Delete(symbol); }
};

// An empty text does not count as all digits, so every length rule below refuses empty data.
bool allDigits(const QString &text)
{
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return !text.isEmpty();
}

// Empty text lies within any set; encodeBars refuses empty data later.
bool within(const QString &text, const QString &set)
{
    for (QChar c : text) {
        if (!set.contains(c))
            return false;
    }
    return true;
}

bool isCodabarGuard(QChar c)
{
    return c == u'A' || c == u'B' || c == u'C' || c == u'D';
}

// The libzint type and the data it gets, or the reason the data cannot be had in the type.
struct Prepared
{
    int type = 0;
    QString data;
    QString refusal;
};

// The length picks the libzint type. For EAN-13, 12 digits go to the plain type, which adds the
// check digit, and 13 go to the checked type. Any other length, or any non-digit, is refused with
// a message giving both lengths.
Prepared digitsOfLengths(const QString &data, int plain, int withCheck, int plainType,
                         int checkedType, const char *what)
{
    if (allDigits(data) && data.size() == plain)
        return {plainType, data, {}};
    if (allDigits(data) && data.size() == withCheck)
        return {checkedType, data, {}};
    return {0, data,
            QStringLiteral("%1 takes %2 digits, or %3 with the check digit")
                .arg(QString::fromLatin1(what))
                .arg(plain)
                .arg(withCheck)};
}

// With system 0, six digits get the number system prefixed, so "123456" is sent as "0123456";
// seven or eight digits must already begin with the system digit, and eight are sent to the type
// that takes a check digit.
Prepared upcE(const QString &data, QChar system)
{
    if (allDigits(data) && data.size() == 6)
        return {BARCODE_UPCE, system + data, {}};
    if (allDigits(data) && data.size() == 7 && data.front() == system)
        return {BARCODE_UPCE, data, {}};
    if (allDigits(data) && data.size() == 8 && data.front() == system)
        return {BARCODE_UPCE_CHK, data, {}};
    return {0, data,
            QStringLiteral("UPC-E of number system %1 takes 6 digits, or 7 or 8 beginning with %1")
                .arg(system)};
}

Prepared prepare(const LabelSymbology &symbology, const QString &data)
{
    // Names are compared exactly, as in of(), so only the table's spellings reach these special
    // cases; any other type passes its data on unchanged.
    const QString name = symbology.nameText();
    if (name == u"CodeEAN13")
        return digitsOfLengths(data, 12, 13, BARCODE_EANX, BARCODE_EANX_CHK, "EAN-13");
    if (name == u"CodeEAN8")
        return digitsOfLengths(data, 7, 8, BARCODE_EANX, BARCODE_EANX_CHK, "EAN-8");
    if (name == u"CodeUPC_A")
        return digitsOfLengths(data, 11, 12, BARCODE_UPCA, BARCODE_UPCA_CHK, "UPC-A");
    if (name == u"CodeUPC_E0")
        return upcE(data, u'0');
    if (name == u"CodeUPC_E1")
        return upcE(data, u'1');
    if (name == u"CodeUPC_Supp2" || name == u"CodeUPC_Supp5") {
        const int length = name == u"CodeUPC_Supp2" ? 2 : 5;
        if (allDigits(data) && data.size() == length)
            return {BARCODE_EANX, data, {}};
        return {0, data, QStringLiteral("the supplement takes %1 digits").arg(length)};
    }
    // The plain Code 39 and Code 93 keep their own character set; the full ASCII forms take
    // the rest.
    if ((name == u"Code39" || name == u"Code93") && !within(data, kCode39Set))
        return {0, data, QStringLiteral("it takes digits, capitals, space and - . $ / + %")};
    if (name == u"CodeCodabar") {
        // The start and stop characters are the symbology's, not the item's.
        const bool guarded =
            data.size() >= 2 && isCodabarGuard(data.front()) && isCodabarGuard(data.back());
        return {symbology.zintType, guarded ? data : u'A' + data + u'A', {}};
    }
    return {symbology.zintType, data, {}};
}

// Two-width bars drawn with their wide elements at `ratio` narrow widths; libzint draws them
// at a fixed ratio of its own.
BarPattern withRatio(const BarPattern &pattern, int ratio)
{
    // Each gap and bar counts as wide when it spans more than 1.5 modules, and they are laid out
    // again from x = 0. With ratio 3, a 2-module bar becomes 3 modules and a 1-module gap stays 1,
    // so out.width grows with the ratio.
    BarPattern out;
    double x = 0;
    double previousEnd = 0;
    const auto width = [ratio](double modules) {
        return modules > 1.5 ? double(ratio) : 1.0;
    };
    for (const QRectF &bar : pattern.bars) {
        // A gap of half a module or less counts as bars touching, so no space is put between them.
        if (bar.x() > previousEnd + 0.5)
            x += width(bar.x() - previousEnd);
        const double w = width(bar.width());
        out.bars.append(QRectF(x, bar.y(), w, bar.height()));
        x += w;
        previousEnd = bar.x() + bar.width();
    }
    out.width = x;
    return out;
}

} // namespace

namespace LabelSymbologies {

const QList<LabelSymbology> &all()
{
    static const QList<LabelSymbology> table = {
        {"Code_2_5_interleaved", "Interleaved 2 of 5", BARCODE_C25INTER, nullptr, true},
        {"Code_2_5_industrial", "Industrial 2 of 5", BARCODE_C25IND, nullptr, true},
        {"Code_2_5_matrix", "Matrix 2 of 5", BARCODE_C25STANDARD, nullptr, true},
        {"Code39", "Code 39", BARCODE_CODE39, nullptr, true},
        {"Code39Extended", "Code 39, full ASCII", BARCODE_EXCODE39, nullptr, true},
        {"Code128A", "Code 128, code set A", BARCODE_CODE128, kAutomatic128},
        {"Code128B", "Code 128, code set B", BARCODE_CODE128B},
        {"Code128C", "Code 128, code set C", BARCODE_CODE128, kAutomatic128},
        {"Code93", "Code 93", BARCODE_CODE93},
        {"Code93Extended", "Code 93, full ASCII", BARCODE_CODE93},
        {"CodeMSI", "MSI Plessey", BARCODE_MSI_PLESSEY, nullptr, true},
        {"CodePostNet", "POSTNET", BARCODE_POSTNET},
        {"CodeCodabar", "Codabar", BARCODE_CODABAR, nullptr, true},
        {"CodeEAN8", "EAN-8", BARCODE_EANX},
        {"CodeEAN13", "EAN-13", BARCODE_EANX},
        {"CodeUPC_A", "UPC-A", BARCODE_UPCA},
        {"CodeUPC_E0", "UPC-E, number system 0", BARCODE_UPCE},
        {"CodeUPC_E1", "UPC-E, number system 1", BARCODE_UPCE},
        {"CodeUPC_Supp2", "UPC two-digit supplement", BARCODE_EANX},
        {"CodeUPC_Supp5", "UPC five-digit supplement", BARCODE_EANX},
        {"CodeEAN128A", "EAN-128 (GS1-128), code set A", BARCODE_CODE128, kGs1WithoutIdentifiers},
        {"CodeEAN128B", "EAN-128 (GS1-128), code set B", BARCODE_CODE128, kGs1WithoutIdentifiers},
        {"CodeEAN128C", "EAN-128 (GS1-128), code set C", BARCODE_CODE128, kGs1WithoutIdentifiers},
    };
    return table;
}

const LabelSymbology &of(const QString &name)
{
    const QList<LabelSymbology> &table = all();
    for (const LabelSymbology &symbology : table) {
        if (name == QLatin1String(symbology.name))
            return symbology;
    }
    // An unknown name gets table[3], the Code 39 entry, so that entry must stay fourth in the
    // table.
    return table[3];
}

int usedRatio(int ratio)
{
    return std::clamp(ratio, 2, 3);
}

} // namespace LabelSymbologies

Result<BarPattern> encodeBars(const LabelSymbology &symbology, const QString &data, int ratio)
{
    const auto refused = [&](const QString &why) {
        return Result<BarPattern>::failure(
            QStringLiteral("The barcode \"%1\" cannot be printed as %2 (%3): %4.")
                .arg(data, symbology.descriptionText(), symbology.nameText(), why));
    };
    const Prepared prepared = prepare(symbology, data);
    if (!prepared.refusal.isEmpty())
        return refused(prepared.refusal);
    if (prepared.data.isEmpty())
        return refused(QStringLiteral("it is empty"));

    // The deleter frees the symbol on every return below.
    std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
    if (!symbol)
        return refused(QStringLiteral("out of memory"));
    symbol->symbology = prepared.type;
    symbol->input_mode = UNICODE_MODE;
    symbol->show_hrt = 0;
    // Without quiet zones the vector's width is the symbol alone, which the module division below
    // relies on.
    symbol->output_options = BARCODE_NO_QUIET_ZONES;
    symbol->guard_descent = 0;
    // Any height serves, since every bar's y and height are divided by the vector's height.
    symbol->height = 50;
    const QByteArray bytes = prepared.data.toUtf8();
    const int error = ZBarcode_Encode_and_Buffer_Vector(
        symbol.get(), reinterpret_cast<const unsigned char *>(bytes.constData()), int(bytes.size()),
        0);
    // libzint's warnings lie below ZINT_ERROR and still print; an error, a missing vector or an
    // empty symbol is refused with libzint's own text.
    if (error >= ZINT_ERROR || !symbol->vector || symbol->width <= 0)
        return refused(QString::fromLatin1(symbol->errtxt));

    // The vector output draws a module as several of its units; the height includes nothing
    // but the bars, since the text is ours.
    const double module = double(symbol->vector->width) / symbol->width;
    const double height = symbol->vector->height;
    BarPattern pattern;
    pattern.width = symbol->width;
    for (const zint_vector_rect *rect = symbol->vector->rectangles; rect; rect = rect->next) {
        // Rectangles with a positive colour other than 7 are left out; the rest become bars.
        if (rect->colour > 0 && rect->colour != 7) // white
            continue;
        pattern.bars.append(QRectF(rect->x / module, rect->y / height, rect->width / module,
                                   rect->height / height));
    }
    // usedRatio holds the settings' ratio to 2..3 first, so a ratio of 5 draws wide elements 3
    // modules wide.
    if (symbology.twoWidths)
        return withRatio(pattern, LabelSymbologies::usedRatio(ratio));
    return pattern;
}
