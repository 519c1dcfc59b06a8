// The movie being exported, as the compile driver sees it: the tags, class
// bindings and size entries it is given, the linked classes it is asked for
// (game.Linked has `linkedUnits`).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ASCompiler/AuthASCMovie.h"

namespace asctest {

class MovieDouble : public AuthASCMovie {
 public:
  uint16_t NextCharacterId() const override { return nextId; }
  void SetNextCharacterId(uint16_t id) override { nextId = id; }
  void WriteTagBytes(const uint8_t* bytes, int length) override { tags.insert(tags.end(), bytes, bytes + length); }
  void AddSymbolClassMapping(int characterId, const CString& className) override {
    bindings.emplace_back(characterId, className.ToUtf8());
  }
  void GetPlugsForLinkedLibrarySymbol(const CString& className, std::vector<AuthCompilerPlug*>& units) override {
    asked.push_back(className.ToUtf8());
    if (className == u"game.Linked")
      units.insert(units.end(), linkedUnits.begin(), linkedUnits.end());
  }
  bool HasLinkedLibrarySymbol(const CString& className) const override { return className == u"game.Linked"; }
  bool LinkedLibrarySymbolHasPackage(const CString& package) const override { return package == u"game"; }
  void AddSizeReportEntry(int kind, const CString& text, int32_t size) override {
    sizeEntries.push_back(std::to_string(kind) + " " + text.ToUtf8() + " " + std::to_string(size));
  }

  uint16_t nextId = 10;
  std::vector<uint8_t> tags;
  std::vector<std::pair<int, std::string>> bindings;
  std::vector<std::string> asked;
  std::vector<AuthCompilerPlug*> linkedUnits;
  std::vector<std::string> sizeEntries;
};

}  // namespace asctest
