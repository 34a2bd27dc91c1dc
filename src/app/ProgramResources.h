// The program's own pictures, icon and cursor, from its resources.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <span>

#include "controls/PictureObject.h"

namespace quorvane {

// The bytes of an RCDATA resource of this program; throws
// std::runtime_error when it is missing.
std::span<const std::uint8_t> ResourceBytes(int id);
// A picture from an RCDATA resource (decoded once, then shared).
std::shared_ptr<const PictureObject> ResourcePicture(int id);
// The program icon at the given size, and the hand pointer (both owned by
// the system: never destroyed).
HICON ProgramIcon(int size);
HCURSOR HandPointer();

}  // namespace quorvane
