// Writing the Symbol Properties dialog's result into a symbol: its name,
// type, registration point and 9-slice scaling guides, as one "Symbol
// Properties" step of the document's history.
#pragma once

class CDocumentPage;

namespace tarvel::model {
class SymbolPropertiesModel;
}

namespace tarvel::sketch_controller {

// Guides are wanted only for a movie clip with the 9-slice box ticked. An
// existing symbol (Properties) gets the default guides when it had none, or
// loses them when they are no longer wanted; either change tells the guide
// listeners and refreshes the symbol's instances on the stage. A new symbol
// only has the setting switched (with the default guides when on).
void TransferSliceGuidesChanges(model::SymbolPropertiesModel* model, CDocumentPage* page);
// Registration point, name, type and the 9-slice guides onto the page; the
// page is marked for the next folder-format save.
void TransferSymbolPropertyChanges(model::SymbolPropertiesModel* model, CDocumentPage* page);
// Properties of an existing symbol: when anything changed, one step of type
// 219 that undo takes back whole, the page's modification date set. False
// without a model, its document or page, or when the step failed (rolled
// back).
bool ApplySymbolPropertiesChanges(model::SymbolPropertiesModel* model);

} // namespace tarvel::sketch_controller
