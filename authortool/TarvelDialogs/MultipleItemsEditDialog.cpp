#include "TarvelDialogs/MultipleItemsEditDialog.h"

#include "AppFramework/SketchDoc.h"
#include "Dialogs/Alerts.h"
#include "JavaScript/Interp/JSInterp.h"
#include "SketchView/SketchView.h"
#include "TarvelDialogs/MediaDialogSupport.h"
#include "TarvelDialogs/SoundPropertiesDialog.h"
#include "Utility/Localizer.h"

namespace tarvel::model {

namespace {

constexpr const char* kNotIdentifierMessage =
    "$$$/IDS_VALID_BASECLASS_ERROR=The base class name must be a valid identifier. Please enter a class name "
    "that contains only alphanumeric characters or supported symbols.";

} // namespace

MultipleItemsEditDialogModel::MultipleItemsEditDialogModel(CSketchDoc* doc, CSketchView* view,
                                                           const TVectorOfLibraryItems& selected, bool linkage)
    : DialogModel(doc, view), linkageOnly(linkage)
{
    items.assign(selected.begin(), selected.end());
    MultipleItemsEditDialogModel::Initialize();
    CreateSubModels();
}

void MultipleItemsEditDialogModel::Initialize()
{
    groupType = CEditMultipleManager::DetermineGroupType(&items, hasGraphic, hasMovieClipAndButton);
    const char* word = "$$$/IDS_MULT_SYMBOLS=Symbols";
    if (groupType == CEditMultipleManager::kSounds) {
        word = "$$$/IDS_MULT_SOUNDS=Sounds";
        soundGroupType = CEditMultipleManager::DetermineSoundGroupType(&items);
        showSoundGroup = !linkageOnly;
    } else if (groupType == CEditMultipleManager::kBitmaps) {
        word = "$$$/IDS_MULT_BITMAPS=Bitmaps";
        bitmapGroupType = CEditMultipleManager::DetermineBitmapGroupType(&items);
        showBitmapGroup = !linkageOnly;
    } else if (groupType == CEditMultipleManager::kSymbols) {
        showSymbolGroup = !linkageOnly;
    }
    title = mediatexts::WithValues("$$$/IDS_EDITING_PROPERTIES_FOR=Editing Properties for @0 @1",
                                   {mediatexts::Whole(static_cast<long long>(items.size())),
                                    LoadLocalizedText(word)});
}

void MultipleItemsEditDialogModel::CreateSubModels()
{
    if (groupType == CEditMultipleManager::kSounds) {
        soundModel = std::make_unique<CMultipleSoundModel>();
        SetDefaultSoundCompression();
    } else if (groupType == CEditMultipleManager::kBitmaps) {
        bitmapModel = std::make_unique<CMultipleBitmapModel>(&items);
        bitmapModel->publishQuality = m_document ? m_document->GetPublishProfileInt(u"Vector", u"Quality", 80) : 80;
    } else if (groupType == CEditMultipleManager::kSymbols) {
        symbolModel = std::make_unique<CMultipleSymbolModel>();
    }
    linkageModel = std::make_unique<CMultipleLinkageModel>();
    SetDefaultExportFrame();
}

void MultipleItemsEditDialogModel::SetDefaultSoundCompression()
{
    if (soundModel)
        soundModel->defaultFormatText = SoundPropertiesModel::PublishStreamSummary(m_document);
}

void MultipleItemsEditDialogModel::SetDefaultExportFrame()
{
    if (!linkageModel || !m_document)
        return;
    const int player = m_document->GetPublishProfileInt(u"Vector", u"Version", m_document->GetKsaVersionOpened());
    const int asVersion =
        m_document->GetPublishProfileInt(u"Vector", u"ActionScriptVersion", m_document->GetDefaultASVersion(player));
    linkageModel->asVersion = asVersion;
    if (asVersion >= 3)
        linkageModel->exportFrame = m_document->GetPublishProfileInt(u"Vector", u"AS3ExportFrame", 1);
    else if (asVersion == 2)
        linkageModel->exportFrame = m_document->GetPublishProfileInt(u"Vector", u"Package Export Frame", 1);
    linkageModel->defaultURL = m_document->GetExportURL();
}

int MultipleItemsEditDialogModel::ProcessLinkageDefinition(CString& location, bool& inSWC, bool allowNative)
{
    const int result = linkageModel->CheckDefinition(m_document, location, inSWC, allowNative);
    switch (result) {
    case CMultipleLinkageModel::kNotFound:
        alerts::ShowCaution(mediatexts::WithValues("$$$/IDS_BASECLASS_NOTFOUND_ERROR=A definition for the base class "
                                                   "could not be found in the classpath. Please enter the name of a "
                                                   "class that is defined in the classpath, or enter the default "
                                                   "base class '@0'.",
                                                   {u"kesto.display.MovieClip"}),
                            0);
        break;
    case CMultipleLinkageModel::kNotIdentifier: alerts::ShowCaution(kNotIdentifierMessage, 0); break;
    case CMultipleLinkageModel::kNative:
        alerts::ShowCaution("$$$/IDS_BASECLASS_NATIVE_ERROR=The base class specified is a native class and will be "
                            "defined in the player at runtime. It cannot be edited.",
                            0);
        break;
    default: break;
    }
    return result;
}

bool MultipleItemsEditDialogModel::VerifyLinkageChanges()
{
    if (!linkageModel->classChanged)
        return true;
    if (linkageModel->className.IsEmpty()) {
        alerts::ShowCaution(kNotIdentifierMessage, 0);
        errorField = kEmptyClass;
        return false;
    }
    if (linkageModel->asVersion >= 3) {
        CString location;
        bool inSWC = false;
        if (ProcessLinkageDefinition(location, inSWC, false) != CMultipleLinkageModel::kAcceptable) {
            errorField = kClassDefinition;
            return false;
        }
    }
    return true;
}

bool MultipleItemsEditDialogModel::ValidateAndApply()
{
    if (!VerifyLinkageChanges())
        return false;
    if (linkageModel->exportForRSChanged && linkageModel->exportForRS == 1 && linkageModel->url.IsEmpty()) {
        alerts::ShowCaution("$$$/IDS_LINKAGE_NO_URL=You must specify the URL to export for run-time sharing.^n^n"
                            "The URL should be the http:// path to this movie's SWF file.",
                            0);
        errorField = kNoURL;
        return false;
    }
    return CommitChanges();
}

CString MultipleItemsEditDialogModel::BuildScript()
{
    CString script;
    AppendEditScriptHead(script);
    bool symbolResult = true;
    if (!linkageOnly) {
        if (groupType == CEditMultipleManager::kSymbols && symbolModel)
            symbolResult = symbolModel->CommitChanges(script);
        else if (groupType == CEditMultipleManager::kBitmaps && bitmapModel)
            bitmapModel->CommitChanges(script);
        else if (groupType == CEditMultipleManager::kSounds && soundModel)
            soundModel->CommitChanges(script);
    }
    linkageModel->CommitChanges(symbolResult, script);
    AppendEndBrace(script);
    return script;
}

bool MultipleItemsEditDialogModel::CommitChanges()
{
    const CString script = BuildScript();
    bool ran = true;
    if (m_document)
        ran = RunMultipleEditCommand(script);
    if (!ran) {
        // Nothing of the edit stays; the bitmaps show the test again.
        if (bitmapModel)
            bitmapModel->committed = false;
        return false;
    }
    if (m_view)
        m_view->UpdateTracks(0, 0);
    if (m_document)
        m_document->RefreshLibraryWindoid();
    return true;
}

bool MultipleItemsEditDialogModel::RunMultipleEditCommand(const CString& script)
{
    JSInterp* host = JSInterp::GetInstance();
    if (!host || !m_document)
        return false;
    ScriptPermissions permissions;
    permissions.allowCreateDocuments = false;
    permissions.allowAlerts = true;
    permissions.allowPopups = false;
    // The script names the active document; it is this dialog's document
    // for the run, whichever document's tab is in front.
    struct ActiveDocument {
        JSInterp* host;
        CSketchDoc* was;
        ~ActiveDocument() { host->SetActiveDocument(was); }
    } active{host, host->GetActiveDocument()};
    host->SetActiveDocument(m_document);
    CString result;
    const int outcome = host->RunAsOneStep(m_document, script.Str(), CString(u"EditMultipleItems.jsks"), &result,
                                           permissions, true);
    return outcome == scriptoutcome::kSuccess;
}

} // namespace tarvel::model
