// The drag of a ruler guide: moves the guide with the pointer (snapped to
// the grid when grid snapping is on), tells listeners that it moved, marks
// its position on the rulers and redraws the old and the new line. The
// guide is the caller's; the gesture positions it, marks the document
// changed when it is let go (a guide move is no undo step), and removes a
// guide of the page that is let go over its own ruler.
#pragma once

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

private:
    void SetGuideCursor() const;
    // Redraws the line of the guide at `location`.
    void InvalidateLine(int32_t location);

    CGuideLine* m_guide;
    bool m_moved = false;
};
