// A code-model service for tests: it records every call as one line
// ("getCompletionProposals(file,offset,flag)") and answers a look-up with
// the answer given for its method, handed to the manager's notify manager
// as the service would; a method without an answer gives none.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "CodeView/CodeModel/CodeModelManager.h"
#include "Cursor/KsCursor.h"

namespace codemodeltest {

// Each override turns its arguments into one text line and goes through Record or Lookup.
// Non-look-up calls therefore report success, and a look-up reports whether an answer was set for
// its method.
class RecordingConnection : public kestoauth::CodeModelConnection {
public:
    // Grows in step with `busy`, as Record appends to both, so busy[i] is the cursor state at
    // calls[i]. A test that clears one must clear the other.
    std::vector<std::string> calls;
    // Answers by Java method name ("getCompletionProposals", ...).
    std::map<std::string, std::string> answers;
    // The editor text of the last look-up.
    std::string lastText;
    // Whether the busy cursor showed at each call, in call order.
    std::vector<bool> busy;

    // Cuts every UTF-16 unit down to one char, so only ASCII paths come out readable in the
    // recorded line.
    static std::string Narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

    bool Start(const std::u16string& a, const std::u16string& b, const std::u16string& c, int cap) override
    {
        return Record("start(" + Narrow(a) + "," + Narrow(b) + "," + Narrow(c) + "," + std::to_string(cap) + ")");
    }
    bool Stop() override { return Record("stop()"); }
    bool LoadProject(const std::u16string& p, const std::u16string& cp) override
    {
        return Record("loadProject(" + Narrow(p) + "," + Narrow(cp) + ")");
    }
    bool UnloadProject(const std::u16string& p) override { return Record("unloadProject(" + Narrow(p) + ")"); }
    bool DeleteProject(const std::u16string& p) override { return Record("deleteProject(" + Narrow(p) + ")"); }
    bool ProjectChanged(const std::u16string& p, const std::u16string& cp) override
    {
        return Record("projectChanged(" + Narrow(p) + "," + Narrow(cp) + ")");
    }
    bool OpenFileInProject(const std::u16string& p, const std::u16string& f, signed char frame) override
    {
        // std::to_string takes the signed char as an int, so a frame of 1 is recorded as "1" and
        // not as a control character.
        return Record("openFileInProject(" + Narrow(p) + "," + Narrow(f) + "," + std::to_string(frame) + ")");
    }
    bool OpenFile(const std::u16string& f) override { return Record("openFile(" + Narrow(f) + ")"); }
    bool CloseFile(const std::u16string& f) override { return Record("closeFile(" + Narrow(f) + ")"); }
    bool DiskFileChanged(const std::u16string& f) override { return Record("diskFileChanged(" + Narrow(f) + ")"); }
    bool LookupCompletionProposals(const std::u16string& f, const std::string& t, int o, signed char flag) override
    {
        return Lookup("getCompletionProposals", f, t, o, flag, 1);
    }
    bool LookupContextProposals(const std::u16string& f, const std::string& t, int o, signed char flag) override
    {
        return Lookup("getContextInformation", f, t, o, flag, 1);
    }
    bool LookupHelpId(const std::u16string& f, const std::string& t, int o, signed char flag) override
    {
        // Help look-ups hand their answer over as kind 4, while the other look-ups use kind 1.
        return Lookup("getHelpId", f, t, o, flag, 4);
    }
    bool LookupProposalInserted(const std::u16string& f, const std::string& t, int o, int n) override
    {
        return Lookup("proposalInserted", f, t, o, n, 1);
    }
    bool LookupAutoImportProposal(const std::u16string& f, const std::string& t, int o, int n) override
    {
        return Lookup("getAutoImportProposal", f, t, o, n, 1);
    }
    bool FileCapChanged(int cap) override { return Record("setFileCap(" + std::to_string(cap) + ")"); }

private:
    bool Record(std::string call)
    {
        calls.push_back(std::move(call));
        busy.push_back(ks::Cursor::IsBusyCursorSet());
        return true;
    }
    // The call is recorded before the answer is searched for, so a look-up that returns false
    // still appears in `calls`. The editor text is left out of the recorded line and kept in
    // `lastText` alone.
    bool Lookup(const std::string& method, const std::u16string& file, const std::string& text, int offset, int last,
                int kind)
    {
        lastText = text;
        Record(method + "(" + Narrow(file) + "," + std::to_string(offset) + "," + std::to_string(last) + ")");
        const auto found = answers.find(method);
        if (found == answers.end())
            return false;
        const std::string& bytes = found->second;
        // The answer is delivered before the look-up returns true, on the caller's stack. `bytes`
        // refers into `answers`, so that entry must not be changed while the message is being
        // handled. An answer set to an empty string still counts as found and is delivered with
        // size 0.
        kestoauth::CodeModelManager::Instance()->GetNotifyManager().HandleMessage(
            reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()), kind);
        return true;
    }
};

} // namespace codemodeltest
