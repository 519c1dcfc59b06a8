// The debug manager keeps what the editors announce: a frame script's
// breakpoint on its container (the document counting real changes only), a
// script file's in the file's set; and the editors hear its broadcasters.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocModel.h"
#include "Debugger/ScriptBreakpointMap.h"
#include "Debugger/vrex/VrexDebugManager.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/ActionContainer.h"
#include "ObjectStore/tests/HeldDocument.h"
#include "ObjectStore/tests/TimelineFixture.h"
#include "revozodod/FileSupport.h"

namespace {

using kestoauth::BreakpointChangedMessage;
using kestoauth::DebugExecutionChangedMessage;

// Stands for an editor in both directions. The manager subscribes to toggles through the register
// method, and hears there what the editor announces; the two getters hand the manager this same
// object, which then hears the manager's broadcasts.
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
    // Adds the flag as 0 or 1, so only messages that announce a start are counted.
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
    // A null client is accepted and does not disturb the one registered just before, whose toggles
    // are still heard below.
    manager->RegisterDebuggerAsBreakpointListener(nullptr);

    // With frameScript set, the message names its target by container and document; the path is
    // left empty.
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
    // Lines come back in ascending order, not in the order they were set.
    EXPECT_EQ(container.BreakpointLines(), (std::vector<int32_t>{2, 5}));
    EXPECT_EQ(doc->GetBreakpointCount(), 2) << "a line set twice counts once";
    frame(5, false);
    frame(9, false);
    EXPECT_EQ(container.BreakpointLines(), (std::vector<int32_t>{2}));
    EXPECT_EQ(doc->GetBreakpointCount(), 1);
    frame(0, true);
    EXPECT_EQ(container.BreakpointLines(), (std::vector<int32_t>{2})) << "lines count from 1";

    const revozodod::filesupport::File file(u"/tmp/Main.as");
    // Without frameScript the path decides where the line goes, so neither container nor document
    // is given.
    BreakpointChangedMessage m;
    m.line = 7;
    m.set = true;
    m.path = file.FullPath();
    client.toggles.BroadcastMessage(m);
    std::set<int> lines;
    manager->GetBreakPointsForFile(file, lines);
    EXPECT_EQ(lines, (std::set<int>{7}));
    // Setting replaces the file's whole set: the 7 toggled before is gone. Reading replaces the
    // caller's set in the same way, which is why one variable can serve all these reads.
    manager->SetBreakPointsForFile(file, {3, 4});
    manager->GetBreakPointsForFile(file, lines);
    EXPECT_EQ(lines, (std::set<int>{3, 4}));
    // An empty set takes the file's lines away, and reading then empties the caller's set instead
    // of leaving 3 and 4 in it.
    manager->SetBreakPointsForFile(file, {});
    manager->GetBreakPointsForFile(file, lines);
    EXPECT_TRUE(lines.empty());

    // The editor hears the manager's broadcasters.
    BreakpointChangedMessage all;
    // The toggles sent earlier went out on the client's own broadcaster and were not echoed back,
    // so this message is the only one in its list.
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

namespace {

// The script files' store: counts, the file it keeps between runs (read
// back by its own reader and by xmllint), the service's form, and a damaged
// file keeping what came before the damage.
TEST(ScriptBreakpointMap, CountsLinesAndWritesAndReadsItsFile)
{
    CScriptBreakpointMap store;
    store.AddBreakpoint(u"/b/Two.as", 9);
    store.AddBreakpoint(u"/a/One & <x>.as", 3);
    store.AddBreakpoint(u"/a/One & <x>.as", 3);
    store.AddBreakpoint(u"/a/One & <x>.as", 1);
    EXPECT_EQ(store.Count(), 3) << "a line set twice counts once";
    // Removing the last line of a file keeps its entry, and removing from a file without an entry
    // is harmless and makes none.
    store.RemoveBreakpoint(u"/b/Two.as", 9);
    store.RemoveBreakpoint(u"/c/None.as", 1);
    EXPECT_EQ(store.Count(), 2);
    EXPECT_EQ(store.Files().count(u"/b/Two.as"), 1u) << "an emptied entry stays";
    // The 42 shows whether the set was touched: a file without an entry leaves it in place, so a
    // caller must clear its set itself if it wants an empty answer.
    std::set<int> lines{42};
    store.GetBreakpoints(u"/c/None.as", lines);
    EXPECT_EQ(lines, (std::set<int>{42})) << "no entry leaves the set as it was";
    store.SetBreakpoints(u"/d/Three.as", {});
    EXPECT_EQ(store.Files().count(u"/d/Three.as"), 1u);

    const std::string text = store.FileText();
    // The text begins with the UTF-8 byte order mark. The lines are in ascending order although 3
    // was added before 1, the name is escaped for XML, and Two.as and Three.as are left out
    // because their entries are empty.
    EXPECT_EQ(text, "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<kesto_breakpoints version=\"1.0\">\n"
                    "    <file name=\"/a/One &amp; &lt;x&gt;.as\">\n"
                    "        <breakpoint line=\"1\"></breakpoint>\n"
                    "        <breakpoint line=\"3\"></breakpoint>\n"
                    "    </file>\n</kesto_breakpoints>\n")
        << "files without lines are not written";
    // The service's form has short names, no declaration and no white space, and also leaves out
    // the files without lines.
    CString service;
    GetXMLFromBkptMap(&store, service);
    EXPECT_EQ(service.ToUtf8(), "<fl n=\"/a/One &amp; &lt;x&gt;.as\"><bp l=\"1\"/><bp l=\"3\"/></fl>");
    // A null store must be accepted; nothing is checked here about the string afterwards.
    GetXMLFromBkptMap(nullptr, service);

    CScriptBreakpointMap read;
    // The reader gets the text exactly as written, byte order mark included, with its length given
    // separately.
    read.ReadText(text.data(), text.size());
    EXPECT_EQ(read.Count(), 2);
    // The set still held 42, so the result 1 and 3 shows that a file with an entry replaces what
    // the caller had.
    read.GetBreakpoints(u"/a/One & <x>.as", lines);
    EXPECT_EQ(lines, (std::set<int>{1, 3}));

    // Damage after the first file keeps that file's lines.
    const std::string damaged = "<kesto_breakpoints><file name=\"/a.as\"><breakpoint line=\"4\"/></file>"
                                "<file name=\"/b.as\"><breakpoint line=\"5\"";
    CScriptBreakpointMap partial;
    partial.ReadText(damaged.data(), damaged.size());
    EXPECT_EQ(partial.Files().count(u"/a.as"), 1u);
    EXPECT_EQ(partial.Count(), 1);

    // Written whole into the per-user data folder, and valid XML.
    ASSERT_TRUE(store.SaveBreakpoints());
    CString path;
    CScriptBreakpointMap::GetXMLFilename(path, false);
    ASSERT_FALSE(path.IsEmpty());
    // Status 0 means that xmllint parsed the file without error, so the test needs that program on
    // the machine it runs on.
    EXPECT_EQ(std::system(("xmllint --noout '" + path.ToUtf8() + "'").c_str()), 0);
    CScriptBreakpointMap loaded;
    loaded.LoadBreakpoints();
    EXPECT_EQ(loaded.Count(), 2);
    // The added line makes the store differ from its file: 2 lines read and 1 added give 3, and
    // the second load leaves that as it is.
    loaded.AddBreakpoint(u"/e.as", 1);
    loaded.LoadBreakpoints();
    EXPECT_EQ(loaded.Count(), 3) << "read once only";
    // The file lies in the user's data folder and would outlast the test, so it is deleted for the
    // sake of whatever loads it next.
    std::remove(path.ToUtf8().c_str());
}

// File names with characters an attribute does not keep as they stand
// (a reader turns tabs and line ends into spaces) read back as they were.
TEST(ScriptBreakpointMap, FileNamesOfAnyCharactersReadBackAsTheyWere)
{
    const std::u16string names[] = {u"/a/tab\there.as", u"/a/line\nend.as", u"/a/return\r.as", u"/a/\r\n\t.as",
                                    u"/a/quote \" & <b>.as"};
    for (const std::u16string& name : names) {
        CScriptBreakpointMap store;
        // The line is looked up under the original name after the round trip. If a tab came back
        // as a space, the entry would have another name and the set would stay empty.
        store.AddBreakpoint(name, 7);
        const std::string text = store.FileText();
        CScriptBreakpointMap read;
        read.ReadText(text.data(), text.size());
        std::set<int> lines;
        read.GetBreakpoints(name, lines);
        EXPECT_EQ(lines, (std::set<int>{7})) << text;
        // One entry only: the name was neither split nor stored under a second spelling.
        EXPECT_EQ(read.Files().size(), 1u) << text;
    }
}

// Remove All Breakpoints takes the files' and the document's (frames and
// instances), tells the editors twice, and Has follows both.
TEST(VrexDebugManager, RemoveAllTakesTheFilesAndTheDocumentsBreakpoints)
{
    TimelineDocument t;
    CSketchDoc* doc = &t.doc;
    CVrexDebugManager* manager = CVrexDebugManager::Instance();
    // The manager is one instance shared by the tests of this process, so breakpoints of files
    // left by an earlier test are cleared before anything is counted.
    manager->RemoveAllBreakpoints(nullptr);
    EXPECT_FALSE(manager->HasBreakpoints(doc));
    EXPECT_FALSE(manager->HasBreakpoints(nullptr));

    CPicFrame* frame = t.AddLayer({1})->FindFrame(0);
    frame->Actions().SetBreakpoint(ModelOf(doc), 3);
    auto* instance = new CPicSymbol;
    // The instance is placed in the frame, so that the removal below, which is given only the
    // document, can find its breakpoint.
    frame->AddChild(instance, CPicObj::kLast);
    instance->Actions().SetBreakpoint(ModelOf(doc), 7);
    EXPECT_EQ(doc->GetBreakpointCount(), 2);
    EXPECT_TRUE(manager->HasBreakpoints(doc));
    // Without a document only the files' breakpoints are considered, so the two on the frame and
    // the instance do not count until a file gets one.
    EXPECT_FALSE(manager->HasBreakpoints(nullptr));
    manager->SetBreakPointsForFile(revozodod::filesupport::File(u"/tmp/Main.as"), {4});
    EXPECT_TRUE(manager->HasBreakpoints(nullptr));
    EXPECT_EQ(manager->GetAllBreakpointsXML().ToUtf8(), "<bps><fl n=\"/tmp/Main.as\"><bp l=\"4\"/></fl></bps>");

    Client client;
    // The client is registered after the breakpoints were set, so what it hears comes from the
    // removal alone.
    manager->RegisterDebuggerAsBreakpointListener(&client);
    // Setting the breakpoints may have marked the document as modified; the flag is cleared so
    // that the check below shows the removal marks it.
    doc->SetModifiedFlag(false, true);
    manager->RemoveAllBreakpoints(doc);
    EXPECT_FALSE(manager->HasBreakpoints(doc));
    EXPECT_TRUE(frame->Actions().BreakpointLines().empty());
    EXPECT_TRUE(instance->Actions().BreakpointLines().empty());
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(client.heard, (std::vector<int>{BreakpointChangedMessage::kAll, BreakpointChangedMessage::kAll}));
    // The outer element is written even when there is nothing to list.
    EXPECT_EQ(manager->GetAllBreakpointsXML().ToUtf8(), "<bps></bps>");
}

} // namespace
