#pragma once

// What the import tests share.

#include "pictures/import.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "coding/colours.h"
#include "coding/decoder.h"
#include "coding/encoder.h"
#include "document/file_error.h"
#include "sba/sba_file.h"
#include "support/animation_builder.h"
#include "support/bmp_bytes.h"
#include "support/temp_folder.h"
#include "texts/messages.h"

namespace tarvin {
namespace import_test {

using support::BmpOptions;
using support::Bytes;
using support::TempFolder;

struct Message {
    std::string caption;
    std::string text;
    friend bool operator==(const Message&, const Message&) = default;
};

inline void PrintTo(const Message& m, std::ostream* os)
{
    *os << m.caption << " " << testing::PrintToString(m.text);
}

// What a frame looked like when the host was told of it.
struct Added {
    int currentFrame;
    int lastFrame;
    std::size_t frames;
    std::int32_t size;
    bool filled;  // data holds exactly size bytes
};

class RecordingHost : public ImportHost {
public:
    explicit RecordingHost(const Animation& doc) : doc_(doc) { }

    std::vector<Message> messages;
    std::vector<std::string> dimensions;
    std::vector<std::string> colours;
    std::vector<Added> added;

    void notice(const ImportNotice& notice) override
    {
        messages.push_back({noticeCaption(notice), noticeText(notice)});
    }
    void dimensionsText(const std::string& text) override { dimensions.push_back(text); }
    void coloursText(const std::string& text) override { colours.push_back(text); }
    // As the window words the colours label.
    void paletteChanged(PaletteChange change, std::size_t count) override
    {
        if (const std::optional<std::string> text = paletteLabel(change, count))
            colours.push_back(*text);
    }
    void frameAdded() override
    {
        const CodedFrame& frame = doc_.frames().at(doc_.currentFrame());
        added.push_back({doc_.currentFrame(), doc_.lastFrame(), doc_.frames().size(), frame.size,
                         frame.data.size() == static_cast<std::size_t>(frame.size)});
    }

private:
    const Animation& doc_;
};

inline const Message fullWarning{"Warning:",
                                 "Frame limit exceed:\n\rFor fullscreen animations there must be\n\rless than 9 "
                                 "frames.\n\rSome frame(s) was not added"};
inline const Message smallWarning{"Warning:",
                                  "Frame limit exceed:\n\rFor non-fullscreen animations\n\rthere must beless than "
                                  "6 frames.\n\rSome frame(s) was not added"};
inline const Message tooLarge{"Error:", "Wrong picture dimensions(WxH)!."};
inline const Message wrongSize{"Error:", "Wrong picture dimensions(WxH)! No frame was added."};

// A distinct, exactly codable colour per picture number.
inline Colour colourNumber(int k)
{
    return Colour{static_cast<std::uint8_t>(8 * (k + 1)), 64, static_cast<std::uint8_t>(255 - 8 * k)};
}

inline support::ColourAt plain(Colour c)
{
    return [c](int, int) { return c; };
}

// The top-left colour of a frame as decoded.
inline Colour firstPixel(const Animation& doc, const CodedFrame& frame)
{
    return decodeFrame(doc, frame.data).pixel(0, 0);
}

inline std::string picture(const TempFolder& folder, const std::string& name, int width, int height,
                           const support::ColourAt& colourAt, BmpOptions options = {})
{
    return folder.write(name, support::bmp(width, height, colourAt, options));
}

// Pictures numbered from first, each of one colour.
inline std::vector<std::string> numberedPictures(const TempFolder& folder, const std::string& prefix, int first,
                                                 int count, int width, int height, BmpOptions options = {})
{
    std::vector<std::string> names;
    for (int k = first; k < first + count; ++k)
        names.push_back(
            picture(folder, prefix + std::to_string(k) + ".bmp", width, height, plain(colourNumber(k)), options));
    return names;
}

inline Animation newDocument(bool mc60)
{
    // What an earlier animation left.
    Animation doc = support::AnimationBuilder()
                        .size(7, 9)
                        .frame(CodedFrame{})
                        .frame(CodedFrame{})
                        .frame(CodedFrame{})
                        .totalSize(777)
                        .build();
    startNewAnimation(doc, phoneFor(mc60));
    return doc;
}

}  // namespace import_test
}  // namespace tarvin
