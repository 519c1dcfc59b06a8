// The sample plug-in end to end: loaded from the user's Importers folder,
// it builds a layer, a keyframe label, a library symbol and a rectangle
// through the modules only, as one undoable import.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "ImportExport/ExternalImportManager.h"
#include "ImportExport/tests/ImportTestSupport.h"
#include "Library/LibraryItem.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "DrawingTools/Tool.h"
#include "Utility/ConfigurationFolders.h"
#include "Utility/FileOperations.h"
#include "Utility/MasterHandlers.h"
#include "nubraui/dialogs/FileDialogs.h"
#include "services/importersdk/tests/SdkFixture.h"

void InstallPlugInStageViewAccess();

namespace {

namespace fs = std::filesystem;

constexpr const char* kFolderKey = "$$$/private/IDS_IMPORTERS_DIRECTORY=Importers";
constexpr const char* kBoxText = "layer Boxes\nrect 0 0 200 100 #FF0000\nsymbol Parts/Box\nlabel start\nscript stop();\n";

class BoxPlugIn : public ::testing::Test {
protected:
    void SetUp() override
    {
        CExternalImportManager::DeleteInstance();
        const fs::path folder(
            SketchUtilities::GetConfigurationPath(kFolderKey, true, SketchUtilities::kLocalData).ToUtf8());
        fs::copy_file(KESTO_BOX_IMPORTER, folder / "Box-Importer.so", fs::copy_options::overwrite_existing);
        InstallPlugInStageViewAccess();
        SetActiveSketchView(&doc.s.view);
    }
    void TearDown() override
    {
        SetActiveSketchView(nullptr);
        CExternalImportManager::DeleteInstance();
    }
    // File > Import to Stage with the file chosen in the dialog.
    bool ImportToStage(const CString& file)
    {
        const auto previous = nubraui::dialogs::SetFileDialogBackend(
            [&](nubraui::dialogs::FileDialogKind, const nubraui::dialogs::FileDialogRequest&) {
                nubraui::dialogs::FileDialogResult result;
                result.chosen = true;
                result.paths.push_back(file.Str());
                return result;
            });
        const bool imported = doc.s.view.FileImportProc(false, false);
        nubraui::dialogs::SetFileDialogBackend(previous);
        return imported;
    }
    CPicLayer* LayerNamed(const char16_t* name)
    {
        for (CPicObj* obj = doc.s.d.content->GetFirstChild(); obj; obj = obj->GetNext())
            if (auto* layer = dynamic_cast<CPicLayer*>(obj); layer && layer->GetName() == CString(name))
                return layer;
        return nullptr;
    }

    sdktest::SdkDocument doc;
};

TEST_F(BoxPlugIn, ImportToStageBuildsThroughTheModulesAsOneUndoStep)
{
    const CString file = importtest::WriteScratchFile("box.kbx", std::vector<uint8_t>(kBoxText, kBoxText + std::strlen(kBoxText)));
    ASSERT_TRUE(ImportToStage(file));
    CPicLayer* boxes = LayerNamed(u"Boxes");
    ASSERT_NE(boxes, nullptr);
    CPicFrame* key = boxes->FindFrame(0);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->GetLabel().ToUtf8(), "start");
    EXPECT_EQ(key->Actions().GetActionText().ToUtf8(), "stop();");
    auto* rect = dynamic_cast<CPicShape*>(key->GetFirstChild());
    ASSERT_NE(rect, nullptr);
    EXPECT_NE(doc.s.d.doc.LibraryGetHandle(CString(u"Box"), 2, nullptr), nullptr);
    EXPECT_NE(doc.s.d.doc.LibraryGetHandle(CString(u"Parts"), 1, nullptr), nullptr);
    EXPECT_EQ(doc.UndoText(), "on Undo Import");
    doc.s.view.HandleEditUndo();
    EXPECT_EQ(LayerNamed(u"Boxes"), nullptr);
    EXPECT_EQ(doc.s.d.doc.LibraryGetHandle(CString(u"Box"), 2, nullptr), nullptr);
    EXPECT_EQ(doc.s.d.doc.LibraryGetHandle(CString(u"Parts"), 1, nullptr), nullptr);
}

TEST_F(BoxPlugIn, AFileThatDoesNotReadIsAFailedImport)
{
    const char text[] = "layer Boxes\nrect 0 0 two 100 #FF0000\n";
    const CString file = importtest::WriteScratchFile("bad.kbx", std::vector<uint8_t>(text, text + sizeof text - 1));
    importtest::AlertLog alerts;
    EXPECT_FALSE(ImportToStage(file));
    EXPECT_FALSE(alerts.alerts.empty());
}

} // namespace
