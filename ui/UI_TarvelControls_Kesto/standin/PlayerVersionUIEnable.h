// Stand-in for the player-version mix-in of the property inspector: it
// records what its owner sets up and answers that every feature is
// supported, so its control stays enabled and is never covered.
#pragma once

#include "mivrel/String.h"

namespace nubraui::ui {
class UI_SubView;
}

class CPlayerVersionUIEnable
{
public:
    CPlayerVersionUIEnable() = default;
    virtual ~CPlayerVersionUIEnable() { m_control = nullptr; }
    CPlayerVersionUIEnable(const CPlayerVersionUIEnable&) = delete;
    CPlayerVersionUIEnable& operator=(const CPlayerVersionUIEnable&) = delete;

    void SetFeatureName(const char* key);
    const CString& GetFeatureName() const { return m_featureName; }
    void SetControlSubView(nubraui::ui::UI_SubView* control, void* /*rect, unused*/) { m_control = control; }
    nubraui::ui::UI_SubView* GetControlSubView() const { return m_control; }
    // Every feature is supported: the control keeps its state; answers
    // whether the supported state changed (never).
    bool UpdateDisabledState();
    const CString& GetExtPlayerTriStateFeature() const { return m_extTriState; }

    int m_minPlayerVersion = 8;
    int m_maxPlayerVersion = 0;
    int m_minScriptVersion = 0;
    int m_maxScriptVersion = 0;
    bool m_playerVersionOK = true;
    bool m_scriptVersionOK = true;
    bool m_warning = true;
    bool m_inSection = false;
    bool m_warnFlag1 = true;
    bool m_warnFlag2 = false;
    bool m_keepCoverWhenHidden = false;
    bool m_setUp = false;

private:
    CString m_featureName;
    CString m_extTriState;
    nubraui::ui::UI_SubView* m_control = nullptr;
};

// The steps every version-governed control takes to set itself up.
void SetupPlayerVersionEnabler(CPlayerVersionUIEnable& enabler, nubraui::ui::UI_SubView* control,
                               const char* featureKey, int minPlayerVersion, int minScriptVersion);
