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
#include "support/TempFolder.h"
#include "support/TestPictures.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

struct Outcome {
    int status = -1;
    std::string err;
    bool timedOut = false;
};

Outcome RunQvnProcess(const std::vector<std::string>& args, std::chrono::seconds limit) {
    int errPipe[2];
    if (::pipe(errPipe) != 0) throw std::runtime_error("no pipe");
    std::vector<std::string> all = {QUORVANE_QVN_PATH};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : all) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(errPipe[1], 2);
        const int devNull = ::open("/dev/null", O_WRONLY);
        ::dup2(devNull, 1);
        ::close(errPipe[0]);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(errPipe[1]);
    Outcome outcome;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int wait = 0;
    while (::waitpid(child, &wait, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            outcome.timedOut = true;
            ::kill(child, SIGKILL);
            ::waitpid(child, &wait, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (WIFEXITED(wait)) outcome.status = WEXITSTATUS(wait);
    else if (WIFSIGNALED(wait)) outcome.status = 128 + WTERMSIG(wait);
    char buffer[4096];
    for (ssize_t got; (got = ::read(errPipe[0], buffer, sizeof buffer)) > 0;) outcome.err.append(buffer, std::size_t(got));
    ::close(errPipe[0]);
    return outcome;
}

// Every entry under `folder`: its kind and, for files, its bytes.
std::map<std::string, std::vector<std::uint8_t>> Snapshot(const fs::path& folder) {
    std::map<std::string, std::vector<std::uint8_t>> entries;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = PathText(entry.path().lexically_relative(folder));
        const fs::file_status status = entry.symlink_status();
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
    const Outcome made = RunQvnProcess({"make", "all", PathText(folder / "pic.bmp"), "-o", PathText(client)},
                                       std::chrono::seconds(60));
    ASSERT_EQ(made.status, 0) << made.err;
    WriteBytes(client / "LSBg01.jpg", std::vector<std::uint8_t>{'m', 'i', 'n', 'e'});  // the user's edited copy

    ASSERT_EQ(::mkfifo(PathText(folder / "pipe.jpg").c_str(), 0600), 0);
    auto damaged = ReadBytes(folder / "pic.bmp");
    damaged.resize(damaged.size() / 2);
    WriteBytes(folder / "damaged.bmp", damaged);
    auto cut = ReadBytes(client / "LSBg02.ozj");
    cut.resize(cut.size() - 60);
    WriteBytes(folder / "cut.ozj", cut);
    WriteBytes(folder / "not-a-folder", std::vector<std::uint8_t>{1});
    const std::string longName(300, 'x');
    const std::string pic = PathText(folder / "pic.bmp"), dir = PathText(client);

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
    const auto before = Snapshot(client);
    for (const auto& row : rows) {
        const Outcome outcome = RunQvnProcess(row.args, std::chrono::seconds(20));
        EXPECT_FALSE(outcome.timedOut) << row.name;
        EXPECT_EQ(outcome.status, row.status) << row.name << ": " << outcome.err;
        EXPECT_NE(outcome.err.find(row.says), std::string::npos) << row.name << ": " << outcome.err;
        EXPECT_TRUE(Snapshot(client) == before) << row.name << ": the client folder changed";
    }

    // A pipe named like a game file: check and preview refuse it without waiting on it.
    ASSERT_EQ(::mkfifo(PathText(client / "lo_back_im01.OZJ").c_str(), 0600), 0);
    fs::remove(client / "lo_back_im01.ozj");
    const auto withPipe = Snapshot(client);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"check", dir}, {"preview", "loading1", dir, "-o", PathText(folder / "p.bmp")}}) {
        const Outcome outcome = RunQvnProcess(args, std::chrono::seconds(20));
        EXPECT_FALSE(outcome.timedOut) << args[0];
        EXPECT_EQ(outcome.status, 1) << args[0] << ": " << outcome.err;
        EXPECT_TRUE(Snapshot(client) == withPipe) << args[0];
    }
}

}  // namespace
}  // namespace quorvane
#endif
