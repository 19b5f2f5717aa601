// The GIF reader on any bytes.

#include "fuzz_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace tarvin;
    return fuzz::readAll(data, size, [](std::unique_ptr<readers::Bytes> bytes) {
        return readers::openGif(std::move(bytes), fuzz::fuzzLimits);
    });
}
