// Stand-in for the component operations of the compile driver until the
// component subsystem replaces it: the SWC files a compile links against
// are only collected, and the driver packages the components added for
// export into a SWC file itself, a zip package holding "catalog.xml" (the
// package's version and one "component" element per component) and the
// movie as "library.swf". Live previews of compiled clips are the package's
// catalog and movie.
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SwcCache.h"
#include "ASCompiler/AuthASC.h"
#include "ObjectStore/SwfPage.h"
#include "SWFExport/SwfMovie.h"
#include "SWFExport/SwfReader.h"
#include "Utility/CStringZ.h"
#include "Utility/ConfigurationFolders.h"
#include "Utility/TraceHost.h"
#include "XmlCodeView/UCFKestoClient.h"
#include "XmlCodeView/UCFPackagingUtils.h"

namespace {

// Text for an XML attribute value: markup characters as references, other
// control characters (never valid in XML 1.0) dropped.
std::string AttributeText(const CString& text) {
  std::string out;
  for (const char c : text.ToUtf8()) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\t': out += "&#9;"; break;
      case '\n': out += "&#10;"; break;
      case '\r': out += "&#13;"; break;
      default:
        if (static_cast<unsigned char>(c) >= 0x20)
          out += c;
    }
  }
  return out;
}

// The catalog names the package's components and the bounds of its movie
// (its frame rectangle, in twips), which compiled clips made from the
// package take as their size.
std::string Catalog(const std::vector<AuthASC::Component>& components, const std::string& movie) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<swc>\n  <versions>\n    <swc version=\"1.0\"/>\n"
                    "  </versions>\n  <components>\n";
  for (const AuthASC::Component& c : components) {
    xml += "    <component className=\"" + AttributeText(c.className) + "\" name=\"" + AttributeText(c.symbolName) +
           "\"";
    const std::pair<const char*, const CString*> optional[] = {
        {"namespace", &c.catalogNamespace}, {"tooltip", &c.toolTip}, {"icon", &c.iconFile}, {"preview", &c.livePreviewFile}, {"customUI", &c.customUiFile}};
    for (const auto& [name, value] : optional)
      if (!value->IsEmpty())
        xml += std::string(" ") + name + "=\"" + AttributeText(*value) + "\"";
    xml += "/>\n";
  }
  xml += "  </components>\n";
  CSwfReader reader;
  const auto* bytes = reinterpret_cast<const unsigned char*>(movie.data());
  if (std::unique_ptr<CSwf> swf = reader.Read(bytes, movie.size(), false)) {
    const SRECT& r = swf->m_frameRect;
    xml += "  <movieBounds xmin=\"" + std::to_string(r.xmin) + "\" xmax=\"" + std::to_string(r.xmax) + "\" ymin=\"" +
           std::to_string(r.ymin) + "\" ymax=\"" + std::to_string(r.ymax) + "\"/>\n";
  }
  xml += "</swc>\n";
  return xml;
}

void WriteEntry(pkg::IPackage& package, const char* name, const std::string& bytes) {
  pkg::SPRefType<pkg::IPkgFile> entry = package.getFile(name, false);
  std::shared_ptr<pkg::IPkgStream> out = entry->open(std::ios_base::out | std::ios_base::trunc | std::ios_base::binary);
  out->write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  const bool written = static_cast<bool>(*out);
  out->close();
  if (!written)
    throw std::ios_base::failure("entry not written");
}

// Writes the package beside `target` and renames it into place; false
// (nothing left behind) on any failure.
bool WritePackage(const std::string& target, const std::string& catalog, const std::string& movie) {
  static std::atomic<unsigned> counter{0};
  const std::string temp = target + "." + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".part";
  try {
    std::shared_ptr<pkg::IPackage> package = pkg::zip::ZipPackageFactory::getInstance()->openPackage(
        temp, std::ios_base::out | std::ios_base::trunc);
    package->beginUpdate();
    WriteEntry(*package, "catalog.xml", catalog);
    WriteEntry(*package, "library.swf", movie);
    package->endUpdate();
    package->close();
  } catch (...) {
    std::remove(temp.c_str());
    return false;
  }
  if (std::rename(temp.c_str(), target.c_str()) != 0) {
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

// Compiled clip items made by the component import load their package
// through the document's compiler.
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

// Removes a file on every way out.
struct AuthASCTempFile {
  CString path;
  ~AuthASCTempFile() {
    if (!path.IsEmpty())
      std::remove(path.ToUtf8().c_str());
  }
};

}  // namespace

std::string AuthASC::LinkLivePreviewForClassFromSwc(const CString& hash, const CString& className,
                                                    std::vector<uint8_t>& bytes) {
  bytes.clear();
  CSwcCache* cache = document ? document->GetSwcCacheIfAny() : nullptr;
  CSwc* swc = cache ? cache->GetSwcForHash(hash) : nullptr;
  if (!swc || swc->GetBytes().empty())
    return std::string();
  // The package library reads packages from files.
  AuthASCTempFile package{SketchUtilities::GetTemporaryFilename(CString(u"swc"))};
  AuthASCTempFile movie{SketchUtilities::GetTemporaryFilename(CString(u"swf"))};
  if (package.path.IsEmpty() || movie.path.IsEmpty())
    return std::string();
  {
    std::ofstream out(package.path.ToUtf8(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(swc->GetBytes().data()),
              static_cast<std::streamsize>(swc->GetBytes().size()));
    if (!out)
      return std::string();
  }
  CString catalog;
  try {
    if (!UCFPackagingUtils::ExtractFileFromPackageToString(package.path, CString(u"catalog.xml"), catalog))
      return std::string();
    if (UCFPackagingUtils::ExtractSingleFileFromPackage(package.path, CString(u"library.swf"), movie.path)) {
      if (std::ifstream in{movie.path.ToUtf8(), std::ios::binary})
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
  } catch (...) {
    bytes.clear();
    return std::string();
  }
  (void)className;
  return catalog.ToUtf8();
}

void AuthASC::AddSwcToCompile(const CString& hashKey) {
  if (initialized && !hashKey.IsEmpty())
    swcHashKeys.insert(hashKey.ToUtf8());
}

bool AuthASC::AddComponentForExport(const CString& className, const CString& symbolName,
                                    const CString& catalogNamespace, const CString& toolTip, const CString& iconFile,
                                    const CString& livePreviewFile, const CString& customUiFile, int value) {
  if (!initialized || errorCount > 0)
    return false;
  components.push_back(
      {className, symbolName, catalogNamespace, toolTip, iconFile, livePreviewFile, customUiFile, value});
  return true;
}

bool AuthASC::ExportSwc(const CString& moviePath) {
  if (!initialized || errorCount > 0 || swcFileName.IsEmpty())
    return false;
  std::string movie;
  if (std::ifstream in{moviePath.ToUtf8(), std::ios::binary})
    movie.assign(std::istreambuf_iterator<char>(in), {});
  const bool written = !movie.empty() && WritePackage(swcFileName.ToUtf8(), Catalog(components, movie), movie);
  components.clear();
  if (!written) {
    CStringZ text;
    text.ReplaceInString("$$$/IDS_EXPORT_SWC_ERROR=Error creating SWC file '@0'.", swcFileName);
    kestoprocore::trace::TraceHost::Get().AppendLine(text.Str(), true);
  }
  return written;
}

// The document's SWC cache answers nothing to the compiler yet.
std::string AuthASC::SwcCacheGetHashForPath(const std::string&) { return std::string(); }
const std::vector<uint8_t>* AuthASC::SwcCacheGetBytesForHash(const std::string&) { return nullptr; }
