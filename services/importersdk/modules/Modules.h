// The module objects of version 6.0 and the records they share.
#pragma once

#include "services/importersdk/include/ZNXBitmapModule.h"
#include "services/importersdk/include/ZNXDialogModule.h"
#include "services/importersdk/include/ZNXFrameModule.h"
#include "services/importersdk/include/ZNXGraphicsModule.h"
#include "services/importersdk/include/ZNXItemInstanceModule.h"
#include "services/importersdk/include/ZNXLayerModule.h"
#include "services/importersdk/include/ZNXLibraryModule.h"
#include "services/importersdk/include/ZNXMathModule.h"
#include "services/importersdk/include/ZNXMovieModule.h"
#include "services/importersdk/include/ZNXSceneModule.h"
#include "services/importersdk/include/ZNXShapeModule.h"
#include "services/importersdk/include/ZNXTextModule.h"
#include "services/importersdk/include/ZNXUtilsModule.h"
#include "services/importersdk/modules/ModuleSupport.h"

class CActionContainer;
class CDocumentPage;
class CLibraryFolder;
class CPicFrame;
class CPicLayer;

// A library item or folder handed to a plug-in; lives until the import
// returns (ZNXCleanupLibraryIDs).
class ZNXLibraryItemId : public CObject {
    DECLARE_DYNAMIC(ZNXLibraryItemId)
public:
    TLibraryItemID id;
    CDocumentPage* page = nullptr;     // symbols
    CLibraryFolder* folder = nullptr;  // folders
};

namespace importersdk {

ZNXMathModule* MathModule();
ZNXShapeModule* ShapeModule();
ZNXLibraryModule* LibraryModule();
ZNXSceneModule* SceneModule();
ZNXMovieModule* MovieModule();
ZNXLayerModule* LayerModule();
ZNXFrameModule* FrameModule();
ZNXGraphicsModule* GraphicsModule();
ZNXItemInstanceModule* ItemInstanceModule();
ZNXDialogModule* DialogModule();
ZNXUtilsModule* UtilsModule();
ZNXBitmapModule* BitmapModule();
ZNXTextModule* TextModule();
void RegisterShapeClasses();

// A new library record for the item (folder or symbol page set as it is
// one), kept until the import returns.
ZNXLibraryItemId* HandOutLibraryRecord(const TLibraryItemID& id, CDocumentPage* page, CLibraryFolder* folder);

// The page a page handle stands for: a page, a symbol instance's page, a
// library symbol record's page; null for anything else.
CDocumentPage* ZNXGetDocumentPage(const void* handle);

// Stores `script` in the container and checks it with the script compiler
// (`actionType` 1 frame, 2 button, 3 movie clip); mode 1 stores the
// canonical text instead. 9 for another mode, 14 when it does not parse.
int ZNXInternalSetActionScript(CActionContainer* container, const char16_t* script, int mode, int actionType);

// The name, or the name with " - 0", " - 1", ... added, that no other
// keyframe of the layer carries as its label (letter case counts).
void MakeUniqueFrameName(CPicLayer* layer, CPicFrame* frame, CString& name);

} // namespace importersdk
