// Opening a drawing document: the document folder or package is read by the
// reading handler of the folder binding (authortool/XKS), then the opened
// document is checked (format version, document kind, unique library item
// identifiers) and brought up to the script and player settings the program
// supports.
#include <filesystem>

#include "IK/ikSpan2Static.h"
#include "AppFramework/SketchDoc.h"
#include "Preferences/PemblyHelper.h"

#include "AppFramework/FileKinds.h"
#include "AppFramework/PublishConfirmations.h"
#include "AppFramework/MediaDocument.h"
#include "AppFramework/SymDependCache.h"
#include "ColorManagement/ColorList.h"
#include "FontManagement/FontManager.h"
#include "Geometry/ShapeStyle.h"
#include "Library/LibraryController.h"
#include "Library/LibraryItem.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaElem.h"
#include "ObjectStore/PicVeldsparConvert.h"
#include "AppFramework/DocumentServices.h"
#include "Utility/CStringZ.h"
#include "Utility/KSAStorage.h"
#include "Utility/Localizer.h"
#include "Utility/MasterHandlers.h"
#include "Utility/PathUtilities.h"
#include "Utility/TraceHost.h"
#include "XKSBinding/KestoXKS.h"
#include "XKSBinding/KestoXKSOpen.h"

namespace {

// Mode of a document's scratch compound storage (as a new document's).
constexpr uint32_t kOpenTempStorageMode = 0x04011012;

void ShowOpenMessage(const CString& text)
{
    SketchUtilities::DisplayMessageBox(text.GetString(), 0, !CSketchDoc::g_bSuppressForcedAlerts);
}

// The folder that holds a document file given inside it; no trailing "/".
CString OpenContainerPathOf(const CString& path, bool folder)
{
    CString p = path;
    while (p.GetLength() > 1 && p.Str().back() == u'/')
        p = p.Left(p.GetLength() - 1);
    if (!folder || !IsXksFile(p))
        return p;
    CString parent = p;
    GetPathFromFileName(parent);
    while (parent.GetLength() > 1 && parent.Str().back() == u'/')
        parent = parent.Left(parent.GetLength() - 1);
    return parent;
}

// A path relative to the working folder made whole; others as they are.
CString WholeFilePath(const CString& path)
{
    if (path.IsEmpty() || path.Str().front() == u'/')
        return path;
    std::error_code ec;
    const std::filesystem::path whole = std::filesystem::absolute(std::filesystem::path(path.ToUtf8()), ec);
    return ec ? path : CString::FromUtf8(whole.string());
}

}  // namespace

bool CSketchDoc::OnOpenDocument(const char16_t* givenPath)
{
    if (!givenPath)
        return false;
    // A name given relative to the working folder (a command line's) is held
    // whole, so the document's folder is found and later saves and the
    // recent files do not depend on the working folder.
    const CString wholePath = WholeFilePath(CString(givenPath));
    const char16_t* pathArg = wholePath.GetString();
    const CString path(pathArg);
    SetPathName(pathArg, false);

    struct Restore
    {
        CSketchDoc* doc;
        bool opening;
        CDocumentModel* readPage;
        ~Restore()
        {
            doc->m_opening = opening;
            CSketchDoc::s_ReadPageDoc = readPage;
        }
    } restore{this, m_opening, s_ReadPageDoc};
    m_opening = true;
    s_ReadPageDoc = this;
    m_openedAsLibrary = s_OpeningAsLibrary;

    const int n = path.GetLength();
    if (n >= 4 && path.Mid(n - 4) == CString(u".swd")) {
        SketchUtilities::DisplayMessageBox("$$$/IDS_ERROR_OPENSWD=Debug files (.swd) cannot be edited.", 0, false);
        return false;
    }

    // The file decides the form: a package opens as a package whatever its
    // name; any other ".xks" file is the document file of a folder.
    m_openedAsXKSFolder = IsXksFile(path) && !IsAZipContainer(path);
    m_openedFromPath = path;

    double version = 0;
    CString creator;
    bool loaded = false;
    m_openFailure.Empty();
    if (GetFileXksVersion(path, version, &creator) && CompareXksVersions(static_cast<float>(version), 2.0f) >= 0) {
        m_isXKS = true;
        m_xksFormatVersion = static_cast<float>(version);
        m_creatorText = creator;
        loaded = OnOpenDocumentAsXKS(pathArg);
        if (loaded && !m_firstPage) {
            auto* scene = new CDocumentPage(this);
            m_firstPage = scene;
            scene->Create(this, false);
            m_currentPage = scene;
        }
        const float v = m_xksFormatVersion;
        if (CompareXksVersions(v, 2.3f) >= 0)
            m_openedVersionChar = 'K';
        else if (CompareXksVersions(v, 2.2f) >= 0)
            m_openedVersionChar = 'J';
        else if (CompareXksVersions(v, 2.1f) >= 0)
            m_openedVersionChar = 'I';
        else if (CompareXksVersions(v, 2.0f) >= 0)
            m_openedVersionChar = 'H';
        else
            m_openedVersionChar = 'G';
        if (CompareXksVersions(v, 2.3f) > 0) {
            CStringZ text;
            if (creator.IsEmpty())
                text.ReplaceInString("$$$/IDS_FILE_OPEN_FUTURE_XKS2=The document '@0' was created with a later "
                                     "release of Kesto Professional and might contain new features not supported "
                                     "in this version.^n^nPlease save this document using a different filename to "
                                     "avoid losing any data.",
                                     path);
            else
                text.ReplaceInString("$$$/IDS_FILE_OPEN_FUTURE_XKS=The document '@0' was created with @1 and might "
                                     "contain new features not supported in this version of Kesto Professional.^n^n"
                                     "Please save this document using a different filename to avoid losing any "
                                     "data.",
                                     path, creator);
            ShowOpenMessage(text);
        }
    } else {
        // A binary document; a file of no known kind fails below.
        loaded = OpenBinaryDocument(pathArg);
        // Pose animation is kept as plain keyframes, its armature records
        // dropped.
        if (loaded && ikSpan2Static::PersistentDataContainsIK(m_persistentData))
            ikSpan2Static::ChangeAllIKSpansToStatic(this, !g_bSuppressForcedAlerts, true);
    }

    bool result = false;
    if (loaded && m_firstPage) {
        if (m_type == kSlides || m_type == kForms) {
            CStringZ text;
            text.LoadString("$$$/IDS_FORMS_AND_SLIDES_NOT_SUPPORTED=Slides and Forms documents are not supported in "
                            "this version of Kesto. Please open in a previous version.");
            ShowOpenMessage(text);
            return false;
        }
        std::vector<CLibraryItem*> items;
        BuildLibraryItemList(items, 15);
        TVectorOfLibraryItems list;
        for (CLibraryItem* item : items)
            list.push_back(item);
        list.EnsureItemIDsAreUnique();
        result = true;
    } else {
        CStringZ text;
        // A binary document read without a scene is damaged, as one that
        // failed to read without saying why.
        if (m_openFailure.IsEmpty() && !m_isXKS)
            m_openFailure = UnreadableDocumentReason(pathArg);
        if (m_openFailure.IsEmpty())
            text.ReplaceInString("$$$/IDS_FILE_OPEN_FAILED=An error occurred opening file ^Q@0^Q", path);
        else
            text.ReplaceInString("$$$/IDS_FILE_OPEN_FAILED_REASON=An error occurred opening file ^Q@0^Q.^n^n@1", path,
                                 m_openFailure);
        ShowOpenMessage(text);
    }
    if (result)
        PostOpenDocument(pathArg);
    return result;
}

bool CSketchDoc::OnOpenDocumentAsXKS(const char16_t* pathArg)
{
    CKestoXKSHandler::SetProcessingXKSFile(true);
    const CString containerPath = pathArg ? OpenContainerPathOf(CString(pathArg), m_openedAsXKSFolder) : CString();
    if (containerPath.IsEmpty()) {
        CKestoXKSHandler::SetProcessingXKSFile(false);
        return false;
    }
    m_xksDocumentType = 1;
    const bool importing = s_isImporting;
    s_isImporting = true;
    EnableLibraryRefresh(false);

    wadr::CXKSFile* file = nullptr;
    bool ok = false;
    bool richText = false;
    bool armature = false;
    try {
        const bool folder = m_openedAsXKSFolder;
        std::string reason;
        if (!OpenXKSContainerForReading(containerPath, folder, file, &reason) || !file) {
            m_openFailure = CString::FromUtf8(reason);
            throw 1;
        }
        PemblyHelper::LogPemblyEvent(u"Sketch Command", nullptr, u"Opening Kesto XKS document", nullptr);

        ReleaseRootStorage();
        KSA_IStorage* storage = nullptr;
        if (BexwStgCreateTempDocfile(nullptr, kOpenTempStorageMode, 0, &storage) != 0 || !storage) {
            CloseXKSContainer(file);
            file = nullptr;
            CKestoXKSHandler::SetProcessingXKSFile(false);
            m_xksDocumentType = 0;
            s_isImporting = importing;
            EnableLibraryRefresh(true);
            return false;
        }
        m_rootStorage = storage;
        m_currentStorage = storage;

        m_uncompressed = folder;
        if (m_firstPage)
            DeleteContents();
        // Media content lives in the document's files from now on.
        m_media->xksDocument = true;
        m_ownsContents = true;

        m_pActiveDocForXKS = this;
        XKSReadResult result;
        ReadXKSIntoDocument(this, file, containerPath, folder, m_xksFormatVersion, result);
        richText = result.richText;
        armature = result.armature;
        m_pActiveDocForXKS = nullptr;

        wadr::CXKSFile* closing = file;
        file = nullptr;
        if (!CloseXKSContainer(closing))
            throw 2;
        ok = true;
    } catch (const xqelt::QELTError* e) {
        // The reader's fatal record: where in which file, and what it found.
        if (e && e->m_message && *e->m_message)
            m_openFailure = CString::FromUtf8(e->m_message);
        if (file)
            CloseXKSContainer(file);
        ReleaseRootStorage();
        m_pActiveDocForXKS = nullptr;
        ok = false;
    } catch (...) {
        if (file)
            CloseXKSContainer(file);
        ReleaseRootStorage();
        m_pActiveDocForXKS = nullptr;
        ok = false;
    }
    s_isImporting = importing;
    EnableLibraryRefresh(true);
    if (ok)
        SetModifiedFlag(false);
    // Fonts of the rich text that this machine lacks are missing fonts of
    // the document like those of its classic text: entered in the
    // missing-font map with a substitute, used and listed.
    if (ok && !GetVeldsparFontMap().empty())
        if (FontaroFontManager* fonts = FontaroFontManager::GetInstance())
            fonts->ScanVeldsparFonts(this);
    // Rich text is converted to classic text as soon as it is read.
    if (ok && richText)
        veldspar2classic::ChangeAllToClassic(this, !g_bSuppressForcedAlerts);
    // So is pose animation, as plain keyframes.
    if (ok && armature)
        ikSpan2Static::ChangeAllIKSpansToStatic(this, !g_bSuppressForcedAlerts, false);
    CKestoXKSHandler::SetProcessingXKSFile(false);
    if (ok)
        LockXKSFile(pathArg);
    m_xksDocumentType = 0;
    return ok;
}

void CSketchDoc::PostOpenDocument(const char16_t*)
{
    kestopro::ForgetPublishConfirmations(this);
    BuildBitmapFillList();
    RaiseScriptVersionForPublishing();
    if (const auto update = documentservices::GetProcs().updatePlayerTarget)
        update(this);
}

bool CSketchDoc::RaiseScriptVersionForPublishing()
{
    const int version = GetASVersion();
    if (version > 2)
        return false;
    CStringZ text;
    text.ReplaceInString(
        "$$$/IDS_AS2_NOT_SUPPORTED=ActionScript @0 is no longer supported in this version of Kesto.  The "
        "document will now be set to publish as ActionScript 3.0.  Also, any ActionScript code attached to "
        "symbol or component instances have been removed.\n\nPlease be sure to convert all ActionScript @0 "
        "content (eg. code, components) to ActionScript 3.0 before publishing.  Otherwise, the content will "
        "not compile.",
        GetASVersionString());
    ShowOpenMessage(text);
    SetASVersion(3);
    m_switchedFromASVersion = version;
    return true;
}

CString CSketchDoc::GetASVersionString()
{
    std::u16string text;
    switch (GetASVersion()) {
    case 1:
        text = LoadLocalizedText("$$$/private/IDS_PLAYERVERSION_1=1");
        break;
    case 2:
        text = LoadLocalizedText("$$$/private/IDS_PLAYERVERSION_2=2");
        break;
    case 3:
        text = LoadLocalizedText("$$$/private/IDS_PLAYERVERSION_3=3");
        break;
    default:
        text = LoadLocalizedText("$$$/private/IDS_PLAYERVERSION_NULL=-");
        break;
    }
    return CString(text + u".0");
}

void CSketchDoc::SetASVersion(int version)
{
    EnsurePublishProfile();
    WritePublishProfileInt(u"Vector", u"ActionScriptVersion", version);
    m_asVersionCache = version;
    m_switchedFromASVersion = 0;
}

