#pragma once

// Today's pictures into an animation for the phones: sources fitted to the model's size, re-timed onto
// the player's pause, reduced to the coding's colours and coded by the frame encoder. The command-line
// tool and the window's dialog both use it: sources are loaded once (loadSources), and convert() can then
// run again for each change of the options, on a worker thread (it touches nothing shared), with progress
// and cancellation.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "coding/dither.h"
#include "convert/fit.h"
#include "convert/sources.h"
#include "document/animation.h"
#include "document/phone_model.h"

namespace tarvin::convert {

enum class Model { CF62, MC60 };
enum class Colours { Bits8, Bits16 };  // CF62's two codings

struct Options {
    Model model = Model::CF62;
    Colours colours = Colours::Bits16;
    std::optional<Size> size = std::nullopt;  // unset: the model's full size
    Fit fit = Fit::Cover;
    Colour background{0, 0, 0};
    Resample resample = Resample::Smooth;
    std::optional<Dither> dither = std::nullopt;  // unset: ordered for an animation, diffuse for a single frame
    bool allFrames = false;                       // up to what a file holds instead of the New commands' 9 or 6
    TimeChoice timing = {};                       // what is kept of a longer source (loadSources the same)
    std::optional<bool> loop = std::nullopt;      // unset: on when an animated source repeats
    // The BMP commands' convention: a near-green opaque pixel becomes transparent.
    bool greenIsTransparent = false;
};

// Options that cannot work (a size beyond the model's, or of no pixels).
class OptionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

const PhoneModel& phoneOf(Model model);
Size fullSize(Model model);
Size outputSize(const Options& options);
// The most frames the result may have: 9 at full size, else 6; with allFrames 256, or 255 with a palette
// (its record counts among the 256 a file holds).
std::size_t frameLimit(const Options& options);
// The most output frames that can come of any options: what loadSources needs to read for the dialog.
inline constexpr std::size_t mostFrames = 256;

struct OutputFrame {
    std::size_t source = 0;  // index into Sources::frames
    std::int32_t codedSize = 0;
    double psnr = 0;  // dB of the frame as the file shows it against the fitted source; infinity when equal
};

struct Result {
    Animation document;  // ready for writeAnimation
    bool loop = false;
    Size size;
    Dither dither = Dither::None;
    std::vector<OutputFrame> frames;
    // The palette's entries (MC60), or the number of distinct colours the frames use (CF62).
    int colours = 0;
    // What the user should know that is no fault: how much of the source's time was kept. It and the
    // frame limits' warnings and notes are worded from the fields below (texts/convert_messages.h).
    std::optional<KeptTime> kept;
    // The sources' timeline in output frames (one per pause; 0 when unknown), which the note on how much
    // of it was kept counts against.
    std::size_t timelineFrames = 0;
    // Frames past frameLimit were left out: with allFrames past what a file holds, else past the
    // phones' limit (the full-size one when the size is the model's).
    bool cut = false;
    std::size_t frameLimit = 0;
    bool allFrames = false;
    // The size is the model's: the phones' full-size limit holds, which allFrames may go past.
    bool fullSize = false;
};

// Throws OptionError, Cancelled, or std::invalid_argument for sources without frames.
Result convert(const Sources& sources, const Options& options, const Progress& progress = {});

// The PSNR of all frames together (from their mean squared error); infinity when every frame is exact.
double overallPsnr(const Result& result);

// The same conversion with each dither, for choosing one: dithering breaks the runs the frames are coded in,
// so the file grows as the quality does.
struct DitherFigures {
    Dither dither = Dither::None;
    std::size_t fileSize = 0;  // bytes of the file written
    double psnr = 0;           // overallPsnr
};
// chosen: the conversion with options as they are, whose figures are taken as they stand.
std::vector<DitherFigures> eachDither(const Sources& sources, const Options& options, const Result& chosen,
                                      const Progress& progress = {});

// The fitted source of each output frame, as the quality figures compare against (transparent pixels shown
// as transparencyColour): for previews and figures.
std::vector<Colour> fittedColours(const FittedFrame& frame);
FittedFrame fitSource(const SourceFrame& frame, const Options& options);
// A source picture fitted to the output size, as a picture that fitSource takes back unchanged (transparent
// pixels clear, the others opaque): for LoadOptions::shrink when the options are known.
ArgbPicture fittedPicture(ArgbView image, const Options& options);

// The colours of output frame k as the saved file shows them.
std::vector<Colour> shownColours(const Animation& document, std::size_t k);

}  // namespace tarvin::convert
