#pragma once

// Hand-made BMP files for tests: any of 1, 4, 8, 24 or 32 bits per pixel, bottom-up or top-down,
// with header fields that can be set to odd values.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>
#include <stdexcept>
#include <string>
#include <vector>

#include "document/colour.h"

namespace tarvin::fixture {

using Bytes = std::vector<std::uint8_t>;
using ColourAt = std::function<Colour(int x, int y)>;

struct BmpOptions {
    int bitsPerPixel = 24;
    bool topDown = false;
    long long imageSize = -1;  // -1: the real size
};

inline void put16(Bytes& out, std::uint32_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

inline void put32(Bytes& out, std::uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

inline Bytes bmp(int width, int height, const ColourAt& colourAt, BmpOptions options = {})
{
    const int bpp = options.bitsPerPixel;
    std::vector<Colour> table;
    std::vector<std::vector<int>> indices(static_cast<std::size_t>(height), std::vector<int>(static_cast<std::size_t>(width)));
    if (bpp <= 8) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const Colour c = colourAt(x, y);
                std::size_t i = 0;
                while (i < table.size() && !(table[i] == c))
                    ++i;
                if (i == table.size())
                    table.push_back(c);
                indices[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = static_cast<int>(i);
            }
        if (table.size() > (1u << bpp))
            throw std::logic_error("too many colours for the depth");
        if (table.empty())
            table.push_back(Colour{});
    }
    const std::size_t rowBytes = ((static_cast<std::size_t>(width) * static_cast<std::size_t>(bpp) + 31) / 32) * 4;
    const std::size_t pixelBytes = rowBytes * static_cast<std::size_t>(height);
    const auto offset = static_cast<std::uint32_t>(54 + 4 * table.size());

    Bytes out{'B', 'M'};
    put32(out, static_cast<std::uint32_t>(offset + pixelBytes));
    put32(out, 0);
    put32(out, offset);
    put32(out, 40);
    put32(out, static_cast<std::uint32_t>(width));
    put32(out, static_cast<std::uint32_t>(options.topDown ? -height : height));
    put16(out, 1);
    put16(out, static_cast<std::uint32_t>(bpp));
    put32(out, 0);
    put32(out, static_cast<std::uint32_t>(options.imageSize < 0 ? static_cast<long long>(pixelBytes) : options.imageSize));
    put32(out, 2835);
    put32(out, 2835);
    put32(out, static_cast<std::uint32_t>(bpp <= 8 ? table.size() : 0));
    put32(out, 0);
    for (const Colour& c : table) {
        out.push_back(c.blue);
        out.push_back(c.green);
        out.push_back(c.red);
        out.push_back(0);
    }
    for (int row = 0; row < height; ++row) {
        const int y = options.topDown ? row : height - 1 - row;
        Bytes line(rowBytes, 0);
        for (int x = 0; x < width; ++x) {
            if (bpp <= 8) {
                const int index = indices[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
                const std::size_t bit = static_cast<std::size_t>(x) * static_cast<std::size_t>(bpp);
                line[bit / 8] |= static_cast<std::uint8_t>(index << (8 - bpp - static_cast<int>(bit % 8)));
            } else {
                const Colour c = colourAt(x, y);
                const std::size_t at = static_cast<std::size_t>(x) * static_cast<std::size_t>(bpp / 8);
                line[at] = c.blue;
                line[at + 1] = c.green;
                line[at + 2] = c.red;
            }
        }
        out.insert(out.end(), line.begin(), line.end());
    }
    return out;
}

inline void writeFile(const std::filesystem::path& path, const Bytes& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!file)
        throw std::runtime_error("cannot write fixture " + path.string());
}

inline Bytes readFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A folder of its own under the system's temporary folder, removed at the end.
class TempFolder {
public:
    TempFolder()
    {
        static int counter = 0;
        path_ = std::filesystem::temp_directory_path() /
                ("tarvin-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() { std::filesystem::remove_all(path_); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    // Writes a picture and gives its name.
    std::string picture(const std::string& name, int width, int height, const ColourAt& colourAt, BmpOptions options = {}) const
    {
        writeFile(path_ / name, bmp(width, height, colourAt, options));
        return file(name);
    }

private:
    std::filesystem::path path_;
};

}  // namespace tarvin::fixture
