// Writing and reading a file of 256 of the largest frames (16-bit, no two neighbours equal),
// in memory and through a file, and what a synchronised write of one picture-sized file costs.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "cases.h"
#include "files/write_file.h"
#include "fixtures.h"
#include "sba/sba_file.h"
#include "support/temp_folder.h"

namespace tarvin::bench {
namespace {

// Built on the first call and shared by the cases after it, which only read it. Each case calls
// this before its timing loop, so drawing and coding the frames is not timed.
const Animation& largestAnimation()
{
    static const Animation doc = benchAnimation(Kind::Literals, ColourMode::Colour16, maxFrames, true);
    return doc;
}

std::string scratchName(const char* name)
{
    // One folder serves the file cases, so each case needs a file name of its own.
    static const support::TempFolder folder;
    return folder.path(name);
}

void writeBytes(benchmark::State& state)
{
    const Animation& doc = largestAnimation();
    std::size_t size = 0;
    for (auto _ : state) {
        const std::vector<std::uint8_t> bytes = animationBytes(doc, true);
        // The document does not change between passes, so the last size holds for each of them in
        // the byte count below.
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(size));
}

void readBytes(benchmark::State& state)
{
    const std::vector<std::uint8_t> bytes = animationBytes(largestAnimation(), true);
    DocumentListener quiet;
    for (auto _ : state) {
        Animation doc;
        readAnimationFromBytes(doc, bytes, "bench.sba", quiet);
        benchmark::DoNotOptimize(doc.frames().data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
}

void writeFile(benchmark::State& state)
{
    const Animation& doc = largestAnimation();
    const std::string name = scratchName("write.sba");
    for (auto _ : state)
        writeAnimation(doc, name, true);
    // Removed only after the last pass: from the second pass on, the write meets a file already
    // there.
    std::remove(name.c_str());
}

void readFile(benchmark::State& state)
{
    const std::string name = scratchName("read.sba");
    writeAnimation(largestAnimation(), name, true);
    DocumentListener quiet;
    for (auto _ : state) {
        Animation doc;
        readAnimation(doc, name, quiet);
        benchmark::DoNotOptimize(doc.frames().data());
    }
    std::remove(name.c_str());
}

// One exported 32-bit frame is 54 + 65536 bytes: replaced through a temporary file and fsync...
void writePictureSynced(benchmark::State& state)
{
    const std::vector<std::uint8_t> bytes(54 + 65536, 0x5A);
    const std::string name = scratchName("synced.bmp");
    for (auto _ : state)
        writeFileAtomically(name, bytes);
    std::remove(name.c_str());
}

// ...against the same bytes written in place with no fsync.
void writePicturePlain(benchmark::State& state)
{
    const std::vector<std::uint8_t> bytes(54 + 65536, 0x5A);
    const std::string name = scratchName("plain.bmp");
    for (auto _ : state) {
        // O_TRUNC empties the file left by the pass before. Opening and closing are timed along
        // with the write.
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        // A short write counts as a failure too, as it would time fewer bytes than the case
        // claims.
        if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
            state.SkipWithError("cannot write the scratch file");
            if (fd >= 0)
                ::close(fd);
            // SkipWithError does not leave a range-based loop by itself, so the break is needed.
            break;
        }
        ::close(fd);
    }
    std::remove(name.c_str());
}

}  // namespace

// The cases that go through a file ask for wall time, since CPU time leaves out waiting on the
// disk; the reporter in main.cpp sees that request and picks the same clock. The two in-memory
// cases stay on CPU time.
void registerFileCases()
{
    benchmark::RegisterBenchmark("file/animationBytes_256x16bit", writeBytes)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("file/readAnimationFromBytes_256x16bit", readBytes)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("file/writeAnimation_tmp_256x16bit", writeFile)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("file/readAnimation_tmp_256x16bit", readFile)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("file/write_64KiB_atomic_fsync", writePictureSynced)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("file/write_64KiB_plain", writePicturePlain)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
}

}  // namespace tarvin::bench
