// The debugger stand-in keeps what the editors announce: a frame script's
// breakpoint on its container (the document counting real changes only), a
// script file's in the file's set; and the editors hear its broadcasters.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "Debugger/standin/VrexDebugManager.h"
#include "ObjectStore/ActionContainer.h"
#include "ObjectStore/tests/HeldDocument.h"
#include "revozodod/FileSupport.h"

namespace {

using kestoauth::BreakpointChangedMessage;
using kestoauth::DebugExecutionChangedMessage;

class Client : public kestoauth::DebuggerBreakpointClient,
               public orrin::messaging::Listener<const BreakpointChangedMessage&>,
               public orrin::messaging::Listener<const DebugExecutionChangedMessage&> {
public:
    void RegisterListener_BreakpointChangedMessage(
        orrin::messaging::Listener<const BreakpointChangedMessage&>& listener) override
    {
        toggles.AddListener(listener);
    }
    orrin::messaging::Listener<const DebugExecutionChangedMessage&>& GetDebugExecutionListener() override
    {
        return *this;
    }
    orrin::messaging::Listener<const BreakpointChangedMessage&>& GetBreakpointListener() override { return *this; }
    void ListenToMessage(const BreakpointChangedMessage& message) override { heard.push_back(message.kind); }
    void ListenToMessage(const DebugExecutionChangedMessage& message) override { started += message.sessionStarted; }

    orrin::messaging::Broadcaster<const BreakpointChangedMessage&> toggles;
    std::vector<int> heard;
    int started = 0;
};

TEST(VrexDebugManager, FrameScriptBreakpointsGoOntoTheirContainerAndFileOnesIntoTheFilesSet)
{
    HeldDocument doc = MakeHeldDocument();
    CActionContainer container;
    Client client;
    CVrexDebugManager* manager = CVrexDebugManager::Instance();
    manager->RegisterDebuggerAsBreakpointListener(&client);
    manager->RegisterDebuggerAsBreakpointListener(nullptr);

    auto frame = [&](int line, bool set) {
        BreakpointChangedMessage m;
        m.line = line;
        m.set = set;
        m.frameScript = true;
        m.document = doc.get();
        m.container = &container;
        client.toggles.BroadcastMessage(m);
    };
    frame(5, true);
    frame(5, true);
    frame(2, true);
    EXPECT_EQ(container.BreakpointLines(), (std::vector<int32_t>{2, 5}));
    EXPECT_EQ(doc->GetBreakpointCount(), 2) << "a line set twice counts once";
    frame(5, false);
    frame(9, false);
    EXPECT_EQ(container.BreakpointLines(), (std::vector<int32_t>{2}));
    EXPECT_EQ(doc->GetBreakpointCount(), 1);
    frame(0, true);
    EXPECT_EQ(container.BreakpointLines(), (std::vector<int32_t>{2})) << "lines count from 1";

    const revozodod::filesupport::File file(u"/tmp/Main.as");
    BreakpointChangedMessage m;
    m.line = 7;
    m.set = true;
    m.path = file.FullPath();
    client.toggles.BroadcastMessage(m);
    std::set<int> lines;
    manager->GetBreakPointsForFile(file, lines);
    EXPECT_EQ(lines, (std::set<int>{7}));
    manager->SetBreakPointsForFile(file, {3, 4});
    manager->GetBreakPointsForFile(file, lines);
    EXPECT_EQ(lines, (std::set<int>{3, 4}));
    manager->SetBreakPointsForFile(file, {});
    manager->GetBreakPointsForFile(file, lines);
    EXPECT_TRUE(lines.empty());

    // The editor hears the manager's broadcasters.
    BreakpointChangedMessage all;
    all.kind = BreakpointChangedMessage::kAll;
    all.frameScript = true;
    manager->GetBreakpointBroadcaster().BroadcastMessage(all);
    DebugExecutionChangedMessage start;
    start.sessionStarted = true;
    manager->GetDebugExecutionBroadcaster().BroadcastMessage(start);
    EXPECT_EQ(client.heard, (std::vector<int>{BreakpointChangedMessage::kAll}));
    EXPECT_EQ(client.started, 1);
    container.RemoveAllBreakpoints(doc.get());
}

} // namespace
