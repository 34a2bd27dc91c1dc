// qvn given what a careless or hostile user gives it: pipes, links, names the
// system refuses, damaged files, files in the way. Each row runs the real
// program with a time limit, so that a hang fails the row instead of the
// suite, and checks that the client folder is byte for byte as it was.
#ifndef _WIN32
#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <map>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "imaging/BmpFormat.h"
#include "platform/FileSystem.h"
#include "support/QvnProcess.h"
#include "support/TempFolder.h"
#include "support/TestPictures.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;
using testing::QvnOutcome;
using testing::ReadBytes;
using testing::RunQvnProcess;
using testing::Within;
using testing::TempFolder;
using testing::WriteBytes;

// Every entry under `folder`: its kind and, for files, its bytes.
std::map<std::string, std::vector<std::uint8_t>> Snapshot(const fs::path& folder) {
    // Keys are paths relative to `folder`, so two snapshots of the same folder compare equal, and
    // std::map keeps them sorted, so == compares the entries one by one.
    std::map<std::string, std::vector<std::uint8_t>> entries;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = PathText(entry.path().lexically_relative(folder));
        // symlink_status does not follow links, so a link is recorded as a link and whatever it
        // points to is never opened.
        const fs::file_status status = entry.symlink_status();
        // Only regular files are read, because opening a pipe to read it would wait for a writer.
        // Every other kind is stored as one byte holding its file type, which still shows a file
        // turning into a folder, a link or a pipe.
        if (fs::is_regular_file(status)) entries[name] = ReadBytes(entry.path());
        else entries[name] = {static_cast<std::uint8_t>(status.type())};
    }
    return entries;
}

TEST(QvnHostileInput, RefusesWithAMessageAndLeavesTheClientFolderAsItWas) {
    TempFolder folder;
    const fs::path client = folder / "client";
    fs::create_directory(client);
    WriteBytes(folder / "pic.bmp", WriteBmp24(testing::RampPicture(160, 120, 90)));
    const QvnOutcome made = RunQvnProcess({"make", "all", PathText(folder / "pic.bmp"), "-o", PathText(client)});
    ASSERT_EQ(made.status, 0) << made.err;
    // This is a JPEG the user unwrapped and edited. The rows that would write LSBg01.jpg must
    // refuse to do so without --force.
    WriteBytes(client / "LSBg01.jpg", std::vector<std::uint8_t>{'m', 'i', 'n', 'e'});  // the user's edited copy

    // The pipe is made outside the client folder, so the snapshot never sees it. A program that
    // opens it for reading would block, and the time limit turns that into one failed row.
    ASSERT_EQ(::mkfifo(PathText(folder / "pipe.jpg").c_str(), 0600), 0);
    auto damaged = ReadBytes(folder / "pic.bmp");
    // Half a BMP: its header promises more pixel data than the file holds.
    damaged.resize(damaged.size() / 2);
    WriteBytes(folder / "damaged.bmp", damaged);
    // A container qvn itself made, minus its last 60 bytes, saved outside the client folder so
    // that the client stays as made.
    auto cut = ReadBytes(client / "LSBg02.ozj");
    cut.resize(cut.size() - 60);
    WriteBytes(folder / "cut.ozj", cut);
    WriteBytes(folder / "not-a-folder", std::vector<std::uint8_t>{1});
    // 300 bytes is longer than the 255-byte name limit of common Linux file systems, so a file of
    // this name cannot be created.
    const std::string longName(300, 'x');
    const std::string pic = PathText(folder / "pic.bmp"), dir = PathText(client);

    // Each row holds a label for failure messages, the arguments, the exit status expected and
    // text that stderr must contain. Status 1 is a failure; status 2 is a usage error, as for a
    // preview named with an extension that is no picture format.
    const struct {
        const char* name;
        std::vector<std::string> args;
        int status;
        std::string says;
    } rows[] = {
        {"make: a pipe as the picture", {"make", "load", PathText(folder / "pipe.jpg"), "-o", dir}, 1, "not a regular file"},
        {"info: a pipe", {"info", PathText(folder / "pipe.jpg")}, 1, "not a regular file"},
        {"unwrap: a pipe", {"unwrap", PathText(folder / "pipe.jpg"), "-o", dir}, 1, "not a regular file"},
        {"make: a damaged picture", {"make", "load", PathText(folder / "damaged.bmp"), "-o", dir}, 1, "damaged.bmp"},
        {"make: an empty output name", {"make", "load", pic, "-o", ""}, 1, "\"\": "},
        {"make: an output name too long", {"make", "load", pic, "-o", PathText(client / longName)}, 1, longName},
        {"make: an output that is a file", {"make", "load", pic, "-o", PathText(folder / "not-a-folder")}, 1,
         "not-a-folder: not a folder"},
        {"wrap: a name too long", {"wrap", PathText(folder / longName), "-o", dir}, 1, longName},
        {"unwrap: onto the user's copy", {"unwrap", PathText(client / "LSBg01.ozj")}, 1, "--force"},
        {"unwrap: a container cut short", {"unwrap", PathText(folder / "cut.ozj"), "-o", dir}, 1, "cut short"},
        {"preview: onto a game file", {"preview", "load", dir, "-o", PathText(client / "LSBg03.ozj")}, 2, ".png"},
        {"preview: onto the user's copy", {"preview", "load", dir, "-o", PathText(client / "LSBg01.jpg")}, 1, "--force"},
        {"preview: an output name too long", {"preview", "load", dir, "-o", PathText(folder / (longName + ".png"))}, 1,
         longName},
        {"restore: no backups", {"restore", dir}, 1, "no backups"},
        {"check: an empty folder name", {"check", ""}, 1, "\"\": not a folder"},
    };
    // The snapshot is taken once, after every fixture is in place. Each row compares against it,
    // so the first row to change the folder is named, and every later row fails too.
    const auto before = Snapshot(client);
    for (const auto& row : rows) {
        // A run that outlasts 20 seconds comes back with timedOut set rather than hanging the
        // whole suite.
        const QvnOutcome outcome = RunQvnProcess(row.args, Within(std::chrono::seconds(20)));
        EXPECT_FALSE(outcome.timedOut) << row.name;
        EXPECT_EQ(outcome.status, row.status) << row.name << ": " << outcome.err;
        EXPECT_NE(outcome.err.find(row.says), std::string::npos) << row.name << ": " << outcome.err;
        EXPECT_TRUE(Snapshot(client) == before) << row.name << ": the client folder changed";
    }

    // A pipe named like a game file: check and preview refuse it without waiting on it.
    ASSERT_EQ(::mkfifo(PathText(client / "lo_back_im01.OZJ").c_str(), 0600), 0);
    // With the real file gone, the pipe under its upper-case extension is the only entry of that
    // name. Check and preview must find it regardless of letter case and refuse it without opening
    // it for reading.
    fs::remove(client / "lo_back_im01.ozj");
    // A fresh baseline, since the folder now holds the pipe in place of the container.
    const auto withPipe = Snapshot(client);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"check", dir}, {"preview", "loading1", dir, "-o", PathText(folder / "p.bmp")}}) {
        const QvnOutcome outcome = RunQvnProcess(args, Within(std::chrono::seconds(20)));
        EXPECT_FALSE(outcome.timedOut) << args[0];
        // Only the status is checked here, not the message text.
        EXPECT_EQ(outcome.status, 1) << args[0] << ": " << outcome.err;
        EXPECT_TRUE(Snapshot(client) == withPipe) << args[0];
    }
}

}  // namespace
}  // namespace quorvane
#endif
