/*
 * Reads the program's embedded resources from the running executable: raw RCDATA bytes, pictures
 * decoded from them and cached per id, the program icon, and the hand cursor, which falls back to
 * the system's hand.
 */
#include "app/ProgramResources.h"

#include <map>
#include <stdexcept>
#include <string>

#include "app/ResourceIds.h"

namespace quorvane {

std::span<const std::uint8_t> ResourceBytes(int id) {
    const HMODULE module = GetModuleHandleW(nullptr);
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes) throw std::runtime_error("the program's resource " + std::to_string(id) + " is missing");
    // The span points into the loaded module image, which stays mapped for the life of the
    // process, so no copy is made.
    return {static_cast<const std::uint8_t*>(bytes), SizeofResource(module, found)};
}

std::shared_ptr<const PictureObject> ResourcePicture(int id) {
    // One user-interface thread: the cache needs no lock.
    static std::map<int, std::shared_ptr<const PictureObject>> cache;
    // operator[] inserts an empty pointer for a new id, so the first call decodes and later calls
    // share that object; a decode that throws leaves the entry empty, to be tried again.
    auto& picture = cache[id];
    if (!picture) picture = PictureObject::FromFile(ResourceBytes(id));
    return picture;
}

HICON ProgramIcon(int size) {
    return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_PROGRAM), IMAGE_ICON, size,
                                         size, LR_SHARED));
}

HCURSOR HandPointer() {
    HCURSOR hand = static_cast<HCURSOR>(
        LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDC_HAND_POINTER), IMAGE_CURSOR, 0, 0, LR_SHARED));
    // When the resource cannot be loaded, the system's hand cursor is used instead.
    return hand ? hand : LoadCursorW(nullptr, IDC_HAND);
}

}  // namespace quorvane
