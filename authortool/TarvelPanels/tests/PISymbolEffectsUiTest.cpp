// The colour effect, display and 3D sections in the real main window,
// offscreen: the Welcome rectangle converted to a movie clip shows the three
// sections (grabbed); Tint 50 % red, Multiply and Z 100 are one step each,
// each undone and redone; saved as a document folder and as a binary
// document, both reopen with the same colour transform, blend mode and 3D
// position.
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QThread>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "AppFramework/SketchDocHistory.h"
#include "SketchView/SketchView.h"
#include "DrawingTools/BuiltinTools.h"
#include "DrawingTools/ToolManager.h"
#include "History/TransactionDescriptor.h"
#include "Library/LibraryItem.h"
#include "ObjectStore/GraphicEffectInstance.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicSymbol.h"
#include "Preferences/KSPreferences.h"
#include "TarvelPanels/TarvelPIPanel.h"
#include "TarvelPanels/TarvelPISymbolEffects.h"
#include "TarvelPanels/tests/PIPanelTestWindow.h"
#include "kestopro/workspace/TarvelSketchView.h"
#include "nubraui/dialogs/FileDialogs.h"
#include "shell/App.h"
#include "AppDocuments/KsDocument.h"
#include "AppResources/ResourceManager.h"
#include "shell/WelcomeExample.h"
#include "ui/UI_TarvelControls_Kesto/HotTextNumber.h"
#include "ui/UI_TarvelControls_Kesto/KestoSwatch.h"
#include "ui/UI_TarvelControls_Kesto/Popups.h"
#include "ui/documenttabs/DocumentTabs.h"
#include "ui/documenttabs/SketchViewPanel.h"
#include "ui/documenttabs/tests/MainWindowHarness.h"
#include "ui/pellow/PanelManager.h"
#include "shell/tests/ShellTestSupport.h"

namespace {

namespace fs = std::filesystem;

// Walks the frames that the iterator yields for visible layers and takes the symbol instances
// lying directly in them. Children of other objects are not searched, so an instance inside a
// group would be missed. The pointers belong to the document and must not be used after it is
// closed.
std::vector<CPicSymbol*> FxUiInstances(CSketchView* view)
{
    std::vector<CPicSymbol*> list;
    CViewParentIter frames(view, CViewParentIter::kVisibleLayers);
    while (CPicShape* frame = frames.NextFrame())
        for (CPicObj* o = frame->GetFirstChild(); o; o = o->GetNext())
            if (o->IsPicSymbol())
                list.push_back(o->GetCPicSymbolPtr());
    return list;
}

// A copy of the plain numbers the edits change. A live instance changes under its pointer with
// each undo, so before and after can only be compared through copies like this one.
struct FxUiState {
    int kind, ra, rb, gb, blend, z;
};

// Reads the colour transform, blend mode and depth into one value. In the result, ra is the red
// multiplier, where 256 means unchanged, and rb and gb are the amounts added to red and green.
FxUiState FxUiStateOf(CPicSymbol* clip)
{
    const ColorTransformExtended& e = clip->GetColorEffect();
    // Starts at zero so that z has a defined value whatever the call below writes.
    SPOINT3D p{0, 0, 0};
    clip->Get3DPosition(p);
    return {e.m_kind, e.ra, e.rb, e.gb, clip->GetBlendMode(), p.z};
}

} // namespace

// The preferences and the scratch copy are prepared first, then the window and panel are built,
// because the sections and the tint take their starting values from those preferences. The edits,
// undo, redo and both saves then run on one document, so each stage depends on the state the stage
// before it left.
TEST(PISymbolEffectsUi, TintMultiplyAndZAreOneStepEachAndSurviveBothFormats)
{
    ::setenv("KESTO_RESOURCES_DIR", kestopro::ResourceManager::FindResourceFolder().c_str(), 1);
    tarvel::PropertyInspector::ClearAddedClasses();
    using kestoprocore::KSPreferences;
    // Written before the panel exists, one key for each of the three sections the test drives.
    for (const char16_t* key : {u"InspectorSectionpiSymbolColorStyle", u"InspectorSectionpiSymbolComposition",
                                u"InspectorSectionpiSymbol3DPosition"})
        KSPreferences::WriteProfileInt(u"PropertyInspector", key, 1);
    // Tint starts from the last tint used: 50 % red.
    KSPreferences::WriteProfileInt(u"Colors", u"Tint Percent", 50);
    // The number is alpha, red, green and blue in one byte each: FF alpha and FF red with no green
    // or blue. It is larger than a signed int can hold, so the cast keeps the bits and stores
    // -65536.
    KSPreferences::WriteProfileInt(u"Colors", u"Tint Color", static_cast<int>(0xFFFF0000u));
    // The case's own folder, so runs side by side keep apart.
    const fs::path scratch = kestotest::ScratchFolder("effects_ui_scratch");
    // The test saves over the document it opens, so it works on a copy and leaves the example
    // folder as it was.
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Welcome", scratch / "Welcome", fs::copy_options::recursive);
    const fs::path copy = scratch / "Welcome" / "Welcome.xks";

    kestotest::MainWindowHarness h("kesto_TarvelPanels_effects_ui_tests");
    tarvel::RegisterPropertiesPanel();
    {
        h.Show(QSize(1400, 1100));
        auto settle = [&] { h.Settle(); };
        // Waits for a state that arrives through the event loop, for up to 100 rounds of 10 ms
        // plus the settling time. Running out of rounds is not reported here, so the caller has to
        // assert the condition afterwards.
        auto settleUntil = [&](const std::function<bool()>& done) {
            for (int i = 0; i < 100 && !done(); ++i) {
                QThread::msleep(10);
                settle();
            }
        };
        // Matches the start of the text, so an entry is still found when more words follow, such
        // as the name of the step to undo.
        auto menuItem = [&](const QString& menu, const QString& prefix) {
            return h.FindMenuItem(menu, [&](QAction* a) { return a->text().startsWith(prefix); });
        };
        std::shared_ptr<tarvel::PIPanel> panel = pitest::ShowPropertiesPanel(h);
        ASSERT_TRUE(panel);
        kestopro::BaseDocument* document = h.Open(copy);
        ASSERT_TRUE(document);
        // The click below must select the rectangle, so the tool is set explicitly and does not
        // depend on the one that was active.
        CKestoToolManager::GetInstance()->DoSetTool(CKestoToolManager::GetInstance()->Gesture());
        SketchViewPanel* stage = h.ActiveStage();
        ASSERT_TRUE(stage);
        TarvelSketchView* sketch = stage->GetSketchView();
        CSketchDoc* doc = sketch->GetDocument();
        const int* r = kestopro::kWelcomeRect;
        // Clicks the centre of the rectangle, with pixels turned into document units at 20 to the
        // pixel. Edges at 100 and 300 would give 200, which is 4000 units.
        h.ClickStage(*stage, SPOINT{(r[0] + r[2]) / 2 * 20, (r[1] + r[3]) / 2 * 20});
        tarvel::PropertyInspector* inspector = panel->GetInspector();
        ASSERT_NE(inspector, nullptr);
        CString name(u"Box");
        // Kind 2 is a movie clip. The inspector learns of the new selection later, hence the wait
        // that follows.
        ASSERT_TRUE(sketch->DoConvertToSymbol(2, name, 4, kNoParentID, false, nullptr));
        settleUntil([&] { return inspector->GetSelectionType() == tarvel::kSelectionTypeMovieClip; });
        ASSERT_EQ(inspector->GetSelectionType(), tarvel::kSelectionTypeMovieClip);

        // The inspector hands out sections by their base type. A cast to the wrong class gives
        // null, which the combined assertion after the three casts catches.
        auto colour = std::dynamic_pointer_cast<tarvel::PIColorStyleSection>(
            inspector->AcquireInspectorSection(tarvel::PIColorStyleSection::kSectionType));
        auto display = std::dynamic_pointer_cast<tarvel::PISymbolCompositionSection>(
            inspector->AcquireInspectorSection(tarvel::PISymbolCompositionSection::kSectionType));
        auto threeD = std::dynamic_pointer_cast<tarvel::PISymbol3DPositionSection>(
            inspector->AcquireInspectorSection(tarvel::PISymbol3DPositionSection::kSectionType));
        ASSERT_TRUE(colour && display && threeD);
        ASSERT_TRUE(colour->IsInserted());
        ASSERT_TRUE(display->IsInserted());
        ASSERT_TRUE(threeD->IsInserted());
        ASSERT_TRUE(colour->modePopup && display->blendPopup);
        ASSERT_TRUE(threeD->fields[tarvel::PISymbol3DPositionController::kZ]);
        // A missing icon is compared as an empty string, so it fails this check and the test goes
        // on.
        EXPECT_EQ(threeD->fovIcon ? threeD->fovIcon->GetImageBaseName() : std::string(), "FieldOfView");
        EXPECT_EQ(threeD->vanishIcon ? threeD->vanishIcon->GetImageBaseName() : std::string(), "VanishPoint");

        QWidget* view = h.panels->GetPresenter().ViewOf(panel->GetHostWidget());
        ASSERT_TRUE(view);
        ASSERT_TRUE(pitest::GiveDockRoom(h, view));
        // Events are settled before the repaint so the layout is final, and again after it so that
        // pending paints are done before the picture is taken.
        auto grab = [&](const char* file) {
            settle();
            view->repaint();
            settle();
            QImage image = view->grab().toImage().convertToFormat(QImage::Format_ARGB32);
            image.save(QString::fromStdString((fs::path(KESTO_TEST_OUTPUT_DIR) / file).string()));
            return image;
        };
        grab("effects_before.png");

        // Returns a fresh copy of the undo list, oldest step first. The call also fills the redo
        // list and a number, which are not needed here.
        const auto steps = [&] {
            std::vector<TransactionDescriptor> undo, redo;
            int32_t out = 0;
            HistoryOf(*doc).GetUndoDescriptors(undo, redo, out);
            return undo;
        };
        // Converting the rectangle has its own history, so the later checks count from this size
        // and not from zero.
        const size_t before = steps().size();
        std::vector<CPicSymbol*> clips = FxUiInstances(sketch);
        ASSERT_EQ(clips.size(), 1u);
        CPicSymbol* clip = clips[0];
        const FxUiState plain = FxUiStateOf(clip);

        // Tint (50 % red from the preferences), Multiply, Z 100.
        colour->modePopup->UI_UserChose(tarvel::PIColorStyleModel::kTint);
        settle();
        // The popup's rows are numbered differently from the stored modes: row 5 ends up as blend
        // mode 3 in the instance.
        display->blendPopup->UI_UserChose(5);
        settle();
        tarvel::UI_HotTextNumber_Kesto& z = *threeD->fields[tarvel::PISymbol3DPositionController::kZ];
        z.StartTyping(u"100");
        ASSERT_TRUE(z.CommitTyping());
        settle();
        const FxUiState edited = FxUiStateOf(clip);
        EXPECT_EQ(edited.kind, 2);
        // Half of the full multiplier 256 remains, which is 128. The other half comes from the
        // tint: 50 % of red 255 is 127.5, held as 128, while green adds 0.
        EXPECT_EQ(edited.ra, 128);
        EXPECT_EQ(edited.rb, 128);
        EXPECT_EQ(edited.gb, 0);
        EXPECT_EQ(edited.blend, 3);
        // The field shows pixels and the instance stores twentieths of a pixel, so 100 becomes
        // 2000.
        EXPECT_EQ(edited.z, 2000);
        EXPECT_TRUE(colour->sliders[tarvel::PIColorStyleController::kRowTint]->IsVisible());
        EXPECT_TRUE(colour->swatch->IsVisible());
        const nubraui::drawbot::ColorRGBA swatch = colour->swatch->GetColorDef().ToColorRGBA();
        EXPECT_FLOAT_EQ(swatch.red, 1.0f);
        EXPECT_FLOAT_EQ(swatch.green, 0.0f);
        EXPECT_EQ(display->blendPopup->GetValue(), 5);
        EXPECT_EQ(z.GetNumber(), 100);
        const QImage shot = grab("effects_sections.png");
        EXPECT_GT(shot.width(), 0);

        std::vector<TransactionDescriptor> made = steps();
        // Must hold before the three new entries are indexed below.
        ASSERT_EQ(made.size(), before + 3);
        EXPECT_EQ(made[before].GetEditType(), tarvel::PIColorStyleModel::kEditTint);
        EXPECT_EQ(made[before + 1].GetEditType(), tarvel::PICompositionModel::kEditBlendMode);
        EXPECT_EQ(made[before + 2].GetEditType(), tarvel::PI3DModel::kEdit3DTranslation);

        // Each undone, in turn, then all redone.
        for (int i = 0; i < 3; ++i) {
            menuItem(QStringLiteral("Edit"), QStringLiteral("Undo"))->trigger();
            settle();
            const FxUiState now = FxUiStateOf(clip);
            if (i == 0) {
                EXPECT_EQ(now.z, plain.z);
                EXPECT_EQ(now.blend, 3);
            } else if (i == 1) {
                EXPECT_EQ(now.blend, plain.blend);
                EXPECT_EQ(now.kind, 2);
            } else {
                EXPECT_EQ(now.kind, plain.kind);
                EXPECT_EQ(now.ra, plain.ra);
            }
        }
        for (int i = 0; i < 3; ++i) {
            menuItem(QStringLiteral("Edit"), QStringLiteral("Redo"))->trigger();
            settle();
        }
        const FxUiState redone = FxUiStateOf(clip);
        EXPECT_EQ(redone.kind, 2);
        EXPECT_EQ(redone.rb, 128);
        EXPECT_EQ(redone.blend, 3);
        EXPECT_EQ(redone.z, 2000);

        // Scrubbing the vanishing point's y shows the guide through it on the
        // stage until the scrub ends.
        {
            tarvel::UI_HotTextNumber_Kesto& vy = *threeD->fields[tarvel::PISymbol3DPositionController::kVanishY];
            vy.StartScrubbing();
            // Setting the number does not stand in for the drag message, so the controller is told
            // directly, with phase 1 for a change still in progress.
            vy.SetNumber(150);
            static_cast<tarvel::PISymbol3DPositionController*>(threeD->GetController())
                ->EditChanged(tarvel::PISymbol3DPositionController::kVanishY, {&vy, 1});
            settle();
            EXPECT_TRUE(sketch->HasVanishingPointGuide());
            // 150 pixels at 20 units each.
            EXPECT_EQ(sketch->GetVanishingPointGuide().y, 3000);
            h.Window()->repaint();
            settle();
            h.Window()->grab().toImage().save(
                QString::fromStdString((fs::path(KESTO_TEST_OUTPUT_DIR) / "effects_vanish_guide.png").string()));
            // Ending the scrub removes the guide but leaves the new point in the document, as one
            // step: a single undo returns it to 4000, or 200 pixels.
            vy.FinishScrubbing();
            settle();
            EXPECT_FALSE(sketch->HasVanishingPointGuide());
            EXPECT_EQ(doc->GetVanishingPoint().y, 3000);
            menuItem(QStringLiteral("Edit"), QStringLiteral("Undo"))->trigger();
            settle();
            EXPECT_EQ(doc->GetVanishingPoint().y, 4000);
        }

        // Saved as a folder, then as a binary document; both reopened.
        ASSERT_TRUE(document->Save());
        const fs::path binary = scratch / "Effects.ksa";
        // Answers the file dialog with the binary path, so Save As runs without anyone at the
        // screen. The former backend is put back once the action has run.
        auto previous = nubraui::dialogs::SetFileDialogBackend(
            [&](nubraui::dialogs::FileDialogKind, const nubraui::dialogs::FileDialogRequest&) {
                nubraui::dialogs::FileDialogResult result;
                result.chosen = true;
                result.paths = {binary.u16string()};
                result.filterIndex = 0;
                return result;
            });
        QAction* saveAs = menuItem(QStringLiteral("File"), QStringLiteral("Save As"));
        ASSERT_TRUE(saveAs);
        saveAs->trigger();
        settle();
        nubraui::dialogs::SetFileDialogBackend(previous);
        ASSERT_TRUE(fs::exists(binary));
        // Closed so that the loop below reads both documents from disk. From here on the earlier
        // instance pointer must not be used.
        ASSERT_TRUE(h.app.CloseSpecificDocument(h.app.GetActiveDocument(), true));
        settle();
        for (const fs::path& saved : {copy, binary}) {
            SCOPED_TRACE(saved.string());
            ASSERT_TRUE(h.Open(saved));
            settle();
            SketchViewPanel* again = h.ActiveStage();
            ASSERT_TRUE(again);
            const std::vector<CPicSymbol*> read = FxUiInstances(again->GetSketchView());
            ASSERT_EQ(read.size(), 1u);
            // The expected numbers are those checked right after the edits, so neither format may
            // round or drop any of them.
            const FxUiState kept = FxUiStateOf(read[0]);
            EXPECT_EQ(kept.kind, 2);
            EXPECT_EQ(kept.ra, 128);
            EXPECT_EQ(kept.rb, 128);
            EXPECT_EQ(kept.gb, 0);
            EXPECT_EQ(kept.blend, 3);
            EXPECT_EQ(kept.z, 2000);
            // Closed before the next round, so that the active stage there belongs to the newly
            // opened document.
            ASSERT_TRUE(h.app.CloseSpecificDocument(h.app.GetActiveDocument(), true));
            settle();
        }
    }
}
