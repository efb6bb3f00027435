/*
 * Opens a zip archive read-only with libzip and reads one entry as a stream of chunks, counting
 * the unpacked bytes as they arrive instead of trusting the sizes the directory gives. ZipArchive
 * owns the zip_t handle and discards it on destruction. ZipEntryStream works on that handle, so
 * the archive must outlive any stream opened on it. readWholeEntry gathers a stream's chunks into
 * one array for the small parts.
 */
#include "core/xlsx/zipentry.h"

#include <QFile>

#include <optional>

ZipArchive::ZipArchive(const QString &fileName)
{
    int error = 0;
    // A failed open leaves m_zip null, so isOpen() is false and locate() returns -1.
    m_zip = zip_open(QFile::encodeName(fileName).constData(), ZIP_RDONLY, &error);
}

ZipArchive::~ZipArchive()
{
    if (m_zip)
        zip_discard(m_zip);
}

qint64 ZipArchive::locate(const QString &name) const
{
    if (!m_zip)
        return -1;
    // With flags 0 the name must match exactly; libzip gives -1 for a name it does not find.
    return zip_name_locate(m_zip, name.toUtf8().constData(), 0);
}

ZipEntryStream::ZipEntryStream(const ZipArchive &archive, qint64 index, qint64 limit)
    : m_limit(limit)
{
    // An index of -1 from locate() ends here; m_file stays null, so isOpen() is false.
    if (!archive.isOpen() || index < 0) {
        m_error = QStringLiteral("the part is missing");
        return;
    }
    zip_stat_t stat;
    zip_stat_init(&stat);
    // The packed size is kept only when libzip reports it; otherwise m_packed stays 0 and the
    // ratio check divides by 1. Capping at 2^62 keeps the conversion to qint64 from going
    // negative.
    if (zip_stat_index(archive.handle(), zip_uint64_t(index), 0, &stat) == 0 &&
        (stat.valid & ZIP_STAT_COMP_SIZE))
        m_packed = qint64(qMin<zip_uint64_t>(stat.comp_size, zip_uint64_t(1) << 62));
    m_file = zip_fopen_index(archive.handle(), zip_uint64_t(index), 0);
    if (!m_file)
        m_error = QString::fromUtf8(zip_strerror(archive.handle()));
}

ZipEntryStream::~ZipEntryStream()
{
    if (m_file)
        zip_fclose(m_file);
}

qint64 ZipEntryStream::read(char *data, qint64 size)
{
    if (!m_file || failed())
        return -1;
    const zip_int64_t got = zip_fread(m_file, data, zip_uint64_t(size));
    if (got < 0) {
        m_error = QString::fromUtf8(zip_file_strerror(m_file));
        return -1;
    }
    m_expanded += got;
    // With a packed size of 50,000 bytes, reaching 67,108,865 unpacked bytes (64 MiB + 1) gives a
    // ratio of 1342, which is over 1000, so the part is refused. A set error makes every later
    // read return -1.
    if (m_expanded > m_limit ||
        (m_expanded > kRatioFrom && m_expanded / qMax<qint64>(m_packed, 1) > kMaxRatio)) {
        m_tooLarge = true;
        m_error = QStringLiteral("a part unpacks to more than a workbook can hold");
        return -1;
    }
    return got;
}

QByteArray ZipEntryStream::readChunk(qint64 size)
{
    QByteArray chunk(qsizetype(size), Qt::Uninitialized);
    const qint64 got = read(chunk.data(), size);
    // Both the end and a failure give an empty chunk; only failed() tells them apart.
    if (got <= 0)
        return {};
    chunk.truncate(qsizetype(got));
    return chunk;
}

std::optional<QByteArray> readWholeEntry(const ZipArchive &archive, const QString &name,
                                         qint64 limit, QString *error, bool *tooLarge)
{
    ZipEntryStream stream(archive, archive.locate(name), limit);
    QByteArray bytes;
    // An entry with no bytes ends the loop at once and comes back as an empty array, not nullopt.
    while (stream.isOpen()) {
        const QByteArray chunk = stream.readChunk();
        if (chunk.isEmpty())
            break;
        bytes.append(chunk);
    }
    if (!stream.isOpen() || stream.failed()) {
        if (error)
            *error = stream.error();
        if (tooLarge)
            *tooLarge = stream.tooLarge();
        return std::nullopt;
    }
    return bytes;
}
