// The video reader on any bytes (the container probed as the module probes it).

#include "fuzz_reader.h"
#include "readers/video_module.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace tarvin;
    return fuzz::readAll(data, size, [](std::unique_ptr<readers::Bytes> bytes) {
        return readers::openVideoDirectly(std::move(bytes), fuzz::fuzzLimits, readers::Wanted{16, 16});
    });
}
