#pragma once

// Animations made from their codes for the export tests, and the exports read back with Qt's own
// decoders (its BMP, GIF, WebP and PNG readers), not with ours.

#include <QImage>
#include <QImageReader>
#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "coding/colours.h"
#include "document/animation.h"
#include "support/animation_builder.h"

namespace tarvin::share_test {

// A pixel's code: an 8-bit code, a 16-bit code or a palette index, for frame k at x, y.
using CodeAt = std::function<std::uint16_t(int k, int x, int y)>;

// Literal runs only, so that every pixel's code stands in the frame as given.
inline std::vector<std::uint8_t> literalCode(const std::vector<std::uint16_t>& codes, bool wide)
{
    std::vector<std::uint8_t> out;
    for (std::size_t at = 0; at < codes.size(); at += 128) {
        const std::size_t n = std::min<std::size_t>(128, codes.size() - at);
        out.push_back(static_cast<std::uint8_t>(256 - n));
        for (std::size_t i = at; i < at + n; ++i) {
            out.push_back(static_cast<std::uint8_t>(codes[i]));
            if (wide)
                out.push_back(static_cast<std::uint8_t>(codes[i] >> 8));
        }
    }
    return out;
}

inline Animation animationOf(ColourMode mode, int width, int height, int frames, const CodeAt& code,
                             std::vector<Colour> palette = {})
{
    support::AnimationBuilder doc;
    doc.mode(mode).size(width, height).palette(std::move(palette));
    for (int k = 0; k < frames; ++k) {
        std::vector<std::uint16_t> codes;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                codes.push_back(code(k, x, y));
        doc.frame(literalCode(codes, mode == ColourMode::Colour16));
    }
    return doc.build();
}

// A 16-bit code of 5-bit levels (the marker bit left clear).
constexpr std::uint16_t code16(int red, int green, int blue)
{
    return static_cast<std::uint16_t>((red << 11) | (green << 6) | blue);
}

struct ReadBack {
    std::vector<QImage> frames;  // RGB32
    std::vector<int> delays;     // ms
    int loopCount = 0;
    QByteArray format;
    QString error;
};

// Every frame as the reader composes it, with its delay.
inline ReadBack readBack(const QString& file, const QByteArray& format = {})
{
    QImageReader::setAllocationLimit(0);
    QImageReader reader(file, format);
    ReadBack result;
    result.format = reader.format();
    result.loopCount = reader.loopCount();
    while (reader.canRead()) {
        const QImage image = reader.read();
        if (image.isNull()) {
            result.error = reader.errorString();
            break;
        }
        result.frames.push_back(image.convertToFormat(QImage::Format_RGB32));
        result.delays.push_back(reader.nextImageDelay());
        if (!reader.supportsAnimation())
            break;
    }
    return result;
}

// The first pixel where two pictures differ, or an empty text when they are the same.
inline std::string difference(const QImage& got, const QImage& expected)
{
    if (got.size() != expected.size())
        return "size " + std::to_string(got.width()) + "x" + std::to_string(got.height()) + " instead of "
               + std::to_string(expected.width()) + "x" + std::to_string(expected.height());
    for (int y = 0; y < got.height(); ++y)
        for (int x = 0; x < got.width(); ++x)
            if ((got.pixel(x, y) & 0xFFFFFF) != (expected.pixel(x, y) & 0xFFFFFF))
                return "pixel " + std::to_string(x) + "," + std::to_string(y) + ": "
                       + QString::number(got.pixel(x, y) & 0xFFFFFF, 16).toStdString() + " instead of "
                       + QString::number(expected.pixel(x, y) & 0xFFFFFF, 16).toStdString();
    return {};
}

}  // namespace tarvin::share_test
