// tarvin-cli against what a hostile user or a busy machine does: odd names, FIFOs, signals, two runs at
// once, full devices, shared folders, links, hard links and other owners. Nothing may be lost or hang.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "cli_process.h"
#include "document/animation.h"
#include "sba/sba_file.h"
#include "support/animation_builder.h"
#include "support/child_process.h"
#include "support/temp_folder.h"

namespace tarvin {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using support::isRoot;

// An 8-bit animation of frames frames of size bytes each; frame k's bytes are all k.
Bytes animationFile(int frames, bool loop, std::size_t size = 2)
{
    support::AnimationBuilder doc;
    doc.size(16, 16);
    for (int k = 0; k < frames; ++k)
        doc.frame(Bytes(size, static_cast<std::uint8_t>(k)));
    return animationBytes(doc.build(), loop);
}

// A 16-bit animation of frames frames of side x side pixels, every pixel of every frame its own colour:
// literal runs of 128 pixels. Every third frame's runs stop halfway: the rest of it is black.
Bytes colourAnimationFile(int frames, int side)
{
    support::AnimationBuilder doc;
    doc.mode(ColourMode::Colour16).size(side, side);
    const int pixels = side * side;
    for (int k = 0; k < frames; ++k) {
        Bytes code;
        for (int p = 0; p < (k % 3 == 2 ? pixels / 2 : pixels); p += 128) {
            code.push_back(0x80);
            for (int i = p; i < p + 128; ++i) {
                const auto value = static_cast<std::uint16_t>(i * 31 + k * 977);
                code.push_back(static_cast<std::uint8_t>(value & 0xFF));
                code.push_back(static_cast<std::uint8_t>(value >> 8));
            }
        }
        doc.frame(std::move(code));
    }
    return animationBytes(doc.build(), false);
}

// The picture name that export gives a frame of anim.sba. Frames count from 1 here, and folder is
// either empty or ends with its slash.
std::string pictureName(const std::string& folder, int frame)
{
    return folder + "anim[" + std::to_string(frame) + "].bmp";
}

// What the tests check after a command: delete changes the first, loop the second, so a lost
// change shows in one of them.
struct Facts {
    int frames = 0;
    bool loop = false;
};

// Reads the file with the library in the test's own process, so a file that the tool wrote has to
// be readable apart from the tool.
Facts factsOf(const std::string& file)
{
    // The reader reports the loop flag through a callback rather than in the document. It stays
    // false if the callback does not come.
    struct Listener : DocumentListener {
        bool loop = false;
        void loopFlag(bool flag) override { loop = flag; }
    } listener;
    Animation doc;
    readAnimation(doc, file, listener);
    return {doc.frameCount(), listener.loop};
}

// GoogleTest builds a new fixture for each test, so the tests share no files. The tool runs in the
// fixture's folder, which is why arguments and expected messages use bare names while the test's
// own calls go through path().
class Robustness : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return folder_.path(name); }
    std::string store(const std::string& name, const Bytes& bytes) const { return folder_.write(name, bytes); }
    Bytes load(const std::string& name) const { return support::readFile(path(name)); }
    // beforeExec is handed on to the process helper. It lets a test change the tool's process,
    // such as its user, without changing the test's own.
    CliResult run(const std::vector<std::string>& arguments, const std::function<void()>& beforeExec = {}) const
    {
        return runCli(arguments, folder_.root(), beforeExec);
    }

    // The writer's temporary files anywhere in the folder.
    std::vector<std::string> temporaries() const
    {
        // Subfolders are searched too, because export puts its temporary files in the output
        // folder. The mark may stand anywhere in the name, so both .anim.sba.tarvin-Ab12Cd and
        // .tarvin-Zz99Yy are found.
        std::vector<std::string> found;
        for (const auto& entry : fs::recursive_directory_iterator(folder_.root()))
            if (entry.path().filename().string().find(".tarvin-") != std::string::npos)
                found.push_back(entry.path().filename().string());
        return found;
    }

    support::TempFolder folder_;
};

// --- names -------------------------------------------------------------------------------------

TEST_F(Robustness, NamesAreTheBytesGiven)
{
    // The loop flag starts on, so the copy made with "off" can be told from a plain copy.
    const Bytes anim = animationFile(3, true);
    store("anim.sba", anim);
    // What a lossy decoding would make of "x\xfe.sba".
    store("x\xef\xbf\xbd.sba", Bytes{'p', 'r', 'e', 'c', 'i', 'o', 'u', 's'});
    const CliResult loop = run({"loop", "anim.sba", "off", "-o", "x\xfe.sba"});
    EXPECT_EQ(loop.status, 0) << loop.err;
    // A tool that turned the stray byte FE into the replacement character U+FFFD, in UTF-8 EF BF
    // BD, would have written over this file.
    EXPECT_EQ(load("x\xef\xbf\xbd.sba"), (Bytes{'p', 'r', 'e', 'c', 'i', 'o', 'u', 's'}));
    ASSERT_TRUE(fs::exists(path("x\xfe.sba")));
    EXPECT_FALSE(factsOf(path("x\xfe.sba")).loop);

    // A hex escape in a C++ literal takes in as many hex digits as follow it. The dot ends it
    // here; a name going on with a letter from a to f would need the literal split.
    store("bad\xff.sba", anim);
    const CliResult info = run({"info", "bad\xff.sba"});
    EXPECT_EQ(info.status, 0) << info.err;
    // The name is shown in the shell's $'...' form. The backslash is doubled for C++ only: the
    // output holds the four characters \xff, not the byte.
    EXPECT_TRUE(info.out.starts_with("$'bad\\xff.sba'\n")) << info.out;

    const CliResult exported = run({"export", "bad\xff.sba"});
    EXPECT_EQ(exported.status, 0) << exported.err;
    for (const char* picture : {"bad\xff[1].bmp", "bad\xff[2].bmp", "bad\xff[3].bmp"})
        EXPECT_TRUE(fs::exists(path(picture))) << picture;
    // The exported pictures go back in as input, so odd bytes are tried in names that are read as
    // well as in names that are written.
    const CliResult built = run({"new", "--cf62", "-o", "new\xfe.sba", "bad\xff[1].bmp", "bad\xff[2].bmp"});
    EXPECT_EQ(built.status, 0) << built.err;
    EXPECT_EQ(factsOf(path("new\xfe.sba")).frames, 2);
}

// Checks both halves of the quoting: the escaped form of the name must appear, and the raw control
// byte must not, in results as in error messages.
TEST_F(Robustness, ControlCharactersInNamesNeverReachTheTerminalRaw)
{
    // One frame only, so that the delete case below fails and has to quote the name in its
    // message.
    store("\x1b[31mred.sba", animationFile(1, false));
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string shown;
    };
    // Status 1 is a command that failed on its file, status 2 a command line that is not
    // understood: the last case gives a control sequence where the command should be.
    const Case cases[] = {
        {{"info", "\x1b[31mred.sba"}, 0, "$'\\e[31mred.sba'"},
        {{"info", "\x1b[32mmissing.sba"}, 1, "File not found: $'\\e[32mmissing.sba'"},
        {{"delete", "\x1b[31mred.sba", "1"}, 1, "Cannot delete the only frame: $'\\e[31mred.sba'"},
        {{"info", "tab\there.sba"}, 1, "$'tab\\there.sba'"},
        {{"\x1b]0;title\x07"}, 2, "$'\\e]0;title\\a'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.front() + " " + c.arguments.back());
        const CliResult result = run(c.arguments);
        EXPECT_EQ(result.status, c.status) << result.err;
        // Both streams are searched together, since info prints the name as a result while the
        // other cases print it in an error.
        EXPECT_NE((result.out + result.err).find(c.shown), std::string::npos) << result.out << result.err;
        // This covers the whole output, so the tool may not use a tab in its own layout for these
        // commands either.
        EXPECT_EQ((result.out + result.err).find_first_of("\x1b\x07\t"), std::string::npos) << result.out << result.err;
    }
}

// The list of files written is for programs when it goes to a pipe (the names' exact bytes, one a line)
// and for people on a terminal (shown as the messages show them, no control character let through).
TEST_F(Robustness, ExportListsExactNamesToAPipeAndShownNamesToATerminal)
{
    store("a\nb\x1b.sba", animationFile(2, false));
    struct Case {
        std::vector<std::string> options;
        std::string exact;
        std::string shown;
    };
    const Case cases[] = {
        {{}, "a\nb\x1b[1].bmp\na\nb\x1b[2].bmp\n", "$'a\\nb\\e[1].bmp'\n$'a\\nb\\e[2].bmp'\n"},
        {{"--format", "png"}, "a\nb\x1b[1].png\na\nb\x1b[2].png\n", "$'a\\nb\\e[1].png'\n$'a\\nb\\e[2].png'\n"},
        {{"--format", "gif"}, "a\nb\x1b.gif\n", "$'a\\nb\\e.gif'\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.empty() ? "bmp" : c.options.back());
        std::vector<std::string> arguments{"export", "a\nb\x1b.sba"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const CliResult piped = run(arguments);
        EXPECT_EQ(piped.status, 0) << piped.err;
        EXPECT_EQ(piped.out, c.exact);

        const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        ASSERT_GE(terminal, 0);
        ASSERT_EQ(::grantpt(terminal), 0);
        ASSERT_EQ(::unlockpt(terminal), 0);
        const std::string side = ::ptsname(terminal);
        // Held open here too, so that what the tool wrote stays readable after it ends; raw, so that
        // the line ends come as written.
        const int held = ::open(side.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        ASSERT_GE(held, 0);
        termios mode{};
        ASSERT_EQ(::tcgetattr(held, &mode), 0);
        ::cfmakeraw(&mode);
        ASSERT_EQ(::tcsetattr(held, TCSANOW, &mode), 0);
        const CliResult shown = run(arguments, [&] {
            const int out = ::open(side.c_str(), O_RDWR | O_NOCTTY);
            if (out < 0 || ::dup2(out, STDOUT_FILENO) < 0)
                ::_exit(125);
        });
        EXPECT_EQ(shown.status, 0) << shown.err;
        std::string seen;
        ::fcntl(terminal, F_SETFL, O_NONBLOCK);
        char buffer[4096];
        for (ssize_t n; (n = ::read(terminal, buffer, sizeof buffer)) > 0;)
            seen.append(buffer, static_cast<std::size_t>(n));
        EXPECT_EQ(seen, c.shown);
        ::close(held);
        ::close(terminal);
    }
}

// --- FIFOs -------------------------------------------------------------------------------------

TEST_F(Robustness, NothingWaitsOnAFifo)
{
    store("anim.sba", animationFile(2, false));
    store("p.bmp", {});
    // Makes a real picture to serve as good input for new. Renaming it also clears anim[1].bmp, so
    // the check at the end can tell whether the failed export left one.
    ASSERT_EQ(run({"export", "anim.sba", "--frame", "1"}).status, 0);
    fs::rename(path("anim[1].bmp"), path("p.bmp"));
    // Two kinds of FIFO are set up: out.sba and anim[2].bmp have no reader, so a plain open for
    // writing would block; the silent ones have a writer but no data, so a plain read would block.
    ASSERT_EQ(::mkfifo(path("out.sba").c_str(), 0644), 0);
    ASSERT_EQ(::mkfifo(path("anim[2].bmp").c_str(), 0644), 0);
    ASSERT_EQ(::mkfifo(path("silent.sba").c_str(), 0644), 0);
    ASSERT_EQ(::mkfifo(path("silent.bmp").c_str(), 0644), 0);
    // A writer that never writes: the test holds both FIFOs open.
    const int silentAnimation = ::open(path("silent.sba").c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    // On Linux, opening a FIFO with O_RDWR does not wait for the other end and counts as a writer,
    // so the tool sees neither data nor end of file. O_CLOEXEC keeps the tool from inheriting this
    // end.
    const int silentPicture = ::open(path("silent.bmp").c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(silentAnimation, 0);
    ASSERT_GE(silentPicture, 0);
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    const Case cases[] = {
        {{"loop", "anim.sba", "on", "-o", "out.sba"}, "Not a regular file (nobody reads it): out.sba"},
        {{"export", "anim.sba"}, "Not a regular file (nobody reads it): anim[2].bmp"},
        {{"info", "silent.sba"}, "Timed out waiting for data (nothing for 5 seconds): silent.sba"},
        {{"new", "--cf62", "-o", "made.sba", "p.bmp", "silent.bmp"}, "silent.bmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.front() + " " + c.arguments.back());
        const CliResult result = run(c.arguments);
        EXPECT_FALSE(result.killed) << "it hung";
        EXPECT_EQ(result.status, 1) << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    }
    ::close(silentAnimation);
    ::close(silentPicture);
    // Picture 1 could have been written, but picture 2 failed, so neither may appear.
    EXPECT_FALSE(fs::exists(path("anim[1].bmp")));
    EXPECT_FALSE(fs::exists(path("made.sba")));
    // The FIFO must still be one: a save that renamed its temporary file over it would have left a
    // regular file.
    EXPECT_TRUE(fs::is_fifo(path("out.sba")));
    EXPECT_EQ(temporaries(), std::vector<std::string>{});
}

// --- interruptions -----------------------------------------------------------------------------

// Waits until a file whose name holds mark is made in folder (at most 20 s).
bool waitForCreation(int notify, const std::string& mark)
{
    // The kernel fills the buffer with inotify_event records that are read in place through a
    // cast, so it needs their alignment.
    alignas(inotify_event) char buffer[4096];
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end) {
        // The short wait of 100 ms lets the loop look at its deadline even when no event comes. A
        // poll that times out or is interrupted just goes round again.
        pollfd entry{notify, POLLIN, 0};
        if (::poll(&entry, 1, 100) <= 0)
            continue;
        // One read may bring several events. If it fails, got is -1 and the loop over the records
        // does not start.
        const ssize_t got = ::read(notify, buffer, sizeof buffer);
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // An event without a name has len 0 and no text behind it to read.
            if (event->len > 0 && std::string(event->name).find(mark) != std::string::npos)
                return true;
            // len counts the name with its padding of null bytes. A record with a 16-byte head and
            // len 32 puts the next one 48 bytes on.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    return false;
}

// Runs the tool in folder and sends it signal as soon as it makes a file in watched whose name holds
// mark (a temporary file's, unless told): true when the signal ended it; otherwise it must have finished
// well before the signal came.
bool interruptedAtItsTemporary(const std::vector<std::string>& arguments, const fs::path& folder,
                               const fs::path& watched, int signal, const std::string& mark = ".tarvin-")
{
    const int notify = ::inotify_init1(IN_CLOEXEC);
    EXPECT_GE(notify, 0);
    EXPECT_GE(::inotify_add_watch(notify, watched.c_str(), IN_CREATE), 0);
    CliProcess process(arguments, folder);
    EXPECT_TRUE(waitForCreation(notify, mark)) << "no file of " << mark << " was made";
    ::kill(process.pid(), signal);
    const CliResult result = process.finish();
    ::close(notify);
    EXPECT_FALSE(result.killed);
    if (result.signal == signal)
        return true;
    EXPECT_EQ(result.status, 0) << result.err;
    return false;
}

// Signals the tool once its temporary file exists, then checks that the animation is wholly old or
// wholly new. Both outcomes of the race are checked, but one real interruption per signal is
// required.
TEST_F(Robustness, InterruptedSavesLeaveNothingBehind)
{
    // 256 full records: the save takes long enough to be caught in the middle.
    const Bytes old = animationFile(256, false, 65535);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(::strsignal(signal));
        int caught = 0;
        // Up to five tries, stopping at the first that hits the save. The checks in the loop hold
        // for each try, caught or not.
        for (int attempt = 0; attempt < 5 && caught == 0; ++attempt) {
            // Written afresh each time, because a run that beat the signal has left 255 frames.
            store("big.sba", old);
            if (interruptedAtItsTemporary({"delete", "big.sba", "1"}, folder_.root(), folder_.root(), signal))
                ++caught;
            EXPECT_EQ(temporaries(), std::vector<std::string>{});
            const Facts facts = factsOf(path("big.sba"));
            // 256 frames is the old file and 255 the finished delete. With 256 the bytes must also
            // be unchanged, which the count alone would not show.
            EXPECT_TRUE(facts.frames == 256 || facts.frames == 255) << facts.frames;
            if (facts.frames == 256) {
                EXPECT_EQ(load("big.sba"), old);
            }
        }
        EXPECT_EQ(caught, 1) << "never caught during the save";
    }
}

// Saves anim.sba among planted files that differ in one point each: form of name, age, lock or
// owner. Two are to go and the others must stay.
TEST_F(Robustness, StaleTemporariesAreRemovedByTheNextSave)
{
    store("anim.sba", animationFile(2, false));
    const timespec hourAgo{std::time(nullptr) - 3600, 0};
    auto stale = [&](const std::string& name) {
        store(name, {1, 2, 3});
        const timespec times[2] = {hourAgo, hourAgo};
        // The times are set after the write, which would otherwise make the file new again.
        EXPECT_EQ(::utimensat(AT_FDCWD, path(name).c_str(), times, 0), 0);
    };
    struct Case {
        std::string name;
        bool removed;
    };
    std::vector<Case> cases = {
        {.name = ".anim.sba.tarvin-Ab12Cd", .removed = true},
        {.name = ".tarvin-Zz99Yy", .removed = true},                 // the older naming
        {.name = ".other.sba.tarvin-Qq11Ww", .removed = false},      // locked: a live run writes it
        {.name = ".anim.sba.tarvin-copy-Cc33Dd", .removed = false},  // a hard-linked file's old bytes
        {.name = "anim.sba.tarvin-Ab12Cd", .removed = false},        // not hidden: not ours
        {.name = ".anim.sba.tarvin-Ab1", .removed = false},
    };
    for (const Case& c : cases)
        stale(c.name);
    // Made after the run began: another run's, maybe one that has not locked it yet.
    store(".recent.sba.tarvin-Rr22Tt", {1});
    // An hour ahead stands for a file made after the run began, without having to time one against
    // the other.
    const timespec later[2] = {{std::time(nullptr) + 3600, 0}, {std::time(nullptr) + 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path(".recent.sba.tarvin-Rr22Tt").c_str(), later, 0), 0);
    cases.push_back({.name = ".recent.sba.tarvin-Rr22Tt", .removed = false});
    if (isRoot()) {
        // As old and as well named as those that are removed, and root could delete it, so its
        // owner alone must save it.
        stale(".foreign.sba.tarvin-Ff44Gg");
        ASSERT_EQ(::chown(path(".foreign.sba.tarvin-Ff44Gg").c_str(), 65534, 65534), 0);
        cases.push_back({.name = ".foreign.sba.tarvin-Ff44Gg", .removed = false});  // another user's
    }
    // A flock lock belongs to this open of the file, so the tool's own open runs into it. It must
    // be held until the run is over, hence the close after it.
    const int locked = ::open(path(".other.sba.tarvin-Qq11Ww").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(locked, LOCK_EX), 0);

    const CliResult result = run({"loop", "anim.sba", "on"});
    ::close(locked);
    ASSERT_EQ(result.status, 0) << result.err;
    for (const Case& c : cases)
        EXPECT_EQ(fs::exists(path(c.name)), !c.removed) << c.name;
}

// --- concurrent changes ------------------------------------------------------------------------

TEST_F(Robustness, TwoRunsChangingOneFileBothCount)
{
    // The test holds the lock first, as a third run would: both commands wait for it, then take turns.
    for (int round = 0; round < 3; ++round) {
        // The two changes do not touch each other, so either order ends with the loop on and two
        // frames. A run that read the file before the other had saved would write back the old
        // state of the other's part.
        store("f.sba", animationFile(3, false));
        // O_CLOEXEC matters here: copies inherited by the two runs would keep the lock alive after
        // the close below, and both would go on waiting.
        const int held = ::open(path("f.sba").c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_EQ(::flock(held, LOCK_EX), 0);
        CliProcess loop({"loop", "f.sba", "on"}, folder_.root());
        CliProcess remove({"delete", "f.sba", "2"}, folder_.root());
        EXPECT_TRUE(loop.running(std::chrono::milliseconds(300))) << "did not wait for the lock";
        // No waiting time is needed here, as the check before has already given both runs theirs.
        EXPECT_TRUE(remove.running());
        ::close(held);
        const CliResult looped = loop.finish();
        const CliResult removed = remove.finish();
        EXPECT_EQ(looped.status, 0) << looped.err;
        EXPECT_EQ(removed.status, 0) << removed.err;
        // A save gives a file of one name a new inode, so a run that waited with the old file open
        // must not work from that: it has to take the file as the other run left it.
        const Facts facts = factsOf(path("f.sba"));
        EXPECT_TRUE(facts.loop) << "round " << round;
        EXPECT_EQ(facts.frames, 2) << "round " << round;
    }
    // Started together without a holder: still no change lost.
    for (int round = 0; round < 20; ++round) {
        // Here chance sets the order, so one round proves little and many are run.
        store("f.sba", animationFile(3, false));
        CliProcess loop({"loop", "f.sba", "on"}, folder_.root());
        CliProcess remove({"delete", "f.sba", "2"}, folder_.root());
        EXPECT_EQ(loop.finish().status, 0);
        EXPECT_EQ(remove.finish().status, 0);
        const Facts facts = factsOf(path("f.sba"));
        EXPECT_TRUE(facts.loop && facts.frames == 2) << "round " << round;
    }
}

// --- batch output ------------------------------------------------------------------------------

TEST_F(Robustness, ExportWritesEveryPictureOrNone)
{
    // Picture 1 has an old version, picture 2 is new and picture 3 will fail, so one run shows
    // both that old files are kept and that new ones are withdrawn.
    store("anim.sba", animationFile(3, false));
    fs::create_directory(path("out"));
    const Bytes oldPicture{'o', 'l', 'd'};
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::string folder;
    };
    const Case cases[] = {
        {"beside", {"export", "anim.sba"}, ""},
        {"into a folder", {"export", "anim.sba", "--out-dir", "out"}, "out/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store(c.folder + "anim[1].bmp", oldPicture);
        // /dev/full opens normally and fails writes with ENOSPC, which gives a full disk without
        // filling one.
        fs::create_symlink("/dev/full", path(c.folder + "anim[3].bmp"));
        const CliResult result = run(c.arguments);
        EXPECT_EQ(result.status, 1);
        EXPECT_NE(result.err.find("Disk full"), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "") << "names printed of pictures that are not there";
        EXPECT_EQ(load(c.folder + "anim[1].bmp"), oldPicture);
        EXPECT_FALSE(fs::exists(path(c.folder + "anim[2].bmp")));
        EXPECT_EQ(temporaries(), std::vector<std::string>{});

        // With the bad link gone the same command must succeed, which shows that the link was what
        // stopped it. The names then come in frame order, with the folder as it was given.
        fs::remove(path(c.folder + "anim[3].bmp"));
        const CliResult done = run(c.arguments);
        EXPECT_EQ(done.status, 0) << done.err;
        EXPECT_EQ(done.out, c.folder + "anim[1].bmp\n" + c.folder + "anim[2].bmp\n" + c.folder + "anim[3].bmp\n");
        EXPECT_NE(load(c.folder + "anim[1].bmp"), oldPicture);
    }
}

// Enough frames for several threads: the pictures are those of one frame at a time, in order.
TEST_F(Robustness, ManyFramesExportAsFrameByFrame)
{
    constexpr int frames = 40;
    store("anim.sba", colourAnimationFile(frames, 32));
    fs::create_directory(path("all"));
    fs::create_directory(path("one"));
    const CliResult all = run({"export", "anim.sba", "--out-dir", "all"});
    ASSERT_EQ(all.status, 0) << all.err;
    std::string names;
    for (int k = 1; k <= frames; ++k) {
        names += pictureName("all/", k) + "\n";
        // Each frame in a run of its own gives a picture that no other thread can have touched, to
        // compare with the one from the big run.
        const CliResult one = run({"export", "anim.sba", "--frame", std::to_string(k), "--out-dir", "one"});
        ASSERT_EQ(one.status, 0) << one.err;
        const Bytes picture = load(pictureName("one/", k));
        // The half-empty frames count most here: a picture buffer used again without clearing
        // would show the previous frame where black belongs.
        EXPECT_EQ(load(pictureName("all/", k)), picture) << k;
        // If neighbours looked the same, two swapped pictures would pass the comparison above.
        if (k > 1) {
            EXPECT_NE(picture, load(pictureName("one/", k - 1))) << "frames that look alike show nothing";
        }
    }
    // The names must come out as 1 to 40 even when threads finish in another order.
    EXPECT_EQ(all.out, names);
    EXPECT_EQ(temporaries(), std::vector<std::string>{});
}

// A picture in the middle that cannot be written fails them all; the first such frame is named.
TEST_F(Robustness, AFailureInTheMiddleOfManyFramesKeepsTheOldPictures)
{
    constexpr int frames = 64;
    store("anim.sba", colourAnimationFile(frames, 16));
    fs::create_directory(path("out"));
    const Bytes oldPicture{'o', 'l', 'd'};
    for (int k = 1; k <= frames; ++k)
        store(pictureName("out/", k), oldPicture);
    struct Case {
        const char* name;
        std::function<void()> spoil;
        std::string message;
    };
    // A rename needs write permission on the folder, not on the file it replaces, so a save by
    // rename would not stop at a read-only picture of itself.
    const auto readOnly = [&](int k) { fs::permissions(path(pictureName("out/", k)), fs::perms(0444)); };
    const auto folder = [&](int k) {
        fs::remove(path(pictureName("out/", k)));
        fs::create_directory(path(pictureName("out/", k)));
    };
    const auto full = [&](int k) {
        fs::remove(path(pictureName("out/", k)));
        fs::create_symlink("/dev/full", path(pictureName("out/", k)));
    };
    // Where two pictures are spoiled, the lower number decides: 33 over 50, and 20 over 33 though
    // the kinds of error differ. Which thread fails first must not change the message.
    const Case cases[] = {
        {"a read-only picture", [&] { readOnly(33); }, "Access denied: out/anim[33].bmp"},
        {"a read-only picture before a folder", [&] { readOnly(33), folder(50); }, "Access denied: out/anim[33].bmp"},
        {"a full device before a read-only picture", [&] { full(20), readOnly(33); }, "Disk full"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.spoil();
        const CliResult result = run({"export", "anim.sba", "--out-dir", "out"});
        EXPECT_EQ(result.status, 1);
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "") << "names printed of pictures that are not there";
        for (int k = 1; k <= frames; ++k) {
            const std::string name = path(pictureName("out/", k));
            // symlink_status looks at the link itself, so the link to /dev/full and the folder are
            // passed over and just the plain pictures are compared.
            if (fs::is_regular_file(fs::symlink_status(name))) {
                fs::permissions(name, fs::perms(0644));
                EXPECT_EQ(load(pictureName("out/", k)), oldPicture) << k;
            }
            // Whatever the case left, be it link, empty folder or file, goes before the old
            // picture is put back; otherwise store would write through the link into /dev/full.
            // The next case thus starts clean.
            fs::remove(name);
            store(pictureName("out/", k), oldPicture);
        }
        EXPECT_EQ(temporaries(), std::vector<std::string>{});
    }
}

// A signal in the middle of a long export: no temporary stays, and the pictures are all old or all new;
// into an empty folder, where the pictures are made under their own names, all there or none.
TEST_F(Robustness, AnInterruptedExportLeavesNothingBehind)
{
    constexpr int frames = 256;
    store("anim.sba", colourAnimationFile(frames, 128));
    fs::create_directory(path("out"));
    const Bytes oldPicture{'o', 'l', 'd'};
    for (const bool pictures : {true, false}) {
        for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
            SCOPED_TRACE(std::string(::strsignal(signal)) + (pictures ? ", over old pictures" : ", empty folder"));
            int caught = 0;
            for (int attempt = 0; attempt < 5 && caught == 0; ++attempt) {
                for (int k = 1; k <= frames; ++k) {
                    fs::remove(path(pictureName("out/", k)));
                    if (pictures)
                        store(pictureName("out/", k), oldPicture);
                }
                if (interruptedAtItsTemporary({"export", "anim.sba", "--out-dir", "out"}, folder_.root(), path("out"),
                                              signal, pictures ? ".tarvin-" : "anim["))
                    ++caught;
                EXPECT_EQ(temporaries(), std::vector<std::string>{});
                int old = 0;
                int there = 0;
                for (int k = 1; k <= frames; ++k) {
                    const bool present = fs::exists(path(pictureName("out/", k)));
                    there += present ? 1 : 0;
                    old += present && load(pictureName("out/", k)) == oldPicture ? 1 : 0;
                }
                if (pictures) {
                    EXPECT_EQ(there, frames);
                    EXPECT_TRUE(old == 0 || old == frames) << old << " old pictures of " << frames;
                } else {
                    EXPECT_TRUE(there == 0 || there == frames) << there << " pictures of " << frames;
                }
            }
            EXPECT_EQ(caught, 1) << "never caught during the export";
        }
    }
}

// --- what a replaced file keeps ----------------------------------------------------------------

TEST_F(Robustness, AReplacedFileKeepsItsOwnerModeAndLinks)
{
    store("anim.sba", animationFile(3, false));
    fs::create_hard_link(path("anim.sba"), path("other name.sba"));
    ASSERT_EQ(::chmod(path("anim.sba").c_str(), 0640), 0);
    // As root, the files are another user's: the save must give them back to that user.
    const bool chowned = isRoot() && ::chown(path("anim.sba").c_str(), support::nobody, support::nobody) == 0;
    struct stat before { };
    ASSERT_EQ(::stat(path("anim.sba").c_str(), &before), 0);

    const CliResult result = run({"loop", "anim.sba", "on"});
    ASSERT_EQ(result.status, 0) << result.err;
    struct stat after { };
    ASSERT_EQ(::stat(path("anim.sba").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_nlink, 2u);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_TRUE(factsOf(path("other name.sba")).loop);
    EXPECT_EQ(load("other name.sba"), load("anim.sba"));
    EXPECT_EQ(temporaries(), std::vector<std::string>{});

    // A file of one name, of another user: replaced, with that user's ownership.
    store("single.sba", animationFile(2, false));
    ASSERT_EQ(::chmod(path("single.sba").c_str(), 0604), 0);
    if (chowned) {
        ASSERT_EQ(::chown(path("single.sba").c_str(), 65534, 65534), 0);
    }
    ASSERT_EQ(::stat(path("single.sba").c_str(), &before), 0);
    ASSERT_EQ(run({"delete", "single.sba", "1"}).status, 0);
    ASSERT_EQ(::stat(path("single.sba").c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino) << "replaced, not rewritten";
    EXPECT_EQ(after.st_mode & 07777, 0604u);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
}

// The owner and the group are kept each for itself: a file of another user in one's own group, and one's
// own file in another group.
TEST_F(Robustness, AReplacedFileKeepsItsOwnerAndItsGroupApart)
{
    if (!isRoot())
        GTEST_SKIP() << "needs root to give a file away";
    struct Case {
        uid_t owner;
        gid_t group;
    };
    for (const Case c : {Case{65534, ::getgid()}, Case{::getuid(), 65534}, Case{65534, 65534}}) {
        SCOPED_TRACE(std::to_string(c.owner) + ":" + std::to_string(c.group));
        store("anim.sba", animationFile(2, false));
        ASSERT_EQ(::chown(path("anim.sba").c_str(), c.owner, c.group), 0);
        struct stat before { };
        ASSERT_EQ(::stat(path("anim.sba").c_str(), &before), 0);
        const CliResult result = run({"loop", "anim.sba", "on"});
        ASSERT_EQ(result.status, 0) << result.err;
        struct stat after { };
        ASSERT_EQ(::stat(path("anim.sba").c_str(), &after), 0);
        EXPECT_NE(after.st_ino, before.st_ino) << "replaced, not rewritten";
        EXPECT_EQ(after.st_uid, c.owner);
        EXPECT_EQ(after.st_gid, c.group);
        EXPECT_TRUE(factsOf(path("anim.sba")).loop);
    }
}

// An ordinary user may write this file but cannot give a new one to root. The save must then fail
// rather than change the owner quietly.
TEST_F(Robustness, AnOwnerThatCannotBeKeptKeepsTheOldFile)
{
    if (!isRoot())
        GTEST_SKIP() << "needs root to make a file of another owner";
    // The folder and the file are opened to everyone, so the refusal can come from the ownership
    // and not from a lack of write permission.
    fs::permissions(folder_.root(), fs::perms::all);
    const Bytes old = animationFile(2, false);
    store("root's.sba", old);
    ASSERT_EQ(::chmod(path("root's.sba").c_str(), 0666), 0);
    const CliResult result = run({"loop", "root's.sba", "on"}, dropToNobody);
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("its owner and group cannot be kept"), std::string::npos) << result.err;
    EXPECT_EQ(load("root's.sba"), old);
    struct stat info { };
    ASSERT_EQ(::stat(path("root's.sba").c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 0u);
    EXPECT_EQ(temporaries(), std::vector<std::string>{});
}

// --- links -------------------------------------------------------------------------------------

TEST_F(Robustness, LinksThatMustNotBeFollowedAreRefused)
{
    store("anim.sba", animationFile(3, false));
    fs::create_symlink("nowhere/none.sba", path("dangling.sba"));
    // A link's target need not exist when the link is made, so the two can point at each other.
    fs::create_symlink("loop2.sba", path("loop1.sba"));
    fs::create_symlink("loop1.sba", path("loop2.sba"));
    struct Case {
        std::string output;
        std::string message;
    };
    const Case cases[] = {
        {"dangling.sba", "Invalid file name (a link to nothing): dangling.sba"},
        {"loop1.sba", "Invalid file name (a loop of links): loop1.sba"},
    };
    for (const Case& c : cases) {
        const CliResult result = run({"loop", "anim.sba", "on", "-o", c.output});
        EXPECT_EQ(result.status, 1) << c.output;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        // The refused output must still be the link: it may be neither replaced by a file nor, for
        // the dangling one, completed by making its target's folder.
        EXPECT_TRUE(fs::is_symlink(path(c.output))) << c.output;
    }
    EXPECT_FALSE(fs::exists(path("nowhere")));
    EXPECT_EQ(temporaries(), std::vector<std::string>{});

    // A link of one's own is followed as ever.
    store("real.sba", animationFile(1, false));
    fs::create_symlink("real.sba", path("mine.sba"));
    ASSERT_EQ(run({"loop", "anim.sba", "on", "-o", "mine.sba"}).status, 0);
    EXPECT_TRUE(fs::is_symlink(path("mine.sba")));
    // real.sba had one frame and anim.sba has three, so this shows that the save went through the
    // link to its target.
    EXPECT_EQ(factsOf(path("real.sba")).frames, 3);
}

TEST_F(Robustness, AnotherUsersLinkInASharedFolderIsNotFollowed)
{
    if (!isRoot())
        GTEST_SKIP() << "needs root to plant a link of another user";
    const std::string shared = path("shared");
    fs::create_directory(shared);
    // Open to everyone with the sticky bit, as /tmp is: any user can put a link there, which is
    // what makes its owner matter.
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    store("anim.sba", animationFile(2, false));
    const Bytes victim{'v', 'i', 'c', 't', 'i', 'm'};
    store("victim", victim);
    for (const char* name : {"shared/out.sba", "shared/anim[1].bmp"}) {
        fs::create_symlink(path("victim"), path(name));
        // lchown changes the owner of the link itself; chown would follow it and change the victim
        // file.
        ASSERT_EQ(::lchown(path(name).c_str(), 65534, 65534), 0);
    }
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    const Case cases[] = {
        {{"loop", "anim.sba", "on", "-o", "shared/out.sba"}, "a link another user owns, in a shared folder"},
        {{"export", "anim.sba", "--out-dir", "shared"}, "a link another user owns, in a shared folder"},
    };
    for (const Case& c : cases) {
        const CliResult result = run(c.arguments);
        EXPECT_EQ(result.status, 1) << c.arguments.front();
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    }
    EXPECT_EQ(load("victim"), victim);
    EXPECT_TRUE(fs::is_symlink(path("shared/out.sba")));
    // Picture 2 has nothing in its way, yet must not appear, because picture 1 was refused.
    EXPECT_FALSE(fs::exists(path("shared/anim[2].bmp")));

    // The folder owner's own link is followed.
    ASSERT_EQ(::lchown(path("shared/out.sba").c_str(), 0, 0), 0);
    // Root now owns the link as well as the folder. The victim file then holds the two frames of
    // anim.sba, which shows that the refusal above hung on the link's owner and not on its target.
    EXPECT_EQ(run({"loop", "anim.sba", "on", "-o", "shared/out.sba"}).status, 0);
    EXPECT_EQ(factsOf(path("victim")).frames, 2);
}

}  // namespace
}  // namespace tarvin
