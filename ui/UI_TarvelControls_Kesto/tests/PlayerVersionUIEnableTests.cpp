// Controls that follow the document's target player: enabled as their owner
// wants while the target supports their feature, disabled and covered by an
// overlay while it does not.
#include <gtest/gtest.h>

#include <memory>

#include "AppFramework/SketchDocVersions.h"
#include "ObjectStore/tests/HeldDocument.h"
#include "Alerts/OptionalDialog.h"
#include "TestMovie/PlayerManager.h"
#include "TestMovie/tests/TestPlayers.h"
#include "ui/UI_TarvelControls_Kesto/ColorFields.h"
#include "ui/UI_TarvelControls_Kesto/OverlayWindow.h"
#include "ui/UI_TarvelControls_Kesto/PlayerVersionUIEnable.h"

namespace {

// The same string has to be used to set and to clear the choice, since it is what the stored
// choice is looked up by.
constexpr const char* kVersionWarning = "$$$/IDS_PUB_PLAYER_VERSION_WARNING=Player version warning";

// A check box in a parent view, checked against one document.
struct EnablerScene {
    EnablerScene()
    {
        // The choice outlives a single scene, so each one starts by clearing it; a test that wants
        // it set must do so after making its scene.
        TarvelWarningDialog::SetDontShowMeAgainState(kVersionWarning, false);
        // Target writes into this profile, so it has to exist first.
        PublishProfilesOf(*doc).AddProfile(u"Default");
        parent = std::make_shared<nubraui::controls::UI_View>();
        box = std::make_shared<tarvel::UI_Checkbox_Kesto>();
        box->SetFrame({10, 20, 16, 16});
        // The box joins the parent before it is set up as a control, since the overlay is later
        // placed beside it among the parent's children.
        parent->AppendChild(box);
        box->m_document = doc.get();
        box->SetControlSubView(box.get(), nullptr);
    }
    // The query is shared by all controls, and a test's lambda may refer to this scene, so it must
    // not outlive it.
    ~EnablerScene() { CPlayerVersionUIEnable::SetInspectorIdleQuery(nullptr); }
    // Only writes the target into the profile; tests call UpdateDisabledState afterwards to make
    // the box follow. A script of 0 writes nothing and leaves the stored script version as it was.
    void Target(int player, int script = 0)
    {
        PublishProfilesOf(*doc).WritePublishProfileInt(u"Vector", u"Version", player);
        if (script)
            PublishProfilesOf(*doc).WritePublishProfileInt(u"Vector", u"ActionScriptVersion", script);
    }
    // The overlay is a child of the parent, over the box.
    bool Covered() const
    {
        // Where there is an overlay, its parent and position are checked on the way, so every test
        // that expects cover also checks that it lies at the box's 10, 20.
        tarvel::UI_OverlaySubView_Kesto* overlay = box->GetOverlay();
        if (!overlay)
            return false;
        EXPECT_EQ(overlay->GetParentView(), parent.get());
        EXPECT_EQ(overlay->GetFrame().x, 10);
        EXPECT_EQ(overlay->GetFrame().y, 20);
        return true;
    }

    // Declared first and so destroyed last, after the box that was given a pointer to it.
    HeldDocument doc = MakeHeldDocument();
    std::shared_ptr<nubraui::controls::UI_View> parent;
    std::shared_ptr<tarvel::UI_Checkbox_Kesto> box;
};

TEST(PlayerVersionUIEnable, TheTargetsPlayerAndScriptVersionsDecide)
{
    PlayerLibrary* device = kestotest::AddTestPlayers(
        "DEVICE-7", R"(<player id="DEVICE-7" name="Device Player"><path builtin="true"/></player>)");
    ASSERT_TRUE(device);
    // A 0 in maxPlayer or minScript sets no limit: player 10 with a maximum of 0 is supported.
    struct Case {
        const char* name;
        int player;
        int script;
        int minPlayer;
        int maxPlayer;
        int minScript;
        const char16_t* external;
        int librarySays;  // -1: the library does not list the feature
        bool supported;
    };
    // The maximum wins over the library: 12 is above 11 and fails though the feature is declared.
    // The library wins over the minimum: 6 is below 10 and passes because it is declared. Only
    // when the library is silent or unknown does the minimum decide, so 9 against 10 fails and 10
    // against 10 passes.
    const Case cases[] = {
        {"at the minimum", 10, 3, 10, 0, 0, u"", -1, true},
        {"below the minimum", 9, 3, 10, 0, 0, u"", -1, false},
        {"above the maximum, though the library declares it", 12, 3, 8, 11, 0, u"DEVICE-7", 1, false},
        {"the library declares it unsupported", 20, 3, 8, 0, 0, u"DEVICE-7", 0, false},
        {"the library declares it supported below the minimum", 6, 3, 10, 0, 0, u"DEVICE-7", 1, true},
        {"the library does not list it: the version decides", 9, 3, 10, 0, 0, u"DEVICE-7", -1, false},
        {"an unknown library: the version decides", 10, 3, 10, 0, 0, u"NOWHERE", 1, true},
        {"an old player has script version -1", 5, 0, 4, 0, 1, u"", -1, false},
        {"script version below the minimum", 10, 2, 8, 0, 3, u"", -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnablerScene s;
        s.Target(c.player, c.script);
        PublishProfilesOf(*s.doc).WritePublishProfileString(u"Vector", u"External Player", c.external);
        // The feature is looked up by the text after the equals sign, blend_modes, which is the
        // name given to the library below.
        s.box->SetFeatureName("$$$/Feature/Blend=blend_modes");
        // The device player is shared by all the cases, so each one either sets the feature or
        // erases what an earlier case left behind.
        if (c.librarySays < 0)
            device->m_features.erase(CString(u"blend_modes"));
        else
            device->SetFeatureAvailable(CString(u"blend_modes"), static_cast<signed char>(c.librarySays));
        s.box->m_minPlayerVersion = c.minPlayer;
        s.box->m_maxPlayerVersion = c.maxPlayer;
        s.box->m_minScriptVersion = c.minScript;
        s.box->UpdateDisabledState();
        // Support needs both the player and the script check to pass; a failure of either one
        // disables and covers the box.
        EXPECT_EQ(s.box->m_playerVersionOK && s.box->m_scriptVersionOK, c.supported);
        EXPECT_EQ(s.box->IsEnabled(), c.supported);
        EXPECT_EQ(s.Covered(), !c.supported);
    }
}

TEST(PlayerVersionUIEnable, TheOverlayComesAndGoesWithTheTargetAndTheOwnersWish)
{
    EnablerScene s;
    s.box->m_minPlayerVersion = 10;
    s.Target(9, 3);
    // The result tells whether player support changed: the box starts as supported, and 9 is below
    // the minimum of 10.
    EXPECT_TRUE(s.box->UpdateDisabledState()) << "player support flipped";
    EXPECT_TRUE(s.Covered());
    EXPECT_EQ(s.parent->GetChildren().size(), 2u);
    EXPECT_FALSE(s.box->UpdateDisabledState()) << "nothing flipped";
    EXPECT_EQ(s.parent->GetChildren().size(), 2u) << "one overlay";

    // The owner's disabled wish stays once the target supports the feature.
    s.box->SetBaseEnableState(false);
    // The script version stays at the 3 written earlier, since only the player is passed.
    s.Target(10);
    EXPECT_TRUE(s.box->UpdateDisabledState());
    EXPECT_FALSE(s.Covered());
    // The overlay is taken out of the parent, not just hidden, so the box is the only child left.
    EXPECT_EQ(s.parent->GetChildren().size(), 1u);
    EXPECT_FALSE(s.box->IsEnabled());
    s.box->SetBaseEnableState(true);

    // A script change alone does not count as a flip.
    s.box->m_minScriptVersion = 3;
    s.Target(10, 2);
    // Script 2 is below 3, so the box is covered, yet the result is false because player 10 is
    // still supported. A caller cannot take false to mean that nothing changed on screen.
    EXPECT_FALSE(s.box->UpdateDisabledState());
    EXPECT_TRUE(s.Covered());

    // Hidden by its owner: no overlay, whatever the target.
    s.box->SetBaseVisibleState(false);
    // The script version is still too low here, so only the owner's hiding keeps the overlay away.
    s.box->UpdateDisabledState();
    EXPECT_FALSE(s.Covered());
    EXPECT_FALSE(s.box->IsVisible());
}

TEST(PlayerVersionUIEnable, IdleInspectorsCoverAndTheDontShowChoiceUncovers)
{
    {
        // The inner block ends this scene, and with it the query, before the next scene is made.
        EnablerScene s;
        // The box has no minimum set and the target is high, so being idle is the only reason left
        // for the cover.
        s.Target(20, 3);
        CPlayerVersionUIEnable::SetInspectorIdleQuery([&](nubraui::ui::UI_SubView* view) { return view == s.box.get(); });
        s.box->UpdateDisabledState();
        EXPECT_TRUE(s.box->m_inspectorIdle);
        EXPECT_TRUE(s.Covered());
        EXPECT_FALSE(s.box->IsEnabled());
    }
    // Chosen not to see the warning again: controls made after it are as
    // their owners want.
    EnablerScene s;
    // Set after the scene is made, because its constructor clears the choice, and before the new
    // check box is set up.
    TarvelWarningDialog::SetDontShowMeAgainState(kVersionWarning, true);
    auto later = std::make_shared<tarvel::UI_Checkbox_Kesto>();
    s.parent->AppendChild(later);
    later->m_document = s.doc.get();
    later->m_minPlayerVersion = 30;
    later->SetControlSubView(later.get(), nullptr);
    s.Target(9, 3);
    later->UpdateDisabledState();
    // The target is still found too low, 9 against 30; the choice only keeps that from disabling
    // or covering the control.
    EXPECT_FALSE(later->m_playerVersionOK);
    EXPECT_TRUE(later->IsEnabled());
    EXPECT_EQ(later->GetOverlay(), nullptr);
    TarvelWarningDialog::SetDontShowMeAgainState(kVersionWarning, false);
}

TEST(PlayerVersionUIEnable, AControlGoingAwayTakesItsOverlayWithIt)
{
    EnablerScene s;
    s.box->m_minPlayerVersion = 10;
    s.Target(9, 3);
    s.box->UpdateDisabledState();
    ASSERT_TRUE(s.Covered());
    s.parent->RemoveChild(s.box.get());
    // RemoveChild dropped the parent's reference and this drops the scene's, so the box is
    // destroyed here. The parent lives on and must not be left with an overlay that has no
    // control.
    s.box.reset();
    EXPECT_TRUE(s.parent->GetChildren().empty());
}

} // namespace
