#include "core/xlsx/xlsxpatcher.h"

#include "core/descriptorio.h"
#include "core/scratchcopy.h"
#include "core/xlsx/xlsxreader.h"
#include "core/xlsx/zipentry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <zip.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The start of a sheet that is kept in memory while the place of the cell is looked for: the
// first row of a sheet is far smaller.
constexpr qsizetype kMaxHead = qsizetype(64) << 20;

QByteArray escaped(const QString &text)
{
    QString out = text.toHtmlEscaped();
    return out.toUtf8();
}

QByteArray cellXml(const QByteArray &prefix, int row, int column, const QString &text, bool withRow)
{
    const QByteArray number = QByteArray::number(qint64(row) + 1);
    QByteArray xml;
    if (withRow)
        xml += '<' + prefix + "row r=\"" + number + "\">";
    xml += '<' + prefix + "c r=\"" + xlsxColumnName(column).toLatin1() + number +
           "\" t=\"inlineStr\"><" + prefix + "is><" + prefix + "t>" + escaped(text) + "</" +
           prefix + "t></" + prefix + "is></" + prefix + "c>";
    if (withRow)
        xml += "</" + prefix + "row>";
    return xml;
}

// An attribute value with the references XML allows in it replaced.
QByteArray decoded(const QByteArray &value)
{
    if (!value.contains('&'))
        return value;
    QByteArray out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value.at(i) != '&') {
            out += value.at(i);
            continue;
        }
        const qsizetype end = value.indexOf(';', i);
        if (end < 0)
            return {};
        const QByteArray name = value.mid(i + 1, end - i - 1);
        if (name == "amp")
            out += '&';
        else if (name == "lt")
            out += '<';
        else if (name == "gt")
            out += '>';
        else if (name == "quot")
            out += '"';
        else if (name == "apos")
            out += '\'';
        else if (name.startsWith('#')) {
            bool ok = false;
            const uint code =
                name.startsWith("#x") ? name.mid(2).toUInt(&ok, 16) : name.mid(1).toUInt(&ok, 10);
            if (!ok || code > 0x10FFFF)
                return {};
            const char32_t ucs = char32_t(code);
            out += QString::fromUcs4(&ucs, 1).toUtf8();
        } else {
            return {};
        }
        i = end;
    }
    return out;
}

bool isSpace(char ch)
{
    return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n';
}

// One tag of the markup, by its exact bytes.
struct Tag
{
    QByteArray qualified;
    QByteArray local;
    QByteArray prefix; // "x:" or ""
    bool empty = false;
    QByteArray attribute(const char *name) const
    {
        for (const auto &[key, value] : attributes)
            if (key == name)
                return decoded(value);
        return {};
    }
    QList<std::pair<QByteArray, QByteArray>> attributes;
};

// Reads one attribute `name="value"` from `i` (at its name) up to `last`, and moves `i` past it;
// false when malformed.
bool parseAttribute(const char *text, qsizetype last, qsizetype &i, Tag &tag)
{
    const auto skipSpace = [&] {
        while (i < last && isSpace(text[i]))
            ++i;
    };
    const qsizetype nameFrom = i;
    while (i < last && text[i] != '=' && !isSpace(text[i]))
        ++i;
    const QByteArray name(text + nameFrom, i - nameFrom);
    skipSpace();
    if (i >= last || text[i] != '=')
        return false;
    ++i;
    skipSpace();
    if (i >= last || (text[i] != '"' && text[i] != '\''))
        return false;
    const char quote = text[i++];
    const qsizetype valueFrom = i;
    while (i < last && text[i] != quote)
        ++i;
    if (i >= last)
        return false;
    tag.attributes.append({name, QByteArray(text + valueFrom, i - valueFrom)});
    ++i;
    return true;
}

// Parses a start tag text "<name a="1" ...>" (with its brackets); false when malformed.
bool parseStartTag(const char *text, qsizetype size, Tag &tag)
{
    qsizetype i = 1;
    while (i < size && !isSpace(text[i]) && text[i] != '/' && text[i] != '>')
        ++i;
    tag.qualified = QByteArray(text + 1, i - 1);
    if (tag.qualified.isEmpty())
        return false;
    const qsizetype colon = tag.qualified.indexOf(':');
    tag.local = colon < 0 ? tag.qualified : tag.qualified.mid(colon + 1);
    tag.prefix = colon < 0 ? QByteArray() : tag.qualified.left(colon + 1);
    tag.empty = size >= 2 && text[size - 2] == '/';
    const qsizetype last = size - (tag.empty ? 2 : 1);
    while (i < last) {
        while (i < last && isSpace(text[i]))
            ++i;
        if (i >= last)
            break;
        if (!parseAttribute(text, last, i, tag))
            return false;
    }
    return true;
}

// Where the new text goes: [from, to) of the sheet's bytes is replaced by it.
struct Splice
{
    qsizetype from = -1;
    qsizetype to = -1;
    QByteArray text;
};

// A position that is no row or column of a sheet (no number, or past the bounds).
constexpr int kNoPosition = -2;

int rowOf(const QByteArray &value)
{
    bool ok = false;
    const qlonglong r = value.toLongLong(&ok);
    return ok && r >= 1 && r <= XlsxLimits::kRows ? int(r - 1) : kNoPosition;
}

// Walks the sheet's markup to the place of the cell, a chunk of the part at a time.
class SpliceFinder
{
public:
    enum class State
    {
        NeedMore,
        Found,
        Failed,
    };

    SpliceFinder(int row, int column, const QString &text)
        : m_row(row), m_column(column), m_text(text)
    {}

    const Splice &splice() const { return m_splice; }

    // Scans `bytes` from where the last call stopped; `complete` when the part ends there.
    State scan(const QByteArray &bytes, bool complete)
    {
        const char *data = bytes.constData();
        const qsizetype size = bytes.size();
        while (m_pos < size) {
            if (data[m_pos] != '<') {
                const qsizetype next = bytes.indexOf('<', m_pos);
                if (next < 0) {
                    m_pos = size;
                    break;
                }
                m_pos = next;
                continue;
            }
            const qsizetype from = m_pos;
            const qsizetype end = markupEnd(bytes, from, complete);
            if (end == kMalformed || (end < 0 && complete))
                return State::Failed;
            if (end < 0)
                return State::NeedMore;
            m_pos = end;
            const State state = markup(data + from, end - from, from, end);
            if (state != State::NeedMore)
                return state;
        }
        return complete ? State::Failed : State::NeedMore;
    }

private:
    // What markupEnd() and tagEnd() give instead of an end.
    static constexpr qsizetype kNotYet = -1;
    static constexpr qsizetype kMalformed = -2;

    static qsizetype endOf(const QByteArray &bytes, qsizetype from, const char *close)
    {
        const qsizetype at = bytes.indexOf(close, from);
        return at < 0 ? kNotYet : at + qsizetype(qstrlen(close));
    }

    // The end (after '>') of the tag at `from`, quotes respected; kNotYet when not in `data` yet.
    static qsizetype tagEnd(const char *data, qsizetype size, qsizetype from)
    {
        char quote = 0;
        for (qsizetype i = from + 1; i < size; ++i) {
            const char ch = data[i];
            if (quote) {
                if (ch == quote)
                    quote = 0;
            } else if (ch == '"' || ch == '\'') {
                quote = ch;
            } else if (ch == '>') {
                return i + 1;
            } else if (ch == '<') {
                return kMalformed;
            }
        }
        return kNotYet;
    }

    // The end of the markup (a comment, a CDATA section, a processing instruction or a tag) at
    // `from`: kNotYet when its end is not in `bytes` yet, kMalformed when it is none a sheet has.
    static qsizetype markupEnd(const QByteArray &bytes, qsizetype from, bool complete)
    {
        const char *data = bytes.constData();
        const qsizetype size = bytes.size();
        const QByteArrayView rest(data + from, size - from);
        if (rest.startsWith("<!--"))
            return endOf(bytes, from + 4, "-->");
        if (rest.startsWith("<![CDATA["))
            return endOf(bytes, from + 9, "]]>");
        if (rest.startsWith("<?"))
            return endOf(bytes, from + 2, "?>");
        if (size - from < 9 && !complete &&
            (QByteArrayView("<![CDATA[").startsWith(rest) ||
             QByteArrayView("<!--").startsWith(rest)))
            return kNotYet;
        // A document type: no sheet has one, and its entities would change the text.
        if (from + 1 < size && data[from + 1] == '!')
            return kMalformed;
        return tagEnd(data, size, from);
    }

    // One whole piece of markup, [from, to) of the part.
    State markup(const char *text, qsizetype size, qsizetype from, qsizetype to)
    {
        if (text[1] == '!' || text[1] == '?')
            return State::NeedMore;
        return text[1] == '/' ? endTag(text, size, from, to) : startTag(text, size, from, to);
    }

    State found(qsizetype from, qsizetype to, QByteArray text)
    {
        m_splice = {from, to, std::move(text)};
        return State::Found;
    }

    // An empty tag "<row r="1"/>" opened around `inside`.
    static QByteArray opened(const char *tag, qsizetype size, const QByteArray &inside,
                             const QByteArray &qualified)
    {
        return QByteArray(tag, size - 2) + '>' + inside + "</" + qualified + '>';
    }

    // A start tag's bytes and place in the part, [from, to).
    struct TagPlace
    {
        const char *text;
        qsizetype size;
        qsizetype from;
        qsizetype to;
    };

    State startTag(const char *text, qsizetype size, qsizetype from, qsizetype to)
    {
        Tag tag;
        if (!parseStartTag(text, size, tag))
            return State::Failed;
        const int depth = m_depth;
        if (!tag.empty)
            ++m_depth;
        if (m_skipDepth >= 0)
            return State::NeedMore;
        const TagPlace place{text, size, from, to};
        if (!m_inSheetData)
            return beforeSheetData(tag, place, depth);
        if (!m_inTargetRow && depth == m_sheetDataDepth + 1 && tag.local == "row")
            return rowStart(tag, place, depth);
        if (m_inTargetRow && depth == m_rowDepth + 1 && tag.local == "c")
            return cellStart(tag, place, depth);
        return State::NeedMore;
    }

    State beforeSheetData(const Tag &tag, const TagPlace &place, int depth)
    {
        if (tag.local != "sheetData")
            return State::NeedMore;
        if (tag.empty)
            return found(place.from, place.to,
                         opened(place.text, place.size,
                                cellXml(tag.prefix, m_row, m_column, m_text, true), tag.qualified));
        m_inSheetData = true;
        m_sheetDataDepth = depth;
        return State::NeedMore;
    }

    State rowStart(const Tag &tag, const TagPlace &place, int depth)
    {
        const QByteArray r = tag.attribute("r");
        const int number = r.isEmpty() ? m_rowNumber + 1 : rowOf(r);
        if (number == kNoPosition)
            return State::Failed;
        m_rowNumber = number;
        if (number > m_row)
            return found(place.from, place.from,
                         cellXml(tag.prefix, m_row, m_column, m_text, true));
        if (number == m_row && tag.empty)
            return found(place.from, place.to,
                         opened(place.text, place.size,
                                cellXml(tag.prefix, m_row, m_column, m_text, false),
                                tag.qualified));
        if (number == m_row) {
            m_inTargetRow = true;
            m_rowDepth = depth;
            m_cellColumn = -1;
        }
        return State::NeedMore;
    }

    State cellStart(const Tag &tag, const TagPlace &place, int depth)
    {
        const QByteArray r = tag.attribute("r");
        int c = m_cellColumn + 1;
        if (!r.isEmpty()) {
            const auto position = xlsxCellPosition(QString::fromUtf8(r));
            if (!position)
                return State::Failed;
            c = position->column;
        }
        m_cellColumn = c;
        if (c == m_column) {
            if (tag.empty)
                return found(place.from, place.to,
                             cellXml(tag.prefix, m_row, m_column, m_text, false));
            // The old cell goes whole: up to its end tag.
            m_skipDepth = depth;
            m_skipFrom = place.from;
            m_skipPrefix = tag.prefix;
            return State::NeedMore;
        }
        if (c > m_column)
            return found(place.from, place.from,
                         cellXml(tag.prefix, m_row, m_column, m_text, false));
        return State::NeedMore;
    }

    State endTag(const char *text, qsizetype size, qsizetype from, qsizetype to)
    {
        qsizetype i = 2;
        while (i < size && !isSpace(text[i]) && text[i] != '>')
            ++i;
        const QByteArray qualified(text + 2, i - 2);
        const qsizetype colon = qualified.indexOf(':');
        const QByteArray local = colon < 0 ? qualified : qualified.mid(colon + 1);
        const QByteArray prefix = colon < 0 ? QByteArray() : qualified.left(colon + 1);
        --m_depth;
        if (m_depth < 0)
            return State::Failed;
        if (m_skipDepth >= 0) {
            if (m_depth == m_skipDepth)
                return found(m_skipFrom, to, cellXml(m_skipPrefix, m_row, m_column, m_text, false));
            return State::NeedMore;
        }
        if (m_inTargetRow && m_depth == m_rowDepth && local == "row")
            return found(from, from, cellXml(prefix, m_row, m_column, m_text, false));
        if (m_inSheetData && m_depth == m_sheetDataDepth && local == "sheetData")
            return found(from, from, cellXml(prefix, m_row, m_column, m_text, true));
        return State::NeedMore;
    }

    int m_row;
    int m_column;
    QString m_text;
    qsizetype m_pos = 0;
    int m_depth = 0;
    bool m_inSheetData = false;
    int m_sheetDataDepth = -1;
    int m_rowNumber = -1;
    bool m_inTargetRow = false;
    int m_rowDepth = -1;
    int m_cellColumn = -1;
    int m_skipDepth = -1;
    qsizetype m_skipFrom = -1;
    QByteArray m_skipPrefix;
    Splice m_splice;
};

QString cannotWriteText(const QString &fileName)
{
    return QStringLiteral("The workbook %1 cannot be written.").arg(fileName);
}

enum class CopyOutcome
{
    Made,
    NameTaken,
    Failed
};

// Copies a whole file into a new one that takes the name `to` only if no file has it; libzip then
// changes the copy, so the original stays whole until the rename. Written here rather than by
// QFile::copy, which goes through a temporary file of its own that a killed import would leave.
CopyOutcome copyFile(const QString &from, const QString &to)
{
    const int in = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
    struct stat status
    {
    };
    if (in < 0 || ::fstat(in, &status) != 0) {
        if (in >= 0)
            ::close(in);
        return CopyOutcome::Failed;
    }
    const int out = ::open(QFile::encodeName(to).constData(),
                           O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (out < 0) {
        const bool taken = errno == EEXIST;
        ::close(in);
        return taken ? CopyOutcome::NameTaken : CopyOutcome::Failed;
    }
    bool copied = ::fchmod(out, (status.st_mode & 0777) | S_IWUSR) == 0;
    std::array<char, std::size_t(64) * 1024> buffer{};
    while (copied) {
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            copied = got == 0;
            break;
        }
        copied = writeAll(out, QByteArrayView(buffer.data(), got));
    }
    copied = ::close(out) == 0 && copied;
    ::close(in);
    return copied ? CopyOutcome::Made : CopyOutcome::Failed;
}

// The hidden name of a marked copy beside the workbook.
QString copyName(const QFileInfo &workbook)
{
    static const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789");
    QString random;
    for (int i = 0; i < 8; ++i)
        random += letters.at(int(QRandomGenerator::global()->bounded(letters.size())));
    return workbook.absoluteDir().filePath(
        QStringLiteral(".%1.%2.patch").arg(workbook.fileName(), random));
}

// The patched sheet as libzip reads it: the head with the cell put in, then the rest of the
// original part as it is unpacked.
struct PatchedPart
{
    QByteArray head;
    qsizetype headRead = 0;
    ZipEntryStream *rest = nullptr;
    zip_error_t error;
};

zip_int64_t patchedPartSource(void *userdata, void *data, zip_uint64_t length,
                              zip_source_cmd_t command)
{
    auto *part = static_cast<PatchedPart *>(userdata);
    switch (command) {
    case ZIP_SOURCE_OPEN:
    case ZIP_SOURCE_CLOSE:
    case ZIP_SOURCE_FREE:
        return 0;
    case ZIP_SOURCE_READ: {
        char *out = static_cast<char *>(data);
        zip_uint64_t given = 0;
        if (part->headRead < part->head.size()) {
            const zip_uint64_t n =
                qMin<zip_uint64_t>(length, zip_uint64_t(part->head.size() - part->headRead));
            memcpy(out, part->head.constData() + part->headRead, n);
            part->headRead += qsizetype(n);
            given = n;
        }
        if (given < length && part->rest) {
            const qint64 got = part->rest->read(out + given, qint64(length - given));
            if (got < 0) {
                zip_error_set(&part->error, ZIP_ER_READ, 0);
                return -1;
            }
            given += zip_uint64_t(got);
        }
        return zip_int64_t(given);
    }
    case ZIP_SOURCE_STAT: {
        auto *stat = static_cast<zip_stat_t *>(data);
        zip_stat_init(stat);
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&part->error, data, length);
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                              ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                                              -1);
    default:
        zip_error_set(&part->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

QString streamFailureText(const QString &fileName, const ZipEntryStream &stream)
{
    return stream.tooLarge() ? XlsxTexts::tooLarge(fileName, stream.error())
                             : XlsxTexts::unreadable(fileName, stream.error());
}

// The cell to put in, and its text.
struct NewCell
{
    int row;
    int column;
    const QString &text;
};

// Reads the sheet's start, up to the place of the cell, into `patched` with the cell put in;
// the rest of the part is read from `stream` as it is written.
Status readPatchedHead(ZipEntryStream &stream, const QString &fileName, const NewCell &cell,
                       PatchedPart &patched)
{
    SpliceFinder finder(cell.row, cell.column, cell.text);
    QByteArray head;
    SpliceFinder::State state = SpliceFinder::State::NeedMore;
    while (state == SpliceFinder::State::NeedMore) {
        const QByteArray chunk = stream.readChunk();
        if (stream.failed())
            return fail(streamFailureText(fileName, stream));
        head.append(chunk);
        if (head.size() > kMaxHead)
            return fail(XlsxTexts::tooLarge(
                fileName, QStringLiteral("the first row of its sheet is larger than a row holds")));
        state = finder.scan(head, chunk.isEmpty());
    }
    if (state != SpliceFinder::State::Found)
        return fail(XlsxTexts::notWorkbook(fileName));
    const Splice &splice = finder.splice();
    patched.head.reserve(head.size() + splice.text.size());
    patched.head.append(head.constData(), splice.from);
    patched.head.append(splice.text);
    patched.head.append(head.constData() + splice.to, head.size() - splice.to);
    patched.rest = &stream;
    return {};
}

// Replaces the part named `part` of the open archive by the patched part and closes the archive;
// false when that fails (the archive is then still open).
bool replacePart(zip_t *zip, const QString &part, PatchedPart &patched)
{
    const zip_int64_t index = zip_name_locate(zip, part.toUtf8().constData(), 0);
    zip_source_t *source =
        index < 0 ? nullptr : zip_source_function(zip, patchedPartSource, &patched);
    if (!source)
        return false;
    if (zip_file_replace(zip, zip_uint64_t(index), source, 0) != 0) {
        zip_source_free(source);
        return false;
    }
    // The fastest deflate level: a big sheet is written back in a fraction of the time, and every
    // reader reads any level.
    return zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_DEFLATE, 1) == 0 &&
           zip_close(zip) == 0;
}

} // namespace

namespace XlsxPatcher {

MarkedCopy::MarkedCopy(QString original, QString temporary, HeldNote note)
    : m_original(std::move(original)), m_temporary(std::move(temporary)), m_note(std::move(note))
{}

MarkedCopy::~MarkedCopy()
{
    discard();
}

MarkedCopy::MarkedCopy(MarkedCopy &&other) noexcept
    : m_original(std::move(other.m_original)), m_temporary(std::exchange(other.m_temporary, {})),
      m_note(std::move(other.m_note))
{}

MarkedCopy &MarkedCopy::operator=(MarkedCopy &&other) noexcept
{
    if (this != &other) {
        discard();
        m_original = std::move(other.m_original);
        m_temporary = std::exchange(other.m_temporary, {});
        m_note = std::move(other.m_note);
    }
    return *this;
}

void MarkedCopy::discard()
{
    if (!m_temporary.isEmpty())
        QFile::remove(m_temporary);
    m_temporary.clear();
    // Only once the copy is gone: a note without its copy is harmless, a copy without its note
    // would stay for good.
    m_note = HeldNote();
}

Status MarkedCopy::commit()
{
    if (m_temporary.isEmpty())
        return fail(cannotWriteText(m_original));
    if (std::rename(QFile::encodeName(m_temporary).constData(),
                    QFile::encodeName(m_original).constData()) != 0) {
        discard();
        return fail(cannotWriteText(m_original));
    }
    m_temporary.clear();
    m_note = HeldNote();
    return {};
}

std::optional<QByteArray> patchedSheet(const QByteArray &sheetXml, int row, int column,
                                       const QString &text)
{
    SpliceFinder finder(row, column, text);
    if (finder.scan(sheetXml, true) != SpliceFinder::State::Found)
        return std::nullopt;
    const Splice &splice = finder.splice();
    QByteArray patched;
    patched.reserve(sheetXml.size() + splice.text.size());
    patched.append(sheetXml.constData(), splice.from);
    patched.append(splice.text);
    patched.append(sheetXml.constData() + splice.to, sheetXml.size() - splice.to);
    return patched;
}

Result<MarkedCopy> prepare(const QString &fileName, int row, int column, const QString &text,
                           int sheet)
{
    if (row < 0 || row >= XlsxLimits::kRows || column < 0 || column >= XlsxLimits::kColumns)
        return fail(cannotWriteText(fileName));
    auto part = XlsxReader::sheetPart(fileName, sheet);
    if (!part.ok())
        return fail(part.error());
    const ZipArchive original(fileName);
    const qint64 originalIndex = original.locate(part.value());
    ZipEntryStream stream(original, originalIndex);
    if (!stream.isOpen())
        return fail(XlsxTexts::notWorkbook(fileName));

    PatchedPart patched;
    zip_error_init(&patched.error);
    if (const Status head = readPatchedHead(stream, fileName, {row, column, text}, patched);
        !head.ok())
        return fail(head.error());

    ScratchCopy::removeAbandoned();
    const QFileInfo info(fileName);
    MarkedCopy copy;
    // Another name when a file has the one drawn.
    for (int attempt = 0; attempt < 8 && copy.temporaryName().isEmpty(); ++attempt) {
        const QString name = copyName(info);
        HeldNote note = ScratchCopy::note(name);
        if (!note.held())
            return fail(cannotWriteText(fileName));
        const CopyOutcome outcome = copyFile(fileName, name);
        if (outcome == CopyOutcome::NameTaken)
            continue;
        copy = MarkedCopy(fileName, name, std::move(note));
        if (outcome == CopyOutcome::Failed)
            return fail(cannotWriteText(fileName));
    }
    if (copy.temporaryName().isEmpty())
        return fail(cannotWriteText(fileName));
    int error = 0;
    zip_t *zip = zip_open(QFile::encodeName(copy.temporaryName()).constData(), 0, &error);
    if (!zip)
        return fail(cannotWriteText(fileName));
    if (!replacePart(zip, part.value(), patched)) {
        zip_discard(zip);
        if (stream.failed())
            return fail(streamFailureText(fileName, stream));
        return fail(cannotWriteText(fileName));
    }
    return copy;
}

Status setText(const QString &fileName, int row, int column, const QString &text, int sheet)
{
    auto copy = prepare(fileName, row, column, text, sheet);
    if (!copy.ok())
        return Status::failure(copy.error());
    return copy.value().commit();
}

} // namespace XlsxPatcher
