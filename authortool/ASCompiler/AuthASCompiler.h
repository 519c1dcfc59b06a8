// The compiler host of the application for ActionScript 1 and 2: it
// answers the compiler's questions from a scene, a stage object, the movie
// being exported and a document, and keeps a copy of every report a compile
// makes, so that its caller can broadcast them to the errors panel
// afterwards as compiler error messages.
//
// Its users: the accessibility records of a movie (player 6, frame blocks,
// flags 1), the conversion of stored actions of older documents (player 4,
// expressions, flags 0xA53, parse only), plug-in scripts (player 130, flags
// 0x201) and the class path manager, one compiler per class file.
#pragma once

#include <memory>
#include <vector>

#include "ASCompilerShared/ActionScriptCompiler.h"
#include "ASCompilerShared/ActionScriptScan.h"

class AsNode;
class AuthPackageManager;
class CDocumentPage;
class CPicObj;
class CSketchDoc;
struct CompilerErrorInfo;

// Where a compile's export warnings go: the movie being exported.
class IAsCompileWarnings {
public:
    virtual ~IAsCompileWarnings() = default;
    virtual void ShowWarning(int id, CPicObj* object) = 0;
};

class CAuthASCompiler : public ActionScriptCompiler {
public:
    // With `asVersion` 0 the document's ActionScript version is set; with
    // `withPackageManager` a class path manager (which reads the class path
    // and caches the class files) is made and handed to the compile.
    CAuthASCompiler(CDocumentPage* page, CPicObj* object, IAsCompileWarnings* builder, int playerVersion,
                    AsActionsContainerInfo* info, ACTIONTYPE type, unsigned long flags, int asVersion,
                    bool withPackageManager, CSketchDoc* document);
    // No page, object or builder, no package manager.
    CAuthASCompiler(int playerVersion, AsActionsContainerInfo* info, ACTIONTYPE type, unsigned long flags,
                    int asVersion, CSketchDoc* document);
    ~CAuthASCompiler() override;

    bool GetMathXML(CString& path) override;
    // The shipped message file, "ActionScript/ActionScriptErrors.xml" in
    // the application's configuration folder, when it is there; else empty.
    CString ResolveErrorFilePath() override;
    // The base preparation, then the stored reports go.
    void CleanCompiler() override;
    // 0 without a player library for the document; else the library's
    // answer (1 supported, 0 not, 2 not listed).
    int GetFeatureSupport(const char16_t* feature) override;
    // The included file beside the saved document, else beside the
    // including file; it must lie (after "..", "." and links) inside the
    // document's folder, the including file's folder or a class path root.
    // Empty otherwise, which the scanner reports as a file it cannot include.
    CString ResolveInclude(const char16_t* path, const char16_t* baseFolder) override;
    // Frames of the scenes before the previous, the next or the named scene
    // (0 without a page or for a symbol page).
    int ResolvePrevScene() override;
    int ResolveNextScene() override;
    int ResolveScene(const char16_t* name) override;
    // The label's 1-based frame in the page's timeline, -1 for none; 0
    // without a page or timeline.
    int ResolveFrame(const char16_t* label) override;
    void ShowWarning(int id) override;
    // Below player 6, or for a document whose target player is below 6.
    bool AllowEvalOnLeftSide() override;
    // Keeps a copy.
    void ReportError(AsError* error) override;

    // Parses a fragment with the document's versions (0: the document's).
    bool ParseString(ACTIONTYPE type, CString& text, unsigned flags, AsNode** root, int playerVersion, int asVersion);

    // True when a stored report is an error; else the last compile's errors
    // flag.
    bool ErrorsExist() const;
    // Broadcasts the stored reports, in order, as compiler error messages
    // with the location and the shared info, which carries each report's
    // warning flag, line and file while it is sent. While the process-wide counter
    // is 0 or more, it counts every report and at most 100 are sent in all.
    void DumpErrors(const char16_t* location, CompilerErrorInfo* info);
    // Broadcasts the counter as the error total (no warnings).
    static void DumpTotalErrors();
    // The reports counted by DumpErrors; -1 (not counting) at start.
    static int gTotalErrors;

    // The page's document, else the object's, else the one given.
    CSketchDoc* GetDocument() const;
    CDocumentPage* GetPage() const { return m_page; }
    AuthPackageManager* GetAuthPackageManager() const { return m_packageManager.get(); }
    int GetReportCount() const { return static_cast<int>(m_reports.size()); }
    const AsError& GetReport(int index) const { return *m_reports[static_cast<size_t>(index)]; }

    // The ActionScript version of a compile for the player version: the
    // document's "Vector"/"ActionScriptVersion", else the preference
    // "VectorDefault"/"ActionScriptVersion" (2 from player 7, else 1).
    static int DocumentActionScriptVersion(CSketchDoc* document, int playerVersion);
    // "Vector"/"Version", else the preference "VectorDefault"/"Version"
    // (130).
    static int DocumentPlayerVersion(CSketchDoc* document);

private:
    void FreeReports();
    // Frames of the scenes before `scene`.
    int FramesBefore(CDocumentPage* scene) const;
    bool IsScenePage() const;

    CDocumentPage* m_page = nullptr;
    CPicObj* m_object = nullptr;
    IAsCompileWarnings* m_builder = nullptr;
    CString m_errorFilePath;
    std::vector<std::unique_ptr<AsError>> m_reports;
    std::unique_ptr<AuthPackageManager> m_packageManager;
    CSketchDoc* m_document = nullptr;
};

// The first scene of the document, in scene order, named exactly `name`.
CDocumentPage* FindPage(CSketchDoc* document, const char16_t* name);

// Installs the parse of scripts without a document for the statement lists
// and the object tree (scriptparser::SetParseProc).
void InstallScriptParser();
