// The Textures window's picture area: a texture as the client shows it, at
// 1:1, zoomed in steps (the mouse wheel, + and -, or a chosen level) or
// fitted to the area, moved by dragging or the arrow keys, its transparency
// over a checkerboard or a chosen colour. Each screen pixel shows the one
// picture pixel under it (no smoothing), so what is seen is what is there.
// Takes the focus (Tab, a click) and shows it as a dotted frame.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <span>
#include <string>

#include "imaging/BgraPicture.h"
#include "imaging/Dib.h"
#include "platform/win32/Canvas.h"
#include "platform/win32/Window.h"

namespace quorvane {

class TextureView : public Window {
public:
    TextureView(HWND parent, int id, int x, int y, int width, int height);
    ~TextureView() override;

    // The picture shown, or none with a line of text in its place.
    void SetPicture(const BgraPicture& picture);
    void SetNothing(const std::wstring& why);
    bool HasPicture() const { return !picture_.bgra.empty(); }
    void SetBackdrop(const Backdrop& backdrop);

    // The zoom levels the steps go through, as scale factors.
    static std::span<const double> Levels();
    // Fitted to the area (the whole picture, enlarged or reduced), or at a
    // fixed scale (1: one screen pixel per picture pixel).
    void ZoomToFit();
    void SetScale(double scale);
    // One level in or out from the scale shown, keeping the picture point
    // at `anchor` (client pixels) where it is; by default the area's centre.
    void ZoomIn(std::optional<POINT> anchor = {});
    void ZoomOut(std::optional<POINT> anchor = {});
    bool Fitting() const { return fitting_; }
    double Scale() const;
    // Moves the picture by (dx, dy) screen pixels.
    void Pan(int dx, int dy);
    // The picture point at the area's centre.
    double CentreX() const { return centreX_; }
    double CentreY() const { return centreY_; }
    // Where the picture's top left corner shows, in client pixels.
    POINT Origin() const;

    // Called after every change of zoom made here (wheel, keys).
    std::function<void()> ZoomChanged;

private:
    void Compose();
    void Redraw();
    void Clamp();
    void ZoomTo(double scale, POINT anchor);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    const char* ReportName() const override { return "TextureView"; }
    LRESULT OnPaint();
    LRESULT OnKeyDown(WPARAM key, LPARAM flags);
    LRESULT OnMouseWheel(WPARAM wParam, LPARAM lParam);

    BgraPicture picture_;
    DibBitmap composed_;  // the picture over the backdrop
    Backdrop backdrop_;
    std::wstring nothing_;
    Canvas canvas_;
    bool fitting_ = true;
    double scale_ = 1;
    double centreX_ = 0, centreY_ = 0;
    bool dragging_ = false;
    POINT dragFrom_{};
    double dragCentreX_ = 0, dragCentreY_ = 0;
};

}  // namespace quorvane
