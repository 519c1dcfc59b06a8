// The application cursor by number and the busy cursor with its counted
// suppression.
#include <gtest/gtest.h>

#include "Cursor/KsCursor.h"
#include "nubraui/ui/Input.h"

namespace {

using namespace nubraui::ui;
namespace Cursor = ks::Cursor;

// Cursor state and the application's resource manager outlive a test, so both are cleared on the
// way in and again on the way out. The destructor also runs when a failed ASSERT leaves the test
// early.
struct CursorFixture {
    CursorFixture()
    {
        Cursor::ResetForTesting();
        GetAppResourceManager().Clear();
    }
    ~CursorFixture()
    {
        Cursor::ResetForTesting();
        GetAppResourceManager().Clear();
    }
    static ResourceManager::Shown Shown() { return GetAppResourceManager().GetShown(); }
    // The first member tells a standard cursor from a registered one, the second is its number:
    // {true, 0} is the arrow, {false, 15027} a registered cursor.
    static constexpr ResourceManager::Shown kArrow{true, 0};
    static constexpr ResourceManager::Shown kBusy{true, 2};
};

TEST(KsCursor, BusyTasksShowTheBusyCursorUntilTheLastEnds)
{
    CursorFixture f;
    Cursor::BeginBusy(CString(u"save"));
    // The unnamed task counts beside "save", so ending "save" leaves one task and the busy cursor
    // stays.
    Cursor::BeginBusy();
    EXPECT_EQ(f.Shown(), f.kBusy);
    Cursor::EndBusy(CString(u"other"));   // never begun: nothing
    Cursor::EndBusy(CString(u"save"));
    EXPECT_EQ(f.Shown(), f.kBusy);
    EXPECT_TRUE(Cursor::IsBusyCursorSet());
    Cursor::EndBusy();
    EXPECT_EQ(f.Shown(), f.kArrow);
    EXPECT_FALSE(Cursor::IsBusyCursorSet());
    {
        ks::BusyCursorForcer forcer(CString(u"publish"));
        EXPECT_EQ(Cursor::GetActiveTaskCount(), 1);
    }
    EXPECT_EQ(Cursor::GetActiveTaskCount(), 0);
}

TEST(KsCursor, SuppressionIsCountedSoNestedPairsEndAtTheLastRestore)
{
    CursorFixture f;
    Cursor::BeginBusy();
    Cursor::SuppressBusy();
    EXPECT_EQ(f.Shown(), f.kArrow);
    // The depth goes 1, 2, 1 here, so the first restore must not bring the busy cursor back.
    Cursor::SuppressBusy();
    Cursor::RestoreBusy();
    EXPECT_EQ(f.Shown(), f.kArrow);   // still suppressed
    Cursor::RestoreBusy();
    EXPECT_EQ(f.Shown(), f.kBusy);
    Cursor::RestoreBusy();            // unbalanced: stays at zero
    EXPECT_EQ(Cursor::GetSuppressDepth(), 0);
    {
        ks::BusyCursorSuppressor outer;
        EXPECT_TRUE(Cursor::m_suppressBusyArrowCursor);
        {
            // The inner scope ends while the outer one lives. A destructor that simply cleared the
            // flag would fail the check after it.
            ks::BusyCursorSuppressor inner;
        }
        EXPECT_TRUE(Cursor::m_suppressBusyArrowCursor);
        EXPECT_FALSE(Cursor::IsBusyCursorSet());
    }
    EXPECT_FALSE(Cursor::m_suppressBusyArrowCursor);
    // The task begun at the top is still active, so the busy cursor returns without another
    // BeginBusy.
    EXPECT_EQ(f.Shown(), f.kBusy);
    Cursor::EndBusy();
}

TEST(KsCursor, IdsAreRegisteredOnceAndTheCaptureCursorWins)
{
    CursorFixture f;
    ResourceManager& rm = GetAppResourceManager();
    rm.AddImage(u"Cur_Hand_11_11", u"png");
    rm.AddImage(u"Cur_Fist_3_4", u"png");
    rm.AddImage(u"Cur_Lasso", u"png");
    struct Case {
        unsigned id;
        const char16_t* image;
        short x, y;
    } cases[] = {
        {15027, u"Cur_Hand_11_11", 11, 11},   // name_x_y
        {15028, u"Cur_Fist_3_4", 3, 4},       // name_i_j moves the hot spot
        {15153, u"Cur_Lasso", 1, 1},          // the name itself
        {16091, u"Cur_NoZoom", 8, 8},         // no image: the plain name
    };
    for (const Case& c : cases) {
        Cursor::SetCursor(c.id);
        // ASSERT rather than EXPECT, because the pointer from FindCursor is dereferenced next.
        ASSERT_TRUE(rm.IsCursorRegistered(c.id)) << c.id;
        EXPECT_EQ(rm.FindCursor(c.id)->image, c.image);
        EXPECT_EQ(rm.FindCursor(c.id)->hotX, c.x);
        EXPECT_EQ(rm.FindCursor(c.id)->hotY, c.y);
        EXPECT_EQ(f.Shown(), (ResourceManager::Shown{false, c.id}));
    }
    // Registered once: a later image does not change it.
    rm.AddImage(u"Cur_NoZoom_8_8", u"png");
    // A fresh lookup could now find Cur_NoZoom_8_8, so the plain name shows that the first
    // registration was kept.
    Cursor::SetCursor(16091);
    EXPECT_EQ(rm.FindCursor(16091)->image, u"Cur_NoZoom");
    // Unknown ids change nothing.
    Cursor::SetCursor(99999);
    EXPECT_EQ(f.Shown(), (ResourceManager::Shown{false, 16091}));
    // A capture's cursor replaces every request until released.
    Cursor::SetCursorForMouseCapture(15153);
    Cursor::SetCursor(15027);
    EXPECT_EQ(f.Shown(), (ResourceManager::Shown{false, 15153}));
    Cursor::ReleaseCursorForMouseCapture();
    // The cursor is requested again after the release, so the check does not depend on the release
    // changing what is shown.
    Cursor::SetCursor(15027);
    EXPECT_EQ(f.Shown(), (ResourceManager::Shown{false, 15027}));
    // The lock-fill cursor of a high-density screen.
    SetViewScaleFactor(0);
    // This id is first set while the factor is 0, since its image is chosen at registration.
    Cursor::SetCursor(32648);
    EXPECT_EQ(rm.FindCursor(32648)->image, u"Cur_x2_LockFillEnabled");
    EXPECT_EQ(rm.FindCursor(32648)->hotX, 2);
    SetViewScaleFactor(1);
    const unsigned short r1001 = 1001, r1000 = 1000;
    EXPECT_EQ(Cursor::LoadStandardCursor(&r1001), 1);
    EXPECT_EQ(Cursor::LoadStandardCursor(&r1000), 0);
    Cursor::SetStandardCursor(1);
    // Standard cursor 1 goes to the node manager's resource manager, so f.Shown() would not see
    // it.
    EXPECT_EQ(UI_NodeManager::Get(false)->GetResourceManager().GetShown(), (ResourceManager::Shown{true, 1}));
}

} // namespace
