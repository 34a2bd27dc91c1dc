// qvn edit, the real program: a stand-in editor of the test's own is started
// on the working copy, and the test saves it the ways editors do (in place,
// by a temporary file and a rename, twice in a row, half written). Every
// good save goes into the container, the container is backed up once, a
// half-written one is not taken, and nothing is left behind.
#ifndef _WIN32

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/Qvn.h"
#include "generate/TextureContainer.h"
#include "imaging/PictureLoader.h"
#include "imaging/TgaFormat.h"
#include "platform/FileSystem.h"
#include "support/TempFolder.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

// Long enough never to be reached by a working program: it only keeps a
// hang from holding the suite.
constexpr auto kHangLimit = std::chrono::seconds(60);

BgraPicture Texture(std::uint8_t shade) {
    BgraPicture picture{6, 5, Bytes(6 * 5 * 4)};
    for (std::size_t i = 0; i < picture.bgra.size(); ++i)
        picture.bgra[i] = static_cast<std::uint8_t>(i % 4 == 3 ? (i * 7) % 256 : shade + i);
    return picture;
}

// qvn edit running, its standard input and output on pipes.
class EditRun {
public:
    EditRun(const fs::path& container, const fs::path& editor, const fs::path& temporary) {
        int in[2], out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0) throw std::runtime_error("no pipe");
        std::vector<std::string> args = {QUORVANE_QVN_PATH, "edit", PathText(container), "--with", PathText(editor)};
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        const std::string tmpdir = PathText(temporary);
        child_ = ::fork();
        if (child_ == 0) {
            ::setenv("TMPDIR", tmpdir.c_str(), 1);
            ::dup2(in[0], STDIN_FILENO), ::dup2(out[1], STDOUT_FILENO), ::dup2(out[1], STDERR_FILENO);
            ::close(in[1]), ::close(out[0]);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(in[0]), ::close(out[1]);
        input_ = in[1], output_ = out[0];
        // Enter pressed after the program has ended must not end the test.
        ::signal(SIGPIPE, SIG_IGN);
    }
    ~EditRun() {
        if (child_ > 0) {
            ::kill(child_, SIGKILL);
            ::waitpid(child_, nullptr, 0);
        }
        ::close(input_), ::close(output_);
    }

    // Reads what the program prints until a line holds `text`; false when
    // it ends or hangs first. Everything read is kept in `printed`.
    bool WaitFor(const std::string& text) {
        const auto until = std::chrono::steady_clock::now() + kHangLimit;
        while (printed.find(text, seen_) == std::string::npos) {
            pollfd ready{output_, POLLIN, 0};
            if (std::chrono::steady_clock::now() > until || ::poll(&ready, 1, 100) < 0) return false;
            if (ready.revents == 0) continue;
            char buffer[512];
            const ssize_t got = ::read(output_, buffer, sizeof buffer);
            if (got <= 0) return false;
            printed.append(buffer, static_cast<std::size_t>(got));
        }
        seen_ = printed.find(text, seen_) + text.size();
        return true;
    }

    int PressEnterAndWait() {
        static_cast<void>(::write(input_, "\n", 1));
        while (WaitFor("\x01never")) {
        }
        int status = 0;
        ::waitpid(child_, &status, 0);
        child_ = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string printed;

private:
    pid_t child_ = 0;
    int input_ = -1, output_ = -1;
    std::size_t seen_ = 0;
};

TEST(QvnEdit, EverySaveGoesBackAndNothingIsLeftBehind) {
    TempFolder folder;
    const fs::path client = folder / "Interface", temporary = folder / "tmp";
    fs::create_directories(client);
    fs::create_directories(temporary);
    const fs::path container = client / "newui_btn.OZT";
    const Bytes original = WrapInTextureContainer(WriteTextureTga(Texture(10)));
    WriteBytes(container, original);
    // The editor of the test's own: it notes which file it was given.
    const fs::path editor = folder / "editor.sh", given = folder / "given";
    WriteBytes(editor, [&] {
        const std::string script = "#!/bin/sh\nprintf '%s' \"$1\" > '" + PathText(given) + ".part'\nmv '" +
                                   PathText(given) + ".part' '" + PathText(given) + "'\n";
        return Bytes(script.begin(), script.end());
    }());
    fs::permissions(editor, fs::perms::owner_all);

    EditRun run(container, editor, temporary);
    ASSERT_TRUE(run.WaitFor("Enter ends")) << run.printed;
    for (int i = 0; i < 600 && !fs::exists(given); ++i) ::usleep(100'000);
    ASSERT_TRUE(fs::exists(given)) << "the editor was started";
    const Bytes givenBytes = ReadBytes(given);
    const fs::path working = PathFromUtf8(std::string(givenBytes.begin(), givenBytes.end()));
    EXPECT_EQ(working.extension(), ".png");
    EXPECT_EQ(DecodePictureWithAlpha(ReadBytes(working)).bgra, Texture(10).bgra) << "the texture's own pixels";

    // In place.
    WriteBytes(working, EncodePngWithAlpha(Texture(40)));
    ASSERT_TRUE(run.WaitFor("saved: ")) << run.printed;
    EXPECT_EQ(DecodeTga(ReadTextureContainer(ReadBytes(container)).picture, true).bgra, Texture(40).bgra);
    // By a temporary file and a rename, twice in a row: the last is what stays.
    for (const std::uint8_t shade : {70, 100}) {
        WriteBytes(fs::path(working).concat(".tmp"), EncodePngWithAlpha(Texture(shade)));
        fs::rename(fs::path(working).concat(".tmp"), working);
    }
    ASSERT_TRUE(run.WaitFor("saved: ")) << run.printed;
    for (int i = 0; i < 600 && DecodeTga(ReadTextureContainer(ReadBytes(container)).picture, true).bgra != Texture(100).bgra;
         ++i)
        ASSERT_TRUE(run.WaitFor("saved: ")) << run.printed;
    // Half written, and left so: not taken.
    const Bytes half = EncodePngWithAlpha(Texture(130));
    WriteBytes(working, Bytes(half.begin(), half.begin() + static_cast<long>(half.size()) / 2));
    ASSERT_TRUE(run.WaitFor("does not decode")) << run.printed;
    EXPECT_EQ(run.PressEnterAndWait(), kExitOk) << run.printed;

    EXPECT_EQ(DecodeTga(ReadTextureContainer(ReadBytes(container)).picture, true).bgra, Texture(100).bgra)
        << "the last good save";
    std::vector<fs::path> backups;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(client / ".quorvane-backup"))
        if (entry.is_regular_file()) backups.push_back(entry.path());
    ASSERT_EQ(backups.size(), 1u) << "backed up once";
    EXPECT_EQ(ReadBytes(backups.front()), original);
    EXPECT_TRUE(fs::is_empty(temporary)) << "the working copy went with its folder";
    std::size_t entries = 0;
    for ([[maybe_unused]] const fs::directory_entry& entry : fs::directory_iterator(client)) ++entries;
    EXPECT_EQ(entries, 2u) << "only the container and its backups in the client's folder";
}

TEST(QvnEdit, AnEditorThatCannotStartIsSaidAndTheContainerIsLeft) {
    TempFolder folder;
    const Bytes original = WrapInTextureContainer(WriteTextureTga(Texture(10)));
    WriteBytes(folder / "a.ozt", original);
    fs::create_directories(folder / "tmp");
    EditRun run(folder / "a.ozt", folder / "no-such-editor", folder / "tmp");
    ASSERT_TRUE(run.WaitFor("cannot be started")) << run.printed;
    EXPECT_EQ(run.PressEnterAndWait(), kExitFailed);
    EXPECT_EQ(ReadBytes(folder / "a.ozt"), original);
    EXPECT_TRUE(fs::is_empty(folder / "tmp"));
}

}  // namespace
}  // namespace quorvane

#endif
