// The embedded movie of runtime dialogs on a player view of the test's own:
// how the view is sized and shown, the movie's four dialog handlers, its
// script flag (configuration folders only), its keyboard focus, and a
// dialog without a player library.
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <unistd.h>

#include "TestMovie/tests/TestPlayers.h"
#include "xmlToUI/SwfControl.h"
#include "xmlToUI/tests/XmlDialogTestSupport.h"

namespace {

using namespace nubraui::controls;
using xmltest::DialogTest;

// What the test's player view was asked to do.
struct PlayerRecord {
    // Stays 0 until SetPlayerType() is called; the test without a player relies on that.
    int type = 0;
    bool waterMarkOff = false;
    std::vector<CString> loads;
    // Starts at -1 so that a rectangle never set cannot pass for one at the origin.
    RectF rect{-1, -1, -1, -1};
    bool shown = false;
    int focusReason = -1;
    // The view's player: it outlives the view, as the engine's may.
    std::shared_ptr<kestotest::TestPlayerHost> host = std::make_shared<kestotest::TestPlayerHost>();
    // Not owned: points into the view's host, or is null for a view made without a player. It
    // stays valid after the view is gone because the record holds the host too.
    PlayerInstance* instance = nullptr;
    // The movie's size once loaded (0: the player cannot tell).
    int movieWidth = 0, movieHeight = 0;
    // Empty means that no movie counts as a configuration movie.
    std::filesystem::path configFolder;
};

// A player view that plays nothing: it writes what it is asked into a PlayerRecord and answers
// from the sizes and folder set there. It keeps a reference, so the record must outlive the view.
class TestPlayerView : public DialogPlayerView {
public:
    TestPlayerView(PlayerRecord& record, bool withPlayer)
        : m_record(record), m_node(std::make_shared<UI_View>()), m_host(withPlayer ? record.host : nullptr)
    {
        // The ID by which a test finds this view in the dialog's content.
        m_node->SetNodeID("TestPlayerView");
        m_record.instance = m_host.get();
    }
    UI_ViewP GetNode() override { return m_node; }
    PlayerInstance* GetPlayerInstance() override { return m_host.get(); }
    void SetPlayerType(int type) override { m_record.type = type; }
    void SetDoNotDisplayWaterMark(bool off) override { m_record.waterMarkOff = off; }
    void LoadFromDisk(const CString& path) override
    {
        // Throws before the path is recorded, so loads stays empty when there is no player.
        if (!m_host)
            throw std::runtime_error("no player");
        // Recorded before the name is checked: a movie that is refused still counts as one load.
        m_record.loads.push_back(path);
        // The name alone decides, as the test files all have the same content.
        if (path.Str().find(u"broken") != std::u16string::npos)
            throw std::runtime_error("not a movie");
        m_loaded = true;
    }
    bool GetMovieBounds(int& width, int& height) override
    {
        // m_loaded is set last in LoadFromDisk(), so a refused movie has no bounds either. A width
        // of 0 stands for a player that cannot tell.
        if (!m_loaded || m_record.movieWidth == 0)
            return false;
        width = m_record.movieWidth;
        height = m_record.movieHeight;
        return true;
    }
    bool IsConfigurationMovie(const CString& path) const override
    {
        const std::string folder = m_record.configFolder.string();
        // rfind with position 0 only matches at the start of the path. The added slash keeps a
        // sibling such as "config2/a.swf" from matching the folder "config".
        return !folder.empty() && path.ToUtf8().rfind(folder + "/", 0) == 0;
    }
    void SetLocalRect(const nubraui::ui::RectF& rect) override { m_record.rect = {rect.x, rect.y, rect.width, rect.height}; }
    void Show() override { m_record.shown = true; }
    void GainKeyboardFocus(int reason) override { m_record.focusReason = reason; }

private:
    PlayerRecord& m_record;
    UI_ViewP m_node;
    std::shared_ptr<kestotest::TestPlayerHost> m_host;
    bool m_loaded = false;
};

// Puts the test's player view in place of the real one and provides small movie files. Tests set
// the record and withPlayer before they build a dialog, then read the record while it runs or
// afterwards.
class MovieControlTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // The process ID keeps test processes that run at the same time out of each other's
        // folder.
        m_folder = std::filesystem::temp_directory_path() / ("kesto-dialogmovie-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_folder / "config");
        // missing.swf is left out on purpose. broken.swf does exist, so its refusal comes from the
        // player view and not from the lack of a file.
        for (const char* name : {"movie.swf", "broken.swf", "config/tool.swf"})
            std::ofstream(m_folder / name) << "FWS";
        record.configFolder = m_folder / "config";
        // The maker reads withPlayer and record at each call, so a test can change them after
        // SetUp(). It captures this fixture and must be replaced before the fixture goes; the
        // previous maker is kept for that.
        m_previous = CSwfControl::SetPlayerViewMaker(
            [this]() -> std::unique_ptr<DialogPlayerView> { return std::make_unique<TestPlayerView>(record, withPlayer); });
    }
    void TearDown() override
    {
        // Also puts the maker back after a test that has set it to null.
        CSwfControl::SetPlayerViewMaker(m_previous);
        std::error_code ec;
        // With the error code a failed removal is ignored and does not throw, so the base class is
        // still torn down.
        std::filesystem::remove_all(m_folder, ec);
        DialogTest::TearDown();
    }
    // The movie element with the ID "m", its source the full path of a file in the test's folder.
    // The file need not exist.
    std::u16string Movie(const char* name, const char* size = "width=\"120\" height=\"80\"") const
    {
        return u"<kesto id=\"m\" src=\"" + CString::FromUtf8((m_folder / name).string()).Str() + u"\" " +
               CString::FromUtf8(size).Str() + u"/>";
    }
    const double* ElementRect()
    {
        // Takes the first movie of the dialog, or null when there is none. The rectangle belongs
        // to the dialog's item, so it must not be used once the dialog is gone.
        for (const CRuntimeDialogItem* item : dialog->GetDialogItems())
            if (item->GetItemClass() == KESTOMOVIE)
                return item->GetRect();
        return nullptr;
    }

    PlayerRecord record;
    bool withPlayer = true;

private:
    std::filesystem::path m_folder;
    CSwfControl::PlayerViewMaker m_previous;
};

TEST_F(MovieControlTest, TheViewTakesTheElementsPlaceOrTheLargerMovies)
{
    const struct {
        const char* file;
        int movieWidth, movieHeight;
        bool loads;
    } cases[] = {
        {"movie.swf", 400, 300, true},    // larger: the view grows to the movie
        {"movie.swf", 20, 10, true},      // smaller: the element's size stays
        {"movie.swf", 400, 10, true},     // each side on its own
        {"movie.swf", 0, 0, true},        // the player cannot tell
        {"missing.swf", 400, 300, false}, // nothing loaded: an empty view of the element's size
        {"broken.swf", 400, 300, false},  // the player refuses it
    };
    for (const auto& c : cases) {
        // A new record also brings a new host, so no handler or flag of the previous case remains.
        // The configuration folder becomes empty, which this test does not need.
        record = PlayerRecord{};
        record.movieWidth = c.movieWidth;
        record.movieHeight = c.movieHeight;
        output.text_.clear();
        Build(u"<dialog buttons=\"accept,cancel\"><vbox><textbox id=\"t\"/>" + Movie(c.file) + u"</vbox></dialog>");
        Run([&](CMainDialogBox& window) {
            const double* rect = ElementRect();
            ASSERT_TRUE(rect);
            // The movie's size only counts when it was loaded and the player can tell it;
            // otherwise the element's rectangle is expected unchanged.
            const bool known = c.loads && c.movieWidth > 0;
            EXPECT_EQ(record.rect.x, static_cast<float>(rect[0])) << c.file;
            EXPECT_EQ(record.rect.y, static_cast<float>(rect[1])) << c.file;
            // Width and height are compared separately: a movie of 400 x 10 in an element of 120 x
            // 80 gives a view of 400 x 80.
            EXPECT_EQ(record.rect.width, static_cast<float>(known ? std::max<double>(rect[2], c.movieWidth) : rect[2]))
                << c.file << " " << c.movieWidth;
            EXPECT_EQ(record.rect.height,
                      static_cast<float>(known ? std::max<double>(rect[3], c.movieHeight) : rect[3]))
                << c.file << " " << c.movieHeight;
            EXPECT_TRUE(record.shown) << c.file;
            EXPECT_EQ(record.type, CSwfControl::kDialogPlayerType);
            EXPECT_TRUE(record.waterMarkOff);
            EXPECT_TRUE(FindViewByID(*window.GetContent(), "TestPlayerView")) << "the player view is in the dialog";
            window.RequestCancel();
        });
        // A missing file never reaches the player view, while the broken one is passed on and
        // refused there.
        EXPECT_EQ(record.loads.size(), std::string(c.file) == "missing.swf" ? 0u : 1u) << c.file;
        // A movie that did not load counts as a control not made.
        EXPECT_EQ(output.text_.find(u"were not processed") == std::u16string::npos, c.loads) << c.file;
    }
}

TEST_F(MovieControlTest, TheMovieReadsAndSetsValuesAndClosesTheDialog)
{
    for (const bool accept : {true, false}) {
        Build(u"<dialog buttons=\"accept,cancel\"><vbox><textbox id=\"t\" value=\"Ball\"/>" + Movie("movie.swf") +
              u"</vbox></dialog>");
        const int result = Run([&](CMainDialogBox&) {
            PlayerInstance* instance = record.instance;
            ASSERT_TRUE(instance);
            // Starts with another text to show that the handler overwrites it.
            CString value(u"left");
            EXPECT_TRUE(instance->GetGetParameterHandler()(CString(u"t"), value));
            EXPECT_EQ(value, CString(u"Ball"));
            CString unknown;
            EXPECT_FALSE(instance->GetGetParameterHandler()(CString(u"nothing"), unknown)) << "no such value";
            CString set(u"Cube");
            // Changes the value in the running dialog; it is looked for in values after the dialog
            // was accepted.
            EXPECT_TRUE(instance->GetSetParameterHandler()(CString(u"t"), set));
            // The movie's own handler closes the dialog here, so no RequestCancel() is needed, and
            // Run() returns the matching result.
            EXPECT_TRUE(accept ? instance->GetAcceptHandler()() : instance->GetCancelHandler()());
        });
        EXPECT_EQ(result, accept ? CRuntimeDialog::kAccepted : CRuntimeDialog::kCancelled);
        if (accept) {
            EXPECT_EQ(values[CString(u"t")], CString(u"Cube"));
        }
    }
    // Once the dialog is gone the movie reaches nothing of it.
    dialog.reset();
    // The host is still alive through the record, so the instance can be asked after its view is
    // gone. Its handlers must be empty by then, or they would reach into a destroyed dialog.
    ASSERT_TRUE(record.instance);
    EXPECT_FALSE(record.instance->GetAcceptHandler());
    EXPECT_FALSE(record.instance->GetGetParameterHandler());
}

TEST_F(MovieControlTest, OnlyAMovieOfAConfigurationFolderMayRunScripts)
{
    for (const std::pair<const char*, bool>& c :
         {std::pair<const char*, bool>{"config/tool.swf", true}, std::pair<const char*, bool>{"movie.swf", false}}) {
        const char* file = c.first;
        const bool allowed = c.second;
        Build(u"<dialog buttons=\"accept\"><vbox>" + Movie(file) + u"</vbox></dialog>");
        Run([&](CMainDialogBox& window) {
            ASSERT_TRUE(record.instance);
            // The flag follows the view's IsConfigurationMovie(), which compares the path with the
            // folder set in SetUp().
            EXPECT_EQ(record.instance->GetAllowHVExecute(), allowed) << file;
            window.RequestCancel();
        });
    }
}

TEST_F(MovieControlTest, TheMovieIsAlwaysInTheFocusOrderAndTakesTheKeysFocus)
{
    Build(u"<dialog buttons=\"accept,cancel\"><vbox>" + Movie("movie.swf") +
          u"<textbox id=\"t\"/><textbox id=\"u\"/></vbox></dialog>");
    Run([&](CMainDialogBox& window) {
        const auto& order = window.GetFocusOrder();
        // The second text box and the two standard buttons are not in the order.
        ASSERT_EQ(order.size(), 2u) << "the movie, then the first text box";
        auto* movie = dynamic_cast<CSwfControl*>(order[0].get());
        ASSERT_TRUE(movie);
        EXPECT_EQ(order[1]->GetNodeID(), "t");
        // The control returns false for the key press, yet passes the keyboard focus on to the
        // player view with reason 2.
        const nubraui::ui::KeyboardEvent key(nubraui::ui::KeyboardEvent::kPress, u'a', 65, true);
        EXPECT_FALSE(movie->UI_DoKeyboardEvent(movie, key)) << "the key goes on";
        EXPECT_EQ(record.focusReason, 2);
        window.RequestCancel();
    });
}

TEST_F(MovieControlTest, WithoutAPlayerTheMovieIsAControlNotMade)
{
    // Set before the dialog is built, so the view made for it has no host: its instance is null
    // and loading throws.
    withPlayer = false;
    Build(u"<dialog buttons=\"accept\"><vbox><textbox id=\"t\"/>" + Movie("movie.swf") + u"</vbox></dialog>");
    bool shown = false;
    Run([&](CMainDialogBox& window) {
        shown = true;
        window.RequestCancel();
    });
    EXPECT_TRUE(shown);
    EXPECT_EQ(record.type, 0) << "no player: nothing to set up";
    EXPECT_TRUE(record.loads.empty());
    EXPECT_NE(output.text_.find(u"were not processed"), std::u16string::npos);

    // Nor without any player library at all.
    CSwfControl::SetPlayerViewMaker(nullptr);
    // Cleared because the message of the first dialog would otherwise satisfy the last check.
    output.text_.clear();
    Build(u"<dialog buttons=\"accept\"><vbox><textbox id=\"t\"/>" + Movie("movie.swf") + u"</vbox></dialog>");
    Run([&](CMainDialogBox& window) { window.RequestCancel(); });
    EXPECT_NE(output.text_.find(u"were not processed"), std::u16string::npos);
}

}  // namespace
