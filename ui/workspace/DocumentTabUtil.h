// Finding the document tabs of a document or a view, and closing the extra
// tabs of a drawing.
#pragma once

#include "pellow/Pellow.h"
#include "ui/pellow/PanelFactory.h"

#include <vector>

namespace kestopro {
class BaseDocument;
class DocumentView;
} // namespace kestopro

namespace pellowhost {
class PellowWorkspace;
}

namespace tarvel {

class DocumentTarvelPanel;

// The first document tab of the type showing the document, or null.
DocumentTarvelPanel* GetDocumentPanelForBaseDocument(pellowhost::ITabType type, kestopro::BaseDocument* document);
// The active document tab when it shows the document, else the first tab
// of the document's kind (stage view, Test Movie, script) showing it.
DocumentTarvelPanel* GetDocumentPanelForBaseDocument(kestopro::BaseDocument* document);
kestopro::DocumentView* GetDocumentViewForBaseDoc(kestopro::BaseDocument* document);
// The active document tab when it holds the view, else the first tab
// holding it among the stage view, script and Test Movie tabs.
DocumentTarvelPanel* GetDocumentPanelForDocumentView(kestopro::DocumentView* view);
// The open tabs of the type showing the document, in the manager's order.
std::vector<DocumentTarvelPanel*> GetDocumentTabsOf(pellowhost::ITabType type, kestopro::BaseDocument* document);
// The open tabs of the type in the order they show: the document dock's
// groups and their items in order, any other tab after them in the
// manager's order.
std::vector<DocumentTarvelPanel*> GetDocumentTabsInOrder(pellowhost::ITabType type);
// The tab group of the document dock that a new document tab joins: the
// first one there; null while the dock holds none (or without a workspace).
PELLOWWidgetRef GetDocumentAreaGroup();
// Closes stage view tabs of the drawing until one is left.
void CloseAllDuplicateDocumentTabsForKsDoc(pellowhost::PellowWorkspace* workspace, kestopro::BaseDocument* document);

} // namespace tarvel
