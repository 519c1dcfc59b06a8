#include "TarvelDialogs/standin/PublishFormatPages.h"

#include <algorithm>
#include <string>

#include "TarvelDialogs/PublishSettingsController.h"
#include "TestMovie/PlayerManager.h"
#include "Utility/CStringZ.h"

namespace tarvel::model {

namespace {

void Describe(PublishPageInfo& info, const char* labelKey, int type, const char16_t* layout, const char16_t* help,
              unsigned id)
{
    CStringZ label;
    label.LoadString(labelKey);
    info.m_label = label;
    info.m_type = type;
    info.m_layoutName = CString(layout);
    info.m_helpURL = CString(help);
    info.m_pageID = id;
    info.m_optional = true;
    info.m_enabled = true;
}

} // namespace

PublishPageHTMLInfo::PublishPageHTMLInfo()
{
    Describe(*this, "$$$/IDS_HTMLWrapper=HTML Wrapper", 1, u"PublishHTMLSettings_hc", u"HELPID_PUBLISH_HTML", 976);
}

PublishPageGIFInfo::PublishPageGIFInfo()
{
    Describe(*this, "$$$/Dialogs/PubSettings/Format/GIFImage=GIF Image", 2, u"PublishGIFSettings",
             u"HELPID_PUBLISH_GIF", 975);
}

PublishPageJPGInfo::PublishPageJPGInfo()
{
    Describe(*this, "$$$/Dialogs/PubSettings/Format/JPEGImage=JPEG Image", 3, u"PublishJPGSettings",
             u"HELPID_PUBLISH_JPG", 977);
}

PublishPagePNGInfo::PublishPagePNGInfo()
{
    Describe(*this, "$$$/Dialogs/PubSettings/Format/PNGImage=PNG Image", 4, u"PublishPNGSettings",
             u"HELPID_PUBLISH_PNG", 978);
}

DuplicateProfileDialogModel::DuplicateProfileDialogModel(PublishSettingsModel* settings, const CString& name,
                                                         const CString& kind)
    : GenericPromptIlskDialogModel(CString(), name), m_kind(kind), m_settings(settings)
{
    CStringZ prompt;
    prompt.LoadString("$$$/PublishProfile/NamePrompt=Profile name:");
    m_prompt = prompt;
}

bool DuplicateProfileDialogModel::ValidateAndApply()
{
    if (!sketch_controller::ValidateDuplicateProfileChanges(this))
        return false;
    sketch_controller::ApplyDuplicateProfileChanges(this);
    return true;
}

} // namespace tarvel::model

namespace tarvel::dialogs {

using namespace nubraui::controls;

int DoDuplicateProfileDialog(model::PublishSettingsModel* settings, const CString& proposed, const CString& kind)
{
    auto model = std::make_unique<model::DuplicateProfileDialogModel>(settings, proposed, kind);
    auto dialog = std::make_unique<GenericPromptIlskDialog>(model.get());
    dialog->Launch(u"GenericPrompt", u"", nullptr);
    const int response = dialog->GetResponse();
    dialog.reset();
    return response;
}

} // namespace tarvel::dialogs
