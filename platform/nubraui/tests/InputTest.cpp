/*
 * Drives input captures through the node manager, then checks the scripted key state, the tick
 * source and the cursor registry. A recording capture appends a string for what it is asked to do
 * to a log owned by the test, and the test compares the whole log, so a callback that is missing,
 * extra or out of order fails. The manager, the key state and the tick source are reached through
 * global calls, so a test ends its capture and puts back what it scripted before it returns.
 */
#include "nubraui/ui/Input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace nubraui::ui;

namespace {

// Records what the node manager asks of it.
class RecordingCapture : public InputCapture {
public:
    // The log is held by reference, so the vector must outlive the capture, which the manager may
    // keep after the test drops its own pointer.
    RecordingCapture(UI_Node* node, const MouseEvent& press, std::vector<std::string>& log)
        : InputCapture(node, press), m_log(log)
    {
    }
    void Begin() override { m_log.push_back("begin"); }
    // The text depends on the cancelled flag at the moment of the call, so the expected logs hold
    // only if the manager sets the flag before it calls End.
    void End() override { m_log.push_back(HasBeenCancelled() ? "end cancelled" : "end"); }
    bool DoMouseEvent(const MouseEvent& e) override
    {
        m_log.push_back("mouse " + std::to_string(e.GetAction()));
        return true;
    }
    bool DoKeyboardEvent(const KeyboardEvent& e) override
    {
        m_log.push_back("key " + std::to_string(e.GetKeyCode()));
        return true;
    }
    void DoTimerNotify(int id) override { m_log.push_back("timer " + std::to_string(id)); }
    bool ShouldIgnoreKeyboardEvents() const override { return ignoreKeys; }
    bool ignoreKeys = false;

private:
    std::vector<std::string>& m_log;
};

// Captures start from a press of button 1 by default, and it is the release of that same button
// that ends them.
MouseEvent Press(int button = 1) { return MouseEvent(MouseEvent::kPress, button, 1, {10, 10}, 0); }

} // namespace

TEST(NodeManager, CaptureRunsFromBeginToTheReleaseOfItsButton)
{
    UI_Node node;
    std::vector<std::string> log;
    UI_NodeManager* manager = UI_NodeManager::Get(false);
    manager->BeginInputCapture(std::make_shared<RecordingCapture>(&node, Press(), log));
    EXPECT_TRUE(manager->DispatchMouseEvent(MouseEvent(MouseEvent::kMove, 1, 1, {12, 12}, 0)));
    EXPECT_TRUE(manager->DispatchKeyboardEvent(KeyboardEvent(KeyboardEvent::kPress, 0, kKeyLeft, false)));
    // Another button's release leaves the capture running.
    manager->DispatchMouseEvent(MouseEvent(MouseEvent::kRelease, 2, 1, {12, 12}, 0));
    EXPECT_NE(manager->GetInputCapture(), nullptr);
    manager->DispatchMouseEvent(MouseEvent(MouseEvent::kRelease, 1, 1, {12, 12}, 0));
    EXPECT_EQ(manager->GetInputCapture(), nullptr);
    // With the capture gone nobody takes the move, so the dispatch returns false and the log stays
    // as it was.
    EXPECT_FALSE(manager->DispatchMouseEvent(MouseEvent(MouseEvent::kMove, 1, 1, {12, 12}, 0)));
    // The first "mouse 2" is the release of button 2, which is delivered although it ends nothing.
    // The second is button 1, logged before "end", so the capture sees the release that finishes
    // it.
    EXPECT_EQ(log, (std::vector<std::string>{"begin", "mouse 3", "key 123", "mouse 2", "mouse 2", "end"}));
}

TEST(NodeManager, CancellingReplacingAndLosingTheNodeEndCapturesAsCancelled)
{
    UI_NodeManager* manager = UI_NodeManager::Get(false);
    std::vector<std::string> log;
    UI_Node first;
    {
        auto node = std::make_unique<UI_Node>();
        manager->BeginInputCapture(std::make_shared<RecordingCapture>(node.get(), Press(), log));
        node.reset();   // the node goes away under its capture
    }
    EXPECT_EQ(manager->GetInputCapture(), nullptr);
    auto a = std::make_shared<RecordingCapture>(&first, Press(), log);
    manager->BeginInputCapture(a);
    // Beginning a capture while another runs cancels the old one first: "end cancelled" stands
    // before the new "begin" in the log. The test keeps its own pointer to the old one so it can
    // still ask for the flag.
    manager->BeginInputCapture(std::make_shared<RecordingCapture>(&first, Press(), log));
    EXPECT_TRUE(a->HasBeenCancelled());
    const int id = manager->NewTimerID();
    EXPECT_NE(manager->NewTimerID(), id);
    // The id was never tied to a capture, yet the running one receives it.
    manager->NotifyTimer(id);
    manager->EndInputCapture(true);
    manager->EndInputCapture(true);   // nothing left to end
    EXPECT_EQ(log, (std::vector<std::string>{"begin", "end cancelled", "begin", "end cancelled", "begin",
                                             "timer " + std::to_string(id), "end cancelled"}));
}

TEST(NodeManager, CaptureThatIgnoresKeysLetsThemPass)
{
    UI_Node node;
    std::vector<std::string> log;
    auto capture = std::make_shared<RecordingCapture>(&node, Press(), log);
    capture->ignoreKeys = true;
    UI_NodeManager::Get(false)->BeginInputCapture(capture);
    // The ignored key returns false and leaves no "key" entry, so the caller is free to handle it
    // elsewhere.
    EXPECT_FALSE(UI_NodeManager::Get(false)->DispatchKeyboardEvent(KeyboardEvent(KeyboardEvent::kPress, u'a', 0, true)));
    UI_NodeManager::Get(false)->EndInputCapture(false);
    EXPECT_EQ(log, (std::vector<std::string>{"begin", "end"}));
}

TEST(KeyState, ScriptedKeysLettersButtonsAndClock)
{
    ScriptedKeyState& keys = ScriptedKeyState::Get();
    keys.Reset();
    keys.SetKeyDown(kKeySpace, true);
    keys.SetCharDown(u'g', true);
    keys.SetModifiers(kModShift | kModCommand);
    keys.SetMouseButtons(1);
    EXPECT_TRUE(IsKeyDown(kKeySpace));
    // Scripted modifiers and scripted keys are separate: kModCommand is set, but kKeyCommand does
    // not read as down.
    EXPECT_FALSE(IsKeyDown(kKeyCommand));
    EXPECT_TRUE(IsCharKeyDown(u'G'));
    EXPECT_TRUE(IsCharKeyDown(u'g'));
    EXPECT_EQ(GetCurrentModifiers(), kModShift | kModCommand);
    EXPECT_EQ(GetCurrentMouseButtonState(), 1);
    keys.Reset();
    EXPECT_FALSE(IsCharKeyDown(u'g'));
    EXPECT_EQ(GetCurrentMouseButtonState(), 0);

    uint32_t now = 0xFFFFFFF0u;
    SetTickSource([&] { return now; });
    EXPECT_EQ(GetTickCount(), 0xFFFFFFF0u);
    // 0xFFFFFFF0 + 0x20 passes 32 bits and leaves 0x10.
    now += 0x20;   // wraps
    EXPECT_EQ(GetTickCount(), 0x10u);
    // The source refers to the local variable, so it has to be removed before the test returns.
    // Null brings back the built-in clock.
    SetTickSource(nullptr);
    const uint32_t a = GetTickCount();
    // Unsigned subtraction gives the right distance even if the clock wraps between the two calls.
    EXPECT_LE(GetTickCount() - a, 1000u);
}

TEST(ResourceManager, CursorsAreRegisteredOnceAndUnknownIdsChangeNothing)
{
    ResourceManager rm;
    EXPECT_TRUE(rm.RegisterCursor(15027, u"Cur_Hand", 11, 11));
    EXPECT_FALSE(rm.RegisterCursor(15027, u"Other", 1, 1));
    EXPECT_EQ(rm.FindCursor(15027)->image, u"Cur_Hand");
    EXPECT_FALSE(rm.SetCursor(99));
    // The first field tells a standard cursor from a registered one, and the second holds its
    // number. The failed call leaves standard cursor 0.
    EXPECT_EQ(rm.GetShown(), (ResourceManager::Shown{true, 0}));
    EXPECT_TRUE(rm.SetCursor(15027));
    EXPECT_EQ(rm.GetShown(), (ResourceManager::Shown{false, 15027}));
    rm.SetStandardCursor(2);
    EXPECT_EQ(rm.GetShown(), (ResourceManager::Shown{true, 2}));
    rm.AddImage(u"Cur_Hand", u"png");
    EXPECT_TRUE(rm.HasImage(u"Cur_Hand", u"png"));
    EXPECT_FALSE(rm.HasImage(u"Cur_Hand", u"svg"));
}
