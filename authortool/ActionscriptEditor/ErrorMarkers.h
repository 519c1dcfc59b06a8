// What the code editors know of the Compiler Errors panel's controller: the
// broadcaster of its list being cleared, which every editor follows to drop
// its error markers, and the error markers of a script put into an editor
// and taken back out as the editor shows and leaves the script (a frame's
// script by its frame, a script file by its path). The application installs
// its controller (TarvelPanels/ErrorsPanel.h); without one nothing marks.
#pragma once

#include <string>

#include "orrin/Messaging.h"

class CPicObj;

namespace kestoauth {

class TextEditorContainer;

// The Compiler Errors list was cleared.
struct ClearErrorInfoMessage {
};

class ErrorMarkerKeeper {
public:
    virtual ~ErrorMarkerKeeper() = default;
    orrin::messaging::Broadcaster<const ClearErrorInfoMessage&>& GetClearErrorInfoBroadcaster() { return m_clear; }

    // The markers of the object's (or the file's) messages come into the
    // editor, or leave it (reading their lines back for a script inside a
    // document); after a script file was saved its messages take the lines
    // their markers stand on.
    virtual void LoadErrorInfo(TextEditorContainer* container, CPicObj* object, const std::u16string& path) = 0;
    virtual void UnloadErrorInfo(TextEditorContainer* container, CPicObj* object, const std::u16string& path) = 0;
    virtual void SaveErrorInfo(TextEditorContainer* container, const std::u16string& path) = 0;

    // The application's keeper (its errors panel controller), or null.
    static ErrorMarkerKeeper* GetAppController();
    static void SetAppController(ErrorMarkerKeeper* keeper);

private:
    orrin::messaging::Broadcaster<const ClearErrorInfoMessage&> m_clear;
};

} // namespace kestoauth
