// A batch of files written from several threads, all or nothing: names that exist already or are
// folders, writers that fail, pieces of any size. When a file fails, the error is the first one in order,
// every old file keeps its bytes, no new one appears and no temporary file stays; otherwise, once
// committed, every file holds its bytes.
//
// Input: file count - 1 (mod 24), threads (mod 9, 0 for as many as the processors allow), then one byte a
// file: 1 an old file is there, 2 with 1 a folder stands there instead, 4 its writer fails halfway, the
// high 5 bits its size in KiB; then bytes for the piece sizes, cycled.

#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "document/file_error.h"
#include "files/file_io.h"
#include "fuzz_check.h"

using namespace tarvin;
using fuzz::check;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

// A folder of its own for each input, removed once the input is done: a fuzzer may end without running
// any exit handler.
class Folder {
public:
    Folder()
    {
        const fs::path shm = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string name = (shm / "fuzz_file_batch.XXXXXX").string();
        if (::mkdtemp(name.data()) == nullptr)
            fuzz::fail("mkdtemp");
        path_ = name;
    }
    ~Folder()
    {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

Bytes contentOf(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeOld(const fs::path& file, std::size_t k)
{
    std::ofstream(file, std::ios::binary) << "old " << k;
}

Bytes newBytes(std::size_t k, std::size_t size)
{
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7 + k * 13);
    return bytes;
}

struct Plan {
    bool old = false, folder = false, fails = false;
    std::size_t size = 0;
};

bool anyTemporary(const fs::path& folder)
{
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().find(".tarvin-") != std::string::npos)
            return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::size_t count = data[0] % 24 + 1;
    const unsigned threads = data[1] % 9;
    std::vector<Plan> plans(count);
    for (std::size_t k = 0; k < count; ++k) {
        const std::uint8_t b = 2 + k < size ? data[2 + k] : 0;
        plans[k] = {(b & 1) != 0, (b & 3) == 3, (b & 4) != 0, static_cast<std::size_t>(b >> 3) * 1024 + k};
    }
    const std::size_t pieceStart = 2 + count;
    const auto pieceSize = [&](std::size_t i) -> std::size_t {
        return size > pieceStart ? std::size_t{data[pieceStart + i % (size - pieceStart)]} * 37 + 1 : 4096;
    };

    const Folder folder;
    std::vector<std::string> names;
    std::optional<std::size_t> firstFailure;
    for (std::size_t k = 0; k < count; ++k) {
        const fs::path file = folder.path() / ("f" + std::to_string(k) + ".bin");
        names.push_back(file.string());
        if (plans[k].folder)
            fs::create_directory(file);
        else if (plans[k].old)
            writeOld(file, k);
        if ((plans[k].folder || plans[k].fails) && !firstFailure)
            firstFailure = k;
    }

    const IndexedBytesWriterMaker makeWriter = [&] {
        return IndexedBytesWriter([&](std::size_t k, const BytesPut& put) {
            const Bytes bytes = newBytes(k, plans[k].size);
            std::size_t at = 0;
            for (std::size_t piece = 0; at < bytes.size(); ++piece) {
                const std::size_t n = std::min(pieceSize(k + piece), bytes.size() - at);
                if (plans[k].fails && at + n > bytes.size() / 2)
                    throw std::runtime_error("writer " + std::to_string(k));
                put(std::span<const std::uint8_t>(bytes).subspan(at, n));
                at += n;
            }
            if (plans[k].fails)
                throw std::runtime_error("writer " + std::to_string(k));
        });
    };

    std::optional<std::string> error;
    {
        FileBatch batch(Durability::Unsynced);
        try {
            batch.addAll(names, makeWriter, threads);
            batch.commit();
        } catch (const FileError& e) {
            error = e.path();
        } catch (const std::runtime_error& e) {
            error = e.what();
        }
    }
    check(!anyTemporary(folder.path()), "no temporary file stays");
    if (firstFailure) {
        check(error.has_value(), "a failure fails the batch");
        const std::string expected =
            plans[*firstFailure].folder ? names[*firstFailure] : "writer " + std::to_string(*firstFailure);
        check(*error == expected, "the error is the first file's, in order");
        for (std::size_t k = 0; k < count; ++k) {
            const fs::path file = names[k];
            if (plans[k].folder) {
                check(fs::is_directory(file), "a folder stays");
            } else if (plans[k].old) {
                const std::string text = "old " + std::to_string(k);
                check(contentOf(file) == Bytes(text.begin(), text.end()), "an old file keeps its bytes");
            } else {
                check(!fs::exists(file), "no new file appears");
            }
        }
        return 0;
    }
    check(!error.has_value(), "a batch without failures is written");
    for (std::size_t k = 0; k < count; ++k)
        check(contentOf(names[k]) == newBytes(k, plans[k].size), "every file holds its bytes");
    return 0;
}
