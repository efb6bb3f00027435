/*
 * Turns an HTML template into a printed sheet. The source is kept as text: memo sections are found
 * by their comment markers and edited in place, and html() walks the band markers, repeating each
 * band once per record of the dataset bound under its lower-cased name and filling bracketed names
 * through expand(). Values pass through escaped(), so their markup and brackets never turn into
 * template syntax. print() lays the result out either as one roll page as tall as its content,
 * when a page width is given, or over pages through paintPages.
 */
#include "core/office/templaterenderer.h"

#include "core/dateformats.h"
#include "core/office/gridprint.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QFileInfo>
#include <QMarginsF>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextDocument>

namespace {

// A receipt roll has no printable margins to speak of; a little air keeps the first and last
// characters off the cutter's edge.
constexpr double kSideMarginMm = 1.5;
constexpr double kEndMarginMm = 2.0;
// Turns the measured height, in printer dots at resolution() per inch, into millimetres.
constexpr double kMmPerInch = 25.4;

// Captures the memo's name without its surrounding blanks: the lazy capture leaves trailing spaces
// to the following \s*, and [^>] keeps the match inside one comment. Compiled once, on first use.
const QRegularExpression &memoOpen()
{
    static const QRegularExpression re(QStringLiteral(R"(<!--\s*memo:\s*([^>]*?)\s*-->)"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression &memoClose()
{
    static const QRegularExpression re(QStringLiteral(R"(<!--\s*/memo\s*-->)"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression &bandOpen()
{
    static const QRegularExpression re(QStringLiteral(R"(<!--\s*band:\s*([^>]*?)\s*-->)"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression &bandClose()
{
    static const QRegularExpression re(QStringLiteral(R"(<!--\s*/band\s*-->)"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

// One or more characters that are neither brackets nor angle brackets, so in "[a[b]" only "[b]" is
// a name, and a tag never sits inside one.
const QRegularExpression &bracketName()
{
    static const QRegularExpression re(QStringLiteral(R"(\[([^\[\]<>]+)\])"));
    return re;
}

// Doubles use the 'g' format at 15 significant digits: 2.5 gives "2.5" and 1234567.0 gives
// "1234567". Any other type uses its own string form.
QString valueText(const QVariant &value)
{
    if (value.typeId() == QMetaType::Double)
        return QString::number(value.toDouble(), 'g', 15);
    return value.toString();
}

// A linear scan, because the record is keyed case-sensitively while template names match without
// case; with two keys differing only in case, the first in the map's sorted order wins.
const QVariant *findField(const QVariantMap &record, const QString &name)
{
    for (auto it = record.constBegin(); it != record.constEnd(); ++it) {
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return &it.value();
    }
    return nullptr;
}

} // namespace

Status TemplateRenderer::load(const QString &path)
{
    m_source.clear();
    auto text = readTemplateFile(path);
    if (!text)
        return fail(text);
    m_source = *text;
    return {};
}

// Pairs each opening marker with the first closing marker after it and resumes after that close,
// so memos never nest: a second opening marker before the close lies inside the first memo. Pairs
// of other names are passed over but still consumed. An opening marker with no close after it ends
// the scan.
QList<TemplateRenderer::Range> TemplateRenderer::memoRanges(const QString &name) const
{
    QList<Range> ranges;
    qsizetype from = 0;
    while (true) {
        const auto open = memoOpen().match(m_source, from);
        if (!open.hasMatch())
            break;
        const auto close = memoClose().match(m_source, open.capturedEnd());
        if (!close.hasMatch())
            break;
        if (open.captured(1).compare(name, Qt::CaseInsensitive) == 0) {
            ranges.append({open.capturedStart(), open.capturedEnd(), close.capturedStart(),
                           close.capturedEnd(), open.captured(1)});
        }
        from = close.capturedEnd();
    }
    return ranges;
}

bool TemplateRenderer::hasMemo(const QString &name) const
{
    return !memoRanges(name).isEmpty();
}

QString TemplateRenderer::memoText(const QString &name) const
{
    const auto ranges = memoRanges(name);
    if (ranges.isEmpty())
        return {};
    const Range &r = ranges.first();
    return m_source.mid(r.innerStart, r.innerEnd - r.innerStart);
}

bool TemplateRenderer::setMemoText(const QString &name, const QString &html)
{
    const auto ranges = memoRanges(name);
    // From the back, so the earlier ranges keep their offsets.
    for (auto it = ranges.crbegin(); it != ranges.crend(); ++it)
        m_source.replace(it->innerStart, it->innerEnd - it->innerStart, html);
    return !ranges.isEmpty();
}

bool TemplateRenderer::replaceInMemo(const QString &name, const QString &placeholder,
                                     const QString &value)
{
    const auto ranges = memoRanges(name);
    // Escaped once, before the loop, so every memo receives the same HTML; the placeholder is
    // matched in the raw source, with case.
    const QString safe = escaped(value);
    for (auto it = ranges.crbegin(); it != ranges.crend(); ++it) {
        QString inner = m_source.mid(it->innerStart, it->innerEnd - it->innerStart);
        inner.replace(placeholder, safe);
        m_source.replace(it->innerStart, it->innerEnd - it->innerStart, inner);
    }
    return !ranges.isEmpty();
}

void TemplateRenderer::setDataset(const QString &name, const QList<QVariantMap> &records)
{
    // A later call under the same name, in any case, replaces the earlier records.
    m_datasets.insert(name.toLower(), records);
}

// Cells pair with field names by position: a short row gets empty strings for its missing fields
// and cells past the last name are dropped. Example: fields {Name, Qty} and row {Tea} give {Name:
// "Tea", Qty: ""}.
void TemplateRenderer::setDataset(const QString &name, const QStringList &fields,
                                  const QList<QStringList> &rows)
{
    QList<QVariantMap> records;
    records.reserve(rows.size());
    for (const QStringList &row : rows) {
        QVariantMap record;
        for (qsizetype i = 0; i < fields.size(); ++i)
            record.insert(fields.at(i), i < row.size() ? row.at(i) : QString());
        records.append(record);
    }
    setDataset(name, records);
}

// Only the first meta tag named page-width-mm counts; its content must parse as a positive number,
// else 0. An attribute value may be double-quoted, single-quoted or bare, and only one of captures
// 2 to 4 is filled, so their sum is the value.
double TemplateRenderer::pageWidthMm() const
{
    static const QRegularExpression metaTag(QStringLiteral(R"(<meta\b[^>]*>)"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression attribute(
        QStringLiteral(R"re(([\w-]+)\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s>]+)))re"));
    auto tags = metaTag.globalMatch(m_source);
    while (tags.hasNext()) {
        const QString tag = tags.next().captured(0);
        QString name;
        QString content;
        auto attrs = attribute.globalMatch(tag);
        while (attrs.hasNext()) {
            const auto a = attrs.next();
            const QString value = a.captured(2) + a.captured(3) + a.captured(4);
            if (a.captured(1).compare(QLatin1String("name"), Qt::CaseInsensitive) == 0)
                name = value.trimmed();
            else if (a.captured(1).compare(QLatin1String("content"), Qt::CaseInsensitive) == 0)
                content = value.trimmed();
        }
        if (name.compare(QLatin1String("page-width-mm"), Qt::CaseInsensitive) == 0) {
            bool ok = false;
            const double mm = content.toDouble(&ok);
            return ok && mm > 0 ? mm : 0;
        }
    }
    return 0;
}

QString TemplateRenderer::escaped(const QString &value)
{
    // An escaped '[' keeps a value such as "[DATE]" from being taken for a variable later.
    QString html = value.toHtmlEscaped().replace(QLatin1Char('['), QLatin1String("&#91;"));
    // HTML folds a run of blanks into one, but a value's blanks are its own (the four between an
    // item's name and its unit): every blank after the first of a run is kept as a fixed one.
    for (qsizetype i = html.size() - 1; i > 0; --i) {
        // The loop runs from the end but tests the character before, which is still unchanged.
        // Example: "a", three blanks, "b" becomes "a", a blank, two fixed blanks, "b".
        if (html.at(i) == u' ' && (html.at(i - 1) == u' ' || html.at(i - 1) == QChar(0xA0)))
            html[i] = QChar(0xA0);
    }
    return html;
}

// Copies the gap before each bracketed name, then its replacement. DATE and TIME (exact case) come
// from one moment taken at the start, so both agree within a call; any other name is looked up in
// the record; a name without a record or field is copied back with its brackets.
QString TemplateRenderer::expand(const QString &text, const QVariantMap *record) const
{
    const QDateTime moment = m_moment.isValid() ? m_moment : QDateTime::currentDateTime();
    QString out;
    qsizetype from = 0;
    auto names = bracketName().globalMatch(text);
    while (names.hasNext()) {
        const auto m = names.next();
        out += QStringView(text).mid(from, m.capturedStart() - from);
        from = m.capturedEnd();
        const QString name = m.captured(1);
        if (name == QLatin1String("DATE")) {
            // The C locale writes any month or day names in the format in English, whatever the
            // user's locale.
            const QString format =
                m_dateFormat.isEmpty() ? DateFormats::localeShortFormat() : m_dateFormat;
            out += escaped(QLocale::c().toString(moment.date(), format));
        } else if (name == QLatin1String("TIME")) {
            out += escaped(moment.time().toString(QStringLiteral("HH:mm:ss")));
        } else if (const QVariant *value = record ? findField(*record, name) : nullptr) {
            out += escaped(valueText(*value));
        } else {
            out += m.captured(0);
        }
    }
    out += QStringView(text).mid(from);
    return out;
}

// Text outside bands is expanded with no record. Each band's inner text is expanded once per
// record, in order, so an empty dataset removes the band. Opening and closing markers pair as
// memos do; an opening marker with no close ends the walk, and the rest, marker included, is
// expanded as plain text.
QString TemplateRenderer::html() const
{
    QString out;
    qsizetype from = 0;
    while (true) {
        const auto open = bandOpen().match(m_source, from);
        const auto close = open.hasMatch() ? bandClose().match(m_source, open.capturedEnd())
                                           : QRegularExpressionMatch();
        if (!open.hasMatch() || !close.hasMatch()) {
            out += expand(m_source.mid(from), nullptr);
            break;
        }
        out += expand(m_source.mid(from, open.capturedStart() - from), nullptr);
        const QString inner =
            m_source.mid(open.capturedEnd(), close.capturedStart() - open.capturedEnd());
        const auto dataset = m_datasets.constFind(open.captured(1).toLower());
        if (dataset != m_datasets.constEnd()) {
            for (const QVariantMap &record : *dataset)
                out += expand(inner, &record);
        } else if (m_keepUnboundBands) {
            out += expand(inner, nullptr);
        }
        from = close.capturedEnd();
    }
    return out;
}

void TemplateRenderer::fillDocument(QTextDocument &document) const
{
    document.setHtml(html());
}

Status TemplateRenderer::print(QPrinter &printer) const
{
    if (isEmpty())
        return fail(QStringLiteral("There is nothing to print: the template is empty."));

    QTextDocument document;
    // Laid out for the printer's own resolution, so the measured height is the printed one.
    document.documentLayout()->setPaintDevice(&printer);
    document.setDocumentMargin(0);
    document.setHtml(html());

    const double widthMm = pageWidthMm();
    if (widthMm > 0) {
        const QMarginsF margins(kSideMarginMm, kEndMarginMm, kSideMarginMm, kEndMarginMm);
        printer.setFullPage(false);
        // A provisional height, four times the width: room enough to apply the margins and learn
        // the printable width before the content is measured.
        printer.setPageSize(QPageSize(QSizeF(widthMm, widthMm * 4), QPageSize::Millimeter,
                                      QStringLiteral("Receipt"), QPageSize::ExactMatch));
        printer.setPageOrientation(QPageLayout::Portrait);
        printer.setPageMargins(margins, QPageLayout::Millimeter);
        document.setTextWidth(printer.pageRect(QPrinter::DevicePixel).width());
        // Example: 2400 dots at 600 dpi is 4 inches, 101.6 mm; with both 2 mm ends the page
        // becomes 105.6 mm tall.
        const double contentMm = document.size().height() / printer.resolution() * kMmPerInch;
        // A page shorter than it is wide would be taken for a landscape one.
        const double heightMm = qMax(contentMm + 2 * kEndMarginMm, widthMm);
        printer.setPageSize(QPageSize(QSizeF(widthMm, heightMm), QPageSize::Millimeter,
                                      QStringLiteral("Receipt"), QPageSize::ExactMatch));
        printer.setPageMargins(margins, QPageLayout::Millimeter);
    }

    if (widthMm <= 0) {
        // A sheet on pages: numbered and with its table heads repeated, as every list prints.
        return paintPages(printer, document);
    }

    QPainter painter;
    if (!painter.begin(&printer)) {
        return fail(QStringLiteral("The printer %1 did not accept the sheet.")
                        .arg(printer.outputFileName().isEmpty() ? printer.printerName()
                                                                : printer.outputFileName()));
    }
    document.drawContents(&painter);
    if (!painter.end())
        return fail(QStringLiteral("The sheet could not be finished on the printer."));
    return {};
}

Result<QString> readTemplateFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return fail(QStringLiteral("The template %1 cannot be read: %2")
                        .arg(QFileInfo(path).fileName(), file.errorString()));
    }
    return QString::fromUtf8(file.readAll());
}

// QSaveFile replaces the target only on commit, so a failure at open, write or commit leaves the
// previous file as it was.
Status saveTemplateFile(const QString &path, const QString &text)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
        return fail(QStringLiteral("The template %1 cannot be saved: %2")
                        .arg(QFileInfo(path).fileName(), file.errorString()));
    }
    return {};
}
