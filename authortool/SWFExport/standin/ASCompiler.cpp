/*
 * Each getter hands out one function-local static broadcaster, built on its first call, so senders
 * and listeners share the same object and may reach it during static initialization.
 */
#include "SWFExport/standin/ASCompiler.h"

namespace ksacompiler::messaging {

CompilerErrorBroadcaster& GetCompilerErrorMessageBroadcaster() {
  static CompilerErrorBroadcaster broadcaster;
  return broadcaster;
}

orrin::messaging::Broadcaster<const PreSWFPublishMessage&>& GetPreSWFPublishMessageBroadcaster() {
  static orrin::messaging::Broadcaster<const PreSWFPublishMessage&> broadcaster;
  return broadcaster;
}

orrin::messaging::Broadcaster<const RequestFlushMemoryMessage&>& GetRequestFlushMemoryMessageBroadcaster() {
  static orrin::messaging::Broadcaster<const RequestFlushMemoryMessage&> broadcaster;
  return broadcaster;
}

}  // namespace ksacompiler::messaging
