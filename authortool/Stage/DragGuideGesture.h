// The drag of a ruler guide: moves the guide with the pointer through its
// dragger (snapped to the grid when grid snapping is on), tells listeners
// that it moved, marks its position on the rulers and redraws the old and
// the new line. The guide is the caller's; the dragger positions it and
// marks the document changed when it is let go (a guide move is no undo
// step), and the gesture removes a guide of the page that is let go over
// its own ruler. A slice guide of a symbol's scale-9 grid moves as one
// "Slice guides" step of the symbol, however long the drag.
#pragma once

#include <functional>
#include <memory>

#include "DrawingTools/DragGesture.h"
#include "playerengine/Geometry.h"

class CDraw;
class CGuideLine;

// Moves one guide for a drag: snaps the pointer (root twips) to the grid
// when grid snapping is on, puts the guide there in the edited symbol's
// own coordinates and announces the move; the finish marks the document
// changed (an ordinary guide move is no undo step). It keeps its own copy
// of the line as the drag's feedback.
class GuideDragger
{
public:
    GuideDragger(CSketchView* view, CGuideLine* guide);
    virtual ~GuideDragger() = default;
    GuideDragger(const GuideDragger&) = delete;
    GuideDragger& operator=(const GuideDragger&) = delete;

    // `point` in root twips.
    virtual void DragUpdate(SPOINT point);
    // False when the guide is to go (a page guide let go over its ruler).
    virtual bool DragFinished(SPOINT point);
    // Finishes the guide at a typed location (the edited symbol's twips),
    // not snapped.
    virtual void FinishAt(int32_t location);

    // The guide's location (the edited symbol's twips) for a root point.
    int32_t GuideLocation(SPOINT point) const;
    int32_t PrevDrawLocation() const { return m_drawLocation; }
    void DragDrawFeedback(CDraw* draw);
    // The view goes away: nothing more is drawn, redrawn or marked.
    void ForgetView() { m_view = nullptr; }
    const MATRIX& SymbolMatrix() const { return m_symbolMatrix; }

protected:
    // The root point on the grid when grid snapping is on.
    SPOINT Snapped(SPOINT point) const;
    // Moves the guide and its feedback line to the root point; with
    // `otherAxis` the guide's position along itself too.
    void Place(SPOINT point, bool otherAxis);
    void PlaceLocation(int32_t location);
    // The move is over: announced, the rulers' mark cleared, the document
    // marked changed.
    void Finish();

    CSketchView* m_view;
    int32_t m_gridTolerance = 0;
    // From the edited symbol's coordinates to the root.
    MATRIX m_symbolMatrix{fixed1, 0, 0, fixed1, 0, 0};
    CGuideLine* m_guide;
    int32_t m_lineLocation = 0;
    int32_t m_drawLocation = 0;
};

// A slice guide of a symbol's scale-9 grid: every move is the drag's one
// "Slice guides" step of the symbol, replacing the step before.
class Scale9GuideDragger : public GuideDragger
{
public:
    using GuideDragger::GuideDragger;
    void DragUpdate(SPOINT point) override;
    bool DragFinished(SPOINT point) override;
    void FinishAt(int32_t location) override;

private:
    // Runs `place` (which puts the guide at `location`) as the drag's step,
    // undoing the one before.
    void Step(const std::function<void()>& place, int32_t location);
    bool m_firstStep = true;
};

class DragGuideGesture : public DragGesture
{
public:
    // Cursors of the guide's direction.
    static constexpr unsigned kVerticalGuideCursor = 929;
    static constexpr unsigned kHorizontalGuideCursor = 930;

    // `tool` may be null; shows the guide's cursor and chooses the dragger.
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
    void ForgetView();
    // The guide's location for a pointer position (view twips): the
    // position across the guide, on the grid when grid snapping is on.
    int32_t GuideLocation(SPOINT point) const;
    bool IsScale9() const { return m_scale9; }

    // Finishes the guide at a typed location as a drag let go there does
    // (the slice guide's step, the moved message, the document changed),
    // neither snapped to the grid nor removed over its ruler.
    void PlaceAt(int32_t location);

    // A point (view twips) beyond the view on the side of the guide's
    // ruler: left of it for a vertical guide, above it for a horizontal one.
    bool DroppedOnItsRuler(SPOINT point) const;

private:
    void SetGuideCursor() const;
    // Redraws the line of the guide at `location`.
    void InvalidateLine(int32_t location);
    SPOINT ToRoot(SPOINT point) const;

    CGuideLine* m_guide;
    std::unique_ptr<GuideDragger> m_dragger;
    bool m_moved = false;
    bool m_scale9 = false;
};
