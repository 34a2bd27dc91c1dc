// A texture container as the game client shows it: an .ozt read by the
// client's own rule (width, height and bits per pixel at bytes 16, 18 and
// 20, then blue-green-red-alpha pixels from byte 22, rows bottom-up, nothing
// else looked at), so that a TGA the client misreads shows as it misreads
// it; an .ozj or .ozb shows its picture, opaque.
#pragma once

#include <cstdint>
#include <span>

#include "generate/TextureContainer.h"
#include "imaging/BgraPicture.h"

namespace quorvane {

// Throws std::invalid_argument naming why the client shows nothing (a depth
// other than 32, pixels cut short), and PictureError for a picture that does
// not decode.
BgraPicture ShownByClient(std::span<const std::uint8_t> container, ContainerKind kind);

}  // namespace quorvane
