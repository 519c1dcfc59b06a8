// The stage core as a player library: the player's life, the movie it
// accepts, and the player table's entries.
#include "Stage/core/StageCoreLibrary.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Stage/core/StageCore.h"

// Exposes a stage player to its host through a table of C-style entries that StageCore_Initialize
// fills in. Each entry looks up the Player behind the handle and refuses the call when there is
// none or the arguments don't fit. LoadMovie accepts a small marker movie, which
// WriteStageMovieMarker puts on disk, as the signal to create the stage root, and turns a relative
// file address into a wait for pushed bytes. The shape entries append to one ExternalShape under
// construction: open a section, add its styles, then its edges, since an edge resolves its style
// numbers when it is added.
const char16_t kStageCoreLibraryID[] = u"StageCore";
// Shared by the writer, which appends it to a folder, and by Player::LoadMovie, which accepts a
// path only if this is its whole last component.
const char kStageMovieFileName[] = "StagePlayer.swf";

namespace {

// Set by StageCore_Initialize and handed to each Player when it is created. The table is kept by
// pointer, so it has to outlive the players made with it.
const QXAFunctionTable* g_host = nullptr;
// Written into the marker and searched for again by Player::LoadMovie. An existing marker file is
// kept without reading it, so after a change of this text a file already on disk would no longer
// be recognised.
constexpr char kMarkerLabel[] = "KestoStageCore";

// Bits of a movie header's rectangle.
struct BitWriter {
    std::string& out;
    // Bits taken in the last byte of out. Starting at 8 means no byte is open, so the first Put
    // appends one and never touches bytes that were there before.
    int used = 8;
    // Writes the lowest bits of value, most significant first, across byte borders. New bytes
    // start at zero, so the unused tail of the last byte is already zero padding. Once whole bytes
    // have been appended to the same string by other means, this writer must not be used again.
    void Put(std::uint32_t value, int bits)
    {
        for (int i = bits - 1; i >= 0; --i) {
            if (used == 8) {
                out.push_back(0);
                used = 0;
            }
            if ((value >> i) & 1)
                out.back() = static_cast<char>(out.back() | (0x80 >> used));
            ++used;
        }
    }
};

// Low byte first, the byte order of SWF integers: 2767 (0x0ACF) is written as CF 0A.
void PutU16(std::string& out, std::uint32_t v)
{
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

// Returns -1 for anything but a hex digit, which lets the caller test both digits of an escape
// before it combines them.
int Hex(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The local path of a file URL (percent escapes decoded), or empty.
std::string PathOfFileURL(const char* url)
{
    // Compared exactly, so an address in another scheme or with capital letters in the scheme
    // gives an empty path.
    constexpr std::string_view kScheme = "file://";
    const std::string_view text(url);
    if (text.substr(0, kScheme.size()) != kScheme)
        return std::string();
    std::string path;
    for (std::size_t i = kScheme.size(); i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && Hex(text[i + 1]) >= 0 && Hex(text[i + 2]) >= 0) {
            path.push_back(static_cast<char>(Hex(text[i + 1]) * 16 + Hex(text[i + 2])));
            // Skips the two digits; the loop's own step skips the percent sign.
            i += 2;
        } else {
            path.push_back(text[i]);
        }
    }
    // A decoded %00 would end the name early when the path reaches the C file functions, so such a
    // path is refused whole.
    return path.find('\0') == std::string::npos ? path : std::string();
}

} // namespace

// Builds the smallest movie that says which core it is for: an uncompressed SWF header followed by
// a label, a show-frame and an end tag. The body comes first because the header carries the total
// length.
std::string StageMovieMarkerBytes()
{
    std::string body;
    BitWriter bits{body};
    // The header rectangle: five bits give the field width, 15, then come xmin, xmax, ymin and
    // ymax in twips. 11000 by 8000 twips is 550 by 400 pixels, and 15 signed bits reach 16383.
    // These 65 bits take 9 bytes, the last 7 bits being padding.
    bits.Put(15, 5);
    for (std::uint32_t v : {0u, 11000u, 0u, 8000u})
        bits.Put(v, 15);
    // The rate is 8.8 fixed point stored low byte first, so the fraction byte 0 comes before the
    // 24.
    PutU16(body, 24 << 8);   // 24 frames a second
    PutU16(body, 1);         // one frame
    // A frame label naming the stage core, the frame, the end.
    const std::string label = std::string(kMarkerLabel) + '\0';
    // A short tag header: the code in the upper ten bits, the length in the lower six. The label
    // is 14 letters and its closing zero, so 15. A length of 63 or more would need the long form,
    // which limits how far the label can grow.
    PutU16(body, (43u << 6) | static_cast<std::uint32_t>(label.size()));
    body += label;
    PutU16(body, 1u << 6);
    PutU16(body, 0);
    std::string out = "FWS";
    out.push_back(10);
    // The length field counts the whole file, including the 8 bytes of signature, version and
    // length itself. The body is 34 bytes, so 42 is written.
    const std::uint32_t length = static_cast<std::uint32_t>(body.size() + 8);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((length >> (8 * i)) & 0xFF));
    return out + body;
}

// Makes sure the marker is in the folder and returns whether it is. The name is appended directly,
// so folder has to end with its separator. A file that can already be opened is left alone,
// whatever it holds.
bool WriteStageMovieMarker(const std::string& folder)
{
    const std::string path = folder + kStageMovieFileName;
    if (std::ifstream(path, std::ios::binary).good())
        return true;
    // A temporary of its own: two programs starting at once may both write
    // the marker, and the one renamed last wins with the same bytes.
    std::string temporary = path + ".XXXXXX";
    // mkstemp replaces the six X's in place with the name it chose, which the rename and the
    // removal below then use.
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return false;
    const std::string bytes = StageMovieMarkerBytes();
    // mkstemp creates the file readable by its owner only; the mode is widened so that other
    // users' programs can read the marker too.
    bool written = ::fchmod(fd, 0644) == 0;
    // write may take fewer bytes than asked, so the loop goes on from where it stopped. Zero or an
    // error ends it with written false.
    for (size_t at = 0; written && at < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + at, bytes.size() - at);
        written = n > 0;
        if (written)
            at += static_cast<size_t>(n);
    }
    // close stands first in the condition so that it runs even after a failed write; its own
    // failure counts as a failed write as well.
    written = ::close(fd) == 0 && written;
    // The rename happens only with complete bytes and stays within one folder, so a reader of the
    // final name never sees a half-written marker.
    if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        // When only the rename failed, a marker that another program put there in the meantime
        // still counts as success.
        return std::ifstream(path, std::ios::binary).good() && written;
    }
    return true;
}

namespace stagecore {

Player::Player(QXP* handle, const QXAFunctionTable* host) : m_handle(handle), m_host(host) {}

Player::~Player() = default;

// Ends the player's use and tells the host once. The flag is set before the call out, so a host
// that comes back into Abort from its callback returns at once.
void Player::Abort()
{
    if (m_aborted)
        return;
    m_aborted = true;
    if (auto aborting = HostSlot<qxa::PlayerIsAborting>(kQXA_PlayerIsAborting))
        aborting(m_handle);
}

// Three outcomes: the marker creates the stage and returns true, a relative file address starts
// the wait for pushed bytes and returns true, and another address aborts the player. A null
// address, a level other than 0 or an already aborted player is refused without aborting.
bool Player::LoadMovie(std::int32_t level, const char* url)
{
    if (m_aborted || !url || level != 0)
        return false;
    // The stage movie only: any other movie, or a stage movie that is not
    // the marker, makes the player abort.
    const std::string path = PathOfFileURL(url);
    const std::string_view name(kStageMovieFileName);
    // The path must be longer than the name, which keeps the index of the slash in range.
    // "/x/StagePlayer.swf" passes; "/x/MyStagePlayer.swf" and a bare "StagePlayer.swf" do not.
    bool ours = path.size() > name.size() && path.compare(path.size() - name.size(), name.size(), name) == 0 &&
                path[path.size() - name.size() - 1] == '/';
    if (ours) {
        // The name alone is not enough: the file has to be small, start with the uncompressed SWF
        // signature and contain the label. A file that can't be opened leaves bytes empty and
        // fails the signature test.
        std::ifstream in(path, std::ios::binary);
        std::string bytes;
        if (in)
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        ours = bytes.size() < 4096 && bytes.compare(0, 3, "FWS") == 0 &&
               bytes.find(kMarkerLabel) != std::string::npos;
    }
    // A file address of no absolute path names a movie whose bytes the
    // host pushes next.
    if (!ours && !m_movieLoaded && std::string_view(url).substr(0, 7) == "file://" && !path.empty() &&
        path[0] != '/') {
        // Returns without setting m_movieLoaded or creating a root, so the stage doesn't count as
        // loaded on this path. Once the stage movie is loaded this way is closed, and the same
        // address aborts.
        AwaitPushedMovie();
        return true;
    }
    if (!ours) {
        Abort();
        return false;
    }
    // Loading the marker a second time keeps the root that already exists, with whatever has been
    // built under it.
    if (!m_root)
        m_root = Create("ZuzorArod.StagePlayer", {});
    m_movieLoaded = true;
    // Written through on each accepted load of the marker, so the bool behind this pointer has to
    // stay valid as long as movies may be loaded.
    if (m_loadedFlag)
        *m_loadedFlag = true;
    return true;
}

} // namespace stagecore

namespace {

using stagecore::Player;

// Null when the handle has no player; the entries test for that before they use the result.
Player* P(QXP* handle)
{
    return Player::Of(handle);
}

// The handle owns the player through playerData until DeletePlayer. StageCore_Initialize must have
// run first, as the host table is passed on here. Like the other entries that report a status as a
// number, it returns 0 for success and 1 for refusal.
std::int32_t CreatePlayer(QXP* handle)
{
    if (!handle)
        return 1;
    handle->playerData = new Player(handle, g_host);
    return 0;
}

void DeletePlayer(QXP* handle)
{
    if (!handle)
        return;
    delete P(handle);
    // Cleared so that the handle does not keep pointing at the deleted player.
    handle->playerData = nullptr;
}

void Shutdown() {}

std::int32_t SetBitmap(QXP* handle, const QXBitmap* bitmap)
{
    Player* p = P(handle);
    return p && p->SetBitmap(bitmap) ? 0 : 1;
}

std::int32_t BitmapDetached(QXP* handle)
{
    if (Player* p = P(handle))
        p->BitmapDetached();
    return 0;
}

std::int32_t LoadMovie(QXP* handle, std::int32_t level, const char* url, std::int32_t play)
{
    Player* p = P(handle);
    if (!p || !p->LoadMovie(level, url))
        return 1;
    // Set only after an accepted load; a refused one leaves the running state as it was. With play
    // 0 the movie is loaded but stands still until Run.
    p->running = play != 0;
    return 0;
}

std::int32_t IsPlaying(QXP* handle)
{
    Player* p = P(handle);
    return p && p->running ? 1 : 0;
}

std::int32_t TotalFrames(QXP* handle)
{
    Player* p = P(handle);
    // The stage movie has one frame, so the answer is 1 when loaded and 0 before; CurrentFrame is
    // accordingly a constant 0.
    return p && p->MovieLoaded() ? 1 : 0;
}

std::int32_t CurrentFrame(QXP*)
{
    return 0;
}

bool GetMovieBounds(QXP* handle, std::int32_t* width, std::int32_t* height)
{
    Player* p = P(handle);
    if (!p || !width || !height)
        return false;
    *width = p->movieWidth;
    *height = p->movieHeight;
    return true;
}

// Only positive sizes are taken; a refused call leaves the earlier size in place.
bool SetMovieBounds(QXP* handle, std::int32_t width, std::int32_t height)
{
    Player* p = P(handle);
    if (!p || width <= 0 || height <= 0)
        return false;
    p->movieWidth = width;
    p->movieHeight = height;
    return true;
}

bool SetQuality(QXP* handle, std::int32_t quality)
{
    Player* p = P(handle);
    if (!p)
        return false;
    // Out-of-range values are pulled to the nearest end, so 7 becomes 3 and GetQuality then
    // reports 3. The picture depends on it, hence the full invalidation.
    p->quality = std::clamp(quality, 0, 3);
    p->InvalidateAll();
    return true;
}

std::int32_t GetQuality(QXP* handle)
{
    Player* p = P(handle);
    return p ? p->quality : 0;
}

std::int32_t GetScaleMode(QXP* handle)
{
    Player* p = P(handle);
    return p ? p->scaleMode : 0;
}

bool SetScaleMode(QXP* handle, std::int32_t mode)
{
    Player* p = P(handle);
    if (!p)
        return false;
    p->scaleMode = mode;
    return true;
}

bool IsRunning(QXP* handle)
{
    Player* p = P(handle);
    return p && p->running;
}

bool Run(QXP* handle)
{
    Player* p = P(handle);
    // An aborted player can't be started again, while Suspend below still works on it.
    if (!p || p->Aborted())
        return false;
    p->running = true;
    return true;
}

bool Suspend(QXP* handle)
{
    Player* p = P(handle);
    if (!p)
        return false;
    p->running = false;
    return true;
}

bool DoPlay(QXP* handle)
{
    Player* p = P(handle);
    // Tested before MovieLoaded because a pushed movie is accepted without that flag; with the
    // order reversed its frames would be refused here.
    if (p && !p->Aborted() && p->PlaysPushedMovie()) {
        p->PaintPushedMovie();
        return true;
    }
    if (!p || !p->MovieLoaded() || p->Aborted())
        return false;
    p->DoPlay();
    return true;
}

std::int32_t NextFrameDue(QXP* handle, double* seconds)
{
    Player* p = P(handle);
    double in = 0;
    // Returns 0 when no frame is due to be waited for and leaves seconds untouched. The pointer
    // may be null if the host only wants the yes or no.
    if (!p || p->Aborted() || !p->NextFrameIn(in))
        return 0;
    if (seconds)
        *seconds = in;
    return 1;
}

// Hands over changed views and their rectangles in two parallel arrays and returns how many were
// filled. Capacity counts views, so rects needs room for four times as many numbers.
std::int32_t TakeViewsChanged(QXP* handle, QXAtom* views, std::int32_t* rects, std::int32_t capacity)
{
    Player* p = P(handle);
    if (!p || p->Aborted() || !views || !rects || capacity <= 0)
        return 0;
    const auto taken = p->TakeViewsChanged(static_cast<std::size_t>(capacity));
    for (std::size_t i = 0; i < taken.size(); ++i) {
        views[i] = taken[i].first->self;
        const SRECT& r = taken[i].second;
        // An empty rectangle means the extent is not known and goes out as four zeros, so the host
        // must not read it as nothing to redraw.
        const bool known = !RectIsEmpty(&r);
        // The order going out is left, top, right, bottom, while SRECT stores both x values before
        // both y values.
        rects[4 * i] = known ? r.xmin : 0;
        rects[4 * i + 1] = known ? r.ymin : 0;
        rects[4 * i + 2] = known ? r.xmax : 0;
        rects[4 * i + 3] = known ? r.ymax : 0;
    }
    return static_cast<std::int32_t>(taken.size());
}

bool PushDataBuf(QXP* handle, unsigned char* data, std::int32_t length)
{
    Player* p = P(handle);
    return p && !p->Aborted() && p->PushMovieData(data, length);
}

void DrawRect(QXP* handle, std::int32_t top, std::int32_t left, std::int32_t bottom, std::int32_t right)
{
    Player* p = P(handle);
    if (!p || top >= bottom || left >= right)
        return;
    // The entry takes top, left, bottom, right but SRECT is built as xmin, xmax, ymin, ymax, so
    // the arguments are reordered here. Player::DrawRect then clips the area to the bitmap.
    p->DrawRect(SRECT{left, right, top, bottom});
}

bool CancelCapture(QXP* handle, std::int32_t)
{
    return P(handle) != nullptr;
}

// The camera's terms arrive as numbers: a, b, c, d 16.16, tx and ty
// sub-pixels.
bool SetCamera(QXP* handle, QXMatrix* m)
{
    Player* p = P(handle);
    if (!p || !m)
        return false;
    auto term = [](double v) {
        // Converting a NaN or an out-of-range double to an integer is undefined, and clamp lets
        // NaN through, so finiteness is tested first. NaN and infinities become 0, large values
        // stop at the limit, and fractions are cut: a scale of 1 arrives as 65536.0 and is stored
        // as 65536.
        return std::isfinite(v) ? static_cast<std::int32_t>(std::clamp(v, -2147483647.0, 2147483647.0)) : 0;
    };
    p->camera = MATRIX{term(m->a), term(m->b), term(m->c), term(m->d), term(m->tx), term(m->ty)};
    p->InvalidateAll();
    return true;
}

bool SetPlayerType(QXP* handle, std::int32_t type)
{
    Player* p = P(handle);
    if (!p)
        return false;
    p->playerType = type;
    return true;
}

void ShowRedrawRegions(QXP* handle)
{
    if (Player* p = P(handle))
        p->showRedrawRegions = true;
}

bool SetTransparentBackground(QXP* handle, std::int32_t on)
{
    Player* p = P(handle);
    if (!p)
        return false;
    p->transparent = on != 0;
    p->InvalidateAll();
    return true;
}

bool EnableRequestUrlBytes(QXP* handle, std::int32_t on)
{
    Player* p = P(handle);
    if (!p)
        return false;
    p->requestBytes = on != 0;
    return true;
}

std::int32_t OpenStream(QXP* handle, QXStream* stream)
{
    Player* p = P(handle);
    return p && p->StreamOpened(stream) ? 0 : 1;
}

std::int32_t WriteStream(QXP* handle, QXStream* stream, const std::uint8_t* bytes, std::size_t length)
{
    Player* p = P(handle);
    return p && p->StreamWritten(stream, bytes, length) ? 0 : 1;
}

std::int32_t CloseStream(QXP* handle, QXStream* stream, std::int32_t failed)
{
    Player* p = P(handle);
    return p && p->StreamClosed(stream, failed != 0) ? 0 : 1;
}

bool World3DToScreenGlobal(QXP* handle, QXVector3D* world, QXPoint* screen)
{
    Player* p = P(handle);
    if (!p || !world || !screen)
        return false;
    *screen = p->Project(*world);
    return true;
}

bool ScreenGlobalToWorld3D(QXP* handle, QXPoint* screen, double z, QXVector3D* world)
{
    Player* p = P(handle);
    if (!p || !screen || !world)
        return false;
    *world = p->Unproject(*screen, z);
    return true;
}

void SetLangCode(QXP* handle, std::int32_t code)
{
    if (Player* p = P(handle))
        p->langCode = code;
}

std::int32_t SetContentsScaleFactor(QXP* handle, double factor)
{
    Player* p = P(handle);
    // Written as a negated comparison so that NaN is refused along with zero and negative factors.
    if (!p || !(factor > 0))
        return 1;
    p->contentsScale = factor;
    return 0;
}

// The table is both input and output: the host states in version which layout it expects, 1 or 2,
// and gets the functions back in the same table.
std::int32_t GetScriptingFuncs(QXP* handle, QXScriptingFuncs* table)
{
    if (!P(handle) || !table || (table->version != 1 && table->version != 2))
        return 1;
    // Saved before the table is cleared and restored before FillScripting runs, so that function
    // sees the version the host asked for.
    const std::int32_t version = table->version;
    *table = QXScriptingFuncs{};
    table->version = version;
    stagecore::FillScripting(*table);
    return 0;
}

std::int32_t SetOption(QXP* handle, std::int32_t option, void* value)
{
    Player* p = P(handle);
    if (!p)
        return 1;
    // This option is a question: value is ignored, and 0 means yes, 1 means no.
    if (option == kQXOptionHostComposes)
        return p->HostComposes() ? 0 : 1;
    if (option != kQXOptionLoadedFlag)
        return 1;
    // value is taken as a pointer to a bool of the host; Player::LoadMovie sets the player's
    // loaded flag to true when the stage movie is accepted.
    p->SetLoadedFlag(static_cast<bool*>(value));
    return 0;
}

// ---- external shapes

stagecore::ExternalShape* Building(QXP* handle, void* shape)
{
    Player* p = P(handle);
    return p ? p->ShapeBeingBuilt(shape) : nullptr;
}

// Opens a section. Styles added from now on are numbered from 1 within it, and the bases record
// how many the shape already had: with three fills present, the section's fill 1 is the shape's
// fill 4. The two counts are only checked for being negative; the lists grow as styles arrive.
std::int32_t BeginShape(QXP* handle, void* shape, std::int32_t fills, std::int32_t lines)
{
    auto* s = Building(handle, shape);
    if (!s || fills < 0 || lines < 0)
        return 1;
    s->fillBase = static_cast<std::int32_t>(s->fills.size());
    s->lineBase = static_cast<std::int32_t>(s->lines.size());
    ++s->sections;
    return 0;
}

std::int32_t SetShapeUnits(QXP* handle, void* shape, std::int32_t units)
{
    auto* s = Building(handle, shape);
    // The unit is fixed once an edge exists, because AddEdge has by then converted that edge with
    // it. Accepted values are 1 to 256 units to a twip.
    if (!s || units < 1 || units > 256 || !s->edges.empty())
        return 1;
    s->units = units;
    return 0;
}

std::int32_t SetEdgeMatrix(QXP* handle, void* shape, const QXShapeMatrix* m)
{
    auto* s = Building(handle, shape);
    // Fine units and edge matrices exclude each other here, since AddEdge applies one conversion
    // or the other to an edge, not both.
    if (!s || s->units > 1)
        return 1;
    if (!m) {
        s->edgeMatrix = -1;
        return 0;
    }
    const MATRIX given{m->a, m->b, m->c, m->d, m->tx, m->ty};
    // Under no matrix at all the edges are in the shape's space already.
    if (MatrixIsIdentity(&given)) {
        s->edgeMatrix = -1;
        return 0;
    }
    // Only the latest matrix is compared, so A, B, A makes three entries. Entries are appended and
    // not removed here, which keeps the indices held by earlier edges and styles valid.
    if (s->innerMatrices.empty() || !MatrixEqual(&s->innerMatrices.back(), &given))
        s->innerMatrices.push_back(given);
    s->edgeMatrix = static_cast<std::int32_t>(s->innerMatrices.size()) - 1;
    return 0;
}

std::int32_t SetEdgeJoins(QXP* handle, void* shape, std::int32_t joins)
{
    auto* s = Building(handle, shape);
    // Applies to the edge added last, so it has to follow its AddEdge directly. Any bit above the
    // lowest three refuses the call.
    if (!s || s->edges.empty() || (joins & ~0x7) != 0)
        return 1;
    s->edges.back().joins = static_cast<std::uint8_t>(joins);
    return 0;
}

std::int32_t SetLastLineGradientKey(QXP* handle, void* shape, std::int32_t key)
{
    auto* s = Building(handle, shape);
    // The last line must belong to the open section and carry a gradient; a line left over from an
    // earlier section doesn't count.
    if (!s || s->lines.size() <= static_cast<std::size_t>(s->lineBase) ||
        !(s->lines.back().fill.style & SHAPE_FILL::fillGradientBit))
        return 1;
    // The key list is filled only on demand and runs parallel to lines. Resizing gives earlier
    // lines without a key the default value and makes the last entry the one for this line.
    s->lineGradientKeys.resize(s->lines.size());
    s->lineGradientKeys.back() = key;
    return 0;
}

std::int32_t JoinSection(QXP* handle, void* shape)
{
    auto* s = Building(handle, shape);
    // There has to be an earlier section to join, and the open one must not have an edge yet, so
    // the mark is set before any of its edges is added.
    if (!s || s->sections < 2 || (!s->edges.empty() && s->edges.back().section == s->sections))
        return 1;
    // Indexed directly by section number, hence one element more than the number itself.
    s->joinedSections.resize(static_cast<std::size_t>(s->sections) + 1);
    s->joinedSections[static_cast<std::size_t>(s->sections)] = true;
    return 0;
}

std::int32_t SetLastStylePattern(QXP* handle, void* shape, std::int32_t line, std::int32_t pattern,
                                 std::int32_t lineFlags)
{
    auto* s = Building(handle, shape);
    if (!s || (pattern != 0 && pattern != 2 && pattern != 3))
        return 1;
    if (line) {
        if (s->lines.size() <= static_cast<std::size_t>(s->lineBase))
            return 1;
        SHAPE_LINE& l = s->lines.back();
        // The pattern of a line lives in highlight, that of a fill in auxValue. From lineFlags
        // only the 0x04 bit is taken, and it is added to the existing flags, so a call without it
        // does not clear it.
        l.highlight = static_cast<std::uint16_t>(pattern);
        l.lineFlags = static_cast<std::uint8_t>(l.lineFlags | (lineFlags & 0x04));
        return 0;
    }
    if (s->fills.size() <= static_cast<std::size_t>(s->fillBase))
        return 1;
    s->fills.back().auxValue = static_cast<std::int16_t>(pattern);
    return 0;
}

// Reports the matrices a shape is placed under, plus the device placement if asked for. Unlike the
// entries that change a shape, it does not go through Building.
std::int32_t GetShapeMatrices(QXP* handle, void* shape, QXShapeMatrix* matrices, std::int32_t capacity,
                              std::int32_t* count, QXShapeMatrix* device)
{
    Player* p = P(handle);
    std::vector<MATRIX> chain;
    MATRIX placed;
    SPOINT quarter{0, 0};
    bool inCopy = false;
    MATRIX copy{};
    if (!p || capacity < 0 || (capacity > 0 && !matrices) ||
        !p->ShapeMatrices(shape, chain, placed, &quarter, &inCopy, &copy))
        return 1;
    auto out = [](const MATRIX& m) { return QXShapeMatrix{m.a, m.b, m.c, m.d, m.tx, m.ty}; };
    for (std::size_t i = 0; i < chain.size() && i < static_cast<std::size_t>(capacity); ++i)
        matrices[i] = out(chain[i]);
    // The full length of the chain, even if fewer matrices fitted. A host can call with capacity 0
    // to learn the size and then again with enough room.
    if (count)
        *count = static_cast<std::int32_t>(chain.size());
    if (device) {
        *device = out(placed);
        // These fields come after the assignment of the whole record above, which would otherwise
        // overwrite them.
        device->quarterX = quarter.x;
        device->quarterY = quarter.y;
        device->inCopy = inCopy ? 1 : 0;
        // The copy terms are filled in only when inCopy is 1; the host should look at that field
        // first.
        if (inCopy) {
            device->copyA = copy.a, device->copyB = copy.b, device->copyC = copy.c, device->copyD = copy.d;
            device->copyDx = copy.tx, device->copyDy = copy.ty;
        }
    }
    return 0;
}

SRGB Colour(const QXColorRecord& c)
{
    SRGB out;
    out.rgb.red = c.red;
    out.rgb.green = c.green;
    out.rgb.blue = c.blue;
    out.rgb.alpha = c.alpha;
    return out;
}

// A style added while edges are given under a matrix is given under it
// too; the list is filled only once one is.
void NoteStyleUnder(const stagecore::ExternalShape& s, std::vector<std::int32_t>& under, std::size_t count)
{
    if (s.edgeMatrix < 0 && under.empty())
        return;
    // count is the number of styles after the new one was appended, so this has to be called after
    // push_back. Two fills under no matrix and a third under matrix 0 give -1, -1, 0. From then on
    // each further style gets an entry, -1 if no matrix is set.
    under.resize(count - 1, -1);
    under.push_back(s.edgeMatrix);
}

std::int32_t AddSolidFill(QXP* handle, void* shape, const QXColorRecord* colour)
{
    auto* s = Building(handle, shape);
    if (!s || !colour || s->fills.size() >= 0xFFFF)
        return 1;
    SHAPE_FILL fill{};
    fill.style = SHAPE_FILL::fillSolid;
    fill.color = Colour(*colour);
    s->fills.push_back(fill);
    NoteStyleUnder(*s, s->fillUnder, s->fills.size());
    return 0;
}

// Translates the host's gradient: 0x10 is linear, 0x12 and 0x13 are radial, the last with a focal
// point. Both refusals come before the first write, so on false the fill is untouched.
bool Gradient(const QXGradientRecord& g, SHAPE_FILL& fill)
{
    if (g.type != 0x10 && g.type != 0x12 && g.type != 0x13)
        return false;
    // The stops are copied into fixed arrays of maxGradient entries, so this check must stay ahead
    // of the copying loop.
    if (g.stopCount < 1 || g.stopCount > SHAPE_FILL::maxGradient)
        return false;
    fill.style = g.type == 0x10 ? SHAPE_FILL::fillLinearGradient : SHAPE_FILL::fillRadialGradient;
    // The record's terms can be wider than 32 bits; they stop at the limits instead of wrapping
    // round to the other sign.
    auto clamp = [](std::int64_t v) { return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX)); };
    fill.matrix = MATRIX{clamp(g.matrix[0]), clamp(g.matrix[1]), clamp(g.matrix[2]),
                         clamp(g.matrix[3]), clamp(g.matrix[4]), clamp(g.matrix[5])};
    fill.gradCount = static_cast<std::uint8_t>(g.stopCount);
    for (int i = 0; i < g.stopCount; ++i) {
        fill.posArray[i] = g.stops[i].ratio;
        fill.colorArray[i] = Colour(g.stops[i].color);
    }
    fill.focalPoint = g.type == 0x13 ? g.focalPoint : 0;
    fill.gradFlags = g.spreadAndInterpolation;
    return true;
}

std::int32_t AddGradientFill(QXP* handle, void* shape, const QXGradientRecord* gradient)
{
    auto* s = Building(handle, shape);
    SHAPE_FILL fill{};
    if (!s || !gradient || s->fills.size() >= 0xFFFF || !Gradient(*gradient, fill))
        return 1;
    s->fills.push_back(fill);
    NoteStyleUnder(*s, s->fillUnder, s->fills.size());
    return 0;
}

// A bitmap style over the host's shared bitmap, which the shape holds
// (one lock, given back when the shape lets it go); without a bitmap the
// style keeps its place as no fill.
bool BitmapStyle(QXP* handle, stagecore::ExternalShape& s, const QXBitmapFillRecord& record, SHAPE_FILL& fill)
{
    fill = SHAPE_FILL{};
    auto* bitmap = static_cast<QXBitmap*>(record.bitmap);
    if (!bitmap) {
        // The style is still added by the callers, so the numbers of the styles after it do not
        // shift. The cleared record leaves its colour at zero.
        fill.style = SHAPE_FILL::fillSolid;
        return false;
    }
    auto clamp = [](std::int64_t v) { return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX)); };
    fill.style = static_cast<std::uint8_t>(SHAPE_FILL::fillBitmapBit | (record.type & 3));
    fill.matrix = MATRIX{clamp(record.matrix[0]), clamp(record.matrix[1]), clamp(record.matrix[2]),
                         clamp(record.matrix[3]), clamp(record.matrix[4]), clamp(record.matrix[5])};
    Player* p = P(handle);
    // The pixels stay valid because the shape holds the bitmap; fill.bits must not be used after
    // the shape has let go.
    fill.bits = s.Hold(handle, p ? p->HostTable() : nullptr, bitmap);
    return true;
}

std::int32_t AddBitmapFill(QXP* handle, void* shape, const void* record)
{
    auto* s = Building(handle, shape);
    if (!s || !record || s->fills.size() >= 0xFFFF)
        return 1;
    // The result of BitmapStyle is not needed here: with or without a bitmap the fill is added, so
    // the host's numbering stays in step.
    SHAPE_FILL fill;
    BitmapStyle(handle, *s, *static_cast<const QXBitmapFillRecord*>(record), fill);
    s->fills.push_back(fill);
    NoteStyleUnder(*s, s->fillUnder, s->fills.size());
    return 0;
}

// The record's flag bits 0-7 as the document's line flags name them: 0x40
// no caps, 0x80 square caps (else round); 0x20 miter joins, 0x10 bevel
// joins (else round); 0x02 and 0x04 the directions the width does not
// scale in; 0x01 stroke hinting.
SHAPE_LINE Line(const QXLineRecord& record)
{
    SHAPE_LINE line;
    ShapeEmptyLine(&line);
    line.thickness = static_cast<decltype(line.thickness)>(std::clamp(record.width, 0, 0x7FFF));
    const std::int32_t f = record.flags;
    // 0x40 wins over 0x80, and 0x20 over 0x10 in the next line. Flags 0x46 give no caps, round
    // joins and scale type 3, as both direction bits are set.
    line.capType = (f & 0x40) ? 0 : (f & 0x80) ? 2 : 1;
    line.joinType = (f & 0x20) ? 0 : (f & 0x10) ? 2 : 1;
    line.scaleType = static_cast<std::uint8_t>((f & 0x06) == 0x06 ? 3 : (f & 0x04) ? 2 : (f & 0x02) ? 1 : 0);
    line.strokeHinting = (f & 0x01) ? 1 : 0;
    // The limit matters for miter joins only; for the others the value from ShapeEmptyLine stays.
    if (line.joinType == 0)
        line.miterLimit = static_cast<std::uint16_t>(record.miterLimit & SHAPE_LINE::miterLimitMask);
    return line;
}

std::int32_t AddSolidLine(QXP* handle, void* shape, const QXLineRecord* record, const QXColorRecord* colour)
{
    auto* s = Building(handle, shape);
    if (!s || !record || !colour || s->lines.size() >= 0xFFFF)
        return 1;
    SHAPE_LINE line = Line(*record);
    line.fill.style = SHAPE_FILL::fillSolid;
    line.fill.color = Colour(*colour);
    s->lines.push_back(line);
    NoteStyleUnder(*s, s->lineUnder, s->lines.size());
    return 0;
}

std::int32_t AddGradientLine(QXP* handle, void* shape, const QXLineRecord* record, const QXGradientRecord* gradient)
{
    auto* s = Building(handle, shape);
    if (!s || !record || !gradient || s->lines.size() >= 0xFFFF)
        return 1;
    SHAPE_LINE line = Line(*record);
    // A refused gradient returns before anything is appended, so the shape keeps its lines and
    // their numbering.
    if (!Gradient(*gradient, line.fill))
        return 1;
    s->lines.push_back(line);
    NoteStyleUnder(*s, s->lineUnder, s->lines.size());
    return 0;
}

std::int32_t AddBitmapLine(QXP* handle, void* shape, const QXLineRecord* record, const void* bitmap)
{
    auto* s = Building(handle, shape);
    if (!s || !record || s->lines.size() >= 0xFFFF)
        return 1;
    SHAPE_LINE line = Line(*record);
    // This argument is a bitmap fill record, not the bitmap itself. Null is allowed here, unlike
    // in AddBitmapFill, and leaves a solid line in its place.
    if (bitmap)
        BitmapStyle(handle, *s, *static_cast<const QXBitmapFillRecord*>(bitmap), line.fill);
    else
        line.fill.style = SHAPE_FILL::fillSolid;
    s->lines.push_back(line);
    NoteStyleUnder(*s, s->lineUnder, s->lines.size());
    return 0;
}

// Appends one edge in the shape's own space, keeping the coordinates as given beside it when a
// matrix or finer units are in use, and grows the bounds. Its styles must have been added before,
// because their numbers are resolved at this moment.
std::int32_t AddEdge(QXP* handle, void* shape, bool newPath, const QXEdgePoint* start, const QXEdgePoint* control,
                     const QXEdgePoint* end, bool straight, std::int32_t fill0, std::int32_t fill1, std::int32_t line)
{
    auto* s = Building(handle, shape);
    if (!s || !start || !end || (!straight && !control))
        return 1;
    // Style indices count in the open section; outside it they are none.
    auto fill = [&](std::int32_t i) {
        // Turns a number within the section into one within the whole shape, still counted from 1.
        // With fillBase 3 and five fills, 1 becomes 4, 2 becomes 5, and 3 becomes 0, no fill.
        return i >= 1 && s->fillBase + i <= static_cast<std::int32_t>(s->fills.size()) ? s->fillBase + i : 0;
    };
    const std::int32_t l =
        line >= 1 && s->lineBase + line <= static_cast<std::int32_t>(s->lines.size()) ? s->lineBase + line : 0;
    auto pt = [](const QXEdgePoint& p) {
        // Keeps coordinates within 2^30 - 1 either way, so the difference of any two still fits in
        // 32 bits.
        return SPOINT{std::clamp(p.x, -0x3FFFFFFF, 0x3FFFFFFF), std::clamp(p.y, -0x3FFFFFFF, 0x3FFFFFFF)};
    };
    // In 64 bits: ends taken through a matrix near the limits do not
    // overflow.
    auto mid = [](const SPOINT& a, const SPOINT& b) {
        return SPOINT{static_cast<SCOORD>((std::int64_t{a.x} + b.x) / 2),
                      static_cast<SCOORD>((std::int64_t{a.y} + b.y) / 2)};
    };
    stagecore::ShapeEdge e;
    e.newPath = newPath;
    e.straight = straight;
    e.start = pt(*start);
    e.end = pt(*end);
    // A straight edge gets the middle of its ends as control point, so it also has a usable value
    // wherever the control is read, as in the bounds below.
    e.control = straight ? mid(e.start, e.end) : pt(*control);
    // After the first edge under a matrix, edges without one enter here too, so that inner and
    // innerOf stay parallel to edges.
    if (s->edgeMatrix >= 0 || !s->inner.empty()) {
        // Kept as given for painting; taken through their matrix for the
        // rest.
        s->inner.resize(s->edges.size());
        // Edges added before the first matrix are filled in with -1, meaning no matrix.
        s->innerOf.resize(s->edges.size(), -1);
        s->innerOf.push_back(s->edgeMatrix);
        s->inner.push_back({e.start, e.control, e.end});
        if (s->edgeMatrix >= 0) {
            const MATRIX& m = s->innerMatrices[static_cast<std::size_t>(s->edgeMatrix)];
            MatrixTransformPoint(&m, &e.start, &e.start);
            MatrixTransformPoint(&m, &e.end, &e.end);
            // The midpoint is taken again from the transformed and rounded ends, so the control
            // stays between them.
            if (straight)
                e.control = mid(e.start, e.end);
            else
                MatrixTransformPoint(&m, &e.control, &e.control);
            // A matrix can carry points beyond the range given by pt, so they are clamped a second
            // time.
            e.start = pt(QXEdgePoint{e.start.x, e.start.y});
            e.end = pt(QXEdgePoint{e.end.x, e.end.y});
            e.control = pt(QXEdgePoint{e.control.x, e.control.y});
        }
    } else if (s->units > 1) {
        // Kept as given for painting; in twips (halves away from zero) for
        // the rest.
        s->fine.push_back({e.start, e.control, e.end});
        const std::int32_t u = s->units;
        auto twips = [u](const SPOINT& p) {
            // Adding half a unit and dividing rounds to the nearest; negative values are mirrored
            // because integer division cuts towards zero. With 20 units to a twip, 30 becomes 2,
            // 29 becomes 1 and -30 becomes -2.
            auto round = [u](SCOORD v) { return v >= 0 ? (v + u / 2) / u : -((-v + u / 2) / u); };
            return SPOINT{round(p.x), round(p.y)};
        };
        e.start = twips(e.start);
        e.end = twips(e.end);
        e.control = straight ? mid(e.start, e.end) : twips(e.control);
    }
    e.fill0 = fill(fill0);
    e.fill1 = fill(fill1);
    e.line = l;
    e.section = s->sections;
    s->edges.push_back(e);
    SRECT r;
    RectSetPoint(&e.start, &r);
    RectUnionPoint(&e.end, &r);
    RectUnionPoint(&e.control, &r);
    if (l) {
        // l counts from 1 over the whole shape, hence l - 1. The box grows by half the width plus
        // 20 on each side: a thickness of 40 adds 40.
        const SCOORD half = s->lines[static_cast<std::size_t>(l - 1)].thickness / 2 + 20;
        RectInset(-half, &r);
    }
    if (RectIsEmpty(&s->bounds))
        s->bounds = r;
    else
        RectUnion(&s->bounds, &r, &s->bounds);
    return 0;
}

} // namespace

// Connects host and library and must run before the first CreatePlayer. If either table is null it
// returns 1 and changes nothing. A later call affects new players only, as each player keeps the
// host table it was created with.
std::int32_t StageCore_Initialize(const QXAFunctionTable* host, QXPFunctionTable* player)
{
    if (!host || !player)
        return 1;
    g_host = host;
    // Entries are stored without their signatures, so the compiler can't check them against the
    // host's side: changing a function's parameters means changing the type under which the host
    // calls that slot. Slots not assigned below keep what the host put there.
    QXSlot* s = player->entries;
    s[kQXP_Shutdown] = QXSlotOf(&Shutdown);
    s[kQXP_CreatePlayer] = QXSlotOf(&CreatePlayer);
    s[kQXP_DeletePlayer] = QXSlotOf(&DeletePlayer);
    s[kQXP_SetBitmap] = QXSlotOf(&SetBitmap);
    s[kQXP_IsPlaying] = QXSlotOf(&IsPlaying);
    s[kQXP_TotalFrames] = QXSlotOf(&TotalFrames);
    s[kQXP_CurrentFrame] = QXSlotOf(&CurrentFrame);
    s[kQXP_LoadMovie] = QXSlotOf(&LoadMovie);
    s[kQXP_GetMovieBounds] = QXSlotOf(&GetMovieBounds);
    s[kQXP_SetQuality] = QXSlotOf(&SetQuality);
    s[kQXP_GetQuality] = QXSlotOf(&GetQuality);
    s[kQXP_GetScaleMode] = QXSlotOf(&GetScaleMode);
    s[kQXP_SetScaleMode] = QXSlotOf(&SetScaleMode);
    s[kQXP_IsRunning] = QXSlotOf(&IsRunning);
    s[kQXP_Run] = QXSlotOf(&Run);
    s[kQXP_Suspend] = QXSlotOf(&Suspend);
    s[kQXP_DoPlay] = QXSlotOf(&DoPlay);
    s[kQXP_CancelCapture] = QXSlotOf(&CancelCapture);
    s[kQXP_SetCamera] = QXSlotOf(&SetCamera);
    s[kQXP_SetPlayerType] = QXSlotOf(&SetPlayerType);
    s[kQXP_SetLangCode] = QXSlotOf(&SetLangCode);
    s[kQXP_ShowRedrawRegions] = QXSlotOf(&ShowRedrawRegions);
    s[kQXP_SetTransparentBackground] = QXSlotOf(&SetTransparentBackground);
    s[kQXP_EnableRequestUrlBytes] = QXSlotOf(&EnableRequestUrlBytes);
    s[kQXP_OpenStream] = QXSlotOf(&OpenStream);
    s[kQXP_WriteStream] = QXSlotOf(&WriteStream);
    s[kQXP_CloseStream] = QXSlotOf(&CloseStream);
    s[kQXP_SetMovieBounds] = QXSlotOf(&SetMovieBounds);
    s[kQXP_World3DToScreenGlobal] = QXSlotOf(&World3DToScreenGlobal);
    s[kQXP_ScreenGlobalToWorld3D] = QXSlotOf(&ScreenGlobalToWorld3D);
    s[kQXP_SetContentsScaleFactor] = QXSlotOf(&SetContentsScaleFactor);
    s[kQXP_GetScriptingFuncs] = QXSlotOf(&GetScriptingFuncs);
    s[kQXP_SetOption] = QXSlotOf(&SetOption);
    s[kQXP_BitmapDetached] = QXSlotOf(&BitmapDetached);
    s[kQXP_BeginShape] = QXSlotOf(&BeginShape);
    s[kQXP_AddSolidFill] = QXSlotOf(&AddSolidFill);
    s[kQXP_AddGradientFill] = QXSlotOf(&AddGradientFill);
    s[kQXP_AddBitmapFill] = QXSlotOf(&AddBitmapFill);
    s[kQXP_AddSolidLine] = QXSlotOf(&AddSolidLine);
    s[kQXP_AddGradientLine] = QXSlotOf(&AddGradientLine);
    s[kQXP_AddBitmapLine] = QXSlotOf(&AddBitmapLine);
    s[kQXP_AddEdge] = QXSlotOf(&AddEdge);
    s[kQXP_GetShapeMatrices] = QXSlotOf(&GetShapeMatrices);
    s[kQXP_DrawRect] = QXSlotOf(&DrawRect);
    s[kQXP_PushDataBuf] = QXSlotOf(&PushDataBuf);
    s[kQXP_NextFrameDue] = QXSlotOf(&NextFrameDue);
    s[kQXP_TakeViewsChanged] = QXSlotOf(&TakeViewsChanged);
    s[kQXP_SetLastStylePattern] = QXSlotOf(&SetLastStylePattern);
    s[kQXP_SetShapeUnits] = QXSlotOf(&SetShapeUnits);
    s[kQXP_SetEdgeMatrix] = QXSlotOf(&SetEdgeMatrix);
    s[kQXP_SetEdgeJoins] = QXSlotOf(&SetEdgeJoins);
    s[kQXP_SetLastLineGradientKey] = QXSlotOf(&SetLastLineGradientKey);
    s[kQXP_JoinSection] = QXSlotOf(&JoinSection);
    return 0;
}
