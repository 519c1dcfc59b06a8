/*
 * Defines the getters through which senders and listeners reach the single broadcaster of each
 * compile message type. One macro writes them all, so they share the same construction and
 * lifetime rules. A getter declared in the header needs a row here, or the first use of it fails
 * at link time.
 */
#include "ksacompiler/messaging/CompilerMessages.h"

namespace ksacompiler::messaging {

// Each broadcaster is made on first use (so listeners made at start-up find
// it) and destroyed at exit.
#define KSACOMPILER_BROADCASTER(Type, Getter) \
    Type& Getter()                            \
    {                                         \
        static Type broadcaster;              \
        return broadcaster;                   \
    }

// At exit these are destroyed in the reverse order of their construction, so that order follows
// first use, not the order of the rows.
KSACOMPILER_BROADCASTER(CompilerErrorMessageBroadcaster, GetCompilerErrorMessageBroadcaster)
KSACOMPILER_BROADCASTER(CompilerErrorTotalsBroadcaster, GetCompilerErrorTotalsBroadcaster)
KSACOMPILER_BROADCASTER(StartCompileMessageBroadcaster, GetStartCompileMessageBroadcaster)
KSACOMPILER_BROADCASTER(StopCompileMessageBroadcaster, GetStopCompileMessageBroadcaster)
KSACOMPILER_BROADCASTER(SwfHistoryChangedMessageBroadcaster, GetSwfHistoryChangedMessageBroadcaster)
KSACOMPILER_BROADCASTER(OpenDocumentMessageBroadcaster, GetOpenDocumentMessageBroadcaster)
KSACOMPILER_BROADCASTER(RequestFlushMemoryMessageBroadcaster, GetRequestFlushMemoryMessageBroadcaster)
KSACOMPILER_BROADCASTER(PreSWFPublishMessageBroadcaster, GetPreSWFPublishMessageBroadcaster)

#undef KSACOMPILER_BROADCASTER

} // namespace ksacompiler::messaging
