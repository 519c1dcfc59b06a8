// The drag of a ruler guide: moves the guide with the pointer (snapped to
// the grid when grid snapping is on), tells listeners that it moved, marks
// its position on the rulers and redraws the old and the new line. The
// guide is the caller's; the gesture positions it, marks the document
// changed when it is let go (a guide move is no undo step), and removes a
// guide of the page that is let go over its own ruler. A slice guide of a
// symbol's scale-9 grid moves as one "Slice guides" step of the symbol,
// however long the drag.
#pragma once

#include <functional>

#include "DrawingTools/DragGesture.h"

class CGuideLine;

class DragGuideGesture : public DragGesture
{
public:
    // Cursors of the guide's direction.
    static constexpr unsigned kVerticalGuideCursor = 929;
    static constexpr unsigned kHorizontalGuideCursor = 930;

    // `tool` may be null; shows the guide's cursor.
    DragGuideGesture(TOOL* tool, CSketchView* view, CGuideLine* guide);

    void DragUpdate(SPOINT current, SPOINT previous, SPOINT start, signed char option, signed char shift,
                    signed char command) override;
    void DragFinished(SPOINT last, SPOINT start, signed char option, signed char shift, signed char command) override;
    void DragAborted(SPOINT last, SPOINT start, signed char option, signed char shift, signed char command) override;
    bool DragSetCursor(SPOINT point, signed char option, signed char shift, signed char command) override;
    // The guide at its drag position, once the drag has moved it.
    void Draw(CDraw* draw) override;
    using DragGesture::Draw;

    // The view goes away: the gesture draws and redraws nothing more.
    void ForgetView() { m_view = nullptr; }
    // The guide's location for a pointer position (twips): the position
    // across the guide, on the grid when grid snapping is on.
    int32_t GuideLocation(SPOINT point) const;

    // A point (document twips) beyond the view on the side of the guide's
    // ruler: left of it for a vertical guide, above it for a horizontal one.
    bool DroppedOnItsRuler(SPOINT point) const;

    // Finishes the guide at a typed location as a drag let go there does
    // (the slice guide's step, the moved message, the document changed),
    // neither snapped to the grid nor removed over its ruler.
    void PlaceAt(int32_t location);

private:
    void SetGuideCursor() const;
    // Redraws the line of the guide at `location`.
    void InvalidateLine(int32_t location);

    // Runs the move as this drag's slice-guide step (undoing its previous
    // one); false for an ordinary guide, which moves without a step.
    bool Scale9Step(const std::function<void()>& move, int32_t location);

    CGuideLine* m_guide;
    bool m_moved = false;
    bool m_scale9 = false;
    int m_scale9Steps = 0;
};
