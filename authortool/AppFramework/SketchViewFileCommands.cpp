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
#include "ObjectStore/PersistentData.h"
#include "TestMovie/PlayerManager.h"
#include "Preferences/KSPreferences.h"
#include "SWFExport/PublishBeside.h"
#include "SWFExport/SwfTagCache.h"
#include "Utility/MasterHandlers.h"
#include "Utility/TraceHost.h"
#include "mivrel/Exceptions.h"
#include "mivrel/String.h"

using kestoprocore::KSPreferences;

namespace {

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
    return operation == FileOperation::kPublish || operation == FileOperation::kImport ||
           operation == FileOperation::kImportToLibrary ||
           (operation == FileOperation::kImportVideo && CVideoImport::HasWizard()) ||
           (operation == FileOperation::kPublishSettings && ThePublishSettingsRunner());
}

bool CSketchView::OnFileImport()
{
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
    explicit ImportVideoView(CSketchView* view) : m_view(view) {}
    CPicShape* Destination() override
    {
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
    ImportVideoView view(this);
    return CVideoImport::WizardDialog(*GetDocument(), &view);
}

bool CSketchView::OnFilePublishSettings()
{
    return ThePublishSettingsRunner() && GetDocument() && ThePublishSettingsRunner()(this);
}

void CSketchView::SetPublishSettingsRunner(PublishSettingsRunner runner)
{
    ThePublishSettingsRunner() = std::move(runner);
}

namespace {

CSketchView::TestMovieRunner& TheTestMovieRunner()
{
    static CSketchView::TestMovieRunner runner;
    return runner;
}

} // namespace

bool CSketchView::OnFilePublishMovie()
{
    CSketchDoc* doc = GetDocument();
    if (!doc)
        return false;
    auto& output = kestoprocore::trace::TraceHost::Get();
    if (doc->GetPathName().IsEmpty()) {
        output.AppendLine(u"Save the document before publishing it.", true);
        return false;
    }
    try {
        kestopro::PublishOutcome outcome;
        const bool written = kestopro::PublishDocument(*doc, outcome);
        if (written) {
            std::u16string line = u"Published " + CString::FromUtf8(outcome.movie).Str();
            if (!outcome.page.empty())
                line += u" and " + CString::FromUtf8(outcome.page).Str();
            output.AppendLine(line, true);
            return true;
        }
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
        output.AppendLine(std::u16string(u"Publishing failed: ") + e.GetErrorMessage().GetString(), true);
    } catch (const std::exception& e) {
        output.AppendLine(std::u16string(u"Publishing failed: ") + CString::FromUtf8(e.what()).GetString(), true);
    }
    return false;
}

// Test Movie with the document's remembered target. The Vaylo targets'
// choices are kept as the menu will offer them; their launchers come later.
bool CSketchView::OnControlTestMovie()
{
    CSketchDoc* doc = GetDocument();
    if (!doc)
        return false;
    const CString target = GetStringDataFromDocument(u"TestMovieChecked");
    if (IsPublishingForVaylo() || IsPublishingForIPA() || IsPublishingForAndroid()) {
        const bool mobile = IsPublishingForIPA() || IsPublishingForAndroid();
        if (target == CString(u"VDLMobile"))
            return DoTestMovie(kTestVayloMobile, false, true);
        if (target == CString(u"OnDevice")) {
            if (mobile)
                return DoTestMovie(kTestOnDevice, false, true);
            doc->AddPersistentDataItem(new CStringPersistentData(u"TestMovieChecked", u"VDLDesktop"));
            return DoTestMovie(kTestVayloDesktop, false, true);
        }
        if (target == CString(u"OniOSSimulator"))
            return false;  // the runtime's version check comes with its launchers
        return DoTestMovie(target.IsEmpty() && mobile ? kTestVayloMobile : kTestVayloDesktop, false, true);
    }
    if (target == CString(u"Morrik"))
        return DoTestMovie(kTestEmulated, false, true);
    if (target == CString(u"Browser") && IsPublishingForBrowser())
        return DoTestMovie(kTestInBrowser, false, true);
    return DoTestMovie(kTestInKestoPro, false, true);
}

bool CSketchView::DoTestMovie(unsigned code, signed char abortIfErrors, signed char clearOutput)
{
    m_testingScene = false;
    CSketchDoc* doc = GetDocument();
    if (!doc || !PlayerManager::Instance()->CustomPlayerPublishObject2ID(doc).IsEmpty())
        return false;
    (void)code;  // the browser test is not there yet: every code plays in the own window
    return TheTestMovieRunner() && TheTestMovieRunner()(this, nullptr, abortIfErrors, clearOutput);
}

bool CSketchView::OnControlTestMovieKesto()
{
    const bool ran = DoTestMovie(kTestInKestoPro, false, true);
    if (CSketchDoc* doc = GetDocument())
        doc->AddPersistentDataItem(new CStringPersistentData(u"TestMovieChecked", u"KestoPro"));
    return ran;
}

bool CSketchView::OnControlTestMovieBrowser()
{
    const bool ran = DoTestMovie(IsPublishingForBrowser() ? kTestInBrowser : kTestInKestoPro, false, true);
    if (CSketchDoc* doc = GetDocument())
        doc->AddPersistentDataItem(new CStringPersistentData(u"TestMovieChecked", u"Browser"));
    return ran;
}

void CSketchView::OnControlCleanAS2Cache()
{
    if (SwfTagCache* cache = SwfTagCache::Get())
        cache->ClearCache();
}

CString CSketchView::GetStringDataFromDocument(const CString& key) const
{
    CSketchDoc* doc = const_cast<CSketchView*>(this)->GetDocument();
    CPersistentData* data = doc ? doc->GetPersistentData() : nullptr;
    const auto* item = data ? dynamic_cast<const CStringPersistentData*>(data->GetDataItem(key)) : nullptr;
    return item ? item->GetValue() : CString();
}

namespace {

bool TargetPlayerNames(CSketchView& view, const char16_t* token)
{
    CSketchDoc* doc = view.GetDocument();
    return doc && doc->GetPlayerVersionID().Find(token) >= 0;
}

} // namespace

bool CSketchView::IsPublishingForVaylo() const
{
    return TargetPlayerNames(*const_cast<CSketchView*>(this), u"CorvaneVaylo");
}

bool CSketchView::IsPublishingForIPA() const
{
    return TargetPlayerNames(*const_cast<CSketchView*>(this), u"YKX");
}

bool CSketchView::IsPublishingForAndroid() const
{
    return TargetPlayerNames(*const_cast<CSketchView*>(this), u"android");
}

bool CSketchView::IsPublishingForKestoLite() const
{
    return TargetPlayerNames(*const_cast<CSketchView*>(this), u"KestoLite");
}

bool CSketchView::IsPublishingForBrowser() const
{
    CSketchDoc* doc = const_cast<CSketchView*>(this)->GetDocument();
    if (!doc || IsPublishingForVaylo() || IsPublishingForIPA() || IsPublishingForAndroid())
        return false;
    return doc->GetPublishProfileInt(u"PublishFormatProperties", u"html", 0) != 0;
}

bool CSketchView::OnControlTestScene()
{
    CSketchDoc* doc = GetDocument();
    CDocumentPage* scene = nullptr;
    // The scene shown; while a symbol is edited, the scene last shown.
    CDocumentPage* shown = GetRootPage() && !GetRootPage()->IsSymbol() ? GetRootPage()
                                                                         : (doc ? doc->GetCurrentPage() : nullptr);
    for (CDocumentPage* page = doc ? doc->GetFirstPage() : nullptr; page && !scene; page = page->GetNextPage())
        if (page == shown)
            scene = page;
    if (!scene)
        return false;
    m_testingScene = true;
    return TheTestMovieRunner() && TheTestMovieRunner()(this, scene, false, true);
}

void CSketchView::SetTestMovieRunner(TestMovieRunner runner)
{
    TheTestMovieRunner() = std::move(runner);
}

bool CSketchView::HasTestMovieRunner()
{
    return static_cast<bool>(TheTestMovieRunner());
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
    const bool on = !doc->GetSnapToObjects();
    doc->SnapToObjects(on);
    // The tools panel's snap option follows.
    kestopro::messaging::GetSnapToObjectsMessageBroadcaster().BroadcastMessage(
        kestopro::messaging::SnapToObjectsMessage{on});
}

namespace kestopro::messaging {

orrin::messaging::Broadcaster<const SnapToObjectsMessage&>& GetSnapToObjectsMessageBroadcaster()
{
    static orrin::messaging::Broadcaster<const SnapToObjectsMessage&> broadcaster;
    return broadcaster;
}

} // namespace kestopro::messaging
