// Breaking a symbol instance apart: the symbol's content at the shown frame,
// copied layer by layer into a group in front of the instance, placed by
// the instance's matrix and broken apart in its turn.
#include "ObjectStore/PicSymbol.h"

#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/ChangedConnectionTracker.h"
#include "ObjectStore/Connection.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicObjVector.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/ThreeDInstance.h"
#include "ObjectStore/StagePlayer.h"
#include "ksadocmodel/src/BreakApart.h"

namespace {

constexpr int kBreakApartQueryFrame = -32000;

} // namespace

int CPicSymbol::BreakApart(int frame, ksadocmodel::IBreakApartManager* manager)
{
    if (frame == kBreakApartQueryFrame)
        return 1;
    CDocumentPage* symbol = GetLibraryPage();
    CPicObj* parent = GetParent();
    if (!symbol || !parent)
        return 1;
    const bool loaded = symbol->GetContent() != nullptr;
    if (!loaded)
        symbol->AddRef();
    CPicPage* timeline = symbol->GetContent();
    if (!timeline) {
        if (!loaded)
            symbol->Release();
        return 1;
    }
    MATRIX m;
    GetMatrix(&m);
    const bool keepsProportions = !MatrixIsScaled(&m) && !MatrixIsSkewed(&m, 0.001);

    auto* group = new CPicShape(true);
    parent->AddChild(group, kAfterSibling, this);
    // The frame the instance shows (a graphic's loop or play-once rule).
    const int symbolFrame = CalcFrameNum(CalcLocalFrameNum(frame));
    // What comes out keeps its live-stage copies and its connections.
    std::vector<CPicObj*> scripted;
    TVectorOfPicObj connected;
    for (CPicObj* row = timeline->GetFirstChild(); row; row = row->GetNext()) {
        CPicLayer* layer = row->GetCPicLayerPtr();
        CPicFrame* key = layer && !layer->IsFolder() ? layer->FindFrame(symbolFrame) : nullptr;
        for (CPicObj* object = key ? key->GetFirstChild() : nullptr; object; object = object->GetNext()) {
            AddScriptBackedObjects(object, scripted);
            if (object->GetConnectionInitiator() || object->GetConnectionAcceptor())
                connected.AddFast(object);
        }
    }
    CDocumentModel* doc = OwnerModel();
    if (!scripted.empty() && doc)
        doc->GetStagePlayerManager().RefreshCPicASObj(scripted);
    if (!connected.empty()) {
        ChangedConnectionTracker tracker;
        ConnectionInitiator::FixConnections(&connected, &tracker);
    }
    // The connections of what comes out are read for the timeline that
    // holds the instance.
    CDocumentPage* holder = RefPage();
    CPicPage* holderTimeline = holder ? holder->GetContent() : nullptr;
    CPicPage* reading = CPicPage::s_currentlySerializingPicPage;
    if (holderTimeline)
        CPicPage::s_currentlySerializingPicPage = holderTimeline;
    // Bottom layer first, so that upper layers come out in front.
    for (CPicObj* row = timeline->GetFirstChild(); row; row = row->GetNext()) {
        CPicLayer* layer = row->GetCPicLayerPtr();
        if (!layer || layer->IsFolder())
            continue;
        if (CPicFrame* key = layer->FindFrame(symbolFrame))
            key->ExtractFrame(symbolFrame, group, manager);
    }
    if (holderTimeline) {
        holderTimeline->ResolvePicObjXns(true);
        holderTimeline->CleanupSerializeXnInfo();
    }
    CPicPage::s_currentlySerializingPicPage = reading;
    if (!loaded)
        symbol->Release();
    group->Transform(&m, keepsProportions);
    // A 3D placement of the instance goes to what can be placed in 3D.
    if (HasMatrix3D()) {
        Matrix3D m3;
        GetMatrix3D(&m3);
        for (CPicObj* child = group->GetFirstChild(); child; child = child->GetNext())
            if (ThreeDInstance* placement = child->GetThreeDInstance())
                placement->Transform3D(m3, false, true);
    }
    group->BreakApart(symbolFrame, manager);
    Clear();
    return 1;
}
