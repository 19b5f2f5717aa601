#include "document/file_error.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

namespace tarvin {
namespace {

std::string causeText(FileError::Cause cause, int systemError)
{
    using C = FileError::Cause;
    switch (cause) {
    case C::FileNotFound: return "File not found";
    case C::InvalidFileName: return "Invalid file name";
    case C::TooManyOpenFiles: return "Too many open files";
    case C::AccessDenied: return "Access denied";
    case C::ReadBeyondEnd: return "Read beyond end of file";
    case C::DiskFull: return "Disk full";
    case C::NoFrames: return "No frame in the file";
    case C::TooManyRecords: return "Too many records (more than 256)";
    case C::CannotStore: return "Cannot store the animation";
    case C::BadPicture: return "Not a readable BMP picture";
    case C::NotRegularFile: return "Not a regular file";
    case C::TimedOut: return "Timed out waiting for data";
    case C::InUse: return "In use by another program";
    case C::NotAnAnimation: return "Not an animation";
    case C::System: break;
    }
    return "I/O error " + std::to_string(systemError) + " (" + std::strerror(systemError) + ")";
}

// With a detail the order is cause, detail, name: EISDIR on /tmp gives "Invalid file name (Is a
// directory): /tmp" in the C locale.
std::string messageFor(FileError::Cause cause, const std::string& path, const std::string& detail, int systemError)
{
    std::string text = causeText(cause, systemError);
    if (!detail.empty())
        text += " (" + detail + ")";
    return text + ": " + shownName(path);
}

std::string escaped(unsigned char byte);

}  // namespace

// Reads the first byte unconditionally, so bytes must not be empty.
std::size_t utf8SequenceLength(std::string_view bytes)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    char32_t point = 0;
    // C0 and C1 are left out because they could only start overlong forms of ASCII.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        point = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        point = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        point = lead & 0x07u;
    } else {
        return 0;
    }
    if (bytes.size() < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
        point = (point << 6) | (byte(i) & 0x3Fu);
    }
    // Rejects overlong forms, surrogates and values past U+10FFFF. E0 80 AF decodes to 0x2F, below
    // the 0x800 that three bytes must reach, so it gives 0.
    const char32_t smallest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (point < smallest || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
        return 0;
    return length;
}

namespace {

std::string escaped(unsigned char byte)
{
    switch (byte) {
    case '\a': return "\\a";
    case '\b': return "\\b";
    case '\t': return "\\t";
    case '\n': return "\\n";
    case '\v': return "\\v";
    case '\f': return "\\f";
    case '\r': return "\\r";
    case 0x1B: return "\\e";
    default: break;
    }
    constexpr const char* digits = "0123456789abcdef";
    // Both hex digits are written even for small values, so a hex digit that follows in the name
    // is not read as part of the escape.
    return std::string{'\\', 'x', digits[byte >> 4], digits[byte & 15]};
}

}  // namespace

std::string shownName(const std::string& name)
{
    std::string shown;
    bool quoted = false;
    for (std::size_t i = 0; i < name.size();) {
        const std::string_view rest = std::string_view(name).substr(i);
        const std::size_t length = utf8SequenceLength(rest);
        const auto lead = static_cast<unsigned char>(name[i]);
        // C0 controls and DEL, and the C1 controls U+0080..U+009F (C2 80..C2 9F).
        const bool control = length == 1
                                 ? (lead < 0x20 || lead == 0x7F)
                                 : length == 2 && lead == 0xC2 && static_cast<unsigned char>(name[i + 1]) < 0xA0;
        // An invalid byte has length 0 but still advances by one, which keeps the loop moving and
        // lets decoding resume at the next byte.
        if (length == 0 || control) {
            quoted = true;
            for (std::size_t k = 0; k < std::max<std::size_t>(length, 1); ++k)
                shown += escaped(static_cast<unsigned char>(name[i + k]));
            i += std::max<std::size_t>(length, 1);
            continue;
        }
        // Escaped even while no quoting is needed yet, since a later byte may require it; if none
        // does, shown is dropped and name is returned untouched.
        if (name[i] == '\\' || name[i] == '\'')
            shown += '\\';
        shown.append(name, i, length);
        i += length;
    }
    return quoted ? "$'" + shown + "'" : name;
}

// The base class is initialised before the members, so the message is built from path before it is
// moved into path_.
FileError::FileError(Cause cause, std::string path, std::string detail, int systemError)
    : std::runtime_error(messageFor(cause, path, detail, systemError)), cause_(cause), path_(std::move(path)),
      systemError_(systemError)
{ }

// Only the default case passes the number on; for the named causes systemError() stays 0.
FileError FileError::fromErrno(int error, std::string path)
{
    switch (error) {
    case ENOENT: return {Cause::FileNotFound, std::move(path)};
    case ENAMETOOLONG:
    case EINVAL:
    case EISDIR:
    case ENOTDIR: return {Cause::InvalidFileName, std::move(path), std::strerror(error)};
    case EMFILE:
    case ENFILE: return {Cause::TooManyOpenFiles, std::move(path)};
    case EACCES:
    case EPERM:
    case EROFS: return {Cause::AccessDenied, std::move(path)};
    case ENOSPC:
    case EDQUOT: return {Cause::DiskFull, std::move(path)};
    default: return {Cause::System, std::move(path), {}, error};
    }
}

}  // namespace tarvin
