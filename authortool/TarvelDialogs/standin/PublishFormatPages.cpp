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

} // namespace tarvel::model
