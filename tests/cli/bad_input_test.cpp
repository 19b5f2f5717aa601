// The built tarvin-cli given broken files: exit status 1, a message on stderr that names the file and
// the cause, nothing on stdout, and no file written or changed. Valid files with awkward names work.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "bad_input_files.h"
#include "document/animation.h"
#include "sba/sba_file.h"
#include "support/temp_folder.h"

// POSIX leaves this declaration to the program. It is passed on so that the tool runs in the
// test's own environment.
extern char** environ;

namespace tarvin {
namespace {

namespace fs = std::filesystem;
using badinput::Kind;
using badinput::Outcome;
using badinput::Row;

// A status of -1 means that the tool did not start or did not exit normally, so it matches neither
// success nor refusal.
struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

std::string readText(const fs::path& path)
{
    const badinput::Bytes bytes = badinput::readFile(path);
    return std::string(bytes.begin(), bytes.end());
}

// The tool's output files lie in base_, while the files under test lie in root_ below it.
// Otherwise the caught output would show up in the snapshots as a change.
class BadInputCli : public ::testing::TestWithParam<Row> {
protected:
    void SetUp() override { fs::create_directory(root_); }

    // Runs the tool with its output caught in files outside the folder under test.
    Result run(const std::vector<std::string>& arguments)
    {
        std::vector<std::string> all{TARVIN_CLI};
        all.insert(all.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        // argv only points into the strings of all, so all must not grow or change between here
        // and the spawn.
        for (std::string& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        const std::string out = (base_ / "stdout").string();
        const std::string err = (base_ / "stderr").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The actions take effect in the child before the tool starts. Several runs in one test
        // share these two files, and O_TRUNC keeps the text of an earlier run out of a later
        // result.
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = 0;
        Result result;
        // Gives back an error number instead of setting errno, and takes argv[0] as a path without
        // searching PATH.
        const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(spawned, 0) << argv[0];
        if (spawned != 0)
            return result;
        int status = 0;
        EXPECT_EQ(::waitpid(pid, &status, 0), pid);
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.out = readText(out);
        result.err = readText(err);
        return result;
    }

    // checkCause off: a command that writes in place may refuse the name as an output first, for its own reason.
    void expectRefused(const Result& r, const Row& row, const fs::path& path, const badinput::Snapshot& before,
                       bool checkCause = true)
    {
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_EQ(r.out, "");
        if (checkCause) {
            EXPECT_NE(r.err.find(row.cause), std::string::npos) << r.err;
        }
        // Only file errors have to name the file; the size rule has a fixed text of its own.
        if (row.outcome == Outcome::FileError) {
            EXPECT_NE(r.err.find(path.string()), std::string::npos) << r.err;
        }
        EXPECT_EQ(badinput::snapshot(root_), before) << "a file was written, changed or removed";
    }

    // Members are built in this order: base_ refers to folder_ and root_ is made from base_, so
    // the declarations must not be reordered.
    support::TempFolder folder_;
    const fs::path& base_ = folder_.root();
    const fs::path root_ = base_ / "files";
};

TEST_P(BadInputCli, IsRefusedClearlyAndWritesNothing)
{
    const Row& row = GetParam();
    const fs::path good = root_ / "good.sba";
    // Written before the snapshot, so that damage to the valid animation counts as a change too.
    badinput::writeFile(good, badinput::goodAnimation());
    const fs::path path = row.make(root_);
    const badinput::Snapshot before = badinput::snapshot(root_);
    const std::string out = (root_ / "out.sba").string();

    if (row.kind == Kind::Animation) {
        const Result info = run({"info", path.string()});
        if (row.outcome == Outcome::Works) {
            EXPECT_EQ(info.status, 0) << info.err;
            EXPECT_NE(info.out, "");
            const Result loop = run({"loop", path.string(), "off", "-o", out});
            EXPECT_EQ(loop.status, 0) << loop.err;
            EXPECT_TRUE(fs::exists(out));
            return;
        }
        expectRefused(info, row, path, before);
        // Without -o the broken file is also the output, so only the status, the file name and the
        // untouched folder are checked.
        expectRefused(run({"loop", path.string(), "off"}), row, path, before, false);
        expectRefused(run({"loop", path.string(), "on", "-o", out}), row, path, before);
        expectRefused(run({"export", path.string(), "--out-dir", root_.string()}), row, path, before);
        return;
    }

    const Result add = run({"add", good.string(), "--after", "1", "-o", out, path.string()});
    if (row.outcome == Outcome::Works) {
        EXPECT_EQ(add.status, 0) << add.err;
        Animation doc;
        DocumentListener quiet;
        readAnimation(doc, out, quiet);
        // Two frames from good.sba and the one picture added.
        EXPECT_EQ(doc.frameCount(), 3);
        return;
    }
    expectRefused(add, row, path, before);
    // In place: the animation keeps its bytes.
    expectRefused(run({"add", good.string(), "--after", "1", path.string()}), row, path, before);
    // The size rule rows need an animation to be compared with, and new has none, so only
    // unreadable files are tried.
    if (row.outcome == Outcome::FileError) {
        expectRefused(run({"new", "--cf62", "-o", out, path.string()}), row, path, before);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, BadInputCli, ::testing::ValuesIn(badinput::rows()),
                         [](const ::testing::TestParamInfo<Row>& row) { return std::string(row.param.label); });

}  // namespace
}  // namespace tarvin
