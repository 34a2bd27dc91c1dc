// The five kinds of game interface picture: canvas size, tile layout, file
// names and folder-prompt title of each. Everything a generation run needs to
// know besides the user's picture and the destination folder.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/ProgramIdentity.h"

namespace quorvane {

// The main window's procedures that carry out a run. Loading 1 and Loading 2
// share one procedure and tell themselves apart by the variant code.
enum class RunProcedure { MakeHeadboard, MakeLoading, MakeFooter, MakeLoad };

struct Tile {
    int x, y;           // top-left corner on the kind canvas
    int width, height;  // size of the tile's own canvas
    std::string_view baseName;
    std::string_view copyName;  // the tile copy written into the destination folder

    // Kept: ".Jpg", the intermediate JPEG's name beside the program; a run
    // removes one left there under this name.
    std::string JpegName() const { return std::string(baseName) + ".Jpg"; }
    std::string ContainerName() const { return std::string(baseName) + ".ozj"; }
    // The name the end-of-run cleanup deletes; it matches copyName without
    // regard to letter case.
    std::string CleanupCopyName() const { return std::string(baseName) + "(copia).jpg"; }
};

// Where the game client shows a kind. The client draws every kind as one
// picture whose size and position are given on a basis screen of its own and
// stretches it to its window, each axis on its own and without bars: W /
// basisWidth across and H / basisHeight down for a W × H window. The canvas
// spans the basis's width, its top row at `top`.
struct ScreenPlacement {
    int basisWidth, basisHeight;
    int top;
    bool titleScreen;  // drawn on the title screen (the load screen is a scene of its own)

    bool operator==(const ScreenPlacement&) const = default;
};

struct InterfaceKind {
    std::string_view cliName;         // "headboard", "loading1", ...
    std::string_view englishCaption;  // "Headboard", ...
    std::string_view spanishCaption;  // "Cabecera", ...
    RunProcedure procedure;
    std::int16_t variantCode;
    std::string_view folderPromptTitle;
    int canvasWidth, canvasHeight;
    std::span<const Tile> tiles;
    bool keepsTileCopies;
    ScreenPlacement placement;
};

// In the order in which the create button tests its option buttons.
std::span<const InterfaceKind> InterfaceKinds();

// The kind a run procedure carries out for a variant code, or nothing when the
// procedure does not accept that code (the run then does nothing at all).
const InterfaceKind* KindForRun(RunProcedure procedure, std::int16_t variantCode);

const InterfaceKind* KindByCliName(std::string_view name);

inline constexpr std::string_view kSuccessMessage = "Your image(s) has been saved to chosen folder";

// What a message of a run is, for the front end to show as it shows such.
enum class MessageKind {
    Information,  // a run done
    Warning,      // something could not be done
};

}  // namespace quorvane
