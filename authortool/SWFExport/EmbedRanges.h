// Embedding ranges: named sets of code points authors embed by id. The table
// comes from "UnicodeTable.xml" in the "FontEmbedding" folder of the user
// configuration, else from the built-in table; texts and font items keep the
// decimal ids of the ranges they chose as a '|'-separated list ("1|2|4").
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ObjectStore/EmbedRangeList.h"
#include "mivrel/String.h"

struct UniGlyphSubRange {
  uint32_t minimum = 0;
  uint32_t maximum = 0;
  uint32_t count = 0;
};

struct UniGlyphRange {
  CString name;  // as written, trailing blanks kept
  CString id;    // compared exactly
  std::vector<UniGlyphSubRange> subRanges;
};

class UniGlyphEmbedManager {
 public:
  static UniGlyphEmbedManager* GetInstance();
  static void DeleteInstance();

  // Reads the table first when it has not been read; null for an unknown id.
  const UniGlyphRange* FindByID(const CString& id);
  const std::vector<UniGlyphRange>& Entries();
  // Reads the user's file, else the built-in table. A file that is not
  // well-formed leaves the built-in table; `error` then tells why.
  void ParseXMLSettingsFile();
  // Reads a table from memory: false (and nothing kept) when it is not
  // well-formed XML. Code points above U+10FFFF are dropped.
  bool ParseTable(const std::string& xml, std::vector<UniGlyphRange>& out);
  const std::string& LastError() const { return error; }
  static const char* BuiltInTable();
  // The path of the user's table.
  static CString TablePath();

 private:
  std::vector<UniGlyphRange> entries;
  bool parsed = false;
  std::string error;
  static std::unique_ptr<UniGlyphEmbedManager> s_instance;
};

