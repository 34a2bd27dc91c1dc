// What the program calls itself beyond its title line (platform/ProgramIdentity.h,
// shared with the generation runs and the skin engine): the About window's
// caption, the version and build date.
#pragma once

#include <string_view>

#include "app/Version.h"
#include "platform/ProgramIdentity.h"

namespace quorvane {

inline constexpr char kProductName[] = "Quorvane";
inline constexpr char kGameReleases[] = "MU Online 0.97d to Season 6";
inline constexpr std::string_view kTitleLine = kProgramTitle;
inline constexpr char kAboutCaption[] = "About the Quorvane for MU Online 0.97d to Season 6";
inline constexpr char kVersion[] = QUORVANE_VERSION;
inline constexpr char kBuildDate[] = QUORVANE_BUILD_DATE;

}  // namespace quorvane
