// The swap dialogs' results: the copies of symbols made from Swap Symbol's
// Duplicate button, the check that a symbol may take an instance's place,
// and the swaps of symbol, bitmap and video instances, each an undoable
// step of the timeline the view shows.
#pragma once

class CSketchView;

namespace tarvel::model {
class SwapBitmapModel;
class SwapSymbolModel;
class SwapVideoStreamModel;
} // namespace tarvel::model

namespace tarvel::sketch_controller {

// Makes the copies still to make (in the step that is open, if any): each
// goes into its source's folder and its row stands for it from then on.
void DuplicateSymbols(model::SwapSymbolModel* model);
// Whether the chosen symbol may take the instances' place: always when it
// is what they show; never without a page in the view, a chosen symbol,
// when it is the timeline shown, or when it holds that timeline somewhere
// inside. A copy still to make is judged as its source.
bool SubstitutionIsSafe(CSketchView* view, model::SwapSymbolModel* model);
// Swaps the instances to the chosen symbol ("Swap Symbol", one step; "Swap
// Multiple Symbols" around several); an instance exported as a bitmap
// that can no longer be has that switched off. False without view, model,
// instances or a chosen symbol (a copy still to make is none), or when the
// swap was refused.
bool SwapSymbolInstance(CSketchView* view, model::SwapSymbolModel* model);
// Swaps the bitmap instances to the chosen bitmap; false without one.
bool SwapBitmapInstance(CSketchView* view, model::SwapBitmapModel* model);
// Swaps the video instance to the chosen video; false without one.
bool SwapVideoStreamInstance(CSketchView* view, model::SwapVideoStreamModel* model);

} // namespace tarvel::sketch_controller
