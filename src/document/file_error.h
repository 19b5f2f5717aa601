#pragma once

#include <stdexcept>
#include <string>

namespace tarvin {

// A file or picture that cannot be opened, read or written. The message names the cause and the file.
class FileError : public std::runtime_error {
public:
    enum class Cause {
        FileNotFound,
        InvalidFileName,
        TooManyOpenFiles,
        AccessDenied,
        ReadBeyondEnd,
        DiskFull,
        NoFrames,
        TooManyRecords,
        CannotStore,  // the document breaks a limit of the file format
        BadPicture,
        System,  // any other errno, kept in systemError()
    };

    FileError(Cause cause, std::string path, std::string detail = {}, int systemError = 0);

    Cause cause() const { return cause_; }
    const std::string& path() const { return path_; }
    int systemError() const { return systemError_; }

    // The cause for an errno value from open, read, write or close.
    static FileError fromErrno(int error, std::string path);

private:
    Cause cause_;
    std::string path_;
    int systemError_;
};

}  // namespace tarvin
