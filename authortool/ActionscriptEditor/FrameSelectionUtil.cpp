#include "ActionscriptEditor/FrameSelectionUtil.h"

#include "SketchView/SketchView.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/FrameSelection.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "Timeline/TimelineModel.h"

namespace kestoauth::frameSelectionUtil {

namespace {

// The layer `offset` rows below `layer` (its previous siblings), or none.
CPicLayer* LayerBelow(CPicLayer* layer, int offset)
{
    CPicObj* row = layer;
    for (int i = 0; row && i < offset; ++i) {
        CPicObj* previous = nullptr;
        CPicObj* parent = row->GetParent();
        for (CPicObj* child = parent ? parent->GetFirstChild() : nullptr; child && child != row;
             child = child->GetNext())
            previous = child;
        row = previous;
    }
    return row && row->IsPicLayer() ? static_cast<CPicLayer*>(row) : nullptr;
}

} // namespace

CPicFrame* GetActiveFrame(CSketchView* view)
{
    if (!view)
        return nullptr;
    CDocumentPage* page = view->GetPage();
    if (page && page->IsSymbol() && page->GetSymbolType() == CDocumentPage::kButton)
        return nullptr;
    CFrameSelectionList* list = view->GetFrameSelectionList();
    if (list && list->GetSelectedLayerCount() > 1)
        return nullptr;
    const TimelineModel timeline(page, view->PageObj());
    // Without a timeline there is no selected layer: the page's current one.
    CPicLayer* selected = timeline.SelectedLayer();
    if (!selected)
        selected = timeline.ActiveLayer();
    if (selected && selected->IsTweenLayer())
        return nullptr;
    CPicFrame* candidate = nullptr;
    if (list && list->HasSelection() && list->GetSelectedLayerCount() == 1 && selected) {
        CFrameSelection item;
        for (int n = 0; list->GetItem(n, &item); ++n) {
            const int layers = item.layerCount > 0 ? item.layerCount : 1;
            for (int offset = 0; offset < layers; ++offset) {
                if (LayerBelow(item.layer, offset) != selected)
                    continue;
                for (int frame = item.firstFrame; frame < item.End(); ++frame) {
                    CPicFrame* key = selected->FindFrame(frame);
                    if (!candidate)
                        candidate = key;
                    else if (key && key != candidate)
                        return nullptr;
                }
            }
        }
    }
    if (candidate)
        return candidate;
    if (selected && !selected->IsFolder())
        return selected->FindFrame(view->ActiveFrame());
    return nullptr;
}

} // namespace kestoauth::frameSelectionUtil
