/*
 * Passes OLE's drag calls to the button's drag events and answers with the effect they choose.
 * DragEnter, DragOver and DragLeave all go through Over with a state code (0, 2, 1), and Drop goes
 * to OLEDragDrop. Each call turns OLE's screen point into the button's client pixels. data_ holds
 * the data object from DragEnter until the leave or the drop. The object starts with one reference
 * and deletes itself when the count reaches zero.
 */
#include "controls/ButtonDropTarget.h"

#include <exception>

#include "controls/MouseState.h"
#include "controls/ShapeButton.h"

namespace quorvane {
namespace {

// The shift keys held during a drag, as the events count them.
std::int16_t Shift(DWORD keys) {
    // The bits add up: Shift with Ctrl gives 1|2 = 3, and Alt alone gives 4.
    return static_cast<std::int16_t>((keys & MK_SHIFT ? 1 : 0) | (keys & MK_CONTROL ? 2 : 0) |
                                     (keys & MK_ALT ? 4 : 0));
}

// Runs one of the button's drag events with the effect OLE offers and the
// point in the button's client pixels; gives the effect the handler chose,
// none when it failed (reported, never thrown into OLE).
template <class Event>
DWORD AskButton(ShapeButton& button, DWORD offered, POINTL at, Event&& event) {
    // The handler starts from OLE's offered effect and may overwrite it through the reference;
    // what it leaves is the answer.
    std::int32_t chosen = static_cast<std::int32_t>(offered);
    POINT p{at.x, at.y};
    // OLE gives the point in screen coordinates.
    ScreenToClient(button.hwnd(), &p);
    try {
        event(chosen, static_cast<float>(p.x), static_cast<float>(p.y));
    } catch (...) {
        ReportWindowError(button.hwnd(), "ShapeButton", std::current_exception());
        // A failing handler refuses the drop, and the exception stops here instead of reaching
        // OLE.
        chosen = DROPEFFECT_NONE;
    }
    return static_cast<DWORD>(chosen);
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
    // The count is copied before a possible delete, so no member is read afterwards.
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
}

HRESULT STDMETHODCALLTYPE ButtonDropTarget::DragEnter(IDataObject* data, DWORD keys, POINTL at, DWORD* effect) {
    // Kept because DragOver and DragLeave are not given the data object.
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
    // OLE gives DragLeave no point or keys, so the current cursor position is passed with no keys
    // held, and the handler's chosen effect is discarded.
    Over(0, POINTL{cursor.x, cursor.y}, &effect, 1);
    data_ = nullptr;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE ButtonDropTarget::Drop(IDataObject* data, DWORD keys, POINTL at, DWORD* effect) {
    DWORD chosen = DROPEFFECT_NONE;
    if (button_ && button_->events.OLEDragDrop)
        chosen = AskButton(*button_, *effect, at, [&](std::int32_t& choice, float x, float y) {
            button_->events.OLEDragDrop(data, choice, ButtonsHeld(keys), Shift(keys), x, y);
        });
    *effect = chosen;
    data_ = nullptr;
    return S_OK;
}

HRESULT ButtonDropTarget::Over(DWORD keys, POINTL at, DWORD* effect, std::int16_t state) {
    // With no button attached or no handler set, the drag is refused.
    DWORD chosen = DROPEFFECT_NONE;
    if (button_ && button_->events.OLEDragOver)
        chosen = AskButton(*button_, *effect, at, [&](std::int32_t& choice, float x, float y) {
            button_->events.OLEDragOver(data_, choice, ButtonsHeld(keys), Shift(keys), x, y, state);
        });
    *effect = chosen;
    return S_OK;
}

}  // namespace quorvane
