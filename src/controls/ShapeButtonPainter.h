// One repaint of a shape button's face, drawn into a canvas: background,
// style overlay, picture, caption, outline and edges of its shape, focus
// feedback and the drop-down marker. A function of the look and the state
// that returns what the button must keep, so tests run it on a canvas
// without a window.
#pragma once

#include <windows.h>

#include "controls/ShapeButtonLook.h"
#include "platform/win32/Canvas.h"
#include "platform/win32/Gdi.h"

namespace quorvane {

// What the repaint asks of the window's region.
struct FaceRegion {
    enum Change { Keep, Remove, Set };
    Change change = Keep;
    gdi::Region region;  // for Set
};

// The size the face takes for a window of the given size: at least 25
// pixels each way, and square for every shape but the two rectangles.
SIZE ShapeButtonFaceSize(shape_button::ButtonShape buttonShape, int width, int height);

// Whether the hand cursor shows for this state.
bool ShapeButtonWantsHand(const ShapeButtonProperties& properties, const ShapeButtonState& state);

// What a repaint gives back for the button to keep.
struct ShapeButtonPaint {
    FaceRegion region;
    // A toggle whose Value is set is drawn pressed, and stays so.
    bool pressed = false;
    // Where the caption and the picture went.
    FaceBox captionBox, pictureBox;
    // The border colours the style wrote over the properties' own.
    ColourValue borderColor = 0, borderColorHover = 0, borderColorPressed = 0;
    // What the drawing surface holds afterwards.
    ShapeButtonSurface surface;
};

// Redraws the whole face on `canvas` (its size is the face's size) from
// the button's values, which it only reads. `backdrop`, when given, is what
// shows through a transparent face: the parent's pixels under the control,
// of the canvas's size.
ShapeButtonPaint PaintShapeButton(Canvas& canvas, const ShapeButtonProperties& properties,
                                  const ShapeButtonState& state, const ShapeButtonSurface& surface,
                                  const Canvas* backdrop = nullptr);

// Writes what a repaint gave back into the button's values; returns what
// the window's region must do.
FaceRegion ApplyShapeButtonPaint(ShapeButtonPaint paint, ShapeButtonProperties& properties, ShapeButtonState& state,
                                 ShapeButtonSurface& surface);

}  // namespace quorvane
