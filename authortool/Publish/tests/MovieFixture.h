// Small SWF movies for the HTML page tests, written tag by tag: fonts with
// code tables, static and edit texts, movie clips, buttons with their
// actions, frame labels and the display list tags.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace moviefixture {

using Bytes = std::vector<uint8_t>;

inline void U8(Bytes& b, uint32_t v)
{
    b.push_back(static_cast<uint8_t>(v));
}
inline void U16(Bytes& b, uint32_t v)
{
    U8(b, v & 0xFF);
    U8(b, (v >> 8) & 0xFF);
}
inline void U32(Bytes& b, uint32_t v)
{
    U16(b, v & 0xFFFF);
    U16(b, v >> 16);
}
inline void Str(Bytes& b, const std::string& s)
{
    b.insert(b.end(), s.begin(), s.end());
    U8(b, 0);
}
inline void Append(Bytes& b, const Bytes& more)
{
    b.insert(b.end(), more.begin(), more.end());
}

// Bits, most significant first.
class Bits {
public:
    void Put(uint32_t value, int count)
    {
        for (int i = count - 1; i >= 0; --i) {
            m_current = static_cast<uint8_t>((m_current << 1) | ((value >> i) & 1));
            if (++m_used == 8)
                Flush();
        }
    }
    Bytes Done()
    {
        if (m_used) {
            m_current = static_cast<uint8_t>(m_current << (8 - m_used));
            Flush();
        }
        return m_bytes;
    }

private:
    void Flush()
    {
        m_bytes.push_back(m_current);
        m_current = 0;
        m_used = 0;
    }
    Bytes m_bytes;
    uint8_t m_current = 0;
    int m_used = 0;
};

// A rectangle of 0..x by 0..y twips.
inline Bytes Rect(uint32_t x, uint32_t y)
{
    Bits bits;
    bits.Put(16, 5);
    bits.Put(0, 16);
    bits.Put(x, 16);
    bits.Put(0, 16);
    bits.Put(y, 16);
    return bits.Done();
}

// The identity matrix (no scale, no rotation, no translation).
inline Bytes Identity()
{
    return {0};
}

inline Bytes Tag(int code, const Bytes& body)
{
    Bytes out;
    if (body.size() < 0x3F) {
        U16(out, static_cast<uint32_t>(code << 6 | body.size()));
    } else {
        U16(out, static_cast<uint32_t>(code << 6 | 0x3F));
        U32(out, static_cast<uint32_t>(body.size()));
    }
    Append(out, body);
    return out;
}

inline Bytes ShowFrame()
{
    return Tag(1, {});
}

inline Bytes End()
{
    return Tag(0, {});
}

inline Bytes PlaceObject2(uint16_t depth, uint16_t id, bool move = false)
{
    Bytes body;
    U8(body, 0x02 | 0x04 | (move ? 0x01 : 0));
    U16(body, depth);
    U16(body, id);
    Append(body, Identity());
    return Tag(26, body);
}

inline Bytes RemoveObject2(uint16_t depth)
{
    Bytes body;
    U16(body, depth);
    return Tag(28, body);
}

inline Bytes FrameLabel(const std::string& label)
{
    Bytes body;
    Str(body, label);
    return Tag(43, body);
}

// A font of the glyph codes (DefineFont2, or DefineFont3), 16-bit codes
// when `wide`.
inline Bytes DefineFont2(uint16_t id, const std::string& name, const std::vector<uint16_t>& codes, bool wide = true,
                         int code = 48)
{
    Bytes body;
    U16(body, id);
    U8(body, wide ? 0x04 : 0x00);
    U8(body, 0);  // language
    U8(body, static_cast<uint32_t>(name.size()));
    body.insert(body.end(), name.begin(), name.end());
    U16(body, static_cast<uint32_t>(codes.size()));
    const uint32_t table = static_cast<uint32_t>(codes.size() + 1) * 2;
    for (size_t i = 0; i < codes.size(); ++i)
        U16(body, table + static_cast<uint32_t>(i) * 2);
    U16(body, table + static_cast<uint32_t>(codes.size()) * 2);
    for (size_t i = 0; i < codes.size(); ++i) {
        U8(body, 0x10);  // one fill bit, no line bits
        U8(body, 0x00);  // end of the glyph's shape
    }
    for (uint16_t c : codes) {
        if (wide)
            U16(body, c);
        else
            U8(body, c);
    }
    return Tag(code, body);
}

// A font (DefineFont) with its information (DefineFontInfo): 8-bit codes.
inline Bytes DefineFontWithInfo(uint16_t id, const std::string& name, const std::vector<uint8_t>& codes)
{
    Bytes font;
    U16(font, id);
    const uint32_t table = static_cast<uint32_t>(codes.size()) * 2;
    for (size_t i = 0; i < codes.size(); ++i)
        U16(font, table + static_cast<uint32_t>(i) * 2);
    for (size_t i = 0; i < codes.size(); ++i) {
        U8(font, 0x10);
        U8(font, 0x00);
    }
    Bytes info;
    U16(info, id);
    U8(info, static_cast<uint32_t>(name.size()));
    info.insert(info.end(), name.begin(), name.end());
    U8(info, 0x00);  // flags: 8-bit codes
    for (uint8_t c : codes)
        U8(info, c);
    Bytes out = Tag(10, font);
    Append(out, Tag(13, info));
    return out;
}

// One text record: its font (0: none named) and glyph indices.
struct TextRecord {
    uint16_t font = 0;
    std::vector<uint32_t> glyphs;
};

// A static text (DefineText) of the records; glyph indices in 8 bits.
inline Bytes DefineText(uint16_t id, const std::vector<TextRecord>& records, int code = 11)
{
    Bytes body;
    U16(body, id);
    Append(body, Rect(2000, 400));
    Append(body, Identity());
    U8(body, 8);  // glyph bits
    U8(body, 8);  // advance bits
    for (const TextRecord& record : records) {
        U8(body, 0x80 | (record.font ? 0x08 : 0));
        if (record.font) {
            U16(body, record.font);
            U16(body, 240);  // height
        }
        U8(body, static_cast<uint32_t>(record.glyphs.size()));
        Bits bits;
        for (uint32_t g : record.glyphs) {
            bits.Put(g, 8);
            bits.Put(100, 8);
        }
        Append(body, bits.Done());
    }
    U8(body, 0);
    return Tag(code, body);
}

// An edit text with (or, for `hasText` false, without) an initial text.
inline Bytes DefineEditText(uint16_t id, const std::string& text, bool hasText = true,
                            const std::string& variable = "")
{
    Bytes body;
    U16(body, id);
    Append(body, Rect(2000, 400));
    U8(body, hasText ? 0x80 : 0x00);
    U8(body, 0x00);
    Str(body, variable);
    if (hasText)
        Str(body, text);
    return Tag(37, body);
}

// A movie clip of the frames, each a list of tags.
inline Bytes DefineSprite(uint16_t id, const std::vector<Bytes>& frames)
{
    Bytes body;
    U16(body, id);
    U16(body, static_cast<uint32_t>(frames.size()));
    for (const Bytes& frame : frames) {
        Append(body, frame);
        Append(body, ShowFrame());
    }
    Append(body, End());
    return Tag(39, body);
}

inline Bytes GetURL(const std::string& url, const std::string& target = "")
{
    Bytes data;
    Str(data, url);
    Str(data, target);
    Bytes action;
    U8(action, 0x83);
    U16(action, static_cast<uint32_t>(data.size()));
    Append(action, data);
    return action;
}

inline Bytes StopAction()
{
    return {0x07};
}

// The button record of a shape at depth 1.
inline Bytes ButtonRecord(uint16_t character)
{
    Bytes b;
    U8(b, 0x0F);
    U16(b, character);
    U16(b, 1);
    Append(b, Identity());
    return b;
}

// A DefineButton2 with one condition record per action list (conditions
// 0x0008, release inside, for each unless given).
struct Condition {
    uint16_t conditions = 0x0008;
    Bytes actions;
};
inline Bytes DefineButton2(uint16_t id, uint16_t character, const std::vector<Condition>& records)
{
    Bytes body;
    U16(body, id);
    U8(body, 0);  // not a menu
    Bytes buttons = ButtonRecord(character);
    U8(buttons, 0);  // colour transform: no terms
    U8(buttons, 0);  // end of the records
    U16(body, static_cast<uint32_t>(2 + buttons.size()));
    Append(body, buttons);
    for (size_t i = 0; i < records.size(); ++i) {
        Bytes record;
        U16(record, records[i].conditions);
        Append(record, records[i].actions);
        U8(record, 0);
        const bool last = i + 1 == records.size();
        U16(body, last ? 0 : static_cast<uint32_t>(record.size() + 2));
        Append(body, record);
    }
    return Tag(34, body);
}

// A DefineButton with its actions.
inline Bytes DefineButton(uint16_t id, uint16_t character, const Bytes& actions)
{
    Bytes body;
    U16(body, id);
    Append(body, ButtonRecord(character));
    U8(body, 0);
    Append(body, actions);
    U8(body, 0);
    return Tag(7, body);
}

// A shape that stands for any other character.
inline Bytes DefineShape(uint16_t id)
{
    Bytes body;
    U16(body, id);
    Append(body, Rect(200, 200));
    U8(body, 0);  // no fills
    U8(body, 0);  // no lines
    U8(body, 0x00);  // no style bits
    U8(body, 0x00);  // the end record
    return Tag(2, body);
}

// The movie: "FWS", the version, the length, a 550 by 400 pixel stage at
// 12 frames a second, the tags and an End tag.
inline Bytes Movie(const Bytes& tags, int frameCount, int version = 10)
{
    Bytes body;
    Append(body, Rect(11000, 8000));
    U16(body, 12 << 8);
    U16(body, static_cast<uint32_t>(frameCount));
    Append(body, tags);
    Append(body, End());
    Bytes file = {'F', 'W', 'S', static_cast<uint8_t>(version)};
    U32(file, static_cast<uint32_t>(body.size() + 8));
    Append(file, body);
    return file;
}

}  // namespace moviefixture
