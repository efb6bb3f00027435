#include "core/xlsx/xlsxreader.h"

#include <QFile>
#include <QHash>
#include <QXmlStreamReader>

#include <zip.h>

namespace {

class Archive
{
public:
    explicit Archive(const QString &fileName)
    {
        int error = 0;
        m_zip = zip_open(QFile::encodeName(fileName).constData(), ZIP_RDONLY, &error);
    }
    ~Archive()
    {
        if (m_zip)
            zip_discard(m_zip);
    }
    Archive(const Archive &) = delete;
    Archive &operator=(const Archive &) = delete;

    bool isOpen() const { return m_zip != nullptr; }
    bool contains(const QString &name) const
    {
        return zip_name_locate(m_zip, name.toUtf8().constData(), 0) >= 0;
    }
    // The whole entry; nullopt when missing or unreadable.
    std::optional<QByteArray> read(const QString &name) const
    {
        zip_stat_t stat;
        zip_stat_init(&stat);
        const QByteArray entry = name.toUtf8();
        if (zip_stat(m_zip, entry.constData(), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
            return std::nullopt;
        zip_file_t *file = zip_fopen(m_zip, entry.constData(), 0);
        if (!file)
            return std::nullopt;
        QByteArray bytes(qsizetype(stat.size), Qt::Uninitialized);
        const zip_int64_t got = zip_fread(file, bytes.data(), stat.size);
        zip_fclose(file);
        if (got < 0 || zip_uint64_t(got) != stat.size)
            return std::nullopt;
        return bytes;
    }

private:
    zip_t *m_zip = nullptr;
};

QString notWorkbookText(const QString &fileName)
{
    return QStringLiteral("The file %1 is not an Excel workbook.").arg(fileName);
}

struct SheetRef
{
    QString name;
    QString target;
};

Result<QList<SheetRef>> sheetRefs(const Archive &archive, const QString &fileName)
{
    const auto workbook = archive.read(QStringLiteral("xl/workbook.xml"));
    const auto rels = archive.read(QStringLiteral("xl/_rels/workbook.xml.rels"));
    if (!workbook || !rels)
        return fail(notWorkbookText(fileName));
    QHash<QString, QString> targets;
    QXmlStreamReader relReader(*rels);
    while (!relReader.atEnd()) {
        relReader.readNext();
        if (relReader.isStartElement() && relReader.name() == QLatin1String("Relationship")) {
            const auto attributes = relReader.attributes();
            QString target = attributes.value(QLatin1String("Target")).toString();
            if (target.startsWith(u'/'))
                target = target.mid(1);
            else
                target = QStringLiteral("xl/") + target;
            targets.insert(attributes.value(QLatin1String("Id")).toString(), target);
        }
    }
    QList<SheetRef> refs;
    QXmlStreamReader reader(*workbook);
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QLatin1String("sheet")) {
            QString id;
            for (const auto &attribute : reader.attributes()) {
                if (attribute.name() == QLatin1String("id"))
                    id = attribute.value().toString();
            }
            refs.append(
                {reader.attributes().value(QLatin1String("name")).toString(), targets.value(id)});
        }
    }
    if (reader.hasError())
        return fail(notWorkbookText(fileName));
    return refs;
}

// The sheet at `index` of an opened workbook.
Result<SheetRef> sheetRef(const Archive &archive, const QString &fileName, int index)
{
    if (!archive.isOpen())
        return fail(notWorkbookText(fileName));
    auto refs = sheetRefs(archive, fileName);
    if (!refs.ok())
        return fail(refs);
    if (index < 0 || index >= refs.value().size())
        return fail(
            QStringLiteral("The workbook %1 has no sheet %2.").arg(fileName).arg(index + 1));
    return refs.value().at(index);
}

QStringList sharedStrings(const Archive &archive)
{
    QStringList strings;
    const auto bytes = archive.read(QStringLiteral("xl/sharedStrings.xml"));
    if (!bytes)
        return strings;
    QXmlStreamReader reader(*bytes);
    QString current;
    bool inItem = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QLatin1String("si")) {
            inItem = true;
            current.clear();
        } else if (reader.isStartElement() && reader.name() == QLatin1String("t") && inItem) {
            current += reader.readElementText();
        } else if (reader.isEndElement() && reader.name() == QLatin1String("si")) {
            strings << current;
            inItem = false;
        }
    }
    return strings;
}

// The number format of each cell style (cellXfs), by style index.
QStringList styleFormats(const Archive &archive)
{
    QStringList formats;
    const auto bytes = archive.read(QStringLiteral("xl/styles.xml"));
    if (!bytes)
        return formats;
    QHash<int, QString> codes{{1, QStringLiteral("0")}, {2, QStringLiteral("0.00")}};
    QXmlStreamReader reader(*bytes);
    bool inCellXfs = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QLatin1String("numFmt")) {
            const auto attributes = reader.attributes();
            codes.insert(attributes.value(QLatin1String("numFmtId")).toInt(),
                         attributes.value(QLatin1String("formatCode")).toString());
        } else if (reader.isStartElement() && reader.name() == QLatin1String("cellXfs")) {
            inCellXfs = true;
        } else if (reader.isEndElement() && reader.name() == QLatin1String("cellXfs")) {
            inCellXfs = false;
        } else if (inCellXfs && reader.isStartElement() && reader.name() == QLatin1String("xf")) {
            formats << codes.value(reader.attributes().value(QLatin1String("numFmtId")).toInt());
        }
    }
    return formats;
}

// "B12" gives row 11, column 1.
bool cellPosition(QStringView ref, int &row, int &column)
{
    column = 0;
    qsizetype i = 0;
    while (i < ref.size() && ref.at(i).isLetter()) {
        column = column * 26 + (ref.at(i).toUpper().unicode() - 'A' + 1);
        ++i;
    }
    bool ok = false;
    row = ref.mid(i).toInt(&ok) - 1;
    column -= 1;
    return ok && row >= 0 && column >= 0;
}

void put(QList<QStringList> &grid, int row, int column, const QString &text)
{
    while (grid.size() <= row)
        grid.append(QStringList());
    QStringList &cells = grid[row];
    while (cells.size() <= column)
        cells.append(QString());
    cells[column] = text;
}

} // namespace

QString XlsxSheet::cell(int row, int column) const
{
    if (row < 0 || row >= rows.size())
        return {};
    return rows.at(row).value(column);
}

Result<QStringList> XlsxReader::sheetNames(const QString &fileName)
{
    Archive archive(fileName);
    if (!archive.isOpen())
        return fail(notWorkbookText(fileName));
    auto refs = sheetRefs(archive, fileName);
    if (!refs.ok())
        return fail(refs);
    QStringList names;
    for (const SheetRef &ref : refs.value())
        names << ref.name;
    return names;
}

Result<QString> XlsxReader::sheetPart(const QString &fileName, int index)
{
    Archive archive(fileName);
    auto ref = sheetRef(archive, fileName, index);
    if (!ref.ok())
        return fail(ref);
    return ref.value().target;
}

Result<XlsxSheet> XlsxReader::readSheet(const QString &fileName, int index)
{
    Archive archive(fileName);
    auto found = sheetRef(archive, fileName, index);
    if (!found.ok())
        return fail(found);
    const SheetRef ref = found.value();
    const auto bytes = archive.read(ref.target);
    if (!bytes)
        return fail(notWorkbookText(fileName));
    const QStringList strings = sharedStrings(archive);
    const QStringList styles = styleFormats(archive);

    XlsxSheet sheet;
    sheet.name = ref.name;
    QXmlStreamReader reader(*bytes);
    int row = -1;
    int column = -1;
    QString type;
    QString style;
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement())
            continue;
        if (reader.name() == QLatin1String("c")) {
            const auto attributes = reader.attributes();
            if (!cellPosition(attributes.value(QLatin1String("r")), row, column))
                return fail(notWorkbookText(fileName));
            type = attributes.value(QLatin1String("t")).toString();
            style = attributes.value(QLatin1String("s")).toString();
            put(sheet.rows, row, column, QString());
            put(sheet.formats, row, column, styles.value(style.toInt()));
        } else if (reader.name() == QLatin1String("v") && row >= 0) {
            const QString value = reader.readElementText();
            if (type == QLatin1String("s"))
                put(sheet.rows, row, column, strings.value(value.toInt()));
            else
                put(sheet.rows, row, column, value);
        } else if (reader.name() == QLatin1String("t") && row >= 0 &&
                   type == QLatin1String("inlineStr")) {
            put(sheet.rows, row, column, sheet.cell(row, column) + reader.readElementText());
        }
    }
    if (reader.hasError())
        return fail(notWorkbookText(fileName));
    return sheet;
}
