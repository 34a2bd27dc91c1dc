// The skinned frame drawn onto a DC in window coordinates: the four sides
// from their pieces, the caption text and icon, the caption buttons in their
// states. The client area and the key colour's pixels are left untouched.
// Runs on a window's DC or on a canvas (tests).
#pragma once

#include <windows.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

#include "skin/SkinFile.h"
#include "skin/SkinResources.h"

namespace quorvane {

// The caption buttons, in the order the skin file lists their pictures and
// places, and the states each is drawn in, in the order of a button's pictures.
enum class CaptionButton : std::uint8_t { kMinimize, kMaximize, kRestore, kClose };
enum class CaptionButtonState : std::uint8_t { kNormal, kHot, kPressed, kInactive };

inline constexpr CaptionButton kCaptionButtons[] = {CaptionButton::kMinimize, CaptionButton::kMaximize,
                                                   CaptionButton::kRestore, CaptionButton::kClose};
inline constexpr std::size_t kCaptionButtonCount = std::size(kCaptionButtons);

// Where a button or state stands in the skin's lists.
constexpr std::size_t SkinIndex(CaptionButton button) { return static_cast<std::size_t>(button); }
constexpr std::size_t SkinIndex(CaptionButtonState state) { return static_cast<std::size_t>(state); }

// The state of each caption button.
class CaptionButtonStates {
public:
    CaptionButtonState& operator[](CaptionButton button) { return states_[SkinIndex(button)]; }
    CaptionButtonState operator[](CaptionButton button) const { return states_[SkinIndex(button)]; }
    void Fill(CaptionButtonState state) { states_.fill(state); }

private:
    std::array<CaptionButtonState, kCaptionButtonCount> states_{};
};

struct FrameLook {
    int width = 0, height = 0;
    bool active = true, maximized = false, minimized = false;
    bool sysMenu = true, minimizeBox = true, maximizeBox = true;
    std::wstring_view caption;
    HICON icon = nullptr;
    // The window menu waits for its key (F10 or a lone Alt): the icon box
    // is framed, as the system marks its own icon.
    bool iconSelected = false;
    CaptionButtonStates buttonState;
};

void PaintSkinFrame(HDC target, const SkinRecord& skin, const SkinResources& resources, const FrameLook& look);

}  // namespace quorvane
