// The movies the stage movie asks of a drawing document: its texts recorded
// as small movies, its components' live-preview movies, its component
// libraries and the files beside it (the application's answers to the
// stage movie's data requests, LiveStageRequests.h).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "LiveStage/LiveStageRequests.h"
#include "playerengine/Geometry.h"

class CPicText;
class CSketchDoc;
class CStagePlayerManager;
class SketchDocStagePlayerManager;

// Records texts of the document as an uncompressed movie of version 10 at
// ten frames a second over `stage` (twips): a FileAttributes tag asking for
// script version 3, the texts' definitions (fonts embedded, each text
// defined as if its matrix were the identity) and one frame. Without
// `named` each text goes to depth 1 unnamed (one text); with it, text i to
// depth i under the instance name i. False (and `out` empty) when nothing
// was written: no text, a text without a character, or empty bounds.
bool RecordTextMovie(CSketchDoc& doc, const std::vector<CPicText*>& texts, const SRECT& stage, bool named,
                     std::vector<std::uint8_t>& out);

// The requests a drawing document answers. Texts and symbols are named by
// their stage identifiers (the live stage's memory manager knows only live
// objects); component libraries come from the configuration's component
// folders and the document's component file cache.
class SketchDocRequestSource : public StageRequestSource {
public:
    // Text movies are kept per text while the preference "CacheTextMiniSwfs"
    // of "ZuzorArod" is on (read here).
    SketchDocRequestSource(CSketchDoc& doc, CStagePlayerManager& manager);

    bool HasActiveView() override;
    CString DocumentPath() override;
    // The published movie's path when the publish settings name it
    // themselves, else the document's.
    CString RelativeBase() override;
    bool SymbolMovie(std::uint32_t id, std::vector<std::uint8_t>& out) override;
    bool TextMovie(std::uint64_t id, std::vector<std::uint8_t>& out) override;
    bool MultiTextMovie(const std::vector<std::uint64_t>& ids, std::vector<std::uint8_t>& out) override;
    std::vector<CString> ComponentFolders() override;
    bool InSwcCache(const CString& path) override;
    // Texts by identity number: the live text with that stage identifier.
    CPicText* TextFor(std::uint64_t id);
    // Views count as active while the player has one, or when a test says so.
    bool assumeActiveView = false;
    // Whether a text's movie, once recorded, is answered again while the
    // text stays as it was recorded (its characters, frame, style count
    // and undo stamps); how many recordings were made.
    bool cacheTextMovies = false;
    std::size_t textRecordings = 0;

private:
    struct CachedText {
        const CPicText* text = nullptr;
        std::u16string characters;
        SRECT frame{};
        std::size_t styles = 0;
        std::uint32_t stamps[2] = {0, 0};
        std::vector<std::uint8_t> movie;
    };
    static CachedText Signature(CPicText* text);
    static bool SameText(const CachedText& a, const CachedText& b);

    CSketchDoc& m_doc;
    CStagePlayerManager& m_manager;
    std::map<std::uint64_t, CachedText> m_textCache;
};

// Gives the document's live stage its request source.
void InstallStageRequests(SketchDocStagePlayerManager& manager, CSketchDoc& doc);
