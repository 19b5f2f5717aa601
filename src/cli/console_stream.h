#pragma once

// The tool's lines on stdout and stderr, through C's streams. The C++ streams are not used: setting them
// up (std::cout and its kin, the classic locale and its facets) took longer than all of info's work on
// a whole file. Buffered as std::cout and std::cerr were, which write through these same C streams.

#include <concepts>
#include <cstdio>
#include <string>
#include <string_view>

namespace tarvin::cli {

class ConsoleStream {
public:
    explicit ConsoleStream(std::FILE* file) : file_(file) { }

    ConsoleStream& operator<<(std::string_view text)
    {
        std::fwrite(text.data(), 1, text.size(), file_);
        return *this;
    }
    ConsoleStream& operator<<(const char* text) { return *this << std::string_view(text); }
    ConsoleStream& operator<<(const std::string& text) { return *this << std::string_view(text); }
    ConsoleStream& operator<<(char c)
    {
        std::fputc(static_cast<unsigned char>(c), file_);
        return *this;
    }
    // Numbers in decimal; a bool is no number here.
    template <std::integral Number>
    requires(!std::same_as<Number, char> && !std::same_as<Number, bool>) ConsoleStream& operator<<(Number value)
    {
        return *this << std::to_string(value);
    }

    // Whether everything written so far reached the file (a full disk or a closed pipe is false).
    bool flush() { return std::fflush(file_) == 0 && std::ferror(file_) == 0; }

private:
    std::FILE* file_;
};

inline ConsoleStream& standardOutput()
{
    static ConsoleStream stream(stdout);
    return stream;
}

inline ConsoleStream& standardError()
{
    static ConsoleStream stream(stderr);
    return stream;
}

}  // namespace tarvin::cli
