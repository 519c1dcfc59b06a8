// Breaking a symbol instance apart: the symbol's content at the shown frame,
// copied layer by layer into a group in front of the instance, placed by
// the instance's matrix and broken apart in its turn.
#include "ObjectStore/PicSymbol.h"

#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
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
    // Bottom layer first, so that upper layers come out in front.
    for (CPicObj* row = timeline->GetFirstChild(); row; row = row->GetNext()) {
        CPicLayer* layer = row->GetCPicLayerPtr();
        if (!layer || layer->IsFolder())
            continue;
        if (CPicFrame* key = layer->FindFrame(symbolFrame))
            key->ExtractFrame(symbolFrame, group, manager);
    }
    if (!loaded)
        symbol->Release();
    group->Transform(&m, keepsProportions);
    group->BreakApart(symbolFrame, manager);
    Clear();
    return 1;
}
