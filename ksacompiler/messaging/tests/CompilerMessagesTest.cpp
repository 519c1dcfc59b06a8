// The compiler message broadcasters: one each, reached through its getter,
// delivering to its listeners.
#include <gtest/gtest.h>

#include "ksacompiler/messaging/CompilerMessages.h"

namespace {

using namespace ksacompiler::messaging;

// A made-up address that stands for a document. It is only copied and compared, so it must not be
// dereferenced by a listener in this test.
CSketchDoc* const kDocument = reinterpret_cast<CSketchDoc*>(0x2000);

// Records what arrives from three broadcasters; the overload chosen by the message type tells them
// apart. Values are copied out because the message ends with its broadcast.
struct Heard : orrin::messaging::Listener<const StartCompileMessage&>,
               orrin::messaging::Listener<const StopCompileMessage&>,
               orrin::messaging::Listener<const SwfHistoryChangedMessage&> {
    void ListenToMessage(const StartCompileMessage& m) override
    {
        ++starts;
        clear = m.clear;
        document = m.document;
    }
    void ListenToMessage(const StopCompileMessage& m) override
    {
        ++stops;
        completed = m.completed;
    }
    void ListenToMessage(const SwfHistoryChangedMessage& m) override { document = m.document; }
    int starts = 0;
    int stops = 0;
    bool clear = false;
    // Starts as true, the opposite of what the test sends, so the later check fails if the stop
    // message never arrives.
    bool completed = true;
    CSketchDoc* document = nullptr;
};

TEST(CompilerMessages, EachMessageHasOneBroadcaster)
{
    EXPECT_EQ(&GetCompilerErrorMessageBroadcaster(), &GetCompilerErrorMessageBroadcaster());
    EXPECT_EQ(&GetPreSWFPublishMessageBroadcaster(), &GetPreSWFPublishMessageBroadcaster());
    Heard heard;
    // Each Listener base brings its own ListenTo, so an unqualified call would be ambiguous; the
    // qualified name selects the base for one message type.
    heard.orrin::messaging::Listener<const StartCompileMessage&>::ListenTo(GetStartCompileMessageBroadcaster());
    heard.orrin::messaging::Listener<const StopCompileMessage&>::ListenTo(GetStopCompileMessageBroadcaster());
    heard.orrin::messaging::Listener<const SwfHistoryChangedMessage&>::ListenTo(
        GetSwfHistoryChangedMessageBroadcaster());
    GetStartCompileMessageBroadcaster().BroadcastMessage({kDocument, true});
    GetStopCompileMessageBroadcaster().BroadcastMessage({kDocument, false});
    EXPECT_EQ(heard.starts, 1);
    EXPECT_EQ(heard.stops, 1);
    EXPECT_TRUE(heard.clear);
    EXPECT_FALSE(heard.completed);
    EXPECT_EQ(heard.document, kDocument);
    // The document is non-null by now, so finding null afterwards proves that this message was
    // delivered.
    GetSwfHistoryChangedMessageBroadcaster().BroadcastMessage({nullptr});
    EXPECT_EQ(heard.document, nullptr);
    // The broadcaster outlives the test, so a listener left registered by an earlier test would
    // raise this count.
    EXPECT_EQ(GetStartCompileMessageBroadcaster().GetListenerCount(), 1u);
}

} // namespace
