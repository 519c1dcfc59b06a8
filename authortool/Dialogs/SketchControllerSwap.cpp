/*
 * Carries out what the swap dialogs chose. DuplicateSymbols first turns pending copies into real
 * symbols, SubstitutionIsSafe then rules out a timeline that would contain itself, and the swap
 * functions hand the instances and the chosen item to the view. A symbol swap depends on that
 * order, since it refuses a candidate whose copy is still pending.
 */
#include "Dialogs/SketchControllerSwap.h"

#include "SketchView/SketchView.h"
#include "Dialogs/SwapLibraryItemModels.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/DocumentPageDuplicate.h"
#include "ObjectStore/GraphicEffectInstance.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/MediaVideoStream.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"

namespace tarvel::sketch_controller {

namespace {

// The chosen symbol; for a copy still to make, its source, which stands in
// the copy's place until the copy is made.
CDocumentPage* ChosenSymbol(model::SwapSymbolModel* model)
{
    // No model, no choice and a chosen item that is not a page all give null, so callers need a
    // single test.
    const model::SwapCandidate* chosen = model ? model->Chosen() : nullptr;
    return chosen ? dynamic_cast<CDocumentPage*>(chosen->item) : nullptr;
}

} // namespace

// A copy that cannot be made leaves its row pending, and SwapSymbolInstance then refuses that row.
// Rows already copied are skipped, so a second call makes no second copy.
void DuplicateSymbols(model::SwapSymbolModel* model)
{
    if (!model)
        return;
    for (const auto& candidate : model->m_candidates) {
        auto* source = candidate->pendingCopy ? dynamic_cast<CDocumentPage*>(candidate->item) : nullptr;
        CDocumentPage* copy = source ? DuplicateSymbol(source, candidate->name) : nullptr;
        if (!copy)
            continue;
        copy->SetParentID(source->GetParentID());
        candidate->item = copy;
        candidate->pendingCopy = false;
    }
}

bool SubstitutionIsSafe(CSketchView* view, model::SwapSymbolModel* model)
{
    CDocumentPage* edited = view ? view->GetPage() : nullptr;
    CDocumentPage* chosen = ChosenSymbol(model);
    if (!edited || !chosen)
        return false;
    // Starts false for an empty list, which would otherwise count as all instances already showing
    // the symbol. One null or non-symbol object also makes it false.
    bool current = !model->m_instances.empty();
    for (CPicObj* object : model->m_instances) {
        CPicSymbol* instance = object ? object->GetCPicSymbolPtr() : nullptr;
        current = current && instance && instance->GetLibraryPage() == chosen;
    }
    if (current)
        return true;
    // With A being edited and B holding an instance of A, placing B in A would nest the two
    // without end. Choosing A itself is the shortest such loop; CheckCycle finds the longer ones.
    if (chosen == edited)
        return false;
    // Held for the test: reading the content may load it.
    chosen->AddRef();
    CPicPage* content = chosen->GetContent();
    // The answer is taken before Release, as the content may not outlast the reference.
    const bool cycle = content && content->CheckCycle(edited);
    chosen->Release();
    return !cycle;
}

bool SwapSymbolInstance(CSketchView* view, model::SwapSymbolModel* model)
{
    CDocumentPage* chosen = ChosenSymbol(model);
    if (!view || !chosen || model->Chosen()->pendingCopy || model->m_instances.empty() ||
        !SubstitutionIsSafe(view, model))
        return false;
    if (!view->SwapSymbolInstances(model->m_instances, chosen))
        return false;
    // Done after the swap, since whether bitmap export is supported can depend on the symbol now
    // shown.
    for (CPicObj* object : model->m_instances)
        if (GraphicEffectInstance* effects = object ? object->GetGraphicEffect() : nullptr)
            if (effects->GetExportAsBitmap() && !effects->SupportsExportAsBitmap())
                effects->SetBitmapMode(0);
    return true;
}

bool SwapBitmapInstance(CSketchView* view, model::SwapBitmapModel* model)
{
    const model::SwapCandidate* chosen = model ? model->Chosen() : nullptr;
    auto* bits = chosen ? dynamic_cast<CMediaBits*>(chosen->item) : nullptr;
    if (!view || !bits || model->m_instances.empty())
        return false;
    return view->SwapBitmapInstances(model->m_instances, bits);
}

bool SwapVideoStreamInstance(CSketchView* view, model::SwapVideoStreamModel* model)
{
    const model::SwapCandidate* chosen = model ? model->Chosen() : nullptr;
    auto* stream = chosen ? dynamic_cast<CMediaVideoStream*>(chosen->item) : nullptr;
    if (!view || !stream || !model->m_video)
        return false;
    return view->SwapVideoInstance(model->m_video, stream);
}

} // namespace tarvel::sketch_controller
