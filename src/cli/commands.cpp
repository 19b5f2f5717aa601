#include "cli/commands.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <stdexcept>

#include "cli/console_host.h"
#include "document/animation.h"
#include "document/file_error.h"
#include "pictures/bitmap.h"
#include "pictures/export.h"
#include "pictures/import.h"
#include "sba/sba_file.h"

namespace tarvin::cli {
namespace {

namespace fs = std::filesystem;

// The tool's own refusals; the message names the file and the cause.
class Refusal : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

void note(const std::string& text)
{
    std::cerr << "tarvin-cli: " << text << '\n';
}

template <typename Body> int guarded(Body body)
{
    try {
        return body();
    } catch (const std::exception& e) {  // FileError, Refusal, and anything the libraries throw
        std::cout.flush();
        note(e.what());
        return exitFailed;
    }
}

struct Opened {
    Animation doc;
    bool loop = false;
};

// info needs the frames' sizes only.
enum class Need { Frames, Sizes };

Opened open(const std::string& file, Need need = Need::Frames)
{
    Opened opened;
    ReadListener listener;
    if (need == Need::Sizes)
        readAnimationSizes(opened.doc, file, listener);
    else
        readAnimation(opened.doc, file, listener);
    opened.loop = listener.loop();
    return opened;
}

std::string framesText(int count)
{
    return std::to_string(count) + (count == 1 ? " frame" : " frames");
}

void requireFrame(const Animation& doc, int number, const std::string& file)
{
    if (number > doc.frameCount())
        throw Refusal("No frame " + std::to_string(number) + " (the animation has " + framesText(doc.frameCount())
                      + "): " + file);
}

void requireFolder(const fs::path& folder, const std::string& forFile)
{
    std::error_code error;
    const fs::path where = folder.empty() ? fs::path(".") : folder;
    if (fs::is_directory(where, error))
        return;
    if (fs::exists(where, error))
        throw Refusal("Not a folder (" + folder.string() + "): " + forFile);
    throw Refusal("Folder not found (" + folder.string() + "): " + forFile);
}

// The writer's own refusals of an existing file, checked ahead.
void requireReplaceable(const std::string& name)
{
    struct stat info { };
    if (::stat(name.c_str(), &info) != 0)
        return;  // made anew
    if (S_ISDIR(info.st_mode))
        throw FileError::fromErrno(EISDIR, name);
    if (S_ISREG(info.st_mode) && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        throw FileError(FileError::Cause::AccessDenied, name);
}

// Checks that the animation can be written to out without touching any input on the way.
void checkOutput(const std::string& out, const std::vector<std::string>& pictures)
{
    requireFolder(fs::path(out).parent_path(), out);
    for (const std::string& picture : pictures) {
        std::error_code error;
        if (fs::equivalent(out, picture, error))
            throw Refusal("The output would replace one of its pictures: " + out);
    }
}

const char* modeName(const Animation& doc)
{
    switch (doc.colourMode()) {
    case ColourMode::Palette: return "palette";
    case ColourMode::Colour16: return "16bit";
    case ColourMode::Colour8: break;
    }
    return "8bit";
}

// After an import: exit 1 on a refusal (the window's box is already on stderr), else warn about colours
// that found no place in the table.
bool importAccepted(ImportStatus status, const ConsoleHost& host, const std::vector<std::string>& pictures,
                    const std::string& out)
{
    if (status == ImportStatus::Refused) {
        // The import stops at the first picture it cannot take; the ones before it were coded.
        const auto refused = static_cast<std::size_t>(host.framesAdded());
        if (refused < pictures.size()) {
            const PictureHeader header = probePicture(pictures[refused]);
            note("Picture refused (" + std::to_string(header.width) + "x" + std::to_string(header.height)
                 + "): " + pictures[refused]);
        }
        note("Nothing written: " + out);
        return false;
    }
    if (!host.paletteOverflow().empty())
        std::cerr << boxText(
            warningCaption,
            "Colors: " + host.paletteOverflow()
                + "\n\rThe colour table holds 256 colours; pixels of further colours use its first colour.")
                  << '\n';
    return true;
}

// The window's export of all frames, each name moved into the chosen folder.
class ExportToFolder : public ExportHost {
public:
    ExportToFolder(const Animation& doc, std::optional<std::string> folder) : doc_(doc), folder_(std::move(folder)) { }

    void showCurrentFrame() override { }
    void savePictureOnShow(const std::string& fileName) override
    {
        const std::string name = placed(fileName);
        saveCurrentFrame(doc_, name);
        std::cout << name << std::endl;  // flushed, so a later failure leaves a true list
    }
    std::string placed(const std::string& name) const
    {
        return folder_ ? (fs::path(*folder_) / fs::path(name).filename()).string() : name;
    }

private:
    const Animation& doc_;
    std::optional<std::string> folder_;
};

QJsonObject infoJson(const Animation& doc, bool loop)
{
    QJsonObject info;
    info["width"] = doc.frameWidth;
    info["height"] = doc.frameHeight;
    info["mode"] = modeName(doc);
    info["loop"] = loop;
    info["frames"] = doc.frameCount();
    info["total_size"] = static_cast<qint64>(doc.totalSize);
    QJsonArray sizes;
    for (const img& frame : doc.frames)
        sizes.append(static_cast<qint64>(frame.size));
    info["frame_sizes"] = sizes;
    if (doc.paletteMode) {
        info["colours"] = static_cast<qint64>(doc.palette.size());
        QJsonArray palette;
        for (const Colour& c : doc.palette)
            palette.append(QJsonArray{c.red, c.green, c.blue});
        info["palette"] = palette;
    }
    return info;
}

void printInfo(const std::string& file, const Animation& doc, bool loop)
{
    std::cout << file << '\n';
    std::cout << "  Size:        " << dimensionsLabel(doc.frameWidth, doc.frameHeight) << '\n';
    std::cout << "  Mode:        " << modeName(doc);
    if (doc.paletteMode)
        std::cout << ", " << doc.palette.size() << (doc.palette.size() == 1 ? " colour" : " colours");
    std::cout << '\n';
    std::cout << "  Loop:        " << (loop ? "on" : "off") << '\n';
    std::cout << "  Frames:      " << doc.frameCount() << '\n';
    std::cout << "  Total size:  " << doc.totalSize << " bytes\n";
    std::cout << "  Frame sizes:";
    for (const img& frame : doc.frames)
        std::cout << ' ' << frame.size;
    std::cout << " bytes\n";
    if (doc.paletteMode) {
        constexpr std::size_t perLine = 8;
        std::cout << "  Palette:";
        for (std::size_t k = 0; k < doc.palette.size(); ++k) {
            if (k > 0 && k % perLine == 0)
                std::cout << "\n          ";
            char entry[16];
            const Colour& c = doc.palette[k];
            std::snprintf(entry, sizeof entry, " #%02x%02x%02x", c.red, c.green, c.blue);
            std::cout << entry;
        }
        std::cout << '\n';
    }
}

}  // namespace

int infoCommand(const std::string& file, bool json)
{
    return guarded([&] {
        const Opened opened = open(file, Need::Sizes);
        if (json)
            std::cout << QJsonDocument(infoJson(opened.doc, opened.loop)).toJson(QJsonDocument::Compact).toStdString()
                      << '\n';
        else
            printInfo(file, opened.doc, opened.loop);
        return exitDone;
    });
}

int exportCommand(const std::string& file, std::optional<int> frame, const std::optional<std::string>& outDir)
{
    return guarded([&] {
        Opened opened = open(file);
        Animation& doc = opened.doc;
        if (frame)
            requireFrame(doc, *frame, file);
        ExportToFolder host(doc, outDir);
        const int first = frame ? *frame - 1 : 0;
        const int last = frame ? *frame - 1 : doc.lastFrame;
        // A picture that cannot be replaced is found before any is written.
        for (int k = first; k <= last; ++k) {
            const std::string name = host.placed(exportName(file, k));
            requireFolder(fs::path(name).parent_path(), name);
            requireReplaceable(name);
        }
        if (frame) {
            doc.currentFrame = static_cast<std::uint8_t>(*frame - 1);
            host.savePictureOnShow(exportName(file, *frame - 1));
        } else {
            exportFrames(doc, file, host);
        }
        return exitDone;
    });
}

int newCommand(Model model, bool loop, const std::string& out, const std::vector<std::string>& pictures)
{
    return guarded([&] {
        checkOutput(out, pictures);
        Animation doc;
        startNewAnimation(doc, model == Model::MC60);
        ConsoleHost host(std::cerr);
        if (!importAccepted(buildAnimation(doc, pictures, host), host, pictures, out))
            return exitFailed;
        writeAnimation(doc, out, loop);
        return exitDone;
    });
}

int addCommand(const std::string& file, int after, const std::optional<std::string>& out,
               const std::vector<std::string>& pictures)
{
    return guarded([&] {
        Opened opened = open(file);
        const std::string target = out.value_or(file);
        checkOutput(target, pictures);
        Animation& doc = opened.doc;
        requireFrame(doc, after, file);
        doc.currentFrame = static_cast<std::uint8_t>(after - 1);
        ConsoleHost host(std::cerr);
        if (!importAccepted(addFrames(doc, pictures, host), host, pictures, target))
            return exitFailed;
        if (host.framesAdded() == 0) {
            // The limit left no room: nothing was done, so nothing is written either.
            note("No frame added (the animation has " + framesText(doc.frameCount()) + ", the limit is "
                 + std::to_string(frameLimit(doc)) + "): " + file);
            return exitFailed;
        }
        writeAnimation(doc, target, opened.loop);
        return exitDone;
    });
}

int deleteCommand(const std::string& file, int frame, const std::optional<std::string>& out)
{
    return guarded([&] {
        Opened opened = open(file);
        const std::string target = out.value_or(file);
        checkOutput(target, {});
        Animation& doc = opened.doc;
        requireFrame(doc, frame, file);
        if (doc.frameCount() < 2)
            throw Refusal("Cannot delete the only frame: " + file);
        doc.currentFrame = static_cast<std::uint8_t>(frame - 1);
        doc.deleteCurrentFrame();
        writeAnimation(doc, target, opened.loop);
        return exitDone;
    });
}

int loopCommand(const std::string& file, bool loop, const std::optional<std::string>& out)
{
    return guarded([&] {
        const Opened opened = open(file);
        const std::string target = out.value_or(file);
        checkOutput(target, {});
        writeAnimation(opened.doc, target, loop);
        return exitDone;
    });
}

}  // namespace tarvin::cli
