// Which dialogs keep Return in a text field to the field (it commits the
// value and the window stays open) and which let it press their default
// button, each dialog as its command opens it.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "AppFramework/SketchDoc.h"
#include "SketchView/tests/SketchViewFixture.h"
#include "Dialogs/CurveIlskDialogs.h"
#include "Dialogs/LineStyleIlskDialog.h"
#include "Dialogs/ShapeFillIlskDialogs.h"
#include "Geometry/Shape.h"
#include "Library/LibraryItem.h"
#include "Dialogs/FontEmbeddingIlskDialog.h"
#include "TarvelDialogs/DocumentSetupDialog.h"
#include "TarvelDialogs/PublishSettingsDialog.h"
#include "TarvelDialogs/tests/PublishTestSupport.h"
#include "nubraui/controls/Controls.h"
#include "nubraui/controls/Dialog.h"

namespace {

using nubraui::controls::UI_Dialog;

struct ReturnKeyCase {
    const char* dialog;
    // A text field of the layout, to tell its window from a message box.
    const char* field;
    std::function<void(publishtest::ProfilesStage&)> open;
    bool returnCloses;
};

TEST(DialogFields, ReturnInAFieldKeepsToTheFieldWhereTheDialogSaysSo)
{
    const ReturnKeyCase cases[] = {
        {"Document Settings", "UI_EDIT_WIDTH",
         [](publishtest::ProfilesStage& s) { tarvel::dialogs::DoDocumentSetupIlskDialog(&s.view); }, false},
        {"Advanced Smooth", "UI_INLINE_STRENGTH",
         [](publishtest::ProfilesStage& s) { tarvel::dialogs::DoSmoothCurvesIlskDialog(&s.view); }, false},
        {"Publish Settings", "UI_PROFILE_OPTIONS",
         [](publishtest::ProfilesStage& s) { tarvel::dialogs::DoPublishSettingsDialog(&s.view); }, false},
        {"Stroke Style", "UI_LINESTYLE_LINETHICK",
         [](publishtest::ProfilesStage&) {
             SHAPE_LINE line;
             ShapeEmptyLine(&line);
             line.thickness = 20;
             tarvel::dialogs::DoLineStyleIlskDialog(line);
         },
         false},
        {"Font Embedding", "UI_SYMBOL_NAME",
         [](publishtest::ProfilesStage& s) { tarvel::dialogs::DoFontEmbeddingIlskDialog(&s.view, nullptr, kNoParentID); },
         false},
        // Here Return in a field presses OK as well.
        {"Expand Fill", "UI_DISTANCE",
         [](publishtest::ProfilesStage& s) { tarvel::dialogs::DoExpandFillIlskDialog(&s.view); }, true},
        {"Soften Fill Edges", "UI_STEPS",
         [](publishtest::ProfilesStage& s) { tarvel::dialogs::DoSoftenEdgesIlskDialog(&s.d.doc); }, true},
    };
    for (const ReturnKeyCase& c : cases) {
        SCOPED_TRACE(c.dialog);
        publishtest::ProfilesStage s;
        int runs = 0;
        bool closes = !c.returnCloses;
        auto previous = UI_Dialog::SetScriptedModalDriver([&](UI_Dialog& window) {
            if (!nubraui::controls::FindViewByID(window, c.field)) {
                window.RequestCancel();
                return;
            }
            ++runs;
            closes = window.GetTextEditReturnClosesDialog();
            window.RequestCancel();
        });
        c.open(s);
        UI_Dialog::SetScriptedModalDriver(previous);
        EXPECT_EQ(runs, 1) << "the dialog opened once";
        EXPECT_EQ(closes, c.returnCloses);
    }
}

} // namespace
