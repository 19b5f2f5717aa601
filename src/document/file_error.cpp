#include "document/file_error.h"

#include <cerrno>
#include <cstring>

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
    case C::System: break;
    }
    return "I/O error " + std::to_string(systemError) + " (" + std::strerror(systemError) + ")";
}

std::string messageFor(FileError::Cause cause, const std::string& path, const std::string& detail, int systemError)
{
    std::string text = causeText(cause, systemError);
    if (!detail.empty())
        text += " (" + detail + ")";
    return text + ": " + path;
}

}  // namespace

FileError::FileError(Cause cause, std::string path, std::string detail, int systemError)
    : std::runtime_error(messageFor(cause, path, detail, systemError)), cause_(cause), path_(std::move(path)),
      systemError_(systemError)
{ }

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
