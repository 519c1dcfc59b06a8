// The compile driver's component operations: the SWC files a compile links
// against, components packaged into a SWC by the compiler's library target,
// live-preview movies linked by the compiler, and the answers to the
// compiler's questions about the document's SWC cache.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "Components/SwcCache.h"
#include "ASCompiler/AuthASC.h"
#include "ASCompiler/AuthASCDozade.h"
#include "Components/ComponentDefinition.h"
#include "ObjectStore/SwfPage.h"
#include "Utility/CStringZ.h"
#include "Utility/TraceHost.h"

namespace {

// Compiled clip items made by the component import link their live
// previews through the document's compiler.
class AuthASCSwfPageCompiler : public ISwfPageCompiler {
 public:
  bool LinkLivePreviewForClassFromSwc(CSketchDoc* doc, const CString& hash, const CString& className,
                                      std::string& catalog, std::vector<uint8_t>& livePreview) override {
    AuthASC* compiler = AuthASC::GetInstance(doc, false, true, true);
    if (!compiler)
      return false;
    catalog = compiler->LinkLivePreviewForClassFromSwc(hash, className, livePreview);
    AuthASC::ReleaseInstance(compiler);
    return true;
  }
};

AuthASCSwfPageCompiler gAuthASCSwfPageCompiler;
const bool gAuthASCSwfPageCompilerInstalled = (SetSwfPageCompiler(&gAuthASCSwfPageCompiler), true);

// Component definitions describe their classes and link their live
// previews through the document's compiler; the compiler is released
// whatever happens.
class AuthASCComponentCompiler : public IComponentCompiler {
 public:
  bool GenerateClassXML(CSketchDoc* doc, const CString& className, std::string& xml) override {
    AuthASC* compiler = AuthASC::GetInstance(doc, false, true, true);
    if (!compiler)
      return false;
    try {
      xml = compiler->GenerateClassXML(className);
    } catch (...) {
      AuthASC::ReleaseInstance(compiler);
      throw;
    }
    AuthASC::ReleaseInstance(compiler);
    return true;
  }
  bool LinkLivePreviewFromSwf(CSketchDoc* doc, const uint8_t* swf, size_t length,
                              std::vector<uint8_t>& linked) override {
    AuthASC* compiler = AuthASC::GetInstance(doc, false, true, true);
    if (!compiler)
      return false;
    try {
      compiler->LinkLivePreviewFromSwf(swf, static_cast<long>(length), linked);
    } catch (...) {
      AuthASC::ReleaseInstance(compiler);
      throw;
    }
    AuthASC::ReleaseInstance(compiler);
    return true;
  }
};

AuthASCComponentCompiler gAuthASCComponentCompiler;
const bool gAuthASCComponentCompilerInstalled = (SetComponentCompiler(&gAuthASCComponentCompiler), true);

// A zip package starts with a local file header.
bool LooksLikePackage(const std::vector<uint8_t>& bytes) {
  static const uint8_t kSignature[] = {'P', 'K', 3, 4};
  return bytes.size() >= sizeof kSignature && std::memcmp(bytes.data(), kSignature, sizeof kSignature) == 0;
}

}  // namespace

void AuthASC::AddSwcToCompile(const CString& hashKey) {
  if (initialized && !hashKey.IsEmpty())
    swcHashKeys.insert(hashKey.ToUtf8());
}

bool AuthASC::AddComponentForExport(const CString& className, const CString& symbolName,
                                    const CString& catalogNamespace, const CString& toolTip, const CString& iconFile,
                                    const CString& livePreviewFile, const CString& customUiFile, int value) {
  if (!initialized || !dozade)
    return false;
  return dozade->ASC_AddComponentForExport(className.ToUtf8().c_str(), symbolName.ToUtf8().c_str(),
                                           catalogNamespace.ToUtf8().c_str(), toolTip.ToUtf8().c_str(),
                                           iconFile.ToUtf8().c_str(), livePreviewFile.ToUtf8().c_str(),
                                           customUiFile.ToUtf8().c_str(), value) == 0;
}

bool AuthASC::ExportSwc(const CString& moviePath) {
  if (!initialized || errorCount > 0)
    return false;
  // Without a compiler link no compile made the package's classes.
  if (dozade && dozade->ASC_ExportSwc(moviePath.ToUtf8().c_str()) == 0)
    return true;
  CStringZ text;
  text.ReplaceInString("$$$/IDS_EXPORT_SWC_ERROR=Error creating SWC file '@0'.", swcFileName);
  kestoprocore::trace::TraceHost::Get().AppendLine(text.Str(), true);
  return false;
}

namespace {

// The driver's compiler link, made when it has none; null when none starts.
AuthASCDozade* LinkedDozade(std::unique_ptr<AuthASCDozade>& dozade, AuthASC* driver) {
  if (dozade)
    return dozade.get();
  std::unique_ptr<AuthASCDozade> made = MakeAuthASCDozade(driver);
  if (!made || !made->Init())
    return nullptr;
  dozade = std::move(made);
  return dozade.get();
}

}  // namespace

std::string AuthASC::LinkLivePreviewForClassFromSwc(const CString& hash, const CString& className,
                                                    std::vector<uint8_t>& bytes) {
  bytes.clear();
  if (!initialized)
    return std::string();
  AuthASCDozade* link = LinkedDozade(dozade, this);
  if (!link)
    return std::string();
  std::string xml = link->ASC_LinkLivePreviewForClassFromSwc(hash.ToUtf8().c_str(), className.ToUtf8().c_str(), bytes);
  if (xml.empty())
    bytes.clear();
  return xml;
}

std::string AuthASC::LinkLivePreviewFromSwf(const uint8_t* swf, long length, std::vector<uint8_t>& bytes) {
  bytes.clear();
  if (!initialized)
    return std::string();
  AuthASCDozade* link = LinkedDozade(dozade, this);
  if (!link)
    return std::string();
  std::string xml = link->ASC_LinkLivePreviewFromSwf(swf, length, bytes);
  if (xml.empty())
    bytes.clear();
  return xml;
}

std::string AuthASC::SwcCacheGetHashForPath(const std::string& swcPath) {
  try {
    CSwcCache* cache = document ? document->GetSwcCacheIfAny() : nullptr;
    if (!cache || swcPath.empty())
      return std::string();
    // Read beside the cache: the compiler's library path does not enter it.
    std::unique_ptr<CSwc> swc = CSwcCache::ReadSwcFileUncached(CString::FromUtf8(swcPath));
    if (!swc || !LooksLikePackage(swc->GetBytes()))
      return std::string();
    return swc->GetHash().ToUtf8();
  } catch (...) {
    return std::string();
  }
}

const std::vector<uint8_t>* AuthASC::SwcCacheGetBytesForHash(const std::string& hash) {
  try {
    CSwcCache* cache = document ? document->GetSwcCacheIfAny() : nullptr;
    CSwc* swc = cache && !hash.empty() ? cache->GetSwcForHash(CString::FromUtf8(hash)) : nullptr;
    if (!swc || swc->GetBytes().empty() || swc->GetBytes().size() > kMaxSwcBytesForCompiler)
      return nullptr;
    return &swc->GetBytes();
  } catch (...) {
    return nullptr;
  }
}
