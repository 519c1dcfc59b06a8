// The process-wide messages about compiles: compiler errors and their
// totals, the start and end of a compile, and four messages of the
// application (SWF history changed, open a document, flush memory, before a
// SWF publish).
//
// Each broadcaster is made at start-up and reached only through its getter.
// Broadcasts are synchronous on the main thread, and a message is valid only
// during its broadcast: listeners copy what they keep.
#pragma once

#include "ksacompiler/messaging/CompilerErrorData.h"
#include "orrin/Messaging.h"

class CSketchDoc;

namespace revozodod::filesupport {
class File;
}

namespace ksacompiler::messaging {

// One error of a compile; the document may be null.
struct CompilerErrorMessage {
    CSketchDoc* document = nullptr;
    CompilerErrorData data;
};

struct CompilerErrorTotalsMessage {
    int errors = 0;
    int warnings = 0;
};

// A publish or test begins; with `clear` the errors panel empties itself.
struct StartCompileMessage {
    CSketchDoc* document = nullptr;
    bool clear = false;
};

// A publish or test ended: `completed` when it ran to its end.
struct StopCompileMessage {
    CSketchDoc* document = nullptr;
    bool completed = false;
};

// The document added a SWF history entry or erased its history.
struct SwfHistoryChangedMessage {
    CSketchDoc* document = nullptr;
};

// Asks the application to open the file as a document.
struct OpenDocumentMessage {
    revozodod::filesupport::File* file = nullptr;
    bool handled = false;
};

// Asks listeners to free the memory they keep cached.
struct RequestFlushMemoryMessage {};

// Sent when a SWF export starts.
struct PreSWFPublishMessage {};

using CompilerErrorMessageBroadcaster = orrin::messaging::Broadcaster<const CompilerErrorMessage&>;
using CompilerErrorTotalsBroadcaster = orrin::messaging::Broadcaster<const CompilerErrorTotalsMessage&>;
using StartCompileMessageBroadcaster = orrin::messaging::Broadcaster<const StartCompileMessage&>;
using StopCompileMessageBroadcaster = orrin::messaging::Broadcaster<const StopCompileMessage&>;
using SwfHistoryChangedMessageBroadcaster = orrin::messaging::Broadcaster<const SwfHistoryChangedMessage&>;
using OpenDocumentMessageBroadcaster = orrin::messaging::Broadcaster<const OpenDocumentMessage&>;
using RequestFlushMemoryMessageBroadcaster = orrin::messaging::Broadcaster<const RequestFlushMemoryMessage&>;
using PreSWFPublishMessageBroadcaster = orrin::messaging::Broadcaster<const PreSWFPublishMessage&>;

CompilerErrorMessageBroadcaster& GetCompilerErrorMessageBroadcaster();
CompilerErrorTotalsBroadcaster& GetCompilerErrorTotalsBroadcaster();
StartCompileMessageBroadcaster& GetStartCompileMessageBroadcaster();
StopCompileMessageBroadcaster& GetStopCompileMessageBroadcaster();
SwfHistoryChangedMessageBroadcaster& GetSwfHistoryChangedMessageBroadcaster();
OpenDocumentMessageBroadcaster& GetOpenDocumentMessageBroadcaster();
RequestFlushMemoryMessageBroadcaster& GetRequestFlushMemoryMessageBroadcaster();
PreSWFPublishMessageBroadcaster& GetPreSWFPublishMessageBroadcaster();

} // namespace ksacompiler::messaging
