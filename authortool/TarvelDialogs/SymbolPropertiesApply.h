// Writing the symbol dialogs' results into the document: a new symbol
// (Create New Symbol, Convert to Symbol), a copy (Duplicate Symbol) and
// the properties of an existing symbol, each as one step of the
// document's history, with the source-symbol link to another document,
// the 9-slice scaling guides and a move into a chosen folder.
#pragma once

#include <functional>

#include "mivrel/String.h"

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
// Registration point, name, type, the source-symbol link, the 9-slice
// guides and the linkage onto the page; the page is marked for the next
// folder-format save.
void TransferSymbolPropertyChanges(model::SymbolPropertiesModel* model, CDocumentPage* page);

// Updates a symbol from the symbol of the document at `path` (an absolute
// path of a document file other than the symbol's own document): the page
// to use afterwards, or null. The part of the application that reads other
// documents into this one installs it; with none, no symbol is updated.
using SymbolUpdater = std::function<CDocumentPage*(const CString& path, CDocumentPage* page)>;
SymbolUpdater SetSymbolUpdater(SymbolUpdater updater);

// Whether the model names a source symbol in another document that is new,
// updated automatically or asked for with Update Now.
bool SourceUpdateWanted(const model::SymbolPropertiesModel* model);
// The page to use from now on: the page itself unless the model names a
// source symbol it wants updated from; then what the updater makes of it.
// A source path that does not name an existing document file (".ksa" or
// ".xks") other than the symbol's own document never reaches the updater.
CDocumentPage* UpdateSymbolFromExternalSymbol(model::SymbolPropertiesModel* model, CDocumentPage* page);
// Without a folder move the page goes into the model's folder; with one it
// is moved into the folder chosen (Move to Folder's rules and question).
void CommitFolderMove(model::SymbolPropertiesModel* model, CDocumentPage* page);

// Create New Symbol (one "Create New Symbol" step on the document's
// history) and Convert to Symbol (one "Modify Library" step on the view's
// page): the new symbol's page, null without a model, view or document or
// when the step failed (rolled back). A document without unsaved changes
// keeps its modified flag clear.
CDocumentPage* ApplyCreateSymbolChanges(model::SymbolPropertiesModel* model);
// Duplicate Symbol: the copy (itself one step) takes the model's settings;
// its page, or null. A copy brought up to date from its source is one step
// with its update.
CDocumentPage* ApplyDuplicateSymbolChanges(model::SymbolPropertiesModel* model);
// Properties of an existing symbol: when anything changed, one step of type
// 219 that undo takes back whole, the page's modification date set; then
// the symbol opened for editing when asked, or updated from its source.
// False without a model, its document or page, or when the step failed
// (rolled back).
bool ApplySymbolPropertiesChanges(model::SymbolPropertiesModel* model);

} // namespace tarvel::sketch_controller
