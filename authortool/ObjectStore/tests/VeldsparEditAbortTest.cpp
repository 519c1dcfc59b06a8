// A rich text edit the stage fails with a class-library exception is rolled
// back: the exception passes on, no undo step is left and no transaction
// stays open, so the next edit is a step of its own.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "AppFramework/SketchDocPlayers.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicVeldsparDozade.h"
#include "ObjectStore/PicVeldsparText.h"
#include "ObjectStore/tests/RecordingStagePlayer.h"
#include "TestDocument.h"
#include "TimelineFixture.h"
#include "mivrel/Exceptions.h"

namespace veldspareditabort {

// A player whose stage throws on the method named `failing`.
class FailingStagePlayer : public RecordingStagePlayer
{
public:
    // The base class records the call before the throw, so CallCount includes the call that
    // failed. The comparison is by text, and the test arms a case by setting `failing` to that
    // case's method name.
    std::int64_t InvokeMethod(std::int64_t object, const char* name, long count, std::int64_t* arguments) override
    {
        const std::int64_t answer = RecordingStagePlayer::InvokeMethod(object, name, count, arguments);
        if (failing == name)
            throw &failure;
        return answer;
    }
    std::string failing;
    // A member rather than a temporary, because its address is what gets thrown: it stays valid
    // after the throw, and the catch can recognise this very object.
    CMemoryException failure;
};

class VeldsparEditAbort : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ObjectStoreClassInit(); }
    VeldsparEditAbort() { player.InitializeVeldspar(true); }

    // Declared before the document, so it is destroyed after it.
    FailingStagePlayer player;
    TestDocument t;
    RecordingAlerts alerts;
};

TEST_F(VeldsparEditAbort, AnEditTheStageFailsLeavesNoStepAndNoOpenTransaction)
{
    const struct
    {
        const char* method;
        std::function<void(CPicVeldsparText*)> edit;
    } cases[] = {
        {"replaceWord", [](CPicVeldsparText* text) { VeldsparDozade::replaceWord(text, CString(u"Hi"), 0, 1); }},
        {"deleteWord", [](CPicVeldsparText* text) { VeldsparDozade::deleteWord(text, 0, 1); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        const SRECT box{0, 1000, 0, 500};
        auto* text = new CPicVeldsparText(&box, CString(), false);
        t.keyframe->AddChild(text);
        text->PrepareForPlayer(&player);
        ASSERT_TRUE(text->GetPreview().Initialized());
        CDocumentPage* page = text->OwnerPage();
        ASSERT_NE(page, nullptr);
        // Both cases share one document and one player, so the steps and calls so far are
        // baselines and the checks below are relative to them.
        const int steps = t.UndoCount();
        const int calls = player.CallCount(text->GetPreview().previewObject, c.method);

        player.failing = c.method;
        bool passedOn = false;
        try {
            c.edit(text);
        } catch (CException* e) {
            // Compares addresses, so another exception of the same class would not pass.
            passedOn = e == &player.failure;
        }
        EXPECT_TRUE(passedOn) << "the exception reaches the caller";
        // Shows that the edit got as far as the stage. Without it, an edit that gave up early
        // would also leave no step and no transaction.
        EXPECT_EQ(player.CallCount(text->GetPreview().previewObject, c.method), calls + 1);
        if (page->GetTransactionDepth() != 0) {
            ADD_FAILURE() << "a transaction left open";
            // The failure is already reported; closing the leftovers lets the retry and the next
            // case start from depth 0.
            while (page->GetTransactionDepth() > 0)
                page->EndTransaction();
        }
        EXPECT_EQ(t.UndoCount(), steps) << "no step";

        // The same edit now runs with no failure armed. Its single new step shows that it did not
        // join a transaction left over from the failed try.
        player.failing.clear();
        c.edit(text);
        EXPECT_EQ(page->GetTransactionDepth(), 0);
        EXPECT_EQ(t.UndoCount(), steps + 1) << "the next edit is a step of its own";
    }
}

} // namespace veldspareditabort
