// The runtime shared library files a published movie refers to, copied
// next to it from the folder of the library's definition.
#include "ASCompiler/AuthASC.h"
#include "ASCompiler/paths/GlobalRSLPathInfo.h"
#include "Utility/CStringZ.h"
#include "Utility/DialogHandler.h"
#include "Utility/FileOperations.h"
#include "Utility/TraceHost.h"

namespace {

// A file name the movie refers to is a base name: no folder separator, no
// step up, no control character. Anything else would copy outside the
// movie's folder, or from outside the definition's.
bool IsPlainFileName(const CString& name) {
  const std::u16string& s = name.Str();
  if (s.empty() || s == u"." || s == u"..")
    return false;
  for (char16_t c : s)
    if (c == u'/' || c == u'\\' || c < 0x20 || c == 0x7F)
      return false;
  return true;
}

void TraceLine(const CString& text) { kestoprocore::trace::TraceHost::Get().AppendLine(text.Str()); }

}  // namespace

// The list holds one group per library, split at ";;": "a.swc;x.swf;y.swf;;b.swc;z.swf" makes two
// calls, the second with "b.swc;z.swf".
void AuthASC::CopyRSLFiles(const CString& movieFolder) const {
  const std::u16string& list = rslFileList.Str();
  if (list.empty())
    return;
  for (size_t start = 0;;) {
    const size_t end = list.find(u";;", start);
    CopyRSLFilesForSWC(CString(list.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start)),
                       movieFolder);
    if (end == std::u16string::npos)
      break;
    start = end + 2;
  }
}

// The entry is a library path followed by the file names the movie uses, split at ";". An entry
// without file names, or whose library has no global definition, is passed over.
void AuthASC::CopyRSLFilesForSWC(const CString& entry, const CString& movieFolder) {
  const GlobalRSLPathInfoList* global = GlobalRSLPathInfoList::GetSingleton();
  const std::u16string& text = entry.Str();
  const size_t firstSeparator = text.find(u';');
  if (!global || firstSeparator == std::u16string::npos)
    return;
  const CString swcPath(text.substr(0, firstSeparator));
  const GlobalRSLPathInfo* definition = global->GetRSLPathInfoForSWCPath(swcPath.GetString(), true, nullptr);
  if (!definition)
    return;
  // One bit per URL of the definition, set when the movie uses it. If the definition lists "x.swf"
  // and "y.swf" and the entry names only "y.swf", used becomes 2 and "x.swf" is left for the loop
  // at the end.
  uint32_t used = 0;
  for (size_t at = firstSeparator + 1; at <= text.size();) {
    size_t next = text.find(u';', at);
    if (next == std::u16string::npos)
      next = text.size();
    const CString fileName(text.substr(at, next - at));
    at = next + 1;
    if (fileName.IsEmpty())
      continue;
    size_t index = 0;
    while (index < definition->rslURLs.size() && definition->rslURLs[index].Str() != fileName.Str())
      ++index;
    // Only names the definition itself lists are copied; others are ignored.
    if (index == definition->rslURLs.size())
      continue;
    // Marked before the copy is decided, so a URL in use does not count as removed even if its
    // file is not copied. Indexes from 32 on have no bit, and the last loop stops there too.
    if (index < 32)
      used |= 1u << index;
    if (!IsPlainFileName(fileName) || definition->rslFileFolder.IsEmpty())
      continue;
    // The names are joined without a separator, so both folders must already end in one.
    const CString source = definition->rslFileFolder + fileName;
    const CString destination = movieFolder + fileName;
    // A copy already in place is replaced only when the definition's file is newer.
    if (SketchUtilities::FileExists(destination) &&
        !SketchUtilities::IsFileNewer(source.GetString(), destination.GetString()))
      continue;
    // A failed copy leaves a line in the trace and the remaining files are still tried.
    if (!SketchUtilities::CopyFile(source, destination)) {
      CStringZ line;
      line.ReplaceInString("$$$/IDS_WARNING_RSL_COPY=WARNING: Failed to copy RSL file to @0", destination);
      TraceLine(line);
    }
  }
  if (kestoprocore::ui::GetMasterKestoDialogHandler()->GetDontShowMeAgainState(
          "$$$/IDS_WARNING_RSL_DEFAULT_REMOVED_TITLE=Default value removed from RSL list") == false)
    return;
  for (size_t index = 0; index < definition->rslURLs.size() && index < 32; ++index) {
    const CString& url = definition->rslURLs[index];
    // A URL with a folder separator is not a bare default file name, so its absence from the movie
    // is not reported.
    if (url.Find(u'/') >= 0 || url.Find(u'\\') >= 0 || (used & (1u << index)))
      continue;
    CStringZ line;
    line.ReplaceInString("$$$/IDS_WARNING_RSL_DEFAULT_REMOVED=WARNING: Default value '@0' has been removed from the "
                         "RSL list for '@1'. This might cause runtime errors when working offline.",
                         url, definition->swcPath);
    TraceLine(line);
  }
}
