// The sample plug-in end to end: loaded from the user's Importers folder,
// it builds a layer, a keyframe label, a library symbol and a rectangle
// through the modules only, as one undoable import.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "ImportExport/ExternalImportManager.h"
#include "ImportExport/tests/ImportTestSupport.h"
#include "Library/LibraryItem.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicBitmap.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/PicText.h"
#include "Geometry/GraphicEffect.h"
#include "DrawingTools/Tool.h"
#include "Utility/ConfigurationFolders.h"
#include "Utility/FileOperations.h"
#include "Utility/MasterHandlers.h"
#include "Utility/TraceHost.h"
#include "nubraui/dialogs/FileDialogs.h"
#include "services/importersdk/tests/SdkFixture.h"

// Declared at global scope on purpose. Inside the unnamed namespace below it would be a different
// function, private to this file, and would not link.
void InstallPlugInStageViewAccess();

namespace {

namespace fs = std::filesystem;

constexpr const char* kFolderKey = "$$$/private/IDS_IMPORTERS_DIRECTORY=Importers";
constexpr const char* kBoxText = "layer Boxes\nrect 0 0 200 100 #FF0000\nsymbol Parts/Box\nlabel start\nscript stop();\n";

// Puts the built plug-in where the program looks for the user's importers and makes the document's
// view the active one. The document is a member, so it outlives TearDown, which clears the global
// pointer to its view.
class BoxPlugIn : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The manager is dropped before the library file is replaced, so each test begins with a
        // new one instead of one left by an earlier test.
        CExternalImportManager::DeleteInstance();
        const fs::path folder(
            SketchUtilities::GetConfigurationPath(kFolderKey, true, SketchUtilities::kLocalData).ToUtf8());
        // Every test of the fixture copies the plug-in again, and without the overwrite option
        // copy_file throws when the file is already there.
        fs::copy_file(KESTO_BOX_IMPORTER, folder / "Box-Importer.so", fs::copy_options::overwrite_existing);
        InstallPlugInStageViewAccess();
        SetActiveSketchView(&doc.s.view);
    }
    void TearDown() override
    {
        // Cleared before the fixture's members are destroyed, or the global would point at a view
        // that is gone.
        SetActiveSketchView(nullptr);
        CExternalImportManager::DeleteInstance();
    }
    // File > Import to Stage with the file chosen in the dialog.
    bool ImportToStage(const CString& file) { return ImportToStage(doc.s.view, file); }
    // Static and given its view, so that tests with a document of their own can use it too. The
    // dialog is replaced by a function that answers at once with the one file. It holds the file
    // by reference, so the previous backend has to be put back before this returns.
    static bool ImportToStage(CSketchView& view, const CString& file)
    {
        const auto previous = nubraui::dialogs::SetFileDialogBackend(
            [&](nubraui::dialogs::FileDialogKind, const nubraui::dialogs::FileDialogRequest&) {
                nubraui::dialogs::FileDialogResult result;
                result.chosen = true;
                result.paths.push_back(file.Str());
                return result;
            });
        const bool imported = view.FileImportProc(false, false);
        nubraui::dialogs::SetFileDialogBackend(previous);
        return imported;
    }
    // Looks only at the direct children of the page's content, gives the first layer with the name
    // and null when there is none. Tests use the null after an undo as well.
    CPicLayer* LayerNamed(const char16_t* name)
    {
        for (CPicObj* obj = doc.s.d.content->GetFirstChild(); obj; obj = obj->GetNext())
            if (auto* layer = dynamic_cast<CPicLayer*>(obj); layer && layer->GetName() == CString(name))
                return layer;
        return nullptr;
    }

    sdktest::SdkDocument doc;
};

// The plug-in makes several module calls for this file, each of them an edit. They must end up in
// one step, so a single undo has to take back the layer and both library entries.
TEST_F(BoxPlugIn, ImportToStageBuildsThroughTheModulesAsOneUndoStep)
{
    // The file holds the text without its terminating zero.
    const CString file = importtest::WriteScratchFile("box.kbx", std::vector<uint8_t>(kBoxText, kBoxText + std::strlen(kBoxText)));
    ASSERT_TRUE(ImportToStage(file));
    CPicLayer* boxes = LayerNamed(u"Boxes");
    ASSERT_NE(boxes, nullptr);
    // The label, the script and the rectangle all go to the first frame of the new layer.
    CPicFrame* key = boxes->FindFrame(0);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->GetLabel().ToUtf8(), "start");
    EXPECT_EQ(key->Actions().GetActionText().ToUtf8(), "stop();");
    auto* rect = dynamic_cast<CPicShape*>(key->GetFirstChild());
    ASSERT_NE(rect, nullptr);
    // The path Parts/Box makes two entries: the symbol Box, looked up with 2, and the folder
    // Parts, looked up with 1.
    EXPECT_NE(doc.s.d.doc.LibraryGetHandle(CString(u"Box"), 2, nullptr), nullptr);
    EXPECT_NE(doc.s.d.doc.LibraryGetHandle(CString(u"Parts"), 1, nullptr), nullptr);
    EXPECT_EQ(doc.UndoText(), "on Undo Import");
    doc.s.view.HandleEditUndo();
    EXPECT_EQ(LayerNamed(u"Boxes"), nullptr);
    EXPECT_EQ(doc.s.d.doc.LibraryGetHandle(CString(u"Box"), 2, nullptr), nullptr);
    EXPECT_EQ(doc.s.d.doc.LibraryGetHandle(CString(u"Parts"), 1, nullptr), nullptr);
}

// What the plug-in's import leaves open: the dialogs it hands over while
// the scope lives, and the indicators made, as weak references.
struct ImportScopes : kestoprocore::ui::ProgressIndicatorFactory {
    // Holds the last strong reference to a dialog the plug-in left open, so the end of the scope
    // closes it.
    struct Scope {
        std::shared_ptr<kestoprocore::ui::ProgressIndicator> dialog;
    };
    // Weak, so that the list doesn't keep an indicator alive. An expired entry is the proof that
    // its dialog is gone.
    static inline std::vector<std::weak_ptr<kestoprocore::ui::ProgressIndicator>> made;
    // Points at the scope of the running import without owning it, and is null between imports.
    static inline Scope* current = nullptr;
    std::shared_ptr<kestoprocore::ui::ProgressIndicator> CreateProgressIndicator(const std::u16string& title,
                                                                               unsigned options) override
    {
        auto indicator = std::make_shared<kestoprocore::ui::ProgressIndicator>(title, options);
        // Only a weak reference is kept here. The caller gets the owning one.
        made.push_back(indicator);
        return indicator;
    }
    static void Install()
    {
        // The list is static and would otherwise carry indicators over from an earlier
        // installation.
        made.clear();
        kestoprocore::ui::SetProgressIndicatorFactory(std::make_unique<ImportScopes>());
        externalimport::SetPlugInImportScope([] {
            // The deleter clears the pointer before it frees the scope, so nothing that runs while
            // the dialog is released can find a scope half gone.
            auto scope = std::shared_ptr<Scope>(new Scope, [](Scope* s) {
                current = nullptr;
                delete s;
            });
            current = scope.get();
            // The cast to void shares ownership with the first pointer, so the deleter above still
            // runs when the importer lets go of its untyped copy.
            return std::static_pointer_cast<void>(scope);
        });
        // Takes over a dialog only while an import is running. With no scope it answers false, and
        // the dialog is released when the parameter goes out of life.
        importersdk::SetProgressCloserHandover([](std::shared_ptr<kestoprocore::ui::ProgressIndicator> dialog) {
            if (!current)
                return false;
            current->dialog = std::move(dialog);
            return true;
        });
    }
    static void Remove()
    {
        externalimport::SetPlugInImportScope(nullptr);
        importersdk::SetProgressCloserHandover(nullptr);
        kestoprocore::ui::SetProgressIndicatorFactory(nullptr);
    }
};

// The script never closes the progress dialog it opens, and the instance name starts with a digit.
// The import must close the first and repair the second, and still succeed as one step.
TEST_F(BoxPlugIn, TextImagesInstancesEffectsAndAProgressDialogLeftOpen)
{
    importtest::PngSpec dot;
    dot.width = 4;
    dot.height = 2;
    dot.colorType = 2;
    // Four by two pixels of three samples each, all the same light grey.
    dot.samples.assign(4 * 2 * 3, 200);
    const CString png = importtest::WriteScratchFile("dot.png", importtest::PngBytes(dot));
    const char text[] = "progress 9\nsymbol Parts/Box\ntext 10 20 Hello\nbitmap dot.png\n"
                        "instance Parts/Box 50 60 1box\nfilter dropShadowFilter distance 8\nblend multiply\n";
    // The array's size counts the terminating zero, which is left out. The picture is named
    // without a folder, and both files are written to the same scratch folder.
    const CString file = importtest::WriteScratchFile("scene.kbx", std::vector<uint8_t>(text, text + sizeof text - 1));
    struct Recorder : kestoprocore::trace::TraceHandler {
        std::u16string lines;
        void HandleAppendString(const std::u16string& more) override { lines += more; }
    } recorder;
    kestoprocore::trace::TraceHandler* previous = kestoprocore::trace::InstallMasterTraceHandler(&recorder);
    // The scope, the hand-over, the indicator factory and the trace handler are global. They are
    // all taken down before the first ASSERT, since a failing ASSERT leaves the function and the
    // trace handler would then point at a dead local.
    ImportScopes::Install();
    const bool imported = ImportToStage(file);
    ImportScopes::Remove();
    kestoprocore::trace::InstallMasterTraceHandler(previous);
    ASSERT_TRUE(imported);

    // The plug-in's dialog (and the import's own) closed with the import.
    ASSERT_FALSE(ImportScopes::made.empty());
    for (const auto& dialog : ImportScopes::made)
        EXPECT_TRUE(dialog.expired());
    CPicText* field = nullptr;
    CPicBitmap* image = nullptr;
    CPicSymbol* instance = nullptr;
    // No layer line comes in this file, so the objects land on the document's current frame. The
    // walk keeps the first of each kind, whatever their order.
    for (CPicObj* obj = doc.frame->GetFirstChild(); obj; obj = obj->GetNext()) {
        if (!field)
            field = dynamic_cast<CPicText*>(obj);
        if (!image)
            image = dynamic_cast<CPicBitmap*>(obj);
        if (!instance)
            instance = dynamic_cast<CPicSymbol*>(obj);
    }
    ASSERT_TRUE(field && image && instance);
    CString words;
    field->GetText(words, false, 0);
    EXPECT_EQ(words.ToUtf8(), "Hello");
    EXPECT_EQ(instance->GetInstanceName().ToUtf8(), "_box");
    EXPECT_NE(recorder.lines.find(u"instance name 1box repaired to _box"), std::u16string::npos);
    ASSERT_NE(instance->GetFilters(), nullptr);
    EXPECT_EQ(instance->GetFilters()->GetCount(), 1);
    // Multiply is mode 3.
    EXPECT_EQ(instance->GetBlendMode(), 3);
    MATRIX m;
    instance->GetMatrix(&m);
    // The file gives pixels and the matrix holds twips, 20 to the pixel: 50 becomes 1000 and 60
    // becomes 1200.
    EXPECT_EQ(m.tx, 1000);
    EXPECT_EQ(m.ty, 1200);
    EXPECT_EQ(doc.UndoText(), "on Undo Import");
}

// A picture path that climbs out of the folder of the imported file fails the whole import, and
// nothing is drawn.
TEST_F(BoxPlugIn, ImagesOutsideTheFilesFolderAreNotRead)
{
    const char text[] = "bitmap ../secret.png\n";
    const CString file = importtest::WriteScratchFile("up.kbx", std::vector<uint8_t>(text, text + sizeof text - 1));
    importtest::AlertLog alerts;
    EXPECT_FALSE(ImportToStage(file));
    EXPECT_EQ(doc.frame->GetFirstChild(), nullptr);
}

// A file the plug-in stops reading, at once or after it made a layer (the
// new current one) and drew on it, is a failed import that leaves the scene
// as it was, by every road: its layers, the current layer, the drawing, no
// step.
TEST_F(BoxPlugIn, AFileThatDoesNotReadIsAFailedImportThatLeavesTheSceneAsItWas)
{
    // One way of starting an import, called with a document of its own so that the roads don't
    // affect each other.
    struct Road {
        const char* name;
        std::function<bool(sdktest::SdkDocument&, const CString&)> import;
    };
    const Road roads[] = {
        {"File > Import to Stage",
         [](sdktest::SdkDocument& d, const CString& file) { return ImportToStage(d.s.view, file); }},
        {"the script's importFile",
         [](sdktest::SdkDocument& d, const CString& file) { return d.s.view.DoFileImport(file, false, false); }},
        {"the script's importFile inside a script's step",
         [](sdktest::SdkDocument& d, const CString& file) {
             // The import runs nested in a step that is already open. Its failure must take back
             // only its own edits, and the outer step, left with nothing in it, must not appear in
             // the undo list.
             TransactionBlock block(&d.s.d.scene);
             block.BeginTransaction(256, TransactionDescriptor(273));
             const bool imported = d.s.view.DoFileImport(file, false, false);
             block.EndTransaction();
             return imported;
         }},
    };
    // The word "two" stands where a number belongs. The first text stops on its first line, while
    // the second has already made a layer and a rectangle that must be taken back.
    const std::string texts[] = {"rect 0 0 two 100 #FF0000\n",
                                 "layer Boxes\nrect 0 0 200 100 #FF0000\nrect 0 0 two 100 #FF0000\n"};
    for (const std::string& text : texts)
        for (const Road& road : roads) {
            SCOPED_TRACE(std::string(road.name) + ": " + text);
            const CString file =
                importtest::WriteScratchFile("bad.kbx", std::vector<uint8_t>(text.begin(), text.end()));
            // A new document for every pair of text and road. Its view becomes the active one for
            // the import and is replaced before the document goes out of life at the end of the
            // turn.
            sdktest::SdkDocument d;
            SetActiveSketchView(&d.s.view);
            const std::string undoBefore = d.UndoText();
            importtest::AlertLog alerts;
            EXPECT_FALSE(road.import(d, file));
            EXPECT_FALSE(alerts.alerts.empty());
            int layers = 0;
            for (CPicObj* obj = d.s.d.content->GetFirstChild(); obj; obj = obj->GetNext())
                layers += dynamic_cast<CPicLayer*>(obj) != nullptr;
            // The document starts with one layer, so a count of two would mean the plug-in's layer
            // stayed.
            EXPECT_EQ(layers, 1) << "the plug-in's layer goes";
            // The layer the plug-in made had become the current one. Both the page and the view
            // keep track of the layer, so both must be back on the old one and not on a layer that
            // was removed.
            EXPECT_EQ(d.s.d.content->GetCurrentLayer(), d.layer);
            EXPECT_EQ(d.s.view.ActiveLayer(), d.layer);
            EXPECT_EQ(d.frame->GetFirstChild(), nullptr);
            EXPECT_EQ(d.UndoText(), undoBefore) << "no step of its own";
            SetActiveSketchView(&doc.s.view);
        }
}

} // namespace
