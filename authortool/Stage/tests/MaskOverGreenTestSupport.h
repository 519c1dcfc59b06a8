// A page's new "Masked" layer of green under a new "Mask" layer, for the
// stage tests that draw things in a mask over a plain rectangle.
#pragma once

#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/tests/PicShapeFixtures.h"

namespace maskovergreentest {

// The two layers and the mask's first keyframe; all nullptr when a step
// failed.
struct MaskLayers {
    CPicLayer* masked = nullptr;
    CPicLayer* mask = nullptr;
    CPicFrame* key = nullptr;
};

// Adds to `page` a layer "Masked" holding a green 550 by 400 px rectangle
// and above it a layer "Mask". When `masking`, "Mask" masks "Masked" (both
// locked, so the mask applies) and every other layer is hidden; else every
// layer but "Mask" is hidden.
inline MaskLayers AddMaskOverGreen(CPicPage* page, bool masking = true)
{
    auto layer = [&](const char* name) {
        auto* made = new CPicLayer;
        page->AddChild(made, CPicObj::kLast);
        made->Create();
        made->SetName(CString::FromUtf8(name), false);
        return made;
    };
    CPicLayer* masked = layer("Masked");
    CPicLayer* mask = layer("Mask");
    CPicFrame* key = mask->FindFrame(0);
    if (!masked->FindFrame(0) || !key) {
        return {};
    }
    picshapetest::AddFilledRect(masked->FindFrame(0), SRECT{0, 11000, 0, 8000}, 0xff30a040u);
    if (masking) {
        mask->SetClipper(true, true);
        if (masked->ClippedBy() != mask || !masked->IsLayerLocked() || !mask->IsLayerLocked()) {
            return {};
        }
    }
    for (CPicObj* row = page->GetFirstChild(); row; row = row->GetNext()) {
        if (CPicLayer* each = row->GetCPicLayerPtr()) {
            each->SetHidden(masking ? each != mask && each != masked : each != mask, false);
        }
    }
    return MaskLayers{masked, mask, key};
}

} // namespace maskovergreentest
