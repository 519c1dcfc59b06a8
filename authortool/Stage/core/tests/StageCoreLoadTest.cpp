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
