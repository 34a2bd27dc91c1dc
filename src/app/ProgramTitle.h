// What the program calls itself: the title line of the main window and of
// its message boxes (shared with the generation runs), the About window's caption, the version and build date.
#pragma once

#include <string_view>

#include "app/Version.h"
#include "generate/InterfaceKinds.h"

namespace quorvane {

inline constexpr char kProductName[] = "Quorvane";
inline constexpr char kGameReleases[] = "MU Online 0.97d to Season 6";
inline constexpr std::string_view kTitleLine = kProgramTitle;
inline constexpr char kAboutCaption[] = "About the Quorvane for MU Online 0.97d to Season 6";
inline constexpr char kVersion[] = QUORVANE_VERSION;
inline constexpr char kBuildDate[] = QUORVANE_BUILD_DATE;

}  // namespace quorvane
