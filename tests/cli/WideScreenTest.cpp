// The title screen made for the players' window shape: after the client's
// stretch, a picture made --for W×H shows at W×H as it was, circles round and
// grid lines straight across the joins of the kinds. Without --for, the files
// stay those qvn has always made.
#include "cli/Qvn.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "imaging/BmpFormat.h"
#include "imaging/PictureLoader.h"
#include "platform/FileSystem.h"
#include "support/Psnr.h"
#include "support/QvnRun.h"
#include "support/TempFolder.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;
using testing::Qvn;
using testing::QvnRun;
using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

struct Disc {
    double x, y, radius;
};

// Where each kind's region lies on a W × H window: the head (rows below
// 69/600 of the height), the loading band (119/1024 to 854/1024) and the
// foot (from 500/600). One disc in each, away from the edges, and one across
// each join.
std::vector<Disc> DiscsFor(int width, int height) {
    const double head = 69.0 / 600 * height, loadingTop = 119.0 / 1024 * height,
                 loadingBottom = 854.0 / 1024 * height, foot = 500.0 / 600 * height;
    return {
        {width * 0.2, head / 2, head * 0.4},
        {width * 0.5, (loadingTop + loadingBottom) / 2, height * 0.2},
        {width * 0.8, (foot + height) / 2, (height - foot) * 0.4},
        {width * 0.35, (head + loadingTop) / 2, height * 0.1},
        {width * 0.65, (loadingBottom + foot) / 2, height * 0.1},
    };
}

constexpr int kGridStep = 64;

// White, black discs, and a grid of black lines three pixels wide that keeps
// a white ring around every disc, so that a disc measures alone.
DibBitmap CirclesAndGrid(int width, int height) {
    DibBitmap picture(width, height, 24);
    const std::vector<Disc> discs = DiscsFor(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            bool dark = (x % kGridStep) < 3 || (y % kGridStep) < 3, inDisc = false;
            for (const Disc& d : discs) {
                const double distance = std::hypot(x + 0.5 - d.x, y + 0.5 - d.y);
                if (distance <= d.radius + 10) dark = false;
                inDisc = inDisc || distance <= d.radius;
            }
            dark = dark || inDisc;
            const std::uint8_t v = dark ? 0 : 255;
            picture.SetPixel(x, y, {v, v, v});
        }
    return picture;
}

bool Dark(const DibBitmap& picture, int x, int y) {
    const Rgb p = picture.PixelAt(x, y);
    return p.red + p.green + p.blue < 3 * 128;
}

// The run of dark pixels through (x, y) along one axis.
int DarkRun(const DibBitmap& picture, int x, int y, int dx, int dy) {
    int length = 1;
    for (int sign : {-1, 1})
        for (int cx = x + sign * dx, cy = y + sign * dy;
             cx >= 0 && cy >= 0 && cx < picture.width() && cy < picture.height() && Dark(picture, cx, cy);
             cx += sign * dx, cy += sign * dy)
            ++length;
    return length;
}

// The discs of a shown screen: width and height through each centre.
std::vector<std::pair<int, int>> DiscExtents(const DibBitmap& shown, const std::vector<Disc>& discs) {
    std::vector<std::pair<int, int>> extents;
    for (const Disc& d : discs) {
        const int x = static_cast<int>(d.x), y = static_cast<int>(d.y);
        extents.emplace_back(DarkRun(shown, x, y, 1, 0), DarkRun(shown, x, y, 0, 1));
    }
    return extents;
}

// The x of every vertical grid line that crosses row `y`, away from the
// discs and their white rings.
std::vector<int> GridLinesAcross(const DibBitmap& shown, int y, const std::vector<Disc>& discs) {
    std::vector<int> lines;
    for (int x = 0; x < shown.width(); ++x) {
        const bool nearDisc = std::any_of(discs.begin(), discs.end(),
                                          [&](const Disc& d) { return std::abs(x - d.x) < d.radius + 16; });
        if (!nearDisc && Dark(shown, x, y) && (x == 0 || !Dark(shown, x - 1, y))) lines.push_back(x);
    }
    return lines;
}

DibBitmap MakeAndShow(const fs::path& folder, const DibBitmap& picture, int width, int height,
                      const std::vector<std::string>& kinds, bool forScreen) {
    WriteBytes(folder / "picture.bmp", WriteBmp24(picture));
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    for (const std::string& kind : kinds) {
        std::vector<std::string> args = {"make", kind, PathText(folder / "picture.bmp"), "-o", PathText(folder / "client"),
                                         "--no-backup"};
        if (forScreen) args.insert(args.end(), {"--for", size});
        const QvnRun made = Qvn(args);
        EXPECT_EQ(made.status, kExitOk) << made.err;
    }
    const QvnRun shown = Qvn({"preview", "screen", PathText(folder / "client"), "--size", size, "-o",
                              PathText(folder / "shown.bmp"), "--force"});
    EXPECT_EQ(shown.status, kExitOk) << shown.err;
    return LoadPicture(folder / "shown.bmp");
}

TEST(WideScreen, MadeForTheWindowShowsRoundCirclesAndStraightLines) {
    for (const auto& [width, height] :
         {std::pair{1920, 1080}, std::pair{1600, 900}, std::pair{1366, 768}, std::pair{2560, 1440}, std::pair{1280, 1024}}) {
        const std::string size = std::to_string(width) + "x" + std::to_string(height);
        TempFolder folder;
        const DibBitmap picture = CirclesAndGrid(width, height);
        const DibBitmap shown = MakeAndShow(folder.path(), picture, width, height, {"screen"}, true);
        ASSERT_EQ(shown.width(), width);
        ASSERT_EQ(shown.height(), height);
        const std::vector<Disc> discs = DiscsFor(width, height);
        const auto extents = DiscExtents(shown, discs);
        for (std::size_t i = 0; i < discs.size(); ++i) {
            EXPECT_LE(std::abs(extents[i].first - extents[i].second), 1)
                << size << ", disc " << i << ": " << extents[i].first << " wide, " << extents[i].second << " high";
            EXPECT_NEAR(extents[i].first, 2 * discs[i].radius, 2.0) << size << ", disc " << i;
        }
        // Across each join, the vertical grid lines continue where they were.
        const double joins[] = {69.0 / 600, 119.0 / 1024, 854.0 / 1024, 500.0 / 600};
        for (const double join : joins) {
            // The nearest rows on both sides that lie between horizontal grid lines.
            const int y = static_cast<int>(join * height);
            auto offGrid = [](int row, int step) {
                while (row % kGridStep < 6 || row % kGridStep > kGridStep - 6) row += step;
                return row;
            };
            const std::vector<int> above = GridLinesAcross(shown, offGrid(y - 3, -1), discs),
                                   below = GridLinesAcross(shown, offGrid(y + 3, 1), discs);
            EXPECT_GE(above.size(), 5u) << size << ", join at row " << y;
            ASSERT_EQ(above.size(), below.size()) << size << ", join at row " << y;
            for (std::size_t i = 0; i < above.size(); ++i)
                EXPECT_LE(std::abs(above[i] - below[i]), 1) << size << ", join at row " << y << ", line " << i;
        }
        // Sharp black on white, reduced up to 2.4 times and enlarged again,
        // measures 19 to 23 dB here.
        EXPECT_GT(testing::Psnr(shown, picture), 17.0) << size;
    }
}

// The same screen made kind by kind without --for: each kind squeezes the
// whole picture into its canvas, and no circle survives. (The measure above
// can fail.)
TEST(WideScreen, WithoutTheWindowShapeKindsAloneAreDistorted) {
    TempFolder folder;
    const DibBitmap shown = MakeAndShow(folder.path(), CirclesAndGrid(1920, 1080), 1920, 1080,
                                        {"headboard", "loading1", "footer"}, false);
    const std::vector<Disc> discs = DiscsFor(1920, 1080);
    const auto extents = DiscExtents(shown, {discs[1]});
    EXPECT_GT(std::abs(extents[0].first - extents[0].second), 10);
}

// --for with the default stretch gives a picture of another shape the
// screen's: make says so once, and by how much, and still succeeds.
TEST(WideScreen, StretchingAPictureOfAnotherShapeOntoTheScreenIsNoted) {
    TempFolder folder;
    WriteBytes(folder / "square.bmp", WriteBmp24(DibBitmap(400, 400, 24)));
    WriteBytes(folder / "wide.bmp", WriteBmp24(DibBitmap(640, 360, 24)));
    const std::string square = PathText(folder / "square.bmp"), wide = PathText(folder / "wide.bmp");
    const struct {
        std::vector<std::string> args;
        const char* note;  // nothing: no note
    } rows[] = {
        {{"make", "screen", square, "--for", "1920x1080"}, "(400x400) is stretched to the shape of the 1920x1080 "
                                                           "screen, 1.78 times as wide as it is; --fit crop or --fit "
                                                           "pad keeps it undistorted"},
        {{"make", "load", square, "--for", "600x1200"}, "2.00 times as tall as it is"},
        {{"make", "screen", square, "--for", "1920x1080", "--fit", "crop"}, nullptr},
        {{"make", "screen", square, "--for", "1920x1080", "--fit", "pad"}, nullptr},
        {{"make", "screen", wide, "--for", "1920x1080"}, nullptr},
        {{"make", "screen", wide, "--for", "1280x720"}, nullptr},
        {{"make", "screen", square}, nullptr},
    };
    for (const auto& row : rows) {
        std::vector<std::string> args = row.args;
        args.insert(args.end(), {"-o", PathText(folder / "out"), "--no-backup"});
        const QvnRun qvn = Qvn(args);
        SCOPED_TRACE(args[1] + " " + args[2] + (args.size() > 5 ? " " + args[4] : std::string()));
        EXPECT_EQ(qvn.status, kExitOk) << qvn.err;
        const std::size_t notes = std::count(qvn.err.begin(), qvn.err.end(), '\n');
        if (row.note) {
            EXPECT_EQ(notes, 1u) << qvn.err;
            EXPECT_NE(qvn.err.find(row.note), std::string::npos) << qvn.err;
        } else {
            EXPECT_EQ(qvn.err, "");
        }
    }
}

// Kinds made alone --for a window are the regions of one screen: the same
// files as the title screen's, and the load screen the whole of it.
TEST(WideScreen, KindsAloneForAWindowAreTheirRegionsOfOneScreen) {
    TempFolder folder;
    WriteBytes(folder / "picture.bmp", WriteBmp24(CirclesAndGrid(1500, 1000)));
    const std::string picture = PathText(folder / "picture.bmp");
    ASSERT_EQ(Qvn({"make", "screen", picture, "-o", PathText(folder / "screen"), "--for", "1920x1080", "--fit", "crop"}).status,
              kExitOk);
    ASSERT_EQ(Qvn({"make", "all", picture, "-o", PathText(folder / "all"), "--for", "1920x1080", "--fit", "crop"}).status,
              kExitOk);
    for (const char* name : {"New_lo_back_01.ozj", "lo_back_im05.ozj", "lo_back_s5_im02.ozj", "lo_back_s5_04.ozj"})
        EXPECT_EQ(ReadBytes(folder / "all" / name), ReadBytes(folder / "screen" / name)) << name;

    // The load screen is the whole window: at 1920 × 1080 the crop of a 3:2
    // picture keeps its full width, and the client stretches 800 × 600 back.
    ASSERT_EQ(Qvn({"preview", "load", PathText(folder / "all"), "-o", PathText(folder / "load.bmp")}).status, kExitOk);
    DibBitmap load = LoadPicture(folder / "load.bmp");
    ASSERT_EQ(load.width(), 800);
    ASSERT_EQ(load.height(), 600);
    EXPECT_EQ(Qvn({"make", "load", picture, "--for", "1920x"}).status, kExitUsage);
}

// FNV-1a over the files' bytes, in the order of their names.
std::uint64_t Fingerprint(const std::vector<fs::path>& files) {
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (const fs::path& file : files)
        for (const std::uint8_t byte : ReadBytes(file)) hash = (hash ^ byte) * 0x100000001b3u;
    return hash;
}

std::vector<fs::path> FilesIn(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
        return PathText(a.filename()) < PathText(b.filename());
    });
    return files;
}

// Without --for, the files and previews are byte for byte those of the
// releases before it (fingerprints taken then, from this picture), and the
// files are the same in the Windows build: the same constants hold both
// builds to one result. A preview decodes the tiles with the platform's own
// decoder (the Windows one upsamples chroma its own way), so its rows hold on
// Linux only.
TEST(WideScreen, WithoutTheWindowShapeTheFilesAreUnchanged) {
    TempFolder folder;
    DibBitmap picture(1000, 700, 24);
    for (int y = 0; y < 700; ++y)
        for (int x = 0; x < 1000; ++x)
            picture.SetPixel(x, y, {static_cast<std::uint8_t>((x * 7 + y * 3) % 256), static_cast<std::uint8_t>((x * y) % 251),
                                    static_cast<std::uint8_t>((x ^ y) % 256)});
    WriteBytes(folder / "pic.bmp", WriteBmp24(picture));
    WriteBytes(folder / "pic.png", EncodePng(picture));  // the platform's own PNG encoder and decoder
    const std::string pic = PathText(folder / "pic.bmp");
    const struct {
        std::vector<std::string> args;
        const char* made;
        std::size_t files;
        std::uint64_t fingerprint;
        bool linuxOnly = false;
    } runs[] = {
        {{"make", "all", pic, "-o", PathText(folder / "all")}, "all", 24, 0x15a45112967beb16u},
        {{"make", "all", PathText(folder / "pic.png"), "-o", PathText(folder / "png")}, "png", 24, 0x15a45112967beb16u},
        {{"make", "screen", pic, "-o", PathText(folder / "screen")}, "screen", 16, 0x6ead1b7276ddf8e6u},
        {{"make", "screen", pic, "-o", PathText(folder / "screencrop"), "--fit", "crop"}, "screencrop", 16,
         0x47f4a100868c16e4u},
        {{"preview", "screen", PathText(folder / "screen"), "--size", "1280x1024", "-o", PathText(folder / "p1280.bmp")},
         "p1280.bmp", 1, 0xef7524b176967a3du, true},
        {{"preview", "screen", PathText(folder / "screen"), "--size", "800x600", "-o", PathText(folder / "p800.bmp")},
         "p800.bmp", 1, 0xbbdc85c68d668a35u, true},
    };
    for (const auto& run : runs) {
#ifdef _WIN32
        if (run.linuxOnly) continue;
#endif
        const QvnRun qvn = Qvn(run.args);
        ASSERT_EQ(qvn.status, kExitOk) << run.made << ": " << qvn.err;
        const fs::path made = folder / run.made;
        const std::vector<fs::path> files = fs::is_directory(made) ? FilesIn(made) : std::vector<fs::path>{made};
        EXPECT_EQ(files.size(), run.files) << run.made;
        EXPECT_EQ(Fingerprint(files), run.fingerprint) << run.made;
    }
}

}  // namespace
}  // namespace quorvane
