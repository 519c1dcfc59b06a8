// The drags of tools: one gesture object per kind of drag (line, rectangle,
// stroke, moved objects, marquee, ...), made by its tool at DragStarted and
// driven by the tool's drag operations until it finishes or aborts. The
// base gives the shared invalidation and undo steps.
#pragma once

#include "playerengine/Geometry.h"

class CDraw;
class CSketchView;
class TOOL;
struct CSketchViewTarget;
namespace nubraui::drawbot {
class Drawbot;
}

class DragGesture
{
public:
    DragGesture(CSketchView* view, TOOL* tool) : m_view(view), m_tool(tool) {}
    DragGesture(const DragGesture&) = delete;
    DragGesture& operator=(const DragGesture&) = delete;
    virtual ~DragGesture() = default;

    // Undoes the previous update's edit, for gestures that redo their whole
    // effect at each update.
    virtual void DragUpdateUndoPrev();
    virtual void DragUpdate(SPOINT current, SPOINT previous, SPOINT start, signed char option, signed char shift,
                            signed char command) = 0;
    virtual void DragFinished(SPOINT last, SPOINT start, signed char option, signed char shift,
                              signed char command) = 0;
    virtual void DragAborted(SPOINT last, SPOINT start, signed char option, signed char shift,
                             signed char command) = 0;
    virtual void Draw(CDraw*) {}
    virtual void Draw(nubraui::drawbot::Drawbot*) {}
    virtual bool DragSetCursor(SPOINT point, signed char option, signed char shift, signed char command) = 0;
    virtual void DragPressure(double, double) {}
    virtual bool DragKeyDown(unsigned short, short, SPOINT, SPOINT, signed char, signed char, signed char)
    {
        return false;
    }
    virtual bool DragKeyUp(unsigned short, short, SPOINT, SPOINT, signed char, signed char, signed char)
    {
        return false;
    }
    virtual bool WasDragAbortedInternally() const { return false; }

    void TransformPointSymbolToRoot(SPOINT* point);
    // Redraws a document rectangle grown by `margin` device pixels.
    void InvalidateDragRect(const SRECT& rect, int margin);
    void InvalidateDragArea(SPOINT& a, SPOINT& b, int margin);
    // Redraws 5 device pixels around a point.
    void InvalidateDragHandle(SPOINT point);

    CSketchView* GetView() const { return m_view; }
    TOOL* GetTool() const { return m_tool; }

protected:
    CSketchView* m_view;
    TOOL* m_tool;
};

// Drops the view's document's redo steps: a drag's own undone step is no
// step the user can redo.
void DropRedoSteps(CSketchView* view);

class TransactionDescriptor;

// A drag that starts on an object of a tweened frame edits a new keyframe:
// the frame is split there, the tweened content broken apart into it, and
// the new key object selected as the target's object. False (selecting
// nothing) when no keyframe results or the edit fails.
// `descriptor` (optional) names the step instead of Change Selection.
bool CreateNewKeyFrameForTweenedObjectDrag(CSketchView* view, CSketchViewTarget& target, signed char shift,
                                           const TransactionDescriptor* descriptor = nullptr);
