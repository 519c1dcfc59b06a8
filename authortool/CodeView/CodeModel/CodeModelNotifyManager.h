// Every answer of the code-model service passes through here: it is stored
// in the code-model manager's results, and a warning of the service (an
// answer whose first byte is "*") becomes a CodeModelWarningMessage, while
// every other answer clears the warning.
#pragma once

#include <string>

namespace kestoauth {

class CodeModelManager;

class CodeModelNotifyManager {
public:
    // Answer kinds.
    enum Kind : int { kWarning = 0, kCompletion = 1, kHelpId = 4 };

    // Reads "Settings"/"Enable Code Hint Warnings" (default 1) once.
    explicit CodeModelNotifyManager(CodeModelManager& manager);
    virtual ~CodeModelNotifyManager() = default;

    void HandleMessage(const unsigned char* data, int length, int kind);
    // `out` receives the bytes when there are any, else stays as it was.
    static bool ConvertBytesToString(const unsigned char* data, int length, std::string& out);
    // Broadcasts level 1 or 2 for warning codes 1 and 2 (the number after
    // the first "_"), nothing for others.
    void HandleWarning(std::string text);
    // Broadcasts level 0.
    void ClearWarning();
    bool AreWarningsEnabled() const { return m_warningsEnabled; }

private:
    CodeModelManager& m_manager;
    bool m_warningsEnabled = true;
};

} // namespace kestoauth
