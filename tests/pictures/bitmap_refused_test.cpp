// Loading BMP pictures: broken pictures refused, loading files and probing headers.

#include "bitmap_load_fixture.h"

namespace tarvin {
namespace {

using namespace bitmap_load_test;

Bytes cut(Bytes b, std::size_t n)
{
    b.resize(b.size() > n ? b.size() - n : 0);
    return b;
}

Bytes square24(int side)
{
    return support::bmp(side, side, [](int x, int y) {
        return Colour{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 7};
    });
}

Bytes square8(int side)
{
    return support::bmp(side, side,
                        [](int x, int y) {
                            return Colour{static_cast<std::uint8_t>((x + y) % 5 * 40), 0, 0};
                        },
                        {.bitsPerPixel = 8});
}

struct RefusedCase {
    std::string name;
    std::function<Bytes()> bytes;
    std::string reason;  // a part of the message
};

void PrintTo(const RefusedCase& c, std::ostream* os)
{
    *os << c.name;
}

const RefusedCase refusedCases[] = {
    {"Empty", [] { return Bytes{}; }, "shorter than the 54 bytes"},
    {"FiftyThreeBytes", [] { return cut(square24(1), 5); }, "only 53 bytes"},
    {"NoSignature", [] { return with16(square24(2), field::signature, 0x4142); }, "signature"},
    {"PixelsCutShortByOne", [] { return cut(square24(128), 1); }, "cut short: 49152 bytes expected, 49151 there"},
    {"PixelsCutShortBy100", [] { return cut(square24(128), 100); }, "cut short: 49152 bytes expected, 49052 there"},
    {"EightBitCutShortBy100", [] { return cut(square8(128), 100); }, "cut short"},
    {"HeadersOnly", [] { return cut(square24(1), 4); }, "no pixel data after the headers"},
    {"OffsetPastTheEnd", [] { return with32(square24(4), field::pixelsOffset, 5000); },
     "offset 5000 lies past the end"},
    {"OffsetIntoTheHeaders", [] { return with32(square24(4), field::pixelsOffset, 20); }, "points into the headers"},
    {"OffsetIntoTheColourTable", [] { return with32(square8(4), field::pixelsOffset, 60); }, "points into the headers"},
    {"WidthZero", [] { return with32(square24(4), field::width, 0); }, "no pixels"},
    {"HeightZero", [] { return with32(square24(4), field::height, 0); }, "no pixels"},
    {"WidthNegative", [] { return with32(square24(4), field::width, static_cast<std::uint32_t>(-4)); },
     "negative width"},
    {"WidthTooLarge", [] { return with32(square24(4), field::width, 40000); }, "impossible size"},
    {"HeightTooLarge", [] { return with32(square24(4), field::height, static_cast<std::uint32_t>(-40000)); },
     "impossible size"},
    {"HeightMostNegative", [] { return with32(square24(4), field::height, 0x80000000u); }, "impossible size"},
    {"TooManyPixels", [] { return with32(with32(square24(4), field::width, 30000), field::height, 30000); },
     "impossible size"},
    {"SizeBeyondTheData", [] { return with32(with32(square24(4), field::width, 3000), field::height, 3000); },
     "cut short"},
    {"ZeroBitsPerPixel", [] { return with16(square24(2), field::bitsPerPixel, 0); }, "0 bits per pixel"},
    {"SevenBitsPerPixel", [] { return with16(square24(2), field::bitsPerPixel, 7); }, "7 bits per pixel"},
    {"SixtyFourBitsPerPixel", [] { return with16(square24(2), field::bitsPerPixel, 64); }, "64 bits per pixel"},
    {"TwoPlanes", [] { return with16(square24(2), field::planes, 2); }, "2 colour planes"},
    {"TooManyColoursAtEightBits", [] { return with32(square8(4), field::coloursUsed, 257); },
     "257 colours at 8 bits per pixel"},
    {"TooManyColoursAtOneBit",
     [] {
         return bmpBytes({.width = 1, .height = 1, .bitsPerPixel = 1, .coloursUsed = 3}, colourTable({c0, c1, c2}),
                         {0, 0, 0, 0});
     },
     "3 colours at 1 bits per pixel"},
    {"ColourTablePastTheEnd",
     [] {
         return bmpBytes({.pixelsOffset = 58, .width = 1, .height = 1, .bitsPerPixel = 8, .coloursUsed = 200},
                         colourTable({c0}), {0, 0, 0, 0});
     },
     "colour table or bit masks run past the end"},
    {"MasksPastTheEnd",
     [] {
         return bmpBytes({.pixelsOffset = 57, .width = 1, .height = 1, .bitsPerPixel = 16, .compression = 3},
                         {0xFF, 0, 0}, {});
     },
     "past the end"},
    {"InfoHeader12", [] { return with32(square24(2), field::infoSize, 12); }, "info header of 12 bytes"},
    {"InfoHeader56", [] { return with32(square24(2), field::infoSize, 56); }, "info header of 56 bytes"},
    {"InfoHeaderZero", [] { return with32(square24(2), field::infoSize, 0); }, "info header of 0 bytes"},
    {"InfoHeaderPastTheEnd", [] { return with32(square24(2), field::infoSize, 124); }, "info header runs past the end"},
    {"RunLengthAtTwentyFourBits", [] { return with32(square24(2), field::compression, 1); },
     "compression 1 at 24 bits per pixel"},
    {"BitfieldsAtEightBits", [] { return with32(square8(2), field::compression, 3); },
     "compression 3 at 8 bits per pixel"},
    {"UnknownCompression", [] { return with32(square24(2), field::compression, 4); }, "compression 4"},
    {"IndexBeyondTheTable",
     [] {
         return bmpBytes({.width = 2, .height = 1, .bitsPerPixel = 8, .coloursUsed = 2}, colourTable({c0, c1}),
                         {1, 5, 0, 0});
     },
     "pixel index of 5 beyond the 2 colours"},
    {"FourBitIndexBeyondTheTable",
     [] {
         return bmpBytes({.width = 3, .height = 1, .bitsPerPixel = 4, .coloursUsed = 3}, colourTable({c0, c1, c2}),
                         {0x12, 0x30, 0, 0});
     },
     "pixel index of 3 beyond"},
    {"MonoIndexBeyondTheTable",
     [] {
         return bmpBytes({.width = 8, .height = 1, .bitsPerPixel = 1, .coloursUsed = 1}, colourTable({c0}),
                         {0x01, 0, 0, 0});
     },
     "pixel index of 1 beyond the 1 colours"},
    {"RunLengthCutShort",
     [] {
         return runLength8({0x02, 0x01, 0x00, 0x00});
     },
     "ends in row 1"},
    {"RunLengthValueMissing",
     [] {
         return runLength8({0x02, 0x01, 0x00, 0x00, 0x02});
     },
     "ends in row 1"},
    {"RunLengthEndsEarly",
     [] {
         return runLength8({0x02, 0x01, 0x00, 0x01});
     },
     "ends before the last pixel, in row 0"},
    {"RunLengthRowLeftShort",
     [] {
         return runLength8({0x01, 0x01, 0x00, 0x00, 0x02, 0x01, 0x00, 0x01});
     },
     "leaves pixels undefined"},
    {"RunLengthJump",
     [] {
         return runLength8({0x02, 0x01, 0x00, 0x02, 0x01, 0x01, 0x01, 0x01, 0x00, 0x01});
     },
     "jump"},
    // What a run cut at the end of its row leaves over fills nothing of the next row.
    {"RunLengthCutRunFillsNoNextRow",
     [] {
         return runLength8({0x03, 0x01, 0x01, 0x01, 0x00, 0x01});
     },
     "ends before the last pixel, in row 0"},
    {"RunLengthAbsoluteCutShort",
     [] {
         return runLength8({0x00, 0x04, 0x01, 0x01}, 4, 1);
     },
     "ends in row 0"},
    {"RunLengthIndexBeyondTheTable",
     [] {
         return runLength8({0x02, 0x09, 0x00, 0x00, 0x02, 0x01});
     },
     "pixel index of 9"},
    {"RunLength4AbsoluteCutShort",
     [] {
         return bmpBytes({.width = 6, .height = 1, .bitsPerPixel = 4, .compression = 2, .coloursUsed = 2},
                         colourTable({c0, c1}), {0x00, 0x06, 0x01, 0x10});
     },
     "ends in row 0"},
    // What QImage's reader refused as well: a mask of all 32 bits, more than 2^25 pixels.
    {"BitFieldMaskOfAllBits",
     [] {
         return bmpBytes({.width = 1, .height = 1, .bitsPerPixel = 32, .compression = 3},
                         maskBytes(0xFFFFFFFF, 0x0000FF00, 0x000000FF), {1, 2, 3, 4});
     },
     "could not decode"},
    {"AlphaMaskOfAllBits",
     [] {
         return bmpBytes({.infoSize = 108,
                          .width = 1,
                          .height = 1,
                          .bitsPerPixel = 16,
                          .compression = 3,
                          .masks = {0x7C00, 0x03E0, 0x001F, 0xFFFFFFFF}},
                         {}, {1, 2, 3, 4});
     },
     "could not decode"},
    {"MorePixelsThanTheReaderDecodes",
     [] {
         constexpr int width = 16384;
         constexpr int height = 2049;
         Bytes rows;
         for (int y = 0; y < height; ++y) {
             for (int x = 0; x < width; x += 128)
                 rows.insert(rows.end(), {128, 0});
             rows.insert(rows.end(), {0, static_cast<std::uint8_t>(y + 1 == height ? 1 : 0)});
         }
         return runLength8(rows, width, height);
     },
     "could not decode"},
    {"RunLength4SecondNibbleBeyondTheTable",
     [] {
         return bmpBytes({.width = 2, .height = 1, .bitsPerPixel = 4, .compression = 2, .coloursUsed = 2},
                         colourTable({c0, c1}), {0x02, 0x1F});
     },
     "pixel index of 15"},
};

class LoadRefused : public testing::TestWithParam<RefusedCase> { };

TEST_P(LoadRefused, BrokenPictureNamedWithItsReason)
{
    const RefusedCase& c = GetParam();
    try {
        const Picture picture = loadPictureFromBytes(c.bytes(), "lying.bmp");
        ADD_FAILURE() << "loaded a picture of " << picture.width() << " x " << picture.height();
    } catch (const FileError& e) {
        EXPECT_EQ(e.cause(), Cause::BadPicture);
        EXPECT_EQ(e.path(), "lying.bmp");
        const std::string message = e.what();
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        EXPECT_NE(message.find("lying.bmp"), std::string::npos) << message;
    }
}

INSTANTIATE_TEST_SUITE_P(Bmp, LoadRefused, testing::ValuesIn(refusedCases),
                         [](const testing::TestParamInfo<RefusedCase>& row) { return row.param.name; });

TEST(LoadPicture, ReadsTheFileAndNamesItInErrors)
{
    support::TempFolder folder;
    const std::string good = folder.path("good.bmp");
    support::writeFile(good, bmpBytes({.width = 3, .height = 2}, {}, rows24(false)));
    const Picture picture = loadPicture(good);
    ASSERT_EQ(picture.width(), 3);
    EXPECT_EQ(show(picture.pixel(2, 1)), show(sixColours[5]));

    struct Row {
        std::string file;
        Cause cause;
    };
    const std::string cutShort = folder.path("short.bmp");
    support::writeFile(cutShort, cut(square24(128), 100));
    // Nobody writes to it: opening it must not wait, and it reads as empty.
    const std::string fifo = folder.path("fifo.bmp");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const Row rows[] = {
        {folder.path("missing.bmp"), Cause::FileNotFound},
        {folder.root().string(), Cause::InvalidFileName},  // a folder
        {"", Cause::InvalidFileName},
        {cutShort, Cause::BadPicture},
        {fifo, Cause::BadPicture},
        {"/dev/zero", Cause::BadPicture},  // endless: read only so far
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        try {
            loadPicture(row.file);
            ADD_FAILURE() << "loaded";
        } catch (const FileError& e) {
            EXPECT_EQ(e.cause(), row.cause) << e.what();
            EXPECT_NE(std::string(e.what()).find(row.file), std::string::npos) << e.what();
        }
    }
}

// The file's bytes as they are, the file only read; clearing the lowest image-size byte of a picture
// stating 49154 bytes of pixels gives one stating 49152, and bytes too short to hold it stay as they are.
TEST(LoadPicture, ReadingAndClearingTheImageSizeByte)
{
    support::TempFolder folder;
    const Bytes exact = square24(128);
    const Bytes stated = with32(exact, field::imageSize, 49154);
    const std::string name = folder.write("stated.bmp", stated);
    Bytes bytes = readPictureFile(name);
    EXPECT_EQ(bytes, stated);
    clearImageSizeByte(bytes);
    EXPECT_EQ(bytes, exact);
    EXPECT_EQ(support::readFile(name), stated);

    for (const std::size_t size : {std::size_t{0}, std::size_t{4}, std::size_t{34}, std::size_t{35}}) {
        SCOPED_TRACE(size);
        const Bytes head(stated.begin(), stated.begin() + static_cast<std::ptrdiff_t>(size));
        Bytes cleared = head;
        clearImageSizeByte(cleared);
        Bytes expected = head;
        if (size == 35)
            expected[34] = 0;
        EXPECT_EQ(cleared, expected);
    }
}

struct ProbeCase {
    std::string name;
    Bytes bytes;
    PictureHeader expected;
};

void PrintTo(const ProbeCase& c, std::ostream* os)
{
    *os << c.name;
}

// The headers alone, with the fields the probe reads as given.
Bytes header54(std::int32_t width, std::int32_t height, std::uint16_t bpp, std::uint16_t signature = 0x4D42)
{
    return bmpBytes({.signature = signature, .width = width, .height = height, .bitsPerPixel = bpp}, {}, {});
}

const ProbeCase probeCases[] = {
    {"Plain", square24(128), {128, 128, 24}},
    {"TopDownNegativeHeight", support::bmp(4, 3, [](int, int) { return Colour{}; }, {.topDown = true}), {4, -3, 24}},
    {"NegativeWidth", header54(-101, 80, 8), {-101, 80, 8}},
    {"MostNegative",
     header54(std::numeric_limits<std::int32_t>::min(), 0x7FFFFFFF, 1),
     {std::numeric_limits<std::int32_t>::min(), 0x7FFFFFFF, 1}},
    {"AllBitsOfTheDepth", header54(1, 2, 0xFFFF), {1, 2, 0xFFFF}},
    {"NoSignatureChecked", header54(5, 6, 32, 'X'), {5, 6, 32}},
    {"FirstFieldsOnly", header54(0x04030201, 0x08070605, 0x0A09), {0x04030201, 0x08070605, 0x0A09}},
};

class Probe : public testing::TestWithParam<ProbeCase> { };

TEST_P(Probe, ReadsTheFieldsAsTheyStand)
{
    const ProbeCase& c = GetParam();
    for (int viaFile = 0; viaFile < 2; ++viaFile) {
        PictureHeader got{};
        if (viaFile) {
            support::TempFolder folder;
            support::writeFile(folder.path("p.bmp"), c.bytes);
            got = probePicture(folder.path("p.bmp"));
        } else {
            got = probePictureBytes(c.bytes, "p.bmp");
        }
        EXPECT_EQ(got.width, c.expected.width) << "from file " << viaFile;
        EXPECT_EQ(got.height, c.expected.height) << "from file " << viaFile;
        EXPECT_EQ(got.bitsPerPixel, c.expected.bitsPerPixel) << "from file " << viaFile;
    }
}

INSTANTIATE_TEST_SUITE_P(Bmp, Probe, testing::ValuesIn(probeCases),
                         [](const testing::TestParamInfo<ProbeCase>& row) { return row.param.name; });

TEST(Probe, FileShorterThanTheHeaderIsRefused)
{
    support::TempFolder folder;
    for (const std::size_t length : {std::size_t{0}, std::size_t{14}, std::size_t{53}}) {
        SCOPED_TRACE(length);
        Bytes bytes = square24(2);
        bytes.resize(length);
        const std::string name = folder.path("short" + std::to_string(length) + ".bmp");
        support::writeFile(name, bytes);
        for (int viaFile = 0; viaFile < 2; ++viaFile) {
            try {
                viaFile ? probePicture(name) : probePictureBytes(bytes, name);
                ADD_FAILURE() << "probed";
            } catch (const FileError& e) {
                EXPECT_EQ(e.cause(), Cause::ReadBeyondEnd);
                EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
                EXPECT_NE(std::string(e.what()).find("holds " + std::to_string(length)), std::string::npos) << e.what();
            }
        }
    }
    EXPECT_THROW(probePicture(folder.path("missing.bmp")), FileError);

    const std::string fifo = folder.path("fifo.bmp");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    try {
        probePicture(fifo);
        ADD_FAILURE() << "probed";
    } catch (const FileError& e) {
        EXPECT_EQ(e.cause(), Cause::ReadBeyondEnd) << e.what();
    }
}

// An endless file: the probe takes its 54 bytes and stops.
TEST(Probe, ReadsNoMoreThanTheHeader)
{
    const PictureHeader header = probePicture("/dev/zero");
    EXPECT_EQ(header.width, 0);
    EXPECT_EQ(header.height, 0);
    EXPECT_EQ(header.bitsPerPixel, 0);
}

}  // namespace
}  // namespace tarvin
