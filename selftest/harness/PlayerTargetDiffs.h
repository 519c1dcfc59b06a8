// The changes of target player that opening or creating a document made
// during a case, and the allowed differences they bring to the saved
// publish settings and the published movies.
#pragma once

#include "selftest/harness/OKStringDiff.h"

#include "ksadocmodel/messaging/src/Messages.h"

#include <vector>

namespace KestoUnitTests {

// Records every announcement from its making to its end, in order.
class PlayerTargetAutoUpdatedListener
    : public ksadocmodel::messaging::ConstListener<ksadocmodel::messaging::PlayerTargetAutoUpdatedMessage> {
public:
    PlayerTargetAutoUpdatedListener();
    void ListenToMessage(const ksadocmodel::messaging::PlayerTargetAutoUpdatedMessage& message) override;
    // The last announcement, or the default message (no change) when none came.
    ksadocmodel::messaging::PlayerTargetAutoUpdatedMessage LastOrNone() const;

    std::vector<ksadocmodel::messaging::PlayerTargetAutoUpdatedMessage> m_messages;
};

// Appends the "    <Version>", "    <ExternalPlayer>" and
// "    <ActionScriptVersion>" lines the change turns old into new.
void _GetPlayerTargetAutoUpdatedOKStringDiffs(OKStringDiffVector& diffs,
                                              const ksadocmodel::messaging::PlayerTargetAutoUpdatedMessage& message);

} // namespace KestoUnitTests
