// The model's message broadcasters: one per type for the whole process.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ksadocmodel/messaging/src/Messages.h"

namespace ksadocmodel::messaging {
namespace {

// The address is just a number for comparisons and the tests do not dereference it; it differs
// from null and from FakeLayer's 0x200, so a mixed-up pointer shows.
CSketchDoc* FakeDoc()
{
    return reinterpret_cast<CSketchDoc*>(uintptr_t{0x100});
}
CPicLayer* FakeLayer()
{
    return reinterpret_cast<CPicLayer*>(uintptr_t{0x200});
}

TEST(MessagesTest, EachGetterHasOneBroadcaster)
{
    EXPECT_EQ(&GetTransactionEndMessageBroadcaster(), &GetTransactionEndMessageBroadcaster());
    EXPECT_EQ(&GainFocusForThisDocMessageBroadcaster(), &GainFocusForThisDocMessageBroadcaster());
    EXPECT_EQ(&GetDocumentMediaListChangeMessageBroadcaster(), &GetDocumentMediaListChangeMessageBroadcaster());
    // Both addresses go through void* so that the broadcasters of two message types can be
    // compared at all.
    EXPECT_NE(static_cast<void*>(&GetCreateTransactionMessageBroadcaster()),
        static_cast<void*>(&GetMergeTransactionMessageBroadcaster()));
}

// Takes the message by non-const reference, so the layer it writes lands in the sender's own
// object and is still there once the broadcast returns.
class LayerFiller : public orrin::messaging::Listener<PreApplyUndoRedoMessage&>
{
public:
    void ListenToMessage(PreApplyUndoRedoMessage& message) override { message.currentLayer = FakeLayer(); }
};

class PostRecorder : public ConstListener<PostApplyUndoRedoMessage>
{
public:
    void ListenToMessage(const PostApplyUndoRedoMessage& message) override { seen.push_back(message.currentLayer); }
    std::vector<CPicLayer*> seen;
};

// The undo sequence the page keeps: the post message copies what the
// pre message's listeners left.
void ApplyUndoStep()
{
    PreApplyUndoRedoMessage pre;
    // Must come before the post message is built: the braces below copy currentLayer at that
    // moment, so a later change to pre would not reach the post listeners.
    GetPreApplyUndoRedoMessageBroadcaster().BroadcastMessage(pre);
    PostApplyUndoRedoMessage post{pre.page, pre.transaction, pre.currentLayer};
    GetPostApplyUndoRedoMessageBroadcaster().BroadcastMessage(post);
}

// The recorder listens through all three steps and the filler through the second alone, so it sees
// null, then 0x200, then null again.
TEST(MessagesTest, PreApplyListenersFillTheCurrentLayer)
{
    PostRecorder recorder;
    recorder.ListenTo(GetPostApplyUndoRedoMessageBroadcaster());
    ApplyUndoStep();
    {
        LayerFiller filler;
        filler.ListenTo(GetPreApplyUndoRedoMessageBroadcaster());
        ApplyUndoStep();
    }  // a destroyed listener leaves the broadcaster
    ApplyUndoStep();
    EXPECT_EQ(recorder.seen, (std::vector<CPicLayer*>{nullptr, FakeLayer(), nullptr}));
    EXPECT_EQ(GetPreApplyUndoRedoMessageBroadcaster().GetListenerCount(), 0u);
}

class Resender : public ConstListener<DocPageDeletedMessage>
{
public:
    void ListenToMessage(const DocPageDeletedMessage& message) override
    {
        // Counted before the test on the next line: the first message is sent on once, and a
        // second arrival would raise the count to 2 instead of recursing.
        ++received;
        if (received == 1)
            GetDocPageDeletedMessageBroadcaster().BroadcastMessage(message);
    }
    int received = 0;
};

class DocCounter : public ConstListener<DocPageDeletedMessage>
{
public:
    void ListenToMessage(const DocPageDeletedMessage& message) override
    {
        if (message.doc == FakeDoc())
            ++received;
    }
    int received = 0;
};

// The outer message brings resender to 1, and its nested broadcast passes resender over but
// reaches other. The outer broadcast then reaches other as well, which makes 2.
TEST(MessagesTest, NestedMessageSkipsTheSender)
{
    Resender resender;
    DocCounter other;
    resender.ListenTo(GetDocPageDeletedMessageBroadcaster());
    other.ListenTo(GetDocPageDeletedMessageBroadcaster());
    GetDocPageDeletedMessageBroadcaster().BroadcastMessage(DocPageDeletedMessage{FakeDoc()});
    EXPECT_EQ(resender.received, 1);
    EXPECT_EQ(other.received, 2);
}

TEST(MessagesTest, PlayerTargetMessageTakesItsArgumentsInOrder)
{
    // Old and new values all differ (10 and 13, 2 and 3), so two swapped arguments of the same
    // type would fail a check below.
    const PlayerTargetAutoUpdatedMessage m(FakeDoc(), CString(u"Default"), 10, 2, CString(u"Player 10"), 13, 3,
        CString(u"Player 13"));
    EXPECT_EQ(m.doc, FakeDoc());
    EXPECT_EQ(m.profileName, CString(u"Default"));
    EXPECT_EQ(m.oldVersion, 10);
    EXPECT_EQ(m.oldActionScriptVersion, 2);
    EXPECT_EQ(m.oldPlayer, CString(u"Player 10"));
    EXPECT_EQ(m.newVersion, 13);
    EXPECT_EQ(m.newActionScriptVersion, 3);
    EXPECT_EQ(m.newPlayer, CString(u"Player 13"));
    const PlayerTargetAutoUpdatedMessage copy(m);
    EXPECT_EQ(copy.newPlayer, m.newPlayer);
    // Default construction marks the four numbers as unset with -1, not 0, and leaves the document
    // null.
    const PlayerTargetAutoUpdatedMessage unread;
    EXPECT_EQ(unread.oldVersion, -1);
    EXPECT_EQ(unread.oldActionScriptVersion, -1);
    EXPECT_EQ(unread.newVersion, -1);
    EXPECT_EQ(unread.newActionScriptVersion, -1);
    EXPECT_EQ(unread.doc, nullptr);
}

} // namespace
} // namespace ksadocmodel::messaging
