// Loads Qt Core and does nothing else: the floor of the start-up time and memory of the commands that
// need no pictures (info, loop, delete).
//
//   qt_floor_core                      nothing more
//   qt_floor_core write FILE BYTES     also replaces FILE with BYTES bytes as durably as the commands
//                                      do: a temporary beside it, fsync, rename, fsync of the folder

#include <QString>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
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

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "write") == 0)
        return writeDurably(argv[2], static_cast<std::size_t>(std::strtoull(argv[3], nullptr, 10)));
    // One call into the library, so that the linker keeps it.
    return QString::number(argc).isEmpty() ? 1 : 0;
}
