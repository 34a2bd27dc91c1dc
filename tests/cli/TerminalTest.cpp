// qvn on a terminal: the real program on a pseudo-terminal shows what a run
// is doing from its start; into a pipe it prints only what it wrote.
#ifndef _WIN32
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

#include "imaging/BmpFormat.h"
#include "platform/FileSystem.h"
#include "support/QvnProcess.h"
#include "support/TempFolder.h"
#include "support/TestPictures.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;
using testing::WriteBytes;

// Everything qvn printed, with a terminal or a pipe for its output; nothing
// when the system gives no pseudo-terminal.
std::optional<std::string> RunQvnOn(bool terminal, const std::vector<std::string>& args) {
    testing::QvnProcessOptions options;
    options.terminal = terminal;
    try {
        const testing::QvnOutcome outcome = testing::RunQvnProcess(args, options);
        return outcome.out + outcome.err;
    } catch (const std::runtime_error&) {
        return std::nullopt;
    }
}

TEST(QvnTerminal, ARunShowsEachStepBeforeItsFilesOnATerminalAndNothingIntoAPipe) {
    TempFolder folder;
    WriteBytes(folder / "pic.bmp", WriteBmp24(testing::RampPicture(320, 240, 9)));
    const std::vector<std::string> args = {"make", "headboard", PathText(folder / "pic.bmp"), "-o",
                                           PathText(folder / "out")};

    const std::optional<std::string> terminal = RunQvnOn(true, args);
    if (!terminal) GTEST_SKIP() << "this system gives no pseudo-terminal";
    const std::string& shown = *terminal;
    const std::size_t firstFile = shown.find("New_lo_back_01.ozj");
    ASSERT_NE(firstFile, std::string::npos) << shown;
    std::size_t next = 0;  // where the next step may begin
    for (const char* step : {"reading pic.bmp", "decoding pic.bmp", "making the working image", "scaling the picture",
                             "headboard: tile 1 of 2 (1 of 2)", "headboard: tile 2 of 2 (2 of 2)"}) {
        const std::size_t at = shown.find(std::string("\r\x1b[K") + step);
        EXPECT_TRUE(at != std::string::npos && at >= next && at < firstFile) << step << " in:\n" << shown;
        if (at != std::string::npos) next = at + 1;
    }

    const std::optional<std::string> piped = RunQvnOn(false, args);
    ASSERT_TRUE(piped);
    EXPECT_EQ(*piped, PathText(folder / "out" / "New_lo_back_01.ozj") + "\n" +
                         PathText(folder / "out" / "New_lo_back_02.ozj") + "\n");
}

}  // namespace
}  // namespace quorvane
#endif
