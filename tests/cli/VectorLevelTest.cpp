// The files of a run do not depend on the vector code the processor runs:
// the real program, capped at each level by QUORVANE_VECTORS, writes the
// same bytes.
#ifndef _WIN32
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/ProcessorFeatures.h"
#include "support/TempFolder.h"
#include "support/TestPictures.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::TempFolder;

// A ramp with noise in every block, odd in both sizes so that the edge
// blocks and the vector loops' ends are taken too.
DibBitmap NoisyRamp() {
    DibBitmap picture = testing::RampPicture(1283, 723, 40);
    std::uint32_t seed = 4242;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            seed = seed * 1103515245u + 12345u;
            Rgb pixel = picture.PixelAt(x, y);
            pixel.blue = static_cast<std::uint8_t>(pixel.blue + (seed >> 27));
            picture.SetPixel(x, y, pixel);
        }
    return picture;
}

// The real program with `environment` set before it (a shell's `NAME=value`
// words, or `env -u NAME`); what it prints goes to `output` (or nowhere) and
// its messages to `errors`.
int RunQvn(const std::string& environment, const std::string& arguments, const fs::path& errors,
           const fs::path& output = "/dev/null") {
    const std::string command = environment + " '" + QUORVANE_QVN_PATH + "' " + arguments + " >'" + output.string() +
                                "' 2>'" + errors.string() + "'";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string TextOf(const fs::path& file) {
    const std::vector<std::uint8_t> bytes = ReadBytes(file);
    return std::string(bytes.begin(), bytes.end());
}

TEST(QvnVectorLevels, EveryLevelWritesTheSameFiles) {
    TempFolder temp;
    const fs::path picture = temp.path() / "noisy.bmp";
    testing::WritePictureFile(picture, NoisyRamp());
    auto run = [&](const std::string& level) {
        const fs::path out = temp.path() / ("out-" + level);
        const std::string environment = level.empty() ? "env -u QUORVANE_VECTORS" : "QUORVANE_VECTORS=" + level;
        EXPECT_EQ(RunQvn(environment, "make all '" + picture.string() + "' --fit crop -o '" + out.string() + "'",
                         temp.path() / "errors.txt"),
                  0)
            << level;
        EXPECT_EQ(ReadBytes(temp.path() / "errors.txt").size(), 0u) << level;
        return out;
    };
    const fs::path chosen = run("");
    std::size_t files = 0;
    for (VectorLevel level : RunnableVectorLevels()) {
        const fs::path out = run(std::string(VectorLevelName(level)));
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(chosen)) {
            if (!entry.is_regular_file()) continue;
            const fs::path relative = fs::relative(entry.path(), chosen);
            ASSERT_TRUE(fs::exists(out / relative)) << relative << ", " << VectorLevelName(level);
            EXPECT_EQ(ReadBytes(out / relative), ReadBytes(entry.path())) << relative << ", " << VectorLevelName(level);
            ++files;
        }
    }
    EXPECT_GE(files, 20 * RunnableVectorLevels().size());
}

TEST(QvnVectorLevels, AnUnknownLevelIsNamedAndIgnored) {
    TempFolder temp;
    const fs::path picture = temp.path() / "ramp.bmp";
    testing::WritePictureFile(picture, testing::RampPicture(64, 48, 9));
    EXPECT_EQ(RunQvn("QUORVANE_VECTORS=sse9",
                     "make footer '" + picture.string() + "' -o '" + (temp.path() / "out").string() + "'",
                     temp.path() / "errors.txt"),
              0);
    const std::vector<std::uint8_t> errors = ReadBytes(temp.path() / "errors.txt");
    const std::string text(errors.begin(), errors.end());
    EXPECT_NE(text.find("QUORVANE_VECTORS=sse9 names no vector level"), std::string::npos) << text;
}

// qvn --version names the vector code its kernels were chosen for, what the
// processor runs and the cap it was given. The processor's level is this
// test's own reading of the same machine.
TEST(QvnVectorLevels, TheVersionNamesTheVectorCodeChosen) {
    TempFolder temp;
    const std::string processor(VectorLevelName(ProcessorVectorLevel()));
    struct Row {
        std::string environment, line;
    };
    std::vector<Row> rows = {
        {"QUORVANE_VECTORS=portable",
         "vector code: portable (processor: " + processor + "; QUORVANE_VECTORS=portable)"},
        // Asking for more than the processor runs gives what it runs.
        {"QUORVANE_VECTORS=avx512vbmi",
         "vector code: " + processor + " (processor: " + processor + "; QUORVANE_VECTORS=avx512vbmi)"},
        {"QUORVANE_VECTORS=sse9",
         "vector code: " + processor + " (processor: " + processor + "; QUORVANE_VECTORS=sse9, ignored)"},
        {"env -u QUORVANE_VECTORS", "vector code: " + processor + " (processor: " + processor + ")"},
    };
    // Every level the processor runs, capped at itself.
    for (VectorLevel level : RunnableVectorLevels()) {
        const std::string name(VectorLevelName(level));
        rows.push_back({"QUORVANE_VECTORS=" + name,
                        "vector code: " + name + " (processor: " + processor + "; QUORVANE_VECTORS=" + name + ")"});
    }
    for (const Row& row : rows) {
        SCOPED_TRACE(row.environment);
        ASSERT_EQ(RunQvn(row.environment, "--version", temp.path() / "errors.txt", temp.path() / "version.txt"), 0);
        const std::string printed = TextOf(temp.path() / "version.txt");
        const std::size_t firstEnd = printed.find('\n');
        ASSERT_NE(firstEnd, std::string::npos) << printed;
        EXPECT_EQ(printed.substr(0, 4), "qvn ") << printed;
        EXPECT_EQ(printed.substr(firstEnd + 1), row.line + "\n");
        if (row.environment != "QUORVANE_VECTORS=sse9") EXPECT_EQ(TextOf(temp.path() / "errors.txt"), "");
    }
}

}  // namespace
}  // namespace quorvane
#endif
