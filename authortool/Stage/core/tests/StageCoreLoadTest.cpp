// The movies the stage core loads: a loaded text asks the host for its movie
// at the next play step, through the byte path or a stream, and keeps a copy
// of what came; the movie reader takes only well-formed files.
#include <zlib.h>

#include <functional>

#include "Stage/core/tests/StageCoreTestHost.h"

namespace {

using namespace stagecoretest;
using Bytes = std::vector<std::uint8_t>;

void PutLength(Bytes& b)
{
    const auto n = static_cast<std::uint32_t>(b.size());
    for (int i = 0; i < 4; ++i)
        b[4 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(n >> (8 * i));
}

// A movie over 20 × 20 twips at ten frames a second: FileAttributes 8, a
// PlaceObject2 at depth 1, one frame.
Bytes TextMovie()
{
    Bytes b = {'F', 'W', 'S', 10, 0, 0, 0, 0, 0x30, 0x0A, 0x00, 0xA0, 0x00, 0x0A, 0x01, 0x00};
    b.insert(b.end(), {0x44, 0x11, 0x08, 0x00, 0x00, 0x00});         // FileAttributes
    b.insert(b.end(), {0x85, 0x06, 0x02, 0x01, 0x00, 0x01, 0x00});   // PlaceObject2: character 1 at depth 1
    b.insert(b.end(), {0x40, 0x00, 0x00, 0x00});                     // ShowFrame, End
    PutLength(b);
    return b;
}

struct Requests {
    bool bytePath = true;
    std::vector<std::string> urls;
    Bytes answer;
    // The stream host's misdeeds.
    bool leaveOpen = false;
    bool failClose = false;
    bool forgeStream = false;
    bool writeAfterClose = false;
};

Requests& R()
{
    static Requests r;
    return r;
}

void* RequestBytes(QXP*, const char* url, unsigned long& length)
{
    R().urls.emplace_back(url);
    length = static_cast<unsigned long>(R().answer.size());
    return R().answer.empty() ? nullptr : R().answer.data();
}

bool RequestUrl(QXP* handle, const char* url, bool* handled, const char*, const char*, void* notify, unsigned long,
                const char*)
{
    R().urls.emplace_back(url);
    QXPFunctionTable& t = *State().player;
    QXStream stream;
    stream.notifyData = R().forgeStream ? static_cast<void*>(&stream) : notify;
    stream.url = url;
    QXSlotAs<qxp::OpenStream>(t.entries[kQXP_OpenStream])(handle, &stream);
    auto write = QXSlotAs<qxp::WriteStream>(t.entries[kQXP_WriteStream]);
    const std::size_t half = R().answer.size() / 2;
    write(handle, &stream, R().answer.data(), half);
    write(handle, &stream, R().answer.data() + half, R().answer.size() - half);
    if (!R().leaveOpen)
        QXSlotAs<qxp::CloseStream>(t.entries[kQXP_CloseStream])(handle, &stream, R().failClose ? 1 : 0);
    if (R().writeAfterClose)
        write(handle, &stream, R().answer.data(), R().answer.size());
    *handled = true;
    return true;
}

class StageCoreLoad : public CoreFixture {
protected:
    void SetUp() override
    {
        CoreFixture::SetUp();
        R() = Requests{};
        m_host.entries[kQXA_RequestUrlBytes] = QXSlotOf(&RequestBytes);
        m_host.entries[kQXA_RequestUrl] = QXSlotOf(&RequestUrl);
        ASSERT_TRUE(Load());
    }
    // A display object loaded as the text of the key.
    stagecore::DisplayNode* LoadedText(const char* key)
    {
        const QXAtom shape = New("ZuzorArod.display.StageDisplayLeaf", {Int(2)});
        EXPECT_EQ(Call(Root(), "LoadText", {shape, Str(key)}), 0);
        return Core()->NodeOf(shape);
    }
    void BytePath(bool on) { Slot<qxp::IntSetter>(kQXP_EnableRequestUrlBytes)(&m_handle, on ? 1 : 0); }
};

TEST_F(StageCoreLoad, ATextsMovieIsAskedAtThePlayStepAndCopiedAsItCame)
{
    BytePath(true);
    R().answer = TextMovie();
    stagecore::DisplayNode* text = LoadedText("42");
    stagecore::DisplayNode* named = LoadedText("../etc/passwd");
    ASSERT_TRUE(text && named);
    EXPECT_TRUE(R().urls.empty());
    Slot<qxp::BoolQuery>(kQXP_DoPlay)(&m_handle);
    EXPECT_EQ(R().urls, std::vector<std::string>{"text:42"}) << "only numbers are asked for";
    ASSERT_NE(text->movie, nullptr);
    // The host's buffer changes after the call: the copy does not.
    std::fill(R().answer.begin(), R().answer.end(), 0xEE);
    EXPECT_EQ(text->movie->bytes, TextMovie());
    EXPECT_EQ(text->movie->version, 10);
    EXPECT_EQ(text->movie->frameRate, 0x0A00);
    EXPECT_TRUE(text->movie->hasFileAttributes);
    EXPECT_EQ(text->movie->fileAttributes, 8u);
    EXPECT_EQ(text->movie->depths, std::vector<std::uint16_t>{1});
    EXPECT_EQ(text->movie->showFrames, 1u);
    EXPECT_EQ(named->movie, nullptr);
    // Asked once: the next step asks nothing.
    Slot<qxp::BoolQuery>(kQXP_DoPlay)(&m_handle);
    EXPECT_EQ(R().urls.size(), 1u);
}

TEST_F(StageCoreLoad, AStreamCountsOnlyWhenItsOwnRequestWroteItAndClosedItWell)
{
    BytePath(false);
    struct Case {
        const char* name;
        bool leaveOpen, failClose, forge, writeAfterClose;
        bool loaded;
    };
    const Case cases[] = {
        {"written and closed", false, false, false, false, true},
        {"written after closing (ignored)", false, false, false, true, true},
        {"left open", true, false, false, false, false},
        {"closed as failed", false, true, false, false, false},
        {"a stream of another request", false, false, true, false, false},
    };
    for (const Case& c : cases) {
        R().answer = TextMovie();
        R().leaveOpen = c.leaveOpen;
        R().failClose = c.failClose;
        R().forgeStream = c.forge;
        R().writeAfterClose = c.writeAfterClose;
        stagecore::DisplayNode* text = LoadedText("7");
        Slot<qxp::BoolQuery>(kQXP_DoPlay)(&m_handle);
        ASSERT_TRUE(text);
        EXPECT_EQ(text->movie != nullptr, c.loaded) << c.name;
        if (text->movie) {
            EXPECT_EQ(text->movie->bytes, TextMovie()) << c.name;
        }
    }
}

TEST_F(StageCoreLoad, AShownPreviewAsksForItsObjectsMovieAndLetsItGoWhenHidden)
{
    BytePath(true);
    R().answer = TextMovie();
    const QXAtom clip = New("ZuzorArod.display.StageDisplayObject", {Int(5)});
    const QXAtom none = New("ZuzorArod.display.StageDisplayObject", {Int(6)});
    auto show = [&](QXAtom object, std::int64_t id) {
        return Call(object, "loadInstance",
                    {Int(id), stagecore::Heap::kFalse, Int(0), Num(-1), Num(-1), stagecore::Heap::kNull, Str("hash")});
    };
    ASSERT_EQ(show(clip, 12), 0);
    ASSERT_EQ(show(none, 0), 0);
    Slot<qxp::BoolQuery>(kQXP_DoPlay)(&m_handle);
    EXPECT_EQ(R().urls, std::vector<std::string>{"symbol:12"}) << "an object without identifier asks nothing";
    ASSERT_NE(Core()->NodeOf(clip)->movie, nullptr);
    EXPECT_EQ(Core()->NodeOf(clip)->movie->bytes, TextMovie());
    ASSERT_EQ(Call(clip, "unloadInstance", {}), 0);
    EXPECT_EQ(Core()->NodeOf(clip)->movie, nullptr);
    // Hidden before the step: nothing is asked.
    ASSERT_EQ(show(clip, 13), 0);
    ASSERT_EQ(Call(clip, "unloadInstance", {}), 0);
    Slot<qxp::BoolQuery>(kQXP_DoPlay)(&m_handle);
    EXPECT_EQ(R().urls.size(), 1u);
}

TEST(StageCoreLoadedMovie, OnlyWholeMoviesAreRead)
{
    const Bytes good = TextMovie();
    stagecore::LoadedMovie movie;
    ASSERT_TRUE(stagecore::ReadLoadedMovie(good.data(), good.size(), movie));
    EXPECT_EQ(movie.frame.xmax, 20);
    EXPECT_EQ(movie.tagCount, 4u);

    // Compressed: inflated to its declared length.
    Bytes packed(good.begin(), good.begin() + 8);
    uLongf size = compressBound(static_cast<uLong>(good.size()));
    packed.resize(8 + size);
    ASSERT_EQ(compress(packed.data() + 8, &size, good.data() + 8, static_cast<uLong>(good.size() - 8)), Z_OK);
    packed.resize(8 + size);
    packed[0] = 'C';
    ASSERT_TRUE(stagecore::ReadLoadedMovie(packed.data(), packed.size(), movie));
    EXPECT_EQ(movie.bytes, good);

    struct Case {
        const char* name;
        std::function<void(Bytes&)> damage;
    };
    const Case cases[] = {
        {"other signature", [](Bytes& b) { b[0] = 'Z'; }},
        {"declared longer than the bytes", [](Bytes& b) { b[4] = static_cast<std::uint8_t>(b.size() + 1); }},
        {"declared over 64 MiB", [](Bytes& b) { b[7] = 0x10; }},
        {"cut inside the header", [](Bytes& b) { b.resize(10); PutLength(b); }},
        {"a tag longer than the file", [](Bytes& b) { b[16] = 0x7E; }},
        {"a long tag's length cut", [](Bytes& b) { b.resize(19); b[16] = 0xFF; PutLength(b); }},
    };
    for (const Case& c : cases) {
        Bytes b = good;
        c.damage(b);
        EXPECT_FALSE(stagecore::ReadLoadedMovie(b.data(), b.size(), movie)) << c.name;
        EXPECT_TRUE(movie.bytes.empty()) << c.name;
    }
    Bytes damagedPack = packed;
    damagedPack[10] ^= 0xFF;
    EXPECT_FALSE(stagecore::ReadLoadedMovie(damagedPack.data(), damagedPack.size(), movie));
    EXPECT_FALSE(stagecore::ReadLoadedMovie(nullptr, 0, movie));
}

} // namespace

namespace {

// Bits of shape records, most significant first.
struct MovieBits {
    Bytes& out;
    int used = 8;
    void Put(std::int64_t value, int count)
    {
        for (int i = count - 1; i >= 0; --i) {
            if (used == 8) {
                out.push_back(0);
                used = 0;
            }
            if ((value >> i) & 1)
                out.back() = static_cast<std::uint8_t>(out.back() | (0x80 >> used));
            ++used;
        }
    }
    void Align() { used = 8; }
};

void PutMovieTag(Bytes& b, int code, const Bytes& body)
{
    const std::uint32_t head = (std::uint32_t(code) << 6) | 0x3F;
    b.push_back(static_cast<std::uint8_t>(head));
    b.push_back(static_cast<std::uint8_t>(head >> 8));
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<std::uint8_t>(body.size() >> (8 * i)));
    b.insert(b.end(), body.begin(), body.end());
}

// A movie of w × h pixels whose one frame shows a rectangle (twips) filled
// with the colour (0xRRGGBB), placed at depth 1.
Bytes RectangleMovie(int w, int h, SRECT r, std::uint32_t rgb)
{
    Bytes b = {'F', 'W', 'S', 10, 0, 0, 0, 0};
    {
        MovieBits bits{b};
        bits.Put(16, 5);
        for (std::int64_t v : {0, w * 20, 0, h * 20})
            bits.Put(v, 16);
    }
    b.insert(b.end(), {0x00, 0x0C, 0x01, 0x00});   // 12 frames a second, one frame
    Bytes shape = {0x01, 0x00};                    // character 1
    {
        MovieBits bits{shape};
        bits.Put(16, 5);
        for (std::int64_t v : {r.xmin, r.xmax, r.ymin, r.ymax})
            bits.Put(v, 16);
    }
    shape.insert(shape.end(), {0x01, 0x00, static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                               static_cast<std::uint8_t>(rgb), 0x00, 0x10});   // one fill, no line; 1 fill bit
    {
        MovieBits bits{shape};
        // Move to the corner with fill 1 on the right.
        bits.Put(0, 1), bits.Put(0, 1), bits.Put(0, 1), bits.Put(1, 1), bits.Put(0, 1), bits.Put(1, 1);
        bits.Put(16, 5), bits.Put(r.xmin, 16), bits.Put(r.ymin, 16);
        bits.Put(1, 1);
        // Four straight edges, clockwise.
        const std::int64_t dx = r.xmax - r.xmin, dy = r.ymax - r.ymin;
        for (const auto& [x, y] : {std::pair{dx, std::int64_t(0)}, {0, dy}, {-dx, 0}, {0, -dy}}) {
            bits.Put(1, 1), bits.Put(1, 1), bits.Put(14, 4);   // 16 bits a delta
            bits.Put(1, 1), bits.Put(x, 16), bits.Put(y, 16);
        }
        bits.Put(0, 6);
    }
    PutMovieTag(b, 2, shape);
    PutMovieTag(b, 26, {0x02, 0x01, 0x00, 0x01, 0x00});   // PlaceObject2: character 1 at depth 1
    PutMovieTag(b, 1, {});
    PutMovieTag(b, 0, {});
    PutLength(b);
    return b;
}

constexpr int kMovieWide = 64, kMovieHigh = 48;
// Twips to device pixels, 16.16: about 1/20.
constexpr SFIXED kMovieView = 3277;

std::uint32_t MoviePixelAt(CBitBuffer& bits, int x, int y)
{
    return bits.Row(y)[x];
}

bool NearPixel(std::uint32_t a, std::uint32_t b, int tolerance)
{
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

} // namespace

// A shown compiled clip's preview movie is painted where its display
// object lies, over what lies below it; hidden again, its pixels go.
TEST_F(StageCoreLoad, AShownPreviewsMovieIsPaintedWhereItsObjectLies)
{
    QXAtom view = 0;
    ASSERT_EQ(Call(Root(), "AddView", {}, &view), 0);
    ASSERT_EQ(Call(Root(), "DrawingView", {view}), 0);
    CBitBuffer pixels;
    ASSERT_TRUE(pixels.CreateBits(kMovieWide, kMovieHigh));
    QXBitmap bitmap;
    bitmap.bits = pixels.LockBits();
    bitmap.width = kMovieWide;
    bitmap.height = kMovieHigh;
    bitmap.rowBytes = pixels.rowBytes();
    bitmap.bitsPerPixel = 32;
    ASSERT_EQ(Slot<qxp::SetBitmap>(kQXP_SetBitmap)(&m_handle, &bitmap), 0);
    QXMatrix camera{kMovieView * 4.0, 0, 0, kMovieView * 4.0, 0, 0};
    ASSERT_TRUE(Slot<qxp::SetCamera>(kQXP_SetCamera)(&m_handle, &camera));
    BytePath(true);
    // A red rectangle from (10, 5) to (30, 25) pixels in a 40 × 30 movie.
    R().answer = RectangleMovie(40, 30, SRECT{200, 600, 100, 500}, 0xFF0000);
    const QXAtom clip = New("ZuzorArod.display.StageDisplayObject", {Int(5)});
    ASSERT_EQ(Call(Root(), "AddChildToParent", {clip, view, Int(-1)}), 0);
    ASSERT_EQ(Call(clip, "loadInstance",
                   {Int(12), stagecore::Heap::kFalse, Int(0), Num(-1), Num(-1), stagecore::Heap::kNull, Str("hash")}),
              0);
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(Slot<qxp::BoolQuery>(kQXP_DoPlay)(&m_handle));
    ASSERT_NE(Core()->NodeOf(clip)->movie, nullptr);
    const std::uint32_t white = 0xFFFFFFFFu, red = 0xFFFF0000u;
    struct Probe {
        int x, y;
        std::uint32_t expected;
    };
    const Probe probes[] = {{11, 6, red}, {20, 15, red}, {29, 24, red}, {8, 15, white}, {32, 15, white},
                            {20, 3, white}, {20, 27, white}, {50, 40, white}};
    for (const Probe& p : probes)
        EXPECT_TRUE(NearPixel(MoviePixelAt(pixels, p.x, p.y), p.expected, 2))
            << p.x << ", " << p.y << ": " << std::hex << MoviePixelAt(pixels, p.x, p.y);
    // The edges land on whole pixels as the renderer puts them.
    int reds = 0;
    for (int y = 0; y < kMovieHigh; ++y)
        for (int x = 0; x < kMovieWide; ++x)
            reds += NearPixel(MoviePixelAt(pixels, x, y), red, 2) ? 1 : 0;
    EXPECT_NEAR(reds, 20 * 20, 42);

    ASSERT_EQ(Call(clip, "unloadInstance", {}), 0);
    ASSERT_TRUE(Slot<qxp::BoolQuery>(kQXP_DoPlay)(&m_handle));
    for (const Probe& p : probes)
        EXPECT_TRUE(NearPixel(MoviePixelAt(pixels, p.x, p.y), white, 2)) << "hidden: " << p.x << ", " << p.y;

    // A movie that does not read paints nothing and is not read again.
    R().answer = RectangleMovie(40, 30, SRECT{200, 600, 100, 500}, 0xFF0000);
    R().answer.resize(R().answer.size() - 12);
    PutLength(R().answer);
    ASSERT_EQ(Call(clip, "loadInstance",
                   {Int(12), stagecore::Heap::kFalse, Int(0), Num(-1), Num(-1), stagecore::Heap::kNull, Str("hash")}),
              0);
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(Slot<qxp::BoolQuery>(kQXP_DoPlay)(&m_handle));
    EXPECT_TRUE(NearPixel(MoviePixelAt(pixels, 20, 15), white, 2));
    Slot<qxp::SetBitmap>(kQXP_SetBitmap)(&m_handle, nullptr);
    pixels.UnlockBits();
}

using StageCorePushedMovie = CoreFixture;

// A movie given by its bytes (a preview) is painted over the whole bitmap
// at each play step, on a transparent background when asked; bytes that
// are no movie, or a movie pushed with none awaited, are refused, and
// neither makes the player abort.
TEST_F(StageCorePushedMovie, AMovieGivenByItsBytesIsPaintedOverTheBitmap)
{
    auto load = [&](const char* url) { return Slot<qxp::LoadMovie>(kQXP_LoadMovie)(&m_handle, 0, url, 0) == 0; };
    auto push = Slot<qxp::PushDataBuf>(kQXP_PushDataBuf);
    ASSERT_NE(push, nullptr);
    Bytes movie = RectangleMovie(16, 12, SRECT{80, 240, 40, 200}, 0x2050A0);
    EXPECT_FALSE(push(&m_handle, movie.data(), static_cast<std::int32_t>(movie.size()))) << "none awaited";

    CBitBuffer pixels;
    ASSERT_TRUE(pixels.CreateBits(16, 12));
    QXBitmap bitmap;
    bitmap.bits = pixels.LockBits();
    bitmap.width = 16;
    bitmap.height = 12;
    bitmap.rowBytes = pixels.rowBytes();
    bitmap.bitsPerPixel = 32;
    ASSERT_EQ(Slot<qxp::SetBitmap>(kQXP_SetBitmap)(&m_handle, &bitmap), 0);
    for (bool transparent : {true, false}) {
        SCOPED_TRACE(transparent);
        Slot<qxp::IntSetter>(kQXP_SetTransparentBackground)(&m_handle, transparent ? 1 : 0);
        for (int y = 0; y < 12; ++y)
            std::fill_n(pixels.Row(y), 16, 0x12345678u);
        ASSERT_TRUE(load("file://bitmappreview.swf"));
        const std::size_t half = movie.size() / 2;
        ASSERT_TRUE(push(&m_handle, movie.data(), static_cast<std::int32_t>(half)));
        ASSERT_TRUE(push(&m_handle, movie.data() + half, static_cast<std::int32_t>(movie.size() - half)));
        ASSERT_TRUE(push(&m_handle, nullptr, 0));
        ASSERT_TRUE(Slot<qxp::BoolQuery>(kQXP_DoPlay)(&m_handle));
        EXPECT_TRUE(NearPixel(MoviePixelAt(pixels, 8, 6), 0xFF2050A0u, 2)) << std::hex << MoviePixelAt(pixels, 8, 6);
        EXPECT_TRUE(NearPixel(MoviePixelAt(pixels, 1, 1), transparent ? 0u : 0xFFFFFFFFu, 0)) << std::hex << MoviePixelAt(pixels, 1, 1);
    }
    Bytes damaged = movie;
    damaged[0] = 'Z';
    ASSERT_TRUE(load("file://bitmappreview.swf"));
    EXPECT_TRUE(push(&m_handle, damaged.data(), static_cast<std::int32_t>(damaged.size())));
    EXPECT_FALSE(push(&m_handle, nullptr, 0));
    EXPECT_FALSE(Slot<qxp::BoolQuery>(kQXP_DoPlay)(&m_handle)) << "nothing to play";
    EXPECT_EQ(State().aborts, 0);
    Slot<qxp::SetBitmap>(kQXP_SetBitmap)(&m_handle, nullptr);
    pixels.UnlockBits();
}

namespace {

// The body of a DefineShape of character `id`: a rectangle (twips) filled
// with the colour (0xRRGGBB).
Bytes RectangleShape(int id, SRECT r, std::uint32_t rgb)
{
    Bytes b = RectangleMovie(1, 1, r, rgb);
    // The movie's first tag, past its 8-byte head and its 9-byte frame
    // rectangle, rate and count: its long header (6 bytes), then the body.
    const std::size_t at = 8 + 9 + 4;
    const std::uint32_t size = std::uint32_t(b[at + 2]) | (std::uint32_t(b[at + 3]) << 8);
    Bytes shape(b.begin() + static_cast<std::ptrdiff_t>(at + 6), b.begin() + static_cast<std::ptrdiff_t>(at + 6 + size));
    shape[0] = static_cast<std::uint8_t>(id);
    shape[1] = static_cast<std::uint8_t>(id >> 8);
    return shape;
}

// The tags that show character `id` alone at depth 1 for one frame (the one
// there before, if any, taken away first).
void ShowAlone(Bytes& b, int id, bool replace)
{
    if (replace)
        PutMovieTag(b, 28, {0x01, 0x00});   // RemoveObject2 at depth 1
    PutMovieTag(b, 26, {0x02, 0x01, 0x00, static_cast<std::uint8_t>(id), static_cast<std::uint8_t>(id >> 8)});
    PutMovieTag(b, 1, {});
}

// A 40 × 30 pixel movie whose pictures are the colours in turn, each a
// rectangle from (10, 5) to (30, 25) pixels: on its own timeline of that
// many frames, or on a sprite of that many frames that its one frame holds.
Bytes ColoursMovie(const std::vector<std::uint32_t>& colours, bool inSprite)
{
    Bytes b = {'F', 'W', 'S', 10, 0, 0, 0, 0};
    {
        MovieBits bits{b};
        bits.Put(16, 5);
        for (std::int64_t v : {0, 40 * 20, 0, 30 * 20})
            bits.Put(v, 16);
    }
    const auto frames = static_cast<std::uint8_t>(inSprite ? 1 : colours.size());
    b.insert(b.end(), {0x00, 0x0C, frames, 0x00});
    for (std::size_t i = 0; i < colours.size(); ++i)
        PutMovieTag(b, 2, RectangleShape(static_cast<int>(i + 1), SRECT{200, 600, 100, 500}, colours[i]));
    if (inSprite) {
        const int spriteId = static_cast<int>(colours.size()) + 1;
        Bytes sprite = {static_cast<std::uint8_t>(spriteId), 0x00, static_cast<std::uint8_t>(colours.size()), 0x00};
        for (std::size_t i = 0; i < colours.size(); ++i)
            ShowAlone(sprite, static_cast<int>(i + 1), i > 0);
        PutMovieTag(sprite, 0, {});
        PutMovieTag(b, 39, sprite);
        ShowAlone(b, spriteId, false);
    } else {
        for (std::size_t i = 0; i < colours.size(); ++i)
            ShowAlone(b, static_cast<int>(i + 1), i > 0);
    }
    PutMovieTag(b, 0, {});
    PutLength(b);
    return b;
}

} // namespace

// A shown compiled clip's preview movie plays at its frame rate: a play
// step a frame's time after the last shows its next frame, from the last
// back to the first, whether the frames are its own timeline's or those of
// a sprite that its one frame holds; steps in between change nothing, and
// a movie of one picture is painted once and left.
TEST_F(StageCoreLoad, AShownPreviewsMoviePlaysItsFramesAtSuccessivePlaySteps)
{
    QXAtom view = 0;
    ASSERT_EQ(Call(Root(), "AddView", {}, &view), 0);
    ASSERT_EQ(Call(Root(), "DrawingView", {view}), 0);
    CBitBuffer pixels;
    ASSERT_TRUE(pixels.CreateBits(kMovieWide, kMovieHigh));
    QXBitmap bitmap;
    bitmap.bits = pixels.LockBits();
    bitmap.width = kMovieWide;
    bitmap.height = kMovieHigh;
    bitmap.rowBytes = pixels.rowBytes();
    bitmap.bitsPerPixel = 32;
    ASSERT_EQ(Slot<qxp::SetBitmap>(kQXP_SetBitmap)(&m_handle, &bitmap), 0);
    QXMatrix camera{kMovieView * 4.0, 0, 0, kMovieView * 4.0, 0, 0};
    ASSERT_TRUE(Slot<qxp::SetCamera>(kQXP_SetCamera)(&m_handle, &camera));
    BytePath(true);
    const std::uint32_t red = 0xFF0000, green = 0x00C000, blue = 0x0000FF;
    struct Case {
        const char* name;
        Bytes movie;
        std::vector<std::uint32_t> shown;   // at the steps from the one it came at
    };
    double now = 100;
    Core()->clock = [&now] { return now; };
    const Case cases[] = {
        {"three frames", ColoursMovie({red, green, blue}, false), {red, green, blue, red, green}},
        {"a sprite of three frames held", ColoursMovie({red, green, blue}, true), {red, green, blue, red, green}},
        {"one picture", ColoursMovie({blue}, false), {blue, blue, blue}},
    };
    std::int64_t id = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        R().answer = c.movie;
        const QXAtom clip = New("ZuzorArod.display.StageDisplayObject", {Int(5)});
        ASSERT_EQ(Call(Root(), "AddChildToParent", {clip, view, Int(-1)}), 0);
        ASSERT_EQ(Call(clip, "loadInstance", {Int(++id), stagecore::Heap::kFalse, Int(0), Num(-1), Num(-1),
                                              stagecore::Heap::kNull, Str("hash")}),
                  0);
        for (std::size_t step = 0; step < c.shown.size(); ++step) {
            // A frame's time (twelve frames a second) passes between steps.
            if (step > 0)
                now += 1.0 / 12 + 1e-6;
            const bool still = c.shown.size() == 3;
            // A mark on the bitmap stays where the step paints nothing.
            constexpr std::uint32_t kMark = 0xFF123456u;
            if (still && step > 0)
                pixels.Row(15)[20] = kMark;
            ASSERT_TRUE(Slot<qxp::BoolQuery>(kQXP_DoPlay)(&m_handle));
            ASSERT_NE(Core()->NodeOf(clip)->movie, nullptr);
            const std::uint32_t shown = MoviePixelAt(pixels, 20, 15);
            const std::uint32_t expected = still && step > 0 ? kMark : 0xFF000000u | c.shown[step];
            EXPECT_TRUE(NearPixel(shown, expected, 2)) << "step " << step << ": " << std::hex << shown;
            EXPECT_TRUE(NearPixel(MoviePixelAt(pixels, 5, 15), 0xFFFFFFFFu, 2)) << "step " << step;
            // Steps before the next frame is due (a burst of them, as an
            // export runs until clean) show and repaint nothing new.
            pixels.Row(15)[20] = kMark;
            for (int burst = 0; burst < 3; ++burst) {
                now += 0.01;
                ASSERT_TRUE(Slot<qxp::BoolQuery>(kQXP_DoPlay)(&m_handle));
            }
            EXPECT_EQ(MoviePixelAt(pixels, 20, 15), kMark) << "burst after step " << step;
            pixels.Row(15)[20] = shown;
            now -= 0.03;
        }
        ASSERT_EQ(Call(clip, "unloadInstance", {}), 0);
        ASSERT_TRUE(Slot<qxp::BoolQuery>(kQXP_DoPlay)(&m_handle));
        EXPECT_TRUE(NearPixel(MoviePixelAt(pixels, 20, 15), 0xFFFFFFFFu, 2)) << "hidden";
        ASSERT_EQ(Call(Root(), "RemoveFromParent", {clip}), 0);
    }
    Slot<qxp::SetBitmap>(kQXP_SetBitmap)(&m_handle, nullptr);
    pixels.UnlockBits();
}

// The host asks whether anything plays so that it steps the player only
// then: a shown preview of several pictures plays, its next frame due one
// frame's time after the last; one picture, a preview taken off the view's
// tree or hidden, plays nothing.
TEST_F(StageCoreLoad, ThePlayerTellsWhenAShownMoviesNextFrameIsDueAndWhenNothingPlays)
{
    QXAtom view = 0;
    ASSERT_EQ(Call(Root(), "AddView", {}, &view), 0);
    ASSERT_EQ(Call(Root(), "DrawingView", {view}), 0);
    CBitBuffer pixels;
    ASSERT_TRUE(pixels.CreateBits(kMovieWide, kMovieHigh));
    QXBitmap bitmap;
    bitmap.bits = pixels.LockBits();
    bitmap.width = kMovieWide;
    bitmap.height = kMovieHigh;
    bitmap.rowBytes = pixels.rowBytes();
    bitmap.bitsPerPixel = 32;
    ASSERT_EQ(Slot<qxp::SetBitmap>(kQXP_SetBitmap)(&m_handle, &bitmap), 0);
    BytePath(true);
    double now = 100;
    Core()->clock = [&now] { return now; };
    const auto due = Slot<qxp::NextFrameDue>(kQXP_NextFrameDue);
    ASSERT_NE(due, nullptr);
    double in = -1;
    EXPECT_EQ(due(&m_handle, &in), 0) << "nothing loaded";
    const auto load = [&](const Bytes& movie, std::int64_t id) {
        R().answer = movie;
        const QXAtom clip = New("ZuzorArod.display.StageDisplayObject", {Int(5)});
        EXPECT_EQ(Call(Root(), "AddChildToParent", {clip, view, Int(-1)}), 0);
        EXPECT_EQ(Call(clip, "loadInstance",
                       {Int(id), stagecore::Heap::kFalse, Int(0), Num(-1), Num(-1), stagecore::Heap::kNull, Str("hash")}),
                  0);
        EXPECT_TRUE(Slot<qxp::BoolQuery>(kQXP_DoPlay)(&m_handle));
        return clip;
    };
    const QXAtom still = load(ColoursMovie({0x0000FF}, false), 31);
    EXPECT_EQ(due(&m_handle, &in), 0) << "one picture";
    const QXAtom playing = load(ColoursMovie({0xFF0000, 0x00C000}, false), 32);
    ASSERT_EQ(due(&m_handle, &in), 1);
    EXPECT_NEAR(in, 1.0 / 12, 1e-6);
    now += 0.05;
    ASSERT_EQ(due(&m_handle, &in), 1);
    EXPECT_NEAR(in, 1.0 / 12 - 0.05, 1e-6);
    now += 0.5;
    ASSERT_EQ(due(&m_handle, &in), 1);
    EXPECT_EQ(in, 0) << "overdue";
    // A step shows the frame; the next is a frame's time later.
    EXPECT_TRUE(Slot<qxp::BoolQuery>(kQXP_DoPlay)(&m_handle));
    ASSERT_EQ(due(&m_handle, &in), 1);
    EXPECT_NEAR(in, 1.0 / 12, 1e-6);
    ASSERT_EQ(Call(Root(), "RemoveFromParent", {playing}), 0);
    EXPECT_EQ(due(&m_handle, &in), 0) << "off the view's tree";
    ASSERT_EQ(Call(Root(), "AddChildToParent", {playing, view, Int(-1)}), 0);
    EXPECT_EQ(due(&m_handle, &in), 1) << "back on it";
    ASSERT_EQ(Call(playing, "unloadInstance", {}), 0);
    EXPECT_TRUE(Slot<qxp::BoolQuery>(kQXP_DoPlay)(&m_handle));
    EXPECT_EQ(due(&m_handle, &in), 0) << "hidden";
    ASSERT_EQ(Call(Root(), "RemoveFromParent", {still}), 0);
    Slot<qxp::SetBitmap>(kQXP_SetBitmap)(&m_handle, nullptr);
    pixels.UnlockBits();
}

// A pushed movie plays as well: the first play step paints its first
// frame, a later one its next when that is due.
TEST_F(StageCorePushedMovie, APushedMoviePlaysItsFramesAtSuccessivePlaySteps)
{
    CBitBuffer pixels;
    ASSERT_TRUE(pixels.CreateBits(40, 30));
    QXBitmap bitmap;
    bitmap.bits = pixels.LockBits();
    bitmap.width = 40;
    bitmap.height = 30;
    bitmap.rowBytes = pixels.rowBytes();
    bitmap.bitsPerPixel = 32;
    ASSERT_EQ(Slot<qxp::SetBitmap>(kQXP_SetBitmap)(&m_handle, &bitmap), 0);
    const std::uint32_t red = 0xFF0000, green = 0x00C000, blue = 0x0000FF;
    double now = 100;
    Core()->clock = [&now] { return now; };
    for (bool inSprite : {false, true}) {
        SCOPED_TRACE(inSprite);
        Bytes movie = ColoursMovie({red, green, blue}, inSprite);
        ASSERT_EQ(Slot<qxp::LoadMovie>(kQXP_LoadMovie)(&m_handle, 0, "file://preview.swf", 0), 0);
        auto push = Slot<qxp::PushDataBuf>(kQXP_PushDataBuf);
        ASSERT_TRUE(push(&m_handle, movie.data(), static_cast<std::int32_t>(movie.size())));
        ASSERT_TRUE(push(&m_handle, nullptr, 0));
        for (std::uint32_t expected : {red, green, blue, red}) {
            now += 1.0 / 12 + 1e-6;
            // A second step before the next frame is due shows the same.
            for (int again = 0; again < 2; ++again) {
                ASSERT_TRUE(Slot<qxp::BoolQuery>(kQXP_DoPlay)(&m_handle));
                EXPECT_TRUE(NearPixel(MoviePixelAt(pixels, 20, 15), 0xFF000000u | expected, 2))
                    << std::hex << expected << ": " << MoviePixelAt(pixels, 20, 15) << " " << again;
            }
        }
    }
    // Once painted, the pushed movie's next frame is due a frame's time
    // after its last; a movie of one picture plays nothing.
    double in = -1;
    ASSERT_EQ(Slot<qxp::NextFrameDue>(kQXP_NextFrameDue)(&m_handle, &in), 1);
    EXPECT_NEAR(in, 1.0 / 12, 1e-5);
    Bytes still = ColoursMovie({blue}, false);
    ASSERT_EQ(Slot<qxp::LoadMovie>(kQXP_LoadMovie)(&m_handle, 0, "file://preview.swf", 0), 0);
    ASSERT_TRUE(Slot<qxp::PushDataBuf>(kQXP_PushDataBuf)(&m_handle, still.data(), static_cast<std::int32_t>(still.size())));
    ASSERT_TRUE(Slot<qxp::PushDataBuf>(kQXP_PushDataBuf)(&m_handle, nullptr, 0));
    ASSERT_TRUE(Slot<qxp::BoolQuery>(kQXP_DoPlay)(&m_handle));
    EXPECT_EQ(Slot<qxp::NextFrameDue>(kQXP_NextFrameDue)(&m_handle, &in), 0);
    Slot<qxp::SetBitmap>(kQXP_SetBitmap)(&m_handle, nullptr);
    pixels.UnlockBits();
}

// A preview movie shown larger than its pixels may be keeps its shape: both
// sides shrink alike, so the movie still fills its frame to the corners.
TEST_F(StageCoreLoad, APreviewsMovieShownPastItsMostPixelsStillFillsItsFrame)
{
    QXAtom view = 0;
    ASSERT_EQ(Call(Root(), "AddView", {}, &view), 0);
    ASSERT_EQ(Call(Root(), "DrawingView", {view}), 0);
    CBitBuffer pixels;
    ASSERT_TRUE(pixels.CreateBits(kMovieWide, kMovieHigh));
    QXBitmap bitmap;
    bitmap.bits = pixels.LockBits();
    bitmap.width = kMovieWide;
    bitmap.height = kMovieHigh;
    bitmap.rowBytes = pixels.rowBytes();
    bitmap.bitsPerPixel = 32;
    ASSERT_EQ(Slot<qxp::SetBitmap>(kQXP_SetBitmap)(&m_handle, &bitmap), 0);
    // A 40 × 30 movie red all over, shown 50 times as large: 2000 × 1500.
    QXMatrix camera{kMovieView * 50.0, 0, 0, kMovieView * 50.0, 0, 0};
    ASSERT_TRUE(Slot<qxp::SetCamera>(kQXP_SetCamera)(&m_handle, &camera));
    BytePath(true);
    R().answer = RectangleMovie(40, 30, SRECT{0, 800, 0, 600}, 0xFF0000);
    const QXAtom clip = New("ZuzorArod.display.StageDisplayObject", {Int(5)});
    ASSERT_EQ(Call(Root(), "AddChildToParent", {clip, view, Int(-1)}), 0);
    ASSERT_EQ(Call(clip, "loadInstance",
                   {Int(12), stagecore::Heap::kFalse, Int(0), Num(-1), Num(-1), stagecore::Heap::kNull, Str("hash")}),
              0);
    ASSERT_TRUE(Slot<qxp::BoolQuery>(kQXP_DoPlay)(&m_handle));
    for (const auto& [x, y] : {std::pair{1, 1}, {32, 1}, {62, 46}})
        EXPECT_TRUE(NearPixel(MoviePixelAt(pixels, x, y), 0xFFFF0000u, 2))
            << x << ", " << y << ": " << std::hex << MoviePixelAt(pixels, x, y);
    Slot<qxp::SetBitmap>(kQXP_SetBitmap)(&m_handle, nullptr);
    pixels.UnlockBits();
}
