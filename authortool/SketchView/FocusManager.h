// Tab and Shift+Tab on the stage: the walk through the objects of the
// active frame and on through the other layers' keyframes at the same
// frame, one object selected per key as a "Change Selection" step. The
// stage node makes one for each Tab key.
#pragma once

class CPicFrame;
class CPicLayer;
class CPicObj;
class CSketchView;

class FocusManager
{
public:
    FocusManager() = default;
    virtual ~FocusManager() = default;
    FocusManager(const FocusManager&) = delete;
    FocusManager& operator=(const FocusManager&) = delete;

    // Selects the next stage object (forward: Tab, from back to front and
    // on to the next layer) on the application's active stage view.
    void OnSelectStageObject(bool forward);
    // The selected object the walk starts from: forward the front-most,
    // backward the back-most; null without one or without a frame. A
    // selected motion path of the frame counts as its front-most object
    // (forward only when no object is selected).
    CPicObj* GetSelectedObj(CPicFrame* frame, bool forward);
    // The object after `from` in the direction (null `from`: the first in
    // it); screen objects are passed over. A motion tween keyframe's path
    // follows any of its objects going forward; going backward it comes
    // first and leads on to the back-most object.
    CPicObj* GetNextObjInFrame(CPicObj* from, CPicFrame* frame, bool forward);
    // The next layer that may take part (unlocked, shown, no folder), with
    // wrapping at the ends; the layer the walk began on ends the search as
    // well. False without `from`, without layers or after 5000 steps.
    bool GetNextLegitLayer(CSketchView* view, CPicLayer* from, CPicLayer** out, bool forward);
    // Selects only `object` (when not selected yet) as one step.
    bool SelectObjTrans(CSketchView* view, CPicObj* object);

    void SetEnabled(bool enabled) { m_enabled = enabled; }

private:
    // Inside a group edited in place: the object in front of the selected
    // one, wrapping to the back-most.
    CPicObj* NextInGroup(CSketchView* view);

    CPicLayer* m_startLayer = nullptr;
    bool m_enabled = true;
};
