#include "generate/InterfaceKinds.h"

#include <array>

namespace quorvane {
namespace {

// Kept: every base name in these tables is a file the game client loads, in
// the letter case it asks for (New_lo_back, lo_back_s5, LSBg).
constexpr std::array kHeadboardTiles{
    Tile{0, 0, 400, 69, "New_lo_back_01", "New_lo_back_01(copia).jpg"},
    Tile{400, 0, 400, 69, "New_lo_back_02", "New_lo_back_02(copia).jpg"},
};

// Tiles 1 and 4 of both loading screens write their copies with a capital C:
// users' client folders hold copies under these names, which a run replaces.
// The cleanup finds either spelling because names match without regard to case.
constexpr std::array kLoading1Tiles{
    Tile{0, 0, 512, 512, "lo_back_im01", "lo_back_im01(Copia).jpg"},  // Kept: "(Copia)"
    Tile{512, 0, 512, 512, "lo_back_im02", "lo_back_im02(copia).jpg"},
    Tile{1024, 0, 256, 512, "lo_back_im03", "lo_back_im03(copia).jpg"},
    Tile{0, 512, 512, 223, "lo_back_im04", "lo_back_im04(Copia).jpg"},  // Kept: "(Copia)"
    Tile{512, 512, 512, 223, "lo_back_im05", "lo_back_im05(copia).jpg"},
    Tile{1024, 512, 256, 223, "lo_back_im06", "lo_back_im06(copia).jpg"},
};

constexpr std::array kLoading2Tiles{
    Tile{0, 0, 512, 512, "lo_back_s5_im01", "lo_back_s5_im01(Copia).jpg"},  // Kept: "(Copia)"
    Tile{512, 0, 512, 512, "lo_back_s5_im02", "lo_back_s5_im02(copia).jpg"},
    Tile{1024, 0, 256, 512, "lo_back_s5_im03", "lo_back_s5_im03(copia).jpg"},
    Tile{0, 512, 512, 223, "lo_back_s5_im04", "lo_back_s5_im04(Copia).jpg"},  // Kept: "(Copia)"
    Tile{512, 512, 512, 223, "lo_back_s5_im05", "lo_back_s5_im05(copia).jpg"},
    Tile{1024, 512, 256, 223, "lo_back_s5_im06", "lo_back_s5_im06(copia).jpg"},
};

constexpr std::array kFooterTiles{
    Tile{0, 0, 400, 100, "lo_back_s5_03", "lo_back_s5_03(copia).jpg"},
    Tile{400, 0, 400, 100, "lo_back_s5_04", "lo_back_s5_04(copia).jpg"},
};

constexpr std::array kLoadTiles{
    Tile{0, 0, 400, 512, "LSBg01", "LSBg01(copia).jpg"},
    Tile{400, 0, 400, 512, "LSBg02", "LSBg02(copia).jpg"},
    Tile{0, 512, 400, 88, "LSBg03", "LSBg03(copia).jpg"},
    Tile{400, 512, 400, 88, "LSBg04", "LSBg04(copia).jpg"},
};

// The placements, as the client's title scene draws them: the headboard (two
// 400 × 69 pictures at y 0) and the footer (two 400 × 100 at y 500) on an
// 800 × 600 basis, the loading picture (1280 × 735 in six pieces at y 119) on
// a 1280 × 1024 basis, and the load screen (800 × 600 in four pieces) over the
// whole of an 800 × 600 basis.
// Kept: the folder prompts' titles ("Saving 2 headers parts", "Saving 6
// Loadings parts" ...) read word for word as users have always seen them,
// and only the load screen leaves its tile copies in the client's folder.
const std::array kKinds{
    InterfaceKind{"headboard", "Headboard", "Cabecera", RunProcedure::MakeHeadboard, 10,
                  "Saving 2 headers parts", 800, 69, kHeadboardTiles, false, {800, 600, 0, true}},
    InterfaceKind{"loading1", "Loading 1", "Loading 1", RunProcedure::MakeLoading, 10,
                  "Saving 6 Loadings parts", 1280, 735, kLoading1Tiles, false, {1280, 1024, 119, true}},
    InterfaceKind{"loading2", "Loading 2", "Loading 2", RunProcedure::MakeLoading, 11,
                  "Saving 6 Loadings parts", 1280, 735, kLoading2Tiles, false, {1280, 1024, 119, true}},
    InterfaceKind{"footer", "Footer", "Pie", RunProcedure::MakeFooter, 10,
                  "Saving 2 footers parts", 800, 100, kFooterTiles, false, {800, 600, 500, true}},
    InterfaceKind{"load", "Load", "Carga", RunProcedure::MakeLoad, 10,
                  "Saving 4 Loads parts", 800, 600, kLoadTiles, true, {800, 600, 0, false}},
};

}  // namespace

std::span<const InterfaceKind> InterfaceKinds() { return kKinds; }

const InterfaceKind* KindForRun(RunProcedure procedure, std::int16_t variantCode) {
    for (const InterfaceKind& kind : kKinds)
        if (kind.procedure == procedure && kind.variantCode == variantCode) return &kind;
    return nullptr;
}

const InterfaceKind* KindByCliName(std::string_view name) {
    for (const InterfaceKind& kind : kKinds)
        if (kind.cliName == name) return &kind;
    return nullptr;
}

}  // namespace quorvane
