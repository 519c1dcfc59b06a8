// The least HTML wrapper and image pages of the Publish Settings dialog,
// until those pages land: their descriptors with their page ids, models
// that edit their publish settings section as a whole (an edited and a
// backup copy) and views with the output file name field. The profile name
// dialog runs on the generic prompt.
#pragma once

#include <memory>

#include "Dialogs/GenericPromptIlskDialog.h"
#include "Publish/PubImageProperties.h"
#include "Publish/PubSwfProperties.h"
#include "Publish/PubHtmlProperties.h"
#include "TarvelDialogs/PublishPageView.h"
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
using PublishPageGIFModel = PublishSectionPageModel<CPubGifProperties>;
using PublishPageJPGModel = PublishSectionPageModel<CPubJpegProperties>;
using PublishPagePNGModel = PublishSectionPageModel<CPubPNGProperties>;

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
using PublishPageGIFView = FileBrowsePageView;
using PublishPageJPGView = FileBrowsePageView;
using PublishPagePNGView = FileBrowsePageView;

// Runs the profile name dialog; 1 when it was closed with OK.
int DoDuplicateProfileDialog(model::PublishSettingsModel* model, const CString& proposed, const CString& kind);

} // namespace tarvel::dialogs
