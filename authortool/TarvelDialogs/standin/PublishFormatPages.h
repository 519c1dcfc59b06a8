// The least HTML wrapper page of the Publish Settings dialog, until that
// page lands: its descriptor, a model that edits its publish settings
// section as a whole (an edited and a backup copy) and a view with the
// output file name field.
#pragma once

#include <memory>

#include "Publish/PubImageProperties.h"
#include "Publish/PubSwfProperties.h"
#include "Publish/PubHtmlProperties.h"
#include "TarvelDialogs/PublishPageView.h"
#include "TarvelDialogs/PublishPageImages.h"
#include "TarvelDialogs/PublishProfileDialogs.h"
#include "TarvelDialogs/PublishPageSWF.h"
#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"

namespace tarvel::model {

// type, layout, help topic, page id; all optional and enabled.
class PublishPageHTMLInfo : public PublishPageInfo {
public:
    PublishPageHTMLInfo();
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

} // namespace tarvel::model

namespace tarvel::dialogs {

using PublishPageHTMLView = FileBrowsePageView;

} // namespace tarvel::dialogs
