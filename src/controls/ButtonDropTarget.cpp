#include "controls/ButtonDropTarget.h"

#include <exception>

#include "controls/MouseState.h"
#include "controls/ShapeButton.h"

namespace quorvane {
namespace {

// The shift keys held during a drag, as the events count them.
std::int16_t Shift(DWORD keys) {
    return static_cast<std::int16_t>((keys & MK_SHIFT ? 1 : 0) | (keys & MK_CONTROL ? 2 : 0) |
                                     (keys & MK_ALT ? 4 : 0));
}

}  // namespace

HRESULT STDMETHODCALLTYPE ButtonDropTarget::QueryInterface(REFIID id, void** object) {
    if (id == IID_IUnknown || id == IID_IDropTarget) {
        *object = static_cast<IDropTarget*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE ButtonDropTarget::Release() {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
}

HRESULT STDMETHODCALLTYPE ButtonDropTarget::DragEnter(IDataObject* data, DWORD keys, POINTL at, DWORD* effect) {
    data_ = data;
    return Over(keys, at, effect, 0);
}

HRESULT STDMETHODCALLTYPE ButtonDropTarget::DragOver(DWORD keys, POINTL at, DWORD* effect) {
    return Over(keys, at, effect, 2);
}

HRESULT STDMETHODCALLTYPE ButtonDropTarget::DragLeave() {
    DWORD effect = DROPEFFECT_NONE;
    POINT cursor{};
    GetCursorPos(&cursor);
    Over(0, POINTL{cursor.x, cursor.y}, &effect, 1);
    data_ = nullptr;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE ButtonDropTarget::Drop(IDataObject* data, DWORD keys, POINTL at, DWORD* effect) {
    std::int32_t chosen = DROPEFFECT_NONE;
    if (button_ && button_->events.OLEDragDrop) {
        chosen = static_cast<std::int32_t>(*effect);
        float x = 0, y = 0;
        Position(at, x, y);
        try {
            button_->events.OLEDragDrop(data, chosen, ButtonsHeld(keys), Shift(keys), x, y);
        } catch (...) {
            ReportWindowError(button_->hwnd(), "ShapeButton", std::current_exception());
            chosen = DROPEFFECT_NONE;
        }
    }
    *effect = static_cast<DWORD>(chosen);
    data_ = nullptr;
    return S_OK;
}

HRESULT ButtonDropTarget::Over(DWORD keys, POINTL at, DWORD* effect, std::int16_t state) {
    std::int32_t chosen = DROPEFFECT_NONE;
    if (button_ && button_->events.OLEDragOver) {
        chosen = static_cast<std::int32_t>(*effect);
        float x = 0, y = 0;
        Position(at, x, y);
        try {
            button_->events.OLEDragOver(data_, chosen, ButtonsHeld(keys), Shift(keys), x, y, state);
        } catch (...) {
            ReportWindowError(button_->hwnd(), "ShapeButton", std::current_exception());
            chosen = DROPEFFECT_NONE;
        }
    }
    *effect = static_cast<DWORD>(chosen);
    return S_OK;
}

void ButtonDropTarget::Position(POINTL at, float& x, float& y) const {
    POINT p{at.x, at.y};
    ScreenToClient(button_->hwnd(), &p);
    x = static_cast<float>(p.x), y = static_cast<float>(p.y);
}

}  // namespace quorvane
