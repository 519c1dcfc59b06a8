// Rich text on the live stage: the player's rich text preview is made ready
// once. After that it answers for the text of every rich text container the
// player shows, each named by its own preview's host object.
#include "LiveStage/LiveStage.h"

#include <algorithm>
#include <list>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "Geometry/Shape.h"
#include "ObjectStore/PicVeldsparConvert.h"
#include "ObjectStore/PicVeldsparDozade.h"
#include "ObjectStore/PicVeldsparText.h"
#include "LiveStage/LiveStageDocument.h"
#include "StageView/StageView.h"

namespace {

// A document read without a live stage of its own (the clipboard's, for a
// paste) gets one when its rich text is to be converted.
bool GiveConversionLiveStage(CDocumentModel* model)
{
    CSketchDoc* doc = SketchDocOf(model);
    if (!doc || doc->StagePlayerManagerGiven())
        return false;
    GiveLiveStage(*doc);
    return true;
}

[[maybe_unused]] const bool kConversionLiveStage = (veldspar2classic::SetGiveLiveStageProc(&GiveConversionLiveStage), true);

} // namespace

void CStagePlayer::InitializeVeldspar(bool)
{
    if (!mMovieLoaded || !mStagePlayerObject)
        return;
    mVeldsparPreview.InitializeVeldspar(this);
}

void CStagePlayer::InitializeVeldspar2(QXAtom base)
{
    if (!mStagePlayerObject)
        return;
    QXAtom a[2] = {mStagePlayerObject, base};
    InvokeMethod(mStagePlayerObject, "InitializeVeldspar", 1, a);
}

void CStagePlayer::BuildVeldsparText(CPicVeldsparText* text)
{
    if (!mBuildingShape || !text)
        return;
    SHAPE outlines;
    ShapeInit(&outlines, nullptr);
    // The glyphs on the device's quarter pixels through every matrix from
    // the container's display object to the device (or into the filtered
    // copy it is painted in), as for a classic text; the stage core builds
    // the shape again when they change.
    std::vector<MATRIX> chain;
    MATRIX device;
    bool built = false;
    CopyQuarters copy;
    if (ShapeMatrices(mBuildingShape, chain, device, nullptr, &copy) && !chain.empty()) {
        const MATRIX grid = TextGlyphGrid(GetScrollMatrix(), chain, device, nullptr, &copy);
        const MATRIX placement{device.a * 4, device.b * 4, device.c * 4, device.d * 4, device.tx * 4, device.ty * 4};
        built = BuildGlyphShape(outlines, [&](SHAPE* out, std::int32_t units) {
            return text->stageTextShape(out, &grid, &placement, units);
        });
    } else {
        built = text->stageTextShape(&outlines);
    }
    if (built) {
        MATRIX identity;
        MatrixIdentity(&identity);
        SRECT none;
        RectSetEmpty(&none);
        BuildShape(nullptr, &outlines, identity, 0, none);
    }
    ShapeFree(&outlines);
}

void CStagePlayer::HandOnChangedConnections()
{
    const std::list<CPicObj*> taken = mChangedConnections.Take();
    const std::vector<CPicObj*> changed(taken.begin(), taken.end());
    VeldsparDozade::changedConnections(changed);
    // Rich text being edited may have lost or gained the text it shows.
    if (mActiveView)
        if (CPicObj* text = mActiveView->ActiveText(); text && text->IsPicVeldsparText())
            mActiveView->EndActiveTextEditing();
    // The threads touched, each by its first container once.
    std::vector<CPicVeldsparText*> heads;
    for (CPicObj* object : changed) {
        if (!object || !object->IsPicVeldsparText() || !object->GetParent())
            continue;
        CPicVeldsparText* head = static_cast<CPicVeldsparText*>(object)->GetParentLinkedContainer();
        if (head && std::find(heads.begin(), heads.end(), head) == heads.end())
            heads.push_back(head);
    }
    if (heads.size() < 2)
        return;
    for (CPicVeldsparText* head : heads) {
        std::vector<CPicVeldsparText*> thread;
        head->GetOrderedLinkedContainerList(thread);
        for (CPicVeldsparText* container : thread)
            if (container->GetParent())
                container->Select(true, false);
    }
}

void CStagePlayer::CacheChangedInlineGraphics(CPicObj* object)
{
    if (!object || !mivrel::DynamicDowncast<CPicVeldsparText>(object->GetParent()))
        return;
    mChangedInlineGraphics.Add(object);
    mNothingQueued = false;
}

void CStagePlayer::RefreshChangedInlineGraphics()
{
    // Taken first: laying a flow out may queue more.
    for (CPicObj* object : mChangedInlineGraphics.Take())
        if (auto* container = mivrel::DynamicDowncast<CPicVeldsparText>(object->GetParent()))
            container->stageInlineGraphicChanged(object);
}
