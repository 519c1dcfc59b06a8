/*
 * Checks how a message about an automatically updated player target becomes allowed differences
 * between two documents, and how a listener collects such messages. The helper Change builds a
 * message, and Diffs turns it into pairs of old and new lines that the table compares in order.
 * The listener test uses the broadcaster obtained from the message module, so the lifetime of the
 * listener decides what it receives.
 */
#include "selftest/harness/PlayerTargetDiffs.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace KestoUnitTests;
using ksadocmodel::messaging::PlayerTargetAutoUpdatedMessage;

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Returns the first line of each side for the entries the message added, and checks on the way
// that none of them is tied to a line number.
Pairs Diffs(const PlayerTargetAutoUpdatedMessage& message)
{
    OKStringDiffVector diffs;
    // An entry made beforehand shows that the function appends to the list and does not clear or
    // reorder it.
    diffs.m_diffs.push_back(new OKStringDiff("kept", "kept", 1));
    _GetPlayerTargetAutoUpdatedOKStringDiffs(diffs, message);
    Pairs out;
    EXPECT_EQ(diffs.m_diffs.front()->m_string1Lines[0], "kept");
    // Starts at 1 to leave out the entry made above.
    for (std::size_t i = 1; i < diffs.m_diffs.size(); ++i) {
        const OKStringDiff& d = *diffs.m_diffs[i];
        EXPECT_EQ(d.m_string1LineNum, OKStringDiff::kAnyLine);
        EXPECT_EQ(d.m_string2LineNum, OKStringDiff::kAnyLine);
        out.emplace_back(d.m_string1Lines.at(0), d.m_string2Lines.at(0));
    }
    return out;
}

// Fills in the arguments that do not matter to these tests. The old version, script version and
// player come first, then the new ones in the same order.
PlayerTargetAutoUpdatedMessage Change(int oldVersion, int oldAs, const char16_t* oldPlayer, int newVersion, int newAs,
                                      const char16_t* newPlayer)
{
    return PlayerTargetAutoUpdatedMessage(nullptr, CString(u"Default"), oldVersion, oldAs, CString(oldPlayer),
                                          newVersion, newAs, CString(newPlayer));
}

} // namespace

TEST(PlayerTargetDiffsTest, AChangeGivesTheLinesItChanged)
{
    struct Row {
        const char* what;
        PlayerTargetAutoUpdatedMessage message;
        Pairs pairs;
    };
    // A new version of -1 leaves out the player line too, even though P becomes Q, and a new
    // script version of -1 gives no script line. Equal old and new values give no pair. The order
    // is version, player, script version.
    const Row rows[] = {
        {"version 9 to 10", Change(9, 3, u"P", 10, 3, u"P"), {{"    <Version>9</Version>", "    <Version>10</Version>"}}},
        {"no new version", Change(9, 2, u"P", -1, 3, u"Q"),
         {{"    <ActionScriptVersion>2</ActionScriptVersion>", "    <ActionScriptVersion>3</ActionScriptVersion>"}}},
        {"script version only", Change(10, 2, u"P", 10, 3, u"P"),
         {{"    <ActionScriptVersion>2</ActionScriptVersion>", "    <ActionScriptVersion>3</ActionScriptVersion>"}}},
        {"all three", Change(9, 2, u"Player 9", 11, 3, u"Player 11"),
         {{"    <Version>9</Version>", "    <Version>11</Version>"},
          {"    <ExternalPlayer>Player 9</ExternalPlayer>", "    <ExternalPlayer>Player 11</ExternalPlayer>"},
          {"    <ActionScriptVersion>2</ActionScriptVersion>", "    <ActionScriptVersion>3</ActionScriptVersion>"}}},
        {"no new script version", Change(9, 2, u"P", 9, -1, u"P"), {}},
        {"no change", PlayerTargetAutoUpdatedMessage(), {}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Diffs(row.message), row.pairs) << row.what;
}

TEST(PlayerTargetDiffsTest, TheListenerKeepsEveryAnnouncementAndTheLastCounts)
{
    auto& broadcaster = ksadocmodel::messaging::GetPlayerTargetAutoUpdatedMessageBroadcaster();
    {
        PlayerTargetAutoUpdatedListener listener;
        // With nothing received yet the listener hands out a message whose new version is -1, so
        // callers need no check for an empty list.
        EXPECT_EQ(listener.LastOrNone().newVersion, -1);
        broadcaster.BroadcastMessage(Change(9, 3, u"P", 10, 3, u"P"));
        broadcaster.BroadcastMessage(Change(10, 3, u"P", 11, 3, u"P"));
        // Both messages are kept in the list, while LastOrNone gives the one from 10 to 11.
        ASSERT_EQ(listener.m_messages.size(), 2u);
        EXPECT_EQ(listener.LastOrNone().newVersion, 11);
    }
    // Gone with its scope: a later announcement reaches nobody.
    broadcaster.BroadcastMessage(Change(9, 3, u"P", 10, 3, u"P"));
}
