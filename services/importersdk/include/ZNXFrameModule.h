// "ZNXFrameModule" 6.0: the keyframes of a layer, their labels, tweens,
// rotations and scripts. Frame numbers count from 0.
#pragma once

#include "ZNXTypes.h"

class ZNXFrameModule {
public:
    // 0 and 2 keep a script's text, 1 stores its canonical form.
    enum ZNXASEditMode : int { kZNXKeepText = 0, kZNXNormalise = 1, kZNXKeepTextToo = 2 };

    virtual int GetNumberOfFrames(unsigned short& count, void* layer) = 0;
    // The keyframe whose span holds the frame.
    virtual int GetFrame(void*& frame, void* layer, unsigned short frameNumber) = 0;
    virtual int GetParent(void*& layer, void* frame) = 0;
    virtual int CreateFrame(void*& frame, void* layer, unsigned short frameNumber, unsigned short duration) = 0;
    // With makeUnique, " - 0", " - 1", ... is added until no other keyframe
    // of the layer has the label.
    virtual int AssignFrameLabelUC(void* frame, const char16_t* label, bool makeUnique) = 0;
    virtual int AssignFrameLabel(void* frame, const char* label, bool makeUnique) = 0;
    virtual int SetBookmark(void* frame, bool anchor) = 0;
    virtual int CreateMotionTween(void* frame) = 0;
    virtual int SetFrameRotation(void* frame, bool clockwise, unsigned short turns) = 0;
    virtual int SetActionScriptUC(void* frame, const char16_t* script, ZNXASEditMode mode) = 0;
    virtual int SetActionScript(void* frame, const char* script, ZNXASEditMode mode) = 0;
    // 0 with actions, 8 without.
    virtual int HasActions(void* frame) = 0;
    virtual ~ZNXFrameModule() = default;
};
