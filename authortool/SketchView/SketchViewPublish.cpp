// File > Publish, Test Movie in the browser, Publish Settings and the Vaylo
// settings and packaging of the stage view's document.
#include <string>

#include "SketchView/PublishDriver.h"
#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "SketchView/SketchViewDebugging.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicSymbol.h"
#include "Publish/HtmlTemplates.h"
#include "Publish/PubFormatsProperties.h"
#include "TestMovie/PlayerManager.h"
#include "Utility/Localizer.h"
#include "Utility/MasterHandlers.h"
#include "Utility/TraceHost.h"
#include "Utility/URI.h"
#include "mivrel/Exceptions.h"

namespace {

// Being a function-local static, the runner is built on first use and does not depend on the order
// of static construction. Callers get a writable reference; until SetPublishSettingsRunner assigns
// through it the runner is empty and must be tested before it is called.
CSketchView::PublishSettingsRunner& ThePublishSettingsRunner()
{
    static CSketchView::PublishSettingsRunner runner;
    return runner;
}

constexpr const char* kNoTemplates =
    "$$$/IDS_NO_HTML_TEMPLATES=No valid  HTML Templates are available to complete this operation";

CString FileAddress(const CString& path)
{
    CString uri;
    SketchUtilities::ConvertFilepathToURI(path, uri);
    return uri;
}

// The document targets a runtime application: a custom player with a
// publish object.
bool TargetsRuntimeApplication(CSketchDoc* doc)
{
    // Each test guards the next. A custom player without a publish object id does not count as a
    // target, because PublishVayloMovie needs that id to address its script call.
    PlayerManager* players = PlayerManager::Instance();
    return doc && players && players->CustomPlayerIsActive(doc) &&
           !players->CustomPlayerPublishObject2ID(doc).IsEmpty();
}

} // namespace

bool CSketchView::DoExportImageInternal(const CString& fileName, bool* cancelled, unsigned formatSelector,
                                        signed char ignored)
{
    (void)ignored;
    CSketchDoc* doc = GetDocument();
    if (!doc)
        return false;
    bool result = false;
    // Whatever the publish step throws becomes a plain false, so callers see a failed publish and
    // not an exception.
    try {
        result = PublishMovieFiles(this, doc, fileName, cancelled, formatSelector, 0, true);
    } catch (...) {
        result = false;
    }
    PlayerManager* players = PlayerManager::Instance();
    const CString id = players ? players->CustomPlayerPublishObject2ID(doc) : CString();
    // Without a publish object the result stands as it is. The test also covers a null player
    // manager, which leaves the id empty, so players can be used unchecked below.
    if (id.IsEmpty())
        return result;
    const auto& services = publishdriver::GetServices();
    // Existing compiler errors hold back the packaging but do not alter the result. The hook is
    // optional; with none installed, packaging depends on the result alone.
    if (services.compilerErrorsExist && services.compilerErrorsExist())
        return result;
    if (result) {
        // The movie's path is worked out from the document's publish settings. The order counts:
        // Init takes the document, Load follows, and fileName is read only after
        // BuildCompleteFileNames.
        CPubFormatsProperties formats;
        formats.Init(doc);
        formats.Load();
        formats.BuildCompleteFileNames();
        PublishVayloMovie(doc->GetPathName(), formats.fileName[CPubFormatsProperties::kSwf], id,
                          players->CustomPlayerPublishObject2Version(doc));
    }
    return result;
}

bool CSketchView::PublishMovie(bool* cancelled, signed char flag, signed char ignored)
{
    if (cancelled)
        *cancelled = false;
    return DoExportImageInternal(CString(), cancelled, publishdriver::kSelectorAll, flag);
}

bool CSketchView::OnFilePublishMovie()
{
    CSketchDoc* doc = GetDocument();
    if (!doc)
        return false;
    if (sketchviewdebugging::Debugger().InterruptWithCommand(u"File.Publish"))
        return false;
    if (!CHtmlTemplateList::ReloadInstance()) {
        SketchUtilities::DisplayMessageBox(kNoTemplates, alertstyle::kOk, false);
        return false;
    }
    // Both calls work on the document and must come before the export that reads it. They also
    // come after the template check, so a publish refused for lack of templates does not touch the
    // document.
    doc->RaiseScriptVersionForPublishing();
    doc->UpdateAutoUpdateSymbols();
    const bool published = DoExportImageInternal(CString(), nullptr, publishdriver::kSelectorAll, 0);
    // What was written, or why not, where the user looks.
    auto& output = kestoprocore::trace::TraceHost::Get();
    const publishdriver::Outcome& outcome = publishdriver::LastOutcome();
    // One message is chosen by priority: damage first, which also opens a message box, then a
    // refusal, then the files written. The plain line about nothing being published is left for a
    // failure that recorded none of these; a success without recorded files prints no line.
    if (!outcome.damagedMessage.empty()) {
        output.AppendLine(outcome.damagedMessage, true);
        SketchUtilities::DisplayMessageBox(outcome.damagedMessage.c_str(), alertstyle::kIconWarning, false);
    } else if (!outcome.refusal.empty()) {
        output.AppendLine(outcome.refusal, true);
    } else if (!outcome.movie.IsEmpty() || !outcome.page.IsEmpty()) {
        std::u16string line = u"Published ";
        if (!outcome.movie.IsEmpty())
            line += outcome.movie.Str();
        // The joining word depends on a movie being named already. With a.swf and a.html the line
        // reads "Published a.swf and a.html"; with the page alone it reads "Published a.html".
        if (!outcome.page.IsEmpty())
            line += (outcome.movie.IsEmpty() ? u"" : u" and ") + outcome.page.Str();
        output.AppendLine(line, true);
    } else if (!published) {
        output.AppendLine(u"Nothing was published.", true);
    }
    return published;
}

bool CSketchView::TestMovieInBrowser()
{
    CSketchDoc* doc = GetDocument();
    if (!doc)
        return false;
    const bool published = OnFilePublishMovie();
    CPubFormatsProperties formats;
    formats.Init(doc);
    formats.Load();
    formats.BuildCompleteFileNames();
    CString page = formats.fileName[CPubFormatsProperties::kHtml];
    AddFileExtension(page, formats.DefaultExtension(CPubFormatsProperties::kHtml).IsEmpty()
                               ? CString(u".html")
                               : formats.DefaultExtension(CPubFormatsProperties::kHtml));
    const CString address = publishdriver::FileURL(page);
    if (const auto& open = publishdriver::GetServices().openBrowser)
        open(address);
    return published;
}

bool CSketchView::OnFilePublishSettings()
{
    CSketchDoc* doc = GetDocument();
    if (!doc)
        return false;
    // Read before the dialog runs, since the dialog may change it; a profile without the entry
    // counts as 1.
    const int before = doc->GetPublishProfileInt(u"Vector", u"Invisible Layer", 1);
    if (!CHtmlTemplateList::ReloadInstance()) {
        SketchUtilities::DisplayMessageBox(kNoTemplates, alertstyle::kOk, false);
        return false;
    }
    const bool confirmed = ThePublishSettingsRunner() && ThePublishSettingsRunner()(this);
    if (GetStagePlayer(false)) {
        const int after = doc->GetPublishProfileInt(u"Vector", u"Invisible Layer", 1);
        // Just a switch between zero and nonzero matters: 1 to 2 does nothing here, while 0 to 1
        // marks the instances of each symbol as changed and redraws the document once at the end.
        if ((before == 0) != (after == 0)) {
            // The live stage shows the symbols with or without their
            // invisible layers now.
            for (CDocumentPage* symbol = doc->GetFirstSymbol(); symbol; symbol = symbol->GetNextPage())
                for (CPicSymbol* instance = symbol->GetFirstInstance(); instance; instance = instance->m_nextInstance)
                    instance->SymbolChanged();
            InvalidateDocRect(nullptr, false, false);
        }
    }
    return confirmed;
}

void CSketchView::SetPublishSettingsRunner(PublishSettingsRunner runner)
{
    ThePublishSettingsRunner() = std::move(runner);
}

bool CSketchView::HasPublishSettingsRunner()
{
    return static_cast<bool>(ThePublishSettingsRunner());
}

bool CSketchView::OnFileVayloSettings()
{
    CSketchDoc* doc = GetDocument();
    if (!TargetsRuntimeApplication(doc)) {
        SketchUtilities::DisplayMessageBox(
            "$$$/IDS_CUR_PUBLISH_TARGET=Current publish target is not set to Corvane Vaylo.", alertstyle::kOk, false);
        return false;
    }
    if (sketchviewdebugging::Debugger().InterruptWithCommand(u"File.VayloSettings"))
        return false;
    const auto& dialog = publishdriver::GetServices().vayloSettingsDialog;
    return dialog && dialog(doc);
}

// The name is set on both paths, to the player's version string or to a localised default, so a
// caller has a label even when the settings cannot be opened.
bool CSketchView::CanLaunchVayloSettings(CString& name)
{
    CSketchDoc* doc = GetDocument();
    if (doc && TargetsRuntimeApplication(doc)) {
        name = doc->GetPlayerVersionString(true);
        return true;
    }
    name = CString(LoadLocalizedText("$$$/IDS_VAYLO=Vaylo"));
    return false;
}

void CSketchView::PublishVayloMovie(const CString& documentPath, const CString& swfPath,
                                    const CString& publishObjectId, const CString& publishObjectVersion)
{
    // The id must be a script name and the addresses go in as string
    // literals: nothing of the paths runs as code.
    const CString text = ScriptCallText(publishObjectId, u".Publish(",
                                        {FileAddress(documentPath), FileAddress(swfPath), publishObjectVersion});
    // An empty text means that no call could be built, as from an id that is no script name, and
    // then no script runs.
    if (!text.IsEmpty())
        RunJSScript(text, CString(u"Vaylo_Publish.jsks"));
}
