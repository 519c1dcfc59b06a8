/*
 * Fills in the HTML wrapper page's descriptor once, at construction, by passing its title, layout,
 * help topic and page id to DescribePublishPage.
 */
#include "TarvelDialogs/standin/PublishFormatPages.h"

#include <algorithm>
#include <string>

#include "TarvelDialogs/PublishSettingsController.h"
#include "TestMovie/PlayerManager.h"
#include "Utility/CStringZ.h"

namespace tarvel::model {

PublishPageHTMLInfo::PublishPageHTMLInfo()
{
    DescribePublishPage(*this, "$$$/IDS_HTMLWrapper=HTML Wrapper", 1, u"PublishHTMLSettings_hc",
                        u"HELPID_PUBLISH_HTML", 976);
}

} // namespace tarvel::model
