#include "readers/frame_reader.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "document/file_error.h"
#include "files/input_file.h"
#include "readers/video_module.h"

namespace tarvin::readers {
namespace {

class FileBytesSource : public Bytes {
public:
    FileBytesSource(std::unique_ptr<InputFile> file, const Limits& limits) : file_(std::move(file)), limits_(limits) { }
    std::uint64_t size() const override { return file_->size(); }
    std::size_t readAt(std::uint64_t offset, std::uint8_t* out, std::size_t count) override
    {
        if (offset >= file_->size())
            return 0;
        count = static_cast<std::size_t>(std::min<std::uint64_t>(count, file_->size() - offset));
        file_->readAt(offset, out, count);
        return count;
    }
    const std::vector<std::uint8_t>& all() override
    {
        if (whole_.empty() && file_->size() > 0) {
            if (file_->size() > limits_.maxFileBytes)
                throw ReadError("over " + std::to_string(limits_.maxFileBytes >> 20) + " MB");
            whole_.resize(static_cast<std::size_t>(file_->size()));
            file_->readAt(0, whole_.data(), whole_.size());
        }
        return whole_;
    }

private:
    std::unique_ptr<InputFile> file_;
    Limits limits_;
    std::vector<std::uint8_t> whole_;
};

class MemoryBytes : public Bytes {
public:
    explicit MemoryBytes(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) { }
    std::uint64_t size() const override { return bytes_.size(); }
    std::size_t readAt(std::uint64_t offset, std::uint8_t* out, std::size_t count) override
    {
        if (offset >= bytes_.size())
            return 0;
        count = std::min<std::size_t>(count, bytes_.size() - static_cast<std::size_t>(offset));
        std::memcpy(out, bytes_.data() + offset, count);
        return count;
    }
    const std::vector<std::uint8_t>& all() override { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};

bool startsWith(const std::array<std::uint8_t, 192>& head, std::size_t got, std::size_t at, const char* text)
{
    const std::size_t n = std::strlen(text);
    return got >= at + n && std::memcmp(head.data() + at, text, n) == 0;
}

}  // namespace

std::unique_ptr<Bytes> memoryBytes(std::vector<std::uint8_t> bytes)
{
    return std::make_unique<MemoryBytes>(std::move(bytes));
}

std::unique_ptr<Bytes> openBytes(const std::string& fileName, const Limits& limits, std::function<void()> onWait)
{
    auto file = std::make_unique<InputFile>(fileName == "-" ? std::string("/dev/stdin") : fileName);
    file->onWait(std::move(onWait));
    if (file->isRegular())
        return std::make_unique<FileBytesSource>(std::move(file), limits);
    // A pipe is read once, whole, so that the readers may go back in it.
    FileBytes whole = readFileBytes(*file, static_cast<std::size_t>(limits.maxFileBytes));
    if (whole.cut)
        throw ReadError("over " + std::to_string(limits.maxFileBytes >> 20) + " MB");
    return memoryBytes(std::move(whole.bytes));
}

std::unique_ptr<FrameReader> openFrameReader(std::unique_ptr<Bytes>& bytes, const Limits& limits, Wanted wanted)
{
    std::array<std::uint8_t, 192> head{};
    const std::size_t got = bytes->readAt(0, head.data(), head.size());
    if (startsWith(head, got, 0, "GIF87a") || startsWith(head, got, 0, "GIF89a"))
        return openGif(std::move(bytes), limits);
    if (startsWith(head, got, 0, "RIFF") && startsWith(head, got, 8, "WEBP"))
        return openWebp(std::move(bytes), limits);
    if (startsWith(head, got, 0, "\x89PNG\r\n\x1a\n"))
        return openPng(std::move(bytes), limits);
    if (got >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF)
        return openJpeg(std::move(bytes), limits, wanted);
    if (looksLikeVideo(head.data(), got))
        return openVideo(std::move(bytes), limits, wanted);
    return nullptr;
}

}  // namespace tarvin::readers
