#include "SWFExport/standin/ASCompiler.h"

namespace ksacompiler::messaging {

CompilerErrorBroadcaster& GetCompilerErrorMessageBroadcaster() {
  static CompilerErrorBroadcaster broadcaster;
  return broadcaster;
}

}  // namespace ksacompiler::messaging
