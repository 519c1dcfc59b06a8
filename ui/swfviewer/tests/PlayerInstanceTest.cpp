// The player instance over a recording player library: bitmap sizes and
// their description, invalidation and event coordinates at scale factors,
// which files and resource addresses load, and trace lines.
#include "ui/swfviewer/KestoPlayerInstance.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "Utility/ConfigurationFolders.h"
#include "Utility/TraceHost.h"
#include "revozodod/UTF.h"
#include "AppResources/ResourceManager.h"
#include "ui/swfviewer/PlayerBitmap.h"
#include "ui/swfviewer/PlayerKeys.h"
#include "ui/swfviewer/PlayerView.h"
#include "ui/swfviewer/DialogMovie.h"

namespace kestopro::swfviewer {
namespace {

// What the fake player library was asked.
struct PlayerCalls {
    // Each description is copied by value, but its pixel pointer still leads to the instance's own
    // memory. The last entry is the bitmap now in use.
    std::vector<QXBitmap> bitmaps;
    std::vector<std::string> loads;
    std::vector<bool> plays;
    std::vector<std::pair<std::int32_t, std::int32_t>> eventPoints;
    std::vector<std::int32_t> eventTypes;
    // The copies keep their text pointer, which may not outlive the call. Tests read the wording
    // from eventTexts, which has one entry for each event at the same index.
    std::vector<QXEvent> events;
    std::vector<std::u16string> eventTexts;
    // Holds top, left, bottom, right in that order, and is replaced rather than appended to on
    // each call.
    std::vector<std::int32_t> rect;
    std::vector<std::uint8_t> streamed;
    int opened = 0, closed = 0, destroyed = 0;
    // Handed back as the answer to the set-bitmap call. Any value but 0 makes the instance treat
    // the bitmap as refused.
    int refuseBitmap = 0;
    // The movie's size the player tells once a movie is loaded (0: none).
    std::int32_t movieWidth = 0, movieHeight = 0;
    std::vector<std::int32_t> playerTypes;
    std::vector<std::int32_t> waterMarkOff;
};
// The table holds plain function pointers, so its lambdas can capture nothing and reach the
// running test's record only through this pointer. It is set from SetUp to TearDown and null
// otherwise.
PlayerCalls* s_calls = nullptr;
bool s_refuseEntry = false;

} // namespace
} // namespace kestopro::swfviewer

// The players of this program: the player library of its folder's
// configuration hands its table to this function.
extern "C" std::int32_t KestoProgramPlayer_Initialize(const QXAFunctionTable*, QXPFunctionTable* table)
{
    using kestopro::swfviewer::s_calls;
    // A nonzero answer leaves before any slot is filled, which to the instance means that there is
    // no player to create.
    if (kestopro::swfviewer::s_refuseEntry)
        return 1;
    QXSlot* t = table->entries;
    t[kQXP_CreatePlayer] = QXSlotOf(static_cast<qxp::CreatePlayer>([](QXP*) -> std::int32_t { return 0; }));
    t[kQXP_DeletePlayer] = QXSlotOf(static_cast<qxp::DeletePlayer>([](QXP*) {
        // Of the entries that use the record, only this one allows for a null s_calls. The others
        // write through it unchecked, so no player may be loaded, resized or sent events outside a
        // running test.
        if (s_calls)
            ++s_calls->destroyed;
    }));
    t[kQXP_SetBitmap] = QXSlotOf(static_cast<qxp::SetBitmap>([](QXP*, const QXBitmap* bits) -> std::int32_t {
        s_calls->bitmaps.push_back(*bits);
        return s_calls->refuseBitmap;
    }));
    t[kQXP_SetRect] = QXSlotOf(static_cast<qxp::SetRect>(
        [](QXP*, std::int32_t top, std::int32_t left, std::int32_t bottom, std::int32_t right) {
            s_calls->rect = {top, left, bottom, right};
        }));
    t[kQXP_HandleEvent] = QXSlotOf(static_cast<qxp::HandleEvent>([](QXP*, QXEvent* event) -> std::int32_t {
        s_calls->eventTypes.push_back(event->type);
        s_calls->events.push_back(*event);
        // The text comes with a length, so it is copied by count and not up to a terminator. An
        // event without text still adds an empty string, which keeps the indexes in step with
        // events.
        s_calls->eventTexts.emplace_back(event->text ? std::u16string(event->text, static_cast<std::size_t>(event->textLength))
                                                     : std::u16string());
        s_calls->eventPoints.emplace_back(event->value1, event->value2);
        // Answers 1 for every event. Where a test expects a view to answer false, as for the shift
        // key, that answer is the view's own.
        return 1;
    }));
    t[kQXP_LoadMovie] = QXSlotOf(static_cast<qxp::LoadMovie>([](QXP*, std::int32_t, const char* url, std::int32_t play) -> std::int32_t {
        s_calls->loads.push_back(url);
        s_calls->plays.push_back(play != 0);
        return 0;
    }));
    t[kQXP_GetMovieBounds] = QXSlotOf(static_cast<qxp::GetMovieBounds>([](QXP*, std::int32_t* w, std::int32_t* h) {
        // Bounds are told only after a load has been recorded and when the test has set a width.
        // Loads are never taken back, so a later failed load still gets the earlier movie's size.
        if (s_calls->loads.empty() || s_calls->movieWidth == 0)
            return false;
        *w = s_calls->movieWidth;
        *h = s_calls->movieHeight;
        return true;
    }));
    t[kQXP_SetPlayerType] = QXSlotOf(static_cast<qxp::IntSetter>([](QXP*, std::int32_t type) {
        s_calls->playerTypes.push_back(type);
        return true;
    }));
    t[kQXP_SetDoNotDisplayWaterMark] = QXSlotOf(static_cast<qxp::IntSetter>([](QXP*, std::int32_t off) {
        s_calls->waterMarkOff.push_back(off);
        return false;
    }));
    t[kQXP_OpenStream] = QXSlotOf(static_cast<qxp::OpenStream>([](QXP*, QXStream*) -> std::int32_t {
        // The comma expression counts the call and then yields 0, the success answer.
        return ++s_calls->opened, 0;
    }));
    t[kQXP_WriteStream] = QXSlotOf(static_cast<qxp::WriteStream>(
        [](QXP*, QXStream*, const std::uint8_t* bytes, std::size_t size) -> std::int32_t {
            // Appends, so a body sent in several writes ends up as one run of bytes.
            s_calls->streamed.insert(s_calls->streamed.end(), bytes, bytes + size);
            return 0;
        }));
    t[kQXP_CloseStream] = QXSlotOf(static_cast<qxp::CloseStream>([](QXP*, QXStream*, std::int32_t) -> std::int32_t {
        return ++s_calls->closed, 0;
    }));
    return 0;
}

namespace kestopro::swfviewer {
namespace {

// A surface without a window: it reports a settable size, 100 by 50 at first, and notes each
// invalidated area in view units, after the instance has divided by its scale factor.
struct PlayerTestView : PlayerViewSurface {
    double width = 100, height = 50;
    std::vector<PlayerViewArea> invalidated;
    double GetViewWidth() const override { return width; }
    double GetViewHeight() const override { return height; }
    void InvalidateViewArea(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) override
    {
        invalidated.push_back({x, y, w, h});
    }
};

class PlayerInstanceTest : public ::testing::Test {
protected:
    // Has to run before a test makes a player, because the table entries write into the record as
    // soon as the instance calls them.
    void SetUp() override { s_calls = &calls; }
    void TearDown() override
    {
        // The confirmation is held statically and in one test captures a local vector by
        // reference, so it must be dropped before the next test. The refusal flag is static too
        // and would leave later tests without a player.
        KestoPlayerInstance::SetFetchConfirmation(nullptr);
        s_refuseEntry = false;
        s_calls = nullptr;
    }
    PlayerCalls calls;
    PlayerTestView view;
};

TEST_F(PlayerInstanceTest, AtScaleTwoTheBitmapHasTwiceThePixelsAndEventsReachThePlayerScaled)
{
    KestoPlayerInstance player(view, 0);
    // The view stays 100 by 50 units; the bitmap becomes 100 * 2 = 200 by 50 * 2 = 100 pixels.
    player.SetScaleFactor(2);
    ASSERT_FALSE(calls.bitmaps.empty());
    const QXBitmap& bits = calls.bitmaps.back();
    EXPECT_EQ(bits.width, 200);
    EXPECT_EQ(bits.height, 100);
    // 200 pixels of 4 bytes make 800, already a multiple of 16, so the row gets no padding here.
    EXPECT_EQ(bits.rowBytes, 800);
    EXPECT_EQ(bits.pixelFormat, 7);
    EXPECT_EQ(bits.bitsPerPixel, 32);
    EXPECT_EQ(bits.bits, player.GetBitmap()->Lock()) << "the player draws into the view's own pixels";
    // The description's layout as the player library reads it.
    const auto* raw = reinterpret_cast<const std::uint8_t*>(&bits);
    std::int32_t rowBytes = 0, format = 0;
    // Reads by fixed byte offset instead of by field name. A field added, removed or resized ahead
    // of offset 36 or 44 would leave the named checks above passing, yet break a library built
    // against this layout.
    std::memcpy(&rowBytes, raw + 36, 4);
    std::memcpy(&format, raw + 44, 4);
    EXPECT_EQ(rowBytes, 800);
    EXPECT_EQ(format, 7);
    std::int32_t width = 0, height = 0;
    player.GetWindowSize(width, height);
    EXPECT_EQ(width, 200);
    EXPECT_EQ(height, 100);
    // The order is top, left, bottom, right, so the height of 100 comes before the width of 200.
    EXPECT_EQ(calls.rect, (std::vector<std::int32_t>{0, 0, 100, 200}));

    QXEvent press;
    press.type = 1;
    press.value1 = 10;
    press.value2 = 20;
    // The player sees 10 * 2 = 20 and 20 * 2 = 40, while the caller's event keeps 10 and 20. The
    // scaling must therefore work on a copy, or an event passed on twice would be scaled twice.
    EXPECT_EQ(player.HandleEvent(press), 1);
    EXPECT_EQ(calls.eventPoints.back(), (std::pair<std::int32_t, std::int32_t>{20, 40}));
    EXPECT_EQ(press.value1, 10);
    EXPECT_EQ(press.value2, 20);
    // Type 3 carries its point in the halves of its second value.
    QXEvent wheel;
    wheel.type = 3;
    wheel.value1 = 7;
    // The halves are 5 and 3, and each is doubled on its own to 10 and 6. The first value, 7, is
    // no coordinate for this type and must arrive unscaled.
    wheel.value2 = (5 << 16) | 3;
    player.HandleEvent(wheel);
    EXPECT_EQ(calls.eventPoints.back(), (std::pair<std::int32_t, std::int32_t>{7, (10 << 16) | 6}));
    EXPECT_EQ(wheel.value2, (5 << 16) | 3);
}

TEST_F(PlayerInstanceTest, RowsAreAMultipleOfSixteenBytes)
{
    struct Case {
        std::int32_t width, rowBytes;
    };
    // A row is width * 4 rounded up to 16: 101 gives 404, which becomes 416; 100 gives 400, which
    // is 25 * 16 and stays; 1 gives 4, which becomes 16; 0 stays 0.
    for (const Case& c : {Case{101, 416}, Case{100, 400}, Case{1, 16}, Case{0, 0}}) {
        SCOPED_TRACE(c.width);
        PlayerBitmap bitmap(c.width, 3, false);
        EXPECT_EQ(bitmap.GetQXBitmap().rowBytes, c.rowBytes);
        EXPECT_EQ(bitmap.GetByteSize(), static_cast<std::size_t>(c.rowBytes) * 3);
        // A bitmap without pixels is allowed, but it has no memory to lock, so callers must expect
        // null for it.
        EXPECT_EQ(bitmap.Lock() == nullptr, c.width == 0);
    }
    // The third argument selects the pixel format: true gives 8 here, where the view's bitmap in
    // the scale test had 7.
    EXPECT_EQ(PlayerBitmap(4, 4, true).GetQXBitmap().pixelFormat, 8);
    EXPECT_THROW(PlayerBitmap(-1, 4, false), std::overflow_error);
    // 100000 * 4 bytes a row times 100000 rows is 40,000,000,000 bytes, beyond 32 bits. The
    // constructor raises instead of wrapping to a small allocation that drawing would overrun.
    EXPECT_THROW(PlayerBitmap(100000, 100000, false), std::overflow_error);
}

TEST_F(PlayerInstanceTest, InvalidationsAreRoundedOutwardInViewUnitsAndWaitDuringAResize)
{
    KestoPlayerInstance player(view, 0);
    player.SetScaleFactor(2);
    // Drops whatever construction and the scale change invalidated, so that the list compared
    // below holds just the two calls that follow.
    view.invalidated.clear();
    // At scale 2, 9 pixels are 4.5 units and go up to 5. In the next call the origin 3 / 2 goes
    // down to 1, the width 4 / 2 stays 2 and the height 1 / 2 goes up to 1.
    player.InvalidateRect(0, 0, 9, 9);
    player.BltToScreen(3, 3, 4, 1);
    EXPECT_EQ(view.invalidated, (std::vector<PlayerViewArea>{{0, 0, 5, 5}, {1, 1, 2, 1}}));
    // A refused bitmap raises, and nothing was invalidated meanwhile.
    calls.refuseBitmap = 1;
    EXPECT_THROW(player.SetScaleFactor(1), std::runtime_error);
    EXPECT_EQ(view.invalidated.size(), 2u);
    calls.refuseBitmap = 0;
    // Even an empty rectangle is passed to the view, so it is enough to show that invalidations
    // flow again. If the throw had left the flag set, the count would stay at 2.
    player.InvalidateRect(0, 0, 0, 0);
    EXPECT_EQ(view.invalidated.size(), 3u) << "the resizing flag was cleared";
}

TEST_F(PlayerInstanceTest, OnlyExactlySwfFilesAndConfirmedWebAddressesLoad)
{
    const char* root = std::getenv("KESTO_TEST_ROOT");
    // The files need a writable folder named by the environment. Without it the test stops here
    // and writes nothing.
    ASSERT_NE(root, nullptr);
    const std::filesystem::path folder(root);
    // The stream is a temporary that ends with its statement, so the bytes are flushed and the
    // file closed before the returned UTF-16 path is loaded.
    auto write = [&](const char* name, const std::string& text) {
        std::ofstream(folder / name, std::ios::binary) << text;
        return revozodod::utility::UTF8to16((folder / name).string());
    };
    KestoPlayerInstance player(view, 0);
    // The ending is compared with its case, so .SWF is refused, and only the last ending counts,
    // so movie.swf.txt is refused as well. Neither reaches the player.
    EXPECT_EQ(player.LoadFromDisk(write("movie.SWF", "FWS"), false), 0);
    EXPECT_EQ(player.LoadFromDisk(write("movie.swf.txt", "FWS"), false), 0);
    EXPECT_TRUE(calls.loads.empty());
    EXPECT_EQ(player.LoadFromDisk(write("movie.swf", "FWS"), false), 1);
    ASSERT_EQ(calls.loads.size(), 1u);
    EXPECT_EQ(calls.loads[0], (folder / "movie.swf").string());

    // An address file: asked first, http(s) only, played.
    std::vector<std::string> asked;
    // Says no to any address that contains "no", and notes every question, so that a refusal by
    // the user can be told apart from one made before asking.
    KestoPlayerInstance::SetFetchConfirmation([&](const std::string& url) {
        asked.push_back(url);
        return url.find("no") == std::string::npos;
    });
    EXPECT_EQ(player.LoadFromDisk(write("web.http", std::string("https://example.test/a.swf\n\0junk", 34)), false), 1);
    // The line break, the NUL and the bytes behind them are cut off, so trailing content in the
    // file cannot become part of the address.
    EXPECT_EQ(calls.loads.back(), "https://example.test/a.swf");
    // Plays although the call passed false as its second argument.
    EXPECT_TRUE(calls.plays.back());
    EXPECT_EQ(player.LoadFromDisk(write("no.http", "https://example.test/no.swf"), false), 0);
    // Refused for its scheme before the user is asked; the list of questions below does not
    // contain it. The next address, 9 + 3000 = 3009 characters long, is refused for its length in
    // the same silent way.
    EXPECT_EQ(player.LoadFromDisk(write("file.http", "file:///etc/passwd"), false), 0);
    EXPECT_EQ(player.LoadFromDisk(write("big.http", "http://x/" + std::string(3000, 'a')), false), 0);
    EXPECT_EQ(asked, (std::vector<std::string>{"https://example.test/a.swf", "https://example.test/no.swf"}));
    // The two loads are movie.swf and the confirmed web address.
    EXPECT_EQ(calls.loads.size(), 2u);
}

TEST_F(PlayerInstanceTest, ResourceAddressesAreServedOnlyWithBothPartsAndAResource)
{
    const char* root = std::getenv("KESTO_TEST_ROOT");
    ASSERT_NE(root, nullptr);
    const std::filesystem::path folder = std::filesystem::path(root) / "resources";
    std::filesystem::create_directories(folder / "swf");
    std::ofstream(folder / "swf" / "intro.swf", std::ios::binary) << "FWS1";
    std::filesystem::create_directories(folder / "bin");
    // Opening and closing the stream leaves a file of no bytes. The address for it must be refused
    // like one for a resource that does not exist.
    std::ofstream(folder / "bin" / "empty.bin", std::ios::binary);
    ResourceManager resources(folder);
    // The instance class keeps this pointer to a local object, so the last line of the test has to
    // clear it before the manager goes away.
    KestoPlayerInstance::SetResourceManager(&resources);
    KestoPlayerInstance player(view, 0);
    // The list covers a missing name, a missing type, a foreign scheme, an absent and an empty
    // resource. The last one climbs out of its type folder and back to a file that exists, so it
    // is refused for its form.
    for (const char* url : {"res://", "res://intro:", "res://intro", "res://:swf", "http://intro:swf",
                            "res://missing:swf", "res://empty:bin", "res://../swf/intro:swf"})
        EXPECT_FALSE(player.QXA_RequestUrl(url, nullptr, nullptr, nullptr, nullptr, 0, nullptr)) << url;
    EXPECT_FALSE(player.QXA_RequestUrl(nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr));
    // A refused address must not open a stream at all; otherwise the player would wait for data
    // that never comes.
    EXPECT_EQ(calls.opened, 0);
    bool handled = false;
    // A served address runs its whole stream inside this one call: one open, the bytes, one close.
    // The flag passed by pointer is set as well.
    EXPECT_TRUE(player.QXA_RequestUrl("res://intro:swf", &handled, nullptr, nullptr, nullptr, 0, nullptr));
    EXPECT_TRUE(handled);
    EXPECT_EQ(calls.opened, 1);
    EXPECT_EQ(calls.closed, 1);
    EXPECT_EQ(std::string(calls.streamed.begin(), calls.streamed.end()), "FWS1");
    KestoPlayerInstance::SetResourceManager(nullptr);
}

// Only movies that the application's configuration holds may run the
// application's scripts.
TEST_F(PlayerInstanceTest, OnlyMoviesInTheConfigurationFoldersCountAsTheApplications)
{
    const char* root = std::getenv("KESTO_TEST_ROOT");
    ASSERT_NE(root, nullptr);
    const std::filesystem::path config(
        SketchUtilities::GetConfigurationPath("$$$/private/IDS_STARTPAGE_DIRECTORY=StartPage", true,
                                              SketchUtilities::kUserConfig)
            .ToUtf8());
    std::ofstream(config / "Page.swf") << "FWS";
    std::ofstream(std::filesystem::path(root) / "Elsewhere.swf") << "FWS";
    // Starts with the configuration folder's own path and then leaves it again, so a plain
    // comparison of beginnings would wrongly accept it.
    const std::filesystem::path climbing = config / ".." / ".." / ".." / ".." / ".." / ".." / "Elsewhere.swf";
    // Being inside the folder is not enough: Missing.swf would lie there but does not exist, and
    // it counts as foreign. So does an empty path.
    const struct {
        std::filesystem::path path;
        bool ours;
    } cases[] = {{config / "Page.swf", true},
                 {std::filesystem::path(root) / "Elsewhere.swf", false},
                 {climbing, false},
                 {config / "Missing.swf", false},
                 {{}, false}};
    for (const auto& c : cases)
        EXPECT_EQ(KestoPlayerInstance::IsConfigurationMovie(revozodod::utility::UTF8to16(c.path.string())), c.ours)
            << c.path;
}

TEST_F(PlayerInstanceTest, AViewTooLargeForABitmapDrawsNothing)
{
    // Must be set before the player is made, which sizes its bitmap from the view. A row of 20000
    // pixels is just 80000 bytes, so what is refused is the width itself and not an overflowing
    // size.
    view.width = 20000;
    KestoPlayerInstance player(view, 0);
    EXPECT_EQ(player.GetBitmap(), nullptr);
    // A view that is too large is an ordinary state without a bitmap, unlike a bitmap the player
    // refuses, which raises.
    EXPECT_NO_THROW(player.SetScaleFactor(2));
    EXPECT_EQ(player.GetBitmap(), nullptr);
    // Starts as its own address, which is never null, so the check below proves that locking wrote
    // null and did not just leave the variable alone.
    void* bits = &bits;
    player.QXA_LockBits(&bits);
    EXPECT_EQ(bits, nullptr);
    view.width = 100;
    player.ResizeBitmap();
    ASSERT_NE(player.GetBitmap(), nullptr);
    // 100 units give 200 pixels: the factor 2 was kept although it was set while there was no
    // bitmap.
    EXPECT_EQ(player.GetBitmap()->GetQXBitmap().width, 200);
}

TEST_F(PlayerInstanceTest, WithoutAPlayerLibraryTheInstanceAnswersZeroAndTracesStillGoOut)
{
    // The player library's entry point fails: no player.
    s_refuseEntry = true;
    {
        KestoPlayerInstance player(view, 0);
        EXPECT_EQ(player.GetPlayer(), nullptr);
        EXPECT_EQ(player.GetBitmap(), nullptr);
        QXEvent event;
        EXPECT_EQ(player.HandleEvent(event), 0);
        EXPECT_EQ(player.LoadFromURI("http://x/y.swf", true), 0);
        void* bits = &bits;
        player.QXA_LockBits(&bits);
        EXPECT_EQ(bits, nullptr);
        player.Trace(nullptr);
        player.Trace("frame 1");
    }
    // Stands after the inner block so that the instance's destructor has run. A player that was
    // never created must not be deleted either.
    EXPECT_EQ(calls.destroyed, 0);
}

// Events as "type:value1/value2".
std::vector<std::string> PlayerTestEvents(const PlayerCalls& calls)
{
    std::vector<std::string> out;
    for (const QXEvent& event : calls.events)
        out.push_back(std::to_string(event.type) + ":" + std::to_string(event.value1) + "/" +
                      std::to_string(event.value2));
    return out;
}

using nubraui::ui::KeyboardEvent;
using nubraui::ui::MouseEvent;

TEST_F(PlayerInstanceTest, KeysReachThePlayerThroughItsTables)
{
    // Only the answer to the first key is compared; the answers to the later characters and
    // releases are left open.
    struct Case {
        const char* name;
        std::vector<KeyboardEvent> keys;
        std::vector<std::string> events;
        bool handledFirst;
    };
    const std::uint8_t control = nubraui::ui::kModControl;
    // For "a" the press pairs the code 65 with the character 97, and the character event then
    // carries 97 alone. Ctrl+C becomes a single event of type 8 instead of a key press, while
    // Ctrl+S sends nothing and answers false, so that the menus can still take it.
    const Case cases[] = {
        {"a", {{KeyboardEvent::kPress, u'a', 0, true}, {KeyboardEvent::kChar, u'a', 0, true}}, {"5:65/97", "7:97/0"}, true},
        {"ctrl+c", {{KeyboardEvent::kPress, u'c', 8, true, false, control}}, {"8:10/0"}, true},
        {"ctrl+s (menus)", {{KeyboardEvent::kPress, u's', 1, true, false, control}}, {}, false},
        {"shift", {{KeyboardEvent::kPress, 0, 0x38, false}, {KeyboardEvent::kRelease, 0, 0x38, false}},
         {"5:16/101", "6:16/101"}, false},
        {"keypad clear", {{KeyboardEvent::kPress, 0, 0x47, false}}, {"5:144/24"}, true},
        {"left arrow", {{KeyboardEvent::kPress, 0, 0x7B, false}}, {"5:37/1"}, true},
        {"1 (own code)", {{KeyboardEvent::kPress, u'1', 0x12, true}, {KeyboardEvent::kChar, u'1', 0x12, true}},
         {"5:49/49", "7:49/0"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls.events.clear();
        PlayerView view(false);
        // Clears again because making the view may send events of its own, which would otherwise
        // come before those of the first key.
        calls.events.clear();
        bool first = true;
        for (const KeyboardEvent& key : c.keys) {
            const bool handled = view.UI_DoKeyboardEvent(&view, key);
            if (first) {
                EXPECT_EQ(handled, c.handledFirst);
            }
            first = false;
        }
        EXPECT_EQ(PlayerTestEvents(calls), c.events);
    }
    // With the override on, Return goes to the view's owner only.
    PlayerView view(false);
    // The same kind of view without the override answers for its keys itself; with it, the press
    // must come back as not handled so that the owner can act on it.
    view.SetKeyboardEventOverride(true);
    calls.events.clear();
    EXPECT_FALSE(view.UI_DoKeyboardEvent(&view, {KeyboardEvent::kPress, u'\r', 0x24, false}));
    EXPECT_TRUE(calls.events.empty());
}

TEST_F(PlayerInstanceTest, InputMethodTextIsOneTextEvent)
{
    PlayerView view(false);
    calls.events.clear();
    // All three calls send type 19 and differ in subKind: 1 for marked text, 0 for inserted text,
    // 2 for unmarking. The range 0 and 2 travels along with the marked text.
    view.SetMarkedText(u"にほ", 0, 2);
    view.InsertText(u"日本");
    view.UnmarkText();
    // Stops the test on a wrong count, since the indexes below would run past the end.
    ASSERT_EQ(calls.events.size(), 3u);
    EXPECT_EQ(calls.events[0].type, 19);
    EXPECT_EQ(calls.events[0].subKind, 1);
    EXPECT_EQ(calls.events[0].rangeLength, 2);
    EXPECT_EQ(calls.events[1].type, 19);
    EXPECT_EQ(calls.events[1].subKind, 0);
    // Read from the copied strings, because the pointer inside the recorded event need not be
    // valid any more.
    EXPECT_EQ(calls.eventTexts[1], u"日本");
    EXPECT_EQ(calls.events[2].subKind, 2);

    // The same through the toolkit's input-method calls: a commit is one
    // text event; composing that ends without a commit is unmarked.
    calls.events.clear();
    view.UI_DoInputMethod(u"", 0, 0, u"日本");
    // A commit with nothing composed before it must not send an unmark event as well.
    ASSERT_EQ(calls.events.size(), 1u);
    EXPECT_EQ(calls.events[0].type, 19);
    EXPECT_EQ(calls.events[0].subKind, 0);
    calls.events.clear();
    view.UI_DoInputMethod(u"にほ", 1, 1, u"");
    // Empty composing text and an empty commit mean that the composition was given up. The marked
    // text would stay in the movie if this sent nothing.
    view.UI_DoInputMethod(u"", 0, 0, u"");
    ASSERT_EQ(calls.events.size(), 2u);
    EXPECT_EQ(calls.events[0].subKind, 1);
    EXPECT_EQ(calls.events[0].rangeLocation, 1);
    EXPECT_EQ(calls.events[1].subKind, 2);
    EXPECT_FALSE(view.HasMarkedText());
}

TEST_F(PlayerInstanceTest, ASecondaryPressSendsOnlyItsEventAndAPrimaryOneTracksInsideTheView)
{
    PlayerView view(false);
    // The tracking limits below come from this size: x runs up to 100 - 1 = 99.
    view.UI_SetSize(100, 50);
    auto* manager = nubraui::ui::UI_NodeManager::Get(true);
    calls.events.clear();
    // The point is rounded to the nearest whole unit before it is packed: 10.4 becomes 10 and 20.5
    // becomes 21.
    EXPECT_TRUE(view.UI_DoMouseEvent(&view, MouseEvent(MouseEvent::kPress, 2, 1, {10.4f, 20.5f}, 0)));
    // The press takes the keyboard focus (a focus event), then only the
    // context press goes out, its local point packed as x high, y low.
    EXPECT_EQ(PlayerTestEvents(calls),
              (std::vector<std::string>{"12:1/0", "3:" + std::to_string((10 << 16) | 21) + "/" +
                                                      std::to_string((10 << 16) | 21)}));
    EXPECT_EQ(manager->GetInputCapture(), nullptr);

    calls.events.clear();
    // The view has the focus from the press before, so no focus event comes first this time.
    EXPECT_TRUE(view.UI_DoMouseEvent(&view, MouseEvent(MouseEvent::kPress, 1, 1, {10, 20}, 0)));
    ASSERT_NE(manager->GetInputCapture(), nullptr);
    // The point lies outside the view, and the move gets there only through the capture. It is
    // held to the view's edges: 300 becomes 99 and -40 becomes 1.
    EXPECT_TRUE(manager->DispatchMouseEvent(MouseEvent(MouseEvent::kMove, 1, 0, {300, -40}, 0)));
    EXPECT_TRUE(manager->DispatchMouseEvent(MouseEvent(MouseEvent::kRelease, 1, 1, {40, 30}, 0)));
    EXPECT_EQ(PlayerTestEvents(calls), (std::vector<std::string>{"0:10/20", "2:99/1", "1:40/30"}));
    // The release has to give the capture back, or later mouse events anywhere would still go to
    // this view.
    EXPECT_EQ(manager->GetInputCapture(), nullptr);
}

// A movie inside an XML-described dialog: the control sets its player up,
// loads the movie into the view shown in the dialog and sizes that view.
TEST_F(PlayerInstanceTest, ADialogMovieSetsItsPlayerUpAndItsViewTakesTheLargerSize)
{
    const char* root = std::getenv("KESTO_TEST_ROOT");
    ASSERT_NE(root, nullptr);
    const std::filesystem::path movie = std::filesystem::path(root) / "dialog.swf";
    std::ofstream(movie, std::ios::binary) << "FWS";
    // The maker is shared by all such controls, so the one found here is kept and put back at the
    // end.
    auto previous = CSwfControl::SetPlayerViewMaker(&MakeDialogPlayerView);
    {
        auto control = std::make_shared<CSwfControl>();
        DialogPlayerView* view = control->GetPlayerView();
        ASSERT_TRUE(view);
        ASSERT_TRUE(view->GetPlayerInstance());
        // The type and the watermark setting are already there before anything is loaded, so the
        // first movie runs with them.
        ASSERT_FALSE(calls.playerTypes.empty());
        EXPECT_EQ(calls.playerTypes.back(), CSwfControl::kDialogPlayerType);
        ASSERT_FALSE(calls.waterMarkOff.empty());
        EXPECT_EQ(calls.waterMarkOff.back(), 1);
        EXPECT_TRUE(view->GetPlayerInstance()->GetAcceptHandler()) << "wired to the dialog entry";
        EXPECT_FALSE(view->IsConfigurationMovie(CString::FromUtf8(movie.string())));

        calls.movieWidth = 300;
        calls.movieHeight = 20;
        // Left, top, width and height of the element. Each side of the view takes the larger of
        // element and movie: max(100, 300) = 300 and max(50, 20) = 50.
        const double rect[4] = {10, 20, 100, 50};
        EXPECT_TRUE(control->LoadFileFromDisk(CString::FromUtf8(movie.string()), rect));
        ASSERT_EQ(calls.loads.size(), 1u);
        EXPECT_TRUE(calls.plays.back());
        nubraui::controls::UI_ViewP node = view->GetNode();
        ASSERT_TRUE(node);
        EXPECT_EQ(node->GetNodeID(), PlayerView::kNodeID);
        const nubraui::ui::RectF frame = node->GetFrame();
        EXPECT_EQ(frame.x, 10);
        EXPECT_EQ(frame.y, 20);
        EXPECT_EQ(frame.width, 300) << "the wider movie";
        EXPECT_EQ(frame.height, 50) << "the element's height";
        EXPECT_TRUE(node->IsVisible());
        // The player's bitmap follows the view's size.
        ASSERT_FALSE(calls.bitmaps.empty());
        // The size was set on the node alone; these checks show that the resize went on to the
        // player as a new bitmap.
        EXPECT_EQ(calls.bitmaps.back().width, 300);
        EXPECT_EQ(calls.bitmaps.back().height, 50);

        // A missing file: nothing loaded, an empty view of the element's size.
        const double small[4] = {0, 0, 80, 40};
        EXPECT_FALSE(control->LoadFileFromDisk(CString::FromUtf8((movie.parent_path() / "missing.swf").string()), small));
        // The file is found missing before the player is asked, so the count stays at 1.
        EXPECT_EQ(calls.loads.size(), 1u);
        // The element asks for 80, but the recorded load lets the bounds entry still answer 300,
        // and the larger value wins.
        EXPECT_EQ(node->GetFrame().width, 300) << "the player still tells the loaded movie's size";

        // The node may outlive the control in the dialog's content: it
        // passes nothing on once the player view is gone.
        control.reset();
        // Dropping the control deletes the player at once, even though the node is still held
        // here.
        EXPECT_EQ(calls.destroyed, 1);
        EXPECT_FALSE(node->UI_DoMouseEvent(node.get(), MouseEvent(MouseEvent::kPress, 1, 1, {5, 5}, 0)));
        // Resizing the node now must not reach the deleted player; the call only has to return.
        node->SetFrame({0, 0, 10, 10});
    }
    CSwfControl::SetPlayerViewMaker(previous);
}

} // namespace
} // namespace kestopro::swfviewer

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/tests/HeldDocument.h"
#include "Preferences/KSPreferences.h"
#include "TestMovie/PlayerManager.h"
#include "TestMovie/tests/TestPlayers.h"
#include "shell/App.h"
#include "AppDocuments/SketchViewPanelHost.h"

namespace kestopro::swfviewer {
namespace {

// A view of the document's player plays with the player that the active
// drawing's publish target names; another view, or one given its player,
// does not ask.
TEST_F(PlayerInstanceTest, AViewOfTheDocumentsPlayerPlaysWithThePlayerItsPublishTargetNames)
{
    // Both players use this program's player library.
    ASSERT_TRUE(kestotest::AddBuiltInTestPlayer("DEVICE-7", "Device", 10));
    ASSERT_TRUE(kestotest::AddBuiltInTestPlayer("KestoPlayer10", "Kesto Player 10", 10));
    kestopro::App app;
    const HeldDocument held = MakeHeldDocument();
    CSketchDoc& doc = *held;
    CDocumentPage scene(&doc);
    struct StageView : CSketchView {
        SRECT GetScreenRect() override { return SRECT{0, 100, 0, 100}; }
    } stage;
    stage.SetPage(&scene);
    // The application finds the active drawing through this host: active view, then its page, then
    // the page's document. The other lookups play no part in that and answer null.
    struct Tabs : kestopro::SketchViewPanelHost {
        CSketchView* view = nullptr;
        CSketchView* ActiveSketchView() override { return view; }
        SketchViewPanel* ActivePanel() override { return nullptr; }
        SketchViewPanel* PanelFor(CSketchView*) override { return nullptr; }
        SketchViewPanel* OpenPanel(kestopro::BaseDocument*) override { return nullptr; }
        kestopro::DocumentView* ViewOf(kestopro::BaseDocument*) override { return nullptr; }
    } tabs;
    tabs.view = &stage;
    app.SetSketchViewPanelHost(&tabs);
    ASSERT_EQ(app.GetActiveSketchDoc(), &doc);
    doc.AddProfile(u"Default");
    // The document and the preferences name different players, so the id a view ends up with shows
    // which of the two was asked.
    doc.WritePublishProfileString(u"Vector", u"External Player", CString(u"DEVICE-7"));
    kestoprocore::KSPreferences::WriteProfileString(u"VectorDefault", u"External Player", CString(u"DEFAULT-3"));
    // document tells whether the view belongs to the document's player, given is the id passed to
    // it, and player is the id it must end up with. An empty id stands for the standard player.
    struct Case {
        const char* name;
        bool document;
        const char* given;
        const char* player;
    };
    for (const Case& c : {Case{"the document's player", true, "", "DEVICE-7"}, Case{"another view", false, "", ""},
                          Case{"a given player", true, "KestoPlayer10", "KestoPlayer10"}}) {
        SCOPED_TRACE(c.name);
        // In the last case both sources are present, and the id given to the view wins over the
        // document's DEVICE-7.
        PlayerView view(c.document, c.given);
        ASSERT_TRUE(view.GetPlayerInstance()->GetPlayerLibrary());
        EXPECT_EQ(view.GetPlayerInstance()->GetPlayerLibrary()->m_id.ToUtf8(), c.player);
    }
    // No active drawing: the standard player; the manager's answer without
    // a document is the default target.
    tabs.view = nullptr;
    {
        // Asks as the document's player would, but without an active drawing the view does not
        // fall back to the preference's DEFAULT-3.
        PlayerView view(true);
        ASSERT_TRUE(view.GetPlayerInstance()->GetPlayerLibrary());
        EXPECT_TRUE(view.GetPlayerInstance()->GetPlayerLibrary()->m_id.IsEmpty());
    }
    CString fallback;
    PlayerManager::Instance()->GetExternalPlayerID(nullptr, fallback);
    EXPECT_EQ(fallback.ToUtf8(), "DEFAULT-3");
    // Preferences are not tied to this test's objects, so the entry is blanked for the tests that
    // follow.
    kestoprocore::KSPreferences::WriteProfileString(u"VectorDefault", u"External Player", CString());
    // The host is destroyed before the application, as it was declared later, so the application
    // must let go of it first.
    app.SetSketchViewPanelHost(nullptr);
    stage.SetPage(nullptr);
}

} // namespace
} // namespace kestopro::swfviewer
