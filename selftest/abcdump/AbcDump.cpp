#include "selftest/abcdump/AbcDump.h"

#include "ASCompiler/AuthASC.h"
#include "ASCompiler/AuthASCJNIDozade.h"

namespace selftest {

bool DumpSwfThroughCompiler(const std::string& swfPath, const std::string& dumpPath) {
  if (swfPath.empty() || dumpPath.empty())
    return false;
  AuthASC driver(nullptr, true, true);
  AuthASCJNIDozade dozade(&driver);
  if (!dozade.Init())
    return false;
  return dozade.ASC_DumpSwf(swfPath, dumpPath);
}

}  // namespace selftest
