// The pen: clicks put corner anchors, a press dragged away pulls the two
// handles of a smooth anchor (the incoming one mirrored through the anchor).
// A click or drag on the first anchor closes the path; a double click,
// Return or leaving the tool ends it open. The finished path becomes edges
// of the destination (or one drawing object in object drawing mode) with
// the tool's stroke, and its fill when closed, as one "Pen" step.
#pragma once

#include <vector>

#include "DrawingTools/Tool.h"
#include "orrin/Messaging.h"

struct PATH;
struct UnlinkSketchViewMessage;

class CBezierPenTool : public KestoTOOL, private orrin::messaging::Listener<const UnlinkSketchViewMessage&>
{
public:
    static constexpr int kEditPen = 150;
    // How near (in device pixels) a press must come to the first anchor to
    // close the path.
    static constexpr int kCloseTolerancePixels = 4;

    // One anchor and its two handles (root twips); a corner's handles lie
    // on the anchor.
    struct Anchor {
        SPOINT point;
        SPOINT in;
        SPOINT out;
    };

    CBezierPenTool();
    ~CBezierPenTool() override;

    void Activate(signed char activate, signed char a, signed char b, int toolIndex) override;
    void Tap(CSketchView* view, SPOINT point, signed char option, signed char shift, signed char command) override;
    void DoubleTap(CSketchView* view, SPOINT point, signed char option, signed char shift,
                   signed char command) override;
    void DragStarted(CSketchView* view, SPOINT start, SPOINT current, signed char option, signed char shift,
                     signed char command) override;
    void DragUpdate(CSketchView* view, SPOINT current, SPOINT previous, SPOINT start, signed char option,
                    signed char shift, signed char command) override;
    void DragFinished(CSketchView* view, SPOINT last, SPOINT start, signed char option, signed char shift,
                      signed char command) override;
    void DragAborted(CSketchView* view, SPOINT last, SPOINT start, signed char option, signed char shift,
                     signed char command) override;
    bool DragInProgress(CSketchView*) override { return dragging; }
    // Return ends the path open.
    bool KeyDown(CSketchView* view, unsigned short character, short keyCode, signed char option,
                 signed char shift, signed char command) override;
    // The path so far.
    void Draw(CDraw* draw) override;
    using KestoTOOL::Draw;

    // Puts the path on the stage as one step (closed: back to the first
    // anchor, with the fill) and starts anew; false when nothing was drawn.
    bool FinishPath(bool closed);
    // Forgets the path in progress without drawing it.
    void DropPath();

    const std::vector<Anchor>& Anchors() const { return anchors; }
    bool Drawing() const { return !anchors.empty(); }

    // The path through the anchors (root twips): a straight edge between
    // two anchors whose facing handles lie on them, a cubic otherwise.
    static void BuildPath(const std::vector<Anchor>& anchors, bool closed, PATH* path);

private:
    void ListenToMessage(const UnlinkSketchViewMessage& message) override;
    bool NearFirst(SPOINT point) const;
    void Shape(Anchor& anchor, SPOINT pointer);
    void Refresh();

    std::vector<Anchor> anchors;
    CSketchView* view = nullptr;
    bool dragging = false;
    // The drag in progress pulls the first anchor's handles to close.
    bool closingDrag = false;
    Anchor firstBefore{};
};
