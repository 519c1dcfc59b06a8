// For tests of the callers of the player version warning below the dialogs
// that show it: records each warning asked for (and answers OK) while it
// lives.
#pragma once

#include <vector>

#include "Utility/PlayerDisableWarning.h"

namespace playerwarningtest {

// The field order matches the parameters of the warning handler, because the recorder fills this
// struct by position. Swapping two ints or two bools here would still compile and would store
// values under the wrong names.
struct PostedWarning {
    int minPlayer = 0;
    int maxPlayer = 0;
    bool playerMet = false;
    int minScript = 0;
    int maxScript = 0;
    bool scriptMet = false;
    CString featureName;
    bool showSettingsButton = false;
    bool queryFeature = false;
    bool runtimeTarget = false;
    bool nameFeature = false;
};

class PlayerWarningRecorder {
public:
    // Installing returns the handler that was in place, which is kept for the destructor. The
    // lambda holds this object's address, so the recorder must stay where it was built.
    PlayerWarningRecorder()
        : m_previous(kestoprocore::alerts::InstallPlayerDisableWarning(
              [this](int minPlayer, int maxPlayer, bool playerMet, int minScript, int maxScript, bool scriptMet,
                     const CString& featureName, bool showSettingsButton, bool queryFeature, bool runtimeTarget,
                     bool nameFeature) {
                  posted.push_back({minPlayer, maxPlayer, playerMet, minScript, maxScript, scriptMet, featureName,
                                    showSettingsButton, queryFeature, runtimeTarget, nameFeature});
                  return true;
              }))
    {
    }
    // Nested recorders must end in reverse order of creation, as each puts back the handler it
    // found.
    ~PlayerWarningRecorder() { kestoprocore::alerts::InstallPlayerDisableWarning(m_previous); }
    PlayerWarningRecorder(const PlayerWarningRecorder&) = delete;
    PlayerWarningRecorder& operator=(const PlayerWarningRecorder&) = delete;

    // Declared before m_previous, so the vector exists before the handler is installed.
    std::vector<PostedWarning> posted;

private:
    kestoprocore::alerts::PlayerDisableWarningHandler m_previous;
};

} // namespace playerwarningtest
