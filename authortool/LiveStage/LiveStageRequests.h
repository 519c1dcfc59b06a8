// The data requests of the stage movie: URLs of a private form that the
// player library passes to the live stage when the stage movie needs content
// only the application can make (a component's live-preview movie, a text
// rendered as a small movie, a component library, a file next to the
// document). The URL grammar, what each kind answers, and how the bytes go
// back: at once through the byte path, or written to a stream.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "mivrel/String.h"
#include "playerengine/QXAbi.h"

// The kinds of request.
enum class StageRequestKind : int {
    kNone = 0,
    kSymbol = 1,
    kText = 2,
    kScriptLibrary = 3,
    kMultiText = 4,
    kRelativePath = 5,
};

// One request as parsed.
struct StageUrlRequest {
    CString path;            // relative kind: the path relative to the stage movie
    std::string data;        // the text after the scheme's colon
    StageRequestKind type = StageRequestKind::kNone;
    std::uint32_t symbolId = 0;
};

// What parsing needs to know of the place the stage movie plays in.
struct StageRequestPlace {
    bool documentHasPath = false;   // the active view's document was saved to a file
    CString movieURL;               // the stage movie's own URL
    CString movieFolder;            // the folder holding the stage movie, ending in "/"
};

// Parses a URL (the scheme's letters in any case, at most ten characters
// looked at for its colon): "symbol:N", "text:N", "asobj:PATH",
// "multitext:N+N+...", or a URL relative to the stage movie that names no
// file beside it. True when the request is one the application answers.
bool ParseRequestURL(const char* url, StageUrlRequest& out, const StageRequestPlace& place);

// The identity numbers of a multiple-text payload, in order, up to the
// first 0 or the first part that is no number.
std::vector<std::uint64_t> MultiTextIds(const std::string& payload);

// The largest file a relative request reads, and the largest component file
// a library request opens (its library entry is read up to 64 MiB).
inline constexpr std::uint64_t kMaxStageRequestFileBytes = std::uint64_t(64) << 20;
inline constexpr std::uint64_t kMaxStageLibraryFileBytes = std::uint64_t(256) << 20;

// Reads the whole regular file at `path` when it lies under one of the
// folders (symbolic links resolved for both) and holds at most `maxBytes`
// bytes. Folders, devices, links that lead out and larger files are refused
// without reading them; false (and `out` empty) then.
bool ReadFileUnderFolders(const CString& path, const std::vector<CString>& folders, std::uint64_t maxBytes,
                          std::vector<std::uint8_t>& out);

// What the application answers requests with.
class StageRequestSource {
public:
    virtual ~StageRequestSource() = default;
    // Whether there is an active view with a document.
    virtual bool HasActiveView() = 0;
    // The file path of the active view's document (empty: never saved).
    virtual CString DocumentPath() = 0;
    // The file relative requests are resolved against (the document's own
    // path unless its published movie goes elsewhere). Files are served
    // only from under the document's folder either way.
    virtual CString RelativeBase() { return DocumentPath(); }
    // The live-preview movie of the symbol instance or embedded movie
    // object with the stage identifier.
    virtual bool SymbolMovie(std::uint32_t id, std::vector<std::uint8_t>& out) = 0;
    // A text object, by identity number, recorded as a small movie.
    virtual bool TextMovie(std::uint64_t id, std::vector<std::uint8_t>& out) = 0;
    // Several texts in one movie, each at its index's depth and named by it.
    virtual bool MultiTextMovie(const std::vector<std::uint64_t>& ids, std::vector<std::uint8_t>& out) = 0;
    // The folders component libraries are read from.
    virtual std::vector<CString> ComponentFolders() = 0;
    // Whether the document's component file cache holds the file.
    virtual bool InSwcCache(const CString&) { return false; }
    // A library path with its macros expanded.
    virtual CString ResolveLibraryPath(const CString& path);
    // Recording begins and ends (the application's undo is kept out of it).
    virtual void RecordingBegins() {}
    virtual void RecordingEnds() {}
};

// Answers the stage movie's requests from a source.
class StageRequestServer {
public:
    void SetSource(StageRequestSource* source) { m_source = source; }
    StageRequestSource* Source() const { return m_source; }
    void SetPlace(const CString& movieURL, const CString& movieFolder);
    StageRequestPlace Place();

    // The byte path: the bytes, held until the next request of the same
    // kind (text, library and multiple texts share one buffer), with their
    // length; null and 0 when nothing was produced.
    const void* RequestBytes(const char* url, unsigned long& length);

    // The stream path: a handled request always opens a stream, writes what
    // was produced and closes it, failed when nothing was produced or the
    // recording threw; `handled` is set to the success. An unhandled URL
    // answers false and leaves `handled` as it was.
    struct StreamCalls {
        std::function<void(QXStream*)> open;
        std::function<void(QXStream*, const std::uint8_t*, std::size_t)> write;
        std::function<void(QXStream*, bool failed)> close;
    };
    bool RequestStream(const char* url, bool* handled, void* notifyData, const StreamCalls& calls);

    // The data of a parsed request; true when some was produced. May throw
    // what the source throws.
    bool Record(const StageUrlRequest& request, std::vector<std::uint8_t>& out);

    // A file's bytes handed out on the byte path are held until they are
    // let go (the live stage does so at the next idle time: the stage core
    // copies what it is given at once) or the next file is asked for.
    // Whether a file's bytes were handed out since the last call.
    bool TakeFileBytesHandedOut() { return std::exchange(m_fileBytesHandedOut, false); }
    void FreeFileBytes() { std::vector<std::uint8_t>().swap(m_relativeBytes); }
    std::size_t HeldFileBytes() const { return m_relativeBytes.size(); }

    int requests = 0;

private:
    std::vector<std::uint8_t>& BufferFor(StageRequestKind kind);
    bool RecordRelative(const StageUrlRequest& request, std::vector<std::uint8_t>& out);
    bool RecordLibrary(const StageUrlRequest& request, std::vector<std::uint8_t>& out);

    StageRequestSource* m_source = nullptr;
    CString m_movieURL;
    CString m_movieFolder;
    std::vector<std::uint8_t> m_symbolBytes, m_textBytes, m_relativeBytes;
    bool m_fileBytesHandedOut = false;
};
