// The classic text sections in the real main window, offscreen: a static
// text of the Text example selected shows the header, Character, Paragraph
// and Options (grabbed); Dynamic Text, the name "score", size 24, centre
// alignment, DejaVu Sans, red and Embed... with the numerals checked in the
// font embedding dialog are one step each, each undone and redone; saved
// as a document folder and as a binary document, both reopen with all kept.
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QThread>
#include <QWidget>

#include <gtest/gtest.h>

#include "FontManagement/FontManagerBase.h"
#include "ObjectStore/TextStyle.h"
#include "ui/UI_TarvelControls_Kesto/FontPreviewPopup.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "AppFramework/SketchDocHistory.h"
#include "SketchView/SketchView.h"
#include "DrawingTools/ToolManager.h"
#include "History/TransactionDescriptor.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/TextStyle.h"
#include "Preferences/KSPreferences.h"
#include "TarvelPanels/TarvelPIPanel.h"
#include "TarvelPanels/TarvelPIText.h"
#include "TarvelPanels/tests/PIPanelTestWindow.h"
#include "kestopro/workspace/TarvelSketchView.h"
#include "ksadocmodel/messaging/src/Messages.h"
#include "ColorManagement/TarvelColorDef.h"
#include "nubraui/controls/Dialog.h"
#include "nubraui/dialogs/FileDialogs.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/FontElem.h"
#include "revozodod/UTF.h"
#include "AppFramework/SketchDocModel.h"
#include "ui/UI_TarvelControls_Kesto/KestoListBox.h"
#include "ui/UI_TarvelControls_Kesto/KestoSwatch.h"
#include "shell/App.h"
#include "AppDocuments/KsDocument.h"
#include "AppResources/ResourceManager.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"
#include "ui/UI_TarvelControls_Kesto/Fields.h"
#include "ui/UI_TarvelControls_Kesto/FontPreviewPopup.h"
#include "ui/UI_TarvelControls_Kesto/HotTextNumber.h"
#include "ui/UI_TarvelControls_Kesto/Popups.h"
#include "ui/documenttabs/SketchViewPanel.h"
#include "ui/documenttabs/tests/MainWindowHarness.h"
#include "shell/tests/ShellTestSupport.h"

namespace {

namespace fs = std::filesystem;

// The first static text of the view's frames.
CPicText* TxUiFirstStaticText(CSketchView* view)
{
    // The iterator takes the frames on visible layers, and each frame's children are followed
    // through GetNext. Children of a group are not entered, so a text nested in one is passed
    // over. The type test keeps out dynamic texts, whose type is 1 here; null means no static text
    // was found.
    CViewParentIter frames(view, CViewParentIter::kVisibleLayers);
    while (CPicShape* frame = frames.NextFrame())
        for (CPicObj* o = frame->GetFirstChild(); o; o = o->GetNext())
            if (o->IsPicText())
                if (auto* text = dynamic_cast<CPicText*>(o); text && text->GetTextType() == 0)
                    return text;
    return nullptr;
}

// The named dynamic text of the view's frames.
CPicText* TxUiNamedText(CSketchView* view, const char16_t* name)
{
    // Same walk as for the static text, but the type is not checked, so a text counts by its name
    // alone. That lets the reopened documents be searched without the old pointer, which belonged
    // to a closed document.
    CViewParentIter frames(view, CViewParentIter::kVisibleLayers);
    while (CPicShape* frame = frames.NextFrame())
        for (CPicObj* o = frame->GetFirstChild(); o; o = o->GetNext())
            if (auto* text = o->IsPicText() ? dynamic_cast<CPicText*>(o) : nullptr) {
                CString own;
                // The name is compared whole and by case, so "Score" or "score2" would not answer
                // to "score".
                text->GetPIInstanceName(own);
                if (own.Str() == name)
                    return text;
            }
    return nullptr;
}

// What the test compares before the edits, after them, after undo, after redo and after reopening.
// type is 0 for static and 1 for dynamic text, size is in twentieths of a point, and alignment is
// the style's own code, where 2 is centred.
struct TxUiState {
    int type;
    int size;
    int alignment;
    uint32_t rgb;
};

TxUiState TxUiStateOf(CPicText* text)
{
    // Reads the style from the text object rather than from the panel's fields, so a field that
    // shows a value without applying it is caught. The mask drops the alpha byte: 0xFFFF0000
    // becomes 0xFF0000.
    CTextStyle style;
    text->GetStyle(&style, false);
    return {text->GetTextType(), style.size, style.alignment, style.color.all & 0xFFFFFFu};
}

// The embedding ranges of the document's font items, "name:ranges" each.
std::vector<std::string> TxUiFontItems(CSketchDoc* doc)
{
    // Items in the trash are left out, so after the embedding is undone the list can be empty even
    // if the model still holds the item. The order is the model's own, which the later comparisons
    // of whole lists rely on.
    std::vector<std::string> items;
    for (CFontElem* item = ModelOf(doc)->GetFirstFont(); item; item = item->GetNextFont())
        if (!CDocumentModel::IsInTrash(item)) {
            CString name;
            item->GetNameForLibrary(name);
            items.push_back(name.ToUtf8() + ":" + item->GetEmbedRanges().ToUtf8());
        }
    return items;
}

} // namespace

// One text is taken through seven edits, all undone, all redone, then saved twice and reopened.
// The parts depend on each other: each undo count, expected value and saved file rests on the
// edits before it, so a new edit must be added to kSteps and to the checks of all later stages.
TEST(PITextUi, TypeNameSizeAndAlignmentAreOneStepEachAndSurviveBothFormats)
{
    ::setenv("KESTO_RESOURCES_DIR", kestopro::ResourceManager::FindResourceFolder().c_str(), 1);
    // Classes added earlier in the same process are dropped first, so the registration below
    // starts from an empty list.
    tarvel::PropertyInspector::ClearAddedClasses();
    using kestoprocore::KSPreferences;
    // Written before the panel is shown, so its three text sections start from these stored values
    // and not from whatever an earlier run left in the profile.
    for (const char16_t* key : {u"InspectorSectionpiTextFont", u"InspectorSectionpiTextFormat",
                                u"InspectorSectionpiTextLinkage"})
        KSPreferences::WriteProfileInt(u"PropertyInspector", key, 1);
    // The case's own folder, so runs side by side keep apart.
    const fs::path scratch = kestotest::ScratchFolder("text_ui_scratch");
    // The test saves over the document it opens, so it works on a copy and the example folder
    // stays as it was.
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Text", scratch / "Text", fs::copy_options::recursive);
    const fs::path copy = scratch / "Text" / "Text.xks";

    kestotest::MainWindowHarness h("kesto_TarvelPanels_text_ui_tests");
    tarvel::RegisterPropertiesPanel();
    {
        h.Show(QSize(1400, 1100));
        auto settle = [&] { h.Settle(); };
        // Polls for at most 100 rounds of 10 ms plus the settling time. Running out of rounds is
        // not reported here, so a caller has to check the condition again afterwards, as the
        // assertion on the selection type does.
        auto settleUntil = [&](const std::function<bool()>& done) {
            for (int i = 0; i < 100 && !done(); ++i) {
                QThread::msleep(10);
                settle();
            }
        };
        // Matches the start of the item's text, so whatever follows "Undo", "Redo" or "Save As" in
        // the menu plays no part.
        auto menuItem = [&](const QString& menu, const QString& prefix) {
            return h.FindMenuItem(menu, [&](QAction* a) { return a->text().startsWith(prefix); });
        };
        std::shared_ptr<tarvel::PIPanel> panel = pitest::ShowPropertiesPanel(h);
        ASSERT_TRUE(panel);
        kestopro::BaseDocument* document = h.Open(copy);
        ASSERT_TRUE(document);
        CKestoToolManager::GetInstance()->DoSetTool(CKestoToolManager::GetInstance()->Gesture());
        SketchViewPanel* stage = h.ActiveStage();
        ASSERT_TRUE(stage);
        TarvelSketchView* sketch = stage->GetSketchView();
        CSketchDoc* doc = sketch->GetDocument();
        CPicText* text = TxUiFirstStaticText(sketch);
        ASSERT_TRUE(text);
        text->Select(true, false);
        // The text was selected directly on the object, without a click on the stage, so the
        // message that the selection changed is sent by hand for the page shown.
        ksadocmodel::messaging::GetSelectionDirtyMessageBroadcaster().BroadcastMessage({sketch->GetPage()});
        settle();
        tarvel::PropertyInspector* inspector = panel->GetInspector();
        ASSERT_NE(inspector, nullptr);
        settleUntil([&] { return inspector->GetSelectionType() == tarvel::kSelectionTypeText; });
        ASSERT_EQ(inspector->GetSelectionType(), tarvel::kSelectionTypeText);

        // The inspector hands out sections by type number as their base class. A section of
        // another class turns into null in the cast and is caught by the joint assertion below,
        // before a member is used.
        auto header = std::dynamic_pointer_cast<tarvel::PITextHeaderSection>(
            inspector->AcquireInspectorSection(tarvel::PITextHeaderSection::kSectionType));
        auto font = std::dynamic_pointer_cast<tarvel::PITextFontSection>(
            inspector->AcquireInspectorSection(tarvel::PITextFontSection::kSectionType));
        auto format = std::dynamic_pointer_cast<tarvel::PITextFormatSection>(
            inspector->AcquireInspectorSection(tarvel::PITextFormatSection::kSectionType));
        auto linkage = std::dynamic_pointer_cast<tarvel::PITextLinkageSection>(
            inspector->AcquireInspectorSection(tarvel::PITextLinkageSection::kSectionType));
        ASSERT_TRUE(header && font && format && linkage);
        for (tarvel::PISection* s : {static_cast<tarvel::PISection*>(header.get()),
                                     static_cast<tarvel::PISection*>(font.get()),
                                     static_cast<tarvel::PISection*>(format.get()),
                                     static_cast<tarvel::PISection*>(linkage.get())}) {
            EXPECT_TRUE(s->IsInserted()) << s->GetSectionType();
        }
        // These members are filled from the section's layout; checking them here turns a missing
        // control into a failed assertion instead of a crash further down.
        ASSERT_TRUE(header->typePopup && header->nameField && font->sizeField && font->familyPopup);
        EXPECT_EQ(header->typePopup->GetValue(), 0) << "Static Text";
        EXPECT_FALSE(font->familyPopup->GetValueString().empty());
        // The state before the first edit, which the seven undos must bring back.
        const TxUiState plain = TxUiStateOf(text);
        // The field shows points and the style holds twentieths, so a style size of 240 must read
        // 12.
        EXPECT_DOUBLE_EQ(font->sizeField->GetNumber(), plain.size / 20.0);

        QWidget* view = h.panels->GetPresenter().ViewOf(panel->GetHostWidget());
        ASSERT_TRUE(view);
        ASSERT_TRUE(pitest::GiveDockRoom(h, view));
        // Settles, repaints and settles again before grabbing, so the picture shows the panel
        // after pending updates. It is written to the output folder for viewing; the test itself
        // looks at its width alone.
        auto grab = [&](const char* file) {
            settle();
            view->repaint();
            settle();
            QImage image = view->grab().toImage().convertToFormat(QImage::Format_ARGB32);
            image.save(QString::fromStdString((fs::path(KESTO_TEST_OUTPUT_DIR) / file).string()));
            return image;
        };
        EXPECT_GT(grab("text_static.png").width(), 0);

        // Returns the undo descriptions, oldest first: the entry at the index "before" is the
        // first edit made by this test, and the last entry is what the next Undo takes back.
        const auto steps = [&] {
            std::vector<TransactionDescriptor> undo, redo;
            int32_t out = 0;
            HistoryOf(*doc).GetUndoDescriptors(undo, redo, out);
            return undo;
        };
        // Taken after selecting and grabbing, so steps that opening or selecting might have made
        // are not counted as edits.
        const size_t before = steps().size();

        // Dynamic Text, the name, 24 points, centred.
        header->typePopup->UI_UserChose(1);
        // Checked before settling as well as after it: the name field has to appear during the
        // choice itself, not with a later refresh.
        EXPECT_TRUE(header->nameField->IsVisible()) << "a dynamic text carries a name, shown at once";
        settle();
        ASSERT_EQ(text->GetTextType(), 1);
        EXPECT_TRUE(header->nameField->IsVisible()) << "a dynamic text carries a name";
        header->nameField->SetText(u"score");
        // Filling the field does not go through typing, so the controller's handler for an edited
        // name is called directly to make the change.
        static_cast<tarvel::PITextHeaderController*>(header->GetController())->InstanceNameEditChanged();
        settle();
        font->sizeField->StartTyping(u"24");
        // Typing changes just the field; the commit applies it. 24 points become 480 in the style.
        ASSERT_TRUE(font->sizeField->CommitTyping());
        settle();
        // The index of the button is not the alignment code: button 1 is the centred one, and the
        // style then holds 2.
        ASSERT_TRUE(format->alignButtons[1]);
        format->alignButtons[1]->Click();
        settle();
        // DejaVu Sans picked from the family menu, as its list reports a pick.
        ASSERT_TRUE(font->familyPopup);
        const int dejavu = font->familyPopup->FindStringExact(u"DejaVu Sans");
        // The family has to be installed on the machine running the test; without it the search
        // gives a negative index and the test stops here.
        ASSERT_GE(dejavu, 0);
        font->familyPopup->SetValue(dejavu);
        font->familyPopup->SendValueChanged();
        settle();
        // Takes the style at the first character and asks the font manager for the family name its
        // menu would show, so the comparison does not depend on how the style stores the font.
        const auto familyOf = [](CPicText* t) {
            CTextStyle style;
            t->GetStyleFromPos(&style, 0);
            CString family, face;
            FontaroFontManagerBase::GetInstance()->GetMenuNamesFromStyle(&style, family, face);
            return family.ToUtf8();
        };
        EXPECT_EQ(familyOf(text), "DejaVu Sans");
        // Red from the colour swatch, as its popup commits a colour.
        ASSERT_TRUE(font->colorSwatch);
        font->colorSwatch->SetColor(TarvelColorDef(nubraui::drawbot::ColorRGBA{1.0f, 0.0f, 0.0f, 1.0f}, false));
        font->colorSwatch->SendChangedMessage();
        settle();
        // Embed...: the font embedding dialog opens on the text's font; the
        // numerals' row clicked, then OK.
        ASSERT_TRUE(font->embedButton);
        int dialogs = 0;
        std::string shownFont;
        // The dialog is modal, so its driver must be in place before the button is clicked. The
        // driver writes to local variables by reference, which is one reason to put the previous
        // one back right after the click.
        auto previousDriver = nubraui::controls::UI_Dialog::SetScriptedModalDriver(
            [&](nubraui::controls::UI_Dialog& window) {
                ++dialogs;
                auto* fontField =
                    dynamic_cast<tarvel::KestoPreviewPopup*>(nubraui::controls::FindViewByID(window, "UI_COMBO_FAMILY"));
                auto* ranges =
                    dynamic_cast<tarvel::UI_KestoListBox*>(nubraui::controls::FindViewByID(window, "UI_INCLUDE_RANGES"));
                auto* ok = dynamic_cast<nubraui::controls::UI_TextButton*>(nubraui::controls::FindViewByID(window, "UI_OK"));
                // With a control missing the dialog is cancelled, so the test is not left inside
                // it. shownFont then stays empty, and the check on the font name fails.
                if (!fontField || !ranges || !ok) {
                    window.RequestCancel();
                    return;
                }
                shownFont = revozodod::utility::UTF16to8(fontField->GetValueString());
                for (size_t i = 0; i < ranges->GetItemCount(); ++i) {
                    if (ranges->GetItem(i)->GetLabelText().rfind(u"Numerals", 0) != 0)
                        continue;
                    const nubraui::controls::RectF row = ranges->GetItemRect(i);
                    // Item rectangles are in list coordinates, so the scroll position is taken off
                    // and half the height added. A row at 200 with height 20, in a list scrolled
                    // by 150, is clicked at 60.
                    const float y = row.y - ranges->GetScrollPosition() + row.height / 2;
                    // A click is a press followed by a release at the same point; both are needed
                    // to take the row.
                    for (int action : {nubraui::ui::MouseEvent::kPress, nubraui::ui::MouseEvent::kRelease})
                        ranges->UI_DoMouseEvent(ranges, nubraui::ui::MouseEvent(action, 1, 1, {80, y}, 0));
                }
                ok->Click();
            });
        font->embedButton->Click();
        settle();
        nubraui::controls::UI_Dialog::SetScriptedModalDriver(previousDriver);
        // Exactly one dialog: none would mean the button did nothing, two that the embedding was
        // asked for again.
        EXPECT_EQ(dialogs, 1);
        EXPECT_NE(shownFont.find("DejaVu"), std::string::npos) << shownFont;
        const std::vector<std::string> embedded = TxUiFontItems(doc);
        ASSERT_EQ(embedded.size(), 1u);
        EXPECT_EQ(embedded[0], "Font 1:3") << "the numerals' range";
        const TxUiState edited = TxUiStateOf(text);
        EXPECT_EQ(edited.type, 1);
        EXPECT_EQ(edited.size, 480);
        EXPECT_EQ(edited.alignment, 2);
        EXPECT_EQ(edited.rgb, 0xFF0000u);
        CString name;
        text->GetPIInstanceName(name);
        EXPECT_EQ(name.Str(), u"score");
        EXPECT_TRUE(format->alignButtons[1]->IsDown());
        EXPECT_GT(grab("text_dynamic.png").width(), 0);

        const std::vector<TransactionDescriptor> made = steps();
        // The type, the name, the size, the alignment, the family, the colour and the embedding. A
        // drop to six would mean two edits were merged, a rise that one edit left more than one
        // step.
        constexpr int kSteps = 7;
        std::string kinds;
        // Shown with the failure, so a wrong count can be traced to the kind of edit that is extra
        // or absent.
        for (size_t i = before; i < made.size(); ++i)
            kinds += std::to_string(made[i].GetEditType()) + " ";
        ASSERT_EQ(made.size(), before + kSteps) << kinds;
        EXPECT_EQ(made[before].GetEditType(), tarvel::PITextModel::kEditTextProperty);
        EXPECT_EQ(made[before + 1].GetEditType(), tarvel::PITextModel::kEditInstanceName);
        EXPECT_EQ(made[before + 2].GetEditType(), tarvel::PITextModel::kEditFontSize);

        // Each undone in turn (the font item goes first), then all redone.
        for (int i = 0; i < kSteps; ++i) {
            menuItem(QStringLiteral("Edit"), QStringLiteral("Undo"))->trigger();
            settle();
            // The embedding was the last edit, so the first undo must remove the font item while
            // the style edits are still in place.
            if (i == 0) {
                EXPECT_TRUE(TxUiFontItems(doc).empty()) << "the embedding undone";
            }
        }
        EXPECT_NE(familyOf(text), "DejaVu Sans");
        const TxUiState undone = TxUiStateOf(text);
        EXPECT_EQ(undone.type, plain.type);
        EXPECT_EQ(undone.size, plain.size);
        EXPECT_EQ(undone.alignment, plain.alignment);
        EXPECT_EQ(undone.rgb, plain.rgb);
        // As many redos as undos, oldest edit first, so the text must arrive at the same state as
        // after the edits themselves.
        for (int i = 0; i < kSteps; ++i) {
            menuItem(QStringLiteral("Edit"), QStringLiteral("Redo"))->trigger();
            settle();
        }
        EXPECT_EQ(familyOf(text), "DejaVu Sans");
        const TxUiState redone = TxUiStateOf(text);
        EXPECT_EQ(redone.type, 1);
        EXPECT_EQ(redone.size, 480);
        EXPECT_EQ(redone.alignment, 2);
        EXPECT_EQ(redone.rgb, 0xFF0000u);
        EXPECT_EQ(TxUiFontItems(doc), embedded);

        // Saved as a folder, then as a binary document; both reopened.
        ASSERT_TRUE(document->Save());
        const fs::path binary = scratch / "TextFields.ksa";
        // Answers the file dialog without showing it: the path is chosen and the first filter
        // taken. The earlier backend is put back once Save As has run, since this one refers to a
        // local path.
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
        // Closed before reopening, so the values read below come from the saved files and not from
        // the document still in memory.
        ASSERT_TRUE(h.app.CloseSpecificDocument(h.app.GetActiveDocument(), true));
        settle();
        for (const fs::path& saved : {copy, binary}) {
            SCOPED_TRACE(saved.string());
            ASSERT_TRUE(h.Open(saved));
            settle();
            SketchViewPanel* again = h.ActiveStage();
            ASSERT_TRUE(again);
            // Finding the text by "score" also proves that the instance name was saved.
            CPicText* read = TxUiNamedText(again->GetSketchView(), u"score");
            ASSERT_TRUE(read);
            const TxUiState kept = TxUiStateOf(read);
            EXPECT_EQ(familyOf(read), "DejaVu Sans");
            EXPECT_EQ(kept.type, 1);
            EXPECT_EQ(kept.size, 480);
            EXPECT_EQ(kept.alignment, 2);
            EXPECT_EQ(kept.rgb, 0xFF0000u);
            EXPECT_EQ(TxUiFontItems(again->GetSketchView()->GetDocument()), embedded);
            // Each reopened document is closed before the next is opened, so the active stage
            // belongs to the file under test.
            ASSERT_TRUE(h.app.CloseSpecificDocument(h.app.GetActiveDocument(), true));
            settle();
        }
    }
}
