#pragma once

// What the tests of saves share: bytes that differ everywhere, the error an action raised, and a folder
// that tells which temporary files a save left behind and whether a file was left as it was.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "document/file_error.h"
#include "support/child_process.h"
#include "support/temp_folder.h"

namespace tarvin::support {

// Bytes that differ from frame to frame and within a frame.
inline std::vector<std::uint8_t> pattern(std::size_t size, unsigned seed)
{
    std::vector<std::uint8_t> out(size);
    for (std::size_t i = 0; i < size; ++i)
        out[i] = static_cast<std::uint8_t>((i * 7 + seed * 31 + i / 256) & 0xFF);
    return out;
}

template <typename Action> std::optional<FileError> fileErrorOf(Action action)
{
    try {
        action();
    } catch (const FileError& error) {
        return error;
    }
    return std::nullopt;
}

inline bool mentions(const FileError& error, const std::string& text)
{
    return std::string(error.what()).find(text) != std::string::npos;
}

// Outcomes of a check run in a child process, as its exit status.
enum ChildResult { asExpected = 0, noError = 1, otherCause = 2, otherMessage = 3 };

// Whether action fails with cause and a message naming text and file.
inline int expectFileError(const std::function<void()>& action, FileError::Cause cause, const std::string& text,
                           const std::string& file)
{
    const auto error = fileErrorOf(action);
    if (!error)
        return noError;
    if (error->cause() != cause)
        return otherCause;
    return mentions(*error, text) && mentions(*error, file) ? asExpected : otherMessage;
}

// The same as the unprivileged user, in a child process: cannotDropPrivileges when it cannot become it.
inline int expectFileErrorUnprivileged(const std::function<void()>& action, FileError::Cause cause,
                                       const std::string& text, const std::string& file)
{
    return runUnprivileged([&] { return expectFileError(action, cause, text, file); });
}

class SaveFolderTest : public ::testing::Test {
protected:
    using Bytes = std::vector<std::uint8_t>;

    std::string path(const std::string& name) const { return folder_.path(name); }
    std::string store(const std::string& name, const Bytes& bytes) const { return folder_.write(name, bytes); }
    static Bytes load(const std::string& file) { return readFile(file); }

    // Temporary files a save left anywhere under the folder (".NAME.tarvin-XXXXXX").
    std::vector<std::string> leftovers() const
    {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_))
            if (entry.path().filename().string().find(".tarvin-") != std::string::npos)
                found.push_back(entry.path().string());
        return found;
    }

    // The old file, byte for byte, and no temporary file left behind.
    void expectUntouched(const std::string& file, const Bytes& old, const std::string& what) const
    {
        namespace fs = std::filesystem;
        const fs::perms mode = fs::status(file).permissions();
        fs::permissions(file, fs::perms::owner_read, fs::perm_options::add);
        EXPECT_EQ(load(file), old) << what;
        fs::permissions(file, mode);
        EXPECT_EQ(leftovers(), std::vector<std::string>{}) << what;
    }

    // Lets the unprivileged user reach the folder.
    void openFolderToAll() const
    {
        namespace fs = std::filesystem;
        fs::permissions(dir_, fs::perms::all & ~(fs::perms::group_write | fs::perms::others_write));
    }

    TempFolder folder_;
    const std::filesystem::path& dir_ = folder_.root();
};

}  // namespace tarvin::support
