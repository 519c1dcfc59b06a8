// A scene layer with pose animation for the tests of documents that hold
// it, and the check of what it becomes once opened: frames 0 and 1 plain,
// then a pose span of three frames holding one instance of a symbol at x
// 500 twips, moved 0, 100 and 200 twips further at its three poses.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"

namespace posefixture {

inline constexpr const char16_t* kLayerName = u"Arm";

// Appends the pose layer to a scene's content.
inline CPicLayer* AddPoseLayer(CPicPage* content, CDocumentPage* symbol)
{
    auto* layer = new CPicLayer;
    content->AddChild(layer, CPicObj::kLast);
    layer->SetName(kLayerName, false);
    layer->Create()->SetDuration(2);
    CPicFrame* span = layer->Create();
    span->SetDuration(3);
    auto* instance = new CPicSymbol(false);
    span->AddChild(instance, CPicObj::kLast);
    instance->Attach(symbol);
    MATRIX placed;
    MatrixIdentity(&placed);
    placed.tx = 500;
    instance->SetMatrix(&placed);
    span->SetKeyMode((span->GetKeyMode() & ~0xFF) | CPicFrame::kPose);
    layer->SetAnimationType(2);
    std::vector<MATRIX> poses(3);
    for (int k = 0; k < 3; ++k) {
        MatrixIdentity(&poses[k]);
        poses[k].tx = 100 * k;
    }
    span->PoseMatrices() = {poses};
    return layer;
}

// The layer opened again: a normal layer whose frames 2 to 4 are keyframes
// of their own, each holding the instance at its pose.
inline void ExpectPosesAsKeyframes(CPicPage* content)
{
    CPicLayer* arm = nullptr;
    for (CPicObj* o = content ? content->GetFirstChild() : nullptr; o; o = o->GetNext())
        if (CPicLayer* l = o->GetCPicLayerPtr(); l && l->GetName() == CString(kLayerName))
            arm = l;
    ASSERT_TRUE(arm);
    EXPECT_EQ(arm->GetAnimationType(), 0) << "a normal layer";
    for (int n = 2; n <= 4; ++n) {
        SCOPED_TRACE(n);
        CPicFrame* frame = arm->FindFrame(n);
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->FrameNum(), n) << "a keyframe of its own";
        EXPECT_EQ(frame->GetKeyMode() & 0xFF, 0);
        ASSERT_TRUE(frame->GetFirstChild());
        MATRIX m;
        frame->GetFirstChild()->GetMatrix(&m);
        EXPECT_EQ(m.tx, 500 + 100 * (n - 2));
    }
}

} // namespace posefixture
