/*
 * Records announced changes of target player and turns one of them into allowed differences for a
 * text comparison. The listener subscribes on construction and stores messages; a test can pass
 * LastOrNone to _GetPlayerTargetAutoUpdatedOKStringDiffs, which appends one entry per changed
 * value.
 */
#include "selftest/harness/PlayerTargetDiffs.h"

#include <string>

namespace KestoUnitTests {

using ksadocmodel::messaging::PlayerTargetAutoUpdatedMessage;

PlayerTargetAutoUpdatedListener::PlayerTargetAutoUpdatedListener()
{
    ListenTo(ksadocmodel::messaging::GetPlayerTargetAutoUpdatedMessageBroadcaster());
}

void PlayerTargetAutoUpdatedListener::ListenToMessage(const PlayerTargetAutoUpdatedMessage& message)
{
    m_messages.push_back(message);
}

PlayerTargetAutoUpdatedMessage PlayerTargetAutoUpdatedListener::LastOrNone() const
{
    return m_messages.empty() ? PlayerTargetAutoUpdatedMessage() : m_messages.back();
}

void _GetPlayerTargetAutoUpdatedOKStringDiffs(OKStringDiffVector& diffs, const PlayerTargetAutoUpdatedMessage& message)
{
    auto add = [&](const std::string& tag, const std::string& before, const std::string& after) {
        // The list takes ownership of the new entry. The four blanks are part of the match, since
        // whole lines are compared.
        diffs.m_diffs.push_back(new OKStringDiff("    <" + tag + ">" + before + "</" + tag + ">",
                                                 "    <" + tag + ">" + after + "</" + tag + ">", OKStringDiff::kAnyLine));
    };
    // A negative new version suppresses the player line too, even if the players differ; the
    // ActionScript version is judged separately below.
    if (message.newVersion >= 0) {
        if (message.newVersion != message.oldVersion)
            add("Version", std::to_string(message.oldVersion), std::to_string(message.newVersion));
        if (message.oldPlayer.Str() != message.newPlayer.Str())
            add("ExternalPlayer", message.oldPlayer.ToUtf8(), message.newPlayer.ToUtf8());
    }
    if (message.newActionScriptVersion >= 0 && message.newActionScriptVersion != message.oldActionScriptVersion)
        add("ActionScriptVersion", std::to_string(message.oldActionScriptVersion),
            std::to_string(message.newActionScriptVersion));
}

} // namespace KestoUnitTests
