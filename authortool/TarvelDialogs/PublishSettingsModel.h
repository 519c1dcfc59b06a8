// The model of the Publish Settings dialog, one per opening: the
// document's profile names with the current one, the registry's page
// models driven all at once (initialise, load, save, revert, validate,
// reset), the profile switch and the six profile commands, Publish, Help,
// the player settings, and the apply step of OK. Every reload of the pages
// from a profile announces the document's movie target change.
#pragma once

#include <utility>
#include <vector>

#include "Dialogs/TarvelMultiViewDialog.h"
#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"

class CSketchDoc;
class CSketchView;

namespace tarvel::model {

class PublishPageModel;
class PublishPageProfileModel;
class PublishPageFormatsModel;
class PublishPageSWFModel;
class PublishPageHTMLModel;

class PublishSettingsModel : public TarvelMultiViewModel {
public:
    // The page id of the movie page, opened when the document remembers none.
    static constexpr int kDefaultPage = 982;
    enum Operation : unsigned { kInit = 0, kLoad = 1, kSave = 2, kRevert = 3, kValidate = 4, kReset = 5 };
    enum ProfileMenuItem : int { kCreate = 0, kDuplicate = 1, kRename = 2, kImport = 3, kExport = 4, kDelete = 5 };

    explicit PublishSettingsModel(CSketchView* view);
    ~PublishSettingsModel() override;

    bool ValidateAndApply() override;
    void PopulatePageList() override;
    bool ValidateSelection(tarvel::controls::ItemTreeNode* item = nullptr) override;

    // Validation stops at the first page that fails; the others answer true.
    bool IterateOverModels(unsigned code);
    int FillVectorOfProfileItems();
    void UpdateProfileNameList();
    void LoadProfileSettings();
    bool SaveProfileSettings();
    bool IsProfileNameAlreadyUsed(const CString& name) const;
    void CurrentProfileChanged(int index);
    // True when the dialog must refresh everything.
    bool DoProfileMenuItem(int item);
    bool DoProfileCreate();
    bool DoProfileDuplicate();
    bool DoProfileRename();
    bool DoProfileDelete();
    // The names a new and a duplicated profile are offered.
    CString ProposedNewProfileName() const;
    CString ProposedDuplicateName() const;

    void DeleteProfile(const CString& name);
    void DupeProfile(const CString& name);
    // False (and nothing changed) when the file did not load.
    bool AddProfile(const CString& name, const CString& path);
    void NewProfile(const CString& name);
    void SetCurrentProfileName(const CString& name);

    bool HandlePublish();
    bool HandlePlayerSettings();
    void HandleHelp();

    // Whether a profile switch, a profile command, Publish or the player
    // settings wrote into the document while the dialog was open (Cancel
    // does not take those back).
    bool DocumentTouched() const { return m_touched; }

    PublishPageProfileModel* GetProfileModel();
    PublishPageFormatsModel* GetFormatsModel();
    PublishPageSWFModel* GetSWFModel();
    PublishPageHTMLModel* GetHTMLModel();

    int currentProfileIndex = 0;
    tarvel::utils::PopupItems profileItems;
    std::vector<PublishPageModel*> pageModels;

private:
    void Broadcast();
    // The profile names and the current index, to tell whether a command
    // changed them.
    std::pair<std::vector<CString>, int> ProfileState() const;
    bool m_touched = false;
    // The current name as the profile page holds it.
    CString ProfilePageName() const;

    PublishPageProfileModel* m_profileModel = nullptr;
    PublishPageFormatsModel* m_formatsModel = nullptr;
    PublishPageSWFModel* m_swfModel = nullptr;
    PublishPageHTMLModel* m_htmlModel = nullptr;
};

} // namespace tarvel::model
