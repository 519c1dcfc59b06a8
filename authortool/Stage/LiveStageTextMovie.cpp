/*
 * Records a document's texts as small movies in memory and answers the stage movie's data requests
 * from the document. Requests name objects by stage identifier; the player's memory manager turns
 * an identifier back into a live object, and one that no longer resolves yields no movie. Single
 * texts and groups of texts both end in RecordTextMovie, the first through an optional cache,
 * while component previews are copied from movies the library items already hold. Movie requests
 * return false when there is nothing to send, so callers must check the result before using the
 * bytes.
 */
#include "Stage/LiveStageTextMovie.h"

#include <string>

#include "AppFramework/SketchDoc.h"
#include "Components/SmartClipMovie.h"
#include "Components/SwcCache.h"
#include "History/Undo.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicSwf.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/SwfPage.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/PicUpdate.h"
#include "ObjectStore/StageDisplayObject.h"
#include "Preferences/KSPreferences.h"
#include "Publish/PubFormatsProperties.h"
#include "SWFExport/MBUILDER.h"
#include "SWFExport/SRECORD.h"
#include "LiveStage/LiveStageDocument.h"
#include "LiveStage/LiveStageManager.h"
#include "Utility/ConfigurationFolders.h"
#include "mivrel/File.h"

namespace {

constexpr int kTextMovieVersion = 10;
constexpr int kTextMovieRate = 0xA0000;   // ten frames a second, 16.16
constexpr std::uint32_t kScriptVersion3 = 8;

// The text's matrix is the identity while it is defined: set on the field
// itself, so that the recording makes no undo step and redraws nothing.
class IdentityWhileDefined {
public:
    // The initializer list saves the matrix before the body overwrites it. The text must be
    // non-null and outlive this object, because the destructor writes the saved matrix back
    // through the same pointer, on an early exit or an exception too.
    explicit IdentityWhileDefined(CPicText* text) : m_text(text), m_saved(text->matrix)
    {
        m_text->matrix = MATRIX{fixed1, 0, 0, fixed1, 0, 0};
    }
    ~IdentityWhileDefined() { m_text->matrix = m_saved; }
    IdentityWhileDefined(const IdentityWhileDefined&) = delete;
    IdentityWhileDefined& operator=(const IdentityWhileDefined&) = delete;

private:
    CPicText* m_text;
    MATRIX m_saved;
};

} // namespace

// Clears `out` first, so each false return leaves it empty. Without `named` exactly one text is
// accepted, since unnamed texts go to depth 1 and a second would claim the same depth.
bool RecordTextMovie(CSketchDoc& doc, const std::vector<CPicText*>& texts, const SRECT& stage, bool named,
                     std::vector<std::uint8_t>& out)
{
    out.clear();
    if (texts.empty() || RectIsEmpty(&stage) || stage.xmax <= stage.xmin || stage.ymax <= stage.ymin ||
        (!named && texts.size() != 1))
        return false;
    // The recording is no edit: nothing of it goes into the history.
    UndoSuspended noUndo;
    CMemFile file;
    ScriptRecorder recorder;
    recorder.Attach(&file);
    recorder.Create(&stage, kTextMovieRate, kTextMovieVersion, kSwfCompressionNone);
    // The attributes tag goes in right after the header, ahead of any definition: a player reads
    // the script version from the first tag of the movie.
    recorder.StartTag(69, 0);
    recorder.PutDWord(kScriptVersion3);
    recorder.FinishTag();
    CMovieContext context(&doc);
    context.swfVersion = kTextMovieVersion;
    context.actionScriptVersion = 3;
    context.stageTextMode = true;   // fonts embedded, never imported
    context.recorder = &recorder;
    // The characters first, in order; texts without one are left out.
    std::vector<std::pair<CPicText*, MCharacter*>> characters;
    // Null entries are tolerated here. Finding the characters before defining any of them settles
    // the numbering used for depths and instance names below.
    for (CPicText* text : texts)
        if (text)
            if (MCharacter* c = context.FindCharacter(text, true, false, false))
                characters.emplace_back(text, c);
    bool placed = false;
    for (std::size_t i = 0; i < characters.size(); ++i) {
        int id = MCharacter::kNothing;
        {
            // The inner scope puts the text's own matrix back as soon as its definition is
            // written, so at most one text is altered at a time. The placement below passes no
            // matrix, so the text lands at the movie's origin.
            IdentityWhileDefined identity(characters[i].first);
            id = context.DefineCharacter(characters[i].second, false);
        }
        // Character identifiers are 16 bits wide in the movie, so one outside 1 to 65535 cannot be
        // placed. The text is skipped but its number stays used: if text 1 of three fails, the
        // others are still named 0 and 2.
        if (id == MCharacter::kNothing || id <= 0 || id > 0xFFFF)
            continue;
        const std::u16string name = named ? std::u16string(CString::FromUtf8(std::to_string(i)).Str()) : u"";
        const unsigned short depth = named ? static_cast<unsigned short>(i) : 1;
        recorder.PlaceObject2or3(depth, static_cast<unsigned short>(id), nullptr, nullptr, 0,
                                 named ? name.c_str() : nullptr, 0, 0, nullptr, 1, 0, nullptr, 0, true, false, nullptr,
                                 nullptr);
        placed = true;
    }
    recorder.ShowFrame();
    context.recorder = nullptr;
    // Close comes before the length and data are read, as the recorder is still writing to the
    // file until then. A movie without a placed text counts as failure even though it has a header
    // and a frame.
    recorder.Close();
    if (!placed || file.GetLength() == 0)
        return false;
    // The bytes are copied because the file's buffer goes away with this function.
    out.assign(file.GetData(), file.GetData() + file.GetLength());
    return true;
}

bool SketchDocRequestSource::HasActiveView()
{
    if (assumeActiveView)
        return true;
    CStagePlayer* player = m_manager.Player();
    return player && player->ActiveViewOf();
}

CString SketchDocRequestSource::DocumentPath()
{
    return m_doc.GetRootPathName();
}

// The publish settings are loaded afresh on each call, so a changed file name counts at once.
// Their name is used only when neither default-name flag is set and a name is present; it is
// checked again after completion, and an empty result falls back to the document's path.
CString SketchDocRequestSource::RelativeBase()
{
    CPubFormatsProperties formats;
    formats.Init(&m_doc);
    formats.Load();
    constexpr auto kSwf = CPubFormatsProperties::kSwf;
    if (formats.defaultNames || formats.defaultName[kSwf] || formats.fileName[kSwf].IsEmpty())
        return DocumentPath();
    formats.BuildCompleteFileNames();
    return formats.fileName[kSwf].IsEmpty() ? DocumentPath() : formats.fileName[kSwf];
}

// Null for identifier 0, for one above 0xFFFFFF, without a player, and for an object that is not a
// text. The type is tested before the cast, since identifiers are shared by all kinds of objects.
CPicText* SketchDocRequestSource::TextFor(std::uint64_t id)
{
    CStagePlayer* player = m_manager.Player();
    if (!player || id == 0 || id > 0xFFFFFF)
        return nullptr;
    CPicObj* object = player->GetMemoryManager().GetPicObjForStagePlayerID(static_cast<std::int64_t>(id));
    return object && object->IsPicText() ? static_cast<CPicText*>(object) : nullptr;
}

bool SketchDocRequestSource::SymbolMovie(std::uint32_t id, std::vector<std::uint8_t>& out)
{
    CStagePlayer* player = m_manager.Player();
    CPicObj* object = player ? player->GetMemoryManager().GetPicObjForStagePlayerID(id) : nullptr;
    CSmartClipMovie* movie = nullptr;
    if (object && object->IsPicSymbol()) {
        // An instance: its component definition's live preview.
        if (CDocumentPage* page = static_cast<CPicSymbol*>(object)->GetLibraryPage())
            movie = &page->GetPropertySymbol().m_livePreviewMovie;
    } else if (object && object->IsPicSwf()) {
        // An embedded movie: its definition's preview, else the one linked
        // from its component file.
        if (CSwfPage* item = static_cast<CPicSwf*>(object)->GetSwfPage())
            movie = item->m_livePreviewMovie.SwfExists() ? &item->m_livePreviewMovie
                                                          : &item->m_linkedLivePreviewMovie;
    }
    // Both branches may leave `movie` null, and an existing movie may still hold no bytes, so all
    // of it is tested once here before the copy.
    if (!movie || !movie->SwfExists() || !movie->GetSwfData() || movie->GetSwfLength() == 0)
        return false;
    out.assign(movie->GetSwfData(), movie->GetSwfData() + movie->GetSwfLength());
    return true;
}

bool SketchDocRequestSource::TextMovie(std::uint64_t id, std::vector<std::uint8_t>& out)
{
    CPicText* text = TextFor(id);
    if (!text)
        return false;
    CPicBounds bounds;
    {
        // Measured under the identity, like the recording itself, so the stage rectangle fits the
        // text in its own coordinates whatever its scale or rotation in the document.
        IdentityWhileDefined identity(text);
        text->GetBounds(&bounds);
    }
    const SRECT stage = bounds.m_rect;
    if (!cacheTextMovies) {
        ++textRecordings;
        return RecordTextMovie(m_doc, {text}, stage, false, out);
    }
    CachedText now = Signature(text);
    // A hit needs the same text object in the same state, as an identifier alone does not show an
    // edit. A failed recording is kept as an empty movie, so an unchanged text that failed answers
    // false without being recorded again.
    auto it = m_textCache.find(id);
    if (it != m_textCache.end() && SameText(it->second, now)) {
        out = it->second.movie;
        return !out.empty();
    }
    ++textRecordings;
    const bool made = RecordTextMovie(m_doc, {text}, stage, false, out);
    now.movie = made ? out : std::vector<std::uint8_t>{};
    // Texts that went leave their movies behind now and then.
    if (m_textCache.size() >= 256)
        std::erase_if(m_textCache, [this](const auto& entry) { return TextFor(entry.first) != entry.second.text; });
    // Replaces an outdated entry of the same identifier. The sweep above drops only texts that are
    // gone, so the map grows past 256 when that many live texts are in use.
    m_textCache[id] = std::move(now);
    return made;
}

// The preference is read once, at construction; a later change to it does not reach an existing
// source.
SketchDocRequestSource::SketchDocRequestSource(CSketchDoc& doc, CStagePlayerManager& manager)
    : cacheTextMovies(kestoprocore::KSPreferences::GetProfileBool(u"ZuzorArod", u"CacheTextMiniSwfs", false)),
      m_doc(doc), m_manager(manager)
{
}

// Leaves `movie` empty for the caller to fill. Styles count only by number, so a restyling that
// keeps the number shows only through the undo stamps. The matrix is left out because the
// recording ignores it.
SketchDocRequestSource::CachedText SketchDocRequestSource::Signature(CPicText* text)
{
    CachedText out;
    out.text = text;
    CString characters;
    text->GetText(characters, false, 0);
    out.characters = characters.Str();
    out.frame = text->frameRect;
    out.styles = text->styles.size();
    out.stamps[0] = text->undoStamp;
    out.stamps[1] = text->textUndoStamp;
    return out;
}

bool SketchDocRequestSource::SameText(const CachedText& a, const CachedText& b)
{
    return a.text == b.text && a.characters == b.characters && a.frame.xmin == b.frame.xmin &&
           a.frame.xmax == b.frame.xmax && a.frame.ymin == b.frame.ymin && a.frame.ymax == b.frame.ymax &&
           a.styles == b.styles && a.stamps[0] == b.stamps[0] && a.stamps[1] == b.stamps[1];
}

// Identifiers that resolve to no text are dropped. These movies span the paper bounds and bypass
// the cache and the recording count.
bool SketchDocRequestSource::MultiTextMovie(const std::vector<std::uint64_t>& ids, std::vector<std::uint8_t>& out)
{
    std::vector<CPicText*> texts;
    for (std::uint64_t id : ids)
        if (CPicText* text = TextFor(id))
            texts.push_back(text);
    return RecordTextMovie(m_doc, texts, m_doc.PaperBounds(), true, out);
}

std::vector<CString> SketchDocRequestSource::ComponentFolders()
{
    constexpr const char* kComponents = "$$$/private/IDS_COMPONENTS_DIR=Components";
    std::vector<CString> folders;
    for (auto kind : {SketchUtilities::kAppConfig, SketchUtilities::kUserConfig, SketchUtilities::kLocalData}) {
        const CString folder = SketchUtilities::GetConfigurationPath(kComponents, false, kind);
        if (!folder.IsEmpty())
            folders.push_back(folder);
    }
    return folders;
}

bool SketchDocRequestSource::InSwcCache(const CString& path)
{
    CSwcCache* cache = m_doc.GetSwcCacheIfAny();
    return cache && cache->GetSwcForPath(path, false) != nullptr;
}

void InstallStageRequests(SketchDocStagePlayerManager& manager, CSketchDoc& doc)
{
    // The manager owns the source and the player gets a bare pointer, so the two steps belong
    // together: replacing the source may destroy the one the player still points to. The source
    // keeps references to the document and the manager, which must both outlive it.
    manager.requestSource = std::make_shared<SketchDocRequestSource>(doc, manager);
    if (CStagePlayer* player = manager.Player())
        player->Requests().SetSource(manager.requestSource.get());
}
