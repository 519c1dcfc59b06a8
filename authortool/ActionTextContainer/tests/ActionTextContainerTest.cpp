/*
 * Checks which messages a container sends, in which order, and how its length and sync state
 * follow live edits. A recording listener writes one word per message into a log that the tests
 * compare, and it plays the editor by storing editorText when an update is requested. The first
 * test covers stored texts, quiet changes and destruction; the second covers an attached buffer,
 * notifications and the selection and scroll values.
 */
#include "ActionTextContainer/ActionTextContainer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ksadocmodel/messaging/src/Messages.h"

namespace msg = ksadocmodel::messaging;

namespace {

// Records the container messages in order, and copies an editor text in
// when asked to update.
struct Messages : orrin::messaging::Listener<const msg::NonEmptyActionContainerAddedMessage&>,
                  orrin::messaging::Listener<const msg::NonEmptyActionContainerRemovedMessage&>,
                  orrin::messaging::Listener<const msg::ActionTextContainerReleasedMessage&>,
                  orrin::messaging::Listener<const msg::UpdateActionTextMessage&>
{
    // One object listens for four message types; each cast picks the listener base that belongs to
    // the broadcaster.
    Messages()
    {
        msg::GetNonEmptyActionContainerAddedMessageBroadcaster().AddListener(
            static_cast<orrin::messaging::Listener<const msg::NonEmptyActionContainerAddedMessage&>&>(*this));
        msg::GetNonEmptyActionContainerRemovedMessageBroadcaster().AddListener(
            static_cast<orrin::messaging::Listener<const msg::NonEmptyActionContainerRemovedMessage&>&>(*this));
        msg::GetActionTextContainerReleasedMessageBroadcaster().AddListener(
            static_cast<orrin::messaging::Listener<const msg::ActionTextContainerReleasedMessage&>&>(*this));
        msg::GetUpdateActionTextMessageBroadcaster().AddListener(
            static_cast<orrin::messaging::Listener<const msg::UpdateActionTextMessage&>&>(*this));
    }
    void ListenToMessage(const msg::NonEmptyActionContainerAddedMessage&) override { log.push_back("added"); }
    void ListenToMessage(const msg::NonEmptyActionContainerRemovedMessage&) override { log.push_back("removed"); }
    void ListenToMessage(const msg::ActionTextContainerReleasedMessage&) override { log.push_back("released"); }
    void ListenToMessage(const msg::UpdateActionTextMessage& m) override
    {
        log.push_back("update");
        // Stored quietly, so that copying the text back adds no "added" or "removed" entry to the
        // log.
        m.container->SetActionText(editorText, true);
    }
    std::vector<std::string> log;
    CString editorText;
};

TEST(ActionTextContainerTest, EmptinessChangesAreAnnouncedOnce)
{
    Messages heard;
    auto c = std::make_unique<CActionTextContainer>();
    EXPECT_EQ(c->SetActionText(CString(u"a")), 1);
    c->SetActionText(CString(u"b"));
    c->SetActionText(CString(u"longer text"));
    EXPECT_EQ(heard.log, (std::vector<std::string>{"added"}));
    // Two quiet changes, 11 to 0 and 0 to 1, cross the empty border without a message, so the log
    // keeps its single entry. Both still update the announced length, which is why the next empty
    // text goes from 1 to 0 and is heard as "removed".
    c->SetActionText(CString(), true);
    c->SetActionText(CString(u"x"), true);
    EXPECT_EQ(heard.log.size(), 1u);
    c->SetActionText(CString());
    EXPECT_EQ(heard.log.back(), "removed");
    c->SetActionText(CString(u"y"));
    heard.log.clear();
    c.reset();
    EXPECT_EQ(heard.log, (std::vector<std::string>{"released", "removed"}));

    CActionTextContainer* empty = new CActionTextContainer;
    heard.log.clear();
    delete empty;
    EXPECT_EQ(heard.log, (std::vector<std::string>{"released"}));
}

TEST(ActionTextContainerTest, LiveEditsCountAndAreCopiedBackOnRequest)
{
    Messages heard;
    CActionTextContainer c;
    // The container stores and compares the address without reading through it, so a local int can
    // stand for the editor's buffer.
    int buffer = 0;
    c.SetLiveBuffer(&buffer);
    int other = 0;
    c.SetLiveBuffer(&other);
    EXPECT_EQ(c.GetLiveBuffer(), &buffer);

    using Notification = nubratexteditor::UI_TextNotification;
    Notification insert;
    insert.code = Notification::kModified;
    insert.modificationFlags = Notification::kInsertText | Notification::kPerformedUser;
    insert.length = 5;
    EXPECT_TRUE(c.OnLiveBufferChanged(&insert));
    EXPECT_TRUE(c.HasActions());
    EXPECT_EQ(heard.log, (std::vector<std::string>{"added"}));
    // The insertion above counted 5 units without delivering a text; this text has the same
    // length, and m_text receives it when GetActionText asks.
    heard.editorText = CString(u"stop;");
    EXPECT_EQ(c.GetActionText(), CString(u"stop;"));
    EXPECT_EQ(heard.log.back(), "update");
    EXPECT_EQ(c.GetSyncState(), CActionTextContainer::kInSync);
    // In sync: no further request.
    c.GetActionText();
    EXPECT_EQ(heard.log.size(), 2u);

    Notification remove;
    remove.code = Notification::kModified;
    remove.modificationFlags = Notification::kDeleteText;
    // Longer than the 5 units held: the length stops at 0 instead of becoming -4, and reaching 0
    // is announced.
    remove.length = 9;
    EXPECT_TRUE(c.OnLiveBufferChanged(&remove));
    EXPECT_EQ(c.GetLength(), 0);
    EXPECT_EQ(heard.log.back(), "removed");
    // A style change is neither.
    Notification other2;
    other2.code = Notification::kModified;
    // Neither the insert nor the delete flag is set, so the length of 3 is ignored.
    other2.modificationFlags = Notification::kChangeStyle;
    other2.length = 3;
    EXPECT_FALSE(c.OnLiveBufferChanged(&other2));

    std::pair<int, int> sel;
    int scroll = 0;
    c.GetSelectionAndScroll(sel, scroll);
    EXPECT_EQ(sel, std::make_pair(-1, -1));
    EXPECT_EQ(scroll, -1);
    c.SetSelectionAndScroll({2, 4}, 7);
    c.GetSelectionAndScroll(sel, scroll);
    EXPECT_EQ(sel, std::make_pair(2, 4));
    EXPECT_EQ(scroll, 7);
}

} // namespace
