/*
 * Takes the text, button links and frame labels out of an SWF movie without drawing it. Load
 * splits the unpacked data into tags and registers the definitions by id; DrawFrame then replays
 * the place and remove tags so that the display list holds what a given frame shows. ExtractText
 * and ExtractURLs step through the frames and read the characters they meet, which changes the
 * movie's playing state, while ExtractBookmarks only walks the main timeline's tags. Tags and
 * characters point into the data held by m_swf and are valid only as long as it is.
 */
#include "Publish/MovieContent.h"

#include <algorithm>
#include <set>

#include "ObjectStore/PicText.h"
#include "ObjectStore/TextStyle.h"
#include "SwfReader/SwfMovie.h"
#include "SwfReader/SwfParser.h"
#include "SwfReader/SwfReader.h"

namespace moviecontent {

namespace {

// Tag codes of the SWF format; the last constant of the group, kGetURL, is an action code instead.
constexpr int kEnd = 0;
constexpr int kShowFrame = 1;
constexpr int kPlaceObject = 4;
constexpr int kRemoveObject = 5;
constexpr int kDefineButton = 7;
constexpr int kDefineFont = 10;
constexpr int kDefineText = 11;
constexpr int kDefineFontInfo = 13;
constexpr int kPlaceObject2 = 26;
constexpr int kRemoveObject2 = 28;
constexpr int kDefineText2 = 33;
constexpr int kDefineButton2 = 34;
constexpr int kDefineEditText = 37;
constexpr int kDefineSprite = 39;
constexpr int kFrameLabel = 43;
constexpr int kDefineFont2 = 48;
constexpr int kDefineFontInfo2 = 62;
constexpr int kPlaceObject3 = 70;
constexpr int kDefineFont3 = 75;
constexpr uint8_t kGetURL = 0x83;
// Glyphs go into a text object in runs of at most this many.
constexpr int kGlyphRun = 126;

uint16_t Word(const uint8_t* p)
{
    // Low byte first, as SWF stores numbers: the bytes 0x34 0x12 give 0x1234. The caller must have
    // checked that two bytes are there.
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t DWord(const uint8_t* p)
{
    // Each byte is widened before the shift, since a byte promoted to int and shifted by 24 could
    // reach the sign bit.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// A parser over a body; the parser reads only.
CSwfParser Parser(const uint8_t* body, uint32_t length)
{
    return CSwfParser(const_cast<unsigned char*>(body), length);
}

CString FromUtf8(const char* text, size_t length)
{
    return CString::FromUtf8(std::string_view(text, length));
}

// The zero-terminated string at the start of `length` bytes; "" when it
// does not end inside them.
CString StringAt(const uint8_t* bytes, uint32_t length)
{
    const uint8_t* end = std::find(bytes, bytes + length, uint8_t(0));
    if (end == bytes + length)
        return CString();
    return FromUtf8(reinterpret_cast<const char*>(bytes), static_cast<size_t>(end - bytes));
}

// A place tag's depth, whether it names a character (and which) and
// whether it moves the object there.
struct Placement {
    uint16_t depth = 0;
    bool hasCharacter = false;
    uint16_t id = 0;
    // Stays false for the oldest place tag, which therefore cannot replace an object at a depth
    // already taken.
    bool move = false;
};

bool ReadPlacement(const Tag& tag, Placement& out)
{
    CSwfParser p = Parser(tag.body, tag.length);
    if (tag.code == kPlaceObject) {
        // This tag gives the character before the depth and has no flags; the two newer ones give
        // the depth first and the character only when a flag says so.
        out.id = p.GetWord();
        out.depth = p.GetWord();
        out.hasCharacter = true;
    } else if (tag.code == kPlaceObject2) {
        const uint8_t flags = p.GetByte();
        out.depth = p.GetWord();
        out.move = flags & 0x01;
        out.hasCharacter = flags & 0x02;
        if (out.hasCharacter)
            out.id = p.GetWord();
    } else {
        const uint8_t flags = p.GetByte();
        const uint8_t flags2 = p.GetByte();
        out.depth = p.GetWord();
        out.move = flags & 0x01;
        out.hasCharacter = flags & 0x02;
        // A class name stands between the depth and the character id, so it has to be read past
        // for the id to be found.
        if ((flags2 & 0x08) || ((flags2 & 0x10) && out.hasCharacter))
            p.GetString(nullptr);
        if (out.hasCharacter)
            out.id = p.GetWord();
    }
    // One check after all the reads is enough: a tag that is too short is reported as unreadable
    // and RunFrame passes over it.
    return !p.Overrun();
}

}  // namespace

Movie::Movie() = default;
Movie::~Movie() = default;
Movie::Movie(Movie&&) noexcept = default;
Movie& Movie::operator=(Movie&&) noexcept = default;

bool Movie::Load(const uint8_t* bytes, size_t size)
{
    // Everything that points into the old data is cleared before m_swf is replaced. The flag is
    // set again only at the very end, so a failed load leaves a movie that DrawFrame ignores.
    m_loaded = false;
    m_main.clear();
    m_characters.clear();
    m_displayList.clear();
    m_mainNext = 0;
    m_shown = -1;
    CSwfReader reader;
    m_swf = reader.Read(bytes, size, false);
    // The first 8 bytes are the file header, which the parser skips below; without more there is
    // no frame rectangle to read.
    if (!m_swf || m_swf->m_data.size() <= 8)
        return false;
    m_version = bytes[3];
    m_frameCount = m_swf->m_frameCount;
    uint8_t* data = m_swf->m_data.data();
    const uint32_t length = static_cast<uint32_t>(m_swf->m_data.size());
    CSwfParser header(data, length);
    header.SetPos(8);
    header.GetRect();
    header.GetWord();  // frame rate
    header.GetWord();  // frame count
    if (header.Overrun())
        return false;
    const uint32_t first = header.GetPos();
    // Damage on the main timeline fails the whole load, unlike damage within a clip.
    if (!ReadTags(data + first, length - first, m_main, false))
        return false;
    m_loaded = true;
    return true;
}

bool Movie::ReadTags(const uint8_t* data, uint32_t length, std::vector<Tag>& tags, bool nested)
{
    uint32_t position = 0;
    // `position` never passes `length`, because each length is compared with what remains before
    // it is added. The unsigned subtraction therefore cannot wrap, and a huge tag length cannot
    // overflow a sum.
    while (length - position >= 2) {
        const uint16_t word = Word(data + position);
        position += 2;
        Tag tag;
        // The upper 10 bits are the code and the lower 6 the length: 0x0686 is code 26 with 6
        // bytes. A length of 63, as in 0x09FF (code 39), says that the real length follows in four
        // bytes.
        tag.code = word >> 6;
        uint32_t tagLength = word & 0x3F;
        if (tagLength == 0x3F) {
            if (length - position < 4)
                return false;
            tagLength = DWord(data + position);
            position += 4;
        }
        if (tagLength > length - position)
            return false;  // the tag claims more bytes than there are
        tag.body = data + position;
        tag.length = tagLength;
        position += tagLength;
        tags.push_back(tag);
        // Definitions count on the main timeline only. This also bounds the recursion: Define
        // calls ReadTags for a clip, and that nested call defines nothing further.
        if (!nested)
            Define(tag);
        // The end tag has been stored by now, and RunFrame relies on meeting it; bytes behind it
        // are ignored.
        if (tag.code == kEnd)
            break;
    }
    return true;
}

const Character* Movie::FindCharacter(uint16_t id) const
{
    auto it = m_characters.find(id);
    return it == m_characters.end() ? nullptr : it->second.get();
}

void Movie::Define(const Tag& tag)
{
    // Font information adds to a font defined earlier and has no character of its own.
    if (tag.code == kDefineFontInfo || tag.code == kDefineFontInfo2) {
        AddFontInfo(tag);
        return;
    }
    Character::Kind kind = Character::kOther;
    switch (tag.code) {
    case kDefineButton:
    case kDefineButton2:
        kind = Character::kButton;
        break;
    case kDefineText:
    case kDefineText2:
        kind = Character::kStaticText;
        break;
    case kDefineEditText:
        kind = Character::kEditText;
        break;
    case kDefineSprite:
        kind = Character::kMovieClip;
        break;
    case kDefineFont:
    case kDefineFont2:
    case kDefineFont3:
        kind = Character::kFont;
        break;
    // Registered although nothing is read from them, so that their ids are taken and a look-up can
    // tell "not a font" from "not defined".
    case 2: case 6: case 14: case 20: case 21: case 22: case 32: case 35: case 36: case 46: case 60: case 83:
    case 84: case 87: case 90:
        break;  // shapes, bitmaps, sounds, morphs, video, binary data: nothing the page shows
    default:
        return;
    }
    if (tag.length < 2 || m_characters.size() >= 65536)
        return;
    auto character = std::make_unique<Character>();
    character->id = Word(tag.body);
    character->code = tag.code;
    character->kind = kind;
    // A definition that turns out too short further down is not registered, so a later one with
    // the same id can still take its place.
    if (m_characters.count(character->id))
        return;  // the first definition of an id counts
    // Skips the id and whatever stands before the part the readers want: the bounds of a text or
    // the flag byte of a newer button. `body` then starts at a text's matrix, a field's flags or a
    // button's action offset.
    CSwfParser p = Parser(tag.body, tag.length);
    p.SetPos(2);
    if (kind == Character::kStaticText || kind == Character::kEditText)
        p.GetRect();
    else if (tag.code == kDefineButton2)
        p.GetByte();
    if (p.Overrun())
        return;
    character->body = tag.body + p.GetPos();
    character->length = tag.length - p.GetPos();
    const uint8_t* body = character->body;
    const uint32_t length = character->length;
    if (tag.code == kDefineSprite) {
        if (length < 2)
            return;
        character->frameCount = Word(body);
        // A damaged clip keeps the tags read before the damage.
        ReadTags(body + 2, length - 2, character->timeline, true);
    } else if (tag.code == kDefineFont) {
        // This font tag states no glyph count. Its table of two-byte offsets is followed by the
        // shapes, so the first offset is also the table's size: 20 means 10 glyphs.
        character->glyphCount = length >= 2 ? Word(body) / 2 : 0;
    } else if (tag.code == kDefineFont2 || tag.code == kDefineFont3) {
        CSwfParser f = Parser(body, length);
        const uint8_t flags = f.GetByte();
        f.GetByte();  // language
        const uint8_t nameLength = f.GetByte();
        const uint32_t nameStart = f.GetPos();
        f.Skip(nameLength);
        character->glyphCount = f.GetWord();
        character->wideOffsets = flags & 0x08;
        const uint32_t offsets = f.GetPos();
        if (!f.Overrun()) {
            const uint32_t entry = character->wideOffsets ? 4 : 2;
            // The offset of the code table stands right behind the glyph offsets. With narrow
            // entries, 3 glyphs and `offsets` at 12 it is read at 12 + 3 * 2 = 18, in 64 bits so
            // that the sum cannot wrap.
            const uint64_t codeOffsetAt = offsets + uint64_t(character->glyphCount) * entry;
            if (codeOffsetAt + entry <= length) {
                const uint32_t codeOffset =
                    character->wideOffsets ? DWord(body + codeOffsetAt) : Word(body + codeOffsetAt);
                // The code offset counts from the start of the offset table, not of the body. When
                // it points outside, the code table stays unset, but the name and the flags are
                // still kept.
                if (uint64_t(offsets) + codeOffset <= length) {
                    character->info.codes = body + offsets + codeOffset;
                    character->info.codesLength = length - offsets - codeOffset;
                }
            }
            character->info.name.assign(reinterpret_cast<const char*>(body + nameStart), nameLength);
            // As a font information tag has them.
            auto bit = [flags](int from, int to) { return ((flags >> from) & 1) << to; };
            // Moves each flag to the bit StaticText tests, so that it need not know which tag the
            // font came from. Wide codes and bold, 0x05 here, become 0x03: bit 2 goes to bit 0 and
            // bit 0 to bit 1.
            character->info.flags = static_cast<uint8_t>(bit(2, 0) | bit(0, 1) | bit(1, 2) | bit(4, 3) | bit(6, 4) |
                                                         bit(5, 5));
            character->hasInfo = true;
        }
    }
    m_characters.emplace(character->id, std::move(character));
}

void Movie::AddFontInfo(const Tag& tag)
{
    if (tag.length < 2)
        return;
    auto it = m_characters.find(Word(tag.body));
    // The font has to come before its information in the file. Newer fonts carry their own, and
    // for an older one the first information tag counts.
    if (it == m_characters.end() || it->second->code != kDefineFont || it->second->hasInfo)
        return;
    Character& font = *it->second;
    CSwfParser p = Parser(tag.body, tag.length);
    p.SetPos(2);
    const uint8_t nameLength = p.GetByte();
    const uint32_t nameStart = p.GetPos();
    p.Skip(nameLength);
    const uint8_t flags = p.GetByte();
    if (tag.code == kDefineFontInfo2)
        p.GetByte();  // language
    // Checked before anything is stored, so a tag that is too short leaves the font without
    // information instead of half filled.
    if (p.Overrun())
        return;
    font.info.name.assign(reinterpret_cast<const char*>(tag.body + nameStart), nameLength);
    font.info.flags = flags;
    // The code table has no length of its own and runs to the end of the tag.
    font.info.codes = tag.body + p.GetPos();
    font.info.codesLength = tag.length - p.GetPos();
    font.hasInfo = true;
}

template <class Place, class Remove>
bool Movie::RunFrame(const std::vector<Tag>& tags, size_t& next, Place place, Remove remove)
{
    // Plays one frame: runs the tags from `next` up to and including the next show tag and leaves
    // `next` behind it for the following call. False means that no frame was left and neither
    // callback ran; a lone end tag counts as the end, not as an empty frame.
    if (next < tags.size() && tags[next].code == kEnd)
        next = tags.size();
    if (next >= tags.size())
        return false;
    while (next < tags.size()) {
        const Tag& tag = tags[next++];
        switch (tag.code) {
        case kEnd:
            // Tags ahead of the end tag without a show tag still make up a last frame, so this
            // answers true; the next call answers false.
            next = tags.size();
            return true;
        case kShowFrame:
            return true;
        case kPlaceObject:
        case kPlaceObject2:
        case kPlaceObject3: {
            Placement placement;
            if (ReadPlacement(tag, placement))
                place(placement);
            break;
        }
        case kRemoveObject:
            // The older remove tag gives the character id first, so the depth is its second word.
            if (tag.length >= 4)
                remove(Word(tag.body + 2));
            break;
        case kRemoveObject2:
            if (tag.length >= 2)
                remove(Word(tag.body));
            break;
        default:
            break;
        }
    }
    return true;
}

void Movie::StepClip(DisplayObject& object)
{
    const Character* clip = object.character;
    if (!clip || clip->kind != Character::kMovieClip)
        return;
    // Plays one frame of a clip into `object.children`. The children are kept as plain characters
    // without a state of their own, so a clip inside a clip is not played.
    auto place = [&](const Placement& p) {
        auto it = object.children.find(p.depth);
        const bool taken = it != object.children.end();
        // A tag without a character only changes an object already there, which does not matter
        // for text or links. A taken depth gets a new character only when the tag is marked as a
        // move.
        if (!p.hasCharacter || (taken && !p.move))
            return;
        // The limit applies to new depths only; replacing a child does not make the map grow.
        if (!taken && object.children.size() >= kMaxDisplayObjects)
            return;
        object.children[p.depth] = FindCharacter(p.id);
    };
    auto remove = [&](uint16_t depth) { object.children.erase(depth); };
    if (RunFrame(clip->timeline, object.next, place, remove))
        return;
    // Past its last frame a clip of several frames starts again.
    if (clip->frameCount <= 1 || clip->timeline.empty())
        return;
    object.children.clear();
    object.next = 0;
    RunFrame(clip->timeline, object.next, place, remove);
}

void Movie::StepMain()
{
    // Clips already shown advance first. One placed by this frame's tags plays its first frame in
    // `place` below, so in the other order it would advance twice.
    for (auto& [depth, object] : m_displayList)
        StepClip(object);
    auto place = [&](const Placement& p) {
        auto it = m_displayList.find(p.depth);
        const bool taken = it != m_displayList.end();
        if (!p.hasCharacter || (taken && !p.move))
            return;
        if (!taken && m_displayList.size() >= kMaxDisplayObjects)
            return;
        DisplayObject& object = m_displayList[p.depth];
        // Starts from a fresh object, so that a replaced clip leaves neither its children nor its
        // position in the timeline behind.
        object = DisplayObject();
        object.character = FindCharacter(p.id);
        StepClip(object);
    };
    auto remove = [&](uint16_t depth) { m_displayList.erase(depth); };
    RunFrame(m_main, m_mainNext, place, remove);
}

void Movie::DrawFrame(int frame)
{
    if (!m_loaded)
        return;
    // The display list results from all the tags so far and cannot be undone step by step. Going
    // from frame 4 back to frame 2 therefore clears it and plays frames 0, 1 and 2 again.
    if (frame < m_shown) {
        m_displayList.clear();
        m_mainNext = 0;
        m_shown = -1;
    }
    while (m_shown < frame) {
        if (m_mainNext >= m_main.size() || m_main[m_mainNext].code == kEnd) {
            // Ends the loop at once, so a frame count far above the number of real frames costs no
            // steps here. Clips stand still from then on too.
            m_shown = frame;  // the timeline has ended: the last frame stays
            break;
        }
        StepMain();
        ++m_shown;
    }
}

// ---------------------------------------------------------------------------
// Text

namespace {

CString EditText(const Character& character)
{
    // The text comes last, behind fields whose presence the two flag bytes tell. Each one present
    // must be skipped at its exact size and in this order, or the strings are read from the wrong
    // place.
    CSwfParser p = Parser(character.body, character.length);
    const uint8_t flags = p.GetByte();
    const uint8_t flags2 = p.GetByte();
    if (!(flags & 0x80))
        return CString();
    if (flags & 0x01) {
        p.Skip(4);  // font and height
    } else if (flags2 & 0x80) {
        p.GetString(nullptr);  // font class
        p.Skip(2);
    }
    if (flags & 0x04)
        p.Skip(4);
    if (flags & 0x02)
        p.Skip(2);
    // The layout block: one byte of alignment and four two-byte measures.
    if (flags2 & 0x20)
        p.Skip(9);
    p.GetString(nullptr);  // the variable
    uint32_t length = 0;
    const char* text = p.GetString(&length);
    if (!text || p.Overrun())
        return CString();
    return FromUtf8(text, length);
}

// The printable text of one run of codes, through a text object of the
// style.
CString PrintableRun(const std::vector<char16_t>& codes, const CTextStyle& style)
{
    // A new text object for each run, so nothing carries over from one run to the next.
    CPicText text(0);
    const int index = text.FindStyle(&style);
    text.InsertValidWideChars(codes.data(), static_cast<int>(codes.size()), index);
    CString printable;
    text.GetPrintableText(printable, false, false);
    return printable;
}

CString StaticText(const Movie& movie, const Character& character)
{
    CSwfParser p = Parser(character.body, character.length);
    MATRIX matrix;
    p.GetMatrix(&matrix);
    const int glyphBits = p.GetByte();
    const int advanceBits = p.GetByte();
    // An index or advance is read into 32 bits, so wider fields are refused before the first
    // record.
    if (p.Overrun() || glyphBits > 32 || advanceBits > 32)
        return CString();
    CString objectText;
    CTextStyle style;
    // The font and the style live outside the loop because a record without the font flag goes on
    // with those of the record before.
    const Character* font = nullptr;
    bool wideCodes = false;
    std::vector<char16_t> run;
    for (;;) {
        const uint8_t flags = p.GetByte();
        if (p.Overrun() || flags == 0)
            break;
        if (flags & 0x08) {
            font = movie.FindCharacter(p.GetWord());
            // With an undefined font or one without a code table the glyphs cannot be turned into
            // characters, so the text collected so far is the answer. An id that belongs to
            // something other than a font gives "" instead.
            if (!font || (font->kind == Character::kFont && !font->hasInfo))
                return objectText;
            if (font->kind != Character::kFont)
                return CString();
            const FontInfo& info = font->info;
            if (movie.Version() >= 6) {
                style.StyleSetFont(CString::FromUtf8(info.name));
            } else {
                style.charSet = (info.flags >> 4) == 2 ? 128 : 0;
            }
            style.bold = (info.flags >> 1) & 1;
            style.italic = (info.flags >> 2) & 1;
            wideCodes = info.flags & 1;
        }
        if (flags & 0x04) {
            style.color.rgb.red = p.GetByte();
            style.color.rgb.green = p.GetByte();
            style.color.rgb.blue = p.GetByte();
            // Only the newer text tag stores an alpha byte; reading one for the older tag would
            // shift all that follows.
            style.color.rgb.alpha = character.code == kDefineText2 ? p.GetByte() : 0xFF;
        }
        if (flags & 0x01)
            p.Skip(2);
        if (flags & 0x02)
            p.Skip(2);
        // The size depends on the font flag but stands behind the colour and the two offsets, so
        // it cannot be read together with the font id.
        if (flags & 0x08)
            style.size = p.GetWord();
        const int glyphs = p.GetByte();
        if (p.Overrun())
            break;
        if (glyphs > 0 && !font)
            return CString();  // glyphs of no font
        // The glyph entries are packed bits, so the bit reader is started anew for each record.
        p.InitBits();
        run.clear();
        for (int i = 0; i < glyphs; ++i) {
            const uint32_t index = p.GetBits(glyphBits);
            // The advance is not used but has to be read to reach the next index.
            p.GetSBits(advanceBits);
            if (p.Overrun())
                return objectText;
            // Stays 0 for an index beyond the glyphs or the code table, so each glyph still fills
            // one place in the run. A wide table takes two bytes per glyph: index 5 reads bytes 10
            // and 11 and needs a table of at least 12.
            char16_t code = 0;
            const FontInfo& info = font->info;
            if (index < static_cast<uint32_t>(font->glyphCount)) {
                if (wideCodes && (uint64_t(index) + 1) * 2 <= info.codesLength)
                    code = static_cast<char16_t>(Word(info.codes + index * 2));
                else if (!wideCodes && index < info.codesLength)
                    code = info.codes[index];
            }
            run.push_back(code);
            // Flushes a full run and the rest at the end of the record: 200 glyphs go out as 126
            // and 74.
            if (run.size() == kGlyphRun || i + 1 == glyphs) {
                objectText += PrintableRun(run, style);
                run.clear();
            }
        }
    }
    return objectText;
}

}  // namespace

CString ExtractTextFromObj(const Movie& movie, const Character* character)
{
    if (!character)
        return CString();
    if (character->kind == Character::kEditText)
        return EditText(*character);
    if (character->kind == Character::kStaticText)
        return StaticText(movie, *character);
    return CString();
}

CString ExtractText(Movie& movie)
{
    CString result;
    std::map<const Character*, CString> texts;
    // Texts already in the result stay there: they are looked for once.
    std::set<const Character*> present;
    // Decodes each character once, however many frames show it. Map entries do not move when
    // others are added, so the returned reference stays valid.
    auto textOf = [&](const Character* character) -> const CString& {
        auto it = texts.find(character);
        if (it == texts.end())
            it = texts.emplace(character, ExtractTextFromObj(movie, character)).first;
        return it->second;
    };
    auto append = [&](const CString& text) {
        // Counts the line break as well. A text that does not fit is left out whole and ends the
        // extraction, so no text is cut in the middle.
        if (result.GetLength() + text.GetLength() + 1 > kMaxMovieText)
            return false;
        result += text;
        result += u'\n';
        return true;
    };
    for (int frame = 0; frame < movie.FrameCount(); ++frame) {
        movie.DrawFrame(frame);
        for (const auto& [depth, object] : movie.DisplayList()) {
            const Character* character = object.character;
            if (!character)
                continue;
            if (character->kind == Character::kStaticText || character->kind == Character::kEditText) {
                if (present.count(character))
                    continue;
                const CString& text = textOf(character);
                // A text that is already part of the result is not added again, so "Home" is
                // passed over once "Homepage" is there. The character is marked as present either
                // way and not searched for in later frames.
                if (!text.IsEmpty() && (result.IsEmpty() || result.Find(text.GetString()) < 0) && !append(text))
                    return result;
                present.insert(character);
            } else if (character->kind == Character::kMovieClip) {
                // Texts inside a clip are added for each frame that shows them, without the search
                // above; kMaxMovieText bounds the growth.
                for (const auto& [childDepth, child] : object.children) {
                    if (!child)
                        continue;
                    const CString& text = textOf(child);
                    if (!text.IsEmpty() && !append(text))
                        return result;
                }
            }
        }
    }
    return result;
}

// ---------------------------------------------------------------------------
// Links and labels

CString EscapeHtml(const CString& text)
{
    CString out;
    // Each character is looked at once, so the ampersand that begins an escape is not escaped
    // itself.
    for (char16_t c : text.Str()) {
        switch (c) {
        case u'&':
            out += u"&amp;";
            break;
        case u'<':
            out += u"&lt;";
            break;
        case u'>':
            out += u"&gt;";
            break;
        case u'"':
            out += u"&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

namespace {

// The address of a GetURL action's data: its first string.
CString ActionAddress(const uint8_t* data, uint32_t length)
{
    return StringAt(data, length);
}

// The addresses of a DefineButton2: the first action of each condition
// record; an end action there ends the button.
std::vector<CString> Button2Addresses(const Character& button)
{
    std::vector<CString> addresses;
    const uint8_t* body = button.body;
    const uint32_t length = button.length;
    if (length < 2)
        return addresses;
    // The offset counts from its own first byte, which is where `body` starts. Zero means that the
    // button has no actions.
    uint32_t position = Word(body);
    if (position == 0)
        return addresses;
    // A record is its size, its conditions and then its actions. With a record at 20 and a size of
    // 30 the next one is at 50.
    while (uint64_t(position) + 4 <= length) {
        const uint16_t size = Word(body + position);
        const uint16_t conditions = Word(body + position + 2);
        const uint32_t action = position + 4;
        if (conditions != 0 && action < length) {
            const uint8_t code = body[action];
            if (code == 0)
                break;
            if (code == kGetURL && uint64_t(action) + 3 <= length) {
                // The length the action states is cut to the bytes left in the button. The test
                // above guarantees that the subtraction does not wrap.
                const uint32_t dataLength = std::min<uint32_t>(Word(body + action + 1), length - action - 3);
                addresses.push_back(ActionAddress(body + action + 3, dataLength));
            }
        }
        // Size zero marks the last record; without this exit the loop would stay on it forever.
        if (size == 0)
            break;
        position += size;
    }
    return addresses;
}

// The addresses of a DefineButton: every GetURL action.
std::vector<CString> ButtonAddresses(const Character& button)
{
    std::vector<CString> addresses;
    CSwfParser p = Parser(button.body, button.length);
    // Walks the button's shape records only to find where they end, because the actions follow
    // without an offset pointing to them. Their matrices vary in size, so each one has to be
    // parsed.
    for (;;) {
        const uint8_t flags = p.GetByte();
        if (p.Overrun())
            return addresses;
        if (flags == 0)
            break;
        p.Skip(4);  // character and depth
        MATRIX matrix;
        p.GetMatrix(&matrix);
    }
    for (;;) {
        const uint8_t code = p.GetByte();
        if (p.Overrun() || code == 0)
            break;
        // Action codes below 0x80 carry no data; the others are followed by a two-byte length and
        // that many bytes.
        if (code < 0x80)
            continue;
        const uint32_t dataLength = std::min(static_cast<uint32_t>(p.GetWord()), p.Remaining());
        if (p.Overrun())
            break;
        if (code == kGetURL)
            addresses.push_back(ActionAddress(button.body + p.GetPos(), dataLength));
        p.Skip(dataLength);
    }
    return addresses;
}

}  // namespace

CString ExtractURLs(Movie& movie)
{
    CString result;
    std::set<const Character*> done;
    for (int frame = 0; frame < movie.FrameCount(); ++frame) {
        movie.DrawFrame(frame);
        for (const auto& [depth, object] : movie.DisplayList()) {
            const Character* button = object.character;
            // Looks only at buttons that stand directly on the main timeline, each of them once,
            // in the first frame that shows it.
            if (!button || button->kind != Character::kButton || !done.insert(button).second)
                continue;
            const bool second = button->code == kDefineButton2;
            for (const CString& address : second ? Button2Addresses(*button) : ButtonAddresses(*button)) {
                const CString escaped = EscapeHtml(address);
                // The length is tested before a link is added, so the result can pass the limit by
                // one link.
                if (result.Find(escaped.GetString()) >= 0 || result.GetLength() > kMaxMovieText)
                    continue;
                if (second)
                    result += u"<a href=\"" + escaped + u"\"></a>\n";
                else
                    result += u"<a href=" + escaped + u"></a> ";
            }
        }
    }
    return result;
}

CString ExtractBookmarks(const Movie& movie)
{
    CString result;
    // A failed load can leave tags from before the damage in the main timeline; they are not used.
    if (!movie.Loaded())
        return result;
    for (const Tag& tag : movie.MainTimeline()) {
        if (tag.code != kFrameLabel)
            continue;
        const CString label = StringAt(tag.body, tag.length);
        if (label.IsEmpty())
            continue;
        // The search below includes the tag's start and the closing quote, so only an equal label
        // counts as a duplicate: "part" is still added after "part2".
        const CString anchor = u"<a name=\"" + EscapeHtml(label) + u"\">";
        if (result.Find(anchor.GetString()) < 0 && result.GetLength() <= kMaxMovieText)
            result += anchor + u"</a>\n";
    }
    return result;
}

}  // namespace moviecontent
