// The player-version mix-in of the application's controls. A control that
// mixes it in follows the document's target player and script version:
// while the target supports the control's feature the control is enabled
// and shown as its owner wants; while it does not, the control is disabled
// and covered by an overlay whose click explains what the feature needs.
#pragma once

#include <functional>

#include "mivrel/String.h"

class CSketchDoc;

namespace nubraui::ui {
class UI_SubView;
}
namespace nubraui::controls {
class UI_View;
}
namespace tarvel {
class UI_OverlaySubView_Kesto;
}

class CPlayerVersionUIEnable
{
public:
    CPlayerVersionUIEnable();
    virtual ~CPlayerVersionUIEnable();
    CPlayerVersionUIEnable(const CPlayerVersionUIEnable&) = delete;
    CPlayerVersionUIEnable& operator=(const CPlayerVersionUIEnable&) = delete;

    // Re-evaluates the target and applies it to the controlled view and
    // its overlay; answers whether the player-supported result changed.
    virtual bool UpdateDisabledState();
    // The view enabled, disabled, shown and hidden (the rectangle is not
    // used).
    virtual void SetControlSubView(nubraui::ui::UI_SubView* view, void* rect);
    nubraui::ui::UI_SubView* GetControlSubView() const { return m_control; }

    // The feature's localised name, shown in the warning.
    void SetFeatureName(const char* key);
    const CString& GetFeatureName() const { return m_featureName; }
    // A feature each player library declares as supported, unsupported or
    // does not list.
    void SetExtPlayerTriStateFeature(const CString& name) { m_extTriState = name; }
    CString& GetExtPlayerTriStateFeature() { return m_extTriState; }
    const CString& GetExtPlayerTriStateFeature() const { return m_extTriState; }
    // What the owner wants; both take effect at the next UpdateDisabledState.
    void SetBaseEnableState(bool enabled) { m_baseEnabled = enabled; }
    void SetBaseVisibleState(bool visible) { m_baseVisible = visible; }
    bool GetBaseEnableState() const { return m_baseEnabled; }
    bool GetBaseVisibleState() const { return m_baseVisible; }
    // The overlay over the control while it is not usable, else null.
    tarvel::UI_OverlaySubView_Kesto* GetOverlay() const { return m_overlay; }
    // Posts the player-version warning when clicks warn.
    void PostPlayerDisableWarningDialog();

    // Whether a view sits in an inspector that is idle now. The property
    // inspector installs it; without one no control is in an idle one.
    static void SetInspectorIdleQuery(std::function<bool(nubraui::ui::UI_SubView*)> query);
    static bool InIdleInspector(nubraui::ui::UI_SubView* view);

    int m_minPlayerVersion = 8;
    int m_maxPlayerVersion = 0;  // 0 or less: no maximum
    int m_minScriptVersion = 0;
    int m_maxScriptVersion = 0;  // 0 or less: no maximum
    bool m_playerVersionOK = true;
    bool m_scriptVersionOK = true;
    // Passed on to the warning.
    bool m_warningFlag = true;
    // False once the user chose not to see the player-version warning
    // again (read at construction): the version test is off then.
    bool m_warningsShown = true;
    // The overlay shows even while the controlled view is hidden.
    bool m_overlayAlwaysVisible = false;
    bool m_warnOnClick = true;
    bool m_needsControlledView = true;
    // Computed: the control sits in an idle inspector.
    bool m_inspectorIdle = false;
    // Supported means the target player library is a custom player.
    bool m_customPlayerMode = false;
    // Unsupported hides the control and its overlay.
    bool m_hideWhenUnsupported = false;
    // The document to check (not owned); null: the active stage view's.
    CSketchDoc* m_document = nullptr;

private:
    CSketchDoc* DocumentToCheck() const;
    void RemoveOverlay(bool restoreControl);

    CString m_featureName;
    CString m_extTriState;
    bool m_baseEnabled = true;
    bool m_baseVisible = true;
    nubraui::ui::UI_SubView* m_control = nullptr;
    tarvel::UI_OverlaySubView_Kesto* m_overlay = nullptr;
};

// The steps every version-governed control takes to set itself up.
void SetupPlayerVersionEnabler(CPlayerVersionUIEnable& enabler, nubraui::ui::UI_SubView* control,
                               const char* featureKey, int minPlayerVersion, int minScriptVersion);
