// Stand-in for what the movie build uses of the ActionScript 2 compiler and
// its driver: the collector of debug data, the global error count (nothing
// is compiled here, so it stays 0), the compiler error messages and the
// messages sent around a publish. The
// compiler subsystems replace this header's content; callers keep including
// it.
#pragma once

#include "orrin/Messaging.h"

class CSketchDoc;

// The debug data of compiled action blocks.
class AscDebugRecorder {};

class CAuthASCompiler {
 public:
  static int TotalErrors() { return 0; }
  // Writes the totals to the Output panel; nothing to write without errors.
  static void DumpTotalErrors() {}
};

namespace ksacompiler::messaging {

struct CompilerErrorData {
  bool warning = false;
  bool IsWarning() const { return warning; }
};

struct CompilerErrorMessage {
  CSketchDoc* document = nullptr;
  CompilerErrorData data;
};

using CompilerErrorBroadcaster = orrin::messaging::Broadcaster<const CompilerErrorMessage&>;
CompilerErrorBroadcaster& GetCompilerErrorMessageBroadcaster();

// Sent before a SWF movie is published.
struct PreSWFPublishMessage {};
// Asks listeners to free the memory they keep cached.
struct RequestFlushMemoryMessage {};

orrin::messaging::Broadcaster<const PreSWFPublishMessage&>& GetPreSWFPublishMessageBroadcaster();
orrin::messaging::Broadcaster<const RequestFlushMemoryMessage&>& GetRequestFlushMemoryMessageBroadcaster();

}  // namespace ksacompiler::messaging
