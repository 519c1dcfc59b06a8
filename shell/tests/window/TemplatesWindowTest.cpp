// Templates in the whole main window, offscreen: the frame the stage shows
// when a document is saved as a template is kept with it, and the template
// preview of the file on disk starts at that frame.
#include "shell/tests/window/AppWindowHarness.h"

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchView.h"
#include "TarvelDialogs/TemplateSaveIlskDialog.h"
#include "shell/KsDocument.h"
#include "ui/UI_TarvelControls_Kesto/TemplatePreview.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {
namespace templateswindow {

namespace fs = std::filesystem;
using kestotest::AppWindowHarness;

TEST(TemplatesWindow, TheFrameShownAtTheSaveIsKeptAndPreviewed)
{
    AppWindowHarness h("kesto_shell_window_tests");
    revozodod::filesupport::File tween(std::u16string(CString::FromUtf8(KESTO_EXAMPLES_DIR "/Tween/Tween.xks").Str()));
    auto* document = dynamic_cast<kestopro::KsDocument*>(h.app.OpenDocument(&tween));
    ASSERT_TRUE(document && document->GetSketchDoc());
    h.Settle();
    CSketchDoc* doc = document->GetSketchDoc();
    CSketchView* view = h.app.GetActiveSketchView();
    ASSERT_TRUE(view && view->GetDocument() == doc);
    view->SetActiveFrame(4);
    ASSERT_EQ(view->ActiveFrame(), 4) << "the example has five frames or more";

    tarvel::model::TemplateSaveIlskDialogModel model(doc);
    model.templateName = CString(u"Walk");
    model.category = CString(u"Motion");
    ASSERT_TRUE(model.ValidateAndApply());
    const fs::path saved = fs::u8path(doc->GetTemplateFilename().ToUtf8());
    EXPECT_EQ(saved.filename(), doc->IsFolderFormat() ? "Walk.xks" : "Walk.ksa");
    EXPECT_TRUE(fs::exists(saved));
    EXPECT_EQ(doc->GetTemplatePreviewFrame(), 4u);

    ASSERT_TRUE(h.app.CloseAllOpenDocuments(false));
    h.Settle();

    tarvel::TemplatePreview preview;
    ASSERT_TRUE(preview.PreviewFromDisk(CString::FromUtf8(saved.string())));
    ASSERT_TRUE(preview.GetPreviewedDocument());
    EXPECT_EQ(preview.GetPreviewedDocument()->GetTemplatePreviewFrame(), 4u);
    EXPECT_EQ(preview.GetActiveFrame(), 4);
    preview.Destroy();
}

} // namespace templateswindow
} // namespace
