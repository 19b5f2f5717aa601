// Writing .sba files and reading them back, and the failures of reading and writing.

#include "sba_file_fixture.h"

namespace tarvin {
namespace {

using namespace sba_file_test;

struct WriterCase {
    const char* name;
    Animation doc;
    bool loop;
    Bytes expected;
};

std::vector<WriterCase> writerCases()
{
    std::vector<WriterCase> cases;

    cases.push_back(
        {"8-bit example", support::AnimationBuilder().size(2, 1).frame({0x02, 0xE0}).build(), true, exampleFile});

    WriterCase high{"16-bit, sizes 300 and 5",
                    support::AnimationBuilder()
                        .size(128, 128)
                        .mode(ColourMode::Colour16)
                        .frame(pattern(300, 1))
                        .frame(pattern(5, 2))
                        .build(),
                    false, sbaHeader({.width = 128, .height = 128, .frameCount = 0x02, .loop = 0x00})};
    high.expected += Bytes{0x09, 0x00, 0x2C, 0x01};
    high.expected += pattern(300, 1);
    high.expected += Bytes{0x09, 0x00, 0x05, 0x00};
    high.expected += pattern(5, 2);
    cases.push_back(high);

    WriterCase palette{"palette of three colours",
                       support::AnimationBuilder()
                           .size(101, 80)
                           .mode(ColourMode::Palette)
                           .palette({{119, 68, 170}, {0, 255, 0}, {0, 0, 0}})
                           .frame({0xFE, 0x00, 0x01})
                           .build(),
                       false, sbaHeader({.width = 101, .height = 80, .frameCount = 0x01, .loop = 0x00})};
    palette.expected += Bytes{0x06, 0x00, 0x06, 0x00, 0x4A, 0xF7, 0xFF, 0x0F, 0x00, 0xF0};
    palette.expected += Bytes{0x07, 0x00, 0x03, 0x00, 0xFE, 0x00, 0x01};
    cases.push_back(palette);
    return cases;
}

TEST_F(SbaFile, WriterWritesTheExampleBytes)
{
    for (const WriterCase& c : writerCases()) {
        EXPECT_EQ(animationBytes(c.doc, c.loop), c.expected) << c.name;
        const std::string file = path("written.sba");
        writeAnimation(c.doc, file, c.loop);
        EXPECT_EQ(load(file), c.expected) << c.name;
    }
}

TEST_F(SbaFile, PaletteExampleReadsBack)
{
    const WriterCase c = writerCases().back();
    const std::string file = store("palette.sba", c.expected);
    Animation back;
    RecordingListener listener;
    readAnimation(back, file, listener);
    expectSameContent(back, c.doc, c.name);
    EXPECT_EQ(back.totalSize(), static_cast<std::int32_t>(c.expected.size()));
    EXPECT_EQ(listener.events, (std::vector<std::string>{"dimensions 101x80", "loop off", "colours 3"}));
}

struct ModeCase {
    const char* name;
    ColourMode mode;
    std::uint8_t frameType;
    bool paletteMode() const { return mode == ColourMode::Palette; }
};
const ModeCase modes[] = {
    {"8-bit", ColourMode::Colour8, 4},
    {"16-bit", ColourMode::Colour16, 9},
    {"palette", ColourMode::Palette, 7},
};

Animation animationIn(const ModeCase& mode, int frames)
{
    support::AnimationBuilder doc;
    doc.mode(mode.mode).size(mode.paletteMode() ? 101 : 128, mode.paletteMode() ? 80 : 128);
    if (mode.paletteMode())
        doc.palette({{0, 0, 0}, {255, 255, 255}, transparencyColour, {17, 34, 51}, {238, 221, 204}});
    for (int k = 0; k < frames; ++k)
        doc.frame(pattern(static_cast<std::size_t>(k % 7) * 13, static_cast<unsigned>(k)));
    return doc.build();
}

TEST_F(SbaFile, MostFramesWriteAndReadBackWhole)
{
    for (const ModeCase& mode : modes) {
        const int count = mode.paletteMode() ? 255 : 256;  // the palette record takes one place
        const Animation doc = animationIn(mode, count);
        const std::string file = path("most.sba");
        writeAnimation(doc, file, true);
        const Bytes bytes = load(file);
        ASSERT_GT(bytes.size(), 18u);
        EXPECT_EQ(bytes[8], static_cast<std::uint8_t>(count % 256)) << mode.name;

        Animation back;
        RecordingListener listener;
        readAnimation(back, file, listener);
        expectSameContent(back, doc, mode.name);
        EXPECT_EQ(back.lastFrame(), count - 1) << mode.name;
    }
}

TEST_F(SbaFile, WrittenFilesReadBackAndRewriteIdentically)
{
    for (const ModeCase& mode : modes) {
        for (bool loop : {false, true}) {
            Animation doc = animationIn(mode, 4);
            // The largest record, and an empty one.
            doc.replaceFrames(1, 2, {frameOf(pattern(static_cast<std::size_t>(maxFrameSize), 9)), frameOf({})});
            const std::string what = std::string(mode.name) + (loop ? " loop" : " once");
            const std::string first = path("first.sba");
            writeAnimation(doc, first, loop);
            const Bytes written = load(first);
            EXPECT_EQ(written[headerSize + (mode.paletteMode() ? recordHeadSize + 2 * doc.palette().size() : 0)],
                      mode.frameType)
                << what;

            Animation back;
            RecordingListener listener;
            readAnimation(back, first, listener);
            expectSameContent(back, doc, what);
            EXPECT_EQ(back.currentFrame(), 0) << what;
            EXPECT_EQ(back.totalSize(), static_cast<std::int32_t>(written.size())) << what;
            const std::string colours = mode.paletteMode()                  ? std::to_string(doc.palette().size())
                                        : mode.mode == ColourMode::Colour16 ? "16bit"
                                                                            : "8bit";
            EXPECT_EQ(listener.events,
                      (std::vector<std::string>{"dimensions " + dimensionsLabel(doc.frameWidth(), doc.frameHeight()),
                                                loop ? "loop on" : "loop off", "colours " + colours}))
                << what;

            const std::string second = path("second.sba");
            writeAnimation(back, second, loop);
            EXPECT_EQ(load(second), written) << what;
        }
    }
}

TEST_F(SbaFile, PaletteColoursReadBackAsTheirEntriesDecode)
{
    Animation doc = animationIn(modes[2], 1);
    doc.setPalette({{219, 0, 0}, {5, 250, 3}, {100, 150, 200}, {8, 250, 3}});
    const std::string file = path("colours.sba");
    writeAnimation(doc, file, false);
    Animation back;
    RecordingListener listener;
    readAnimation(back, file, listener);
    EXPECT_EQ(back.palette(),
              (std::vector<Colour>{{221, 0, 0}, transparencyColour, {102, 153, 204}, transparencyColour}));
}

TEST_F(SbaFile, SavingChangesNothingInTheDocument)
{
    for (const ModeCase& mode : modes) {
        Animation doc = animationIn(mode, 5);
        doc.setCurrentFrame(2);
        const std::int32_t total = doc.totalSize();
        const Animation before = doc;
        writeAnimation(doc, path("saved.sba"), true);
        expectSameContent(doc, before, mode.name);
        EXPECT_EQ(doc.currentFrame(), 2) << mode.name;
        EXPECT_EQ(doc.totalSize(), total) << mode.name;
    }
}

TEST_F(SbaFile, ReadOnlyFileReadsLikeAnyOther)
{
    const std::string file = store("readonly.sba", exampleFile);
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    Animation doc;
    RecordingListener listener;
    readAnimation(doc, file, listener);
    EXPECT_EQ(doc.frames().size(), 1u);
    EXPECT_EQ(doc.totalSize(), 24);
}

TEST_F(SbaFile, FilesThatCannotBeOpenedForReading)
{
    store("plain", exampleFile);
    // Sparse: nothing is written. One byte past 256 records of the largest size and a stray byte, of zeros
    // and with an animation's header; and 4 GiB of zeros.
    const std::uintmax_t pastLargest = headerSize + maxFrames * (recordHeadSize + maxFrameSize) + 2;
    const std::string tooLarge = store("huge.sba", {});
    fs::resize_file(tooLarge, pastLargest);
    const std::string tooManyRecords = store("records.sba", exampleFile);
    fs::resize_file(tooManyRecords, pastLargest);
    const std::string zeros = store("zeros.sba", {});
    fs::resize_file(zeros, std::uintmax_t{4} << 30);
    struct Case {
        const char* name;
        std::string file;
        Cause cause;
        const char* text;
    };
    const Case cases[] = {
        {"missing file", path("missing.sba"), Cause::FileNotFound, "File not found"},
        {"missing folder", path("nowhere/missing.sba"), Cause::FileNotFound, "File not found"},
        {"empty name", "", Cause::InvalidFileName, "Invalid file name"},
        {"a folder", dir_.string(), Cause::InvalidFileName, "Invalid file name"},
        {"below a file", path("plain/inner.sba"), Cause::InvalidFileName, "Invalid file name"},
        {"larger than any animation", tooLarge, Cause::NotAnAnimation, "Not an animation (larger than any animation)"},
        {"4 GiB of zeros", zeros, Cause::NotAnAnimation, "Not an animation (larger than any animation)"},
        {"an animation's header and too much", tooManyRecords, Cause::TooManyRecords, "Too many records"},
        {"a device without end", "/dev/zero", Cause::NotAnAnimation, "Not an animation"},
    };
    for (const Case& c : cases) {
        Animation doc = support::AnimationBuilder().frame({0x01}).palette({{1, 2, 3}}).build();
        RecordingListener listener;
        const auto error = fileErrorOf([&] { readAnimation(doc, c.file, listener); });
        ASSERT_TRUE(error) << c.name;
        EXPECT_EQ(error->cause(), c.cause) << c.name << ": " << error->what();
        EXPECT_TRUE(mentions(*error, c.text)) << c.name << ": " << error->what();
        EXPECT_TRUE(mentions(*error, c.file)) << c.name << ": " << error->what();
        EXPECT_TRUE(doc.frames().empty()) << c.name;
        EXPECT_TRUE(doc.palette().empty()) << c.name;
        EXPECT_TRUE(listener.events.empty()) << c.name;
    }
}

TEST_F(SbaFile, UnreadableFileIsAccessDenied)
{
    const std::string file = store("secret.sba", exampleFile);
    fs::permissions(file, fs::perms::none);
    openFolderToAll();
    const int result = support::expectFileErrorUnprivileged(
        [&] {
            Animation doc;
            RecordingListener listener;
            readAnimation(doc, file, listener);
        },
        Cause::AccessDenied, "Access denied", file);
    if (result == cannotDropPrivileges)
        GTEST_SKIP() << "cannot drop to an unprivileged user here";
    EXPECT_EQ(result, asExpected);
}

TEST_F(SbaFile, TooManyOpenFilesIsNamed)
{
    const std::string file = store("plain.sba", exampleFile);
    const int result = runInChild([&] {
        // The sanitizers' type check needs descriptors the first time it meets a type: meet them all now.
        {
            Animation warm;
            RecordingListener warmListener;
            readAnimation(warm, file, warmListener);
            writeAnimation(warm, file, true);
            // Frames made in memory share their bytes through another type than frames read from a file.
            writeAnimation(animationIn(modes[0], 1), store("warm.sba", exampleFile), false);
            (void)fileErrorOf([&] { throw FileError::fromErrno(EMFILE, file); });
        }
        // Standard input, output and error take every descriptor there is.
        const rlimit three{3, 3};
        if (::setrlimit(RLIMIT_NOFILE, &three) != 0)
            return 10;
        Animation doc;
        RecordingListener listener;
        const int reading = expectFileError([&] { readAnimation(doc, file, listener); }, Cause::TooManyOpenFiles,
                                            "Too many open files", file);
        const int writing = expectFileError([&] { writeAnimation(animationIn(modes[0], 1), file, false); },
                                            Cause::TooManyOpenFiles, "Too many open files", file);
        return reading * 4 + writing;
    });
    EXPECT_EQ(result, asExpected);
    EXPECT_EQ(load(file), exampleFile);
}

// Lowers the largest file this process may write; a write past it fails with EFBIG instead of a signal.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        savedSignal_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lower = saved_;
        lower.rlim_cur = bytes;
        active_ = ::setrlimit(RLIMIT_FSIZE, &lower) == 0;
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, savedSignal_);
    }
    bool active() const { return active_; }

private:
    rlimit saved_{};
    void (*savedSignal_)(int) = SIG_DFL;
    bool active_ = false;
};

TEST_F(SbaFile, FailureWhileWritingKeepsTheOldFile)
{
    const Bytes old = pattern(3000, 5);
    const std::string file = store("keep.sba", old);
    Animation doc = animationIn(modes[1], 3);
    doc.replaceFrames(1, 1, {frameOf(pattern(20000, 6))});
    const Animation before = doc;

    std::optional<FileError> error;
    {
        FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.active());
        error = fileErrorOf([&] { writeAnimation(doc, file, true); });
    }
    ASSERT_TRUE(error);
    EXPECT_EQ(error->systemError(), EFBIG) << error->what();
    EXPECT_TRUE(mentions(*error, file)) << error->what();
    expectUntouched(file, old, "file too large");
    expectSameContent(doc, before, "after a failed save");
}

TEST_F(SbaFile, FullDiskIsReportedAndTheDeviceStays)
{
    struct stat info { };
    if (::stat("/dev/full", &info) != 0 || !S_ISCHR(info.st_mode))
        GTEST_SKIP() << "no /dev/full here";
    const Animation doc = animationIn(modes[2], 2);
    const auto error = fileErrorOf([&] { writeAnimation(doc, "/dev/full", false); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->cause(), Cause::DiskFull) << error->what();
    EXPECT_TRUE(mentions(*error, "Disk full")) << error->what();
    EXPECT_TRUE(mentions(*error, "/dev/full")) << error->what();
    ASSERT_EQ(::stat("/dev/full", &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode));
    expectSameContent(doc, animationIn(modes[2], 2), "after a failed save");
}

// A document the format cannot hold is refused before anything is written, never stored cut short.
TEST_F(SbaFile, DocumentsThatDoNotFitAreRefused)
{
    struct Case {
        const char* name;
        int mode;
        std::function<void(Animation&)> change;
        Cause cause;
        const char* text;
    };
    const Case cases[] = {
        {"no frame", 0, [](Animation& doc) { doc.clearAnimation(); }, Cause::CannotStore, "no frame"},
        {"frame over 65535 bytes", 1, [](Animation& doc) { doc.replaceFrames(1, 1, {frameOf(Bytes(65536, 1))}); },
         Cause::CannotStore, "frame 2 holds 65536 bytes"},
        {"negative size", 0,
         [](Animation& doc) {
             doc.replaceFrames(0, 1, {CodedFrame{doc.frame(0).data, -1}});
         },
         Cause::CannotStore, "frame 1 holds -1"},
        {"fewer bytes than the size", 0,
         [](Animation& doc) {
             doc.replaceFrames(2, 1, {CodedFrame{doc.frame(2).data, doc.frame(2).size + 1}});
         },
         Cause::CannotStore, "frame 3 holds fewer bytes"},
        {"32768 colours", 2,
         [](Animation& doc) {
             doc.setPalette(std::vector<Colour>(32768, Colour{1, 2, 3}));
         },
         Cause::CannotStore, "32768 colours"},
        {"256 frames and a palette", 2,
         [](Animation& doc) {
             doc.replaceFrames(0, doc.frameCount(), std::vector<CodedFrame>(256, frameOf({0x01, 0x00})));
         },
         Cause::TooManyRecords, "Too many records"},
    };
    const Bytes old = pattern(40, 8);
    for (const Case& c : cases) {
        const std::string file = store("old.sba", old);
        Animation doc = animationIn(modes[c.mode], 3);
        c.change(doc);
        const auto error = fileErrorOf([&] { writeAnimation(doc, file, true); });
        ASSERT_TRUE(error) << c.name;
        EXPECT_EQ(error->cause(), c.cause) << c.name << ": " << error->what();
        EXPECT_TRUE(mentions(*error, c.text)) << c.name << ": " << error->what();
        EXPECT_TRUE(mentions(*error, file)) << c.name << ": " << error->what();
        expectUntouched(file, old, c.name);
    }
}

TEST_F(SbaFile, LargestPaletteFits)
{
    Animation doc = animationIn(modes[2], 1);
    doc.setPalette(std::vector<Colour>(maxFrameSize / 2, Colour{17, 34, 51}));
    const std::string file = path("colours.sba");
    writeAnimation(doc, file, false);
    Animation back;
    RecordingListener listener;
    readAnimation(back, file, listener);
    EXPECT_EQ(back.palette(), doc.palette());
    EXPECT_EQ(listener.events.back(), "colours 32767");
}

// What tarvin-cli info reads: the same facts and failures as a full read, without the frames' bytes.
TEST_F(SbaFile, InfoTellsWhatAFullReadTells)
{
    for (const ModeCase& mode : modes) {
        const Animation doc = animationIn(mode, 5);
        const std::string file = path("sizes.sba");
        writeAnimation(doc, file, true);

        Animation full;
        RecordingListener fullListener;
        readAnimation(full, file, fullListener);
        const AnimationInfo info = readAnimationInfo(file);

        EXPECT_EQ(info.width, full.frameWidth()) << mode.name;
        EXPECT_EQ(info.height, full.frameHeight()) << mode.name;
        EXPECT_EQ(info.mode, full.colourMode()) << mode.name;
        EXPECT_TRUE(info.loop) << mode.name;
        EXPECT_EQ(info.fileSize, static_cast<std::uint64_t>(full.totalSize())) << mode.name;
        ASSERT_EQ(info.frameSizes.size(), full.frames().size()) << mode.name;
        for (std::size_t k = 0; k < full.frames().size(); ++k)
            EXPECT_EQ(info.frameSizes[k], full.frames()[k].size) << mode.name << " frame " << k;
        EXPECT_EQ(info.palette, full.palette()) << mode.name;

        // A record running past the end fails alike, although its bytes are not read.
        Bytes cut = load(file);
        cut.resize(cut.size() - 1);
        const std::string broken = store("cut.sba", cut);
        const auto error = fileErrorOf([&] { (void)readAnimationInfo(broken); });
        ASSERT_TRUE(error) << mode.name;
        EXPECT_EQ(error->cause(), Cause::ReadBeyondEnd) << mode.name;
    }
    // A colour table without frames is no animation for either.
    const std::string paletteOnly =
        store("empty.sba", support::sbaFile({.frameCount = 0}, {{recordPalette, {0x00, 0x0F}}}));
    const auto error = fileErrorOf([&] { (void)readAnimationInfo(paletteOnly); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->cause(), Cause::NoFrames) << error->what();
}

}  // namespace
}  // namespace tarvin
