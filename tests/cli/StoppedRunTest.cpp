// qvn stopped by the user in the middle of a run (Ctrl-C, kill, a closed
// terminal): the real program, paused at a step of its run and sent the
// signal, must leave no copy of the user's picture behind, no backup of
// files it did not replace, and every game file whole.
#ifndef _WIN32
#include <gtest/gtest.h>

#include <chrono>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "generate/GameFileBackup.h"
#include "imaging/BmpFormat.h"
#include "platform/FileSystem.h"
#include "support/QvnProcess.h"
#include "support/TempFolder.h"
#include "support/TestPictures.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;
using testing::QvnOutcome;
using testing::QvnProcess;
using testing::QvnProcessOptions;
using testing::ReadBytes;
using testing::RunQvnProcess;
using testing::TempFolder;
using testing::WriteBytes;

// qvn with TMPDIR set.
QvnProcessOptions WithTemporaryFolder(const fs::path& temporary) {
    QvnProcessOptions options;
    options.environment = {{"TMPDIR", PathText(temporary)}};
    return options;
}

// Waits until `reached` holds or the process has ended, checking often, and
// stops (SIGSTOP) the process at once; false when it ended first.
template <typename Condition>
bool PauseWhen(QvnProcess& process, Condition reached) {
    for (;;) {
        if (reached()) {
            process.Signal(SIGSTOP);
            return true;
        }
        if (!process.Running()) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

// The working image of a run under `temporary`, if there is one yet.
std::optional<fs::path> WorkingImageUnder(const fs::path& temporary) {
    std::error_code error;
    for (const fs::directory_entry& run : fs::directory_iterator(temporary, error))
        if (fs::exists(run.path() / "Data" / "imgtemp.tkw", error)) return run.path() / "Data" / "imgtemp.tkw";
    return std::nullopt;
}

mode_t PermissionsOf(const fs::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 07777;
}

TEST(QvnStoppedRun, LeavesNoWorkingFilesAndNoBackupOfUnreplacedFiles) {
    TempFolder folder;
    const fs::path client = folder / "client", temporary = folder / "tmp";
    fs::create_directories(client);
    fs::create_directories(temporary);
    // The client's own files, which the run replaces: any bytes will do.
    for (const char* name : {"LSBg01.ozj", "lo_back_01.ozj", "lo_back_im01.ozj", "Load01.ozj"})
        WriteBytes(client / name, std::vector<std::uint8_t>(100, 7));
    // Large enough that each step takes a while.
    WriteBytes(folder / "big.bmp", WriteBmp24(testing::RampPicture(4000, 3000, 60)));

    const struct {
        const char* when;
        int signal;
        bool afterBackup;
    } rows[] = {
        {"Ctrl-C once the working image is written", SIGINT, false},
        {"a closed terminal once the working image is written", SIGHUP, false},
        {"kill once the backup is made", SIGTERM, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.when);
        QvnProcess qvn({"make", "all", PathText(folder / "big.bmp"), "-o", PathText(client)},
                       WithTemporaryFolder(temporary));
        std::optional<fs::path> workingImage;
        const bool paused = PauseWhen(qvn, [&] {
            if (row.afterBackup) return fs::exists(client / kBackupFolderName);
            return (workingImage = WorkingImageUnder(temporary)).has_value();
        });
        ASSERT_TRUE(paused) << "the run ended before it reached the step";
        if (workingImage) {
            // The user's picture is readable by its owner only.
            EXPECT_EQ(PermissionsOf(*workingImage), 0600u);
            EXPECT_EQ(PermissionsOf(workingImage->parent_path().parent_path()), 0700u);
        }
        qvn.Signal(row.signal);
        qvn.Signal(SIGCONT);
        const QvnOutcome ended = qvn.Wait();
        EXPECT_EQ(ended.status, 128 + row.signal) << "ended by the signal";

        EXPECT_TRUE(fs::is_empty(temporary)) << "working files left behind";
        // What is backed up differs from what is there now: a file the run
        // did not replace has no copy.
        const std::vector<Backup> backups = ListBackups(client);
        for (const Backup& backup : backups)
            for (const fs::path& file : backup.files)
                EXPECT_FALSE(ReadBytes(backup.folder / file) == ReadBytes(client / file)) << "kept unchanged: " << PathText(file);
        // The backup folder stays only for a backup of files the run
        // replaced before the stop (on a busy machine the pause can come
        // that late).
        for (const fs::directory_entry& entry : fs::directory_iterator(client))
            if (!(entry.path().filename() == kBackupFolderName && !backups.empty())) {
                EXPECT_EQ(entry.path().extension(), ".ozj") << "left behind: " << PathText(entry.path());
            }
    }
}

TEST(QvnStoppedRun, AFolderLeftByARunThatEndedIsClearedAwayByTheNext) {
    TempFolder folder;
    const fs::path temporary = folder / "tmp";
    // A process that has ended, and this one, which runs.
    QvnProcess done({"--version"});
    const pid_t ended = done.Pid();
    done.Wait();
    const fs::path leftOver = temporary / ("qvn-" + std::to_string(ended) + "-42");
    const fs::path running = temporary / ("qvn-" + std::to_string(::getpid()) + "-42");
    const fs::path stranger = temporary / "qvn-notes";
    for (const fs::path& run : {leftOver, running, stranger}) {
        fs::create_directories(run / "Data");
        WriteBytes(run / "Data" / "imgtemp.tkw", std::vector<std::uint8_t>{1, 2, 3});
    }
    WriteBytes(folder / "pic.bmp", WriteBmp24(testing::RampPicture(64, 48, 9)));
    const QvnOutcome made =
        RunQvnProcess({"make", "load", PathText(folder / "pic.bmp"), "-o", PathText(folder / "out")},
                      WithTemporaryFolder(temporary));
    ASSERT_EQ(made.status, 0) << made.err;

    EXPECT_FALSE(fs::exists(leftOver));
    EXPECT_TRUE(fs::exists(running / "Data" / "imgtemp.tkw"));
    EXPECT_TRUE(fs::exists(stranger / "Data" / "imgtemp.tkw"));
}

}  // namespace
}  // namespace quorvane
#endif
