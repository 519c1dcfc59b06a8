// What the stage suites share: the active document under its guard, bound
// to the workspace's document tab and the active stage view.
#pragma once

#include "selftest/harness/TestMedia.h"

#include <memory>

class CSketchView;

namespace KestoUnitTests {

// Which document the binding takes as the one to check and close.
enum class ActiveDocumentKind { Any, Drawing };

// Checks, in order, the active document ("doc != NULL", guarded by
// `closer` from then on), the workspace, a document tab (type 1025) and
// the active stage view; gives the view.
CSketchView* BindActiveStage(std::unique_ptr<AutoCloseDocument>& closer,
                             ActiveDocumentKind kind = ActiveDocumentKind::Any);

// A new untitled drawing document, made active.
void OpenNewDrawingDocument();

} // namespace KestoUnitTests
