/*
 * Matches a control to the player and script version the document targets. UpdateDisabledState
 * does the work: it reads the publish profile, settles a player and a script verdict, then either
 * gives the control its owner's base states or disables it and lays an overlay beside it in the
 * same parent. The setters just store values, so a change shows only after the next update. The
 * parent owns the overlay; the raw pointer kept here is tested with UI_Exists before reuse.
 */
#include "ui/UI_TarvelControls_Kesto/PlayerVersionUIEnable.h"

#include <memory>

#include "AppFramework/SketchDocVersions.h"
#include "SketchView/SketchView.h"
#include "Alerts/OptionalDialog.h"
#include "TestMovie/PlayerManager.h"
#include "Utility/CStringZ.h"
#include "nubraui/controls/Controls.h"
#include "Application/Application.h"
#include "ui/UI_TarvelControls_Kesto/OverlayWindow.h"
#include "Utility/PlayerDisableWarning.h"

namespace {

constexpr const char* kPlayerVersionWarningKey = "$$$/IDS_PUB_PLAYER_VERSION_WARNING=Player version warning";

std::function<bool(nubraui::ui::UI_SubView*)>& InspectorIdleQuery()
{
    static std::function<bool(nubraui::ui::UI_SubView*)> query;
    return query;
}

} // namespace

CPlayerVersionUIEnable::CPlayerVersionUIEnable()
    : m_warningsShown(!TarvelWarningDialog::GetDontShowMeAgainState(kPlayerVersionWarningKey))
{
}

CPlayerVersionUIEnable::~CPlayerVersionUIEnable()
{
    // The control is being destroyed: the overlay no longer touches it.
    RemoveOverlay(false);
    m_control = nullptr;
}

void CPlayerVersionUIEnable::SetInspectorIdleQuery(std::function<bool(nubraui::ui::UI_SubView*)> query)
{
    InspectorIdleQuery() = std::move(query);
}

bool CPlayerVersionUIEnable::InIdleInspector(nubraui::ui::UI_SubView* view)
{
    // Calling an empty std::function throws, so the query is tested first; with none installed the
    // answer is false.
    return view && InspectorIdleQuery() && InspectorIdleQuery()(view);
}

void CPlayerVersionUIEnable::SetFeatureName(const char* key)
{
    // A null or empty key clears the name. UpdateDisabledState also looks the name up in the
    // player library, so changing it can change the verdict as well as the warning text.
    CStringZ name;
    if (key && *key)
        name.LoadString(key);
    m_featureName = name;
}

void CPlayerVersionUIEnable::SetControlSubView(nubraui::ui::UI_SubView* view, void*)
{
    m_control = view;
}

CSketchDoc* CPlayerVersionUIEnable::DocumentToCheck() const
{
    if (m_document)
        return m_document;
    kestopro::Application* app = kestopro::Application::Get();
    CSketchView* view = app ? app->GetActiveSketchView() : nullptr;
    return view ? view->GetDocument() : nullptr;
}

void CPlayerVersionUIEnable::RemoveOverlay(bool restoreControl)
{
    tarvel::UI_OverlaySubView_Kesto* overlay = m_overlay;
    m_overlay = nullptr;
    // The overlay belongs to the control's parent, which may have let go of
    // it already.
    if (!overlay || !nubraui::ui::UI_SubView::UI_Exists(overlay))
        return;
    overlay->UI_Invalidate();
    if (restoreControl)
        overlay->Deactivate();
    // The overlay was built with a pointer to this object, which is cut before RemoveChild; that
    // call may release the last reference, so the overlay is not touched afterwards.
    overlay->ForgetEnabler();
    if (nubraui::controls::UI_View* parent = overlay->GetParentView())
        parent->RemoveChild(overlay);
}

bool CPlayerVersionUIEnable::UpdateDisabledState()
{
    if (m_needsControlledView && !m_control)
        return false;
    // The return value compares the player verdict alone; a change in the script verdict or the
    // idle state is not reported. Without a document the player verdict stays true.
    const bool wasSupported = m_playerVersionOK;
    m_playerVersionOK = true;
    CSketchDoc* doc = DocumentToCheck();
    m_inspectorIdle = InIdleInspector(m_control);
    auto* view = dynamic_cast<nubraui::controls::UI_View*>(m_control);

    bool shown = true;
    if (doc) {
        const CPublishProfilesDocument& profiles = PublishProfilesOf(*doc);
        const CString ext = profiles.GetPublishProfileString(u"Vector", u"External Player", u"");
        const int version = profiles.GetPublishProfileInt(u"Vector", u"Version", VersionsOf(*doc).GetKsaVersionOpened());
        PlayerManager& players = *PlayerManager::Instance();
        PlayerLibrary* library = ext.IsEmpty() ? nullptr : players.GetPlayerLibraryByID(ext);

        bool triState = false;
        // Finds whether some library supports the feature and whether the target player is one
        // that does. When none does, the view is hidden here, and the visibility read further down
        // then hides the overlay too unless it is always visible.
        if (!m_extTriState.IsEmpty()) {
            bool anySupports = false;
            for (PlayerLibrary* each : players.GetPlayerLibraries()) {
                if (each->GetFeatureSupport(m_extTriState) != 1)
                    continue;
                anySupports = true;
                if (each->m_id == ext)
                    triState = true;
            }
            if (!anySupports && view)
                view->SetVisible(false);
        }

        bool supported;
        if (!m_extTriState.IsEmpty()) {
            supported = triState;
        } else if (m_customPlayerMode && library) {
            supported = !library->m_builtIn;
        } else if (library) {
            const int support = library->GetFeatureSupport(m_featureName);
            // Answer 1 accepts any version, while 2 defers to the minimum: with a minimum of 8,
            // version 7 fails and version 9 passes.
            supported = support == 1 || (support == 2 && version >= m_minPlayerVersion);
        } else {
            supported = version >= m_minPlayerVersion;
        }
        // The maximum can only withdraw support, whichever case granted it: with a maximum of 10,
        // version 11 fails even on a library answer of 1.
        if (supported && m_maxPlayerVersion > 0)
            supported = version <= m_maxPlayerVersion;
        m_playerVersionOK = supported;

        // A profile without a script version has the one the document
        // itself gives it (what the document's sections show).
        const int script = profiles.GetPublishProfileInt(u"Vector", u"ActionScriptVersion",
                                                         version < 6 ? -1 : VersionsOf(*doc).GetDefaultASVersion(0));
        // A target below 6 with no stored script version gives -1, which fails even the default
        // minimum of 0. Tri-state features skip the minimum but still have to meet the maximum.
        m_scriptVersionOK = m_extTriState.IsEmpty() ? script >= m_minScriptVersion : true;
        if (m_scriptVersionOK && m_maxScriptVersion > 0)
            m_scriptVersionOK = script <= m_maxScriptVersion;

        shown = m_overlayAlwaysVisible || (view && view->IsVisible());
    }

    // A control its owner hides counts as usable, so it takes the base states and gets no overlay.
    // With warnings off, neither the verdicts nor an idle inspector blocks it.
    const bool usable =
        !m_baseVisible || !m_warningsShown || (m_playerVersionOK && m_scriptVersionOK && !m_inspectorIdle);
    if (usable) {
        RemoveOverlay(true);
        if (view) {
            view->SetEnabled(m_baseEnabled);
            view->SetVisible(m_baseVisible);
        }
    } else if (!m_overlay || !nubraui::ui::UI_SubView::UI_Exists(m_overlay)) {
        m_overlay = nullptr;
        if (view) {
            view->SetEnabled(false);
            // Without a parent the control is only disabled; m_overlay stays null, so a later
            // update tries again.
            if (nubraui::controls::UI_View* parent = view->GetParentView()) {
                auto overlay = std::make_shared<tarvel::UI_OverlaySubView_Kesto>(this, view);
                overlay->SetFrame(view->GetFrame());
                parent->AppendChild(overlay);
                m_overlay = overlay.get();
                m_overlay->Activate();
                if (m_baseVisible)
                    m_overlay->SetVisible(shown);
                if (m_hideWhenUnsupported) {
                    view->SetVisible(false);
                    m_overlay->SetVisible(false);
                }
                m_overlay->Redraw();
            }
        }
    } else {
        if (view)
            view->SetEnabled(false);
        m_overlay->Activate();
        if (m_baseVisible)
            m_overlay->SetVisible(shown);
        m_overlay->Redraw();
    }
    return wasSupported != m_playerVersionOK;
}

void CPlayerVersionUIEnable::PostPlayerDisableWarningDialog()
{
    if (!m_warnOnClick)
        return;
    PostPlayerDisableWarning(m_minPlayerVersion, m_maxPlayerVersion, m_playerVersionOK, m_minScriptVersion,
                             m_maxScriptVersion, m_scriptVersionOK, m_featureName, m_warningFlag, false, false,
                             false);
}

void SetupPlayerVersionEnabler(CPlayerVersionUIEnable& enabler, nubraui::ui::UI_SubView* control,
                               const char* featureKey, int minPlayerVersion, int minScriptVersion)
{
    enabler.SetFeatureName(featureKey);
    enabler.m_minPlayerVersion = minPlayerVersion;
    enabler.m_minScriptVersion = minScriptVersion;
    enabler.SetControlSubView(control, nullptr);
    enabler.m_overlayAlwaysVisible = true;
    // Comes last because it reads everything set above; with no control stored yet it would by
    // default return at once without evaluating anything.
    enabler.UpdateDisabledState();
}
