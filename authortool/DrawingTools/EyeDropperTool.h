// The eyedropper: a click picks up what lies under it and hands it to the
// tool that applies it. A stroke goes to the ink bottle, a fill, a bitmap's
// pixel or a colour seen on the screen to the paint bucket, a text's style
// to the text tool. With Shift the picked colour instead becomes the colour
// of everything at once and the current tool stays. The cursor tells
// beforehand what a click would pick.
#pragma once

#include <cstdint>

#include "DrawingTools/Tool.h"
#include "Geometry/ShapeStyle.h"

class CSketchDoc;

namespace eyedropper {
constexpr unsigned kCursorDropper = 14710;
constexpr unsigned kCursorDropperColor = 14711;
constexpr unsigned kCursorDropperFill = 14712;
constexpr unsigned kCursorDropperStroke = 14713;
constexpr unsigned kCursorEmptyText = 14714;
// A colour word of 0 would read as "no colour": it becomes transparent
// with red, green and blue 1.
inline uint32_t Substituted(uint32_t colour) { return colour == 0 ? 0x00010101u : colour; }
} // namespace eyedropper

class CEyeDropperTool : public TOOL
{
public:
    void Tap(CSketchView* view, SPOINT point, signed char option, signed char shift, signed char command) override;
    bool SetCursor(CSketchView* view, SPOINT* point) override;

    // The colour of the screen pixel under a document point, opaque; opaque
    // black when the screen cannot be read. Nothing of it is kept.
    static SRGB SampleScreen(CSketchView* view, SPOINT point);
    // Adds the fill to the document's solid colours (or its gradients) when
    // they lack it, as an undoable step of its own; true when added.
    static bool AddFillToDocument(CSketchView* view, const SHAPE_FILL& fill);

private:
    // The picked colour becomes the fill, stroke, text, ink bottle and
    // paint bucket colour.
    void ApplyEverywhere(SRGB colour);
    // A fill goes to the paint bucket (and the pencil's fill).
    void PickFill(CSketchView* view, const SHAPE_FILL& fill, bool addToDocument);
    void PickStroke(const SHAPE_LINE& line);
};
