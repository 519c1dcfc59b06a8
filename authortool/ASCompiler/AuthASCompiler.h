// The compiler host of the application: it keeps a copy of every report a
// compile makes, so that its caller can broadcast them to the errors panel
// afterwards as compiler error messages.
#pragma once

#include <memory>
#include <vector>

#include "ASCompiler/shared/ActionScriptCompiler.h"

class CSketchDoc;
struct CompilerErrorInfo;

class CAuthASCompiler : public ActionScriptCompiler {
public:
    CAuthASCompiler(int playerVersion, AsActionsContainerInfo* info, ACTIONTYPE type, unsigned long flags,
                    int asVersion, CSketchDoc* document);
    ~CAuthASCompiler() override;

    // The base preparation, then the stored reports go.
    void CleanCompiler() override;
    // The shipped message file, "ActionScript/ActionScriptErrors.xml" in
    // the application's configuration folder, when it is there; else empty.
    CString ResolveErrorFilePath() override;
    // Keeps a copy.
    void ReportError(AsError* error) override;

    // True when a stored report is an error; else the last compile's errors
    // flag.
    bool ErrorsExist() const;
    // Broadcasts the stored reports, in order, as compiler error messages
    // with the location and the shared info. While the process-wide counter
    // is 0 or more, it counts every report and at most 100 are sent in all.
    void DumpErrors(const char16_t* location, CompilerErrorInfo* info);
    // Broadcasts the counter as the error total (no warnings).
    static void DumpTotalErrors();
    // The reports counted by DumpErrors; -1 (not counting) at start.
    static int gTotalErrors;

    CSketchDoc* GetDocument() const { return m_document; }
    int GetReportCount() const { return static_cast<int>(m_reports.size()); }
    const AsError& GetReport(int index) const { return *m_reports[static_cast<size_t>(index)]; }

private:
    void FreeReports();

    std::vector<std::unique_ptr<AsError>> m_reports;
    CSketchDoc* m_document;
};
