// What a shape button that accepts drops registers with OLE: it passes the
// drag's enter, moves, leave and drop to the button's OLEDragOver and
// OLEDragDrop events, in the button's client pixels, and answers the effect
// the event chose. A failing event handler is reported, never thrown into
// OLE, and the drop is then refused.
#pragma once

#include <windows.h>
#include <oleidl.h>

#include <cstdint>

namespace quorvane {

class ShapeButton;

class ButtonDropTarget final : public IDropTarget {
public:
    explicit ButtonDropTarget(ShapeButton* button) : button_(button) {}
    // The button is going: later calls from OLE change nothing.
    void Detach() { button_ = nullptr; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keys, POINTL at, DWORD* effect) override;
    HRESULT STDMETHODCALLTYPE DragOver(DWORD keys, POINTL at, DWORD* effect) override;
    HRESULT STDMETHODCALLTYPE DragLeave() override;
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keys, POINTL at, DWORD* effect) override;

private:
    // state: 0 entering, 1 leaving, 2 moving over.
    HRESULT Over(DWORD keys, POINTL at, DWORD* effect, std::int16_t state);

    ShapeButton* button_;
    IDataObject* data_ = nullptr;
    ULONG references_ = 1;
};

}  // namespace quorvane
