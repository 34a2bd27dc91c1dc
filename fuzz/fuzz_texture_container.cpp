// A container of every kind (.ozj, .ozt, .ozb, .ozp) and the JPEG, TGA, BMP and
// PNG inside it, read as unwrap, check, preview and wrap read them. What the
// client's rules call sound must decode, and unwrapping gives back the
// picture that wrapping put in.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "generate/ClientCheck.h"
#include "generate/TextureCatalog.h"
#include "generate/TextureContainer.h"
#include "generate/TextureConversion.h"
#include "generate/TexturePreview.h"
#include "imaging/BmpFormat.h"
#include "imaging/PictureLimits.h"
#include "imaging/PictureLoader.h"
#include "imaging/TgaFormat.h"

namespace {

using quorvane::ContainerKind;

void ReadAs(ContainerKind kind, std::span<const std::uint8_t> container) {
    quorvane::FileCheck check;
    check.kind = kind;
    quorvane::CheckContainerBytes(check, container);
    quorvane::ReadTextureFacts(container, kind);  // the Textures window's facts
    try {
        quorvane::ShownByClient(container, kind);
    } catch (const std::invalid_argument&) {
    } catch (const quorvane::PictureError&) {
    }
    for (const auto form : {quorvane::PictureForm::Inside, quorvane::PictureForm::Png}) {
        try {
            const quorvane::Converted picture = quorvane::UnwrapContainer(container, kind, form);
            if (form == quorvane::PictureForm::Inside && kind != ContainerKind::Ozj) {
                // The picture is the container less its head: wrapped again it
                // is the container whenever the head was a copy.
                if (picture.bytes.size() + quorvane::kTextureHeadLength != container.size()) __builtin_trap();
                const std::vector<std::uint8_t> again = quorvane::WrapInTextureContainer(picture.bytes);
                if (quorvane::ReadTextureContainer(container).headMatches &&
                    !std::equal(again.begin(), again.end(), container.begin(), container.end()))
                    __builtin_trap();
            }
        } catch (const quorvane::ConversionRefused&) {
        } catch (const std::invalid_argument&) {
        } catch (const quorvane::PictureError&) {
        }
    }
}

// A picture the client's rules take goes into its container and decodes.
void WrapAs(ContainerKind kind, const char* name, std::span<const std::uint8_t> picture) {
    bool taken = false;
    try {
        quorvane::WrapPicture(name, picture, kind, quorvane::MisreadPicture::Refuse);
        taken = true;
    } catch (const quorvane::ConversionRefused&) {
    } catch (const quorvane::PictureError&) {
    } catch (const std::invalid_argument&) {
    }
    if (!taken || kind == ContainerKind::Ozp) return;
    try {
        if (kind == ContainerKind::Ozb) quorvane::ReadBmp(picture);
        else quorvane::DecodeTga(picture, true);
    } catch (const quorvane::PictureError& error) {
        // Refused only for its size, which the client's rules do not limit.
        if (std::string_view(error.what()).find("too large") == std::string_view::npos) __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    for (const ContainerKind kind : quorvane::kContainerKinds) ReadAs(kind, bytes);
    WrapAs(ContainerKind::Ozt, "a.tga", bytes);
    WrapAs(ContainerKind::Ozb, "a.bmp", bytes);
    WrapAs(ContainerKind::Ozp, "a.png", bytes);
    return 0;
}
