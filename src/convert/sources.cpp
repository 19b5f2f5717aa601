#include "convert/sources.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <cstdint>

#include "convert/timeline.h"
#include "document/file_error.h"

namespace tarvin::convert {
namespace {

[[noreturn]] void badPicture(const std::string& fileName, const QString& why)
{
    throw PictureError(fileName, why.toStdString());
}

// A reader for the file, refusing what cannot be a picture before anything is decoded.
void openReader(QImageReader& reader, const std::string& fileName)
{
    const QString name = QFile::decodeName(QByteArray::fromStdString(fileName));
    const QFileInfo info(name);
    if (!info.exists())
        throw FileError(FileError::Cause::FileNotFound, fileName);
    if (info.isDir())
        badPicture(fileName, QStringLiteral("a folder, not a picture"));
    if (!info.isReadable())
        throw FileError(FileError::Cause::AccessDenied, fileName);
    reader.setFileName(name);
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead())
        badPicture(fileName, reader.error() == QImageReader::UnsupportedFormatError
                                 ? QStringLiteral("not a picture that can be read")
                                 : reader.errorString());
}

}  // namespace

Sources loadSources(const std::vector<std::string>& fileNames, std::size_t maxFrames, const Progress& progress)
{
    Sources sources;
    std::size_t covered = 0;  // output frames that the inputs read so far fill
    for (std::size_t input = 0; input < fileNames.size(); ++input) {
        const std::string& fileName = fileNames[input];
        if (progress && !progress(double(input) / double(fileNames.size())))
            throw Cancelled();
        QImageReader reader;
        openReader(reader, fileName);
        SourceInput in;
        in.fileName = fileName;
        if (covered >= maxFrames) {
            in.complete = false;
            in.firstFrame = sources.frames.size();
            sources.inputs.push_back(in);
            continue;
        }
        const bool mayAnimate = reader.supportsAnimation();
        const int count = reader.imageCount();  // 0 when the reader cannot tell
        const std::size_t budget = maxFrames - covered;
        const bool bounded = budget < SIZE_MAX / framePauseMs;
        const std::int64_t needed = bounded ? static_cast<std::int64_t>(budget) * framePauseMs : 0;
        std::int64_t shownFor = 0;  // ms of this input read so far
        in.firstFrame = sources.frames.size();
        for (int number = 0;; ++number) {
            QImage image;
            if (!reader.read(&image)) {
                if (number == 0)
                    badPicture(fileName, reader.errorString());
                // A damaged frame after good ones: the frames before it stand, as viewers show them.
                break;
            }
            const int delay = shownDelay(reader.nextImageDelay());
            // Kept when an output instant (a multiple of the pause) falls while it is on show.
            const std::int64_t firstInstant = (shownFor + framePauseMs - 1) / framePauseMs * framePauseMs;
            if (firstInstant < shownFor + delay) {
                SourceFrame frame;
                frame.image = image.convertToFormat(QImage::Format_ARGB32);
                frame.input = input;
                frame.number = number;
                frame.delay = delay;
                sources.frames.push_back(std::move(frame));
            }
            in.delays.push_back(delay);
            shownFor += delay;
            if (!mayAnimate || !reader.canRead())
                break;
            in.animated = true;
            // The frames from here on start after the last output frame that will be shown.
            if (bounded && shownFor >= needed) {
                in.complete = false;
                break;
            }
            if (progress) {
                double done = bounded ? double(shownFor) / double(needed) : 0;
                if (count > 0)
                    done = std::max(done, double(number + 1) / count);
                if (!progress((double(input) + std::min(done, 1.0)) / double(fileNames.size())))
                    throw Cancelled();
            }
        }
        in.framesRead = static_cast<int>(in.delays.size());
        in.keptFrames = sources.frames.size() - in.firstFrame;
        if (in.framesRead == 1 && in.complete)
            in.animated = false;
        if (in.animated) {
            in.repeats = reader.loopCount() != 0;
            covered += retime(in.delays).size();
        } else {
            sources.frames.back().delay = 0;
            covered += 1;
        }
        sources.inputs.push_back(in);
    }
    if (progress && !progress(1.0))
        throw Cancelled();
    return sources;
}

}  // namespace tarvin::convert
