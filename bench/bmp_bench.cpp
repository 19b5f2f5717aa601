// Writing one shown frame as a BMP file's bytes in memory: what the export does per frame before
// the file is written.

#include <benchmark/benchmark.h>

#include <string>

#include "cases.h"
#include "coding/decoder.h"
#include "fixtures.h"
#include "pictures/bitmap.h"

namespace tarvin::bench {
namespace {

void writeBmp(benchmark::State& state, ColourMode mode, Kind kind)
{
    const FrameCode frame = codeFrame(benchPicture(kind), mode);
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

}  // namespace

void registerBmpCases()
{
    for (ColourMode mode : {ColourMode::Colour8, ColourMode::Colour16, ColourMode::Palette})
        for (Kind kind : {Kind::Sprite, Kind::Photo})
            benchmark::RegisterBenchmark((std::string("bmp/bmpBytes_") + modeName(mode) + "_" + kindName(kind)).c_str(),
                                         [mode, kind](benchmark::State& state) { writeBmp(state, mode, kind); });
}

}  // namespace tarvin::bench
