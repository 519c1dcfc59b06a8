// The frame inspector's model, shared by the sections the Properties panel
// shows while frames are selected in the timeline: it reads every value from
// the first selected frame, keeps a mixed flag per value for selections
// whose frames disagree, tells whether the selection can be tweened, and
// writes a change to every selected frame as one "Frame Property" step.
#pragma once

#include <functional>
#include <string>

#include "JavaScript/Utility/JSPropertyNames.h"
#include "TarvelPanels/TarvelPI.h"
#include "mivrel/String.h"

class CPicFrame;
class CSketchView;
struct SoundEnvelope;

namespace tarvel {

// The frame properties the sections change (the pending change kinds), by
// the Frame class's ids: frame_getPropertyName gives their script names.
enum FrameProperty : int {
    kFramePropName = 0,
    kFramePropLabelType = 1,
    kFramePropTweenType = 6,
    kFramePropTweenEasing = 7,
    kFramePropScale = 8,
    kFramePropRotate = 9,
    kFramePropRotateTimes = 10,
    kFramePropOrientToPath = 11,
    kFramePropSync = 12,
    kFramePropSnap = 13,
    kFramePropBlend = 14,
    kFramePropSoundName = 17,
    kFramePropSoundEffect = 19,
    kFramePropSoundSync = 20,
    kFramePropSoundLoopMode = 21,
    kFramePropSoundLoop = 22,
};
// The entry at `index` of a value table ("none", "motion", ...): empty past
// its end or for a negative index.
CString FrameValueName(int property, int index);

// Visits every frame the view's frame selection starts, item by item,
// layer by layer, in timeline order.
void ForEachSelectedFrame(CSketchView* view, const std::function<void(CPicFrame*)>& visit);

class PIFrameModel : public PIModel {
public:
    static constexpr int kModelID = 4;
    static constexpr int kEditUndefined = 1;
    static constexpr int kEditFramePropertyText = 111;
    static constexpr int kEditFramePropertyInteger = 112;
    static constexpr int kEditFramePropertyBoolean = 113;
    static constexpr int kLoopForever = 0x7FFF;

    int GetModelID() override { return kModelID; }
    int GetHelpID() override { return 0; }
    std::u16string GetHelpName() const { return u"HELPID_PI_FRAME"; }
    std::unique_ptr<PIModel> NewModel() override { return std::make_unique<PIFrameModel>(); }
    void UpdateModel() override;

    void CalcMixedStates();
    void CalcMixedStatesForFrame(CPicFrame* frame, CPicFrame* previous);
    void GetSettingsFromSelection();
    void SetDefaultInfo();
    void PreflightTweenability();
    // The effect the frame's envelope stands for; the frame is not changed.
    int CalcEnvelope(CPicFrame* frame);

    // Writes the model to every selected frame as one step; the result
    // carries no meaning.
    bool Apply();
    void PutSettingsToSelection();
    void PutSettingsToFrame(CPicFrame* frame);

    void OnLabelTextChange(const CString& text);
    void OnChangeLabelMode(int labelType);
    // The tween warning of the reference frame's tween type, if any.
    void OnWarnClick();
    // The reference frame when it is still one of the selected frames, else
    // null (a frame removed since the last refresh).
    CPicFrame* FindReferenceFrame() const;
    // The anchor is allowed for the edited page.
    bool AnchorAllowed() const;

    bool shapeTweenable = false;
    bool motionTweenable = false;
    int pendingChange = -1;
    CPicFrame* referenceFrame = nullptr;
    CString soundName;
    CString soundInfo;
    int effect = 0;
    int syncMode = -1;
    int loopCount = 1;
    int loopMode = 0;
    CString label;
    int blend = 0;
    int labelType = 0;
    int rotationKind = 0;
    int rotationCount = 0;
    bool orientToPath = false;
    int ease = 0;
    bool scale = false;
    int tweenType = 0;
    bool snap = false;
    bool sync = false;
    bool labelMixed = false, tweenTypeMixed = false, blendMixed = false, rotationKindMixed = false,
         rotationCountMixed = false, orientMixed = false, easeMixed = false, scaleMixed = false, snapMixed = false,
         syncMixed = false;
    bool anchor = false;
    bool soundMixed = false, effectMixed = false, loopCountMixed = false, syncModeMixed = false,
         labelTypeMixed = false;
    int acceleration = 0;
};

} // namespace tarvel
