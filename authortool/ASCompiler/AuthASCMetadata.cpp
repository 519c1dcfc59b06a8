// What the compiler tells the driver for the publish rather than for the
// compile: the SWF metadata of the compiled code (kept, and applied at
// once to the movie being exported), the class names the runtime shared
// library preloader binds with the files to copy next to the movie, and
// the libraries the compile needed that the library path lacks.
#include <cstdlib>

#include "AppFramework/SketchDoc.h"
#include "ASCompiler/AuthASC.h"
#include "ASCompiler/AuthASCMovie.h"
#include "ASCompiler/paths/GlobalRSLPathInfo.h"

namespace {

// The leading decimal digits of a text ("100%" reads 100), 0 without any;
// saturated rather than overflowing.
int32_t LeadingInteger(const std::string& text) {
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9')
      break;
    value = value * 10 + (c - '0');
    if (value > INT32_MAX)
      return INT32_MAX;
  }
  return static_cast<int32_t>(value);
}

// The header's frame rate is an 8.8 fixed-point field: whole rates up to
// 255 fit.
constexpr int32_t kMaxHeaderFrameRate = 255;

}  // namespace

void AuthASC::HandleSwfMetadata(int32_t width, int32_t height, int32_t frameRate, int32_t backgroundColor,
                                int32_t recursionLimit, int32_t timeLimit, const std::string& widthPercent,
                                const std::string& heightPercent, const std::string& pageTitle) {
  SwfMetadata& m = swfMetadata;
  if (width >= 1 && width <= 2880 && height >= 1 && height <= 2880) {
    m.width = width;
    m.height = height;
    m.bits |= kMetadataSize;
  }
  if (!widthPercent.empty() && !heightPercent.empty()) {
    const int32_t w = LeadingInteger(widthPercent);
    const int32_t h = LeadingInteger(heightPercent);
    if (w >= 1 && h >= 1) {
      m.widthPercent = w;
      m.heightPercent = h;
      m.bits |= kMetadataPercent;
    } else {
      m.widthPercent = m.heightPercent = 0;
    }
  }
  if (frameRate > 0 && frameRate <= kMaxHeaderFrameRate) {
    m.frameRate = frameRate;
    m.bits |= kMetadataFrameRate;
  }
  if (backgroundColor >= 0) {
    m.backgroundColor = static_cast<uint32_t>(backgroundColor) | 0xFF000000u;
    m.bits |= kMetadataBackground;
  }
  if (timeLimit > 0) {
    m.timeLimit = timeLimit;
    m.bits |= kMetadataTimeLimit;
  }
  if (recursionLimit > 0) {
    m.recursionLimit = recursionLimit;
    m.bits |= kMetadataRecursionLimit;
  }
  if (!pageTitle.empty()) {
    m.pageTitle = CString::FromUtf8(pageTitle);
    m.bits |= kMetadataTitle;
  }

  AuthASCMovie* movie = currentMovieContext;
  if (!movie)
    return;
  const int32_t rate16 = (m.bits & kMetadataFrameRate) ? m.frameRate * 65536 : 0;
  if (m.bits & kMetadataSize)
    movie->SetStageAndFrameRate(m.width * 20, m.height * 20, rate16);
  else if (m.bits & kMetadataFrameRate)
    movie->SetFrameRate(rate16);
  if (m.bits & kMetadataBackground)
    movie->SetBackgroundColor(m.backgroundColor);
  if (m.bits & kMetadataTimeLimit)
    movie->SetScriptTimeLimit(m.timeLimit);
  if (m.bits & kMetadataRecursionLimit)
    movie->SetScriptRecursionLimit(m.recursionLimit);
}

void AuthASC::SetRSLPreloaderClassNames(const std::string& first, const std::string& second, const std::string& third,
                                        const std::string& files) {
  preloaderClassNames[0] = first;
  preloaderClassNames[1] = second;
  preloaderClassNames[2] = third;
  rslFileList = CString::FromUtf8(files);
}

void AuthASC::SetMissingLibraries(const std::string& groups) {
  const GlobalRSLPathInfoList* global = document ? GlobalRSLPathInfoList::GetSingleton() : nullptr;
  if (!global)
    return;
  const LibraryPathInfo* libraryPath = document->GetPublishProfileLibraryPathInfo();
  const int target = mainPlug.swfVersion;
  auto present = [&](const GlobalRSLPathInfo* candidate) {
    for (const LibraryPathInfo* entry = libraryPath; entry; entry = entry->next)
      if (global->GetRSLPathInfoForSWCPath(entry->swcPath.GetString(), true, candidate) == candidate)
        return true;
    return false;
  };
  const std::u16string text = CString::FromUtf8(groups).Str();
  for (size_t start = 0;;) {
    const size_t end = text.find(u";;", start);
    if (end == std::u16string::npos)
      break;
    const std::u16string group = text.substr(start, end - start);
    start = end + 2;
    const size_t labelEnd = group.find(u';');
    if (labelEnd == std::u16string::npos)
      continue;
    const GlobalRSLPathInfo* choice = nullptr;
    bool satisfied = false;
    for (size_t at = labelEnd + 1; at <= group.size() && !satisfied;) {
      size_t next = group.find(u';', at);
      if (next == std::u16string::npos)
        next = group.size();
      const CString candidatePath(group.substr(at, next - at));
      at = next + 1;
      const GlobalRSLPathInfo* candidate = global->GetRSLPathInfoForSWCPath(candidatePath.GetString(), false, nullptr);
      if (!candidate)
        continue;
      if (present(candidate)) {
        satisfied = true;
        break;
      }
      if (!choice) {
        choice = candidate;
      } else if (candidate->minimumPlayerVersion > target &&
                 candidate->minimumPlayerVersion >= choice->minimumPlayerVersion) {
        // The candidate needs a later player than the choice: keep it.
      } else if (choice->minimumPlayerVersion > target) {
        choice = candidate;
      } else if (!candidate->featureName.IsEmpty() && candidate->featureName.Str() == choice->featureName.Str() &&
                 candidate->CompareVersion(*choice) > 0) {
        // The same library (its feature) in a later version.
        choice = candidate;
      }
    }
    if (satisfied || !choice)
      continue;
    bool known = false;
    for (const auto& [library, flag] : missingLibraries)
      known = known || library == choice;
    if (!known)
      missingLibraries.emplace_back(choice, true);
  }
}
