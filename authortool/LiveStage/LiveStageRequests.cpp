/*
 * Answers the stage movie's private URLs with bytes made by the application or read from disk. A
 * URL is parsed into a request, and Record turns that request into bytes with the help of the
 * source or the file readers. RequestBytes keeps the result in a member buffer and returns a
 * pointer to it, while RequestStream fills a local buffer and passes it through open, write and
 * close calls. The CStagePlayer callbacks at the end connect both ways to the player library and
 * set the movie's place before each request. Files are opened only after links are resolved and
 * the real path is found under an allowed folder.
 */
#include "LiveStage/LiveStageRequests.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "History/Undo.h"
#include "LiveStage/LiveStage.h"
#include "Utility/ConfigurationFolders.h"
#include "Utility/PathUtilities.h"
#include "minizip/ZipArchive.h"

namespace {

// A decimal number of at most 20 digits that fits 64 bits; false for
// anything else (an empty text included).
bool ReadNumber(std::string_view text, std::uint64_t& out)
{
    // The largest 64-bit number, 18446744073709551615, has 20 digits, so a longer text is refused
    // before any arithmetic, even one padded with zeros.
    if (text.empty() || text.size() > 20)
        return false;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
        // Tested before multiplying, so the value never wraps. With value 1844674407370955161 a
        // next digit 5 just fits and gives the largest number, while a 6 lowers the limit to
        // 1844674407370955160 and is refused.
        if (value > (UINT64_MAX - digit) / 10)
            return false;
        value = value * 10 + digit;
    }
    out = value;
    return true;
}

// Gives 0 to 15, so 'b' is 1 + 10 = 11, or -1 for any other character, which DecodePath uses to
// tell a real escape from a plain percent sign.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Percent escapes decoded (through UTF-8); false for an escaped or plain
// zero character, which would cut the path short.
bool DecodePath(const CString& path, CString& out)
{
    const std::string text = path.ToUtf8();
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // An escape needs both digits present, so a "%" or "%2" at the end is copied as it stands.
        // "%41" becomes 4 * 16 + 1 = 65, the letter A. Decoding is done once: "%252e" gives "%2e",
        // not a dot.
        if (text[i] == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
            decoded.push_back(static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2])));
            i += 2;
        } else {
            decoded.push_back(text[i]);
        }
    }
    if (decoded.find('\0') != std::string::npos)
        return false;
    out = CString::FromUtf8(decoded);
    return true;
}

// The real path of an existing file or folder ("" when it has none).
std::string RealPath(const std::string& path)
{
    // A zero character would end the C string early and resolve a different, shorter path.
    if (path.empty() || path.find('\0') != std::string::npos)
        return std::string();
    // With a null second argument realpath allocates the result, which has to be freed here once
    // it is copied.
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real)
        return std::string();
    std::string out(real);
    std::free(real);
    return out;
}

// The folder of a file path, ending in "/" ("" for none).
CString FolderOf(const CString& path)
{
    // The slash is kept: "/work/a.txt" gives "/work/".
    const int slash = path.ReverseFind(u'/');
    return slash < 0 ? CString() : path.Left(slash + 1);
}

// True for a folder as well as a file; stat follows links, so a link to nothing counts as missing.
bool Exists(const CString& path)
{
    struct stat st {};
    const std::string local = path.ToUtf8();
    return !local.empty() && local.find('\0') == std::string::npos && ::stat(local.c_str(), &st) == 0;
}

} // namespace

// Tries the known schemes first and falls back to a relative path. True means only that the form
// is known: "symbol:abc" is accepted with symbolId 0, and Record refuses it later.
bool ParseRequestURL(const char* url, StageUrlRequest& out, const StageRequestPlace& place)
{
    out = StageUrlRequest{};
    if (!url)
        return false;
    // The scheme: the letters before a colon within the first ten.
    std::string scheme;
    std::size_t colon = std::string::npos;
    // Ten characters are just enough for the longest scheme: in "multitext:" the colon is at index
    // 9. A later colon is not found, and the URL is then taken as having no scheme.
    for (std::size_t i = 0; i < 10 && url[i]; ++i) {
        if (url[i] == ':') {
            colon = i;
            break;
        }
        char c = url[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        scheme.push_back(c);
    }
    if (colon != std::string::npos) {
        out.data = url + colon + 1;
        if (scheme == "text")
            out.type = StageRequestKind::kText;
        else if (scheme == "asobj")
            out.type = StageRequestKind::kScriptLibrary;
        else if (scheme == "multitext")
            out.type = StageRequestKind::kMultiText;
        else if (scheme == "symbol") {
            // Only the leading digits count, so "symbol:12abc" asks for 12. With no digits, or
            // with 4294967296, one above the 32-bit range, symbolId stays 0.
            out.type = StageRequestKind::kSymbol;
            std::size_t digits = 0;
            while (digits < out.data.size() && out.data[digits] >= '0' && out.data[digits] <= '9')
                ++digits;
            std::uint64_t id = 0;
            // A number too large names nothing (0).
            if (ReadNumber(std::string_view(out.data).substr(0, digits), id) && id <= UINT32_MAX)
                out.symbolId = static_cast<std::uint32_t>(id);
        }
        // A colon after an unknown scheme does not end the parse; the whole URL still goes through
        // the relative path checks below.
        if (out.type != StageRequestKind::kNone)
            return true;
    } else {
        out.data = url;
    }
    // A URL relative to the stage movie, for a document with a file.
    const CString text = CString::FromUtf8(url);
    // The stage movie's own URL is refused here, so loading the movie itself is not taken for a
    // request.
    if (!place.documentHasPath || text.IsEmpty() || text == place.movieURL)
        return false;
    CString candidate;
    CreateRelativePath(&candidate, place.movieURL, text);
    if (candidate.IsEmpty() || candidate == text)
        return false;
    CString full;
    CreateFullPath(&full, place.movieFolder + CString(u"StagePlayer.swf"), candidate);
    // The stage movie's own files are the library's.
    if (DecodePath(full, full) && Exists(full))
        return false;
    // The path is stored still escaped; the decoded copy above serves only the existence check,
    // and RecordRelative decodes again before it reads.
    out.type = StageRequestKind::kRelativePath;
    out.path = candidate;
    return true;
}

// "3+5" gives 3 and 5, "7+0+9" gives only 7, and an empty payload gives an empty list, which
// Record still passes to the source.
std::vector<std::uint64_t> MultiTextIds(const std::string& payload)
{
    std::vector<std::uint64_t> ids;
    std::size_t at = 0;
    // An offset equal to the size is let in, so the empty part after a trailing plus reaches
    // ReadNumber and ends the loop there: "3+" gives just 3.
    while (at <= payload.size()) {
        std::size_t plus = payload.find('+', at);
        if (plus == std::string::npos)
            plus = payload.size();
        std::uint64_t id = 0;
        if (!ReadNumber(std::string_view(payload).substr(at, plus - at), id) || id == 0)
            break;
        ids.push_back(id);
        at = plus + 1;
    }
    return ids;
}

namespace {

// The file at `path` opened when it lies under one of the folders (links
// resolved for both) and is a regular file of 1 to `maxBytes` bytes; -1
// otherwise. `real` is its real path.
int OpenUnderFolders(const CString& path, const std::vector<CString>& folders, std::uint64_t maxBytes,
                     std::string& real, std::size_t& size)
{
    // The checks and the open below both use this resolved path, so a link or ".." inside the
    // folder cannot stand for a file outside it.
    real = RealPath(path.ToUtf8());
    if (real.empty())
        return -1;
    bool inside = false;
    for (const CString& folder : folders) {
        std::string root = RealPath(folder.ToUtf8());
        if (root.empty())
            continue;
        // Without the slash, the folder "/docs" would also match "/docs2/a". The length test
        // leaves out the folder itself.
        if (root.back() != '/')
            root.push_back('/');
        if (real.size() > root.size() && real.compare(0, root.size(), root) == 0) {
            inside = true;
            break;
        }
    }
    if (!inside)
        return -1;
    // Opened without following a link at the end (the real path has none)
    // and without waiting on a device; checked again on what was opened.
    const int fd = ::open(real.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return -1;
    // Asked of the open descriptor, so type and size belong to the very file that will be read. An
    // empty file is refused too. On success the caller owns the descriptor and must close it.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 ||
        static_cast<std::uint64_t>(st.st_size) > maxBytes) {
        ::close(fd);
        return -1;
    }
    size = static_cast<std::size_t>(st.st_size);
    return fd;
}

} // namespace

bool ReadFileUnderFolders(const CString& path, const std::vector<CString>& folders, std::uint64_t maxBytes,
                          std::vector<std::uint8_t>& out)
{
    out.clear();
    std::string real;
    std::size_t size = 0;
    const int fd = OpenUnderFolders(path, folders, maxBytes, real, size);
    if (fd < 0)
        return false;
    out.resize(size);
    bool ok = true;
    // One read may return fewer bytes than asked, so it goes on until the size noted at opening is
    // filled. An end of file before that, or an error, fails the whole read, and no partial
    // content is left in `out`.
    for (std::size_t at = 0; ok && at < out.size();) {
        const ssize_t n = ::read(fd, out.data() + at, out.size() - at);
        ok = n > 0;
        if (ok)
            at += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (!ok)
        out.clear();
    return ok;
}

CString StageRequestSource::ResolveLibraryPath(const CString& path)
{
    return SketchUtilities::ResolveConfigPath(path, DocumentPath());
}

void StageRequestServer::SetPlace(const CString& movieURL, const CString& movieFolder)
{
    m_movieURL = movieURL;
    m_movieFolder = movieFolder;
}

StageRequestPlace StageRequestServer::Place()
{
    StageRequestPlace place;
    // The source is tested first, then the view, before the document is asked for its path.
    // Without a source this is false, and parsing then refuses relative URLs.
    place.documentHasPath = m_source && m_source->HasActiveView() && !m_source->DocumentPath().IsEmpty();
    place.movieURL = m_movieURL;
    place.movieFolder = m_movieFolder;
    return place;
}

// Relative files have a buffer to themselves, so FreeFileBytes can release it while pointers to
// symbol or text bytes stay valid.
std::vector<std::uint8_t>& StageRequestServer::BufferFor(StageRequestKind kind)
{
    switch (kind) {
    case StageRequestKind::kSymbol:
        return m_symbolBytes;
    case StageRequestKind::kRelativePath:
        return m_relativeBytes;
    default:
        return m_textBytes;
    }
}

// Refuses identifier 0 and, for texts, a missing active view before the source is asked.
bool StageRequestServer::Record(const StageUrlRequest& request, std::vector<std::uint8_t>& out)
{
    out.clear();
    if (!m_source)
        return false;
    bool made = false;
    switch (request.type) {
    case StageRequestKind::kSymbol:
        made = request.symbolId != 0 && m_source->SymbolMovie(request.symbolId, out);
        break;
    case StageRequestKind::kText: {
        std::uint64_t id = 0;
        made = m_source->HasActiveView() && ReadNumber(request.data, id) && id != 0 && m_source->TextMovie(id, out);
        break;
    }
    case StageRequestKind::kMultiText: {
        const std::vector<std::uint64_t> ids = MultiTextIds(request.data);
        made = m_source->HasActiveView() && m_source->MultiTextMovie(ids, out);
        break;
    }
    case StageRequestKind::kScriptLibrary:
        made = RecordLibrary(request, out);
        break;
    case StageRequestKind::kRelativePath:
        made = RecordRelative(request, out);
        break;
    case StageRequestKind::kNone:
        break;
    }
    // A source that reports success but gives no bytes counts as failed, so callers never see an
    // empty success.
    if (!made || out.empty()) {
        out.clear();
        return false;
    }
    return true;
}

bool StageRequestServer::RecordRelative(const StageUrlRequest& request, std::vector<std::uint8_t>& out)
{
    // The document's path decides which folder may be read, while RelativeBase only decides where
    // the relative path starts. A base elsewhere therefore does not widen what can be read.
    const CString document = m_source->DocumentPath();
    if (!m_source->HasActiveView() || document.IsEmpty() || request.path.IsEmpty())
        return false;
    // Decoded before the path is checked, so that an escaped ".." is seen.
    CString relative;
    if (!DecodePath(request.path, relative))
        return false;
    CString full;
    CreateFullPath(&full, m_source->RelativeBase(), relative);
    if (full.IsEmpty())
        return false;
    return ReadFileUnderFolders(full, {FolderOf(document)}, kMaxStageRequestFileBytes, out);
}

bool StageRequestServer::RecordLibrary(const StageUrlRequest& request, std::vector<std::uint8_t>& out)
{
    const CString path = m_source->ResolveLibraryPath(CString::FromUtf8(request.data));
    if (path.IsEmpty())
        return false;
    // Only from the component folders, or a file the component cache knows.
    std::vector<CString> folders = m_source->ComponentFolders();
    // The cache is asked for both spellings, since it may hold the path as given or with links
    // resolved. A hit allows the real file's own folder for this request only.
    const std::string real = RealPath(path.ToUtf8());
    if (!real.empty() && (m_source->InSwcCache(path) || m_source->InSwcCache(CString::FromUtf8(real))))
        folders.push_back(FolderOf(CString::FromUtf8(real)));
    std::string checked;
    std::size_t size = 0;
    const int fd = OpenUnderFolders(path, folders, kMaxStageLibraryFileBytes, checked, size);
    if (fd < 0)
        return false;
    ::close(fd);
    // The archive is read where it was found; its entry comes into memory
    // only up to the entry limit.
    CZipFile file(CString::FromUtf8(checked));
    std::string bytes;
    if (!file.IsOpen() || !file.UnzipToBytes(CString(u"library.swf"), bytes) || bytes.empty() ||
        bytes.size() > kMaxStageRequestFileBytes)
        return false;
    out.assign(bytes.begin(), bytes.end());
    return true;
}

const void* StageRequestServer::RequestBytes(const char* url, unsigned long& length)
{
    length = 0;
    // Counts every call, also those with a URL that is not answered.
    ++requests;
    StageUrlRequest request;
    if (!ParseRequestURL(url, request, Place()))
        return nullptr;
    std::vector<std::uint8_t>& buffer = BufferFor(request.type);
    // What the source throws stops here instead of passing into the player library; the caller
    // gets null and a length of 0.
    try {
        if (!Record(request, buffer))
            return nullptr;
    } catch (...) {
        buffer.clear();
        return nullptr;
    }
    length = static_cast<unsigned long>(buffer.size());
    // Only file bytes are marked, which lets QXA_RequestUrlBytes queue their release.
    if (request.type == StageRequestKind::kRelativePath)
        m_fileBytesHandedOut = true;
    return buffer.data();
}

bool StageRequestServer::RequestStream(const char* url, bool* handled, void* notifyData, const StreamCalls& calls)
{
    ++requests;
    StageUrlRequest request;
    if (!ParseRequestURL(url, request, Place()))
        return false;
    // The stream object lives on this call's stack, so it is valid for the calls only until this
    // returns.
    QXStream stream;
    stream.notifyData = notifyData;
    stream.url = url;
    if (calls.open)
        calls.open(&stream);
    // A local buffer, so a stream request leaves the bytes handed out by RequestBytes untouched.
    std::vector<std::uint8_t> bytes;
    bool made = false;
    // The recording makes no undo steps of its own.
    CUndoTransaction* undo = CUndoTransaction::theUndo;
    CUndoTransaction::theUndo = nullptr;
    if (m_source)
        m_source->RecordingBegins();
    // Caught so that the steps after it still run: the recording ends, the undo pointer is put
    // back and the opened stream is closed.
    try {
        made = Record(request, bytes);
    } catch (...) {
        made = false;
    }
    if (m_source)
        m_source->RecordingEnds();
    CUndoTransaction::theUndo = undo;
    if (made && calls.write)
        calls.write(&stream, bytes.data(), bytes.size());
    if (calls.close)
        calls.close(&stream, !made);
    if (handled)
        *handled = made;
    return made;
}

// ---- the live stage's host callbacks

StageRequestServer& CStagePlayer::Requests()
{
    // Shared ownership lets the idle task below hold a weak pointer and do nothing once the server
    // is gone.
    if (!mRequests)
        mRequests = std::make_shared<StageRequestServer>();
    // Set again on each call, so parsing compares URLs with the movie loaded now.
    const CString folder = SketchUtilities::GetConfigurationPath(false, SketchUtilities::kAppConfig);
    mRequests->SetPlace(mMovieURL, folder);
    return *mRequests;
}

void* CStagePlayer::QXA_RequestUrlBytes(const char* url, unsigned long& length)
{
    length = 0;
    mInvalidated = true;
    StageRequestServer& server = Requests();
    void* bytes = const_cast<void*>(server.RequestBytes(url, length));
    // A file's bytes go at the next idle time (the server may be gone by then).
    if (server.TakeFileBytesHandedOut() && IdleTaskQueue()) {
        std::weak_ptr<StageRequestServer> held = mRequests;
        IdleTaskQueue()([held] {
            if (auto s = held.lock())
                s->FreeFileBytes();
        });
    }
    return bytes;
}

bool CStagePlayer::QXA_RequestUrl(const char* url, bool* handled, const char*, const char*, void* notifyData,
                                  unsigned long, const char*)
{
    mInvalidated = true;
    StageRequestServer::StreamCalls calls;
    // The player's entry points are looked up at the time of each call, and a step whose entry is
    // not there is skipped.
    calls.open = [this](QXStream* stream) {
        if (auto open = Slot<qxp::OpenStream>(kQXP_OpenStream))
            open(m_player, stream);
    };
    calls.write = [this](QXStream* stream, const std::uint8_t* bytes, std::size_t length) {
        if (auto write = Slot<qxp::WriteStream>(kQXP_WriteStream))
            write(m_player, stream, bytes, length);
    };
    calls.close = [this](QXStream* stream, bool failed) {
        if (auto close = Slot<qxp::CloseStream>(kQXP_CloseStream))
            close(m_player, stream, failed ? 1 : 0);
    };
    return Requests().RequestStream(url, handled, notifyData, calls);
}

void CStagePlayer::EnableRequestURLBytes(bool enable)
{
    QXP_EnableRequestUrlBytes(enable);
}
