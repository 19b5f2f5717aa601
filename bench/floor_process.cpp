// A process that links what tarvin-cli links (the C++ library and zlib, no Qt) and does nothing else:
// the floor of the start-up time and memory of the tool's commands.
//
//   floor_process                      nothing more
//   floor_process read FILE            also reads FILE whole into memory, as loop and delete do
//   floor_process write FILE BYTES     also replaces FILE with BYTES bytes as durably as the commands
//                                      do: a temporary beside it, fsync, rename, fsync of the folder

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

int writeDurably(const std::string& file, std::size_t bytes)
{
    const std::vector<char> data(bytes, 'x');
    const std::string temporary = file + ".floor-temporary";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, data.data(), data.size()) != static_cast<ssize_t>(data.size()) || ::fsync(fd) != 0
        || ::close(fd) != 0 || ::rename(temporary.c_str(), file.c_str()) != 0)
        return 1;
    const std::string::size_type slash = file.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : file.substr(0, slash);
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0 || ::fsync(dir) != 0)
        return 1;
    return ::close(dir) == 0 ? 0 : 1;
}

// The file in memory, every page touched: the least a command that reads a whole animation holds.
int readWhole(const char* file)
{
    const int fd = ::open(file, O_RDONLY | O_CLOEXEC);
    struct stat st { };
    if (fd < 0 || ::fstat(fd, &st) != 0)
        return 1;
    std::vector<char> data(static_cast<std::size_t>(st.st_size));
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t got = ::read(fd, data.data() + done, data.size() - done);
        if (got <= 0)
            return 1;
        done += static_cast<std::size_t>(got);
    }
    return ::close(fd) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "write") == 0)
        return writeDurably(argv[2], static_cast<std::size_t>(std::strtoull(argv[3], nullptr, 10)));
    if (argc == 3 && std::strcmp(argv[1], "read") == 0)
        return readWhole(argv[2]);
    // One call into each library, so that the linker keeps them.
    const std::string version = zlibVersion();
    return version.empty() ? 1 : 0;
}
