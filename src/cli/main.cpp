// tarvin-cli: shows, exports, builds and edits .sba animations from the command line, by the same
// rules as the window. Exit status: 0 done, 1 refused or failed (nothing written), 2 usage error.

#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/console_stream.h"
#include "cli/convert_module.h"
#include "cli/picture_module.h"
#include "cli/thumbnail_command.h"

namespace {

using namespace tarvin::cli;

// Every command: its help, its usage errors and its dispatch. A new command is one entry here and its
// function in a file of its own.
const Command commandTable[] = {
    {.name = "info",
     .synopsis = "FILE.sba [--json]",
     .description = "Prints the frame size, colour mode, loop flag, frame count, file size and\n"
                    "each frame's coded size (and the colour table of MC60 animations).",
     .example = "logo.sba --json",
     .options = {{.name = "json", .value = "", .help = "print one JSON object"}},
     .run = infoCommand},
    {.name = "export",
     .synopsis = "FILE.sba [--frame N] [--out-dir DIR] [--format F] [--scale N] [-o OUT] [--columns N]",
     .description = "Writes every frame (or frame N) as a BMP picture named FILE[k].bmp, beside\n"
                    "FILE.sba or inside DIR, and prints each name written. --format png writes\n"
                    "FILE[k].png instead (indexed for 8-bit and MC60 animations), gif and webp one\n"
                    "animation FILE.gif or FILE.webp (150 ms a frame, looping as the animation\n"
                    "does, the colours exact), sheet one picture FILE.png of all frames in a grid\n"
                    "and FILE.json with their places. --scale enlarges every pixel N times.",
     .example = "logo.sba --format gif --scale 4",
     .options = {{.name = "frame", .value = "N", .help = "only frame N (bmp, png)"},
                 {.name = "out-dir", .value = "DIR", .help = "write the pictures into DIR"},
                 {.name = "format", .value = "F", .help = "bmp (default), png, gif, webp or sheet"},
                 {.name = "scale", .value = "N", .help = "enlarge every pixel N times, 1 to 16"},
                 {.name = "o", .value = "OUT", .help = "the file to write (gif, webp, sheet)"},
                 {.name = "columns", .value = "N", .help = "frames per row of the sheet (default all)"}},
     .run = exportPicturesCommand},
    {.name = "new",
     .synopsis = "(--cf62 | --mc60) [--loop] -o OUT.sba PICTURE.bmp...",
     .description = "Builds an animation from pictures of one size: CF62 up to 128x128 (16-bit\n"
                    "colour codes when the first picture has more than 8 bits per pixel, else\n"
                    "8-bit), MC60 up to 101x80 (a colour table). Full-size animations take at\n"
                    "most 9 frames, smaller ones 6.",
     .example = "--cf62 --loop -o logo.sba a.bmp b.bmp c.bmp",
     .options = {{.name = "cf62", .value = "", .help = "the CF62 phone"},
                 {.name = "mc60", .value = "", .help = "the MC60 phone"},
                 {.name = "loop", .value = "", .help = "set the loop flag"},
                 {.name = "o", .value = "OUT.sba", .help = "write the animation to OUT.sba"}},
     .run = newCommand},
    {.name = "add",
     .synopsis = "FILE.sba --after N [-o OUT.sba] PICTURE.bmp...",
     .description = "Inserts the pictures after frame N, within the same frame limits.",
     .example = "logo.sba --after 1 d.bmp",
     .options = {{.name = "after", .value = "N", .help = "insert after frame N"},
                 {.name = "o", .value = "OUT.sba", .help = "write the animation to OUT.sba"}},
     .run = addCommand},
    {.name = "delete",
     .synopsis = "FILE.sba N [-o OUT.sba]",
     .description = "Removes frame N; the only frame is never removed.",
     .example = "logo.sba 3",
     .options = {{.name = "o", .value = "OUT.sba", .help = "write the animation to OUT.sba"}},
     .run = deleteCommand},
    {.name = "loop",
     .synopsis = "FILE.sba on|off [-o OUT.sba]",
     .description = "Sets or clears the loop flag.",
     .example = "logo.sba off -o once.sba",
     .options = {{.name = "o", .value = "OUT.sba", .help = "write the animation to OUT.sba"}},
     .run = loopCommand},
    {.name = "thumbnail",
     .synopsis = "FILE.sba OUT.png [--size N] [--frame K]",
     .description = "Writes the first frame (or frame K) as a PNG picture of N x N pixels\n"
                    "(default 128), enlarged pixel by pixel and centred on a transparent square;\n"
                    "transparent pixels stay transparent. For file managers' thumbnails: an OUT.png\n"
                    "already there is written over in place, where the file manager reads it.",
     .example = "logo.sba logo.png --size 256",
     .options = {{.name = "size", .value = "N", .help = "the side of the square, 1 to 1024"},
                 {.name = "frame", .value = "K", .help = "frame K instead of the first"}},
     .run = thumbnailCommand},
    {.name = "convert",
     .synopsis = "INPUT... (--cf62 [--colours 8bit|16bit] | --mc60) -o OUT.sba [OPTIONS]",
     .description = "Converts pictures of any size and colours (PNG, JPEG, BMP, GIF, WebP, TIFF;\n"
                    "animated GIF and WebP frame by frame, video (MP4, MKV, WebM, AVI...), or\n"
                    "several stills in order; a sprite sheet's JSON as the sheet export writes\n"
                    "it; - is standard input) into an animation: fitted to the model's size,\n"
                    "re-timed onto the phones' 150 ms pause, reduced to the coding's colours.\n"
                    "Prints each frame's source, coded size and PSNR against the fitted source.",
     .example = "clip.gif --mc60 -o clip.sba",
     .options =
         {{.name = "cf62", .value = "", .help = "the CF62 phone"},
          {.name = "mc60", .value = "", .help = "the MC60 phone"},
          {.name = "colours", .value = "8bit|16bit", .help = "CF62's colour codes (16bit)"},
          {.name = "o", .value = "OUT.sba", .help = "write the animation to OUT.sba"},
          {.name = "fit", .value = "cover|contain|stretch", .help = "how the picture fills the frame (cover)"},
          {.name = "size", .value = "WxH", .help = "the frame size, within the model's (its full size)"},
          {.name = "background", .value = "COLOUR", .help = "behind contain's margins and see-through pixels (black)"},
          {.name = "resample", .value = "smooth|nearest", .help = "smooth for photos, nearest for pixel art (smooth)"},
          {.name = "dither", .value = "none|ordered|diffuse", .help = "ordered for animations, diffuse for one frame"},
          {.name = "all-frames", .value = "", .help = "up to 256 frames (255 for MC60) instead of 9 or 6"},
          {.name = "keep",
           .value = "first|whole|ping-pong",
           .help = "of a longer source: its first frames, all of it sampled (faster), or forward and back (first)"},
          {.name = "from", .value = "SECONDS", .help = "start at this time of the source (0)"},
          {.name = "frame-time",
           .value = "MS",
           .help = "a folder or a numbered pattern (frame%03d.png) is one animation, MS a picture"},
          {.name = "to", .value = "SECONDS", .help = "end at this time of the source (its end)"},
          {.name = "grid", .value = "CxR", .help = "each still is a sprite sheet of C columns and R rows"},
          {.name = "cell", .value = "WxH", .help = "each still is a sprite sheet of W x H frames"},
          {.name = "loop", .value = "on|off", .help = "the loop flag (on when the source repeats)"},
          {.name = "green-is-transparent", .value = "", .help = "near-green opaque pixels become transparent"},
          {.name = "json", .value = "", .help = "print one JSON object"}},
     .run = convertViaModule},
};

}  // namespace

int main(int argc, char** argv)
{
    // The names stay the bytes they were given: argv is read as it is, never through QString.
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    // Qt's application object only for the module's commands (their image plugins), made by the module:
    // the tool itself links no Qt, and starts faster without it.
    setProgramArguments(argc, argv);
    const int status = dispatch(commandTable, arguments, TARVIN_VERSION);
    // A full disk or a closed pipe on stdout must not pass for success.
    if (!standardOutput().flush()) {
        standardError() << "tarvin-cli: Cannot write the output: standard output\n";
        return status == exitDone ? exitFailed : status;
    }
    return status;
}
