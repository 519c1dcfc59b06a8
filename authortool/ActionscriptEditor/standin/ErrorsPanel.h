// Stand-in for what the code editor needs of the Compiler Errors panel
// until it exists: the panel's controller with the broadcaster of its list
// being cleared, which the editors follow to drop their error markers, and
// the error markers of a script taken from and put back into an editor as
// the Actions panel switches scripts (no list holds errors yet: the
// stand-in counts the calls and moves no marker). The application has no
// controller yet (tests install one).
#pragma once

#include <string>

#include "orrin/Messaging.h"

class CPicObj;

namespace kestoauth {

class TextEditorContainer;

// The Compiler Errors list was cleared.
struct ClearErrorInfoMessage {
};

class ErrorsPanelController {
public:
    orrin::messaging::Broadcaster<const ClearErrorInfoMessage&>& GetClearErrorInfoBroadcaster() { return m_clear; }
    // The error markers of the object's (or the file's) list leave the
    // container, or come back into it.
    void UnloadErrorInfo(TextEditorContainer* container, CPicObj* object, const std::u16string& path)
    {
        if (container && (object || !path.empty()))
            ++m_unloads;
    }
    void LoadErrorInfo(TextEditorContainer* container, CPicObj* object, const std::u16string& path)
    {
        if (container && (object || !path.empty()))
            ++m_loads;
    }
    int GetUnloadCount() const { return m_unloads; }
    int GetLoadCount() const { return m_loads; }

    // The application's controller, or null.
    static ErrorsPanelController* GetAppController();
    static void SetAppController(ErrorsPanelController* controller);

private:
    orrin::messaging::Broadcaster<const ClearErrorInfoMessage&> m_clear;
    int m_unloads = 0;
    int m_loads = 0;
};

} // namespace kestoauth
