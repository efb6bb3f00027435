// libFuzzer target: any bytes, as the stream the reader of old workbooks hands back.

#include "fuzz/streamchecks.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    streamchecks::checkStream(data, size);
    return 0;
}
