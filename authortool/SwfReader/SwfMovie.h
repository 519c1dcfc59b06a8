// A SWF movie read into memory (CSwf) and its tags (the CSwfTag family).
//
// The movie owns its bytes: the 8 header bytes (the first always 'F') and the
// uncompressed body. Tags point into those bytes. While a movie is read every
// character id that a tag defines or refers to is copied into the tag and
// cleared to 0 in the bytes, so that equal definitions at different ids have
// equal bytes and checksums.
#pragma once

#include "SwfReader/SwfParser.h"
#include "playerengine/Geometry.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CSwf;

class CSwfTag {
 public:
  enum TAGTYPE { kTagDefinition = 0, kTagOther = 1 };

  CSwfTag(CSwf* swf, unsigned char code, TAGTYPE type, unsigned char* data, uint32_t length, uint16_t checksum);
  virtual ~CSwfTag();

  void AddDependency(CSwfTag* tag);
  // The defining tag of `id`; nothing when the movie has none.
  void AddDependency(int id);

  std::vector<CSwfTag*> m_dependencies;  // not owned
  std::vector<CSwfTag*> m_attachedTags;  // not owned
  uint8_t m_code;
  uint16_t m_checksum;
  unsigned char* m_data;  // into the movie's bytes
  uint32_t m_dataLen;
  bool m_definesCharacter;
  bool m_flag = false;
  CSwf* m_swf;
  std::vector<std::unique_ptr<CSwfTag>> m_ownedTags;
};

// A tag whose first field is a character id.
class CSwfTagWithID : public CSwfTag {
 public:
  CSwfTagWithID(CSwf* swf, unsigned char code, TAGTYPE type, unsigned char* data, uint32_t length,
                uint16_t checksum, uint16_t id);

  uint16_t m_sequence = 0;  // order number of a DoInitAction tag
  uint16_t m_id;
  uint16_t m_exportId = 0xFFFF;
};

class CSwfTagPlaceObject2 : public CSwfTagWithID {
 public:
  using CSwfTagWithID::CSwfTagWithID;
  uint8_t m_placeFlags = 0;
  uint16_t m_depth = 0;
};

class CSwfTagPlaceObject3 : public CSwfTagWithID {
 public:
  using CSwfTagWithID::CSwfTagWithID;
  uint8_t m_placeFlags = 0;
  uint8_t m_placeFlags2 = 0;
  uint16_t m_depth = 0;
};

class CSwfTagEditText : public CSwfTagWithID {
 public:
  using CSwfTagWithID::CSwfTagWithID;
  uint16_t m_flags = 0;  // first flags byte low, second high
  SRECT m_bounds{};
  uint16_t m_fontId = 0;
};

class CSwfTagStaticText : public CSwfTagWithID {
 public:
  struct TextRecord {
    uint8_t flags;
    uint16_t fontId;     // 0 when the record names no font
    uint32_t position;   // offset in the tag data just after the font id (or the flags byte)
    int32_t length;      // from there to the record's end
  };
  using CSwfTagWithID::CSwfTagWithID;
  uint8_t m_isText2 = 0;
  unsigned char* m_textStart = nullptr;
  uint32_t m_firstRecordOffset = 0;
  std::vector<TextRecord> m_records;
};

class CSwfTagDefineButton2 : public CSwfTagWithID {
 public:
  struct ButtonRecord {
    uint8_t flags;
    uint16_t characterId;
    uint32_t position;  // offset in the button's body just after the id
    int32_t length;     // from there to the end of the record's colour transform
  };
  using CSwfTagWithID::CSwfTagWithID;
  uint8_t m_trackAsMenu = 0;
  uint16_t m_actionOffset = 0;
  std::vector<ButtonRecord> m_records;
  // The body the records' positions count from (just after the id).
  const unsigned char* m_body = nullptr;
  uint32_t m_bodyLength = 0;
};

class CSwfTagDefineShape : public CSwfTagWithID {
 public:
  struct FillStyle {
    uint8_t type = 0;
    uint8_t red = 0, green = 0, blue = 0, alpha = 0;
    MATRIX matrix{};
    GRADIENT gradient{};
    uint16_t bitmapId = 0;  // 0 when the style has none
  };
  struct LineStyle : FillStyle {
    uint8_t lineFlags = 0;  // first byte of the extended line flags
    uint16_t width = 0;
    uint16_t miterLimit = 0;
  };
  struct StyleNode {
    std::vector<FillStyle> fillStyles;
    std::vector<LineStyle> lineStyles;
    uint32_t bitsPosition = 0;  // just after the style arrays, where the bit counts are
    uint32_t walkedLength = 0;  // length walked from there
    std::unique_ptr<StyleNode> next;
  };
  using CSwfTagWithID::CSwfTagWithID;
  SRECT m_bounds{};
  SRECT m_edgeBounds{};
  uint8_t m_shapeFlags = 0;
  std::unique_ptr<StyleNode> m_styles;
};

class CSwf {
 public:
  explicit CSwf(uint32_t length);
  virtual ~CSwf();
  CSwf(const CSwf&) = delete;
  CSwf& operator=(const CSwf&) = delete;

  // Appends the tag (owned from now on) and records what it needs and defines.
  void AddTag(CSwfTag* tag);
  // Names the defining tag of `id`; returns the tag when the name was new.
  CSwfTag* AddAsset(uint16_t id, const std::u16string& name);
  // Drops every tag and name (a damaged file keeps only its header).
  void RemoveAllTags();

  uint32_t m_length;         // the uncompressed file length from the header
  int32_t m_frameCount = 0;
  int32_t m_frameRate = 0;   // whole frames per second
  SRECT m_frameRect{};
  std::map<uint16_t, std::u16string> m_namesByID;
  std::map<std::u16string, CSwfTag*> m_tagsByName;
  std::map<uint16_t, CSwfTag*> m_tagsByID;
  std::vector<std::unique_ptr<CSwfTag>> m_tags;
  std::vector<unsigned char> m_data;  // header and body, never resized once tags point into it
  CSwfTag* m_jpegTables = nullptr;
};

// UTF-8 to UTF-16; malformed sequences become U+FFFD.
void ConvertToWideString(const char* utf8, std::u16string& out);
