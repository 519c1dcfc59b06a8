// Stand-in for the code generator, which is also the compile context of a
// compiler object. Of the parsed tree it writes two statements, also inside
// "on" and "onClipEvent" handlers: stop() the Stop action (0x07) and play()
// the Play action (0x06); empty statements, comments and declarations of
// classes, interfaces and imports write nothing, and any other statement
// reports error 1000. The code generation replaces this header.
#pragma once

#include "ASCompiler/shared/AsCompiler.h"

class ActionRecorder;
class ActionScriptCompiler;

class AsCodeGen : public AsCompiler {
public:
    AsCodeGen(ActionScriptCompiler* host, ACTIONTYPE type, int playerVersion, ActionRecorder* recorder,
              AscDebugRecorder* debugRecorder, AsActionsContainerInfo* info, unsigned options, int asVersion);

    // Parses and, with `generate`, writes one block; the number of bytes
    // written, 0 for an archive build, -1 when the parse reported errors.
    // `warningsOnly` is set when reports were made and the last one is a
    // warning.
    int ParseScript(const char16_t* text, bool& warningsOnly, bool generate);
    // The next ParseScript builds the class archive instead of code.
    void SetupForArchives(const CString& sourcePath, const CString& archivePath, const CString& classPathRoot,
                          const CString& className, bool componentSource);

    ActionScriptCompiler* GetHost() const { return m_host; }
    void SetActionScriptVersion(int version) { m_generatorAsVersion = version; }
    int GetGeneratorActionScriptVersion() const { return m_generatorAsVersion; }
    unsigned GetOptions() const { return m_options; }
    // The union of the event flags of every clip-event record written, in
    // the 32-bit layout.
    unsigned GetAllClipEvents() const { return m_allClipEvents; }
    void AddClipEvents(unsigned flags) { m_allClipEvents |= flags; }

    // Forwarders to the host; neutral answers without one.
    int ResolveScene(const char16_t* name);
    int ResolveFrame(const char16_t* label);
    int ResolveNextScene();
    int ResolvePrevScene();
    void ShowWarning(int id);
    CString ResolveInclude(const char16_t* path, const char16_t* baseFolder) override;
    using AsCompiler::ReportError;
    void ReportError(AsError* error) override;
    void ReportString(const char16_t* text) override;

    static void Shutdown() {}

private:
    ActionScriptCompiler* m_host;
    ACTIONTYPE m_type;
    int m_generatorPlayerVersion;
    int m_generatorAsVersion;
    ActionRecorder* m_recorder;
    AscDebugRecorder* m_debugRecorder;
    unsigned m_options;
    unsigned m_allClipEvents = 0;
    CString m_archiveSource;
    CString m_archivePath;
    CString m_classPathRoot;
};
