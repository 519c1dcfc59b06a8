// Start-up of the font manager: the enumeration thread runs the derived
// installation, GetInstance waits for it, installation runs once, the six
// generic fonts and their keys, usage events and the fonts-changed message.
#include "FontManagement/EditorFonts.h"
#include "FontManagement/FontManager.h"
#include "FontManagement/FontMap.h"
#include "FontManagement/tests/FontTestSupport.h"
#include "Preferences/KSPreferences.h"
#include "ksadocmodel/messaging/src/Messages.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>

namespace {

using fontaro::testing::FontFixture;

// Which fonts are present depends on the machine, so a missing file skips the test instead of
// failing it.
#define REQUIRE_FONTS(fonts) \
    if (!(fonts).Complete()) \
    GTEST_SKIP() << "font file not installed: " << (fonts).Missing().front()

// A manager whose installation waits until the test lets it go on.
class GatedManager : public FontaroFontManager {
public:
    explicit GatedManager(bool useThread) : FontaroFontManager(useThread) {}

    // CreateInstance is told the derived type, so the thread it starts runs the InstallFonts
    // override below and not only the base version.
    static GatedManager* Start() { return CreateInstance<GatedManager>(); }

    // Reports that the thread has arrived, then holds it until Open is called. The lock is given
    // up before the real installation runs, so waiting test code is not blocked by it.
    // s_overrideDone is set last and therefore means that the whole installation has returned.
    void InstallFonts() override
    {
        {
            std::unique_lock<std::mutex> lock(s_gate);
            s_entered = true;
            s_changed.notify_all();
            // The condition is tested before sleeping, so a gate that is already open does not
            // hold the thread, and a chance wake-up does not let it through.
            s_changed.wait(lock, [] { return s_open; });
        }
        FontaroFontManager::InstallFonts();
        s_overrideDone = true;
    }

    static void WaitUntilEntered()
    {
        std::unique_lock<std::mutex> lock(s_gate);
        // The thread may well have arrived before the test gets here; s_entered remembers that,
        // where the notification alone would be lost.
        s_changed.wait(lock, [] { return s_entered; });
    }
    static void Open()
    {
        std::lock_guard<std::mutex> lock(s_gate);
        s_open = true;
        s_changed.notify_all();
    }

    // The gate is static because the thread can reach it before Start has returned a pointer. The
    // flags are not set back, so the gate holds one installation per process: once open, it stays
    // open.
    static inline std::mutex s_gate;
    static inline std::condition_variable s_changed;
    static inline bool s_entered = false;
    static inline bool s_open = false;
    // Atomic because it is written outside the mutex and read from another thread.
    static inline std::atomic<bool> s_overrideDone{false};
};

TEST(FontManagerStartup, GetInstanceDuringEnumerationReturnsOnceTheDerivedInstallationHasEnded)
{
    FontFixture fixture(fonttest::StandardFonts());
    FontaroFontManagerBase::DeleteInstance();
    GatedManager* started = GatedManager::Start();
    // PeekInstance answers without waiting. GetInstance would block here for good, since this same
    // thread has to open the gate.
    ASSERT_EQ(FontaroFontManagerBase::PeekInstance(), started);
    // The thread runs the override: the manager was complete when it began.
    GatedManager::WaitUntilEntered();
    EXPECT_FALSE(started->IsInstalled());

    // GetInstance has to wait on a second thread while this one opens the gate. The async policy
    // matters: a deferred call would run only inside get(), when the gate is already open.
    auto asked = std::async(std::launch::async, [] {
        FontaroFontManagerBase* manager = FontaroFontManagerBase::GetInstance();
        // Both conditions are read at the moment GetInstance returns. Read after get(), they could
        // have become true in the meantime and would prove nothing about the wait.
        return std::make_pair(manager, manager->IsInstalled() && GatedManager::s_overrideDone.load());
    });
    GatedManager::Open();
    const auto [manager, installedWhenAnswered] = asked.get();
    EXPECT_EQ(manager, started);
    EXPECT_TRUE(installedWhenAnswered);
    EXPECT_EQ(manager->GetInstallError(), "");
    FontaroFontManagerBase::DeleteInstance();
    EXPECT_EQ(FontaroFontManagerBase::PeekInstance(), nullptr);
}

TEST(FontManagerStartup, QuittingWhileTheThreadEnumeratesWaitsForIt)
{
    FontFixture fixture(fonttest::StandardFonts());
    FontaroFontManagerBase::DeleteInstance();
    // Deleting comes straight after starting, so the thread can be at a different point in each
    // round. The instance must be gone every time, and the font map with it.
    for (int i = 0; i < 3; ++i) {
        FontaroFontManager* manager = FontaroFontManager::StartInstance();
        EXPECT_EQ(FontaroFontManager::StartInstance(), manager);  // made once
        FontaroFontManager::DeleteInstance();
        EXPECT_EQ(FontaroFontManagerBase::PeekInstance(), nullptr);
        EXPECT_EQ(CFontMap::PeekInstance(), nullptr);
    }
}

TEST(FontManagerStartup, InstallationRunsOnceAndLogsTheFamiliesItRegistered)
{
    std::vector<std::pair<std::string, int64_t>> events;
    // The logger is set before the fonts are made, because the events are sent while ManagedFonts
    // brings the manager up.
    FontaroFontManagerBase::SetUsageLogger([&events](const char* category, const char* event, const char* key,
                                                     int64_t value) {
        EXPECT_STREQ(category, "Sketch Command");
        EXPECT_STREQ(key, "Count");
        events.emplace_back(event, value);
    });
    {
        fonttest::ManagedFonts fonts;
        REQUIRE_FONTS(fonts);
        FontaroFontManagerBase* manager = fonts.Manager();
        EXPECT_TRUE(manager->IsInstalled());
        // One-, two- and four-face DejaVu families, Nimbus Sans (two faces),
        // Nimbus Roman, Nimbus Mono PS and Droid Sans Fallback.
        EXPECT_EQ(manager->GetFamiliesInstalled(), 7u);
        // The three DejaVu families give 1 + 2 + 4 styles, Nimbus Sans gives 2 and the other three
        // families 1 each: 12.
        EXPECT_EQ(manager->GetStylesInstalled(), 12u);
        const uint32_t next = manager->GetNextKey();
        // A second installation is a no-op: it hands out no keys here, and the list of events
        // checked at the end would show four entries instead of two if it logged again.
        manager->InstallFonts();
        EXPECT_EQ(manager->GetNextKey(), next);
    }
    FontaroFontManagerBase::SetUsageLogger(nullptr);
    EXPECT_EQ(events, (std::vector<std::pair<std::string, int64_t>>{{"Font families installed", 7},
                                                                      {"Font styles installed", 12}}));
}

TEST(FontManagerStartup, TheSixGenericFontsHaveConsecutiveKeysAfterTheRealFonts)
{
    fonttest::ManagedFonts fonts;
    REQUIRE_FONTS(fonts);
    FontaroFontManagerBase* manager = fonts.Manager();

    struct Case {
        const char16_t* english;
        const char16_t* native;
        const char* base;  // PostScript name of the platform font's stand-in
    };
    // The order of the rows is the order of the keys. Two rows may share a platform font and still
    // be fonts of their own with separate keys.
    const Case cases[] = {
        {u"_sans", u"_sans", "NimbusSans-Regular"},
        {u"_serif", u"_serif", "NimbusRoman-Regular"},
        {u"_typewriter", u"_typewriter", "NimbusMonoPS-Regular"},
        {u"_gothic", u"_\u30B4\u30B7\u30C3\u30AF", "DroidSansFallback"},
        {u"_gothicMono", u"_\u7B49\u5E45", "DroidSansFallback"},
        {u"_mincho", u"_\u660E\u671D", "NimbusSans-Regular"},
    };
    // "_sans" is made first, so its key starts the run. If it is 30, "_gothic" has 33, "_mincho"
    // has 35 and expected ends at 36, the first key that is no longer generic.
    uint32_t expected = manager->GetSansKey();
    EXPECT_NE(expected, 0u);
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.english).ToUtf8());
        FRFontRef english = manager->LookupFont(c.english);
        ASSERT_TRUE(english);
        // The English and the native name lead to the same font object, so documents using either
        // name share one key.
        EXPECT_EQ(manager->LookupFont(c.native), english);
        const uint32_t key = manager->GetFontMenuID(english);
        EXPECT_EQ(key, expected++);
        EXPECT_TRUE(manager->IsGenericFont(key));
        EXPECT_TRUE(manager->IsGenericFont(english));
        // GetRealFontKey goes from the generic font's key to the key of the platform font it draws
        // with.
        EXPECT_EQ(manager->GetPSName(manager->GetRealFontKey(key)), CString(c.base));
        EXPECT_FALSE(manager->HasSiblings(english));
    }
    EXPECT_EQ(manager->GetMinchoKey(), expected - 1);
    EXPECT_EQ(manager->GetGothicKey(), manager->GetSansKey() + 3);
    EXPECT_FALSE(manager->IsGenericFont(manager->GetSansKey() - 1));
    EXPECT_FALSE(manager->IsGenericFont(expected));
    // Every real font got its key before the generic fonts.
    EXPECT_LT(manager->GetFontMenuID(manager->LookupFont(u"DejaVuSans")), manager->GetSansKey());
    EXPECT_EQ(manager->GetGothicLayoutFont()->GetFontName(), "DroidSansFallback");
}

TEST(FontManagerStartup, WithoutOsakaAndHelveticaTheGothicFontIsNotMade)
{
    using namespace fontaro::testing;
    // Neither Osaka nor Helvetica is in this set, so the generic fonts that build on them have
    // nothing to stand on and their keys stay 0.
    fonttest::ManagedFonts fonts(Join({kTwoFaceFamily, kTimes, kCourier}));
    REQUIRE_FONTS(fonts);
    FontaroFontManagerBase* manager = fonts.Manager();
    EXPECT_EQ(manager->GetGothicKey(), 0u);
    EXPECT_EQ(manager->GetSansKey(), 0u);
    EXPECT_EQ(manager->GetMinchoKey(), 0u);
    EXPECT_FALSE(manager->LookupFont(u"_gothic"));
    EXPECT_FALSE(manager->LookupFont(u"_\u30B4\u30B7\u30C3\u30AF"));
    // "_serif", "_typewriter" and "_gothicMono" (on Courier) exist, and only
    // they count as generic.
    const uint32_t serif = manager->GetFontMenuID(manager->LookupFont(u"_serif"));
    const uint32_t typewriter = manager->GetFontMenuID(manager->LookupFont(u"_typewriter"));
    const uint32_t gothicMono = manager->GetFontMenuID(manager->LookupFont(u"_gothicMono"));
    ASSERT_NE(serif, 0u);
    // Fonts that were not made leave no gap: if "_serif" has 30, "_typewriter" has 31 and
    // "_gothicMono" 32, although two other names lie between them in the full list.
    EXPECT_EQ(typewriter, serif + 1);
    EXPECT_EQ(gothicMono, serif + 2);
    for (uint32_t key : {serif, typewriter, gothicMono})
        EXPECT_TRUE(manager->IsGenericFont(key));
    // Three generic keys are 0 here. Key 0 must still not count as generic, or text without a font
    // would be taken for it.
    EXPECT_FALSE(manager->IsGenericFont(0));
    EXPECT_FALSE(manager->IsGenericFont(serif - 1));
    EXPECT_FALSE(manager->IsGenericFont(gothicMono + 1));
}

TEST(FontManagerStartup, AManagerWithoutAThreadInstallsAtOnce)
{
    FontFixture fixture(fontaro::testing::kOneFaceFamily);
    FontaroFontManagerBase::DeleteInstance();
    // Without a thread the constructor does the installation itself, so the manager is ready on
    // the next line. It also makes itself the shared instance, which is why DeleteInstance
    // releases it.
    auto* manager = new FontaroFontManagerBase(false);
    EXPECT_TRUE(manager->IsInstalled());
    EXPECT_EQ(FontaroFontManagerBase::GetInstance(), manager);
    EXPECT_EQ(manager->GetFamiliesInstalled(), 1u);
    FontaroFontManagerBase::DeleteInstance();
}

// Keeps the flag of each message in order of arrival, so that both the number of messages and
// their contents can be checked.
class FontsChangedListener
    : public orrin::messaging::Listener<const ksadocmodel::messaging::FontsChangedMessage&> {
public:
    void ListenToMessage(const ksadocmodel::messaging::FontsChangedMessage& message) override
    {
        flags.push_back(message.fontSetChanged);
    }
    std::vector<bool> flags;
};

TEST(FontManagerStartup, NotifyFontsAreDirtyBroadcastsTheChange)
{
    fonttest::ManagedFonts fonts(fontaro::testing::kOneFaceFamily);
    FontsChangedListener listener;
    listener.ListenTo(ksadocmodel::messaging::GetFontsChangedMessageBroadcaster());
    fonts.Manager()->NotifyFontsAreDirty(true);
    fonts.Manager()->NotifyFontsAreDirty(false);
    // The flags are read straight after the calls, so the messages have to be delivered before
    // NotifyFontsAreDirty returns.
    EXPECT_EQ(listener.flags, (std::vector<bool>{true, false}));
}

TEST(FontManagerStartup, TheEditorFontSettingsAskTheManager)
{
    fonttest::ManagedFonts fonts;
    REQUIRE_FONTS(fonts);
    // The preferences ask whatever engine is set here. It is taken out again at the end, because
    // the manager it relies on goes with this test.
    tarvel::utils::PrefsUtils::SetFontEngine(&EditorFontsFromManager::Get());
    auto& engine = EditorFontsFromManager::Get();
    EXPECT_TRUE(engine.FindFont(u"DejaVu Sans Mono"));
    EXPECT_FALSE(engine.FindFont(u"Monaco"));
    // A PostScript name is taken apart into the family name and, in the next check, the style.
    // GetPostScriptName goes the other way, from family, bold and italic to the face.
    EXPECT_EQ(engine.GetMenuName(u"DejaVuSerif-Bold", true), CString(u"DejaVu Serif"));
    EXPECT_EQ(engine.GetStyle(u"DejaVuSerif-Bold"), kFRStyleBold);
    EXPECT_EQ(engine.GetPostScriptName(u"DejaVu Sans", true, true), CString(u"DejaVuSans-BoldOblique"));
    EXPECT_NE(engine.GetMenuId(u"DejaVu Sans"), 0);
    // Zero is the answer for a font that is not installed, so it cannot serve as a menu id.
    EXPECT_EQ(engine.GetMenuId(u"Monaco"), 0);

    // The editor font stored in the preferences is kept when installed and
    // replaced when it is not.
    kestoprocore::KSPreferences::WriteProfileString(u"ActionsInspector", u"Editor Font", u"DejaVu Sans Mono");
    EXPECT_EQ(tarvel::utils::PrefsUtils::GetFontName(false, nullptr, nullptr, true), CString(u"DejaVu Sans Mono"));
    kestoprocore::KSPreferences::WriteProfileString(u"ActionsInspector", u"Editor Font", u"No Such Font");
    EXPECT_EQ(tarvel::utils::PrefsUtils::GetFontName(false), tarvel::utils::PrefsUtils::GetDefaultFontName());
    // Replacing goes beyond the answer: the stored name itself is overwritten, so the unknown font
    // is not found there next time.
    EXPECT_NE(kestoprocore::KSPreferences::GetProfileString(u"ActionsInspector", u"Editor Font", u""),
              CString(u"No Such Font"));
    tarvel::utils::PrefsUtils::SetFontEngine(nullptr);
}

}  // namespace
