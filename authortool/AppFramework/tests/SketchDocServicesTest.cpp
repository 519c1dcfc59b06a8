// The drawing document's services: document-level undo of the stage
// settings, the descriptor queries, freeing the history, player and script
// versions, playback flags, the draw mode, SWF history, encoder presets,
// mobile settings, auto-recovery copies and the temporary-document wrapper.
#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "AppFramework/EncoderPreset.h"
#include "Preferences/tests/UsageEventRecorder.h"
#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocUndo.h"
#include "AppFramework/SketchDocViewWrapper.h"
#include "History/EditType.h"
#include "History/Undo.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicObj.h"
#include "Preferences/KSPreferences.h"
#include "TestMovie/PlayerManager.h"
#include "TestMovie/tests/TestPlayers.h"
#include "Utility/MasterHandlers.h"
#include "ksacompiler/messaging/CompilerMessages.h"
#include "ObjectStore/tests/RecordingStagePlayer.h"

namespace {

namespace fs = std::filesystem;
using kestoprocore::KSPreferences;

constexpr int kEdit = 40;     // a plain, repeatable step
constexpr int kPhantom = 13;  // a step never shown on its own

// Gives each caller an empty folder of its own: whatever an earlier run left under the same name
// is removed before the folder is made again. The root is KESTO_TEST_ROOT when that is set,
// otherwise the system's temporary directory.
std::string ServicesScratch(const std::string& name)
{
    const char* root = std::getenv("KESTO_TEST_ROOT");
    const fs::path folder = fs::path(root ? root : fs::temp_directory_path().string()) / "sketchdoc-services" / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder.string();
}

// Collects alert texts in place of showing them. The constructor puts the object in as the master
// handler and keeps the one it displaced; the destructor puts that one back. Lifetimes must
// therefore nest, and an alert is caught only while the object is alive.
class Alerts : public kestoprocore::alerts::AlertHandler
{
public:
    Alerts() : m_previous(kestoprocore::alerts::InstallMasterAlertHandler(this)) {}
    ~Alerts() override { kestoprocore::alerts::InstallMasterAlertHandler(m_previous); }
    std::vector<std::u16string> texts;

protected:
    // Answers at once with 0, so a test never waits for a user.
    int ShowAlert(const std::u16string& text, const std::u16string&, unsigned) override
    {
        texts.push_back(text);
        return 0;
    }

private:
    kestoprocore::alerts::AlertHandler* m_previous;
};

// googletest builds a new fixture for each test, so doc and its history start afresh every time.
// Values written through KSPreferences are not part of the fixture and are not reset here.
class ServicesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ObjectStoreClassInit();
        ASSERT_TRUE(doc.OnNewDocument());
        // The version tests read and write publish settings, so the document needs at least one
        // profile to hold them.
        if (doc.GetCount() == 0)
            doc.AddProfile(CString(u"Default"));
        // Setting up may count as a change. Clearing the flag last lets a test read IsModified()
        // as the effect of its own calls.
        doc.SetModifiedFlag(false);
    }
    CDocumentPage* Scene() { return doc.GetFirstPage(); }
    // One step on the scene that records the document's settings.
    template <class Edit>
    void Step(int type, Edit edit)
    {
        // The transaction is opened on the page, while the edits passed in mostly change the
        // document. SaveUndo() is what brings the document's settings into the page's step.
        Scene()->BeginTransaction(CDocumentPage::kTransEdit, TransactionDescriptor(type));
        // This must come before edit(), since it records the values that undo will put back.
        // Called afterwards it would record the new values, and undoing would change nothing.
        doc.SaveUndo();
        edit();
        Scene()->EndTransaction();
    }
    // Walks from the given transaction to the oldest one through m_older. Phantom steps are
    // counted like the others, and a null head gives 0.
    int Count(CUndoTransaction* t) const
    {
        int n = 0;
        for (; t; t = t->m_older)
            ++n;
        return n;
    }

    CSketchDoc doc{4};
};

TEST_F(ServicesTest, WithoutStepsUndoRedoAndTheQueriesDoNothing)
{
    doc.Undo();
    doc.Redo();
    EXPECT_EQ(doc.GetCurrentUndo(), nullptr);
    EXPECT_EQ(doc.GetCurrentRedo(), nullptr);
    TransactionDescriptor d;
    EXPECT_FALSE(doc.GetNextUndoDescriptor(d));
    EXPECT_FALSE(doc.GetNextRedoDescriptor(d));
    EXPECT_FALSE(doc.GetNextRepeatDescriptor(d));
    EXPECT_EQ(doc.GetNextRepeatDescriptorForType(kEdit), nullptr);
    std::vector<TransactionDescriptor> undo, redo;
    // Starts at a value other than 0, so the check below proves that the call writes it even when
    // it returns false.
    int32_t out = 7;
    EXPECT_FALSE(doc.GetUndoDescriptors(undo, redo, out));
    EXPECT_EQ(out, 0);
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(ServicesTest, StageSettingsUndoAndRedoAsOneDocumentStep)
{
    // A copy is needed here: PaperBounds() is read again after the undo and compared with this
    // one.
    const SRECT before = doc.PaperBounds();
    const int32_t rate = doc.GetFrameRate();
    // A phantom step recorded before a real one is undone with it.
    Step(kPhantom, [&] { doc.SetMetadataXML(CString(u"<phantom/>")); });
    Step(kEdit, [&] {
        // The rectangle lists xmin, xmax, ymin, ymax, so this stage is 16000 wide and 9000 high.
        doc.SetPaperBounds(SRECT{0, 16000, 0, 9000});
        // The rate carries its whole frames above the low 16 bits: 30 << 16 is 1966080.
        doc.SetFrameRate(30 << 16);
        SRGB colour{};
        colour.all = 0xFF102030;
        doc.SetBackgroundColor(colour);
        doc.SetMetadataXML(CString(u"<meta/>"));
    });
    EXPECT_TRUE(doc.IsModified());
    // The history holds two transactions, the phantom and the real one, though the descriptor list
    // below shows a single entry.
    EXPECT_EQ(Count(doc.GetCurrentUndo()), 2);
    std::vector<TransactionDescriptor> undo, redo;
    int32_t out = 0;
    // The result says whether the lists differ from those of the previous call, not whether there
    // is something to undo. The order of these calls matters for that reason: the first reports
    // the new step, and an immediate second call returns false.
    EXPECT_TRUE(doc.GetUndoDescriptors(undo, redo, out));
    ASSERT_EQ(undo.size(), 1u);
    EXPECT_EQ(undo[0].GetEditType(), kEdit);
    EXPECT_FALSE(doc.GetUndoDescriptors(undo, redo, out));  // nothing changed since
    // The lookup by type does find a phantom step, unlike the list of undo descriptors.
    ASSERT_NE(doc.GetNextRepeatDescriptorForType(kPhantom), nullptr);
    TransactionDescriptor next;
    ASSERT_TRUE(doc.GetNextUndoDescriptor(next));
    EXPECT_EQ(next.GetEditType(), kEdit);

    doc.Undo();
    // One Undo() emptied a history of two transactions, so the phantom went along with the real
    // step.
    EXPECT_EQ(doc.GetCurrentUndo(), nullptr);
    EXPECT_TRUE(RectEqual(&before, &doc.PaperBounds()));
    EXPECT_EQ(doc.GetFrameRate(), rate);
    // Empty is the value from before the phantom step. Had only the real step been undone, this
    // would read <phantom/>.
    EXPECT_EQ(doc.GetMetadataXML(), CString());
    EXPECT_FALSE(doc.IsUndoRunning());
    // The undo moved the step from one list to the other, so the query reports a change again.
    EXPECT_TRUE(doc.GetUndoDescriptors(undo, redo, out));
    EXPECT_TRUE(undo.empty());
    ASSERT_EQ(redo.size(), 1u);

    // Redo brings the phantom step back and then the real one.
    doc.Redo();
    EXPECT_EQ(doc.PaperBounds().xmax, 16000);
    EXPECT_EQ(doc.GetFrameRate(), 30 << 16);
    EXPECT_EQ(doc.GetBackgroundColor().all, 0xFF102030u);
    EXPECT_EQ(doc.GetMetadataXML(), CString(u"<meta/>"));
    // Nothing is left to redo after a single call, so both transactions came back together.
    EXPECT_EQ(doc.GetCurrentRedo(), nullptr);
    // A phantom head is undone with the phantoms under it; the real step stays.
    Step(kPhantom, [&] { doc.SetMetadataXML(CString(u"<late/>")); });
    // The history is now phantom, real, phantom, from oldest to newest. This undo takes the newest
    // and stops at the real step, so the metadata returns to <meta/> and the next descriptor is
    // still the real edit.
    doc.Undo();
    EXPECT_EQ(doc.GetMetadataXML(), CString(u"<meta/>"));
    ASSERT_TRUE(doc.GetNextUndoDescriptor(next));
    EXPECT_EQ(next.GetEditType(), kEdit);
}

TEST_F(ServicesTest, ApplyBroadcastsTheFrameRateEvenWhenItIsTheSame)
{
    struct Rates : ksadocmodel::messaging::ConstListener<ksadocmodel::messaging::FramePerSecondChangedMessage>
    {
        int seen = 0;
        void ListenToMessage(const ksadocmodel::messaging::FramePerSecondChangedMessage&) override { ++seen; }
    } rates;
    rates.ListenTo(ksadocmodel::messaging::GetFramePerSecondChangedMessageBroadcaster());
    // The item is made from the document's current settings, so applying it writes back what is
    // already there. The broadcast counted below therefore cannot come from a changed rate.
    CSketchDocUndoItem item(&doc);
    item.Apply();
    EXPECT_EQ(rates.seen, 1);
    EXPECT_FALSE(doc.IsModified());  // the same stage rectangle
    rates.StopListeningTo(ksadocmodel::messaging::GetFramePerSecondChangedMessageBroadcaster());
}

TEST_F(ServicesTest, StageBoundsKeepTheFocalLength)
{
    // Keeping the focal length means that half the width divided by tan(angle / 2) stays constant.
    // The width goes from 11000 to 22000, so the tangent doubles: tan(27.5°) is about 0.5206,
    // twice that is 1.0411, its arctangent is 46.15°, and the full angle is about 92.3°. Without
    // keeping it, the angle stays at 55°.
    const struct
    {
        bool keep;
        double angle;
    } cases[] = {{true, 2.0 * std::atan(2.0 * std::tan(27.5 * M_PI / 180.0)) * 180.0 / M_PI}, {false, 55.0}};
    for (const auto& c : cases) {
        CSketchDoc other(4);
        RecordingStagePlayerManager& stage = RecordStage(other);
        other.SetPaperBounds(SRECT{0, 11000, 0, 8000});
        other.SetViewAngle3D(55.0);
        other.SetKeepFocalLength(c.keep);
        // The set-up calls above may mark the document as changed. With the flag cleared, the next
        // call shows that setting the same bounds again leaves it clear.
        other.SetModifiedFlag(false);
        other.SetPaperBounds(SRECT{0, 11000, 0, 8000});
        EXPECT_FALSE(other.IsModified());
        other.SetPaperBounds(SRECT{0, 22000, 0, 8000});
        EXPECT_TRUE(other.IsModified());
        EXPECT_NEAR(other.GetViewAngle3D(), c.angle, 1e-4);
        if (c.keep) {
            // A literal figure, so that a slip in the formula of the table cannot go unnoticed.
            EXPECT_NEAR(other.GetViewAngle3D(), 92.3, 0.05);
        }
        ASSERT_FALSE(stage.m_movieBounds.empty());
        // The stage player's manager is told the new width and height, not the rectangle.
        EXPECT_EQ(stage.m_movieBounds.back(), (std::pair<int32_t, int32_t>{22000, 8000}));
    }
}

// A manager whose player goes while a step is undone (as when the step lets
// the last view go), another taking its place.
class PlayerReplacedDuringUndo : public RecordingStagePlayerManager
{
public:
    // Undoing a change of the paper bounds arrives here, in the middle of the step. The base class
    // records the call first; the exchange then clears replacement before SetPlayer() runs, so the
    // swap happens once and later calls leave the player alone.
    void SetMovieBounds(int width, int height) override
    {
        RecordingStagePlayerManager::SetMovieBounds(width, height);
        if (replacement)
            SetPlayer(std::exchange(replacement, nullptr));
    }
    // Not owned. Null means that the player stays as it is.
    IStagePlayer* replacement = nullptr;
};

TEST_F(ServicesTest, UndoResumesOnlyThePlayerThatIsThereAfterTheStep)
{
    RecordingStagePlayer first, second;
    auto owned = std::make_unique<PlayerReplacedDuringUndo>();
    // Taken before the manager is moved into the document, which owns it from then on. The
    // reference is good only until the document's manager is replaced.
    PlayerReplacedDuringUndo& stage = *owned;
    doc.SetStagePlayerManager(std::move(owned));
    stage.SetPlayer(&first);
    // No replacement is set yet, so this step and the first undo and redo all run with the same
    // player.
    Step(kEdit, [&] { doc.SetPaperBounds(SRECT{0, 16000, 0, 9000}); });

    // Undone with the same player: held while the step runs, resumed and
    // refreshed after.
    doc.Undo();
    // The holds are a balance: zero after the undo means that each hold was matched by a resume.
    EXPECT_EQ(first.m_refreshHolds, 0);
    EXPECT_EQ(first.m_changedRefreshes, 1);
    // Redone the same way.
    doc.Redo();
    EXPECT_EQ(first.m_refreshHolds, 0);
    EXPECT_EQ(first.m_changedRefreshes, 2);

    // The step lets the first player go: it is never called again; the one
    // there now is refreshed, and was never held.
    stage.replacement = &second;
    doc.Undo();
    EXPECT_EQ(stage.GetPlayer(false), &second);
    EXPECT_EQ(first.m_refreshHolds, 1) << "held before the step, then let go";
    EXPECT_EQ(first.m_changedRefreshes, 2);
    // A resume sent to a player that was never held would take this below zero.
    EXPECT_EQ(second.m_refreshHolds, 0);
    EXPECT_EQ(second.m_changedRefreshes, 1);
    // doc belongs to the fixture and outlives this function, while the two players are locals. The
    // manager that points to them has to leave the document first.
    doc.SetStagePlayerManager(nullptr);
}

TEST_F(ServicesTest, FreeingTheHistoryWithATransactionOpen)
{
    // Counts its own destruction through a pointer to the caller's counter, which must outlive the
    // object.
    struct Removed : CPicObj
    {
        int* deleted;
        explicit Removed(int* d) : CPicObj(false), deleted(d) {}
        ~Removed() override { ++*deleted; }
    };
    // With nothing to keep, the pending object is deleted at once, even though a transaction is
    // open. With 100 steps to keep, it stays in the list, as a kept step may still need it.
    const struct
    {
        int keep;
        int deleted;
    } cases[] = {{0, 1}, {100, 0}};
    for (const auto& c : cases) {
        int deleted = 0;
        // The test never deletes this object itself; FreeTransactions() does so when it empties
        // the list.
        doc.GetPendingDeletions().push_back(new Removed(&deleted));
        Scene()->BeginTransaction(CDocumentPage::kTransEdit, TransactionDescriptor(kEdit));
        doc.FreeTransactions(c.keep);
        EXPECT_EQ(deleted, c.deleted) << c.keep;
        EXPECT_EQ(doc.GetPendingDeletions().empty(), c.deleted == 1);
        Scene()->EndTransaction();
        // Runs with the transaction closed and deletes what the second case left behind. In the
        // first case the object has already gone, and a count still at 1 shows that it was not
        // deleted twice. The list is empty again for the next round.
        doc.FreeTransactions(0);
        EXPECT_EQ(deleted, 1);
        EXPECT_TRUE(doc.GetPendingDeletions().empty());
    }
}

TEST_F(ServicesTest, ScriptAndPlayerVersions)
{
    // A new document answers ActionScript 3, unless the player question
    // came first and cached 1.
    {
        // Two separate documents are needed, because the first question asked fixes the cached
        // answer for the document it was put to.
        CSketchDoc fresh(4);
        EXPECT_EQ(fresh.GetASVersion(), 3);
        CSketchDoc asked(4);
        EXPECT_TRUE(asked.IsPlayerAndASVersionAtLeast(1, 1));
        EXPECT_EQ(asked.GetASVersion(), 1);
    }
    EXPECT_TRUE(doc.SetPlayerVersionID(CString(u"6")));
    EXPECT_EQ(doc.GetPublishProfileInt(u"Vector", u"Version", 0), 6);
    // The default passed in is not empty, so a missing entry could not pass for one that was
    // written empty.
    EXPECT_EQ(doc.GetPublishProfileString(u"Vector", u"External Player", u"x"), CString());
    EXPECT_EQ(doc.GetPlayerVersionID(), CString(u"6"));
    EXPECT_TRUE(doc.IsModified());
    doc.SetModifiedFlag(false);
    // An unknown identifier is refused before anything is written: the stored version stays 6 and
    // the document stays unmodified.
    EXPECT_FALSE(doc.SetPlayerVersionID(CString(u"NoSuchPlayer")));
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.GetPublishProfileInt(u"Vector", u"Version", 0), 6);

    // A library chosen by identifier.
    ASSERT_TRUE(kestotest::AddTestPlayers(
        "PocketPlayer2", R"(<player id="PocketPlayer2" name="Pocket Player" version="11"><path platform="LINUX">pocket.so</path></player>)"));
    // A name that is no number selects an installed player by its id. The version and the display
    // name then come from that player's description, here 11 and Pocket Player.
    EXPECT_TRUE(doc.SetPlayerVersionID(CString(u"PocketPlayer2")));
    int version = 0;
    CString name;
    doc.GetVersionAndPlayerName(version, name);
    EXPECT_EQ(version, 11);
    EXPECT_EQ(name, CString(u"Pocket Player"));
    EXPECT_EQ(doc.GetPlayerVersionString(true), CString(u"Pocket Player"));
    // A target that is not installed is named by its id.
    doc.WritePublishProfileString(u"Vector", u"External Player", CString(u"PocketPlayer3"));
    doc.GetVersionAndPlayerName(version, name);
    EXPECT_EQ(name, CString(u"PocketPlayer3"));

    // Never above 10; names of numbered players.
    doc.WritePublishProfileString(u"Vector", u"External Player", CString());
    doc.WritePublishProfileInt(u"Vector", u"Version", 13);
    // The limit applies on reading: the profile still holds 13, while GetPlayerVersion() and the
    // version strings give 10. GetVersionAndPlayerName() reads the stored number, so its name says
    // 13.
    EXPECT_EQ(doc.GetPlayerVersion(), 10);
    EXPECT_EQ(doc.GetPlayerVersionString(false), CString(u"10"));
    EXPECT_EQ(doc.GetPlayerVersionString(true), CString(u"Kesto Player 10"));
    doc.GetVersionAndPlayerName(version, name);
    EXPECT_EQ(name, CString(u"Kesto Player 13"));
    // Version 0 has no number to show and is written as a dash.
    doc.WritePublishProfileInt(u"Vector", u"Version", 0);
    EXPECT_EQ(doc.GetPlayerVersionString(false), CString(u"-"));

    // Versions 1 to 3 have a text of their own. Values outside that range, here 0 and 7, give a
    // dash in place of the number rather than an error.
    const struct
    {
        int as;
        const char16_t* text;
    } strings[] = {{0, u"-.0"}, {1, u"1.0"}, {2, u"2.0"}, {3, u"3.0"}, {7, u"-.0"}};
    for (const auto& s : strings) {
        doc.SetASVersionCache(s.as);
        EXPECT_EQ(doc.GetASVersionString(), CString(s.text)) << s.as;
    }
    // The default script version follows from the player version: 8 gives 2 and 6 gives 1, while 0
    // gives 3.
    EXPECT_EQ(doc.GetDefaultASVersion(0), 3);
    EXPECT_EQ(doc.GetDefaultASVersion(8), 2);
    EXPECT_EQ(doc.GetDefaultASVersion(6), 1);
}

TEST_F(ServicesTest, PlaybackFlagsAndTheDrawMode)
{
    // Sets the cached answer directly, so the play options below are worked out for version 3
    // whatever the publish profile says.
    doc.SetASVersionCache(3);
    // Frame actions never play in an ActionScript 3 document.
    doc.SetSoundEnabled(true);
    EXPECT_TRUE(doc.GetSoundEnabled());
    // The bit with value 4 stands for frame actions and must stay clear.
    EXPECT_EQ(doc.GetPlayOptions() & 4, 0);
    doc.SetLivePreviewEnabled(false);
    EXPECT_FALSE(doc.GetLivePreviewEnabled());
    doc.SetLivePreviewEnabled(true);
    EXPECT_TRUE(doc.GetLivePreviewEnabled());

    kestotest::UsageEventRecorder usage;
    // Picks a mode that differs from the current one, so that the first call below is a real
    // change whatever the preference held before.
    const int mode = doc.GetDrawMode() == 4 ? 1 : 4;
    doc.SetDrawMode(mode);
    // With mode 4 this passes 0x104, whose low byte is again 4. It is the same mode, so no second
    // usage line is recorded.
    doc.SetDrawMode(mode + 0x100);  // the low byte counts
    ASSERT_EQ(usage.Lines().size(), 1u);
    EXPECT_EQ(usage.Lines()[0], std::string("Sketch Command||PreviewMode set to ") + (mode == 4 ? "full preview" : "normal"));
    // The preference holds the reduced value, without the 0x100 of the second call.
    EXPECT_EQ(KSPreferences::GetProfileInt(u"Document", u"DrawMode", -1), mode);
}

TEST_F(ServicesTest, SWFHistoryKeepsTheNewestUpToTheLogSize)
{
    // Every document's changes come through one broadcaster, each naming
    // its document.
    struct Changes : orrin::messaging::Listener<const ksacompiler::messaging::SwfHistoryChangedMessage&>
    {
        CSketchDoc* doc = nullptr;
        int seen = 0;
        int others = 0;
        void ListenToMessage(const ksacompiler::messaging::SwfHistoryChangedMessage& m) override
        {
            // Sorts each message by the document it names, so a message for some other document
            // cannot raise the expected count.
            ++(m.document == doc ? seen : others);
        }
    } changes;
    // Set before listening begins; with a null document every message would be counted under
    // others.
    changes.doc = &doc;
    changes.ListenTo(ksacompiler::messaging::GetSwfHistoryChangedMessageBroadcaster());
    // The limit is read when an entry is added, so it has to be in place before the loop.
    KSPreferences::WriteProfileInt(u"Settings", u"SWF History Max Log Size", 20);
    for (unsigned i = 1; i <= 21; ++i)
        doc.AddSWFHistoryEntry(i, 1000 + i, false, false, false);
    ASSERT_EQ(doc.GetSWFHistory().size(), 20u);
    // New entries go in at the front. After 21 additions with a limit of 20, entry 21 is first,
    // entry 2 is last and entry 1 has been dropped.
    EXPECT_EQ(doc.GetSWFHistory().front().first.first, 21u);
    EXPECT_EQ(doc.GetSWFHistory().back().first.first, 2u);  // the oldest went
    // One message for each addition; dropping the oldest entry sends none of its own.
    EXPECT_EQ(changes.seen, 21);
    // A lower limit cuts at the next addition only.
    KSPreferences::WriteProfileInt(u"Settings", u"SWF History Max Log Size", 5);
    EXPECT_EQ(doc.GetSWFHistory().size(), 20u);
    doc.AddSWFHistoryEntry(99, 5, true, true, false);
    EXPECT_EQ(doc.GetSWFHistory().size(), 5u);
    EXPECT_FALSE(doc.GetSWFHistory().front().second);  // immediate: never debug
    // A pending entry waits for the debugger, and may be added twice.
    doc.AddSWFHistoryEntry(7, 70, true, false, true);
    EXPECT_EQ(changes.seen, 22);
    EXPECT_EQ(doc.GetSWFHistory().front().first.first, 99u);
    // Each call inserts the held entry again and sends a message. The count goes from 22 to 24,
    // and erasing the list brings it to 25.
    doc.AddLimboSWFHistoryEntry();
    doc.AddLimboSWFHistoryEntry();
    EXPECT_EQ(doc.GetSWFHistory()[0].first.first, 7u);
    EXPECT_EQ(doc.GetSWFHistory()[1].first.first, 7u);
    // The flag passed as true is kept for a pending entry, whereas the immediate entry 99 was
    // given the same flag and stored false.
    EXPECT_TRUE(doc.GetSWFHistory()[0].second);
    doc.EraseSWFHistory();
    EXPECT_TRUE(doc.GetSWFHistory().empty());
    EXPECT_EQ(changes.seen, 25);
    EXPECT_EQ(changes.others, 0);
    // Preferences outlast the fixture, so the limit is put back for the tests that follow.
    KSPreferences::WriteProfileInt(u"Settings", u"SWF History Max Log Size", 20);
}

TEST_F(ServicesTest, PresetsMobileSettingsAndPersistentData)
{
    std::vector<std::unique_ptr<CEncoderPreset>> presets;
    // The list starts with an entry in it to show that the call empties it even when there are no
    // presets to give.
    presets.push_back(std::make_unique<CEncoderPreset>());
    EXPECT_FALSE(doc.GetEncoderPresetList(presets));
    EXPECT_TRUE(presets.empty());
    auto preset = std::make_unique<CEncoderPreset>();
    preset->SetName(CString(u"Web"));
    preset->SetCLSID(CString(u"abcdef00-1111-2222-3333-444455556666"));
    preset->SetDefault(true);
    presets.push_back(std::move(preset));
    doc.SetEncoderPresetList(presets);
    // Changing the caller's preset after the call must not reach the document, which keeps copies
    // of its own. The list read back below still says Web.
    presets[0]->SetName(CString(u"changed"));
    std::vector<std::unique_ptr<CEncoderPreset>> copies;
    ASSERT_TRUE(doc.GetEncoderPresetList(copies));
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0]->GetName(), CString(u"Web"));
    EXPECT_TRUE(copies[0]->IsDefault());
    // The identifier was set in lower case and is compared in upper case, so the comparison
    // ignores case.
    EXPECT_TRUE(copies[0]->CompareByStringUUID(CString(u"ABCDEF00-1111-2222-3333-444455556666")));
    CString clsid;
    CEncoderPreset().GetStringCLSID(clsid);
    EXPECT_EQ(clsid, CString(u"00000000-0000-0000-0000-000000000000"));

    doc.SetMobileSettings(CString(u"<mobile/>"));
    EXPECT_TRUE(doc.IsModified());
    doc.SetModifiedFlag(false);
    // Writing the same text again is no change and leaves the flag clear.
    doc.SetMobileSettings(CString(u"<mobile/>"));
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(ServicesTest, AutoRecoveryCopiesLeaveTheDocumentAsItWas)
{
    const std::string folder = ServicesScratch("recover");
    // The flag is set first so that the test can tell whether the copy clears it, as an ordinary
    // save would.
    doc.SetModifiedFlag(true);
    const std::string copy = folder + "/RECOVER_a.ksa";
    ASSERT_TRUE(doc.DoAutoRecover(CString::FromUtf8(copy).GetString()));
    EXPECT_TRUE(fs::is_regular_file(copy));
    EXPECT_TRUE(doc.IsModified());
    // The copy's path must not become the document's own, or the next save would go to the
    // recovery file.
    EXPECT_TRUE(doc.GetPathName().IsEmpty());
    // The purpose and the save flags are changed only while the copy is written. If they stayed
    // behind, the next ordinary save would be taken for a recovery copy.
    EXPECT_EQ(doc.GetWritePurpose(), 0);
    EXPECT_TRUE(doc.IsRealSave());
    EXPECT_FALSE(doc.IsWritingCopy());
    // A failed copy puts the flags back too, and says nothing: the user
    // asked for no file there. The document's own save there says why.
    Alerts alerts;
    // Folders cannot be created under /proc, whatever rights the test runs with, so the write is
    // certain to fail.
    EXPECT_FALSE(doc.DoAutoRecover(u"/proc/kesto-no-such-folder/RECOVER_b.ksa"));
    EXPECT_TRUE(doc.IsRealSave());
    EXPECT_EQ(doc.GetWritePurpose(), 0);
    EXPECT_TRUE(alerts.texts.empty());
    EXPECT_FALSE(doc.OnSaveDocument(u"/proc/kesto-no-such-folder/b.ksa"));
    // Exactly one text, and it belongs to the ordinary save: the failed recovery copy had added
    // none.
    ASSERT_EQ(alerts.texts.size(), 1u);
    EXPECT_EQ(alerts.texts[0], u"Unable to save the document as \"/proc/kesto-no-such-folder/b.ksa\": No such file or "
                               u"directory.\n\nPlease try saving to a different filename or to a different location.");
}

TEST_F(ServicesTest, TheTemporaryDocumentWrapper)
{
    const std::string folder = ServicesScratch("wrapper");
    const std::string path = folder + "/w.ksa";
    ASSERT_TRUE(doc.OnSaveDocument(CString::FromUtf8(path).GetString()));
    doc.SetPathName(CString::FromUtf8(path).GetString());
    const auto sizeOf = [&] { return fs::file_size(path); };

    // A file that does not open: nothing held, closing does nothing.
    {
        CSketchDocViewWrapper wrapper(CString::FromUtf8(folder + "/none.ksa"), 0, false);
        EXPECT_EQ(wrapper.GetDocument(), nullptr);
        // Closing with no document held must be harmless, and the destructor still runs after it.
        wrapper.closeTempDoc();
    }
    // Read-only wrappers never save.
    const auto before = fs::last_write_time(path);
    {
        CSketchDocViewWrapper wrapper(CString::FromUtf8(path), 0, true);
        ASSERT_NE(wrapper.GetDocument(), nullptr);
        EXPECT_TRUE(wrapper.GetDocument()->IsInvisibleDoc());
        wrapper.GetDocument()->SetMetadataXML(CString(u"<changed/>"));
        // Marks the document as changed, so that read-only mode is the one thing that keeps the
        // wrapper from writing the file.
        wrapper.GetDocument()->SetModifiedFlag(true);
    }
    // Checked after the block, because the wrapper closes its document in its destructor.
    EXPECT_EQ(fs::last_write_time(path), before);
    // A changed document of a read-only file: the message, and no save.
    ::chmod(path.c_str(), 0444);
    // Some users, such as root, may write to the file in spite of mode 0444. The case cannot be
    // set up for them and is passed over.
    if (::access(path.c_str(), W_OK) != 0) {
        // Declared outside the inner block so that it is still installed when the wrapper's
        // destructor raises the message.
        Alerts alerts;
        {
            CSketchDocViewWrapper wrapper(CString::FromUtf8(path), 0, false);
            ASSERT_NE(wrapper.GetDocument(), nullptr);
            wrapper.GetDocument()->SetModifiedFlag(true);
        }
        ASSERT_EQ(alerts.texts.size(), 1u);
        EXPECT_NE(alerts.texts[0].find(u"is read-only"), std::u16string::npos);
        EXPECT_EQ(fs::last_write_time(path), before);
    }
    ::chmod(path.c_str(), 0644);
    // A writable one is saved on close.
    {
        CSketchDocViewWrapper wrapper(CString::FromUtf8(path), 0, false);
        ASSERT_NE(wrapper.GetDocument(), nullptr);
        wrapper.GetDocument()->SetMetadataXML(CString(u"<saved-by-the-wrapper/>"));
        wrapper.GetDocument()->SetModifiedFlag(true);
        // Closing by hand saves and lets the document go, so GetDocument() is null from here on
        // and the destructor finds nothing left to close.
        wrapper.closeTempDoc();
        EXPECT_EQ(wrapper.GetDocument(), nullptr);
    }
    // Reads the file through a separate document, which proves that the change reached the disk
    // and not just the wrapper's document.
    CSketchDoc reread(4);
    ASSERT_TRUE(reread.OnOpenDocument(CString::FromUtf8(path).GetString()));
    EXPECT_EQ(reread.GetMetadataXML(), CString(u"<saved-by-the-wrapper/>"));
    EXPECT_GT(sizeOf(), 0u);
    EXPECT_FALSE(CSketchDocViewWrapper::fileIsLocked(nullptr));
}

}  // namespace

namespace {

TEST_F(ServicesTest, LibraryPathsAndIdentifiers)
{
    auto* symbol = new CDocumentPage(&doc);
    symbol->Create(&doc, true);
    symbol->SetLibraryItemName(CString(u"Ball"));
    doc.AddSymbol(symbol, nullptr, true);
    // Starts with a text in it to show that the call replaces what was there. For a null item the
    // path is emptied rather than left alone.
    CString path(u"old");
    doc.GetItemPath(symbol, path);
    EXPECT_EQ(path, CString(u"Ball"));
    doc.GetItemPath(nullptr, path);
    EXPECT_TRUE(path.IsEmpty());
    EXPECT_TRUE(doc.ContainsItemWithID(symbol->GetID()));
    // A second, initialised document shows that the lookup covers one document's own items: the
    // symbol's identifier is unknown here.
    CSketchDoc other(4);
    ASSERT_TRUE(other.OnNewDocument());
    EXPECT_FALSE(other.ContainsItemWithID(symbol->GetID()));
}

}  // namespace
