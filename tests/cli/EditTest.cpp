// qvn edit, the real program: a stand-in editor of the test's own is started
// on the working copy, and the test saves it the ways editors do (in place,
// by a temporary file and a rename, twice in a row, half written). Every
// good save goes into the container, the container is backed up once, a
// half-written one is not taken, and nothing is left behind.
#ifndef _WIN32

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
#include "support/QvnProcess.h"
#include "support/TempFolder.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using testing::QvnProcess;
using testing::QvnProcessOptions;
using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

BgraPicture Texture(std::uint8_t shade) {
    BgraPicture picture{6, 5, Bytes(6 * 5 * 4)};
    for (std::size_t i = 0; i < picture.bgra.size(); ++i)
        picture.bgra[i] = static_cast<std::uint8_t>(i % 4 == 3 ? (i * 7) % 256 : shade + i);
    return picture;
}

// qvn edit running with the editor given and its working copy under
// `temporary`.
QvnProcess StartEdit(const fs::path& container, const fs::path& editor, const fs::path& temporary) {
    QvnProcessOptions options;
    options.environment = {{"TMPDIR", PathText(temporary)}};
    return QvnProcess({"edit", PathText(container), "--with", PathText(editor)}, options);
}

// Enter ends the session.
int PressEnterAndWait(QvnProcess& run) {
    run.Write("\n");
    return run.Wait().status;
}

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

    QvnProcess run = StartEdit(container, editor, temporary);
    ASSERT_TRUE(run.WaitForOutput("Enter ends")) << run.Printed();
    for (int i = 0; i < 600 && !fs::exists(given); ++i) ::usleep(100'000);
    ASSERT_TRUE(fs::exists(given)) << "the editor was started";
    const Bytes givenBytes = ReadBytes(given);
    const fs::path working = PathFromUtf8(std::string(givenBytes.begin(), givenBytes.end()));
    EXPECT_EQ(working.extension(), ".png");
    EXPECT_EQ(DecodePictureWithAlpha(ReadBytes(working)).bgra, Texture(10).bgra) << "the texture's own pixels";

    // In place.
    WriteBytes(working, EncodePngWithAlpha(Texture(40)));
    ASSERT_TRUE(run.WaitForOutput("saved: ")) << run.Printed();
    EXPECT_EQ(DecodeTga(ReadTextureContainer(ReadBytes(container)).picture, true).bgra, Texture(40).bgra);
    // By a temporary file and a rename, twice in a row: the last is what stays.
    for (const std::uint8_t shade : {70, 100}) {
        WriteBytes(fs::path(working).concat(".tmp"), EncodePngWithAlpha(Texture(shade)));
        fs::rename(fs::path(working).concat(".tmp"), working);
    }
    ASSERT_TRUE(run.WaitForOutput("saved: ")) << run.Printed();
    for (int i = 0; i < 600 && DecodeTga(ReadTextureContainer(ReadBytes(container)).picture, true).bgra != Texture(100).bgra;
         ++i)
        ASSERT_TRUE(run.WaitForOutput("saved: ")) << run.Printed();
    // Half written, and left so: not taken.
    const Bytes half = EncodePngWithAlpha(Texture(130));
    WriteBytes(working, Bytes(half.begin(), half.begin() + static_cast<long>(half.size()) / 2));
    ASSERT_TRUE(run.WaitForOutput("does not decode")) << run.Printed();
    EXPECT_EQ(PressEnterAndWait(run), kExitOk) << run.Printed();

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
    QvnProcess run = StartEdit(folder / "a.ozt", folder / "no-such-editor", folder / "tmp");
    ASSERT_TRUE(run.WaitForOutput("cannot be started")) << run.Printed();
    EXPECT_EQ(PressEnterAndWait(run), kExitFailed);
    EXPECT_EQ(ReadBytes(folder / "a.ozt"), original);
    EXPECT_TRUE(fs::is_empty(folder / "tmp"));
}

}  // namespace
}  // namespace quorvane

#endif
