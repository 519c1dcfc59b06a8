// Closing and reverting a document while it is being edited: the requests
// wait for the last bracket, reverts run before closes, a close-all comes
// last, and each transaction block of a document is a bracket.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "JavaScript/Interp/JSDeferClose.h"
#include "JsksDoc/JsksDoc.h"

#include "History/Undo.h"

namespace {

// Distinct addresses stand for documents: the deferral never looks inside.
CSketchDoc* Doc(int n)
{
    static char docs[4];
    return reinterpret_cast<CSketchDoc*>(&docs[n]);
}

class DeferCloseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        JSDeferClose::Actions actions;
        actions.close = [this](CSketchDoc* doc, bool force) {
            log.push_back("close " + Name(doc) + (force ? " force" : " ask"));
            JSDeferClose::ClearDeferredClose(doc);
        };
        actions.revert = [this](CSketchDoc* doc) { log.push_back("revert " + Name(doc)); };
        actions.closeAll = [this](bool prompt) { log.push_back(prompt ? "close all ask" : "close all force"); };
        JSDeferClose::SetActions(std::move(actions));
    }
    void TearDown() override
    {
        JSDeferClose::SetActions({});
        EXPECT_EQ(JSDeferClose::OpenBracketCount(), 0);
    }
    static std::string Name(CSketchDoc* doc)
    {
        for (int n = 0; n < 4; ++n)
            if (doc == Doc(n))
                return std::to_string(n);
        return "?";
    }
    std::vector<std::string> log;
};

TEST_F(DeferCloseTest, ACloseOutsideABracketHappensAtOnce)
{
    JSDeferClose::CloseDocumentDeferred(Doc(1), true);
    JSDeferClose::CloseDocumentDeferred(Doc(2), false);
    JSDeferClose::RevertDocumentDeferred(Doc(3));
    EXPECT_EQ(log, (std::vector<std::string>{"close 1 ask", "close 2 force", "revert 3"}));
}

TEST_F(DeferCloseTest, RequestsInsideBracketsWaitForTheLastOneThenRevertsClosesAndCloseAllInThatOrder)
{
    {
        JSDeferClose outer(Doc(1));
        {
            JSDeferClose inner(Doc(2));
            JSDeferClose::CloseDocumentDeferred(Doc(1), false);
            // The first request stands; a revert of a document being closed is dropped.
            JSDeferClose::CloseDocumentDeferred(Doc(1), true);
            JSDeferClose::RevertDocumentDeferred(Doc(1));
            JSDeferClose::RevertDocumentDeferred(Doc(2));
            JSDeferClose::RevertDocumentDeferred(Doc(2));
            JSDeferClose::CloseDocumentDeferred(Doc(2), true);
            JSDeferClose::CloseAllDocumentsDeferred(true);
            // A document without a bracket is closed at once all the same.
            JSDeferClose::CloseDocumentDeferred(Doc(3), true);
            EXPECT_EQ(JSDeferClose::OpenBracketCount(), 2);
        }
        EXPECT_EQ(log, (std::vector<std::string>{"close 3 ask"}));
        EXPECT_EQ(JSDeferClose::GetDeferredClose(Doc(1)), JsksDoc::kDeferredCloseWithoutPrompt);
    }
    EXPECT_EQ(log, (std::vector<std::string>{"close 3 ask", "revert 2", "close 1 force", "close 2 ask", "close all ask"}));
    // After the close its state is cleared: a later request is accepted again.
    {
        JSDeferClose again(Doc(1));
        JSDeferClose::CloseDocumentDeferred(Doc(1), true);
    }
    EXPECT_EQ(log.back(), "close 1 ask");
}

TEST_F(DeferCloseTest, ACloseAllAskedWithoutABracketWaitsForTheNextOneWhichForgetsItFirst)
{
    JSDeferClose::CloseAllDocumentsDeferred(false);
    EXPECT_TRUE(log.empty());
    {
        JSDeferClose bracket(Doc(1));
    }
    EXPECT_TRUE(log.empty());
    {
        JSDeferClose bracket(Doc(1));
        JSDeferClose::CloseAllDocumentsDeferred(false);
    }
    EXPECT_EQ(log, (std::vector<std::string>{"close all force"}));
}

TEST_F(DeferCloseTest, ACloseInAnEditWaitsForItsTransactionBlock)
{
    std::unique_ptr<ksadocmodel::DeferCloseFactory> factory = std::make_unique<JSDeferCloseFactory>();
    ksadocmodel::SetDeferCloseFactory(factory);
    {
        // The block of a page-less edit brackets no document; a guard made
        // for a document brackets it.
        std::unique_ptr<ksadocmodel::DeferClose> edit = ksadocmodel::GetDeferClose(Doc(1));
        TransactionBlock block(nullptr);
        EXPECT_EQ(JSDeferClose::OpenBracketCount(), 2);
        JSDeferClose::CloseDocumentDeferred(Doc(1), true);
        EXPECT_TRUE(log.empty());
    }
    EXPECT_EQ(log, (std::vector<std::string>{"close 1 ask"}));
}

}  // namespace
