// The application object's methods on document files: publishing with a
// named or imported profile, a profile's XML, the player and encoder
// warnings, the compiler's source and library paths of a document file, a
// document file's format version and copying one of its library items.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include <js/Array.h>

#include "AppFramework/FileKinds.h"
#include "SketchView/PublishDriver.h"
#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocViewWrapper.h"
#include "SketchView/SketchView.h"
#include "Library/LibraryController.h"
#include "ASCompiler/AuthASC.h"
#include "ASCompiler/paths/AuthASCPackageManager.h"
#include "ASCompiler/paths/ClassPathLists.h"
#include "ASCompiler/paths/LibraryPathInfo.h"
#include "JavaScript/Interp/JSEngine_p.h"
#include "JavaScript/Interp/JSObjKesto.h"
#include "JavaScript/Interp/JSObjKestoNatives.h"
#include "JavaScript/Utility/JSArgs.h"
#include "JavaScript/Utility/JSClassBinding.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "Preferences/KSPreferences.h"
#include "Publish/HtmlTemplates.h"
#include "PublishProfiles/PublishProfileXML.h"
#include "Utility/FileOperations.h"
#include "Utility/MasterHandlers.h"
#include "Utility/PlayerDisableWarning.h"
#include "Utility/TraceHost.h"
#include "Utility/URI.h"
#include "XKSBinding/XKSClipboardUtilities.h"
#include "ksadocmodel/messaging/src/Messages.h"

namespace JSObjKesto {

namespace {

using JSUtility::opt;
using JSUtility::ReadArgs;

constexpr uint32_t kMaxPublishListEntries = 5120;

bool ReportMessage(JSContext* cx, const CString& text)
{
    JSUtility::ReportText(cx, text);
    return false;
}

bool ReportNotADocument(JSContext* cx, const CString& text)
{
    return ReportMessage(cx, JSUtility::FormatText("$$$/IDS_JS_INVALID_FILE_TYPE_TO_PUBLISH=The ks.publishDocument() API can "
                                            "only publish Kesto documents: @0.",
                                            text));
}

bool ReportBadDocumentFormat(JSContext* cx, const CString& path)
{
    return ReportMessage(cx, JSUtility::FormatText("$$$/IDS_JS_CANT_OPEN_KSA_BADEXT=Invalid Kesto Document Format @0. "
                                                   "The file must be a KSA or an XKS (uncompressed KSA) file.",
                                                   path));
}

bool FileOrFolderExists(const CString& path)
{
    return !path.IsEmpty() && SketchUtilities::FileExists(path);
}

// Up to 5,120 elements of a script array, each as text.
bool ReadTextList(JSContext* cx, JS::HandleObject obj, std::vector<CString>& out)
{
    bool isArray = false;
    if (!JS::IsArrayObject(cx, obj, &isArray))
        return false;
    uint32_t length = 0;
    if (isArray && !JS::GetArrayLength(cx, obj, &length))
        return false;
    length = std::min(length, kMaxPublishListEntries);
    for (uint32_t i = 0; i < length; ++i) {
        JS::RootedValue element(cx);
        if (!JS_GetElement(cx, obj, i, &element))
            return false;
        CString text;
        if (!JSUtility::JSValToCString(cx, element, text))
            return false;
        out.push_back(text);
    }
    return true;
}

bool SamePath(const CString& a, const CString& b)
{
    namespace fs = std::filesystem;
    if (a.IsEmpty() || b.IsEmpty())
        return false;
    std::error_code ec1, ec2;
    const fs::path pa = fs::weakly_canonical(fs::path(a.ToUtf8()), ec1);
    const fs::path pb = fs::weakly_canonical(fs::path(b.ToUtf8()), ec2);
    return !ec1 && !ec2 && pa == pb;
}

CSketchDoc* OpenDrawingOf(const CString& path)
{
    const AppServices& services = GetAppServices();
    if (!services.openDrawings)
        return nullptr;
    for (CSketchDoc* doc : services.openDrawings())
        if (doc && SamePath(doc->GetPathName(), path))
            return doc;
    return nullptr;
}

bool HasProfile(CSketchDoc* doc, const CString& name)
{
    std::vector<CString> names;
    doc->GetProfileNames(names);
    return std::find(names.begin(), names.end(), name) != names.end();
}

bool IsVayloTarget(CSketchDoc* doc)
{
    const CString id = doc->GetPlayerVersionID();
    for (const char16_t* prefix : {u"android", u"YKX", u"CorvaneVaylo"})
        if (id.Find(prefix) == 0)
            return true;
    return false;
}

// Imports the profile file into the document; the name it holds, or "" when
// the file holds no valid profile (after the import-failed message).
CString ImportProfile(CSketchDoc* doc, const CString& path)
{
    CString name;
    if (!CPublishProfile::GetProfileNameFromXML(doc, path.Str().c_str(), name) || name.IsEmpty()) {
        SketchUtilities::DisplayMessageBox("$$$/IDS_PUBLISH_IMPORT_FAILED=Import failed: invalid profile file.", 0,
                                           false);
        return CString();
    }
    if (HasProfile(doc, name))
        doc->DeleteProfile(name);
    doc->AddProfile(name);
    if (!CPublishProfile::LoadFromDisk(doc, &path)) {
        SketchUtilities::DisplayMessageBox("$$$/IDS_PUBLISH_IMPORT_FAILED=Import failed: invalid profile file.", 0,
                                           false);
        return CString();
    }
    return name;
}

}  // namespace

bool publishDocument(ScriptCall& call)
{
    JSContext* cx = call.cx;
    CString single, profileName;
    JS::RootedObject filesObj(cx), profilesObj(cx);
    bool viaWindow = false;
    if (!ReadArgs(cx, call.args, call.name, u"%S%*S%*O%*O%*B", single, opt(profileName), opt(filesObj),
                  opt(profilesObj), opt(viaWindow)))
        return false;
    std::vector<CString> files, profiles;
    if (filesObj && !ReadTextList(cx, filesObj, files))
        return false;
    if (files.empty())
        files.push_back(single);
    if (profilesObj && !ReadTextList(cx, profilesObj, profiles))
        return false;
    if (profiles.empty())
        profiles.emplace_back();
    if (files.size() != profiles.size())
        return ReportMessage(cx, JSUtility::FormatText("$$$/IDS_JS_PROFILES_MISMATCH=Number of files and publish profiles "
                                                "must match."));

    bool result = true;
    bool firstPublication = true;
    for (size_t i = 0; i < files.size(); ++i) {
        const CString& entry = files[i];
        bool valid = false;
        const CString path = LocalPathOfURI(entry, valid);
        if (!valid)
            jsbinding::ReportAndGoOn(cx, JSUtility::FormatText("$$$/IDS_JS_INVALID_URI=Invalid URI: @0.", entry));
        if (!FileOrFolderExists(path))
            return ReportCantFindFileText(cx, entry);
        if (!IsKsaFile(path) && !IsXksFile(path))
            return ReportNotADocument(cx, entry);

        // An open drawing publishes with its unsaved changes; another file is
        // read into a hidden document, closed unsaved at the entry's end.
        CSketchDoc* doc = OpenDrawingOf(path);
        std::optional<CSketchDocViewWrapper> hidden;
        if (!doc) {
            hidden.emplace(path, 1, true);
            doc = hidden->GetDocument();
            if (!doc)
                continue;
        }
        if (doc->GetSketchDocType() == CSketchDoc::kSlides || doc->GetSketchDocType() == CSketchDoc::kForms) {
            JSUtility::NotifyDeprecated(cx, CString(u"publishDocument() with a screens document"));
            call.args.rval().setBoolean(false);
            return true;
        }
        CString current;
        doc->GetCurrentProfileName(current);
        CString name = profileName.IsEmpty() ? current : profileName;
        const CString& profileEntry = profiles[i];
        if (!profileEntry.IsEmpty()) {
            // Any scheme's local path: a profile file is only read.
            const CURI profileURI(profileEntry);
            const CString profilePath = profileURI.IsValidURI() ? profileURI.ToLocalPath() : CString();
            if (!FileOrFolderExists(profilePath))
                return ReportInvalidURIText(cx, profileEntry);
            const CString imported = ImportProfile(doc, profilePath);
            if (!imported.IsEmpty())
                name = imported;
        }
        if (!HasProfile(doc, name)) {
            call.args.rval().setBoolean(false);
            return true;
        }
        doc->SetCurrentProfile(name);
        bool published = false;
        try {
            if (viaWindow && IsVayloTarget(doc) && GetAppServices().openDocument) {
                // The window route: the file opens in a window, where the
                // imported profile is applied again and stays unsaved; the
                // user's file is never written here.
                if (hidden) {
                    hidden.reset();
                    GetAppServices().openDocument(path);
                    doc = GetAppServices().activeDrawing ? GetAppServices().activeDrawing() : nullptr;
                    if (doc) {
                        doc->GetCurrentProfileName(current);
                        if (!profileEntry.IsEmpty())
                            ImportProfile(doc, CURI(profileEntry).ToLocalPath());
                        doc->SetCurrentProfile(name);
                    }
                }
                if (doc) {
                    if (CSketchView* view = JSUtility::GetSketchView(doc))
                        published = view->OnFilePublishMovie();
                    else
                        published = PublishMovieFiles(nullptr, doc, CString(), nullptr, publishdriver::kSelectorAll,
                                                      1, firstPublication ? 1 : 0);
                }
            } else {
                // The HTML page's templates, read as File > Publish reads them.
                CHtmlTemplateList::ReloadInstance();
                bool cancelled = false;
                published = PublishMovieFiles(nullptr, doc, CString(), &cancelled, publishdriver::kSelectorAll, 1,
                                              firstPublication ? 1 : 0);
                // Why nothing was written goes where the user looks.
                const publishdriver::Outcome& outcome = publishdriver::LastOutcome();
                if (!outcome.damagedMessage.empty())
                    kestoprocore::trace::TraceHost::Get().AppendLine(outcome.damagedMessage, true);
                else if (!outcome.refusal.empty())
                    kestoprocore::trace::TraceHost::Get().AppendLine(outcome.refusal, true);
            }
            firstPublication = false;
            // A publication that wrote no movie is reported as failed.
            result = published;
        } catch (...) {
            result = false;
        }
        if (!hidden && doc) {
            doc->SetCurrentProfile(current);
            ksadocmodel::messaging::GetMovieTargetChangedMessageBroadcaster().BroadcastMessage({doc});
        }
    }
    call.args.rval().setBoolean(result);
    return true;
}

bool exportPublishProfileString(ScriptCall& call)
{
    JSContext* cx = call.cx;
    CString text, profileName;
    if (!ReadArgs(cx, call.args, call.name, u"%S%*S", text, opt(profileName)))
        return false;
    CString path;
    if (!ExistingLocalPath(cx, text, path))
        return false;
    if (!IsKsaFile(path) && !IsXksFile(path))
        return ReportNotADocument(cx, path);
    CSketchDocViewWrapper wrapper(path, 1, true);
    CSketchDoc* doc = wrapper.GetDocument();
    if (!doc)
        return false;
    CString current;
    doc->GetCurrentProfileName(current);
    if (!profileName.IsEmpty())
        doc->SetCurrentProfile(profileName);
    const CString xml = CPublishProfile::GetXMLStringForCurrentProfile(doc, 0);
    doc->SetCurrentProfile(current);
    wrapper.closeTempDoc();
    JSString* str = JSUtility::NewString(cx, xml);
    if (!str)
        return false;
    call.args.rval().setString(str);
    return true;
}

bool showPlayerWarningDialog(ScriptCall& call)
{
    int minPlayer = 0, maxPlayer = 0, minScript = 0, maxScript = 0;
    bool playerEnabled = false, scriptEnabled = false, showSettings = true, vaylo = false;
    CString feature;
    if (!ReadArgs(call.cx, call.args, call.name, u"%d%d%B%d%d%B%S%*B%*B", minPlayer, maxPlayer, playerEnabled,
                  minScript, maxScript, scriptEnabled, feature, opt(showSettings), opt(vaylo)))
        return false;
    PostPlayerDisableWarning(minPlayer, maxPlayer, playerEnabled, minScript, maxScript, scriptEnabled, feature,
                             showSettings, false, vaylo, !feature.IsEmpty());
    return true;
}

bool showEncoderError(ScriptCall& call)
{
    CString text;
    bool ignored = false;
    if (!ReadArgs(call.cx, call.args, call.name, u"%S%*B", text, opt(ignored)))
        return false;
    if (text.IsEmpty())
        return false;
    const std::u16string& s = text.Str();
    const size_t bar = s.find(u'|');
    if (bar == std::u16string::npos || bar + 1 >= s.size())
        return true;
    const CString source(s.substr(0, bar));
    const std::string digits = CString(s.substr(bar + 1)).ToUtf8();
    char* end = nullptr;
    const long long parsed = std::strtoll(digits.c_str(), &end, 10);
    const int32_t number = static_cast<int32_t>(static_cast<uint32_t>(parsed));
    if (number == 0)
        return true;
    CString message;
    if (static_cast<uint32_t>(number) == 0xA01401F4u)
        message = JSUtility::FormatText("$$$/IDS_VIDIMP_SEDRIN_FRAMERATE_NOSUPPORTED=The frame rate of your KSA is not "
                                        "supported by^nCorvane Orvand. Please refer to the Corvane^nOrvand "
                                        "documentation and change your^nKSA frame rate to a supported one or select "
                                        "^QLoad^nexternal video with playback component^Q which^nsupports all frame "
                                        "rates.");
    else
        message = JSUtility::FormatText("$$$/IDS_VIDIMP_SEDRIN_FILE_SOURCE_NOSUPPORTED=The file @0 could not be "
                                        "imported by Corvane Orvand.",
                                        source);
    SketchUtilities::DisplayMessageBox(message.Str().c_str(), 0, false);
    return true;
}

// ----- Compiler paths and document versions.

bool getCompilerPath(ScriptCall& call)
{
    JSContext* cx = call.cx;
    CString text, kind;
    bool absolute = false, includeGlobal = false, includePlayerglobal = false;
    if (!ReadArgs(cx, call.args, call.name, u"%S%S%B%B%*B", text, kind, absolute, includeGlobal,
                  opt(includePlayerglobal)))
        return false;
    CString path;
    if (!ExistingLocalPath(cx, text, path))
        return false;
    const CString refused = JSUtility::FormatText("$$$/IDS_JS_INVALID_FILE_FOR_COMPILERPATH=The ks.getCompilerPath() "
                                                  "API only works with Kesto documents: @0.",
                                                  path);
    const std::u16string& p = path.Str();
    const size_t dot = p.rfind(u'.');
    const std::u16string extension = dot == std::u16string::npos ? std::u16string() : p.substr(dot);
    if (extension != u".ksa" && extension != u".xks")
        return ReportMessage(cx, refused);
    CSketchDocViewWrapper wrapper(path, 1, true);
    CSketchDoc* doc = wrapper.GetDocument();
    if (!doc)
        return ReportMessage(cx, refused);
    CString list;
    if (kind == CString(u"source")) {
        list = doc->GetPublishProfileString(u"Vector", u"AS3 Package Paths", u"");
        signed char found = 0;
        doc->GetPublishProfileString(u"Vector", u"AS3 External Library Paths", u"", &found);
        if (!found)
            as3paths::AddDefaultAS3Classpath(&list, nullptr);
        if (includeGlobal) {
            CString global = kestoprocore::KSPreferences::GetProfileString(u"ActionsInspector", u"AS3 Package Paths", u"");
            global.Trim();
            if (!global.IsEmpty())
                list += CString(u";") + global;
        }
    } else if (kind == CString(u"library")) {
        if (includePlayerglobal)
            list += AuthASC::GetPlayerglobalPath(doc, nullptr);
        if (const LibraryPathInfo* paths = doc->GetPublishProfileLibraryPathInfo()) {
            CString merged, external;
            LibraryPathInfo::GetPathStringsFromList(paths, merged, external);
            if (!list.IsEmpty())
                list += u";";
            list += merged;
            if (!external.IsEmpty())
                list += CString(u";") + external;
        }
        if (includeGlobal) {
            CString global = kestoprocore::KSPreferences::GetProfileString(u"ActionsInspector", u"AS3 Library Paths", u"");
            global.Trim();
            if (!global.IsEmpty())
                list += CString(u";") + global;
        }
    }
    if (absolute) {
        CString joined;
        const std::u16string& all = list.Str();
        size_t start = 0;
        while (start <= all.size()) {
            size_t end = all.find(u';', start);
            if (end == std::u16string::npos)
                end = all.size();
            CString piece(all.substr(start, end - start));
            if (!piece.IsEmpty()) {
                AuthASCPackageManager::ResolvePath(piece, path);
                if (!joined.IsEmpty())
                    joined += u";";
                joined += piece;
            }
            start = end + 1;
        }
        list = joined;
    }
    wrapper.closeTempDoc();
    JSString* str = JSUtility::NewString(cx, list);
    if (!str)
        return false;
    call.args.rval().setString(str);
    return true;
}

bool resetAS3PackagePaths(ScriptCall&)
{
    kestoprocore::KSPreferences::WriteProfileString(u"ActionsInspector", u"AS3 Package Paths", CString());
    return true;
}

bool getDocumentVersion(ScriptCall& call)
{
    JSContext* cx = call.cx;
    CString text;
    if (!ReadArgs(cx, call.args, call.name, u"%S", text))
        return false;
    CString path;
    if (!ExistingLocalPath(cx, text, path))
        return false;
    if (!SketchUtilities::IsKsaFile(path) && !IsXksFile(path))
        return ReportBadDocumentFormat(cx, path);
    double version = 0;
    if (!GetFileXksVersion(path, version, nullptr))
        version = 0;
    call.args.rval().setNumber(version);
    return true;
}

// ----- Copying a library item of another document file.

bool copyLibraryItem(ScriptCall& call)
{
    JSContext* cx = call.cx;
    CString text, itemPath;
    if (!ReadArgs(cx, call.args, call.name, u"%S%S", text, itemPath))
        return false;
    CString path;
    if (!ExistingLocalPath(cx, text, path))
        return false;
    if (!IsKsaFile(path) && !IsXksFile(path))
        return ReportBadDocumentFormat(cx, path);
    if (itemPath.IsEmpty()) {
        JSUtility::ReportInvalidArgument(cx, call.name, 2);
        return false;
    }
    // A fresh copy from the file, never saved: a window showing the file
    // keeps its unsaved changes to itself. The clipboard's document format
    // is there before any drawing was opened.
    XKSClipboardUtilities::InstallClipboardDocumentServices();
    CSketchDocViewWrapper wrapper(path, 1, true);
    bool copied = false;
    if (CSketchDoc* doc = wrapper.GetDocument()) {
        if (CLibraryController* library = doc->GetLibraryController()) {
            library->SelectAll(false);
            if (library->Select(itemPath, true))
                copied = library->CopySelectedItems();
        }
    }
    wrapper.closeTempDoc();
    call.args.rval().setBoolean(copied);
    return true;
}

}  // namespace JSObjKesto
