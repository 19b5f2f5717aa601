#pragma once

// A folder of the test's own under the system's temporary folder, removed with everything in it at
// the end, and whole files written and read in one call.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace tarvin::support {

inline void writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!file)
        throw std::runtime_error("cannot write the fixture " + path.string());
}

// The file's bytes; none for a file that cannot be read.
inline std::vector<std::uint8_t> readFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tarvin-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot make a temporary folder from " + pattern);
        root_ = pattern;
    }
    ~TempFolder()
    {
        // Give back the write access a test took from a folder, so that everything can go.
        std::error_code ignored;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root_, ignored))
            if (entry.is_directory(ignored))
                std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                             std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(root_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& root() const { return root_; }
    // The full name of name in the folder.
    std::string path(const std::string& name) const { return (root_ / name).string(); }
    // Writes bytes to name in the folder and gives its full name.
    std::string write(const std::string& name, const std::vector<std::uint8_t>& bytes) const
    {
        writeFile(root_ / name, bytes);
        return path(name);
    }

private:
    std::filesystem::path root_;
};

}  // namespace tarvin::support
