// The stage view the presets tests apply to: its timeline selection is the
// page's own, as the Timeline panel gives it.
#pragma once

#include "JavaScript/Interp/tests/JSInterpTestSupport.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/FrameSelection.h"
#include "ObjectStore/PicPage.h"

namespace jstest {

class TimelineStageView : public TestStageView {
public:
    CFrameSelectionList* GetFrameSelectionList() override
    {
        CPicPage* content = GetPage() ? GetPage()->GetContent() : nullptr;
        return content ? &content->GetFrameSelection() : nullptr;
    }
};

}  // namespace jstest
