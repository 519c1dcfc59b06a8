// Writing the linkage dialog's result into a library item, and a symbol
// dialog's linkage values into its page.
#pragma once

class CDocumentPage;

namespace tarvel::model {
class LinkagePropertiesModel;
}

namespace tarvel::sketch_controller {

// The model's linkage onto the page (document, type, identifier, class and
// base class names, export flags, URL), then the page's component and
// sprite subclass marks, and its script class when the class name changed.
// Records into the step that is open, if any.
void TransferLinkageChanges(model::LinkagePropertiesModel* model, CDocumentPage* page);

// The linkage dialog's OK: one "Linkage Properties" step (type 215) on the
// document's history; the item's modification date set when something
// changed, unless it is a bitmap or a sound (their date tells when their
// media changed); the repeatable step describes the item. False without a
// model, its document or item, or when the step failed (rolled back).
bool ApplyLinkageChanges(model::LinkagePropertiesModel* model);

} // namespace tarvel::sketch_controller
