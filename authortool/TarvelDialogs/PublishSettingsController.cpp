/*
 * Carries out the operations behind the Publish Settings dialog: selecting, renaming, exporting
 * and importing profiles, applying an entered profile name, running the script that opens a custom
 * player's settings, and offering to reset publish targets. Short wrappers guard against a missing
 * document and pass the call on, while the larger functions put file dialogs and alerts around the
 * model's operations. An import goes from the file dialog to ApplyProfileImport, which reads the
 * name and settles a name clash before it adds the profile. ValidateDuplicateProfileChanges has to
 * come before ApplyDuplicateProfileChanges, because the second repeats none of the name checks.
 */
#include "TarvelDialogs/PublishSettingsController.h"

#include <filesystem>
#include <memory>
#include <system_error>
#include <string>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "Alerts/Alerts.h"
#include "Publish/PubFormatsProperties.h"
#include "PublishProfiles/PublishProfileXML.h"
#include "TarvelDialogs/PublishSettingsDialog.h"
#include "TarvelDialogs/PublishSettingsManager.h"
#include "TarvelDialogs/PublishSettingsModel.h"
#include "TarvelDialogs/PlayerWarning.h"
#include "TarvelDialogs/PublishPageHTML.h"
#include "TarvelDialogs/PublishProfileDialogs.h"
#include "TarvelDialogs/PublishPageImages.h"
#include "TarvelDialogs/PublishPageSWF.h"
#include "Utility/ConfigurationFolders.h"
#include "Utility/CStringZ.h"
#include "JavaScript/Interp/JSInterp.h"
#include "JsksDoc/JsksDoc.h"
#include "TestMovie/PlayerManager.h"
#include "Utility/Localizer.h"
#include "Utility/MasterHandlers.h"
#include "Utility/URI.h"
#include "Utility/PathUtilities.h"
#include "ksadocmodel/messaging/src/Messages.h"
#include "nubraui/dialogs/FileDialogs.h"
#include "Application/Application.h"
#include "Application/HookTable.h"

namespace tarvel::sketch_controller {

namespace {

CString Localized(const char* key)
{
    return CString(LoadLocalizedText(key));
}

nubraui::dialogs::FileDialogRequest ProfileFileRequest(const char* titleKey)
{
    nubraui::dialogs::FileDialogRequest request;
    request.title = Localized(titleKey).Str();
    request.filters.push_back({Localized("$$$/IDS_EXPORT_PROFILE_TYPE=Profile (*.xml)").Str(), u"xml"});
    request.filterIndex = 0;
    request.initialFolder = GetPublishProfilesFolder().Str();
    return request;
}

// Letters, digits, "_" and "$", in parts separated by single dots.
bool IsDottedIdentifier(const CString& text)
{
    const std::u16string& s = text.Str();
    if (s.empty())
        return false;
    // True at the start and after each dot, the places where neither a dot nor a digit may stand:
    // "player.v2" passes, while ".a", "a..b" and "a.2b" are refused. It is still true at the end
    // of "a.", which is refused by the final return.
    bool partStart = true;
    for (char16_t ch : s) {
        if (ch == u'.') {
            if (partStart)
                return false;
            partStart = true;
            continue;
        }
        const bool letter = (ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z') || ch == u'_' || ch == u'$';
        const bool digit = ch >= u'0' && ch <= u'9';
        if (!letter && !(digit && !partStart))
            return false;
        partStart = false;
    }
    return !partStart;
}

// The text as the inside of a double-quoted script string.
CString Escaped(const CString& text)
{
    std::u16string out;
    for (char16_t ch : text.Str()) {
        if (ch == u'"' || ch == u'\\') {
            // The backslash is escaped as well as the quote, because a path ending in a backslash
            // would otherwise escape the closing quote and leave the string literal open.
            out += u'\\';
            out += ch;
        } else if (ch < 0x20 || ch == 0x2028 || ch == 0x2029) {
            static const char16_t* digits = u"0123456789abcdef";
            out += u"\\u00";
            out += digits[(ch >> 4) & 0xf];
            out += digits[ch & 0xf];
        } else {
            out += ch;
        }
    }
    return CString(out);
}

} // namespace

bool DoPublish(CSketchView* view)
{
    return view && view->OnFilePublishMovie();
}

int DupePublishProfile(CSketchDoc* document, const CString& name)
{
    return document ? document->DupeProfile(name) : 0;
}

int DeletePublishProfile(CSketchDoc* document, const CString& name)
{
    return document ? document->DeleteProfile(name) : 0;
}

bool SetCurrentPublishProfile(CSketchDoc* document, const CString& name)
{
    if (!document)
        return false;
    document->SetCurrentProfile(name);
    // Reports that there was a document to ask, not whether it has a profile of that name.
    return true;
}

bool SetCurrentProfileName(CSketchDoc* document, const CString& name, bool notify)
{
    if (!document)
        return false;
    document->SetCurrentProfileName(name);
    // Sent after the rename, so listeners are not called while the document still has the old
    // name. With false the rename goes through without this message.
    if (notify)
        ksadocmodel::messaging::GetMovieTargetChangedMessageBroadcaster().BroadcastMessage({document});
    return true;
}

void GetCurrentPublishProfile(CSketchDoc* document, CString& name)
{
    // Without a document the caller's string keeps what it held.
    if (document)
        document->GetCurrentProfileName(name);
}

int GetTotalPublishProfiles(CSketchDoc* document)
{
    return document ? document->GetTotalProfiles() : 0;
}

CString GetPublishProfilesFolder()
{
    return SketchUtilities::GetConfigurationPath(false, SketchUtilities::kUserConfig) + u"Publish Profiles/";
}

void ExportPublishProfile(model::PublishSettingsModel* model)
{
    if (!model)
        return;
    nubraui::dialogs::FileDialogRequest request = ProfileFileRequest("$$$/IDS_EXPORT_PROFILE=Export Profile");
    CString name;
    if (model->GetDocument())
        GetCurrentPublishProfile(model->GetDocument(), name);
    request.suggestedName = name.Str();
    // The dialog starts in the profiles folder, made when missing.
    SketchUtilities::GetConfigurationPath(true, SketchUtilities::kUserConfig);
    // The form with an error code does not throw, so the save dialog still opens when the folder
    // cannot be made.
    std::error_code error;
    std::filesystem::create_directories(GetPublishProfilesFolder().ToUtf8(), error);
    const nubraui::dialogs::FileDialogResult result = nubraui::dialogs::OS_FileSaveAsDialog(request);
    // The replace question stands last in the chain, so it is asked only about a path that was
    // really chosen and for a model that has a document.
    if (!result.chosen || result.paths.empty() || !model->GetDocument() ||
        !SketchUtilities::MayReplaceChosenFile(result.paths.front(), result.extensionAdded, request.title))
        return;
    // Written beside the chosen file and renamed over it.
    CPublishProfile::SaveCurrentProfileXMLToDisk(model->GetDocument(), CString(result.paths.front()));
}

void ImportPublishProfile(model::PublishSettingsModel* model)
{
    if (!model)
        return;
    const nubraui::dialogs::FileDialogResult result =
        nubraui::dialogs::OS_FileOpenDialog(ProfileFileRequest("$$$/IDS_IMPORT_PROFILE=Import Profile"));
    if (result.chosen && !result.paths.empty())
        ApplyProfileImport(model, CString(result.paths.front()));
}

void ApplyProfileImport(model::PublishSettingsModel* model, const CString& path)
{
    CSketchDoc* document = model ? model->GetDocument() : nullptr;
    if (!document)
        return;
    CString name = Localized("$$$/IDS_PUBLISH_PROFILE_DFLTNAME=Default");
    CString read;
    // The name is read before anything is changed, so a file that fails here leaves the profiles
    // as they were.
    if (!CPublishProfile::GetProfileNameFromXML(document, path.GetString(), read)) {
        alerts::ShowCaution(Localized("$$$/IDS_PUBLISH_IMPORT_FAILED=Import failed: invalid profile file."), 0);
        return;
    }
    name = read;
    // Has to be asked before AddProfile; afterwards the imported profile itself would make the
    // name a used one.
    const bool replace = model->IsProfileNameAlreadyUsed(name);
    if (replace) {
        CStringZ question;
        question.ReplaceInString(
            "$$$/IDS_PROFILE_REPLACE=There is already a profile named '@0'.^nReplace with imported profile?", name);
        question.Replace(u"^n", u"\n");
        if (alerts::ShowCaution(question, 1) != 1)
            return;
    }
    // The profile it replaces goes only once the new one has loaded.
    if (!model->AddProfile(name, path)) {
        alerts::ShowCaution(Localized("$$$/IDS_PUBLISH_IMPORT_FAILED=Import failed: invalid profile file."), 0);
        return;
    }
    if (replace) {
        // The first of the name is the old one; the new one is the last.
        document->DeleteProfile(name);
        // Selecting goes by name, and only after the delete does the name stand for the imported
        // profile alone.
        document->SetCurrentProfile(name);
        model->UpdateProfileNameList();
    }
}

bool ValidateDuplicateProfileChanges(model::DuplicateProfileDialogModel* model)
{
    if (!model)
        return false;
    const CString& name = model->m_text;
    // The dot is tested apart from the file name rules, so "Web 1.0" is refused whatever those
    // rules say about it.
    if (!SketchUtilities::IsValidFilename(name) || name.Find(u'.') >= 0) {
        alerts::ShowCaution(
            Localized("$$$/IDS_PROFILE_NAME_WARN=Invalid name for profile (either blank or illegal characters)"), 0);
        return false;
    }
    if (!ValidateMaxChars(name, kMaxProfileNameLength))
        return false;
    // Without a settings model there are no names to compare with, so this test is skipped;
    // ApplyDuplicateProfileChanges then does nothing either.
    if (model->m_settings && model->m_settings->IsProfileNameAlreadyUsed(name)) {
        alerts::ShowCaution(Localized("$$$/IDS_ACC_SETNAME_ALREADYUSED=A set with that name already exists."), 0);
        return false;
    }
    return true;
}

void ApplyDuplicateProfileChanges(model::DuplicateProfileDialogModel* model)
{
    model::PublishSettingsModel* settings = model ? model->m_settings : nullptr;
    if (!settings)
        return;
    // Lowered on a copy, so m_kind keeps its spelling while "NewProfile" and "newprofile" select
    // the same branch. A mode that matches none of the three changes nothing.
    const std::u16string kind = CString(model->m_kind).MakeLower().Str();
    const CString& name = model->m_text;
    if (kind == u"duplicateprofile") {
        settings->SaveProfileSettings();
        settings->DupeProfile(name);
        settings->UpdateProfileNameList();
    } else if (kind == u"newprofile") {
        // The save has to come before NewProfile and the load after it: loading replaces the
        // edited values, so edits not saved by then would be lost.
        settings->SaveProfileSettings();
        settings->NewProfile(name);
        settings->LoadProfileSettings();
        settings->UpdateProfileNameList();
    } else if (kind == u"profileproperty") {
        // A rename leaves the settings themselves alone, so this branch neither saves nor loads
        // them.
        settings->SetCurrentProfileName(name);
        settings->UpdateProfileNameList();
    }
}

CString VayloSettingsScript(const CString& object, const CString& documentURI, const CString& movieURI,
                            const CString& version)
{
    // The object name goes into the script as code, outside any quotes, where escaping cannot
    // help. Anything but a dotted identifier therefore gives an empty script, which
    // DoVayloSettingsDialog takes as its reason to stop. For "a.b" the script is
    // a.b.OpenSettingDialog with three quoted arguments.
    if (!IsDottedIdentifier(object))
        return CString();
    CString script = object;
    script += u".OpenSettingDialog(\"";
    script += Escaped(documentURI);
    script += u"\", \"";
    script += Escaped(movieURI);
    script += u"\", \"";
    script += Escaped(version);
    script += u"\");";
    return script;
}

bool DoVayloSettingsDialog(CSketchDoc* document)
{
    if (!document)
        return false;
    CPubFormatsProperties formats;
    formats.Init(document);
    formats.Load();
    formats.BuildCompleteFileNames();
    // Only the movie's path matters here. If the user accepts the reset, the same formats object
    // is saved, reloaded and given new complete names, so the script below gets the new path; a
    // refusal ends the call.
    if (!CPubFormatsProperties::ValidFilePath(formats.fileName[CPubFormatsProperties::kSwf]) &&
        !alerts::WarnToResetPublishTargets(document, &formats, true))
        return false;
    // Both locations go into the script escaped, so neither can end its
    // string literals.
    auto address = [](const CString& path) {
        if (path.IsEmpty())
            return CString();
        CURI uri;
        uri.LocalPathToURI(path);
        return uri.ToString(false);
    };
    // A document without a path, such as one not saved yet, is identified by its title instead.
    const CString location = document->GetPathName().IsEmpty() ? document->GetTitle() : document->GetPathName();
    PlayerManager* players = PlayerManager::Instance();
    const CString script = VayloSettingsScript(players->CustomPlayerPublishObject2ID(document), address(location),
                                               address(formats.fileName[CPubFormatsProperties::kSwf]),
                                               players->CustomPlayerPublishObject2Version(document));
    JSInterp* host = JSInterp::GetInstance();
    if (script.IsEmpty() || !host)
        return false;
    // A scope of no document of its own; the run is one undoable step of
    // the document in front, and the script host reports its errors.
    std::unique_ptr<JsksDoc> scope(JsksDoc::GetJsksDoc(nullptr));
    if (!scope || !scope->OpenJsksDoc())
        return false;
    // The interpreter is shared, so the scope in use is remembered and put back after the run.
    // Without that it would keep a pointer to this function's own scope object, which is freed on
    // return.
    JsksDoc* const previous = host->GetCurrentScope();
    host->SetCurrentScope(scope.get());
    CString result;
    host->RunCommand(script.Str(), u"Vaylo_OpenSettingDialog.jsks", &result, true);
    host->SetCurrentScope(previous);
    scope->CloseJsksDoc();
    // True means that the script was run; its result is not looked at.
    return true;
}

} // namespace tarvel::sketch_controller

namespace tarvel::dialogs {

void InstallPublishSettingsDialog(kestopro::Application& app)
{
    // The view starts the dialog through this runner, which turns the dialog's response into a yes
    // or no: 1 gives true, anything else false.
    CSketchView::SetPublishSettingsRunner([](CSketchView* view) { return DoPublishSettingsDialog(view) == 1; });
    InstallPlayerWarnings();
    app.GetTerminationHooks().Register("PublishSettings", [] { PublishSettingsMgr::Terminate(); });
}

} // namespace tarvel::dialogs

namespace tarvel::alerts {

bool WarnToResetPublishTargets(CSketchDoc* document, CPubFormatsProperties* properties, bool movieOnly)
{
    if (!document || !properties)
        return false;
    CStringZ text;
    text.ReplaceInString(movieOnly ? "$$$/RESET_SWF_TARGET_ERROR=The SWF publish target directory for @0 does not "
                                     "exist.^n^nWould you like to reset the SWF publish target directory and file "
                                     "name to the default?"
                                   : "$$$/RESET_PUB_TARGETS_ERROR=One or more of the publish target directories for "
                                     "@0 does not exist.^n^nWould you like to reset all publish target directories "
                                     "and file names to the defaults?",
                         document->GetTitle());
    text.Replace(u"^n", u"\n");
    CStringZ title;
    title.LoadString("$$$/IDS_INVALID_PUB_TARGET_ALERT_TITLE=Invalid Publish Target Directory");
    if (alerts::ShowCautionWithTitle(text, title, 0x31) != 1)
        return false;
    using F = CPubFormatsProperties;
    // The movie's flag is set in both modes. The common flag and those of the other outputs follow
    // only in a full reset, so a movie-only reset keeps their custom names.
    properties->defaultName[F::kSwf] = true;
    if (!movieOnly) {
        properties->defaultNames = true;
        for (F::Output output :
             {F::kProjectorWin, F::kProjectorMac, F::kHtml, F::kGif, F::kPng, F::kJpeg, F::kRnwk, F::kSwc})
            properties->defaultName[output] = true;
    }
    // Saving comes first, because Load reads the section back and would otherwise undo the flags
    // just set. The complete names are built last, from the reloaded values, so the caller can go
    // on using the same object.
    properties->Save();
    properties->Load();
    properties->BuildCompleteFileNames();
    return true;
}

} // namespace tarvel::alerts
