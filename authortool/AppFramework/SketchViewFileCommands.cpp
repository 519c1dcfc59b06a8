// The File menu's operations on the stage view's document, and the
// document's snapping switches.
#include <exception>
#include <string>

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchView.h"
#include "AppFramework/standin/FileImport.h"
#include "DrawingTools/SnapToObjectsMessage.h"
#include "ImportExport/VideoImport.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/DocumentPage.h"
#include "Preferences/KSPreferences.h"
#include "SWFExport/PublishBeside.h"
#include "Utility/MasterHandlers.h"
#include "Utility/TraceHost.h"
#include "mivrel/Exceptions.h"
#include "mivrel/String.h"

using kestoprocore::KSPreferences;

namespace {

// One runner serves all views. It is returned by reference so that the setter can assign to it,
// and it stays empty until then.
CSketchView::PublishSettingsRunner& ThePublishSettingsRunner()
{
    static CSketchView::PublishSettingsRunner runner;
    return runner;
}

} // namespace

bool CSketchView::CanFileOperation(FileOperation operation)
{
    // Publishing, its settings and the two imports are built; the other
    // dialogs come later.
    if (!GetDocument())
        return false;
    // Publishing and the two imports need only a document. Video import also needs a wizard and
    // the settings a runner, conditions their handlers test again before acting.
    return operation == FileOperation::kPublish || operation == FileOperation::kImport ||
           operation == FileOperation::kImportToLibrary ||
           (operation == FileOperation::kImportVideo && CVideoImport::HasWizard()) ||
           (operation == FileOperation::kPublishSettings && ThePublishSettingsRunner());
}

bool CSketchView::OnFileImport()
{
    // Both imports share this procedure; the flag is false here and true for the library.
    return fileimport::FileImportProc(this, false);
}

bool CSketchView::OnFileImportToLibrary()
{
    return fileimport::FileImportProc(this, true);
}

namespace {

// The view as the video import sees it.
class ImportVideoView : public CVideoImport::ViewActions
{
public:
    // Keeps a plain pointer, so the view must outlive this object.
    explicit ImportVideoView(CSketchView* view) : m_view(view) {}
    CPicShape* Destination() override
    {
        // A missing parent, or one that is not a shape, gives null. The type test comes first
        // because the static cast checks nothing itself.
        CPicObj* parent = m_view->DestParent(false, false);
        return parent && parent->IsPicShape() ? static_cast<CPicShape*>(parent) : nullptr;
    }
    CDocumentPage* Page() override { return m_view->GetPage(); }
    void DeselectAll() override { m_view->SelectAll(false, false, false, nullptr, true); }
    void CenterSelection() override { m_view->CenterSelection(); }

private:
    CSketchView* m_view;
};

} // namespace

bool CSketchView::OnFileImportVideo()
{
    if (!GetDocument() || !CVideoImport::HasWizard())
        return false;
    // Lives on the stack for the length of the dialog call, so nothing may hold its address after
    // that.
    ImportVideoView view(this);
    return CVideoImport::WizardDialog(*GetDocument(), &view);
}

bool CSketchView::OnFilePublishSettings()
{
    // The tests run left to right, so an unset runner is never called and a set one runs only with
    // a document.
    return ThePublishSettingsRunner() && GetDocument() && ThePublishSettingsRunner()(this);
}

// Replaces the runner for every view at once, which also decides whether CanFileOperation offers
// the publish settings.
void CSketchView::SetPublishSettingsRunner(PublishSettingsRunner runner)
{
    ThePublishSettingsRunner() = std::move(runner);
}

// True only when the document was written. Every other ending it handles returns false and leaves
// a line in the trace output, except a cancelled publish, which stays silent.
bool CSketchView::OnFilePublishMovie()
{
    CSketchDoc* doc = GetDocument();
    if (!doc)
        return false;
    auto& output = kestoprocore::trace::TraceHost::Get();
    // An empty path means the document was never saved, and the method stops before anything is
    // published.
    if (doc->GetPathName().IsEmpty()) {
        output.AppendLine(u"Save the document before publishing it.", true);
        return false;
    }
    try {
        kestopro::PublishOutcome outcome;
        // The outcome is filled by reference: its paths are read on success, its reasons on
        // failure.
        const bool written = kestopro::PublishDocument(*doc, outcome);
        if (written) {
            // With movie a.swf and page a.html the line reads "Published a.swf and a.html"; with
            // no page it ends after the movie.
            std::u16string line = u"Published " + CString::FromUtf8(outcome.movie).Str();
            if (!outcome.page.empty())
                line += u" and " + CString::FromUtf8(outcome.page).Str();
            output.AppendLine(line, true);
            return true;
        }
        // The order decides which reason is told. A damaged page comes before a refusal, so if
        // both are set only the page is reported, and the general failure line is left for when
        // neither is set and the user did not cancel.
        if (!outcome.damagedPage.name.empty()) {
            // Said where the user looks: nothing was written.
            const std::u16string message = kestopro::DamagedPublishMessage(outcome.damagedPage);
            output.AppendLine(message, true);
            SketchUtilities::DisplayMessageBox(message.c_str(), alertstyle::kIconWarning, false);
        } else if (!outcome.refusal.empty()) {
            output.AppendLine(outcome.refusal, true);
        } else if (!outcome.cancelled) {
            output.AppendLine(u"Publishing failed.", true);
        }
    } catch (const CException& e) {
        // Exceptions of the two caught kinds become a trace line and fall through to the false
        // below; other kinds pass on to the caller.
        output.AppendLine(std::u16string(u"Publishing failed: ") + e.GetErrorMessage().GetString(), true);
    } catch (const std::exception& e) {
        output.AppendLine(std::u16string(u"Publishing failed: ") + CString::FromUtf8(e.what()).GetString(), true);
    }
    return false;
}

// Each switch also becomes the preference later documents start from; grid
// and guide snapping are stored under the keys the document reads.
void CSketchView::OnSnapAlign()
{
    if (CSketchDoc* doc = GetDocument()) {
        doc->SetSnapAlign(!doc->GetSnapAlign());
        // The switch is read back from the document, so the preference stores the state the
        // document took, not the one asked for.
        KSPreferences::WriteProfileInt(u"GridGuide", u"Snap Align", doc->GetSnapAlign() ? 1 : 0);
    }
}

void CSketchView::OnSnapToGrid()
{
    if (CSketchDoc* doc = GetDocument()) {
        doc->SnapToGrid(!doc->GetSnapToGrid());
        KSPreferences::WriteProfileInt(u"GridGuide", u"Grid Snap", doc->GetSnapToGrid() ? 1 : 0);
    }
}

void CSketchView::OnSnapToGuides()
{
    if (CSketchDoc* doc = GetDocument()) {
        doc->SnapToGuides(!doc->GetSnapToGuides());
        KSPreferences::WriteProfileInt(u"GridGuide", u"Guides Snap", doc->GetSnapToGuides() ? 1 : 0);
    }
}

void CSketchView::OnSnapToPixel()
{
    if (CSketchDoc* doc = GetDocument()) {
        // The setter is given a number here, not a negated flag: any nonzero state goes to 0, and
        // 0 goes to 1.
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
    // Worked out once, so the document and the broadcast get the same value. Unlike the switches
    // above, this method writes no preference itself.
    const bool on = !doc->GetSnapToObjects();
    doc->SnapToObjects(on);
    // The tools panel's snap option follows.
    kestopro::messaging::GetSnapToObjectsMessageBroadcaster().BroadcastMessage(
        kestopro::messaging::SnapToObjectsMessage{on});
}

namespace kestopro::messaging {

// The broadcaster is a local static, built on the first call, so a listener that registers early
// during startup still finds it constructed. Senders and listeners must all come through here to
// meet on the same one.
orrin::messaging::Broadcaster<const SnapToObjectsMessage&>& GetSnapToObjectsMessageBroadcaster()
{
    static orrin::messaging::Broadcaster<const SnapToObjectsMessage&> broadcaster;
    return broadcaster;
}

} // namespace kestopro::messaging
