// Showing a frame and coding a picture, and their floors: copying a picture's bytes once.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "cases.h"
#include "coding/decoder.h"
#include "coding/encoder.h"
#include "fixtures.h"
#include "floor.h"

namespace tarvin::bench {

// Page alignment of both blocks leaves the offsets given to destination() and source() to decide
// how the two addresses lie against each other. The spare page gives a copy that starts at an
// offset room to end inside its block.
CopyBuffers::CopyBuffers()
    : destination_(static_cast<std::uint8_t*>(std::aligned_alloc(page, bytes + page))),
      source_(static_cast<std::uint8_t*>(std::aligned_alloc(page, bytes + page)))
{
    if (destination_ == nullptr || source_ == nullptr)
        throw std::bad_alloc();
    // Both blocks are written in full before any timing, so their pages are already mapped and the
    // first timed copies don't pay for page faults.
    std::memset(destination_, 0, bytes + page);
    for (std::size_t i = 0; i < bytes + page; ++i)
        source_[i] = static_cast<std::uint8_t>(i * 7);
}

CopyBuffers::~CopyBuffers()
{
    std::free(destination_);
    std::free(source_);
}

namespace {

void copyFrame(benchmark::State& state, std::size_t destinationOffset, std::size_t sourceOffset,
               std::size_t bytes = CopyBuffers::bytes)
{
    CopyBuffers buffers;
    std::uint8_t* to = buffers.destination(destinationOffset);
    const std::uint8_t* from = buffers.source(sourceOffset);
    for (auto _ : state) {
        std::memcpy(to, from, bytes);
        // DoNotOptimize lets the pointer escape and ClobberMemory makes the compiler assume its
        // bytes are read; without them it could drop copies whose result nothing uses.
        benchmark::DoNotOptimize(to);
        benchmark::ClobberMemory();
    }
    // Widened before multiplying: at 64 KiB a copy, 65536 iterations already make 4 GiB, past 32
    // bits.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes));
}

// The floors of the targets: memcpy of one picture's bytes.
void floorCopy(benchmark::State& state, std::size_t bytes)
{
    copyFrame(state, floorDestinationOffset, floorSourceOffset, bytes);
}

// The same copy where destination - source = 16 (mod 4096): shown, never used as the floor.
void trapCopy(benchmark::State& state)
{
    // A load 16 bytes into the source shares its low 12 address bits with the store just made at
    // the destination's start, which many x86 processors take for a possible dependency and delay.
    copyFrame(state, 16, 0);
}

// Showing a frame as the window gets it: a new picture of the mode, the frame decoded into it.
void showFrame(benchmark::State& state, Kind kind, ColourMode mode)
{
    const FrameCode frame = codeFrame(benchPicture(kind), mode);
    for (auto _ : state) {
        Picture picture = framePicture(mode, frameSide, frameSide, frame.palette);
        decodeFrameInto(frame.code, mode, frame.palette, picture);
        benchmark::DoNotOptimize(picture.bits().data());
        benchmark::ClobberMemory();
    }
    state.counters["code_bytes"] = static_cast<double>(frame.code.size());
}

// Coding a loaded Rgb32 picture; palette frames start each time from an empty colour table.
void codePicture(benchmark::State& state, Kind kind, ColourMode mode)
{
    const Picture picture = benchPicture(kind);
    std::size_t size = 0;
    for (auto _ : state) {
        std::vector<std::uint8_t> code;
        switch (mode) {
        case ColourMode::Colour8: code = encodeFrame8(picture); break;
        case ColourMode::Colour16: code = encodeFrame16(picture); break;
        case ColourMode::Palette: {
            std::vector<Colour> palette;
            code = encodeFramePalette(picture, palette);
            benchmark::DoNotOptimize(palette.data());
            break;
        }
        }
        size = code.size();
        benchmark::DoNotOptimize(code.data());
        benchmark::ClobberMemory();
    }
    state.counters["code_bytes"] = static_cast<double>(size);
}

}  // namespace

void registerFloorSample(int sample)
{
    // The sample number keeps the names apart, as in floor/memcpy_16KiB/sample2, while the samples
    // of one floor share a prefix.
    const std::string suffix = "/sample" + std::to_string(sample);
    benchmark::RegisterBenchmark((floor16Name + suffix).c_str(),
                                 [](benchmark::State& state) { floorCopy(state, 128 * 128); });
    benchmark::RegisterBenchmark((floor64Name + suffix).c_str(),
                                 [](benchmark::State& state) { floorCopy(state, 128 * 128 * 4); });
}

void registerTrapCase()
{
    benchmark::RegisterBenchmark("trap/memcpy_64KiB_dst-src=16", trapCopy);
}

void registerShowCases()
{
    for (ColourMode mode : {ColourMode::Colour8, ColourMode::Colour16, ColourMode::Palette})
        for (Kind kind : allKinds)
            benchmark::RegisterBenchmark((std::string("show/") + modeName(mode) + "/" + kindName(kind)).c_str(),
                                         [kind, mode](benchmark::State& state) { showFrame(state, kind, mode); });
}

void registerCodeCases()
{
    // mode and kind are captured by value because the case runs after these loops have ended.
    for (ColourMode mode : {ColourMode::Colour8, ColourMode::Colour16, ColourMode::Palette})
        for (Kind kind : allKinds)
            benchmark::RegisterBenchmark((std::string("code/") + modeName(mode) + "/" + kindName(kind)).c_str(),
                                         [kind, mode](benchmark::State& state) { codePicture(state, kind, mode); });
}

}  // namespace tarvin::bench
