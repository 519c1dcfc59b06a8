/*
 * Feeds the colour picker's swatch views from the active document through two callbacks that the
 * constructor installs. Every request looks up the view, its document and the list again and keeps
 * no pointer, so switching documents needs no notice. Where one of them is missing, the answer is
 * no colours, a count of 0 or nothing drawn.
 */
#include "ColorManagement/manager/SwatchProvider.h"

#include <functional>
#include <memory>

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocSwatches.h"
#include "SketchView/SketchView.h"
#include "ColorManagement/ColorList.h"
#include "ColorManagement/TarvelColorDef.h"
#include "SketchView/ViewTools.h"
#include "Renderer/tarvel/Previews.h"
#include "nubraui/controls/ColorSwatch.h"

namespace {

CSketchDocSwatches* ActiveSwatches()
{
    CSketchView* view = GetActiveSketchView();
    CSketchDoc* doc = view ? view->GetDocument() : nullptr;
    return doc ? &SwatchesOf(*doc) : nullptr;
}

} // namespace

KestoColorSwatchProvider& KestoColorSwatchProvider::Instance()
{
    static KestoColorSwatchProvider provider;
    return provider;
}

KestoColorSwatchProvider::KestoColorSwatchProvider()
{
    using nubraui::controls::ColorPickerSwatchView;
    // The callback holds a bare this, so the provider must outlive it; the static in Instance()
    // lasts until the process exits.
    ColorPickerSwatchView::InstallSwatchListCallback(
        std::make_shared<std::function<void(std::vector<nubraui::drawbot::ColorRGBA>&)>>(
            [this](std::vector<nubraui::drawbot::ColorRGBA>& swatches) { GetCurrentDocSwatchList(swatches); }));
    ColorPickerSwatchView::InstallCustomDrawCallback(
        std::make_shared<std::function<void(nubraui::drawbot::Drawbot*, int, const nubraui::drawbot::RectT<float>&)>>(
            [this](nubraui::drawbot::Drawbot* drawbot, int index, const nubraui::drawbot::RectT<float>& rect) {
                DrawGradientList(drawbot, index, rect);
            }));
}

void KestoColorSwatchProvider::GetCurrentDocSwatchList(std::vector<nubraui::drawbot::ColorRGBA>& swatches)
{
    CSketchDocSwatches* lists = ActiveSwatches();
    CColorList* solid = lists ? lists->GetColorList() : nullptr;
    // Gradients in the list are skipped, so a position in swatches need not match the entry's
    // index in the list.
    for (int i = 0; solid && i < solid->GetOwnCount(); ++i)
        if (solid->OwnAt(i)->GetShapeFill()->style == SHAPE_FILL::fillSolid)
            swatches.push_back(TarvelColorDef::ToColorRGBA(*solid->OwnAt(i)));
}

int KestoColorSwatchProvider::GetGradientCount()
{
    CSketchDocSwatches* lists = ActiveSwatches();
    CColorList* gradients = lists ? lists->GetSpecialFillList() : nullptr;
    return gradients ? gradients->GetCount() : 0;
}

void KestoColorSwatchProvider::DrawGradientList(nubraui::drawbot::Drawbot* drawbot, int index,
                                                const nubraui::drawbot::RectT<float>& rect)
{
    CSketchDocSwatches* lists = ActiveSwatches();
    CColorList* gradients = lists ? lists->GetSpecialFillList() : nullptr;
    // OwnAt reaches own entries only, while GetGradientCount reports GetCount. With a count of 5
    // and 3 own entries, index 4 draws nothing.
    if (!drawbot || !gradients || index < 0 || index >= gradients->GetCount() || index >= gradients->GetOwnCount())
        return;
    tarvel::DrawFancyFillInPoints(*drawbot, rect, *gradients->OwnAt(index)->GetShapeFill());
}
