/*
 * Exercises the application object without a real user interface: a headless front runs the event
 * loop over calls queued beforehand, and the tests compare what ran, and in what order, with an
 * expected log. The later tests need no loop and check activation messages, the recent files list
 * and document ownership directly on the application.
 */
#include "orrin/AppBase.h"

#include "orrin/IdleTasks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace orrin::app;

namespace {

class TestApp : public DocumentApplication {
public:
    std::vector<bool> answers; // DoAppCanQuit's answers, in turn
    int asked = 0;
    // Once the scripted answers run out, quitting is allowed, so a test that scripts none still
    // ends its loop.
    bool DoAppCanQuit() override { return asked < static_cast<int>(answers.size()) ? answers[asked++] : true; }
};

TEST(AppBaseTest, QuitIsPostedAndEndsTheLoopOnlyWhenAllowed)
{
    TestApp app;
    HeadlessFront front;
    app.SetUIFront(&front);
    app.answers = {false, true};
    std::vector<std::string> log;
    app.PostToEventLoop([&] {
        log.push_back("first");
        app.QuitApp(); // refused
        log.push_back("after refused quit");
    });
    app.PostToEventLoop([&] {
        app.QuitApp(); // allowed
        // Posted after the allowed quit, so the loop must end with this call still waiting.
        app.PostToEventLoop([&] { log.push_back("never"); });
    });
    app.RunEventLoop();
    // Two questions show that the refused request did not use up or block the later one.
    EXPECT_EQ(app.asked, 2);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "after refused quit"}));
}

TEST(AppBaseTest, IdleTasksRunWhenTheLoopHasNothingElse)
{
    TestApp app;
    HeadlessFront front;
    app.SetUIFront(&front);
    std::vector<std::string> log;
    // The idle task is posted first yet must run second, so the order in the log comes from
    // priority and not from posting.
    orrin::uisupport::IdleTaskQueue::Get().Post([&] { log.push_back("idle"); });
    app.PostToEventLoop([&] { log.push_back("call"); });
    app.RunEventLoop();
    EXPECT_EQ(log, (std::vector<std::string>{"call", "idle"}));
}

TEST(AppBaseTest, ActivationMessagesReachListeners)
{
    struct Activation : orrin::messaging::Listener<AppActivationMessage const&> {
        std::vector<int> seen;
        void ListenToMessage(AppActivationMessage const& m) override { seen.push_back(m.GetActivateStatus()); }
    } listener;
    TestApp app;
    listener.ListenTo(app.GetAppActivationNotifier());
    app.NotifyAppActivation(0);
    app.NotifyAppActivation(1);
    EXPECT_EQ(listener.seen, (std::vector<int>{0, 1}));
    EXPECT_EQ(AppBase::GetAppBase(), &app);
}

TEST(DocumentApplicationTest, RecentFilesMostRecentFirstWithinTheLimit)
{
    TestApp app;
    app.SetRecentFilesLimit(3);
    // With a limit of 3 the list goes a, ba, cba, then acb as the repeated path moves to the
    // front, then dac as b drops off. The empty path changes nothing.
    for (const char16_t* path : {u"/a", u"/b", u"/c", u"/a", u"/d", u""})
        app.AddRecentFile(path);
    std::vector<std::u16string> list;
    app.GetRecentFilesList(list);
    EXPECT_EQ(list, (std::vector<std::u16string>{u"/d", u"/a", u"/c"}));
    app.RemoveRecentFile(u"/a");
    // Lowering the limit trims the stored list at once: d, c becomes d.
    app.SetRecentFilesLimit(1);
    app.GetRecentFilesList(list);
    EXPECT_EQ(list, (std::vector<std::u16string>{u"/d"}));
}

TEST(DocumentApplicationTest, DocumentsAreOwnedInOpeningOrder)
{
    struct Doc : orrin::document::DocumentInterface {
        explicit Doc(std::u16string t) : title(std::move(t)) {}
        std::u16string title;
        std::u16string GetTitle() const override { return title; }
    };
    TestApp app;
    EXPECT_FALSE(app.HasOpenDocument());
    auto* a = app.AddDocument(std::make_unique<Doc>(u"a"));
    app.AddDocument(std::make_unique<Doc>(u"b"));
    EXPECT_TRUE(app.HasOpenDocument());
    ASSERT_EQ(app.GetDocuments().size(), 2u);
    EXPECT_EQ(app.GetDocuments()[1]->GetTitle(), u"b");
    // Removal hands ownership back, so the document is still alive for the comparison and for the
    // second removal, which finds nothing and returns null.
    auto removed = app.RemoveDocument(a);
    EXPECT_EQ(removed.get(), a);
    EXPECT_EQ(app.RemoveDocument(a), nullptr);
    EXPECT_EQ(app.GetDocuments().size(), 1u);
}

} // namespace
