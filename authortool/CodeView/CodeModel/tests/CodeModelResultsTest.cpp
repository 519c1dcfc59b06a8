// The code-model manager's look-ups against a recording service, and the
// answers and warnings the notify manager makes of the service's bytes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CodeView/CodeModel/CodeModelManager.h"
#include "CodeView/CodeModel/tests/RecordingConnection.h"
#include "Preferences/KSPreferences.h"

namespace {

using codemodeltest::RecordingConnection;
using kestoauth::CodeModelManager;
using kestoauth::CodeModelWarningMessage;

// Keeps whole messages, since these tests also look at text and tooltip.
class WarningLog : public orrin::messaging::Listener<const CodeModelWarningMessage&> {
public:
    void ListenToMessage(const CodeModelWarningMessage& message) override { messages.push_back(message); }
    std::vector<CodeModelWarningMessage> messages;
};

// Gives each test a new manager with a recording connection in place of the Java service. Tests
// either pass bytes straight to the notify manager or make look-ups through the manager, then read
// the stored results and the log.
class CodeModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A manager left from earlier would keep its results and its reading of the warnings
        // preference, so it goes first.
        CodeModelManager::Terminate();
        model = CodeModelManager::Instance();
        auto connection = std::make_unique<RecordingConnection>();
        // The manager takes ownership below; this plain pointer is valid only until the connection
        // is replaced or the manager terminated.
        service = connection.get();
        model->SetConnection(std::move(connection));
        model->SetCurrentFile(u"/w/d.ksa.as");
        CodeModelManager::RegisterForCodeModelWarningMessage(log);
    }
    void TearDown() override
    {
        // TerminateStopsTheService has already done both steps when it gets here, so each must
        // bear being repeated.
        CodeModelManager::UnregisterForCodeModelWarningMessage(log);
        CodeModelManager::Terminate();
    }
    std::string Completion() const
    {
        std::string out;
        model->GetCompletionProposals(out);
        return out;
    }
    CodeModelManager* model = nullptr;
    RecordingConnection* service = nullptr;
    WarningLog log;
};

TEST_F(CodeModelTest, AnswersAreStoredAndWarningsBroadcastByTheirCode)
{
    struct Case {
        const char* answer;
        int kind;
        std::vector<int> levels;  // broadcast, in order
        bool warning;             // HasIssuedWarning afterwards
    };
    // The number is read whole: "*x_12" gives 1, then 1 * 10 + 2 = 12, which is neither known
    // code, so nothing is broadcast. "*abc" has no "_" and ends earlier. Both still count as
    // issued warnings, because that depends on the stored answer and not on a broadcast.
    const Case cases[] = {
        {"*x_1", 1, {1}, true},
        {"*x_2", 1, {2}, true},
        {"*x_12", 1, {}, true},
        {"*abc", 1, {}, true},
        {"*_1", 4, {1}, true},  // a warning is one whatever kind it came as
        {"b[trace(s) : void]#0|", 1, {0}, false},
    };
    for (const Case& c : cases) {
        log.messages.clear();
        model->GetNotifyManager().HandleMessage(reinterpret_cast<const unsigned char*>(c.answer),
                                                static_cast<int>(std::string(c.answer).size()), c.kind);
        std::vector<int> levels;
        for (const auto& m : log.messages)
            levels.push_back(m.level);
        EXPECT_EQ(levels, c.levels) << c.answer;
        // This holds for the "*_1" case too: although sent as kind 4, it is found in the
        // completion result.
        EXPECT_EQ(Completion(), c.answer) << "stored whole, \"*\" included";
        EXPECT_EQ(model->HasIssuedWarning(), c.warning) << c.answer;
    }
    log.messages.clear();
    model->GetNotifyManager().HandleMessage(reinterpret_cast<const unsigned char*>("*x_1"), 4, 1);
    ASSERT_EQ(log.messages.size(), 1u);
    // The expected text is the part after "=" in the string given to LoadLocalizedText. Only the
    // second warning has a tooltip.
    EXPECT_EQ(log.messages[0].text, u"Building code hint cache.");
    EXPECT_TRUE(log.messages[0].tooltip.empty());
    log.messages.clear();
    model->GetNotifyManager().HandleMessage(reinterpret_cast<const unsigned char*>("*x_2"), 4, 1);
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_EQ(log.messages[0].text, u"Unable to build code hint cache.");
    EXPECT_NE(log.messages[0].tooltip.find(u"too many files"), std::u16string::npos);
}

TEST_F(CodeModelTest, EmptyAnswersEmptyTheirKindsResult)
{
    const std::string help = "kesto.display.Sprite";
    model->GetNotifyManager().HandleMessage(reinterpret_cast<const unsigned char*>(help.data()),
                                            static_cast<int>(help.size()), 4);
    model->GetNotifyManager().HandleMessage(reinterpret_cast<const unsigned char*>("a[x]|"), 5, 1);
    EXPECT_TRUE(model->HasHelpId());
    EXPECT_TRUE(model->HasCompletionProposals());
    // Both answers above broadcast a clearing message; they are dropped so that the count below
    // covers just the two empty answers.
    log.messages.clear();
    model->GetNotifyManager().HandleMessage(reinterpret_cast<const unsigned char*>(""), 0, 4);
    EXPECT_FALSE(model->HasHelpId());
    EXPECT_TRUE(model->HasCompletionProposals()) << "a help answer leaves the completion alone";
    // Null data with length 0 acts like the empty string above: the text stays empty and is
    // stored.
    model->GetNotifyManager().HandleMessage(nullptr, 0, 1);
    EXPECT_FALSE(model->HasCompletionProposals());
    ASSERT_EQ(log.messages.size(), 2u);
    EXPECT_EQ(log.messages[1].level, 0) << "an empty answer clears the warning";
}

TEST_F(CodeModelTest, WithWarningsOffNothingIsBroadcastButAnswersAreKept)
{
    // The preference is read once, when the notify manager is constructed, so it has to be written
    // before a new manager is made. The new one has neither the recording connection nor a current
    // file, which is enough because the bytes are handed over directly.
    kestoprocore::KSPreferences::WriteProfileInt(u"Settings", u"Enable Code Hint Warnings", 0);
    CodeModelManager::UnregisterForCodeModelWarningMessage(log);
    CodeModelManager::Terminate();
    model = CodeModelManager::Instance();
    CodeModelManager::RegisterForCodeModelWarningMessage(log);
    // Put back at once, so that later tests start with warnings on; the manager just made keeps
    // the 0 it has read.
    kestoprocore::KSPreferences::WriteProfileInt(u"Settings", u"Enable Code Hint Warnings", 1);
    EXPECT_FALSE(model->GetNotifyManager().AreWarningsEnabled());
    model->GetNotifyManager().HandleMessage(reinterpret_cast<const unsigned char*>("*x_1"), 4, 1);
    // This answer would otherwise broadcast level 0, so the empty log covers the clearing path as
    // well as the warning path.
    model->GetNotifyManager().HandleMessage(reinterpret_cast<const unsigned char*>("a[x]|"), 5, 1);
    EXPECT_TRUE(log.messages.empty());
    EXPECT_EQ(Completion(), "a[x]|");
}

TEST_F(CodeModelTest, LookUpsGoToTheServiceForTheCurrentFile)
{
    service->answers["getContextInformation"] = "f(a : int, b : int) : void|";
    service->answers["getCompletionProposals"] = "a[x : int]|";
    // The look-up made with '(' reaches the service as getContextInformation, the one with '.' as
    // getCompletionProposals. Both answers end up in the same completion result, the second
    // replacing the first.
    model->DoLiveBufferOffsetLookup("f(", 2, '(', 0);
    EXPECT_EQ(Completion(), "f(a : int, b : int) : void|");
    model->DoLiveBufferOffsetLookup("o.", 2, '.', 1);
    EXPECT_EQ(Completion(), "a[x : int]|");
    model->DoInsertionLookup("o.x", 3, 0);
    model->DoAutoImportLookup("o.x", 3, 2);
    model->DoHelpIdLookup("o.x", 3, 1);
    // The recorder notes file, offset and last argument, but not the text. The full comparison
    // also fixes the order and shows that each call above went out once.
    EXPECT_EQ(service->calls, (std::vector<std::string>{
                                  "getContextInformation(/w/d.ksa.as,2,0)",
                                  "getCompletionProposals(/w/d.ksa.as,2,1)",
                                  "proposalInserted(/w/d.ksa.as,3,0)",
                                  "getAutoImportProposal(/w/d.ksa.as,3,2)",
                                  "getHelpId(/w/d.ksa.as,3,1)",
                              }));
    EXPECT_EQ(Completion(), "a[x : int]|") << "a look-up without an answer keeps the result";

    // A help look-up starts from nothing; without a current file no look-up
    // is made and the completion result is emptied.
    service->answers["getHelpId"] = "kesto.display.Sprite";
    model->DoHelpIdLookup("Sprite", 2, 1);
    EXPECT_TRUE(model->HasHelpId());
    // With its answer removed the service says nothing, and the id must still be gone: unlike the
    // completion result, an old help id does not survive a look-up without an answer.
    service->answers.erase("getHelpId");
    model->DoHelpIdLookup("Sprite", 2, 1);
    EXPECT_FALSE(model->HasHelpId());
    model->SetCurrentFile(u"");
    // Counted after the file is emptied, so any call the next two look-ups sent would show as a
    // difference.
    const size_t made = service->calls.size();
    model->DoLiveBufferOffsetLookup("o.", 2, '.', 1);
    model->DoHelpIdLookup("o", 1, 1);
    EXPECT_EQ(service->calls.size(), made);
    EXPECT_FALSE(model->HasCompletionProposals());
}

TEST_F(CodeModelTest, TerminateStopsTheService)
{
    std::vector<std::string> seen;
    // The connection dies with the manager, so its calls could not be read afterwards. The
    // destructor copies them out while the base part is still whole, into a vector that has to
    // outlive the connection.
    struct Watch : RecordingConnection {
        std::vector<std::string>* out = nullptr;
        ~Watch() override { *out = calls; }
    };
    auto watch = std::make_unique<Watch>();
    watch->out = &seen;
    model->SetConnection(std::move(watch));
    CodeModelManager::UnregisterForCodeModelWarningMessage(log);
    CodeModelManager::Terminate();
    // Just one call is expected, so the manager stops the service before it destroys it and sends
    // nothing else.
    EXPECT_EQ(seen, (std::vector<std::string>{"stop()"}));
    // PeekInstance is used because Instance would make a new manager.
    EXPECT_EQ(CodeModelManager::PeekInstance(), nullptr);
    // Terminating again with no manager left must do no harm.
    CodeModelManager::Terminate();
}

} // namespace
