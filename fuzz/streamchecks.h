#pragma once

// What the stream fuzz target and its corpus replay check: any bytes, as the stream the reader of
// old workbooks hands back, fed in pieces of the sizes the first byte chooses; the decoder never
// reads out of its bytes, and the rows it gives are in order and within bounds. A broken
// property aborts.

#include "core/xlsx/xlsstream.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace streamchecks {

inline void checkStream(const uint8_t *data, size_t size)
{
    if (size < 1)
        return;
    const size_t piece = size_t(data[0] % 64) + 1;
    XlsStream::Decoder decoder;
    int lastRow = -1;
    for (size_t at = 1; at < size; at += piece) {
        const size_t length = std::min(piece, size - at);
        decoder.feed(QByteArrayView(reinterpret_cast<const char *>(data + at), qsizetype(length)));
        for (;;) {
            XlsxRow row;
            QString text;
            XlsStream::Failure failure{};
            const auto item = decoder.next(row, text, failure);
            if (item == XlsStream::Decoder::Item::More)
                break;
            if (item == XlsStream::Decoder::Item::Broken)
                return;
            if (item != XlsStream::Decoder::Item::Row)
                continue;
            if (row.number <= lastRow || row.number >= XlsxLimits::kRows)
                std::abort();
            int lastColumn = -1;
            for (const XlsxCell &cell : row.cells) {
                if (cell.column <= lastColumn || cell.column >= XlsxLimits::kColumns)
                    std::abort();
                lastColumn = cell.column;
            }
            lastRow = row.number;
        }
    }
}

} // namespace streamchecks
