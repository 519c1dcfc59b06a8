// The application's global change-message broadcasters, each created on
// first use. Listeners derive from orrin::messaging::Listener<M const&>.
#pragma once

#include "AppMessages/ToolMessages.h"
#include "orrin/Messaging.h"
#include "playerengine/Geometry.h"

#include <string>

class CLibraryItem;

namespace kestopro {
class BaseDocument;
class KsDocument;
}

namespace kestopro::messaging {

// A drawing document is closing; listeners drop their pointers to it.
struct UnlinkKsDocumentMessage {
    BaseDocument* document;
};

orrin::messaging::Broadcaster<UnlinkKsDocumentMessage const&>& GetUnlinkKsDocumentMessageBroadcaster();

// A document is written to a file: every document once before (kToBeSaved,
// with the path it goes to), a drawing document once more after (kSaved or
// kSaveFailed).
struct KsDocumentSaveMessage {
    enum Stage { kToBeSaved, kSaved, kSaveFailed };
    BaseDocument* document;
    std::u16string path;
    Stage stage;
};

orrin::messaging::Broadcaster<KsDocumentSaveMessage const&>& GetKsDocumentSaveMessageBroadcaster();

// A component's custom icon changed; views showing the item draw it anew.
struct UserPropertiesCustomIconModifiedMessage {
    CLibraryItem* item;
};

orrin::messaging::Broadcaster<UserPropertiesCustomIconModifiedMessage const&>&
GetUserPropertiesCustomIconModifiedMessageBroadcaster();

// A component definition was changed by its dialog.
struct UserPropertiesModifiedMessage {
};

orrin::messaging::Broadcaster<UserPropertiesModifiedMessage const&>& GetUserPropertiesModifiedMessageBroadcaster();

// The proportional-scale lock ("Settings"/"scaleTransformUniform") was
// toggled; every control showing it reads the preference again.
struct UniformScaleChangedMessage {
};

orrin::messaging::Broadcaster<UniformScaleChangedMessage const&>& GetUniformScaleChangedMessageBroadcaster();

// The code editor preferences were changed; every code editor reads them
// again. The message carries nothing.
struct EditorPrefrencesChangedMessage {
};

orrin::messaging::Broadcaster<EditorPrefrencesChangedMessage const&>& GetEditorPrefrencesChangedMessageBroadcaster();

// The application-wide ActionScript 3.0 class paths or the component SDK
// path were saved; their users read them again. The message carries nothing.
struct GlobalPathPrefrencesChangedMessage {
};

orrin::messaging::Broadcaster<GlobalPathPrefrencesChangedMessage const&>& GetGlobalPathPrefrencesChangedMessageBroadcaster();

// A document file was opened only as a library: the first external Library
// panel waiting for one takes the document (and says so in `taken`).
struct SetKsDocForExternalLibrary {
    KsDocument* document;
    bool* taken;
};

orrin::messaging::Broadcaster<SetKsDocForExternalLibrary const&>& GetSetKsDocForExternalLibraryBroadcaster();

// A font menu of the Properties panel's text sections is about to open;
// the sections bring their font lists up to date. The message carries
// nothing.
struct TextPIFontMenuUpdatedMessage {
};

orrin::messaging::Broadcaster<TextPIFontMenuUpdatedMessage const&>& GetTextPIFontMenuUpdatedMessageBroadcaster();

// Asks the Compiler Errors panel to clear itself (its list, totals and the
// editors' markers); carries nothing.
struct ClearErrorPanelMessage {};

orrin::messaging::Broadcaster<const ClearErrorPanelMessage&>& GetClearErrorPanelMessageBroadcaster();

} // namespace kestopro::messaging
