#include "ASCompiler/PlayerClasses.h"

#include <array>
#include <string_view>

namespace playerclasses::generated {
extern const char16_t* const kRuntimePackageRoot;
}

namespace {

constexpr std::u16string_view kOwnRoot = u"kesto";

// The player's packages, below the root.
constexpr std::array<std::u16string_view, 17> kPlayerPackages = {
    u"accessibility", u"display", u"errors", u"events",  u"external", u"filters", u"geom",   u"media", u"net",
    u"printing",      u"profiler", u"sampler", u"system", u"text",     u"ui",      u"utils", u"xml"};

// The length of the root and package at the start of `name` when it names
// one of the player's packages under `root` (followed by "." or nothing),
// else 0.
size_t PlayerPrefix(std::u16string_view name, std::u16string_view root) {
  if (name.size() <= root.size() + 1 || name.substr(0, root.size()) != root || name[root.size()] != u'.')
    return 0;
  const std::u16string_view rest = name.substr(root.size() + 1);
  for (std::u16string_view package : kPlayerPackages) {
    if (rest.substr(0, package.size()) != package)
      continue;
    if (rest.size() == package.size() || rest[package.size()] == u'.')
      return root.size();
  }
  return 0;
}

// The default base classes of the symbol kinds 1 to 6.
constexpr std::array<const char16_t*, 6> kSymbolBaseClasses = {
    u"display.MovieClip", u"display.SimpleButton", u"display.BitmapData",
    u"media.Sound",       u"media.Video",          u"text.Font"};

}  // namespace

namespace playerclasses {

const CString& RuntimeRoot() {
  static const CString root(generated::kRuntimePackageRoot);
  return root;
}

CString Runtime(const char16_t* belowRoot) { return RuntimeRoot() + u"." + CString(belowRoot); }

CString ToRuntime(const CString& name) {
  const size_t root = PlayerPrefix(name.View(), kOwnRoot);
  if (root == 0)
    return name;
  return RuntimeRoot() + CString(name.View().substr(root));
}

bool IsPlayerName(const CString& name) {
  return PlayerPrefix(name.View(), kOwnRoot) != 0 || PlayerPrefix(name.View(), RuntimeRoot().View()) != 0;
}

}  // namespace playerclasses

void SymbolTypeToString(int type, CString& out) {
  if (type >= kSymbolTypeMovieClip && type <= kSymbolTypeFont)
    out = playerclasses::Runtime(kSymbolBaseClasses[static_cast<size_t>(type - 1)]);
  else if (type == kSymbolTypeOther)
    out.Empty();
}

CString GetSymbolTypeToString(int type) {
  CString out;
  SymbolTypeToString(type, out);
  return out;
}
