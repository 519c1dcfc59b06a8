/*
 * Fills in an enabler for one control and marks every feature as supported, so the update has no
 * change to report.
 */
#include "ui/UI_TarvelControls_Kesto/standin/PlayerVersionUIEnable.h"

#include "Utility/CStringZ.h"

void CPlayerVersionUIEnable::SetFeatureName(const char* key)
{
    CStringZ name;
    // A null or empty key still replaces the name, so an enabler set up again does not keep its
    // former feature.
    if (key && *key)
        name.LoadString(key);
    m_featureName = name;
}

bool CPlayerVersionUIEnable::UpdateDisabledState()
{
    m_playerVersionOK = true;
    m_scriptVersionOK = true;
    return false;
}

void SetupPlayerVersionEnabler(CPlayerVersionUIEnable& enabler, nubraui::ui::UI_SubView* control,
                               const char* featureKey, int minPlayerVersion, int minScriptVersion)
{
    enabler.SetFeatureName(featureKey);
    enabler.m_minPlayerVersion = minPlayerVersion;
    enabler.m_minScriptVersion = minScriptVersion;
    enabler.SetControlSubView(control, nullptr);
    enabler.m_keepCoverWhenHidden = true;
    enabler.m_setUp = true;
    enabler.UpdateDisabledState();
}
