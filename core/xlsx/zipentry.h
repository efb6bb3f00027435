#pragma once

// Reading the parts of a zip archive (an .xlsx workbook) as streams: a part is read a chunk at a
// time and never trusted for its size, since the archive's directory may claim anything. What a
// part may expand to is bounded, so a small file that unpacks to gigabytes is refused early.

#include <QByteArray>
#include <QString>

#include <zip.h>

class ZipArchive
{
public:
    explicit ZipArchive(const QString &fileName);
    ~ZipArchive();
    ZipArchive(const ZipArchive &) = delete;
    ZipArchive &operator=(const ZipArchive &) = delete;

    bool isOpen() const { return m_zip != nullptr; }
    zip_t *handle() const { return m_zip; }
    // The index of the entry, -1 when missing.
    qint64 locate(const QString &name) const;

private:
    zip_t *m_zip = nullptr;
};

class ZipEntryStream
{
public:
    // The most any part may expand to: a sheet of the largest size a spreadsheet holds stays far
    // below it.
    static constexpr qint64 kMaxExpanded = qint64(4) << 30;
    // Past this many bytes, a part that expands to more than this many times its packed size
    // is a zip bomb rather than a sheet: real sheets pack by well under a hundred.
    static constexpr qint64 kRatioFrom = qint64(64) << 20;
    static constexpr qint64 kMaxRatio = 1000;

    ZipEntryStream(const ZipArchive &archive, qint64 index, qint64 limit = kMaxExpanded);
    ~ZipEntryStream();
    ZipEntryStream(const ZipEntryStream &) = delete;
    ZipEntryStream &operator=(const ZipEntryStream &) = delete;

    bool isOpen() const { return m_file != nullptr; }
    // Up to `size` bytes into `data`; 0 at the end, -1 on a failure (see error()).
    qint64 read(char *data, qint64 size);
    // The next chunk; empty at the end or on a failure.
    QByteArray readChunk(qint64 size = 1 << 16);
    bool failed() const { return !m_error.isEmpty(); }
    bool tooLarge() const { return m_tooLarge; }
    QString error() const { return m_error; }

private:
    zip_file_t *m_file = nullptr;
    qint64 m_limit = 0;
    qint64 m_packed = 0;
    qint64 m_expanded = 0;
    bool m_tooLarge = false;
    QString m_error;
};

// The whole of a small part (the workbook's directory, its relations, its styles); nullopt when
// missing, unreadable or larger than `limit`, with the reason in `error`.
std::optional<QByteArray> readWholeEntry(const ZipArchive &archive, const QString &name,
                                         qint64 limit, QString *error = nullptr,
                                         bool *tooLarge = nullptr);
