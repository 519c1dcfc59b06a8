// The debugger controls' abilities as the service sends them, and what the
// listeners see while they change.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "Debugger/vrex/VREXControlState.h"

namespace {

using Abilities = std::array<bool, 6>;  // rs sp tm si sv so

// The order is that of the Abilities note (rs sp tm si sv so), so an expected row is read against
// the attributes by position: the fifth value answers for sv, step over. A change to one order
// must be made in the other too.
Abilities Of(const VREXControlState& s)
{
    return {s.CanResume(), s.CanSuspend(), s.CanTerminate(), s.CanStepIn(), s.CanStepOver(), s.CanStepOut()};
}

// Records what a listener finds when it asks the state during a message, not what the message
// carries, so the list shows the values in force at each broadcast. It registers itself when made
// and keeps a reference, so the state must be declared before it.
class Recorder : public orrin::messaging::Listener<const VREXControlStateChangedMessage&> {
public:
    explicit Recorder(VREXControlState& state) : m_state(state) { state.RegisterListener_VREXControlStateChangedMessage(*this); }
    void ListenToMessage(const VREXControlStateChangedMessage&) override { seen.push_back(Of(m_state)); }
    std::vector<Abilities> seen;

private:
    VREXControlState& m_state;
};

TEST(VREXControlState, TheServicesXmlSetsExactlyTheAbilitiesItNames)
{
    struct Case {
        const char* xml;
        Abilities expected;
    };
    // A value counts as on when the number it starts with is not zero: "2", "-1", "7x" and " 3"
    // turn an ability on, "0" and "abc" do not. Each st element starts afresh, so in the case with
    // two of them only the second one's so is left. Elements read before the text breaks off still
    // count.
    const Case cases[] = {
        {"<st rs=\"1\"/>", {true, false, false, false, false, false}},
        {"<st rs=\"1\" tm=\"abc\" si=\"2\"/>", {true, false, false, true, false, false}},
        {"<st rs=\"0\" sp=\"-1\" tm=\"7x\" si=\" 3\" sv=\"1\" so=\"1\" zz=\"1\"/>", {false, true, true, true, true, true}},
        {"<r><st rs=\"1\" sp=\"1\"/><st so=\"1\"/></r>", {false, false, false, false, false, true}},
        {"<other rs=\"1\"/>", {false, false, false, false, false, false}},
        {"<x><st sv=\"1\"/></x>", {false, false, false, false, true, false}},
        {"<st sp=\"1\"/><broken", {false, true, false, false, false, false}},
    };
    for (const Case& c : cases) {
        VREXControlState state;
        // All six abilities are put on first, so a false in the expected row shows that the update
        // cleared it.
        state.Enable(true);
        state.UpdateFromXML(c.xml);
        EXPECT_EQ(Of(state), c.expected) << c.xml;
    }
}

TEST(VREXControlState, ListenersSeeAllFalseFirstAndTheNewStateLast)
{
    VREXControlState state;
    Recorder recorder(state);
    state.Enable(true);
    state.UpdateFromXML("<st rs=\"1\" sv=\"1\"/>");
    const Abilities none{}, all{true, true, true, true, true, true};
    const Abilities after{true, false, false, false, true, false};
    // Enable accounts for the first entry; the update broadcasts twice, once with everything
    // cleared and once with rs and sv set.
    EXPECT_EQ(recorder.seen, (std::vector<Abilities>{all, none, after}));

    // Text without an element changes nothing but is still broadcast.
    recorder.seen.clear();
    state.UpdateFromXML("no xml at all");
    EXPECT_EQ(recorder.seen, (std::vector<Abilities>{after}));

    // Continue and step go off; suspend and terminate stay.
    state.Enable(true);
    state.DisableContinueControls();
    EXPECT_EQ(Of(state), (Abilities{false, true, true, false, false, false}));
    state.SetAttribute(u"tm", u"0");
    EXPECT_FALSE(state.CanTerminate());
    state.SetCanTerminate(true);
    EXPECT_TRUE(state.CanTerminate());
}

} // namespace
