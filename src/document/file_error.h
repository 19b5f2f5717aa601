#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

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
        NotRegularFile,  // a pipe, device or socket that would make the program wait, or that cannot be replaced
        TimedOut,        // a pipe or device gave nothing for too long
        InUse,           // another program held the file's lock for too long
        NotAnAnimation,  // bytes that no animation could be, such as a picture renamed
        System,          // any other errno, kept in systemError()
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

// A file name as messages show it: as it is when it is valid UTF-8 free of control characters, else
// quoted as a shell would take it back, with each such byte escaped: $'x\xfe.sba', $'\e[31mred.sba'.
std::string shownName(const std::string& name);
// The length of the valid UTF-8 sequence that bytes starts with; 0 when it starts with none.
std::size_t utf8SequenceLength(std::string_view bytes);

}  // namespace tarvin
