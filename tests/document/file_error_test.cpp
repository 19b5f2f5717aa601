/*
 * Checks the two ways a FileError gets its text: from an errno through fromErrno, and from a cause
 * and a name given to the constructor. Both tests run tables of cases and compare the whole
 * message, so a change of wording shows up here. The second also calls shownName directly and then
 * checks that the message carries its result, while path() still gives the raw name.
 */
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
    // The expected text takes the system's own wording from strerror, so the cases do not depend
    // on how the C library phrases an error.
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
        // The errno is kept only for Cause::System, where no cause of its own describes the error:
        // EIO comes back as EIO, while ENOENT gives 0.
        EXPECT_EQ(e.systemError(), c.cause == Cause::System ? c.error : 0);
    }
}

// Names reach messages as they are when they can be shown, else quoted with each odd byte escaped, in a
// form a shell takes back.
TEST(FileError, NamesAreShownSafely)
{
    struct Case {
        std::string name;
        std::string shown;
    };
    // One bad byte quotes the whole name. A quote alone stays bare, but beside \xff it becomes \'
    // within $'...'. Valid UTF-8 passes unchanged, except for control characters such as \xc2\x9b;
    // overlong, surrogate and cut sequences are escaped byte by byte.
    const Case cases[] = {
        {"plain.sba", "plain.sba"},
        {"with blank and 'quote'.sba", "with blank and 'quote'.sba"},
        {"gr\xc3\xbcn \xe2\x82\xac \xf0\x9f\x8e\x9e.sba", "gr\xc3\xbcn \xe2\x82\xac \xf0\x9f\x8e\x9e.sba"},
        {"x\xfe.sba", "$'x\\xfe.sba'"},
        {"\x1b[31mred.sba", "$'\\e[31mred.sba'"},
        {"a\nb\tc\rd\x7f", "$'a\\nb\\tc\\rd\\x7f'"},
        {"c1 \xc2\x9b.sba", "$'c1 \\xc2\\x9b.sba'"},
        {"overlong \xc0\xaf", "$'overlong \\xc0\\xaf'"},
        {"surrogate \xed\xa0\x80", "$'surrogate \\xed\\xa0\\x80'"},
        {"cut \xe2\x82", "$'cut \\xe2\\x82'"},
        {"it's \xff\\", "$'it\\'s \\xff\\\\'"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shownName(c.name), c.shown);
        EXPECT_EQ(std::string(FileError(FileError::Cause::FileNotFound, c.name).what()), "File not found: " + c.shown);
        EXPECT_EQ(FileError(FileError::Cause::FileNotFound, c.name).path(), c.name) << "kept as given";
    }
}

}  // namespace
}  // namespace tarvin
