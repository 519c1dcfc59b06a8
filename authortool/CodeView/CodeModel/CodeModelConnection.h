// The calls the code-model manager makes on the code-model service. Each
// look-up hands its answer to the manager's notify manager before it
// returns (CodeModelNotifyManager::HandleMessage) and answers whether the
// service gave one; the other calls answer the service's result (false
// when nothing was called).
#pragma once

#include <string>

namespace kestoauth {

class CodeModelConnection {
public:
    virtual ~CodeModelConnection() = default;

    virtual bool Start(const std::u16string& cmCache, const std::u16string& appCodeModelFolder,
                       const std::u16string& bundleCache, int fileCap) = 0;
    virtual bool Stop() = 0;
    virtual bool LoadProject(const std::u16string& project, const std::u16string& classPath) = 0;
    virtual bool UnloadProject(const std::u16string& project) = 0;
    virtual bool DeleteProject(const std::u16string& project) = 0;
    virtual bool ProjectChanged(const std::u16string& project, const std::u16string& classPath) = 0;
    virtual bool OpenFileInProject(const std::u16string& project, const std::u16string& file, signed char frameScript) = 0;
    virtual bool OpenFile(const std::u16string& file) = 0;
    virtual bool CloseFile(const std::u16string& file) = 0;
    virtual bool DiskFileChanged(const std::u16string& file) = 0;

    virtual bool LookupCompletionProposals(const std::u16string& file, const std::string& text, int offset,
                                           signed char flag) = 0;
    virtual bool LookupContextProposals(const std::u16string& file, const std::string& text, int offset,
                                        signed char flag) = 0;
    virtual bool LookupHelpId(const std::u16string& file, const std::string& text, int offset, signed char flag) = 0;
    virtual bool LookupProposalInserted(const std::u16string& file, const std::string& text, int offset,
                                        int number) = 0;
    virtual bool LookupAutoImportProposal(const std::u16string& file, const std::string& text, int offset,
                                          int number) = 0;
    virtual bool FileCapChanged(int fileCap) = 0;
};

} // namespace kestoauth
