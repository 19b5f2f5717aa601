#include <dlfcn.h>

#include <cstring>
#include <filesystem>
#include <mutex>

#include "readers/video_module.h"

namespace tarvin::readers {
namespace {

namespace fs = std::filesystem;

bool at(const std::uint8_t* head, std::size_t size, std::size_t offset, const char* text, std::size_t length)
{
    return size >= offset + length && std::memcmp(head + offset, text, length) == 0;
}

// Beside the program in the build folder; at the fixed place relative to it once installed. Never a
// search path, nor the current folder.
OpenVideoFunction loadModule(std::string& why)
{
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (error) {
        why = "the program's own folder is unknown";
        return nullptr;
    }
    const fs::path folder = self.parent_path();
    for (const fs::path& place :
         {folder / TARVIN_VIDEO_MODULE, (folder / TARVIN_VIDEO_MODULE_DIR / TARVIN_VIDEO_MODULE).lexically_normal()}) {
        if (!fs::exists(place, error))
            continue;
        // Kept loaded until exit: the readers' code lives in it.
        void* handle = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            const char* text = dlerror();
            why = "cannot load " + place.string() + ": " + (text != nullptr ? text : "unknown error");
            return nullptr;
        }
        if (void* entry = dlsym(handle, openVideoSymbol))
            return reinterpret_cast<OpenVideoFunction>(entry);
        why = place.string() + " is not the video module";
        return nullptr;
    }
    why = "the video module " TARVIN_VIDEO_MODULE " is not installed";
    return nullptr;
}

}  // namespace

bool looksLikeVideo(const std::uint8_t* head, std::size_t size)
{
    return at(head, size, 4, "ftyp", 4)                                       // MP4, MOV, 3GP
           || at(head, size, 0, "\x1a\x45\xdf\xa3", 4)                        // Matroska, WebM
           || (at(head, size, 0, "RIFF", 4) && at(head, size, 8, "AVI ", 4))  // AVI
           || at(head, size, 0, "FLV", 3) || at(head, size, 0, "OggS", 4)     // FLV, Ogg
           || at(head, size, 0, "\x00\x00\x01\xba", 4)                        // MPEG program stream
           || at(head, size, 0, "\x30\x26\xb2\x75\x8e\x66\xcf\x11", 8)        // ASF, WMV
           || (size >= 189 && head[0] == 0x47 && head[188] == 0x47);          // MPEG transport stream
}

std::unique_ptr<FrameReader> openVideo(std::unique_ptr<Bytes> bytes, const Limits& limits, Wanted wanted)
{
    static std::once_flag once;
    static OpenVideoFunction open = nullptr;
    static std::string why;
    std::call_once(once, [] { open = loadModule(why); });
    if (open == nullptr)
        throw ReadError("a video, and " + why);
    char error[256] = {};
    FrameReader* reader = open(bytes.release(), &limits, wanted, error, sizeof error);
    if (reader == nullptr)
        throw ReadError(error);
    return std::unique_ptr<FrameReader>(reader);
}

}  // namespace tarvin::readers
