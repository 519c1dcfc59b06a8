// What an HTML page can show of a published movie: its text (for search
// engines), the addresses its buttons open and its frame labels. The movie
// is stepped through off screen, frame by frame, the way a player shows it:
// the main timeline's display list in depth order, each top-level movie
// clip with its own display list, playing its frames in a loop from where
// it was placed. Nothing is drawn and no script runs.
//
// Movies come from outside: every count and length is checked against the
// bytes there are. A file that is no movie, or whose tags do not fit its
// bytes, gives no content. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "mivrel/String.h"

class CSwf;

namespace moviecontent {

// One tag: its code and its body.
struct Tag {
    int code = 0;
    const uint8_t* body = nullptr;
    uint32_t length = 0;
};

// The font information of a text's font: its name (as stored), its flags
// as a font information tag has them (bit 0 wide codes, 1 bold, 2 italic,
// 3 ANSI, 4 Shift-JIS, 5 small text) and its code table.
struct FontInfo {
    std::string name;
    uint8_t flags = 0;
    const uint8_t* codes = nullptr;
    uint32_t codesLength = 0;
};

struct Character {
    enum Kind { kOther, kButton, kStaticText, kEditText, kMovieClip, kFont };

    uint16_t id = 0;
    int code = 0;  // the defining tag
    Kind kind = kOther;
    // The definition after its id and bounds (a DefineButton2 after its id
    // and flags byte, a font after its id).
    const uint8_t* body = nullptr;
    uint32_t length = 0;
    // Fonts.
    int glyphCount = 0;
    bool wideOffsets = false;
    bool hasInfo = false;
    FontInfo info;
    // Movie clips: their own timeline.
    std::vector<Tag> timeline;
    int frameCount = 0;
};

// An object on the main timeline; a movie clip holds its own objects.
struct DisplayObject {
    const Character* character = nullptr;  // null for a character the movie does not define
    std::map<uint16_t, const Character*> children;  // by depth
    size_t next = 0;                                 // the clip's next tag
};

class Movie {
public:
    Movie();
    ~Movie();
    Movie(const Movie&) = delete;
    Movie& operator=(const Movie&) = delete;
    // What a movie holds stays where it is when the movie moves.
    Movie(Movie&&) noexcept;
    Movie& operator=(Movie&&) noexcept;

    // False for bytes that are no movie, or whose tags do not fit.
    bool Load(const uint8_t* bytes, size_t size);
    bool Loaded() const { return m_loaded; }
    int Version() const { return m_version; }
    // The frame count of the header.
    int FrameCount() const { return m_frameCount; }

    // Shows the frame (stepping on from the one shown, or from the start for
    // an earlier one); past the last frame of the timeline nothing changes.
    void DrawFrame(int frame);
    const std::map<uint16_t, DisplayObject>& DisplayList() const { return m_displayList; }
    const Character* FindCharacter(uint16_t id) const;
    // The main timeline's tags in file order.
    const std::vector<Tag>& MainTimeline() const { return m_main; }

    // Most depths a display list holds, and most characters a movie defines:
    // a movie beyond them is read up to them.
    static constexpr size_t kMaxDisplayObjects = 16384;

private:
    bool ReadTags(const uint8_t* data, uint32_t length, std::vector<Tag>& tags, bool nested);
    void Define(const Tag& tag);
    void AddFontInfo(const Tag& tag);
    // Runs one frame of tags on a display list; false at the timeline's end.
    template <class Place, class Remove>
    static bool RunFrame(const std::vector<Tag>& tags, size_t& next, Place place, Remove remove);
    void StepMain();
    void StepClip(DisplayObject& object);

    std::unique_ptr<CSwf> m_swf;
    bool m_loaded = false;
    int m_version = 0;
    int m_frameCount = 0;
    std::vector<Tag> m_main;
    std::map<uint16_t, std::unique_ptr<Character>> m_characters;
    std::map<uint16_t, DisplayObject> m_displayList;
    size_t m_mainNext = 0;
    int m_shown = -1;
};

// The movie's text: each frame's texts in display order, a text once
// unless it stands inside a movie clip, each followed by "\n" (at most
// kMaxMovieText characters).
CString ExtractText(Movie& movie);
// The text of one object: an edit text's initial text, a static text's
// glyphs through its fonts' code tables; "" for anything else.
CString ExtractTextFromObj(const Movie& movie, const Character* character);
// A link for each address the top-level buttons open.
CString ExtractURLs(Movie& movie);
// An anchor for each frame label of the main timeline.
CString ExtractBookmarks(const Movie& movie);

constexpr int kMaxMovieText = 4 * 1024 * 1024;

// Writes text safely between the quotes of an HTML attribute (and in
// element text): & < > and " as character references.
CString EscapeHtml(const CString& text);

}  // namespace moviecontent
