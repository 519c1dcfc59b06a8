// The public face of the ActionScript 1 and 2 compiler: one object compiles
// one action block (a frame's, a button's, a movie-clip instance's clip
// events, or one class file) into SWF action bytes, or only parses it.
//
// The compiler never looks at a document. What it needs from outside (scene
// and frame numbers, include files, player feature support, warnings, the
// reports, the error-text file) it asks of its host through the virtual
// operations below, whose base answers are neutral, so a base object
// compiles without a document.
//
// The block framing is the SWF one: a frame block is action records ended
// by End; a button block is condition records (offset to the next record, 0
// in the last; condition word; actions ended by End); a clip-event block is
// a reserved 0 word, the all-event-flags field, the clip action records and
// a 0 end flag, whose flag fields are 32 bits from player 6 and 16 bits
// below.
#pragma once

#include <memory>

#include "ASCompilerShared/AsCompiler.h"
#include "ASCompilerShared/AsRecorder.h"
#include "ASCompilerShared/AsTypes.h"
#include "mivrel/String.h"

class AsCodeGen;
class AsPackageManager;

// Compile flags of the callers: the accessibility script, plug-in scripts,
// class files and stored-action conversion.
constexpr unsigned long kAsCompileAccessibility = 0x1;
constexpr unsigned long kAsCompilePlugIn = 0x201;
constexpr unsigned long kAsCompileClassFile = 0x400;
constexpr unsigned long kAsCompileStoredActions = 0xA53;

class ActionScriptCompiler {
public:
    // `asVersion` may be 0 (the host fills it in later).
    ActionScriptCompiler(int playerVersion, AsActionsContainerInfo* info, ACTIONTYPE type, unsigned long flags,
                         int asVersion);
    virtual ~ActionScriptCompiler();
    ActionScriptCompiler(const ActionScriptCompiler&) = delete;
    ActionScriptCompiler& operator=(const ActionScriptCompiler&) = delete;

    // ----- Host operations

    // True and the path of an approximate-math description for Math calls.
    virtual bool GetMathXML(CString& path);
    // The error-text file; when not empty, compiles point the table at it.
    virtual CString ResolveErrorFilePath();
    // Prepares the object for the compile of a changed text.
    virtual void CleanCompiler();
    // 0 the target lacks the feature, 1 it has it, else no opinion.
    virtual int GetFeatureSupport(const char16_t* feature);
    // The file of an "#include"; here the path unchanged.
    virtual CString ResolveInclude(const char16_t* path, const char16_t* baseFolder);
    // Movie frames before the previous, the next or the named scene, and
    // the frame of a label (-1 for none).
    virtual int ResolvePrevScene();
    virtual int ResolveNextScene();
    virtual int ResolveFrame(const char16_t* label);
    virtual int ResolveScene(const char16_t* name);
    // An export warning of the given kind for the compiled object.
    virtual void ShowWarning(int id);
    // Every report the compile context accepts; it stays the context's, so
    // a host that keeps it copies it.
    virtual void ReportError(AsError* error);
    // Whether eval(...) may stand on the left of an assignment: below
    // player 6 here.
    virtual bool AllowEvalOnLeftSide();

    // ----- Compiling

    // Compiles a file (`source` is its path) or an in-memory text. False
    // only for an empty or unreadable file, or a compile whose reports were
    // all warnings; errors show in ErrorsExist and in the host's reports.
    bool Compile(const char16_t* source, bool isFile, ASENCODING encoding, bool generate);
    bool CompileScript(const char16_t* text, ASENCODING encoding, bool generate);
    // The same for bytes: multibyte or UTF-8 text, or UTF-16 text as bytes.
    bool CompileScript(const void* bytes, ASENCODING encoding, bool generate);
    // Parses a class file and writes its class object file; false for an
    // empty or unreadable source.
    bool BuildASArchives(const char16_t* sourcePath, const char16_t* archivePath, const char16_t* classPathRoot,
                         const char16_t* className, ASENCODING encoding);
    void SetPackageManager(AsPackageManager* manager);
    void SetActionScriptVersion(int version);
    // The last Compile's parse failed with errors.
    bool ErrorsExist() const { return m_errors; }

    // The action bytes of the last compile that generated code; the length
    // is also the raw parse result (-1 after errors without generation).
    const unsigned char* GetOutputBytes() const { return m_outputBytes.get(); }
    long long GetOutputLength() const { return m_outputLength; }

    ACTIONTYPE GetActionType() const { return m_actionType; }
    int GetPlayerVersion() const { return m_playerVersion; }
    unsigned long GetCompileFlags() const { return m_flags; }
    AsCodeGen* GetCodeGen() const { return m_codeGen.get(); }
    AsRecorder* GetWriter() const { return m_writer.get(); }
    ActionRecorder* GetActionRecorder() const { return m_actionRecorder.get(); }
    AscDebugRecorder* GetDebugRecorder() const { return m_debugRecorder.get(); }

    // Frees the compiler's process-wide tables at application exit.
    static void Shutdown();

private:
    bool CompileText(const char16_t* text, bool generate);
    // Clears the writers and writes the head of the block's framing.
    void BeginFraming();
    // Closes the framing and copies the bytes out.
    void EndFraming();

    std::unique_ptr<unsigned char[]> m_outputBytes;
    long long m_outputLength = 0;
    ACTIONTYPE m_actionType;
    std::unique_ptr<AsRecorder> m_writer;
    std::unique_ptr<ActionRecorder> m_actionRecorder;
    std::unique_ptr<AscDebugRecorder> m_debugRecorder;
    std::unique_ptr<AsCodeGen> m_codeGen;
    AsActionsContainerInfo* m_info;
    int m_playerVersion;
    unsigned long m_flags;
    bool m_errors = false;
    // Where the all-event-flags field of a clip-event block lies.
    int m_clipFlagsPosition = 0;
};
