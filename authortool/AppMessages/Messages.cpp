/*
 * Holds one program-wide broadcaster per message type, each a function-local static behind its own
 * accessor. Sender and listener meet because both call the same accessor and reach the same
 * object. No start-up step has to come first: whichever side asks first constructs the
 * broadcaster, so even constructors of static objects elsewhere can use it.
 */
#include "AppMessages/Messages.h"

namespace kestopro::messaging {

orrin::messaging::Broadcaster<UnlinkKsDocumentMessage const&>& GetUnlinkKsDocumentMessageBroadcaster()
{
    // The language runs this initialisation once, even if several threads make the first call
    // together. Statics are destroyed in reverse order of construction, so a static object whose
    // destructor uses the broadcaster should already have called the accessor in its constructor.
    static orrin::messaging::Broadcaster<UnlinkKsDocumentMessage const&> broadcaster;
    return broadcaster;
}

orrin::messaging::Broadcaster<KsDocumentSaveMessage const&>& GetKsDocumentSaveMessageBroadcaster()
{
    static orrin::messaging::Broadcaster<KsDocumentSaveMessage const&> broadcaster;
    return broadcaster;
}

orrin::messaging::Broadcaster<UserPropertiesCustomIconModifiedMessage const&>&
GetUserPropertiesCustomIconModifiedMessageBroadcaster()
{
    static orrin::messaging::Broadcaster<UserPropertiesCustomIconModifiedMessage const&> broadcaster;
    return broadcaster;
}

orrin::messaging::Broadcaster<UserPropertiesModifiedMessage const&>& GetUserPropertiesModifiedMessageBroadcaster()
{
    static orrin::messaging::Broadcaster<UserPropertiesModifiedMessage const&> broadcaster;
    return broadcaster;
}

orrin::messaging::Broadcaster<UniformScaleChangedMessage const&>& GetUniformScaleChangedMessageBroadcaster()
{
    static orrin::messaging::Broadcaster<UniformScaleChangedMessage const&> broadcaster;
    return broadcaster;
}

orrin::messaging::Broadcaster<EditorPrefrencesChangedMessage const&>& GetEditorPrefrencesChangedMessageBroadcaster()
{
    static orrin::messaging::Broadcaster<EditorPrefrencesChangedMessage const&> broadcaster;
    return broadcaster;
}

orrin::messaging::Broadcaster<GlobalPathPrefrencesChangedMessage const&>& GetGlobalPathPrefrencesChangedMessageBroadcaster()
{
    static orrin::messaging::Broadcaster<GlobalPathPrefrencesChangedMessage const&> broadcaster;
    return broadcaster;
}

// Listeners get the message const and can still answer: `taken` points to a bool outside the
// message, which has to outlive the broadcast.
orrin::messaging::Broadcaster<SetKsDocForExternalLibrary const&>& GetSetKsDocForExternalLibraryBroadcaster()
{
    static orrin::messaging::Broadcaster<SetKsDocForExternalLibrary const&> broadcaster;
    return broadcaster;
}

orrin::messaging::Broadcaster<TextPIFontMenuUpdatedMessage const&>& GetTextPIFontMenuUpdatedMessageBroadcaster()
{
    static orrin::messaging::Broadcaster<TextPIFontMenuUpdatedMessage const&> broadcaster;
    return broadcaster;
}

orrin::messaging::Broadcaster<const ClearErrorPanelMessage&>& GetClearErrorPanelMessageBroadcaster()
{
    static orrin::messaging::Broadcaster<const ClearErrorPanelMessage&> broadcaster;
    return broadcaster;
}

} // namespace kestopro::messaging
