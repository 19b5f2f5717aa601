#include "document/file_error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace tarvin {
namespace {

using Cause = FileError::Cause;

struct ErrnoCase {
    int error;
    Cause cause;
    std::string message;  // for the file "x.sba"
};

// Every errno the mapping knows, and one it does not.
TEST(FileError, EachErrnoGivesItsCauseAndText)
{
    const auto invalid = [](int error) {
        return "Invalid file name (" + std::string(std::strerror(error)) + "): x.sba";
    };
    const ErrnoCase cases[] = {
        {ENOENT, Cause::FileNotFound, "File not found: x.sba"},
        {ENAMETOOLONG, Cause::InvalidFileName, invalid(ENAMETOOLONG)},
        {EINVAL, Cause::InvalidFileName, invalid(EINVAL)},
        {EISDIR, Cause::InvalidFileName, invalid(EISDIR)},
        {ENOTDIR, Cause::InvalidFileName, invalid(ENOTDIR)},
        {EMFILE, Cause::TooManyOpenFiles, "Too many open files: x.sba"},
        {ENFILE, Cause::TooManyOpenFiles, "Too many open files: x.sba"},
        {EACCES, Cause::AccessDenied, "Access denied: x.sba"},
        {EPERM, Cause::AccessDenied, "Access denied: x.sba"},
        {EROFS, Cause::AccessDenied, "Access denied: x.sba"},
        {ENOSPC, Cause::DiskFull, "Disk full: x.sba"},
        {EDQUOT, Cause::DiskFull, "Disk full: x.sba"},
        {EIO, Cause::System, "I/O error " + std::to_string(EIO) + " (" + std::strerror(EIO) + "): x.sba"},
    };
    for (const ErrnoCase& c : cases) {
        SCOPED_TRACE(std::strerror(c.error));
        const FileError e = FileError::fromErrno(c.error, "x.sba");
        EXPECT_EQ(e.cause(), c.cause);
        EXPECT_EQ(std::string(e.what()), c.message);
        EXPECT_EQ(e.path(), "x.sba");
        EXPECT_EQ(e.systemError(), c.cause == Cause::System ? c.error : 0);
    }
}

}  // namespace
}  // namespace tarvin
