// The least HTML wrapper page of the Publish Settings dialog, until that
// page lands: its model edits its publish settings section as a whole (an
// edited and a backup copy) and its view has the output file name field;
// the image pages' descriptors. The profile name dialog runs on the generic
// prompt.
#pragma once

#include <memory>

#include "Dialogs/GenericPromptIlskDialog.h"
#include "Publish/PubImageProperties.h"
#include "Publish/PubSwfProperties.h"
#include "Publish/PubHtmlProperties.h"
#include "TarvelDialogs/PublishPageView.h"
#include "TarvelDialogs/PublishPageImages.h"
#include "TarvelDialogs/PublishPageSWF.h"
#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"

namespace tarvel::model {

class PublishSettingsModel;

// type, layout, help topic, page id; all optional and enabled.
class PublishPageHTMLInfo : public PublishPageInfo {
public:
    PublishPageHTMLInfo();
};
class PublishPageGIFInfo : public PublishPageInfo {
public:
    PublishPageGIFInfo();
};
class PublishPageJPGInfo : public PublishPageInfo {
public:
    PublishPageJPGInfo();
};
class PublishPagePNGInfo : public PublishPageInfo {
public:
    PublishPagePNGInfo();
};

// A page that edits one section of type T as a whole.
template <class T>
class PublishSectionPageModel : public PublishPageModel {
public:
    using PublishPageModel::PublishPageModel;
    void InitProperties(CSketchDoc* document) override
    {
        CreateProperties(new T, new T);
        PublishPageModel::InitProperties(document);
    }
    T* GetProperties() const { return static_cast<T*>(m_edited); }
};

class PublishPageHTMLModel : public PublishSectionPageModel<CPubHtmlProperties> {
public:
    using PublishSectionPageModel::PublishSectionPageModel;
    // The wrapper follows the movie's target by itself.
    void CurrentPlayerChanged() {}
};

// The profile name dialog's model: the entered name, the kind
// ("DuplicateProfile", "NewProfile" or "ProfileProperty") and the settings
// model it belongs to (may be null).
class DuplicateProfileDialogModel : public GenericPromptIlskDialogModel {
public:
    DuplicateProfileDialogModel(PublishSettingsModel* settings, const CString& name, const CString& kind);
    bool ValidateAndApply() override;
    CString m_kind;
    PublishSettingsModel* m_settings;
};

} // namespace tarvel::model

namespace tarvel::dialogs {

using PublishPageHTMLView = FileBrowsePageView;

// Runs the profile name dialog; 1 when it was closed with OK.
int DoDuplicateProfileDialog(model::PublishSettingsModel* model, const CString& proposed, const CString& kind);

} // namespace tarvel::dialogs
