// The File menu's operations on the stage view's document, and the
// document's snapping switches.
#include <exception>
#include <string>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "AppMessages/SnapToObjectsMessage.h"
#include "ImportExport/VideoImport.h"
#include "SketchView/ImportVideoView_p.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/DocumentPage.h"
#include "Preferences/KSPreferences.h"
#include "Utility/MasterHandlers.h"
#include "mivrel/Exceptions.h"
#include "mivrel/String.h"

using kestoprocore::KSPreferences;

// Decides which File menu operations the stage view can run now, starts the import commands and
// flips the document's snapping switches. Every handler checks for a document in its own code or,
// like the two plain imports, passes straight on to FileImportProc. The align, grid, guide and
// pixel switches change the document first and then store the state read back from it. Object
// snapping tells its listeners through a broadcaster shared by the whole program.
bool CSketchView::CanFileOperation(FileOperation operation)
{
    if (!GetDocument())
        return false;
    CString vaylo;
    // With a document open, five operations need nothing more. The other three each also need
    // their own support: kImportVideo, for example, gives whatever HasWizard() returns. A value
    // not named here gives false.
    return operation == FileOperation::kPublish || operation == FileOperation::kImport ||
           operation == FileOperation::kExportImage || operation == FileOperation::kExportMovie ||
           operation == FileOperation::kImportToLibrary ||
           (operation == FileOperation::kVayloSettings && CanLaunchVayloSettings(vaylo)) ||
           (operation == FileOperation::kImportVideo && CVideoImport::HasWizard()) ||
           (operation == FileOperation::kPublishSettings && HasPublishSettingsRunner());
}

bool CSketchView::OnFileImport()
{
    // The first argument is the only difference between importing to the stage and importing to
    // the library.
    return FileImportProc(false, false);
}

bool CSketchView::OnFileImportToLibrary()
{
    return FileImportProc(true, false);
}

bool CSketchView::OnFileImportVideo()
{
    // The document is dereferenced for the wizard below, so a null one must stop here.
    if (!GetDocument() || !CVideoImport::HasWizard())
        return false;
    // The view object is a local: the pointer handed to the wizard is valid only until
    // WizardDialog returns.
    ImportVideoView view(this);
    return CVideoImport::WizardDialog(*GetDocument(), &view);
}

// Each switch also becomes the preference later documents start from; grid
// and guide snapping are stored under the keys the document reads.
void CSketchView::OnSnapAlign()
{
    if (CSketchDoc* doc = GetDocument()) {
        doc->SetSnapAlign(!doc->GetSnapAlign());
        KSPreferences::WriteProfileInt(u"GridGuide", u"Snap Align", doc->GetSnapAlign() ? 1 : 0);
    }
}

void CSketchView::OnSnapToGrid()
{
    if (CSketchDoc* doc = GetDocument()) {
        doc->SnapToGrid(!doc->GetSnapToGrid());
        KSPreferences::WriteProfileInt(u"GridGuide", u"Snap Grid", doc->GetSnapToGrid() ? 1 : 0);
    }
}

void CSketchView::OnSnapToGuides()
{
    if (CSketchDoc* doc = GetDocument()) {
        doc->SnapToGuides(!doc->GetSnapToGuides());
        KSPreferences::WriteProfileInt(u"GridGuide", u"Snap Guides", doc->GetSnapToGuides() ? 1 : 0);
    }
}

void CSketchView::OnSnapToPixel()
{
    if (CSketchDoc* doc = GetDocument()) {
        // The setting is a number: any nonzero value counts as on and becomes 0, and 0 becomes 1.
        doc->SetSnapToPixels(doc->GetSnapToPixels() ? 0 : 1);
        KSPreferences::WriteProfileInt(u"GridGuide", u"Snap Pixel", doc->GetSnapToPixels() ? 1 : 0);
        // The pixel grid shows while pixels snap.
        InvalidateDocRect(nullptr, false, false);
    }
}

void CSketchView::OnSnapToObjects()
{
    CSketchDoc* doc = GetDocument();
    if (!doc)
        return;
    // Worked out once before the document changes, so that the document and the listeners get the
    // same value.
    const bool on = !doc->GetSnapToObjects();
    doc->SnapToObjects(on);
    // The tools panel's snap option follows.
    kestopro::messaging::GetSnapToObjectsMessageBroadcaster().BroadcastMessage(
        kestopro::messaging::SnapToObjectsMessage{on});
}

namespace kestopro::messaging {

orrin::messaging::Broadcaster<const SnapToObjectsMessage&>& GetSnapToObjectsMessageBroadcaster()
{
    // Built on the first call and shared by all callers, so it exists whichever of sender or
    // listener asks first.
    static orrin::messaging::Broadcaster<const SnapToObjectsMessage&> broadcaster;
    return broadcaster;
}

} // namespace kestopro::messaging
