// Writing one shown frame as a BMP file's bytes in memory: what the export does per frame before
// the file is written.

#include <benchmark/benchmark.h>

#include <string>

#include "coding/decoder.h"
#include "fixtures.h"
#include "pictures/bitmap.h"

namespace tarvin::bench {
namespace {

void writeBmp(benchmark::State& state, ColourMode mode)
{
    const CodedFrame frame = codeFrame(benchPicture(Kind::Sprite), mode);
    Picture picture = framePicture(mode, frameSide, frameSide, frame.palette);
    decodeFrameInto(frame.code, mode, frame.palette, picture);
    std::size_t size = 0;
    for (auto _ : state) {
        const std::vector<std::uint8_t> bytes = bmpBytes(picture, "bench.bmp");
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(size));
}

const int registered = [] {
    for (ColourMode mode : {ColourMode::Colour8, ColourMode::Colour16, ColourMode::Palette})
        benchmark::RegisterBenchmark((std::string("bmp/bmpBytes_") + modeName(mode) + "_sprite").c_str(),
                                     [mode](benchmark::State& state) { writeBmp(state, mode); });
    return 0;
}();

}  // namespace
}  // namespace tarvin::bench
