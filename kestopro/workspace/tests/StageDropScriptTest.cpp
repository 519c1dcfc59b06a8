// Drags over the stage node and drops on it: which file drags it takes
// when they enter and when they move over, library items only from this
// application, and where the keyboard focus goes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SketchView/SketchView.h"
#include "SketchView/StageClipboard.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "kestopro/workspace/TarvelSketchView.h"
#include "kestopro/workspace/tests/ToolScriptStage.h"
#include "nubraui/clipboard/Clipboard.h"

namespace {

using tooltest::ToolScriptStage;
using DropData = nubraui::ui::UI_SubView::DropData;

DropData StageDropFiles(std::vector<std::u16string> files, bool over)
{
    DropData data;
    data.files = std::move(files);
    data.dragOver = over;
    return data;
}

// Documents and scripts are taken anywhere (they open); media only where
// the stage can take an import. Entering takes every file drag.
TEST(StageDropScript, FileDragsAreTakenByTheirWholeEndingAndWhereTheStageTakesImports)
{
    enum Stage { kPlain, kLocked, kMotionSpan };
    struct Case {
        const char* name;
        Stage stage;
        std::u16string file;
        bool over;
    } const cases[] = {
        {"a script in capitals on a locked layer", kLocked, u"/d/x.AS", true},
        {"a document with trailing blanks on a locked layer", kLocked, u"/d/x.xml  ", true},
        {"a script document", kLocked, u"/d/tool.JSKS", true},
        {"no script without the dot", kLocked, u"/d/foojsks", false},
        {"an image on a layer that takes it", kPlain, u"/d/photo.png", true},
        {"an image on a locked layer", kLocked, u"/d/photo.png", false},
        {"an image over a motion span", kMotionSpan, u"/d/photo.png", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ToolScriptStage s;
        if (c.stage == kLocked)
            s.View()->ActiveLayer()->SetLocked(true, false);
        else if (c.stage == kMotionSpan)
            s.Frame()->SetKeyMode(CPicFrame::NormalizeKeyMode(CPicFrame::kMotionSpan | CPicFrame::kDefaultKeyMode));
        EXPECT_TRUE(s.View()->UI_AcceptsDrop(StageDropFiles({c.file}, false)));
        EXPECT_EQ(s.View()->UI_AcceptsDrop(StageDropFiles({c.file}, true)), c.over);
        EXPECT_EQ(s.View()->CanDropAtLeastOneFileHere({c.file}), c.over);
    }
    ToolScriptStage s;
    s.View()->ActiveLayer()->SetLocked(true, false);
    EXPECT_FALSE(s.View()->UI_AcceptsDrop(StageDropFiles({}, false)));
    EXPECT_FALSE(s.View()->UI_DoDrop({10, 10}, StageDropFiles({u"/d/photo.png"}, false)));
}

// The library's drag container is taken only from a drag of this
// application.
TEST(StageDropScript, LibraryItemsComeOnlyFromThisApplication)
{
    ToolScriptStage s;
    DropData data;
    data.data[nubraui::clipboard::MimeTypeOf(stageclipboard::kKestoDragContainerDataType)] = {1, 2, 3};
    for (const bool over : {false, true}) {
        data.dragOver = over;
        data.fromThisApplication = false;
        EXPECT_FALSE(s.View()->UI_AcceptsDrop(data));
        data.fromThisApplication = true;
        EXPECT_TRUE(s.View()->UI_AcceptsDrop(data));
    }
    data.fromThisApplication = false;
    EXPECT_FALSE(s.View()->UI_DoDrop({10, 10}, data));
}

// Dropped content gives the stage the keyboard focus; dropped files leave
// it where it was.
TEST(StageDropScript, DroppedContentTakesTheFocusAndDroppedFilesDoNot)
{
    ToolScriptStage s;
    s.View()->UI_LoseKeyboardFocus();
    ASSERT_FALSE(s.View()->UI_HasKeyboardFocus());
    s.View()->ActiveLayer()->SetLocked(true, false);
    EXPECT_TRUE(s.View()->UI_DoDrop({10, 10}, StageDropFiles({u"/nowhere/Missing.ksa"}, false)));
    EXPECT_FALSE(s.View()->UI_HasKeyboardFocus());
    s.View()->ActiveLayer()->SetLocked(false, false);
    DropData text;
    text.hasText = true;
    text.text = u"dropped";
    EXPECT_TRUE(s.View()->UI_DoDrop({100, 100}, text));
    EXPECT_TRUE(s.View()->UI_HasKeyboardFocus());
    EXPECT_EQ(nubraui::ui::UI_SubView::UI_GetFocusReason(), 3);
}

} // namespace
