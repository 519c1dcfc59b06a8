/*
 * Runs ActionScript 1 and 2 compiles against a page, an object or a document and holds what they
 * report. The overrides give the base compiler its answers from GetDocument(), the publish
 * settings and the preferences. Reports collect in m_reports through ReportError, stay there for
 * ErrorsExist and DumpErrors, and go at CleanCompiler or destruction, so a caller must dump them
 * before either. gTotalErrors is shared by all instances and caps the broadcasts across compiles;
 * the other state belongs to one compiler.
 */
#include "ASCompiler/AuthASCompiler.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

#include "ASCompiler/AuthPackageManager.h"
#include "ksacompiler/messaging/CompilerErrorData.h"
#include "ASCompilerShared/AsCodeGen.h"
#include "ASCompilerShared/AsMsgsInternal.h"
#include "ASCompilerShared/AsScan.h"
#include "ASCompilerShared/ScriptParser.h"
#include "ASCompilerShared/AsStream.h"
#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocPages.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicPage.h"
#include "Preferences/KSPreferences.h"
#include "AppFramework/DocumentServices.h"
#include "Utility/ConfigurationFolders.h"
#include "Utility/PathUtilities.h"
#include "ksacompiler/messaging/CompilerMessages.h"

// A caller that wants a total sets this to 0 before its first DumpErrors; at -1 nothing is added
// and nothing is capped.
int CAuthASCompiler::gTotalErrors = -1;

namespace {

// The most messages the counter lets through.
constexpr int kMaxCountedErrors = 100;

namespace fs = std::filesystem;

// The canonical form of an existing path (links, "." and ".." resolved);
// empty when there is none.
std::string Canonical(const CString& path)
{
    if (path.IsEmpty())
        return std::string();
    std::error_code error;
    const fs::path canonical = fs::canonical(fs::path(path.ToUtf8()), error);
    return error ? std::string() : canonical.string();
}

// The folder of a file path, with its closing "/"; empty without one.
CString FolderOf(const CString& file)
{
    const int slash = file.ReverseFind(u'/');
    return slash < 0 ? CString() : file.Left(slash + 1);
}

// The prefix must end at a folder boundary: for folder "/a/proj", the file "/a/project/x.as"
// shares the first seven characters but has "e" next, so it is refused. An empty folder, which
// Canonical() gives for a missing one, is refused first, since it would otherwise be a prefix of
// every path.
bool Inside(const std::string& file, const std::string& folder)
{
    if (folder.empty() || file.size() <= folder.size() || file.compare(0, folder.size(), folder) != 0)
        return false;
    return folder.back() == '/' || file[folder.size()] == '/';
}

} // namespace

CAuthASCompiler::CAuthASCompiler(CDocumentPage* page, CPicObj* object, IAsCompileWarnings* builder, int playerVersion,
                                 AsActionsContainerInfo* info, ACTIONTYPE type, unsigned long flags, int asVersion,
                                 bool withPackageManager, CSketchDoc* document)
    : ActionScriptCompiler(playerVersion, info, type, flags, asVersion), m_page(page), m_object(object),
      m_builder(builder), m_document(document)
{
    // The initialiser list has already set the members GetDocument() reads, so it can be called
    // here.
    if (asVersion == 0)
        SetActionScriptVersion(DocumentActionScriptVersion(GetDocument(), playerVersion));
    if (withPackageManager)
        m_packageManager = std::make_unique<AuthPackageManager>();
    SetPackageManager(m_packageManager.get());
}

CAuthASCompiler::CAuthASCompiler(int playerVersion, AsActionsContainerInfo* info, ACTIONTYPE type,
                                 unsigned long flags, int asVersion, CSketchDoc* document)
    : CAuthASCompiler(nullptr, nullptr, nullptr, playerVersion, info, type, flags, asVersion, false, document)
{
}

CAuthASCompiler::~CAuthASCompiler()
{
    FreeReports();
    // The compile context must not reach the manager once it is gone.
    SetPackageManager(nullptr);
    m_packageManager.reset();
}

void CAuthASCompiler::FreeReports()
{
    while (!m_reports.empty())
        m_reports.pop_back();
}

CSketchDoc* CAuthASCompiler::GetDocument() const
{
    if (m_page && m_page->GetSketchDoc())
        return m_page->GetSketchDoc();
    if (m_object && m_object->OwnerDoc())
        return m_object->OwnerDoc();
    return m_document;
}

int CAuthASCompiler::DocumentActionScriptVersion(CSketchDoc* document, int playerVersion)
{
    // The lookup default -1 doubles as the answer for a null document, so both cases go on to the
    // preference.
    const int version = document ? document->GetPublishProfileInt(u"Vector", u"ActionScriptVersion", -1) : -1;
    if (version != -1)
        return version;
    return kestoprocore::KSPreferences::GetProfileInt(u"VectorDefault", u"ActionScriptVersion", playerVersion >= 7 ? 2 : 1);
}

int CAuthASCompiler::DocumentPlayerVersion(CSketchDoc* document)
{
    const int version = document ? document->GetPublishProfileInt(u"Vector", u"Version", -1) : -1;
    if (version != -1)
        return version;
    return kestoprocore::KSPreferences::GetProfileInt(u"VectorDefault", u"Version", 130);
}

bool CAuthASCompiler::GetMathXML(CString&)
{
    // No approximate-math table ships: the generator stages Math calls on
    // its own for old players.
    return false;
}

CString CAuthASCompiler::ResolveErrorFilePath()
{
    CString folder = SketchUtilities::GetConfigurationPath(false, SketchUtilities::kAppConfig);
    // Cleared first, so a path found by an earlier call does not survive when the file has since
    // gone.
    m_errorFilePath.Empty();
    if (folder.IsEmpty())
        return CString();
    if (folder.GetAt(folder.GetLength() - 1) != u'/')
        folder += u'/';
    const CString path = folder + u"ActionScript/ActionScriptErrors.xml";
    std::error_code error;
    if (std::filesystem::is_regular_file(path.ToUtf8(), error))
        m_errorFilePath = path;
    return m_errorFilePath;
}

void CAuthASCompiler::CleanCompiler()
{
    ActionScriptCompiler::CleanCompiler();
    // Reports go after the base step, so anything reported during that step is dropped with the
    // old ones.
    FreeReports();
}

int CAuthASCompiler::GetFeatureSupport(const char16_t* feature)
{
    const int support = documentservices::CurrentPlayerFeatureSupport(GetDocument(), CString(feature ? feature : u""));
    // A negative answer is folded into 0, so callers see a feature without an answer as
    // unsupported.
    return support < 0 ? 0 : support;
}

// Builds a candidate from the document's path, then from baseFolder, and returns the first one
// accept() takes. Despite its name, baseFolder is cut at its last "/", so it has to be the
// including file's path or a folder with its closing "/"; "/a/inc" would allow "/a".
CString CAuthASCompiler::ResolveInclude(const char16_t* path, const char16_t* baseFolder)
{
    CString written(path ? path : u"");
    if (written.IsEmpty())
        return CString();
    // Paths keep "/": it is the only separator here.
    if (!IsRelativePath(written) && !IsCurrentDirPath(written) &&
        !IsAbsolutePath(written))
        written = CString(u"./") + written;

    // The folders an include may reach.
    std::vector<std::string> allowed;
    CSketchDoc* document = GetDocument();
    const CString documentPath = document ? document->GetPathName() : CString();
    const CString base(baseFolder ? baseFolder : u"");
    if (!documentPath.IsEmpty())
        allowed.push_back(Canonical(FolderOf(documentPath)));
    if (!base.IsEmpty())
        allowed.push_back(Canonical(FolderOf(base)));
    if (AsPackageManager* manager = GetCodeGen()->GetPackageManager())
        for (const CString& root : manager->GetPackagesPaths())
            allowed.push_back(Canonical(root));

    // Tests the canonical path, so a link in an allowed folder that leads outside all of them is
    // refused, as is a path that climbs out with "..". The caller still returns the path as
    // composed, not its canonical form.
    auto accept = [&allowed](const CString& candidate) {
        const std::string file = Canonical(candidate);
        if (file.empty())
            return false;
        std::error_code error;
        if (!fs::is_regular_file(fs::path(file), error))
            return false;
        return std::any_of(allowed.begin(), allowed.end(),
                           [&file](const std::string& folder) { return Inside(file, folder); });
    };
    if (!documentPath.IsEmpty()) {
        CString full;
        CreateFullPath(&full, documentPath, written);
        if (accept(full))
            return full;
    }
    if (!base.IsEmpty()) {
        CString full;
        CreateFullPath(&full, base, written);
        if (accept(full))
            return full;
    }
    // Nowhere allowed: the scanner reports the file as one it cannot include.
    return CString();
}

bool CAuthASCompiler::IsScenePage() const
{
    return m_page && !m_page->IsSymbol();
}

// With scenes of 10, 20 and 5 frames, the third scene gives 30 and the first 0. A scene that is
// not in the document's list never stops the loop, so the result is then the total of all scenes.
// Pages without a timeline add nothing.
int CAuthASCompiler::FramesBefore(CDocumentPage* scene) const
{
    CSketchDoc* document = GetDocument();
    if (!document || !scene)
        return 0;
    int frames = 0;
    for (CDocumentPage* page = PagesOf(*document).GetFirstPage(); page && page != scene; page = page->GetNextPage())
        if (CPicPage* timeline = page->GetContent())
            frames += timeline->GetNumFrames(true);
    return frames;
}

int CAuthASCompiler::ResolvePrevScene()
{
    if (!IsScenePage())
        return 0;
    // The first scene has no previous page and stands in for itself, which gives 0.
    return FramesBefore(m_page->GetPrevPage() ? m_page->GetPrevPage() : m_page);
}

int CAuthASCompiler::ResolveNextScene()
{
    if (!IsScenePage())
        return 0;
    // The last scene stands in for itself: with 10, 20 and 5 frames, the third scene gives 30, its
    // own start.
    return FramesBefore(m_page->GetNextPage() ? m_page->GetNextPage() : m_page);
}

int CAuthASCompiler::ResolveScene(const char16_t* name)
{
    if (!IsScenePage())
        return 0;
    // An unknown or null name falls back to the compiler's own scene rather than to frame 0.
    CDocumentPage* scene = name ? FindPage(GetDocument(), name) : nullptr;
    return FramesBefore(scene ? scene : m_page);
}

int CAuthASCompiler::ResolveFrame(const char16_t* label)
{
    CPicPage* timeline = m_page ? m_page->GetContent() : nullptr;
    if (!timeline)
        return 0;
    CPicFrame* keyframe = nullptr;
    return timeline->FrameFromLabel(label ? label : u"", &keyframe);
}

void CAuthASCompiler::ShowWarning(int id)
{
    if (m_builder)
        m_builder->ShowWarning(id, m_object);
}

bool CAuthASCompiler::AllowEvalOnLeftSide()
{
    // Either version is enough: a compile for player 8 still allows it when the document targets
    // player 5.
    return GetPlayerVersion() < 6 || DocumentPlayerVersion(GetDocument()) < 6;
}

void CAuthASCompiler::ReportError(AsError* error)
{
    if (error)
        m_reports.push_back(std::make_unique<AsError>(*error));
}

bool CAuthASCompiler::ParseString(ACTIONTYPE type, CString& text, unsigned flags, AsNode** root, int playerVersion,
                                  int asVersion)
{
    // Settled before the ActionScript version, whose built-in default depends on it: 130 leads to
    // 2, while an unresolved 0 would lead to 1.
    if (playerVersion == 0)
        playerVersion = DocumentPlayerVersion(GetDocument());
    if (asVersion == 0)
        SetActionScriptVersion(DocumentActionScriptVersion(GetDocument(), playerVersion));
    const CString errorFile = ResolveErrorFilePath();
    if (!errorFile.IsEmpty())
        AsMsgsInternal::SetErrorFilePath(errorFile);
    return GetCodeGen()->ParseString(type, text, flags, root, playerVersion, asVersion);
}

void InstallScriptParser()
{
    // Each parse gets a compiler of its own that ends with the call, taking its reports along; the
    // caller has just the result and the tree in root. With no document, a version of 0 is settled
    // from the preferences. The lambda captures nothing, which lets the leading + turn it into a
    // plain function pointer.
    scriptparser::SetParseProc(+[](ACTIONTYPE type, CString& text, unsigned long compileFlags, unsigned parseFlags,
                                   int playerVersion, int asVersion, AsNode** root) {
        CAuthASCompiler compiler(nullptr, nullptr, nullptr, playerVersion, nullptr, type, compileFlags, asVersion,
                                 false, nullptr);
        return compiler.ParseString(type, text, parseFlags, root, playerVersion, asVersion);
    });
}

bool CAuthASCompiler::ErrorsExist() const
{
    for (const auto& report : m_reports)
        if (!report->IsWarning())
            return true;
    return ActionScriptCompiler::ErrorsExist();
}

// Leaves the reports stored, so a second call sends and counts them again.
void CAuthASCompiler::DumpErrors(const char16_t* location, CompilerErrorInfo* info)
{
    if (m_reports.empty())
        return;
    const int count = static_cast<int>(m_reports.size());
    int toSend = count;
    if (gTotalErrors >= 0) {
        // Warnings use up the limit as errors do. With 95 counted and 10 stored, 5 are sent and
        // the counter becomes 105; the next call finds it past 100 and sends none, yet still
        // counts.
        toSend = gTotalErrors >= kMaxCountedErrors ? 0 : std::min(count, kMaxCountedErrors - gTotalErrors);
        gTotalErrors += count;
    }
    CompilerErrorData data;
    data.SetErrorLocation(location ? location : u"");
    data.SetErrorInfo(info);
    for (int i = 0; i < toSend; ++i) {
        const AsError& report = *m_reports[static_cast<size_t>(i)];
        data.SetErrorDescription(report.GetMessage() ? report.GetMessage() : u"");
        data.SetIsWarning(report.IsWarning());
        // The panel shows where the report is: its file and line in the
        // shared info, as the warning flag.
        if (info) {
            // Overwritten for each report before it is broadcast, so after the loop info holds the
            // last one sent.
            info->line = report.GetLine();
            info->filePath = report.GetFile() ? report.GetFile() : u"";
        }
        ksacompiler::messaging::CompilerErrorMessage message{GetDocument(), data};
        ksacompiler::messaging::GetCompilerErrorMessageBroadcaster().BroadcastMessage(message);
    }
}

void CAuthASCompiler::DumpTotalErrors()
{
    ksacompiler::messaging::GetCompilerErrorTotalsBroadcaster().BroadcastMessage({gTotalErrors, 0});
}

CDocumentPage* FindPage(CSketchDoc* document, const char16_t* name)
{
    if (!document || !name)
        return nullptr;
    for (CDocumentPage* page = PagesOf(*document).GetFirstPage(); page; page = page->GetNextPage())
        if (page->GetName() == CString(name))
            return page;
    return nullptr;
}

