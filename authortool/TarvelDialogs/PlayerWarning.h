// The player and script version warning: which target a feature needs,
// measured against the document's current one, in a message box that can
// open the Publish Settings. The entry points of Utility/PlayerDisableWarning.h
// lead here once InstallPlayerWarnings has run.
#pragma once

#include "mivrel/String.h"

class CSketchDoc;

class CPlayerWarningModel {
public:
    CPlayerWarningModel() = default;
    virtual ~CPlayerWarningModel() = default;

    // The message: the current target, then the required one, in the text
    // of the mode.
    CString LoadMainWarningString() const;
    // The feature name becomes the localised text of the key.
    void SetFeatureName(const char* key);

    // Stored afterwards as the warning's don't-show-again state.
    bool m_dontShow = false;
    // Set when the user chose the Publish Settings button.
    bool m_openSettings = false;
    // 0 the standard texts; 1 the alternate text with the required target
    // only; 2 the alternate text with the standard placeholders.
    int m_messageMode = 0;
    // Null: the active stage view's document.
    CSketchDoc* m_document = nullptr;
    CString m_featureName;
    const char* m_alternateMessageKey = nullptr;
    bool m_playerMet = true;
    int m_minPlayer = 130;
    int m_maxPlayer = 0;  // below 1: no upper bound
    bool m_scriptMet = true;
    int m_minScript = 0;
    int m_maxScript = 0;  // below 1: no upper bound
    bool m_showSettingsButton = true;
    // The feature needs the application runtime target.
    bool m_runtimeTarget = false;
    // The player feature each definition is asked about; empty: the range.
    CString m_featureQuery;
    bool m_nameFeature = false;

private:
    CSketchDoc* Document() const;
    CString CurrentTarget() const;
    CString RequiredTarget() const;
};

namespace tarvel::model {

class PlayerWarningDialogModel {
public:
    explicit PlayerWarningDialogModel(CPlayerWarningModel* warning) : m_warning(warning) {}
    void Initialize();

    CString m_message;
    bool m_showSettingsButton = false;
    CPlayerWarningModel* m_warning;
};

} // namespace tarvel::model

namespace tarvel::dialogs {

class PlayerWarningDialog {
public:
    explicit PlayerWarningDialog(model::PlayerWarningDialogModel* model) : m_model(model) {}
    // 2 when the Publish Settings button is offered and was chosen, else 1.
    int DoModal();

private:
    model::PlayerWarningDialogModel* m_model;
};

// Runs the warning of the model; the open-settings flag follows the result.
int DoPlayerWarningDialog(CPlayerWarningModel* model);
// Shows the warning, opens the Publish Settings on the active stage view
// when asked to, stores the don't-show-again state; true for OK.
bool ShowPlayerDisableWarning(CPlayerWarningModel& model);
// The application's player version warnings.
void InstallPlayerWarnings();

} // namespace tarvel::dialogs
