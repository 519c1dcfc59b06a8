// The Find and Replace panel in the real main window, offscreen: Edit >
// Find and Replace opens it with its controls as widgets; on the text
// fields example a text search for "Score" lists one row with the count in
// RESULT's head, the row selects its text field on the stage, Replace All
// "Points" is one undoable step and Undo brings "Score" back.
#include <QAction>
#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDockWidget>
#include <QTabWidget>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QImage>
#include <QMainWindow>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "Preferences/KSPreferences.h"
#include "Preferences/PemblyHelper.h"
#include "pembly/Pembly.h"
#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "History/TransactionDescriptor.h"
#include "ActionscriptEditor/ActionscriptFrameTab.h"
#include "ActionscriptEditor/TextDocumentView.h"
#include "FindReplace/FindReplaceManager.h"
#include "FindReplace/panel/FindReplacePanel.h"
#include "History/Undo.h"
#include "nubraui/controls/ColorSwatch.h"
#include "nubraui/controls/QtControls.h"
#include "nubraui/texteditor/QtTextEditor.h"
#include "nubraui/ui/QtSubView.h"
#include "AppDocuments/KsDocument.h"
#include "AppResources/ResourceManager.h"
#include "AppDocuments/SketchViewPanelHost.h"
#include "ui/documenttabs/tests/MainWindowHarness.h"
#include "ui/pellow/PanelFactory.h"
#include "ui/pellow/PanelManager.h"
#include "ObjectStore/PicText.h"
#include "FindReplace/FindReplaceObjects_p.h"
#include "ui/UI_TarvelControls_Kesto/FontPreviewPopup.h"
#include "ui/UI_TarvelControls_Kesto/Fields.h"
#include "AppResources/Icons.h"
#include "nubraui/controls/Controls.h"
#include "nubraui/drawbot/RasterDrawbot.h"
#include "nubraui/ui/Theme.h"
#include "revozodod/Locale.h"

namespace {

namespace fs = std::filesystem;
using kestoauth::FindReplacePanel;
using nubraui::controls::UI_ControlHost;

// The text of every row of the panel's list, location first.
std::string RowTexts(FindReplacePanel& panel)
{
    std::string out;
    const kestoauth::FindReplaceSearchResult& results = panel.GetSections().results;
    for (int row = 0; row < results.GetRowCount(); ++row)
        out += results.GetRow(row).location.ToUtf8() + " | " + results.GetRow(row).context.ToUtf8() + " | " +
               results.GetRow(row).type.ToUtf8() + "\n";
    return out;
}

// A new folder of the system's temporary folder (empty when none was made).
fs::path MakeFolder(const char* stem)
{
    std::string pattern = (fs::temp_directory_path() / (std::string(stem) + "-XXXXXX")).string();
    return ::mkdtemp(pattern.data()) ? fs::path(pattern) : fs::path();
}

// The panel shown by the panel host.
FindReplacePanel* ShowFindReplacePanel(kestotest::MainWindowHarness& h)
{
    pellowhost::PanelManager::Instance().ShowPanel(kestoauth::FindReplacePanel::kPanelID,
                                                  pellowhost::PanelManager::kShow);
    h.Settle();
    return FindReplacePanel::FindFirst();
}

// The window shown, an example opened and the panel shown over it; null
// when one of them failed.
FindReplacePanel* ShowPanelOn(kestotest::MainWindowHarness& h, const char* example)
{
    h.Show();
    if (!h.Open(fs::path(KESTO_EXAMPLES_DIR) / example / (std::string(example) + ".xks")))
        return nullptr;
    FindReplacePanel* panel = ShowFindReplacePanel(h);
    return panel && panel->GetResultTree() ? panel : nullptr;
}

// The panel's preferences as a first start has them (text search in the
// current document, OPTIONS and RESULT closed) and no code texts used yet,
// whatever an earlier test of this process left.
void FirstStartPreferences()
{
    kestoauth::FindReplaceCodeHeaderModel::m_findHistoryList.clear();
    kestoauth::FindReplaceCodeHeaderModel::m_replaceHistoryList.clear();
    using kestoprocore::KSPreferences;
    KSPreferences::WriteProfileInt(kestoauth::kFindReplacePrefSection, u"FindReplaceSearchType",
                                   kestoauth::FindReplaceManager::kSearchText);
    KSPreferences::WriteProfileInt(kestoauth::kFindReplacePrefSection, u"FindReplaceSearchContext",
                                   kestoauth::FindReplaceManager::kContextDocument);
    for (const char16_t* section : {u"frSearchContext", u"frSearchResult"})
        KSPreferences::WriteProfileInt(kestoauth::kFindReplacePrefSection, section, 0);
}

// The application ends and the toolkit's fronts and the panel class go.
void EndHarness(kestotest::MainWindowHarness& h)
{
    h.Close();
    UI_ControlHost::SetPresenter({});
    nubraui::ui::QtScrollView::SetContentShownHook({});
    kestoauth::UnregisterFindReplacePanel();
}

// The steps the document's history can undo.
size_t UndoSteps(CSketchDoc* drawing)
{
    std::vector<TransactionDescriptor> undo, redo;
    int32_t out = 0;
    drawing->GetUndoDescriptors(undo, redo, out);
    return undo.size();
}

// A click on Find All or Replace All and the end of the buttons' lock.
void FindAll(FindReplacePanel& panel)
{
    panel.ClickFindAll();
    panel.GetButtonBar()->UI_FireTimer(panel.GetButtonTimerID());
}

void ReplaceAll(FindReplacePanel& panel)
{
    panel.ClickReplaceAll();
    panel.GetButtonBar()->UI_FireTimer(panel.GetButtonTimerID());
}

// Makes the panel's palette wider and taller as a user's drag would; false
// when the palette does not answer.
bool ResizePalette(FindReplacePanel& panel, float wider, float taller)
{
    PELLOWSize least, size, preferred, most;
    PELLOWWidgetRef palette = panel.GetHostWidget();
    if (PELLOWPaletteGetMinimumSize(palette, &least) != kPellowOK || PELLOWPaletteGetSize(palette, &size) != kPellowOK ||
        PELLOWPaletteGetMaximumSize(palette, &most) != kPellowOK)
        return false;
    size.width += wider;
    size.height += taller;
    preferred = size;
    PELLOWPaletteChangeSizes(palette, least, preferred, size, most);
    return true;
}

// The combo box widgets that list exactly these items.
std::vector<QComboBox*> CombosListing(const std::vector<std::u16string>& items)
{
    std::vector<QComboBox*> out;
    for (QWidget* widget : QApplication::allWidgets()) {
        auto* combo = qobject_cast<QComboBox*>(widget);
        if (!combo || !combo->isVisible() || combo->count() != static_cast<int>(items.size()))
            continue;
        bool same = true;
        for (size_t i = 0; same && i < items.size(); ++i)
            same = combo->itemText(static_cast<int>(i)).toStdU16String() == items[i];
        if (same)
            out.push_back(combo);
    }
    return out;
}

TEST(FindReplacePanelUi, EditFindAndReplaceFindsAndReplacesTextOnTheTextFieldsExample)
{
    nubraui::controls::InstallQtControlHosts();
    kestotest::MainWindowHarness h("kesto_FindReplacePanel_ui_tests", [] { kestoauth::RegisterFindReplacePanel(); });
    {
        h.Show();
        kestopro::BaseDocument* document = h.Open(fs::path(KESTO_EXAMPLES_DIR) / "TextFields" / "TextFields.xks");
        ASSERT_TRUE(document);
        QAction* item = h.FindMenuItem(QStringLiteral("Edit"), [](QAction* a) {
            return a->text().startsWith(QStringLiteral("Find and Replace"));
        });
        ASSERT_TRUE(item);
        EXPECT_TRUE(item->isEnabled());
        item->trigger();
        h.Settle();
        FindReplacePanel* panel = FindReplacePanel::FindFirst();
        ASSERT_TRUE(panel);
        ASSERT_TRUE(panel->GetEngine());
        EXPECT_TRUE(panel->IsPanelVisible());
        EXPECT_FALSE(panel->IsDisabled()) << "a document is open";
        EXPECT_EQ(panel->GetMinSize().width, 286);
        for (const nubraui::controls::UI_View* control :
             std::initializer_list<const nubraui::controls::UI_View*>{
                 panel->GetSearchTypePopup(), panel->GetSearchContextPopup(), panel->GetFindField(),
                 panel->GetResultTree(), panel->GetFindAllButton(), panel->GetReplaceAllButton()})
            EXPECT_TRUE(UI_ControlHost::IsShownAsWidget(control));

        // Text search in the current document (whatever an earlier run left
        // in the preferences).
        panel->ChooseSearchType(kestoauth::FindReplaceManager::kSearchText);
        panel->ChooseSearchContext(kestoauth::FindReplaceManager::kContextDocument);
        EXPECT_EQ(panel->GetSearchTypePopup()->GetValue(), kestoauth::FindReplaceManager::kSearchText);
        EXPECT_EQ(panel->GetSearchContextPopup()->GetValue(), kestoauth::FindReplaceManager::kContextDocument);
        // A new panel: whole word, match case and wildcard off, both text
        // sources on; colours in text, strokes and fills; the text options
        // are the ones shown.
        EXPECT_EQ(panel->GetShownOptions(), kestoauth::FindReplaceSectionContainer::kTextOptions);
        for (int option = 0; option < 5; ++option)
            EXPECT_EQ(panel->GetTextOption(option)->GetValue(), option < 3 ? 0 : 1) << option;
        for (int option = 0; option < 3; ++option) {
            EXPECT_EQ(panel->GetColorOption(option)->GetValue(), 1) << option;
            EXPECT_EQ(panel->GetCodeOption(option)->GetValue(), 0) << option;
        }
        // The options show while OPTIONS is open.
        panel->OpenSection(kestoauth::FindReplaceSectionContainer::kSearchContext, true);
        EXPECT_TRUE(panel->GetTextOption(0)->IsVisibleInTree());
        EXPECT_FALSE(panel->GetCodeOption(0)->IsVisibleInTree());

        // Match case keeps "score" from matching "Score". The search is
        // logged as a usage event.
        panel->GetFindField()->UI_UserEditedText(u"score");
        panel->GetTextOption(1)->Toggle();
        EXPECT_TRUE(panel->GetSections().textOptions.m_matchCase);
        std::vector<std::string> events;
        PemblyLogSession session{1, &events,
                                 [](void* context, const char*, const char*, const char* name) {
                                     static_cast<std::vector<std::string>*>(context)->push_back(name);
                                     return 0;
                                 },
                                 nullptr, nullptr};
        PemblyHelper::UseLogSession(&session);
        FindAll(*panel);
        PemblyHelper::UseLogSession(nullptr);
        EXPECT_NE(std::find(events.begin(), events.end(), "Find and Replace  Find All Called"), events.end());
        EXPECT_EQ(panel->GetSections().results.GetRowCount(), 0) << RowTexts(*panel);
        // The colour search shows its options; back to text, the text
        // options are as they were left.
        panel->ChooseSearchType(kestoauth::FindReplaceManager::kSearchColor);
        EXPECT_EQ(panel->GetShownOptions(), kestoauth::FindReplaceSectionContainer::kColorOptions);
        EXPECT_TRUE(panel->GetColorOption(0)->IsVisibleInTree());
        EXPECT_FALSE(panel->GetTextOption(0)->IsVisibleInTree());
        panel->ChooseSearchType(kestoauth::FindReplaceManager::kSearchText);
        EXPECT_EQ(panel->GetTextOption(1)->GetValue(), 1);
        panel->GetTextOption(1)->Toggle();
        EXPECT_FALSE(panel->GetSections().textOptions.m_matchCase);
        // The colour header: both swatches red, red to the engine; a colour
        // chosen goes to the engine as its 32-bit word.
        panel->ChooseSearchType(kestoauth::FindReplaceManager::kSearchColor);
        ASSERT_TRUE(panel->GetColorFindSwatch());
        EXPECT_TRUE(panel->GetColorFindSwatch()->IsVisibleInTree());
        EXPECT_FALSE(panel->GetFindField()->IsVisibleInTree());
        EXPECT_TRUE(panel->GetColorFindSwatch()->UI_HasKeyboardFocus());
        EXPECT_EQ(panel->GetSections().colorHeader.m_findColor.all, 0xFFFF0000u);
        EXPECT_EQ(panel->GetSections().colorHeader.m_replaceColor.all, 0xFFFF0000u);
        for (const auto* swatch : {panel->GetColorFindSwatch(), panel->GetColorReplaceSwatch()}) {
            EXPECT_EQ(swatch->GetColor().red, 1.0f);
            EXPECT_EQ(swatch->GetColor().green, 0.0f);
            EXPECT_EQ(swatch->GetColor().blue, 0.0f);
        }
        panel->GetColorReplaceSwatch()->SetColor({0.0f, 0.0f, 1.0f, 1.0f});
        panel->GetColorReplaceSwatch()->SendChangedMessage();
        EXPECT_EQ(panel->GetSections().colorHeader.m_replaceColor.all, 0xFF0000FFu);
        EXPECT_EQ(panel->GetSections().colorHeader.m_findColor.all, 0xFFFF0000u);
        panel->ChooseSearchType(kestoauth::FindReplaceManager::kSearchText);

        // A code option clicked on and off again changes the options twice.
        // (A stamp, the processor time, overwrites -1.)
        std::int64_t& stamp = panel->GetSections().codeOptions.m_changeStamp;
        stamp = -1;
        panel->GetCodeOption(0)->Toggle();
        EXPECT_NE(stamp, -1);
        stamp = -1;
        panel->GetCodeOption(0)->Toggle();
        EXPECT_NE(stamp, -1);
        EXPECT_FALSE(panel->GetSections().codeOptions.m_wholeWord);

        panel->GetFindField()->UI_UserEditedText(u"Score");
        FindAll(*panel);
        h.Settle();
        ASSERT_EQ(panel->GetSections().results.GetRowCount(), 1) << RowTexts(*panel);
        EXPECT_EQ(panel->GetResultTree()->CountRows(false), 1u);
        EXPECT_EQ(CString(panel->GetResultTree()->GetRow(0)->GetCellText(1)),
                  panel->GetSections().results.GetRow(0).context);
        EXPECT_EQ(CString(panel->GetResultInfo()->GetText()), CString(u"Found 1 items."));
        EXPECT_EQ(panel->GetResultTree()->GetSelectedRows().size(), 1u) << "the first row is selected";
        // The row is laid out: its cells have their columns' widths.
        for (uint32_t column : {1u, 2u})
            EXPECT_EQ(panel->GetResultTree()->GetRow(0)->GetCellRect(column).width,
                      panel->GetResultTree()->GetColumnWidth(column));

        // The button lock: every button off while the engine runs and until
        // the bar's timer, which gives back the states from before the click
        // (a timer of another id does not); a second click meanwhile runs
        // nothing.
        {
            kestoauth::FindReplaceButtonBar& model = panel->GetSections().buttons;
            model = {};
            model.find = model.replace = model.replaceAll = false;
            panel->ShowModels();
            const auto states = [panel] {
                return std::vector<bool>{panel->GetFindNextButton()->IsEnabled(),
                                         panel->GetFindAllButton()->IsEnabled(),
                                         panel->GetReplaceButton()->IsEnabled(),
                                         panel->GetReplaceAllButton()->IsEnabled()};
            };
            const std::vector<bool> before = states();
            EXPECT_EQ(before, (std::vector<bool>{false, true, false, false}));
            panel->GetFindAllButton()->Click();
            EXPECT_EQ(states(), std::vector<bool>(4, false));
            EXPECT_GT(panel->GetButtonBar()->UI_GetTimerInterval(panel->GetButtonTimerID()), 0);
            panel->GetSections().results.ClearRows();
            panel->ClickFindAll();
            EXPECT_EQ(panel->GetSections().results.GetRowCount(), 0) << "the locked bar ran nothing";
            panel->GetButtonBar()->UI_FireTimer(panel->GetButtonTimerID() + 1000);
            EXPECT_EQ(states(), std::vector<bool>(4, false));
            panel->GetButtonBar()->UI_FireTimer(panel->GetButtonTimerID());
            EXPECT_EQ(states(), before);
            EXPECT_LT(panel->GetButtonBar()->UI_GetTimerInterval(panel->GetButtonTimerID()), 0) << "the timer fires once";
            FindAll(*panel);
            ASSERT_EQ(panel->GetSections().results.GetRowCount(), 1);

            // An exception from the engine reaches the caller with every
            // button off and no timer; the engine's next enabling decision
            // sets them, and the bar runs again.
            model = {};
            model.find = model.replace = false;
            kestoauth::FindReplaceManager::SetUsageLogProc(
                [](const char*, const CString&) { throw std::runtime_error("usage log"); });
            EXPECT_THROW(panel->ClickFindAll(), std::runtime_error);
            kestoauth::FindReplaceManager::SetUsageLogProc(nullptr);
            EXPECT_EQ(states(), std::vector<bool>(4, false));
            EXPECT_LT(panel->GetButtonBar()->UI_GetTimerInterval(panel->GetButtonTimerID()), 0);
            panel->ShowModels();
            const std::vector<bool> decided{model.find, model.findAll, model.replace, model.replaceAll};
            ASSERT_NE(decided, std::vector<bool>(4, false));
            EXPECT_EQ(states(), decided);
            FindAll(*panel);
            ASSERT_EQ(panel->GetSections().results.GetRowCount(), 1) << "the bar is not locked";
        }

        // Edit > Find Next on the stage runs the panel's search and the
        // panel shows its row.
        // (A new find text starts the search over.)
        panel->GetFindField()->UI_UserEditedText(u"Scor");
        QAction* next = h.FindMenuItem(QStringLiteral("Edit"), [](QAction* a) {
            return a->text().startsWith(QStringLiteral("Find Next"));
        });
        ASSERT_TRUE(next);
        EXPECT_TRUE(next->isEnabled());
        next->trigger();
        h.Settle();
        EXPECT_EQ(panel->GetSections().results.GetRowCount(), 1) << RowTexts(*panel);
        EXPECT_EQ(panel->GetResultTree()->CountRows(false), 1u);
        EXPECT_EQ(CString(panel->GetResultTree()->GetRow(0)->GetCellText(1)).Find(u"Scor"), 0);
        EXPECT_NE(CString(panel->GetResultInfo()->GetText()), CString(u"Found 1 items."));
        EXPECT_EQ(CString(panel->GetResultInfo()->GetText()),
                  panel->GetSections().GetExtraInfo(kestoauth::FindReplaceSectionContainer::kResults));
        panel->GetFindField()->UI_UserEditedText(u"Score");
        FindAll(*panel);
        ASSERT_EQ(panel->GetResultTree()->CountRows(false), 1u);

        // A double click on the row edits the text field on the stage.
        CSketchView* stage = h.app.GetActiveSketchView();
        ASSERT_TRUE(stage);
        EXPECT_EQ(stage->ActiveText(), nullptr);
        panel->GetResultTree()->NotifyOfRowDoubleClicked(panel->GetResultTree()->GetRow(0), {}, 0, 2);
        h.Settle();
        ASSERT_FALSE(panel->GetEngine()->GetLog().empty());
        EXPECT_NE(stage->ActiveText(), nullptr);
        EXPECT_EQ(stage->ActiveText(), panel->GetEngine()->GetLog().front().m_object);
        stage->ActivateText(nullptr);

        // Replace All is one step of the document's history; Undo restores.
        CSketchDoc* drawing = static_cast<kestopro::KsDocument*>(document)->GetSketchDoc();
        ASSERT_TRUE(drawing);
        const auto steps = [drawing] { return UndoSteps(drawing); };
        const size_t before = steps();
        panel->GetReplaceField()->UI_UserEditedText(u"Points");
        ReplaceAll(*panel);
        h.Settle();
        EXPECT_EQ(CString(panel->GetResultInfo()->GetText()), CString(u"Found and replaced 1 items."));
        EXPECT_EQ(steps(), before + 1);
        FindAll(*panel);
        EXPECT_EQ(panel->GetSections().results.GetRowCount(), 0) << RowTexts(*panel);
        if (const char* out = std::getenv("KESTO_FINDREPLACE_SHOT")) {
            panel->GetFindField()->UI_UserEditedText(u"Points");
            FindAll(*panel);
            h.Settle();
            h.Window()->grab().toImage().save(QString::fromUtf8(out));
            // A floating panel is a window of its own.
            int shot = 0;
            for (QWidget* window : QApplication::topLevelWidgets())
                if (window->isVisible() && window != h.Window())
                    window->grab().toImage().save(QString::fromUtf8(out) + QString::number(++shot) + ".png");
            panel->ChooseSearchType(kestoauth::FindReplaceManager::kSearchColor);
            h.Settle();
            for (QWidget* window : QApplication::topLevelWidgets())
                if (window->isVisible() && window != h.Window())
                    window->grab().toImage().save(QString::fromUtf8(out) + "-color.png");
            panel->ChooseSearchType(kestoauth::FindReplaceManager::kSearchText);
            panel->GetFindField()->UI_UserEditedText(u"Points");
        }
        stage->HandleEditUndo();
        h.Settle();
        panel->GetFindField()->UI_UserEditedText(u"Score");
        FindAll(*panel);
        EXPECT_EQ(panel->GetSections().results.GetRowCount(), 1) << "Undo brought the text back";
    }
    EndHarness(h);
}

// Window > Find and Replace on a script document: only code can be searched
// and only in documents; Replace All edits the document's editor (past
// characters of two UTF-8 bytes), each replacement a step that Undo takes
// back.
TEST(FindReplacePanelUi, ReplaceAllInAScriptDocumentEditsItsEditor)
{
    FirstStartPreferences();
    const fs::path folder = MakeFolder("findreplace-ui");
    ASSERT_FALSE(folder.empty());
    std::ofstream(folder / "Script.as") << "trace(1);\n// \u00e9t\u00e9 trace\ntrace(2);\n";
    nubraui::controls::InstallQtControlHosts();
    // The code editor edits as in the application.
    nubratexteditor::InstallQtTextEditor();
    kestotest::MainWindowHarness h("kesto_FindReplacePanel_ui_tests", [] { kestoauth::RegisterFindReplacePanel(); });
    {
        h.Show();
        kestopro::BaseDocument* document = h.Open(folder / "Script.as");
        ASSERT_TRUE(document);
        ASSERT_TRUE(h.app.GetSketchViewPanelHost());
        auto* view = dynamic_cast<kestoauth::TextDocumentView*>(h.app.GetSketchViewPanelHost()->ViewOf(document));
        ASSERT_TRUE(view);
        QAction* item = h.FindMenuItem(QStringLiteral("Window"),
                                       [](QAction* a) { return a->text() == QStringLiteral("Find and Replace"); });
        ASSERT_TRUE(item);
        EXPECT_TRUE(item->isEnabled());
        item->trigger();
        h.Settle();
        FindReplacePanel* panel = FindReplacePanel::FindFirst();
        ASSERT_TRUE(panel);
        EXPECT_EQ(panel->GetSearchTypePopup()->GetValue(), kestoauth::FindReplaceManager::kSearchCode);
        EXPECT_EQ(panel->GetShownOptions(), kestoauth::FindReplaceSectionContainer::kCodeOptions);
        for (size_t type = 1; type < 8; ++type)
            EXPECT_TRUE(panel->GetSearchTypePopup()->IsItemDisabled(type)) << type;
        EXPECT_TRUE(panel->GetSearchContextPopup()->IsItemDisabled(0));
        EXPECT_TRUE(panel->GetSearchContextPopup()->IsItemDisabled(1));
        EXPECT_FALSE(panel->ShouldGrayForView()) << "a script document keeps the panel usable";
        EXPECT_FALSE(panel->IsDisabled());
        // Across all open documents every type can be searched; back in the
        // script document only code.
        panel->GetSearchContextPopup()->UI_UserChose(3);
        for (size_t type = 0; type < 8; ++type)
            EXPECT_FALSE(panel->GetSearchTypePopup()->IsItemDisabled(type)) << type;
        panel->GetSearchContextPopup()->UI_UserChose(2);
        for (size_t type = 1; type < 8; ++type)
            EXPECT_TRUE(panel->GetSearchTypePopup()->IsItemDisabled(type)) << type;
        EXPECT_FALSE(panel->GetSearchTypePopup()->IsItemDisabled(0));

        // The code popups take the place of the text fields.
        ASSERT_TRUE(panel->GetCodeFindPopup());
        EXPECT_TRUE(panel->GetCodeFindPopup()->IsVisibleInTree());
        EXPECT_FALSE(panel->GetFindField()->IsVisibleInTree());
        const auto type = [](nubraui::controls::UI_Popup* popup, const char16_t* text) {
            popup->SetValueString(text);
            popup->ContinueInteractiveChange(0);
        };
        type(panel->GetCodeFindPopup(), u"trace");
        type(panel->GetCodeReplacePopup(), u"log");
        EXPECT_EQ(panel->GetSections().codeHeader.FindString(), CString(u"trace"));
        FindAll(*panel);
        EXPECT_EQ(panel->GetSections().results.GetRowCount(), 3) << RowTexts(*panel);
        // A row selects its match in the editor (after two letters of two
        // bytes each).
        panel->ClickRow(1);
        EXPECT_EQ(view->GetSelectedTextString(), u"trace");
        std::pair<int, int> selected;
        view->GetSelection(selected);
        EXPECT_EQ(selected, (std::pair<int, int>{19, 24}));
        // A click on the row already selected goes to its match again; a
        // press below the rows keeps the row selected.
        {
            using nubraui::ui::MouseEvent;
            kestoauth::FindReplaceResultTree& tree = *panel->GetResultTree();
            const auto click = [&tree](nubraui::ui::PointF at) {
                tree.UI_DoMouseEvent(&tree, MouseEvent(MouseEvent::kPress, 1, 1, at, 0));
                tree.UI_DoMouseEvent(&tree, MouseEvent(MouseEvent::kRelease, 1, 1, at, 0));
            };
            ASSERT_TRUE(tree.GetRow(1) && tree.GetRow(1)->IsSelected());
            const nubraui::ui::RectF cell = tree.GetRow(1)->GetCellRect(0);
            view->SetSelection({0, 0});
            ASSERT_EQ(view->GetSelectedTextString(), u"");
            click({cell.x + 4, cell.y + cell.height / 2});
            EXPECT_EQ(view->GetSelectedTextString(), u"trace") << "the selected row clicked again";
            view->GetSelection(selected);
            EXPECT_EQ(selected, (std::pair<int, int>{19, 24}));
            click({cell.x + 4, tree.GetContentHeight() + 20});
            EXPECT_EQ(panel->GetSections().results.GetSelectedRowIndex(), 1);
            ASSERT_EQ(tree.GetSelectedRows().size(), 1u) << "a press below the rows";
            EXPECT_EQ(tree.GetSelectedRows().front(), tree.GetRow(1));
        }
        ReplaceAll(*panel);
        h.Settle();
        EXPECT_EQ(view->GetTextString(), u"log(1);\n// \u00e9t\u00e9 log\nlog(2);\n");
        view->HandleEditUndo();
        EXPECT_EQ(view->GetTextString(), u"trace(1);\n// \u00e9t\u00e9 trace\ntrace(2);\n")
            << "the replacements are one step of the editor";
        view->HandleEditRedo();
        EXPECT_EQ(view->GetTextString(), u"log(1);\n// \u00e9t\u00e9 log\nlog(2);\n");
        // The strings used are offered again, the newest first (the empty
        // replace text the panel started with after them).
        EXPECT_EQ(panel->GetCodeFindPopup()->GetItems(), std::vector<std::u16string>{u"trace"});
        EXPECT_EQ(panel->GetCodeReplacePopup()->GetItems(), (std::vector<std::u16string>{u"log", u""}));
        type(panel->GetCodeFindPopup(), u"log");
        FindAll(*panel);
        EXPECT_EQ(panel->GetCodeFindPopup()->GetItems(), (std::vector<std::u16string>{u"log", u"trace"}));
        EXPECT_EQ(CString(panel->GetCodeFindPopup()->GetValueString()), CString(u"log"));
        // Used again, a string moves to the front, on the widget too.
        type(panel->GetCodeFindPopup(), u"trace");
        FindAll(*panel);
        h.Settle();
        EXPECT_EQ(panel->GetCodeFindPopup()->GetItems(), (std::vector<std::u16string>{u"trace", u"log"}));
        int shown = 0;
        for (QWidget* widget : QApplication::allWidgets())
            if (auto* combo = qobject_cast<QComboBox*>(widget); combo && combo->isVisible() && combo->isEditable() &&
                                                                 combo->count() == 2 &&
                                                                 combo->lineEdit()->text() == QStringLiteral("trace")) {
                EXPECT_EQ(combo->itemText(0), QStringLiteral("trace"));
                EXPECT_EQ(combo->itemText(1), QStringLiteral("log"));
                ++shown;
            }
        EXPECT_EQ(shown, 1) << "the find popup's widget";
        // The editor's advanced find on the open panel gives its find
        // control the focus.
        panel->GetSearchContextPopup()->UI_GainKeyboardFocus(3);
        ASSERT_FALSE(panel->GetCodeFindPopup()->UI_HasKeyboardFocus());
        view->FindAdvanced();
        h.Settle();
        EXPECT_TRUE(panel->GetCodeFindPopup()->UI_HasKeyboardFocus());

        // The histories are the application's: a panel made now, and one
        // made after it is gone, offer them and start from the newest find
        // text.
        for (int made = 0; made < 2; ++made) {
            auto other = std::make_shared<FindReplacePanel>(FindReplacePanel::kPanelID, u"Find and Replace");
            ASSERT_TRUE(other->BuildControls());
            ASSERT_TRUE(other->GetCodeFindPopup() && other->GetCodeReplacePopup());
            EXPECT_EQ(other->GetCodeFindPopup()->GetItems(), (std::vector<std::u16string>{u"trace", u"log"})) << made;
            EXPECT_EQ(other->GetSections().codeHeader.FindString(), CString(u"trace")) << made;
            EXPECT_EQ(CString(other->GetCodeFindPopup()->GetValueString()), CString(u"trace")) << made;
            EXPECT_EQ(other->GetCodeReplacePopup()->GetItems(), (std::vector<std::u16string>{u"", u"log"})) << made;
        }
    }
    EndHarness(h);
    nubratexteditor::SetEngineFactory({});
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

// The symbol search chooses library names: the popups list the drawing's
// symbols in place of the text fields, and Find All finds the instances
// of the chosen one.
TEST(FindReplacePanelUi, TheSymbolSearchListsTheLibrarySymbols)
{
    FirstStartPreferences();
    nubraui::controls::InstallQtControlHosts();
    kestotest::MainWindowHarness h("kesto_FindReplacePanel_ui_tests", [] { kestoauth::RegisterFindReplacePanel(); });
    {
        h.Show();
        ASSERT_TRUE(h.Open(fs::path(KESTO_EXAMPLES_DIR) / "Motion" / "Motion.xks"));
        FindReplacePanel* panel = ShowFindReplacePanel(h);
        ASSERT_TRUE(panel);
        ASSERT_TRUE(panel->GetLibraryFindPopup());
        EXPECT_FALSE(panel->GetLibraryFindPopup()->IsVisibleInTree()) << "text search";
        panel->ChooseSearchType(kestoauth::FindReplaceManager::kSearchSymbol);
        EXPECT_EQ(panel->GetShownOptions(), -1);
        EXPECT_TRUE(panel->GetLibraryFindPopup()->IsVisibleInTree());
        EXPECT_FALSE(panel->GetFindField()->IsVisibleInTree());
        const std::vector<std::u16string> names{u"Ball", u"Box"};
        EXPECT_EQ(panel->GetLibraryFindPopup()->GetItems(), names);
        EXPECT_EQ(panel->GetLibraryReplacePopup()->GetItems(), names);
        // A wider panel widens both popups to 8 pixels from the right edge
        // of the section's content (1 pixel inside the panel's), and their
        // drop-down lists with them.
        const float narrow = panel->UI_GetLocalRectF().width;
        ASSERT_TRUE(ResizePalette(*panel, 120, 0));
        h.Settle();
        const float wide = panel->UI_GetLocalRectF().width;
        ASSERT_GE(wide, narrow + 100);
        for (const nubraui::controls::UI_Popup* popup : {panel->GetLibraryFindPopup(), panel->GetLibraryReplacePopup()})
        {
            EXPECT_EQ(popup->GetFrame().x + popup->GetFrame().width, wide - 2 - 8);
            EXPECT_EQ(popup->GetParentView()->GetFrame().width, wide - 2) << "the layout around it widens too";
        }
        const std::vector<QComboBox*> combos = CombosListing(names);
        ASSERT_EQ(combos.size(), 2u);
        for (QComboBox* combo : combos) {
            EXPECT_EQ(combo->width(), static_cast<int>(panel->GetLibraryFindPopup()->GetFrame().width));
            combo->showPopup();
            EXPECT_GE(combo->view()->window()->width(), combo->width()) << "the list as wide as the popup";
            combo->hidePopup();
        }
        if (const char* out = std::getenv("KESTO_FINDREPLACE_SHOT"))
            for (QWidget* window : QApplication::topLevelWidgets())
                if (window->isVisible() && window != h.Window())
                    window->grab().toImage().save(QString::fromUtf8(out) + "-symbol.png");
        panel->GetLibraryFindPopup()->UI_UserChose(1);
        EXPECT_EQ(panel->GetSections().libraryHeader.SelectedSearchName(), CString(u"Box"));
        FindAll(*panel);
        EXPECT_GE(panel->GetSections().results.GetRowCount(), 1) << RowTexts(*panel);
        for (int row = 0; row < panel->GetSections().results.GetRowCount(); ++row)
            EXPECT_NE(panel->GetSections().results.GetRow(row).context.Find(u"Box"), -1) << RowTexts(*panel);
        EXPECT_TRUE(panel->GetLibraryFindPopup()->UI_HasKeyboardFocus());
        // Across every open document nothing is replaced: the replace
        // popup is off there, and on again for the current document.
        EXPECT_TRUE(panel->GetLibraryReplacePopup()->IsEnabled());
        const double context = panel->GetSearchContextPopup()->GetValue();
        panel->GetSearchContextPopup()->UI_UserChose(3);
        EXPECT_TRUE(panel->GetLibraryFindPopup()->IsEnabled());
        EXPECT_FALSE(panel->GetLibraryReplacePopup()->IsEnabled()) << "all open documents";
        panel->GetSearchContextPopup()->UI_UserChose(static_cast<int>(context));
        EXPECT_TRUE(panel->GetLibraryReplacePopup()->IsEnabled());
        panel->ChooseSearchType(kestoauth::FindReplaceManager::kSearchText);
        EXPECT_TRUE(panel->GetFindField()->IsVisibleInTree());
        EXPECT_FALSE(panel->GetLibraryFindPopup()->IsVisibleInTree());
        EXPECT_TRUE(panel->GetFindField()->UI_HasKeyboardFocus());
        panel->ChooseSearchType(kestoauth::FindReplaceManager::kSearchCode);
        EXPECT_TRUE(panel->GetCodeFindPopup()->UI_HasKeyboardFocus());
        panel->ChooseSearchType(kestoauth::FindReplaceManager::kSearchText);
    }
    EndHarness(h);
}

// The text Replace All saved with the document: opened again, the new
// text is found and the old one is not.
TEST(FindReplacePanelUi, AReplacedTextIsSavedWithTheDocument)
{
    const fs::path folder = MakeFolder("findreplace-save");
    ASSERT_FALSE(folder.empty());
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "TextFields", folder / "TextFields", fs::copy_options::recursive);
    const fs::path path = folder / "TextFields" / "TextFields.xks";
    nubraui::controls::InstallQtControlHosts();
    kestotest::MainWindowHarness h("kesto_FindReplacePanel_ui_tests", [] { kestoauth::RegisterFindReplacePanel(); });
    {
        h.Show();
        kestopro::BaseDocument* document = h.Open(path);
        ASSERT_TRUE(document);
        FindReplacePanel* panel = ShowFindReplacePanel(h);
        ASSERT_TRUE(panel);
        panel->ChooseSearchType(kestoauth::FindReplaceManager::kSearchText);
        panel->ChooseSearchContext(kestoauth::FindReplaceManager::kContextDocument);
        panel->GetFindField()->UI_UserEditedText(u"Score");
        panel->GetReplaceField()->UI_UserEditedText(u"Points");
        ReplaceAll(*panel);
        EXPECT_EQ(CString(panel->GetResultInfo()->GetText()), CString(u"Found and replaced 1 items."));
        ASSERT_TRUE(document->Save());
        {
            std::ifstream in(folder / "TextFields" / "DOMDocument.xml", std::ios::binary);
            const std::string dom((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_NE(dom.find("Points: 0"), std::string::npos);
            EXPECT_EQ(dom.find("Score: 0"), std::string::npos);
        }
        if (std::system("command -v xmllint >/dev/null 2>&1") == 0)
            EXPECT_EQ(std::system(("xmllint --noout '" + (folder / "TextFields" / "DOMDocument.xml").string() + "'").c_str()),
                      0);
        ASSERT_TRUE(h.app.CloseSpecificDocument(document, true));
        h.Settle();
        document = h.Open(path);
        ASSERT_TRUE(document);
        FindAll(*panel);
        EXPECT_EQ(panel->GetSections().results.GetRowCount(), 0) << RowTexts(*panel);
        panel->GetFindField()->UI_UserEditedText(u"Points: 0");
        FindAll(*panel);
        EXPECT_EQ(panel->GetSections().results.GetRowCount(), 1) << RowTexts(*panel);
#ifdef KESTO_PROGRAM
        // Saved as a binary document too and published from it: an
        // independent reader finds the new text in the movie's text field.
        CSketchDoc* drawing = static_cast<kestopro::KsDocument*>(document)->GetSketchDoc();
        ASSERT_TRUE(drawing);
        const fs::path binary = folder / "TextFields.ksa";
        ASSERT_TRUE(drawing->DoFileSaveAs(CString(binary.u16string().c_str()).GetString(), 10, false));
        const fs::path movie = folder / "TextFields.swf";
        const std::string publish = std::string("'") + KESTO_PROGRAM + "' --publish '" + binary.string() + "' '" +
                                    movie.string() + "' > '" + (folder / "publish.txt").string() + "' 2>&1";
        ASSERT_EQ(std::system(publish.c_str()), 0);
        if (std::system("/usr/bin/python3 -c 'import yaswfp' >/dev/null 2>&1") == 0) {
            const std::string read =
                "/usr/bin/python3 -c \"import sys; from yaswfp import swfparser; "
                "texts = [str(getattr(t, 'InitialText', '')) for t in swfparser.parsefile(sys.argv[1]).tags "
                "if t.name == 'DefineEditText']; "
                "sys.exit(0 if any('Points: 0' in t for t in texts) and not any('Score: 0' in t for t in texts) "
                "else 1)\" '" +
                movie.string() + "'";
            EXPECT_EQ(std::system(read.c_str()), 0) << "the published text field holds the new text";
        }
        // The binary document, closed and opened again, holds the new text.
        ASSERT_TRUE(h.app.CloseSpecificDocument(document, true));
        h.Settle();
        document = h.Open(binary);
        ASSERT_TRUE(document);
        EXPECT_EQ(fs::path(document->GetPathName()).filename(), "TextFields.ksa");
        panel->GetFindField()->UI_UserEditedText(u"Points: 0");
        FindAll(*panel);
        EXPECT_EQ(panel->GetSections().results.GetRowCount(), 1) << RowTexts(*panel);
        panel->GetFindField()->UI_UserEditedText(u"Score");
        FindAll(*panel);
        EXPECT_EQ(panel->GetSections().results.GetRowCount(), 0) << RowTexts(*panel);
#endif
    }
    EndHarness(h);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

// The font search: a text field of two runs, "Score" in one family and
// ": 0" in another (set once the field is found, which then shows as
// HTML: a plain dynamic field has one style throughout). Finding the second family lists only its run;
// replacing it with the first family is one undoable step. The size range
// is never inverted and takes whole points.
TEST(FindReplacePanelUi, TheFontSearchFindsTheRunsOfOneFamilyAndReplacesTheirFont)
{
    const fs::path folder = MakeFolder("findreplace-font");
    ASSERT_FALSE(folder.empty());
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "TextFields", folder / "TextFields", fs::copy_options::recursive);
    nubraui::controls::InstallQtControlHosts();
    kestotest::MainWindowHarness h("kesto_FindReplacePanel_ui_tests", [] { kestoauth::RegisterFindReplacePanel(); });
    {
        h.Show();
        kestopro::BaseDocument* document = h.Open(folder / "TextFields" / "TextFields.xks");
        ASSERT_TRUE(document);
        FindReplacePanel* panel = ShowFindReplacePanel(h);
        ASSERT_TRUE(panel);
        panel->ChooseSearchContext(kestoauth::FindReplaceManager::kContextDocument);
        panel->ChooseSearchType(kestoauth::FindReplaceManager::kSearchFont);
        h.Settle();
        tarvel::KestoFontNamePreviewPopup* find = panel->GetFontFindPopup();
        tarvel::KestoFontNamePreviewPopup* replace = panel->GetFontReplacePopup();
        ASSERT_TRUE(find && replace && panel->GetFontFindStylePopup() && panel->GetFontReplaceStylePopup());
        EXPECT_TRUE(find->IsVisibleInTree());
        EXPECT_FALSE(panel->GetFindField()->IsVisibleInTree());
        EXPECT_TRUE(find->UI_HasKeyboardFocus());
        // First filled: any font, keeping the font; no style to choose.
        EXPECT_EQ(find->GetValueString(), u"Any font");
        EXPECT_EQ(replace->GetValueString(), u"Keep same");
        EXPECT_FALSE(panel->GetFontFindStylePopup()->IsEnabled());
        EXPECT_FALSE(panel->GetFontReplaceStylePopup()->IsEnabled());
        kestoauth::FindReplaceFontHeaderModel& model = panel->GetSections().fontHeader;
        EXPECT_FALSE(model.m_findFontOn);
        EXPECT_FALSE(model.m_replaceFontOn);
        EXPECT_FALSE(panel->GetFontSizeField(0)->IsVisibleInTree()) << "no size range searched";

        const auto choose = [](tarvel::KestoPreviewPopup& popup, const std::u16string& text) {
            const int at = popup.FindStringExact(text);
            ASSERT_GE(at, 2) << "fonts follow the two extra items";
            popup.SetValue(at);
            popup.SendValueChanged();
        };
        CSketchDoc* drawing = static_cast<kestopro::KsDocument*>(document)->GetSketchDoc();
        ASSERT_TRUE(drawing);
        // With any font the field is one run; its last three characters
        // are then set in the other family.
        FindAll(*panel);
        ASSERT_EQ(panel->GetEngine()->GetLog().size(), 1u) << RowTexts(*panel);
        EXPECT_EQ(panel->GetEngine()->GetLog().front().m_matchText, CString(u"Score: 0"));
        CPicObj* object = panel->GetEngine()->GetLog().front().m_object;
        ASSERT_TRUE(object && object->IsPicText() && !object->IsPicVeldsparText());
        CPicText* field = static_cast<CPicText*>(object);
        ASSERT_GE(field->nGlyphs, 8);
        CTextStyle serif;
        serif.StyleSetFontKey(find->GetItemData(find->FindStringExact(u"DejaVu Serif")));
        ASSERT_TRUE(kestoauth::findreplace::EditPage(field, TransactionDescriptor(EDIT_TYPE(163)), [&] {
            field->SaveUndo(true);
            field->SetEditTextFlags(CPicText::kRenderAsHTML, true);
            field->DoApplyStyle(&serif, CTextStyle::kFont, 5, 8);
        }));
        ASSERT_EQ(field->StyleOf(6).GetFontName(), CString(u"DejaVu Serif"));
        ASSERT_EQ(field->StyleOf(0).GetFontName(), CString(u"DejaVu Sans"));
        choose(*find, u"DejaVu Serif");
        EXPECT_TRUE(model.m_findFontOn);
        EXPECT_EQ(model.SearchFontName(), CString(u"DejaVu Serif"));
        // A family of several styles (Book, Bold, Italic, Bold Italic):
        // "Any style", a separator, then the styles; any style looks for
        // the family's first.
        tarvel::KestoFontStylePreviewPopup& findStyle = *panel->GetFontFindStylePopup();
        ASSERT_GE(findStyle.GetCount(), 2 + 3);
        EXPECT_EQ(findStyle.GetItemValueString(0), u"Any style");
        EXPECT_TRUE(findStyle.IsItemDividerLine(1));
        for (const char16_t* style : {u"Book", u"Bold", u"Italic"})
            EXPECT_GE(findStyle.FindStringExact(style), 2) << CString(style).ToUtf8();
        EXPECT_TRUE(findStyle.IsEnabled());
        EXPECT_EQ(findStyle.GetCurSel(), 0);
        EXPECT_FALSE(model.m_findStyleOn);
        EXPECT_EQ(model.SearchFontKey(), findStyle.GetItemData(2));
        const int italic = findStyle.FindStringExact(u"Italic");
        choose(findStyle, u"Italic");
        EXPECT_TRUE(model.m_findStyleOn);
        EXPECT_EQ(model.SearchFontKey(), findStyle.GetItemData(italic));
        // Fonts changing while the header shows: the style chosen stays.
        ksadocmodel::messaging::GetFontsChangedMessageBroadcaster().BroadcastMessage(
            ksadocmodel::messaging::FontsChangedMessage{true});
        EXPECT_EQ(findStyle.GetCurSel(), italic);
        EXPECT_EQ(model.SearchFontKey(), findStyle.GetItemData(italic));
        // Another family shows its own style; a style field then left empty
        // gives back that one, not the earlier family's.
        choose(*find, u"DejaVu Sans");
        const int shownStyle = findStyle.GetCurSel();
        EXPECT_NE(shownStyle, italic) << "no Italic in DejaVu Sans";
        findStyle.nubraui::controls::UI_Popup::SetValueString(u"");
        findStyle.ContinueInteractiveChange(0);
        findStyle.FinishInteractiveChange();
        EXPECT_EQ(findStyle.GetCurSel(), shownStyle) << "the style last shown for this family";
        choose(*find, u"DejaVu Serif");
        findStyle.SetValue(0);
        findStyle.SendValueChanged();
        EXPECT_FALSE(model.m_findStyleOn);
        EXPECT_EQ(model.SearchFontKey(), findStyle.GetItemData(2));
        FindAll(*panel);
        h.Settle();
        ASSERT_EQ(panel->GetSections().results.GetRowCount(), 1) << RowTexts(*panel);
        EXPECT_EQ(panel->GetEngine()->GetLog().front().m_matchText, CString(u": 0"));

        const auto steps = [drawing] { return UndoSteps(drawing); };
        const size_t before = steps();
        // The replace side lists the styles only; another style than the
        // first is a style replaced.
        choose(*replace, u"DejaVu Serif");
        tarvel::KestoFontStylePreviewPopup& replaceStyle = *panel->GetFontReplaceStylePopup();
        ASSERT_GE(replaceStyle.GetCount(), 3);
        EXPECT_LT(replaceStyle.FindStringExact(u"Any style"), 0);
        EXPECT_FALSE(model.m_replaceStyleOn);
        const int bold = replaceStyle.FindStringExact(u"Bold");
        ASSERT_GE(bold, 1);
        replaceStyle.SetValue(bold);
        replaceStyle.SendValueChanged();
        EXPECT_TRUE(model.m_replaceStyleOn);
        EXPECT_EQ(model.ReplaceFontKey(), replaceStyle.GetItemData(bold));
        replaceStyle.SetValue(0);
        replaceStyle.SendValueChanged();
        EXPECT_FALSE(model.m_replaceStyleOn);
        choose(*replace, u"DejaVu Sans");
        EXPECT_TRUE(model.m_replaceFontOn);
        EXPECT_NE(model.ReplaceFontKey(), 0u);
        ReplaceAll(*panel);
        h.Settle();
        EXPECT_EQ(CString(panel->GetResultInfo()->GetText()), CString(u"Found and replaced 1 items."));
        EXPECT_EQ(steps(), before + 1);
        FindAll(*panel);
        EXPECT_EQ(panel->GetSections().results.GetRowCount(), 0) << "no run is left in that family";
        choose(*find, u"DejaVu Sans");
        FindAll(*panel);
        EXPECT_EQ(panel->GetSections().results.GetRowCount(), 1) << "one run of one family: " << RowTexts(*panel);
        h.app.GetActiveSketchView()->HandleEditUndo();
        h.Settle();
        EXPECT_EQ(steps(), before) << "the replace was one step";
        EXPECT_EQ(field->StyleOf(6).GetFontName(), CString(u"DejaVu Serif")) << "Undo gives the run its font back";
        EXPECT_EQ(field->StyleOf(0).GetFontName(), CString(u"DejaVu Sans"));

        // Fonts installed or removed while the header shows: both family
        // lists are filled again and keep their families.
        const int families = find->GetCount();
        find->RemoveItem(static_cast<uint32_t>(families - 1));
        ksadocmodel::messaging::GetFontsChangedMessageBroadcaster().BroadcastMessage(
            ksadocmodel::messaging::FontsChangedMessage{true});
        EXPECT_EQ(find->GetCount(), families);
        EXPECT_EQ(find->GetValueString(), u"DejaVu Sans");
        EXPECT_EQ(replace->GetValueString(), u"DejaVu Sans");
        // Typing in the family field completes a family without searching
        // for it yet; Return takes it, Escape gives back the family before,
        // and a field left empty shows the last family chosen.
        model.m_changeStamp = -1;
        const auto type = [](tarvel::KestoPreviewPopup& popup, const std::u16string& text) {
            popup.nubraui::controls::UI_Popup::SetValueString(text);
            popup.SetValueSelection(static_cast<int>(text.size()), static_cast<int>(text.size()));
            popup.ContinueInteractiveChange(0);
        };
        type(*find, u"DejaVu Se");
        EXPECT_EQ(find->GetCurSel(), find->FindStringExact(u"DejaVu Serif")) << "type-ahead";
        EXPECT_EQ(model.SearchFontName(), CString(u"DejaVu Sans"));
        EXPECT_EQ(model.m_changeStamp, -1) << "typing changes no search";
        find->CancelInteractiveChange();
        EXPECT_EQ(find->GetValueString(), u"DejaVu Sans") << "Escape gives back the family";
        EXPECT_EQ(model.SearchFontName(), CString(u"DejaVu Sans"));
        EXPECT_EQ(model.m_changeStamp, -1);
        type(*find, u"DejaVu Se");
        find->FinishInteractiveChange();
        EXPECT_EQ(find->GetValueString(), u"DejaVu Serif");
        EXPECT_EQ(model.SearchFontName(), CString(u"DejaVu Serif")) << "Return takes the family typed";
        EXPECT_TRUE(model.m_findFontOn);
        type(*find, u"DejaVu Sa");
        type(*find, u"");
        find->FinishInteractiveChange();
        EXPECT_EQ(find->GetValueString(), u"DejaVu Serif") << "an emptied field shows the last family";
        EXPECT_EQ(model.SearchFontName(), CString(u"DejaVu Serif"));
        EXPECT_TRUE(model.m_findFontOn);
        choose(*find, u"DejaVu Sans");
        EXPECT_EQ(model.SearchFontName(), CString(u"DejaVu Sans"));
        // With no entry selected, the exact name of a family in the field
        // settles on that family, not on the last one chosen.
        find->SetValue(-1);
        find->nubraui::controls::UI_Popup::SetValueString(u"DejaVu Serif");
        ASSERT_LT(find->GetCurSel(), 0);
        panel->GetFontHeader()->GetController()->OnFontNameChanged(false);
        EXPECT_EQ(find->GetCurSel(), find->FindStringExact(u"DejaVu Serif"));
        EXPECT_EQ(model.SearchFontName(), CString(u"DejaVu Serif"));
        // A name no entry has gives back the last family chosen.
        find->SetValue(-1);
        find->nubraui::controls::UI_Popup::SetValueString(u"No Such Family");
        panel->GetFontHeader()->GetController()->OnFontNameChanged(false);
        EXPECT_EQ(model.SearchFontName(), CString(u"DejaVu Serif"));
        choose(*find, u"DejaVu Sans");
        EXPECT_EQ(model.SearchFontName(), CString(u"DejaVu Sans"));

        // The size range: shown with its check box, whole points, never
        // inverted.
        panel->GetFindSizeBox()->Toggle();
        EXPECT_TRUE(model.m_findSizeOn);
        EXPECT_TRUE(panel->GetFontSizeField(0)->IsVisibleInTree());
        EXPECT_FALSE(panel->GetFontSizeField(2)->IsVisibleInTree());
        // A small and a large letter stand beside the two sizes.
        for (const int side : {0, 1}) {
            tarvel::UI_StaticImage_Kesto* image = panel->GetFontSizeImage(side);
            ASSERT_TRUE(image) << side;
            EXPECT_TRUE(image->IsVisibleInTree()) << side;
            EXPECT_EQ(image->GetImageName(), side ? "TextMaxSize" : "TextMinSize");
            EXPECT_EQ(image->GetIconSize(), kestopro::kIconMd);
            EXPECT_TRUE(kestopro::IconProvider::Get().GetIcon(image->GetImageName(),
                                                              kestopro::IconOptions(kestopro::kIconMd)))
                << image->GetImageName();
        }
        struct Typed {
            int field;
            std::u16string typed;
            double min, max, size;
        };
        const Typed cases[] = {
            {1, u"20", 8, 20, 8},     // the largest size
            {0, u"30", 20, 20, 8},    // a smallest size above it is pulled back
            {0, u"10", 10, 20, 8},
            {1, u"5", 10, 10, 8},     // a largest size below it is pulled up
            {1, u"12.5", 10, 13, 8},  // halves round up
            {2, u"30", 10, 13, 30},   // the size written leaves the range
        };
        for (const Typed& c : cases) {
            panel->GetFontSizeField(c.field)->UI_UserEditedText(c.typed);
            const std::string typed(c.typed.begin(), c.typed.end());
            EXPECT_EQ(model.m_findMinSize, c.min) << c.field << " " << typed;
            EXPECT_EQ(model.m_findMaxSize, c.max) << c.field << " " << typed;
            EXPECT_EQ(model.m_replaceSize, c.size) << c.field << " " << typed;
            EXPECT_EQ(panel->GetFontSizeField(0)->GetNumber(), c.min);
            EXPECT_EQ(panel->GetFontSizeField(1)->GetNumber(), c.max);
        }
        model.m_changeStamp = -1;
        panel->GetFontSizeField(1)->SendValueChanged();
        EXPECT_EQ(model.m_changeStamp, -1) << "the value already shown";
        if (const char* out = std::getenv("KESTO_FINDREPLACE_SHOT")) {
            h.Settle();
            h.Window()->grab().toImage().save(QString::fromUtf8(out) + "-font.png");
            for (QWidget* window : QApplication::topLevelWidgets())
                if (window->isVisible() && window != h.Window())
                    window->grab().toImage().save(QString::fromUtf8(out) + "-font-floating.png");
        }
        panel->GetFindSizeBox()->Toggle();
        panel->ChooseSearchType(kestoauth::FindReplaceManager::kSearchText);
    }
    EndHarness(h);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

// The localised minimum width: a number above 0, else 286.
TEST(FindReplacePanel, MinimumWidthFromItsLocalisedText)
{
    const std::pair<const char16_t*, int> cases[] = {
        {u"286", 286}, {u"320", 320}, {u"0", 286}, {u"-5", 286}, {u"wide", 286}, {u"", 286}, {u"12px", 286},
        {u"99999999999999999999", 286},
    };
    for (const auto& [text, width] : cases)
        EXPECT_EQ(kestoauth::FindReplaceMinimumWidth(text), width) << CString(text).ToUtf8();
}

// The least height by the stored search type and the open states of
// OPTIONS and RESULT; an unknown search type has no header and no options.
// The list draws a line under each row, none between the columns; without
// grid lines it draws none.
TEST(FindReplacePanel, TheListDrawsALineUnderEachRow)
{
    auto tree = std::make_shared<kestoauth::FindReplaceResultTree>();
    tree->SetFrame({0, 0, 200, 100});
    while (tree->GetNumberOfColumns() < 4)
        tree->AddColumn(50);
    for (const char16_t* text : {u"a", u"b"}) {
        auto row = std::make_shared<nubraui::controls::UI_MultiColumnTreeRow>();
        row->SetCellText(0, text);
        tree->AppendRow(std::move(row));
    }
    tree->LayoutRows();
    const auto grid = nubraui::ui::GetColor(nubraui::ui::kGridLineColor);
    const auto channel = [](float value) { return static_cast<uint32_t>(std::lround(value * 255)); };
    const uint32_t line = 0xFF000000u | channel(grid.red) << 16 | channel(grid.green) << 8 | channel(grid.blue);
    for (const bool lines : {true, false}) {
        tree->SetDrawGridLines(lines, false);
        nubraui::drawbot::RasterDrawbot raster(200, 100);
        tree->UI_Draw(raster);
        for (size_t index = 0; index < 2; ++index) {
            const nubraui::ui::RectF cell = tree->GetRow(index)->GetCellRect(0);
            const int under = static_cast<int>(cell.y + tree->GetRowHeight());
            EXPECT_EQ(raster.Pixel(120, under) == line, lines) << index;
            EXPECT_NE(raster.Pixel(120, under - 3), line) << "within the row";
            EXPECT_NE(raster.Pixel(49, static_cast<int>(cell.y) + 4), line) << "no line between the columns";
        }
    }
}

TEST(FindReplacePanel, TheLeastHeightFollowsTheStoredSearchTypeAndTheOpenSections)
{
    struct Case {
        int type;
        bool options, result;
        float height;
    };
    const Case cases[] = {
        {0, true, false, 249}, {0, false, false, 153}, {0, true, true, 389}, {1, true, false, 378},
        {1, false, false, 238}, {1, false, true, 378},  {2, true, false, 233}, {2, false, false, 201},
        {3, true, false, 245}, {3, false, false, 151}, {6, true, true, 325},  {8, true, false, 103},
        {-1, false, false, 103}, {9, true, true, 243},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kestoauth::FindReplaceMinimumHeight(c.type, c.options, c.result), c.height)
            << "type " << c.type << " options " << c.options << " result " << c.result;
    // Symbols, sounds, videos and bitmaps share a header: the same heights
    // with OPTIONS open and closed.
    for (int type = 4; type <= 7; ++type)
        for (const bool result : {false, true}) {
            EXPECT_EQ(kestoauth::FindReplaceMinimumHeight(type, true, result), 185 + (result ? 140 : 0)) << type;
            EXPECT_EQ(kestoauth::FindReplaceMinimumHeight(type, false, result), 153 + (result ? 140 : 0)) << type;
        }
}

namespace {

// The texts a label showed each time it was painted.
class PaintedTexts : public QObject {
public:
    explicit PaintedTexts(QLabel* label) : m_label(label) { label->installEventFilter(this); }
    ~PaintedTexts() override { m_label->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_label && event->type() == QEvent::Paint)
            texts.push_back(m_label->text().toStdU16String());
        return false;
    }
    std::vector<std::u16string> texts;

private:
    QLabel* m_label;
};

} // namespace

// Only OPTIONS and RESULT have heads, 20 high; every section is its content
// with its head and a border of 1 around. The engine's status in RESULT's
// head is drawn while the search runs, not only once it is over. The find
// control of the search type takes the focus.
TEST(FindReplacePanelUi, OnlyOptionsAndResultHaveHeadsAndTheirStatusIsDrawnWhileASearchRuns)
{
    using Sections = kestoauth::FindReplaceSectionContainer;
    nubraui::controls::InstallQtControlHosts();
    kestotest::MainWindowHarness h("kesto_FindReplacePanel_ui_tests", [] { kestoauth::RegisterFindReplacePanel(); });
    {
        FindReplacePanel* panel = ShowPanelOn(h, "TextFields");
        ASSERT_TRUE(panel);
        for (int slot = 0; slot < Sections::kSectionCount; ++slot) {
            kestoauth::FindReplaceSection* section = panel->GetSectionView(slot);
            ASSERT_TRUE(section && section->IsBuilt()) << slot;
            const bool head = slot == Sections::kSearchContext || slot == Sections::kResults;
            EXPECT_EQ(section->GetHeaderHeight(), head ? 20 : 0) << slot;
            EXPECT_EQ(section->GetDisclosureButton() != nullptr, head) << slot;
            EXPECT_EQ(section->GetLabel() != nullptr, head) << slot;
            const nubraui::ui::PointF content = section->GetOriginalContentSize();
            EXPECT_GT(content.y, 0) << slot;
            EXPECT_EQ(section->GetSizeForContentSize(content).y, content.y + (head ? 20 : 0) + 2) << slot;
            EXPECT_EQ(section->GetSizeForContentSize(content).x, content.x + 2) << slot;
        }
        // The focus: the font family to find for fonts, the name to find
        // for videos.
        const std::pair<int, const nubraui::controls::UI_View*> focus[] = {
            {kestoauth::FindReplaceManager::kSearchFont, panel->GetFontFindPopup()},
            {kestoauth::FindReplaceManager::kSearchVideo, panel->GetLibraryFindPopup()},
            {kestoauth::FindReplaceManager::kSearchText, panel->GetFindField()}};
        for (const auto& [type, control] : focus) {
            panel->ChooseSearchType(type);
            panel->GetSearchTypePopup()->UI_GainKeyboardFocus(3);
            ASSERT_FALSE(control->UI_HasKeyboardFocus()) << type;
            panel->ChangeInitialFocus();
            EXPECT_TRUE(control->UI_HasKeyboardFocus()) << type;
        }

        panel->ChooseSearchContext(kestoauth::FindReplaceManager::kContextDocument);
        panel->GetFindField()->UI_UserEditedText(u"Score");
        FindAll(*panel);
        h.Settle();
        const QString found = QString::fromStdU16String(panel->GetResultInfo()->GetText());
        ASSERT_EQ(found, QStringLiteral("Found 1 items."));
        QLabel* label = nullptr;
        for (QWidget* widget : QApplication::allWidgets())
            if (auto* candidate = qobject_cast<QLabel*>(widget); candidate && candidate->text() == found)
                label = candidate;
        ASSERT_TRUE(label) << "the status is a widget of its own";
        PaintedTexts painted(label);
        FindAll(*panel);
        EXPECT_NE(std::find(painted.texts.begin(), painted.texts.end(), u"Searching..."), painted.texts.end())
            << "drawn while the search ran";
        h.Settle();
        EXPECT_EQ(label->text(), found);

        // Opening the open RESULT again writes nothing; a slot outside the
        // twelve is out of range.
        kestoauth::FindReplaceSectionContainerView& container = *panel->GetContainer();
        ASSERT_TRUE(container.GetSection(Sections::kResults)->GetOpened());
        kestoprocore::KSPreferences::WriteProfileInt(u"FindReplacePanel", u"frSearchResult", 7);
        container.OpenSection(Sections::kResults, true);
        EXPECT_EQ(kestoprocore::KSPreferences::GetProfileInt(u"FindReplacePanel", u"frSearchResult", -1), 7);
        for (const int slot : {-1, 12}) {
            EXPECT_THROW(container.GetSection(slot), std::out_of_range) << slot;
            EXPECT_THROW(container.GetModel(slot), std::out_of_range) << slot;
            EXPECT_THROW(container.OpenSection(slot, true), std::out_of_range) << slot;
        }
        EXPECT_EQ(container.GetModel(Sections::kTextOptions), &panel->GetSections().textOptions);
        EXPECT_EQ(container.GetModel(Sections::kButtonBar), nullptr);
    }
    EndHarness(h);
}

// The program's own control kinds a section layout may name; any other
// name is left to the layout builder.
TEST(FindReplacePanel, TheSectionsMakeTheProgramsOwnControlKindsOnly)
{
    for (const char16_t* kind : {u"KestoFontNamePreviewPopup", u"KestoFontStylePreviewPopup", u"KestoColorSwatchButton",
                                 u"KestoMultiTextEdit", u"UI_StaticImage_Kesto", u"FindReplaceResultTree"})
        EXPECT_TRUE(kestoauth::FindReplaceSection::InstantiateCustomControl(kind))
            << revozodod::utility::UTF16to8(kind);
    for (const char16_t* kind : {u"UI_Popup", u"UI_SubView", u"kestoFontNamePreviewPopup", u""})
        EXPECT_FALSE(kestoauth::FindReplaceSection::InstantiateCustomControl(kind))
            << revozodod::utility::UTF16to8(kind);
    EXPECT_TRUE(std::dynamic_pointer_cast<tarvel::KestoFontNamePreviewPopup>(
        kestoauth::FindReplaceSection::InstantiateCustomControl(u"KestoFontNamePreviewPopup")));
}

// The container's slots are the twelve sections; another slot is out of
// range, never read or written past the list. A search type outside 0 to
// 7 shows no header and no options.
TEST(FindReplacePanel, ASectionSlotOutsideTheTwelveIsOutOfRange)
{
    using Sections = kestoauth::FindReplaceSectionContainer;
    Sections sections;
    for (const int slot : {-1, 12, 1000}) {
        EXPECT_THROW(sections.GetModel(slot), std::out_of_range) << slot;
        EXPECT_THROW(sections.OpenSection(slot, true), std::out_of_range) << slot;
        EXPECT_THROW(sections.IsSectionOpen(slot), std::out_of_range) << slot;
        EXPECT_THROW(sections.SetExtraInfo(slot, CString(u"x")), std::out_of_range) << slot;
        EXPECT_THROW(sections.GetExtraInfo(slot), std::out_of_range) << slot;
    }
    sections.SetExtraInfo(Sections::kResults, CString(u"Found 1 items."));
    EXPECT_EQ(sections.GetExtraInfo(Sections::kResults), CString(u"Found 1 items."));
    struct Shown {
        int type, header, options;
    };
    for (const Shown c : {Shown{0, Sections::kCodeHeader, Sections::kCodeOptions}, Shown{9, -1, -1},
                          Shown{2, Sections::kFontHeader, -1}, Shown{-1, -1, -1},
                          Shown{7, Sections::kLibraryHeader, -1}, Shown{8, -1, -1}}) {
        sections.UpdateCurrentSubSections(c.type);
        EXPECT_EQ(sections.GetShownHeader(), c.header) << c.type;
        EXPECT_EQ(sections.GetShownOptions(), c.options) << c.type;
    }
    EXPECT_EQ(sections.GetModel(Sections::kCodeHeader), &sections.codeHeader);
    EXPECT_EQ(sections.GetModel(Sections::kColorOptions), &sections.colorOptions);
    for (const int slot : {0, 6, 10, 11})
        EXPECT_EQ(sections.GetModel(slot), nullptr) << slot;
    sections.OpenSection(Sections::kButtonBar, true);
    EXPECT_TRUE(sections.IsSectionOpen(Sections::kButtonBar));
}

// A saved state with only the matched-items width changes only that column;
// saving writes all three.
TEST(FindReplacePanelUi, ColumnWidthsGoWithThePanelState)
{
    nubraui::controls::InstallQtControlHosts();
    kestotest::MainWindowHarness h("kesto_FindReplacePanel_ui_tests", [] { kestoauth::RegisterFindReplacePanel(); });
    {
        FindReplacePanel* panel = ShowPanelOn(h, "TextFields");
        ASSERT_TRUE(panel);
        kestoauth::FindReplaceResultTree& tree = *panel->GetResultTree();
        // Made 284 wide (the section's content in a 286 panel): half for
        // the location, the rest but 22 for the matched text, the type at
        // the tree's default (past the edge).
        EXPECT_EQ(tree.GetColumnWidth(0), 142);
        EXPECT_EQ(tree.GetColumnWidth(1), 284 - 142 - 22);
        EXPECT_EQ(tree.GetColumnWidth(2), 80);
        const float location = tree.GetColumnWidth(0), type = tree.GetColumnWidth(2);
        revozodod::proplist::PropList only;
        only.SetValue(kestoauth::kMatchColumnWidth, 123.0);
        panel->DoLoadStateData(only);
        EXPECT_EQ(tree.GetColumnWidth(0), location);
        EXPECT_EQ(tree.GetColumnWidth(1), 123.0f);
        EXPECT_EQ(tree.GetColumnWidth(2), type);
        revozodod::proplist::PropList saved;
        panel->DoSaveStateData(saved);
        double width = 0;
        EXPECT_TRUE(saved.GetValue(kestoauth::kLocationColumnWidth, width));
        EXPECT_TRUE(saved.GetValue(kestoauth::kTypeColumnWidth, width));
        ASSERT_TRUE(saved.GetValue(kestoauth::kMatchColumnWidth, width));
        EXPECT_EQ(width, 123.0);
    }
    EndHarness(h);
}

// The title row of the results list as the panel shows it: the widget of
// the tree's holder.
QHeaderView* ResultTitles(kestoauth::FindReplaceResultTree& tree)
{
    nubraui::ui::SubViewPeer* peer = tree.UI_GetPeer();
    auto* widget = peer ? static_cast<QWidget*>(peer->PeerPlatformWindow()) : nullptr;
    // The peer is the holder or the scroll view in it.
    for (QWidget* holder = widget; holder; holder = holder->parentWidget())
        if (auto* titles = holder->findChild<QHeaderView*>(QStringLiteral("treeHeader"), Qt::FindDirectChildrenOnly))
            return titles;
    return nullptr;
}

TEST(FindReplacePanelUi, TheResultListShowsItsColumnTitlesAndTheirBordersResizeTheColumns)
{
    nubraui::controls::InstallQtControlHosts();
    kestotest::MainWindowHarness h("kesto_FindReplacePanel_ui_tests", [] { kestoauth::RegisterFindReplacePanel(); });
    {
        FindReplacePanel* panel = ShowPanelOn(h, "TextFields");
        ASSERT_TRUE(panel);
        kestoauth::FindReplaceResultTree& tree = *panel->GetResultTree();
        panel->OpenSection(kestoauth::FindReplaceSectionContainer::kResults, true);
        h.Settle();
        QHeaderView* titles = ResultTitles(tree);
        ASSERT_TRUE(titles) << "the list shows a title row";
        EXPECT_TRUE(titles->isVisible());
        const char* const expected[] = {"Location", "Matched Items", "Type", ""};
        ASSERT_EQ(titles->count(), 4);
        for (int column = 0; column < 4; ++column) {
            EXPECT_EQ(titles->model()->headerData(column, Qt::Horizontal).toString().toStdString(), expected[column]);
            EXPECT_EQ(titles->sectionSize(column),
                      static_cast<int>(std::lround(tree.GetColumnWidth(static_cast<uint32_t>(column)))))
                << "column " << column;
        }
        EXPECT_FALSE(titles->sectionsMovable()) << "the user cannot move the columns";
        EXPECT_FALSE(tree.IsColumnMovingByUserAllowed());
        EXPECT_FALSE(titles->isSortIndicatorShown()) << "the rows keep the engine's order";
        // The rows start below the titles.
        const QWidget* scroll = titles->parentWidget()->findChild<QWidget*>(QStringLiteral("treeScrollView"));
        ASSERT_TRUE(scroll);
        EXPECT_EQ(scroll->geometry().top(), titles->geometry().bottom() + 1);

        // A column border dragged by the user is the column's width, and
        // the panel's state keeps it.
        titles->resizeSection(1, 150);
        EXPECT_EQ(tree.GetColumnWidth(1), 150.0f);
        revozodod::proplist::PropList saved;
        panel->DoSaveStateData(saved);
        double width = 0;
        ASSERT_TRUE(saved.GetValue(kestoauth::kMatchColumnWidth, width));
        EXPECT_EQ(width, 150.0);
        // A width loaded with the state shows in the titles.
        revozodod::proplist::PropList loaded;
        loaded.SetValue(kestoauth::kLocationColumnWidth, 101.0);
        panel->DoLoadStateData(loaded);
        h.Settle();
        EXPECT_EQ(titles->sectionSize(0), 101);
    }
    EndHarness(h);
}

// Makes the panel's palette taller by `by` as a user's drag would; false
// when the palette does not answer.
bool MakePaletteTaller(FindReplacePanel& panel, float by)
{
    return ResizePalette(panel, 0, by);
}

// The palette's height, 0 without a palette.
float PaletteHeight(FindReplacePanel& panel)
{
    PELLOWSize size;
    return panel.GetHostWidget() && PELLOWPaletteGetSize(panel.GetHostWidget(), &size) == kPellowOK ? size.height
                                                                                                     : 0.0f;
}

// The bottom edge of a section's sub-view in the panel.
float SectionBottom(FindReplacePanel& panel, int section)
{
    const nubraui::ui::RectF frame = panel.GetSectionView(section)->GetFrame();
    return frame.y + frame.height;
}

// The height of the sections shown, stacked at their layout heights (the
// list not stretched).
float Stacked(FindReplacePanel& panel)
{
    using Sections = kestoauth::FindReplaceSectionContainer;
    float stacked = 0;
    for (int section = 0; section < Sections::kSectionCount; ++section)
        if (panel.GetSectionView(section)->IsVisible())
            stacked += section == Sections::kResults && panel.IsSectionOpen(section)
                           ? 22 + 140
                           : panel.GetSectionView(section)->GetFrame().height;
    return stacked;
}

// Edit > Find and Replace in a shipped workspace opens the panel docked on
// the right, its palette the height of its sections.
void ExpectFindAndReplaceOpensDockedIn(const char* workspace)
{
    FirstStartPreferences();
    using Sections = kestoauth::FindReplaceSectionContainer;
    const fs::path app = MakeFolder("findreplace-app");
    ASSERT_FALSE(app.empty());
    setenv("KESTO_APP_DIR", app.c_str(), 1);
    nubraui::controls::InstallQtControlHosts();
    kestotest::MainWindowHarness h("kesto_FindReplacePanel_ui_tests", [] { kestoauth::RegisterFindReplacePanel(); });
    {
        h.Show();
        ASSERT_TRUE(pellowhost::PanelManager::Instance().LoadPanelSet(
            revozodod::utility::UTF8to16((fs::path(KESTO_SHIPPED_WORKSPACES_DIR) / workspace).string()), true,
            false, true));
        h.Settle();
        ASSERT_TRUE(h.Open(fs::path(KESTO_EXAMPLES_DIR) / "TextFields" / "TextFields.xks"));
        EXPECT_FALSE(FindReplacePanel::FindFirst()) << "made when first asked for";
        QAction* item = h.FindMenuItem(QStringLiteral("Edit"), [](QAction* a) {
            return a->text().startsWith(QStringLiteral("Find and Replace"));
        });
        ASSERT_TRUE(item);
        item->trigger();
        h.Settle();
        FindReplacePanel* panel = FindReplacePanel::FindFirst();
        ASSERT_TRUE(panel);
        EXPECT_TRUE(panel->IsPanelVisible());
        EXPECT_FALSE(panel->IsFloating()) << "docked";
        std::int32_t anchor = -1;
        PELLOWDockGetAnchor(panel->GetPellowDock(), &anchor);
        EXPECT_EQ(anchor, kPellowAnchorRight);
        for (const nubraui::controls::UI_View* control : std::initializer_list<const nubraui::controls::UI_View*>{
                 panel->GetSearchTypePopup(), panel->GetFindField(), panel->GetReplaceField(),
                 panel->GetFindNextButton(), panel->GetFindAllButton(), panel->GetReplaceAllButton()})
            EXPECT_TRUE(UI_ControlHost::IsShownAsWidget(control));
        EXPECT_EQ(PaletteHeight(*panel), Stacked(*panel)) << "the palette fits the sections";
        EXPECT_EQ(SectionBottom(*panel, Sections::kButtonBar), panel->UI_GetLocalRectF().height);
    }
    EndHarness(h);
    unsetenv("KESTO_APP_DIR");
    std::error_code ignored;
    fs::remove_all(app, ignored);
}

TEST(FindReplacePanelUi, EditFindAndReplaceOpensThePanelDockedInTheShippedWorkspace)
{
    ExpectFindAndReplaceOpensDockedIn("Essentials.xml");
}

TEST(FindReplacePanelUi, EditFindAndReplaceOpensThePanelDockedInTheShippedClassicWorkspace)
{
    ExpectFindAndReplaceOpensDockedIn("Classic.xml");
}

TEST(FindReplacePanelUi, EditFindAndReplaceOpensThePanelDockedInTheShippedDebugWorkspace)
{
    ExpectFindAndReplaceOpensDockedIn("Debug.xml");
}

TEST(FindReplacePanel, APaletteFitsItsSectionsDockedAndGrowsOnlyByTheOverflowFloating)
{
    struct Case {
        bool floating, opened;
        float overflow;
        std::optional<float> growth; // none: the palette's sizes are left alone
    };
    const Case cases[] = {
        {false, true, 40, 40},  {false, true, -30, -30},        {false, false, -30, -30}, {false, false, 0, 0},
        {true, true, 40, 40},   {true, true, -30, std::nullopt}, {true, true, 0, std::nullopt},
        {true, false, -30, -30}, {true, false, 25, 25},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kestoauth::FindReplacePaletteGrowth(c.floating, c.opened, c.overflow), c.growth)
            << "floating " << c.floating << " opened " << c.opened << " overflow " << c.overflow;
}

// A floating palette the user made taller than its stack fits the stack
// again on every change of search type, also between the library types
// that share one header (symbol, sound, video, bitmap).
TEST(FindReplacePanelUi, EveryChangeOfSearchTypeFitsTheFloatingPaletteToTheStack)
{
    FirstStartPreferences();
    using Manager = kestoauth::FindReplaceManager;
    nubraui::controls::InstallQtControlHosts();
    kestotest::MainWindowHarness h("kesto_FindReplacePanel_ui_tests", [] { kestoauth::RegisterFindReplacePanel(); });
    {
        FindReplacePanel* panel = ShowPanelOn(h, "TextFields");
        ASSERT_TRUE(panel);
        h.Settle();
        ASSERT_TRUE(panel->IsFloating());
        for (const auto& [from, to] : {std::pair{Manager::kSearchSymbol, Manager::kSearchSound},
                                       std::pair{Manager::kSearchSound, Manager::kSearchSymbol},
                                       std::pair{Manager::kSearchSymbol, Manager::kSearchFont}}) {
            panel->ChooseSearchType(from);
            h.Settle();
            ASSERT_TRUE(ResizePalette(*panel, 0, 120));
            h.Settle();
            ASSERT_GT(PaletteHeight(*panel), Stacked(*panel)) << from;
            panel->ChooseSearchType(to);
            h.Settle();
            EXPECT_EQ(PaletteHeight(*panel), Stacked(*panel)) << from << " to " << to;
        }
    }
}

TEST(FindReplacePanelUi, OptionsAndResultOpenByTheirHeadsAndTheFloatingPaletteFollows)
{
    using Sections = kestoauth::FindReplaceSectionContainer;
    using kestoprocore::KSPreferences;
    nubraui::controls::InstallQtControlHosts();
    kestotest::MainWindowHarness h("kesto_FindReplacePanel_ui_tests", [] { kestoauth::RegisterFindReplacePanel(); });
    {
        // Only the low byte of a stored state counts: 256 is closed.
        KSPreferences::WriteProfileInt(u"FindReplacePanel", u"frSearchContext", 256);
        KSPreferences::WriteProfileInt(u"FindReplacePanel", u"frSearchResult", 0);
        KSPreferences::WriteProfileInt(u"FindReplacePanel", u"FindReplaceSearchType", 1);
        KSPreferences::WriteProfileInt(u"FindReplacePanel", u"FindReplaceSearchContext", 2);
        FindReplacePanel* panel = ShowPanelOn(h, "TextFields");
        ASSERT_TRUE(panel);
        h.Settle();
        EXPECT_TRUE(panel->IsFloating()) << "the workspace opens it floating";
        EXPECT_EQ(panel->GetMinSize().height, 238);
        EXPECT_FALSE(panel->IsSectionOpen(Sections::kSearchContext));
        EXPECT_FALSE(panel->IsSectionOpen(Sections::kResults));
        EXPECT_FALSE(panel->GetSearchContextPopup()->IsVisibleInTree());
        EXPECT_FALSE(panel->GetTextOption(0)->IsVisibleInTree());
        EXPECT_FALSE(panel->GetResultTree()->IsVisibleInTree());
        EXPECT_TRUE(panel->GetFindField()->IsVisibleInTree());
        ASSERT_TRUE(panel->GetOptionsHead());
        ASSERT_TRUE(panel->GetResultHead());
        // The sections stack: type, text header, the heads of OPTIONS and
        // RESULT, the bar; the palette fits them.
        EXPECT_EQ(panel->GetSectionView(Sections::kTextHeader)->GetFrame().y, SectionBottom(*panel, Sections::kSearchType));
        EXPECT_EQ(panel->GetSectionView(Sections::kSearchContext)->GetFrame().y,
                  SectionBottom(*panel, Sections::kTextHeader));
        EXPECT_EQ(panel->GetSectionView(Sections::kSearchContext)->GetFrame().height, 22);
        EXPECT_EQ(PaletteHeight(*panel), Stacked(*panel)) << "the palette fits the stack";
        EXPECT_EQ(panel->UI_GetLocalRectF().height, PaletteHeight(*panel)) << "the panel is its palette's size";
        EXPECT_EQ(panel->UI_GetLocalRectF().width, 286);
        EXPECT_EQ(SectionBottom(*panel, Sections::kButtonBar), panel->UI_GetLocalRectF().height)
            << "the bar on the bottom edge";

        // A click on the head of OPTIONS opens it and stores it; the
        // palette grows to fit what no longer fits.
        const float before = PaletteHeight(*panel), room = panel->UI_GetLocalRectF().height;
        const auto fits = [panel] {
            return PaletteHeight(*panel) == Stacked(*panel) && panel->UI_GetLocalRectF().height == PaletteHeight(*panel) &&
                   SectionBottom(*panel, Sections::kButtonBar) == panel->UI_GetLocalRectF().height;
        };
        panel->GetOptionsHead()->Click();
        h.Settle();
        EXPECT_TRUE(panel->IsSectionOpen(Sections::kSearchContext));
        EXPECT_EQ(KSPreferences::GetProfileInt(u"FindReplacePanel", u"frSearchContext", -1), 1);
        EXPECT_TRUE(panel->GetSearchContextPopup()->IsVisibleInTree());
        EXPECT_TRUE(panel->GetTextOption(0)->IsVisibleInTree());
        EXPECT_EQ(panel->GetSectionView(Sections::kTextOptions)->GetFrame().y,
                  SectionBottom(*panel, Sections::kSearchContext));
        const float opened = SectionBottom(*panel, Sections::kTextOptions) + 22 + 29;
        EXPECT_GT(opened, room);
        const float grown = PaletteHeight(*panel);
        EXPECT_GT(grown, before);
        EXPECT_TRUE(fits()) << "the sections fit the palette, the bar on the bottom edge";
        // Closing it shrinks the palette back; the state is stored.
        panel->GetOptionsHead()->Click();
        h.Settle();
        EXPECT_FALSE(panel->IsSectionOpen(Sections::kSearchContext));
        EXPECT_EQ(KSPreferences::GetProfileInt(u"FindReplacePanel", u"frSearchContext", -1), 0);
        EXPECT_FALSE(panel->GetTextOption(0)->IsVisibleInTree());
        EXPECT_LT(PaletteHeight(*panel), grown);
        EXPECT_TRUE(fits());
        // Opening RESULT where the palette has no room grows it by the
        // list's height; closing it gives that back.
        const float fitted = PaletteHeight(*panel);
        panel->GetResultHead()->Click();
        h.Settle();
        EXPECT_TRUE(panel->IsSectionOpen(Sections::kResults));
        EXPECT_EQ(PaletteHeight(*panel), fitted + 140);
        EXPECT_TRUE(fits());
        panel->GetResultHead()->Click();
        h.Settle();
        EXPECT_EQ(PaletteHeight(*panel), fitted);
        EXPECT_TRUE(fits());

        // A floating palette made taller keeps its size when a section
        // opens with room left; the bar stays at the bottom.
        ASSERT_TRUE(MakePaletteTaller(*panel, 300));
        h.Settle();
        const float tall = PaletteHeight(*panel);
        panel->GetOptionsHead()->Click();
        h.Settle();
        EXPECT_TRUE(panel->IsSectionOpen(Sections::kSearchContext));
        EXPECT_EQ(PaletteHeight(*panel), tall);
        EXPECT_EQ(SectionBottom(*panel, Sections::kButtonBar), panel->UI_GetLocalRectF().height);
        // Find All opens RESULT: stored, and the list takes the height
        // between the heads and the bar.
        panel->GetFindField()->UI_UserEditedText(u"Score");
        FindAll(*panel);
        h.Settle();
        EXPECT_TRUE(panel->IsSectionOpen(Sections::kResults));
        EXPECT_EQ(KSPreferences::GetProfileInt(u"FindReplacePanel", u"frSearchResult", -1), 1);
        EXPECT_TRUE(panel->GetResultTree()->IsVisibleInTree());
        EXPECT_EQ(PaletteHeight(*panel), tall);
        EXPECT_EQ(SectionBottom(*panel, Sections::kResults),
                  panel->GetSectionView(Sections::kButtonBar)->GetFrame().y);
        EXPECT_EQ(SectionBottom(*panel, Sections::kButtonBar), panel->UI_GetLocalRectF().height);
        EXPECT_GT(panel->GetResultTree()->GetFrame().height, 140) << "stretched into the room left";
        // The layout around the list grows with it (it would clip it else).
        const nubraui::ui::RectF around = panel->GetResultTree()->GetParentView()->GetFrame();
        EXPECT_EQ(around.height, panel->GetResultTree()->GetFrame().height);
        EXPECT_EQ(around.width, panel->GetResultTree()->GetFrame().width);
        // The RESULT head closes it again.
        panel->GetResultHead()->Click();
        h.Settle();
        EXPECT_FALSE(panel->IsSectionOpen(Sections::kResults));
        EXPECT_EQ(KSPreferences::GetProfileInt(u"FindReplacePanel", u"frSearchResult", -1), 0);
        EXPECT_FALSE(panel->GetResultTree()->IsVisibleInTree());
        EXPECT_THROW(panel->OpenSection(12, true), std::out_of_range);

        // The least height of every stored search type and state of OPTIONS
        // and RESULT is the height of the sections stacked.
        for (const bool options : {false, true})
            for (const bool result : {false, true})
                for (int type = 0; type < 8; ++type) {
                    panel->ChooseSearchType(type);
                    panel->OpenSection(Sections::kSearchContext, options);
                    panel->OpenSection(Sections::kResults, result);
                    h.Settle();
                    KSPreferences::WriteProfileInt(u"FindReplacePanel", u"FindReplaceSearchType", type);
                    EXPECT_EQ(panel->GetMinSize().height, Stacked(*panel))
                        << "type " << type << " options " << options << " result " << result;
                }
    }
    EndHarness(h);
}

// A frame script's match shows in the Actions panel, selected.
TEST(FindReplacePanelUi, AFrameScriptMatchIsSelectedInTheActionsPanel)
{
    nubraui::controls::InstallQtControlHosts();
    nubratexteditor::InstallQtTextEditor();
    kestotest::MainWindowHarness h("kesto_FindReplacePanel_ui_tests", [] {
        kestoauth::RegisterFindReplacePanel();
        kestoauth::RegisterActionsPanel();
    });
    {
        FindReplacePanel* panel = ShowPanelOn(h, "Hello");
        ASSERT_TRUE(panel);
        panel->ChooseSearchContext(kestoauth::FindReplaceManager::kContextDocument);
        panel->ChooseSearchType(kestoauth::FindReplaceManager::kSearchCode);
        panel->GetCodeFindPopup()->SetValueString(u"hello");
        panel->GetCodeFindPopup()->ContinueInteractiveChange(0);
        FindAll(*panel);
        h.Settle();
        ASSERT_EQ(panel->GetSections().results.GetRowCount(), 1) << RowTexts(*panel);
        panel->ClickRow(0);
        h.Settle();
        pellowhost::PanelManager& panels = pellowhost::PanelManager::Instance();
        EXPECT_TRUE(panels.IsPanelShown(pellowhost::kActionsPanel));
        auto* actions =
            dynamic_cast<kestoauth::ActionscriptFrameTab*>(panels.FindFirstTabOfType(pellowhost::kActionsPanel).get());
        ASSERT_TRUE(actions);
        EXPECT_EQ(actions->GetTextString().find(u"trace(\"hello\")"), 0u) << "the frame's script";
        EXPECT_EQ(actions->GetSelectedTextString(), u"hello");
    }
    EndHarness(h);
    kestoauth::UnregisterActionsPanel();
    nubratexteditor::SetEngineFactory({});
}

// Docked, the palette takes the height of the sections at every open and
// close, with room left or not (floating, it keeps its room); the bar
// keeps to the bottom edge of the dock's share.
TEST(FindReplacePanelUi, DockedThePaletteTakesTheHeightOfTheSections)
{
    FirstStartPreferences();
    using Sections = kestoauth::FindReplaceSectionContainer;
    nubraui::controls::InstallQtControlHosts();
    kestotest::MainWindowHarness h("kesto_FindReplacePanel_ui_tests", [] { kestoauth::RegisterFindReplacePanel(); });
    {
        FindReplacePanel* panel = ShowPanelOn(h, "TextFields");
        ASSERT_TRUE(panel);
        panel->OpenSection(Sections::kSearchContext, false);
        panel->OpenSection(Sections::kResults, false);
        PELLOWWidgetRef right = pellowhost::PanelManager::Instance().GetOrCreatePellowDock(kPellowAnchorRight);
        ASSERT_EQ(PELLOWWidgetMove(panel->GetPellowTabPane(), right, -1), kPellowOK);
        h.Settle();
        ASSERT_FALSE(panel->IsFloating());
        const float closed = Stacked(*panel);
        ASSERT_GT(panel->UI_GetLocalRectF().height, closed + 200) << "the dock leaves room below the sections";
        for (const int section : {Sections::kSearchContext, Sections::kResults}) {
            // A palette taller than the sections shrinks to them all the same.
            ASSERT_TRUE(MakePaletteTaller(*panel, 300));
            h.Settle();
            panel->OpenSection(section, true);
            h.Settle();
            EXPECT_GT(Stacked(*panel), closed) << section;
            EXPECT_EQ(PaletteHeight(*panel), Stacked(*panel)) << "opened " << section;
            EXPECT_EQ(SectionBottom(*panel, Sections::kButtonBar), panel->UI_GetLocalRectF().height);
            panel->OpenSection(section, false);
            h.Settle();
            EXPECT_EQ(PaletteHeight(*panel), closed) << "closed " << section;
        }
    }
    EndHarness(h);
}

// With nothing stored the panel is 286 by 238 (text search, OPTIONS and
// RESULT closed) and its sections fill exactly that, or the size of the
// container it was saved in; sized by the user near 498 by 244 it snaps
// to that; it is greyed while no document is open.
TEST(FindReplacePanelUi, WithNothingStoredThePanelTakesItsLeastSizeAndIsGreyedWithoutADocument)
{
    FirstStartPreferences();
    using Sections = kestoauth::FindReplaceSectionContainer;
    nubraui::controls::InstallQtControlHosts();
    kestotest::MainWindowHarness h("kesto_FindReplacePanel_ui_tests", [] { kestoauth::RegisterFindReplacePanel(); });
    {
        h.Show();
        FindReplacePanel* panel = ShowFindReplacePanel(h);
        ASSERT_TRUE(panel && panel->GetResultTree());
        EXPECT_TRUE(panel->ShouldGrayForView()) << "no document";
        EXPECT_TRUE(panel->IsDisabled());
        for (const PELLOWSize size : {panel->GetMinSize(), panel->GetInitialSize()}) {
            EXPECT_EQ(size.width, 286);
            EXPECT_EQ(size.height, 238);
        }
        // With a saved container that held the panel, it starts at that
        // container's size; a side never set is the least one.
        {
            pellowhost::ContainerState& saved = pellowhost::PanelManager::Instance().GetOrMakeSavedContainerState();
            auto other = std::make_unique<pellowhost::ContainerStateInfo>();
            other->panelIds = {268};
            other->width = 500;
            other->height = 500;
            saved.records.push_back(std::move(other));
            EXPECT_EQ(panel->GetInitialSize().width, 286) << "a container without the panel";
            auto record = std::make_unique<pellowhost::ContainerStateInfo>();
            record->panelIds = {268, FindReplacePanel::kPanelID};
            record->width = 420;
            record->height = 310;
            pellowhost::ContainerStateInfo* held = record.get();
            saved.records.push_back(std::move(record));
            EXPECT_EQ(panel->GetInitialSize().width, 420);
            EXPECT_EQ(panel->GetInitialSize().height, 310);
            held->width = -1;
            EXPECT_EQ(panel->GetInitialSize().width, 286);
            EXPECT_EQ(panel->GetInitialSize().height, 310);
            saved.records.resize(saved.records.size() - 2);
        }
        std::vector<nubraui::ui::PointF> snaps;
        panel->DoGetSnapSizes(snaps);
        ASSERT_EQ(snaps.size(), 1u);
        EXPECT_EQ(snaps[0].x, 498);
        EXPECT_EQ(snaps[0].y, 244);
        EXPECT_FALSE(panel->IsSectionOpen(Sections::kSearchContext));
        EXPECT_FALSE(panel->IsSectionOpen(Sections::kResults));
        EXPECT_TRUE(panel->IsSectionOpen(Sections::kSearchType));

        ASSERT_TRUE(h.Open(fs::path(KESTO_EXAMPLES_DIR) / "TextFields" / "TextFields.xks"));
        h.Settle();
        EXPECT_FALSE(panel->ShouldGrayForView());
        EXPECT_FALSE(panel->IsDisabled());
        EXPECT_EQ(Stacked(*panel), 238) << "the sections stacked";
        PELLOWSize least;
        ASSERT_EQ(PELLOWPaletteGetMinimumSize(panel->GetHostWidget(), &least), kPellowOK);
        EXPECT_EQ(least.height, 238);
        EXPECT_EQ(PaletteHeight(*panel), 238);
        EXPECT_EQ(SectionBottom(*panel, Sections::kButtonBar), panel->UI_GetLocalRectF().height);
        // The user sizes the floating palette: near its snap size it takes
        // that size, further away it keeps the user's.
        ASSERT_TRUE(panel->IsFloating());
        struct Drag {
            PELLOWSize given, taken;
        };
        for (const Drag& drag : {Drag{{492, 239}, {498, 244}}, Drag{{470, 300}, {470, 300}},
                                 Drag{{505, 251}, {498, 244}}, Drag{{507, 244}, {507, 244}}}) {
            ASSERT_EQ(PELLOWUserResizePalette(panel->GetHostWidget(), drag.given), kPellowOK);
            h.Settle();
            PELLOWSize size;
            ASSERT_EQ(PELLOWPaletteGetSize(panel->GetHostWidget(), &size), kPellowOK);
            EXPECT_EQ(size.width, drag.taken.width) << drag.given.width << " x " << drag.given.height;
            EXPECT_EQ(size.height, drag.taken.height) << drag.given.width << " x " << drag.given.height;
            EXPECT_EQ(panel->UI_GetLocalRectF().width, drag.taken.width);
            EXPECT_EQ(panel->UI_GetLocalRectF().height, drag.taken.height);
            EXPECT_EQ(SectionBottom(*panel, Sections::kButtonBar), drag.taken.height);
        }
        // So does a drag of the pane's edge on screen.
        QDockWidget* pane = nullptr;
        for (QWidget* widget : QApplication::allWidgets())
            if (auto* dock = qobject_cast<QDockWidget*>(widget); dock && dock->isVisible() && dock->isFloating())
                if (auto* tabs = dock->findChild<QTabWidget*>(); tabs && tabs->tabText(0) == QStringLiteral("Find and Replace"))
                    pane = dock;
        ASSERT_TRUE(pane);
        const QSize pane507 = pane->size();
        pane->resize(pane507 - QSize(4, 3));
        h.Settle();
        EXPECT_EQ(PaletteHeight(*panel), 244);
        EXPECT_EQ(panel->UI_GetLocalRectF().width, 498);
        EXPECT_EQ(panel->UI_GetLocalRectF().height, 244);
        EXPECT_EQ(pane->size(), pane507 - QSize(9, 0)) << "the pane fits the snapped palette";
        // Closing the document greys it again.
        h.app.CloseAllOpenDocuments(false);
        h.Settle();
        EXPECT_TRUE(panel->ShouldGrayForView());
        EXPECT_TRUE(panel->IsDisabled());
    }
    EndHarness(h);
}

}  // namespace

namespace {
// Answers the two head titles in another language, every other text with
// its default.
class HeadTitleLocalizer : public revozodod::config::Localizer {
public:
    revozodod::UTF16String GetLocalizedString(const char* literal) const override
    {
        const std::string key(literal);
        if (key == "$$$/FindReplace/Section/Name/Options=OPTIONS")
            return u"OPTIONEN";
        if (key == "$$$/FindReplace/Section/Name/Result=RESULT")
            return u"ERGEBNIS";
        return Localizer::GetLocalizedString(literal);
    }
};
} // namespace

// The list of matches: one row selected at a time whatever the keys held,
// an empty list scrolls over 10 pixels, and the engine's status sits at
// the right edge of RESULT's head from the moment it is set; the heads
// are titled through the localiser.
TEST(FindReplacePanelUi, TheResultListSelectsOneRowAndItsStatusSitsAtTheRightOfItsHead)
{
    nubraui::controls::InstallQtControlHosts();
    kestotest::MainWindowHarness h("kesto_FindReplacePanel_ui_tests", [] { kestoauth::RegisterFindReplacePanel(); });
    {
        FindReplacePanel* panel = ShowPanelOn(h, "TextFields");
        ASSERT_TRUE(panel);
        using Sections = kestoauth::FindReplaceSectionContainer;
        panel->ChooseSearchType(kestoauth::FindReplaceManager::kSearchText);
        panel->ChooseSearchContext(kestoauth::FindReplaceManager::kContextDocument);
        panel->OpenSection(Sections::kResults, true);
        panel->TypeFindText(u"e");
        FindAll(*panel);
        kestoauth::FindReplaceResultTree& tree = *panel->GetResultTree();
        ASSERT_GE(tree.CountRows(false), 2u);
        EXPECT_FALSE(tree.GetSupportMultipleSelections());
        tree.SelectRow(tree.GetRow(0), true, true);
        for (const uint8_t modifiers : {uint8_t(nubraui::ui::kModShift), uint8_t(nubraui::ui::kModCommand)}) {
            tree.SelectRowsLogicallyOnMouseDown(tree.GetRow(1), modifiers);
            ASSERT_EQ(tree.GetSelectedRows().size(), 1u) << int(modifiers);
            EXPECT_EQ(tree.GetSelectedRows().front(), tree.GetRow(1)) << int(modifiers);
            tree.SelectRow(tree.GetRow(0), true, true);
        }

        // The engine's status, placed as soon as it is set: 2 pixels from
        // the section's right edge, also after the palette widened.
        nubraui::controls::UI_StaticText* info = panel->GetResultInfo();
        ASSERT_TRUE(info);
        const nubraui::controls::UI_View* section = panel->GetSectionView(Sections::kResults);
        auto rightGap = [&] { return section->GetFrame().width - (info->GetFrame().x + info->GetFrame().width); };
        panel->GetSections().SetExtraInfo(Sections::kResults, CString(u"Searching..."));
        EXPECT_EQ(info->GetText(), u"Searching...");
        EXPECT_EQ(info->GetFontSize(), 10);
        EXPECT_FLOAT_EQ(info->GetFrame().width, std::ceil(nubraui::controls::MeasureText(u"Searching...", 10).width));
        EXPECT_FLOAT_EQ(rightGap(), 2);
        const float narrow = section->GetFrame().width;
        ASSERT_TRUE(ResizePalette(*panel, 60, 0));
        h.Settle();
        ASSERT_GT(section->GetFrame().width, narrow);
        EXPECT_FLOAT_EQ(rightGap(), 2);

        // No match: no row, and the list scrolls over its width and 10.
        panel->TypeFindText(u"no such text anywhere");
        FindAll(*panel);
        EXPECT_EQ(tree.CountRows(false), 0u);
        nubraui::ui::UI_ScrollView* scroll = tree.UI_GetScrollViewAncestor();
        ASSERT_TRUE(scroll);
        EXPECT_EQ(scroll->GetContentSize().y, 10);
        EXPECT_EQ(scroll->GetContentSize().x, tree.UI_GetLocalRectF().width);
        EXPECT_FLOAT_EQ(rightGap(), 2) << "the count of the search";

        // The heads' titles go through the localiser.
        std::unique_ptr<revozodod::config::Localizer> previous =
            revozodod::config::Localizer::Install(std::make_unique<HeadTitleLocalizer>());
        auto other = std::make_shared<FindReplacePanel>(FindReplacePanel::kPanelID, u"Find and Replace");
        const bool built = other->BuildControls();
        revozodod::config::Localizer::Install(std::move(previous));
        ASSERT_TRUE(built);
        EXPECT_EQ(other->GetSectionView(Sections::kSearchContext)->GetLabel()->GetText(), u"OPTIONEN");
        EXPECT_EQ(other->GetSectionView(Sections::kResults)->GetLabel()->GetText(), u"ERGEBNIS");
        // The library name popups list names to choose from.
        EXPECT_EQ(other->GetLibraryFindPopup()->GetPopupType(), 2);
        EXPECT_EQ(other->GetLibraryReplacePopup()->GetPopupType(), 2);
    }
    EndHarness(h);
}

// Listing the library names again keeps each chosen name that is still
// listed, else takes the first (none for an empty list), and stamps only
// when a chosen name changed.
TEST(FindReplacePanel, ListingTheLibraryNamesAgainKeepsOrReplacesTheChosenNames)
{
    struct Case {
        const char* what;
        std::vector<CString> before, after;
        const char16_t *search, *replace;   // chosen before the listing
        const char16_t *searchAfter, *replaceAfter;
        bool stamps;
    };
    const std::vector<Case> cases = {
        {"first listing", {}, {CString(u"a"), CString(u"b")}, u"", u"", u"a", u"a", true},
        {"same names", {CString(u"a"), CString(u"b")}, {CString(u"a"), CString(u"b")}, u"b", u"a", u"b", u"a", false},
        {"chosen renamed", {CString(u"a"), CString(u"b")}, {CString(u"a"), CString(u"c")}, u"b", u"a", u"a", u"a", true},
        {"empty list", {CString(u"a")}, {}, u"a", u"a", u"", u"", true},
        {"duplicates dropped", {}, {CString(u"x"), CString(u"x"), CString(u"y")}, u"", u"", u"x", u"x", true},
    };
    for (const Case& c : cases) {
        kestoauth::FindReplaceSymbolHeaderModel model;
        model.RefreshList(c.before);
        if (*c.search)
            model.SelectSearchName(CString(c.search));
        if (*c.replace)
            model.SelectReplaceName(CString(c.replace));
        model.m_changeStamp = -1;
        model.RefreshList(c.after);
        EXPECT_EQ(model.SelectedSearchName(), CString(c.searchAfter)) << c.what;
        EXPECT_EQ(model.SelectedReplaceName(), CString(c.replaceAfter)) << c.what;
        EXPECT_EQ(model.m_changeStamp != -1, c.stamps) << c.what;
    }
    kestoauth::FindReplaceSymbolHeaderModel twice;
    twice.RefreshList({CString(u"x"), CString(u"x"), CString(u"y")});
    EXPECT_EQ(twice.GetNames(), (std::vector<CString>{CString(u"x"), CString(u"y")}));
}

// Recording an empty find string adds nothing and leaves the code header
// with the newest find text, as its refilled popup shows it; the replace
// side records its empty string first. Recording stamps nothing.
TEST(FindReplacePanel, RecordingTheCodeTextsShowsTheNewestEntries)
{
    using Model = kestoauth::FindReplaceCodeHeaderModel;
    const std::vector<CString> finds = Model::m_findHistoryList, replaces = Model::m_replaceHistoryList;
    Model::m_findHistoryList = {CString(u"abc"), CString(u"def")};
    Model::m_replaceHistoryList = {CString(u"xyz")};
    Model model;
    model.SetFindString(CString());
    model.SetReplaceString(CString());
    model.m_changeStamp = -1;
    model.UpdateFindHistory();
    model.UpdateReplaceHistory();
    EXPECT_EQ(model.FindString(), CString(u"abc"));
    EXPECT_EQ(Model::m_findHistoryList, (std::vector<CString>{CString(u"abc"), CString(u"def")}));
    EXPECT_EQ(model.m_replaceString, CString());
    EXPECT_EQ(Model::m_replaceHistoryList, (std::vector<CString>{CString(), CString(u"xyz")}));
    EXPECT_EQ(model.m_changeStamp, -1);
    Model::m_findHistoryList = finds;
    Model::m_replaceHistoryList = replaces;
}

// Rows the engine adds in a batch show once it lays the list out; choosing
// the search type shown, or typing the text shown, changes nothing.
TEST(FindReplacePanelUi, BatchRowsShowAfterTheLayoutAndRepeatedChoicesChangeNothing)
{
    nubraui::controls::InstallQtControlHosts();
    kestotest::MainWindowHarness h("kesto_FindReplacePanel_ui_tests", [] { kestoauth::RegisterFindReplacePanel(); });
    {
        FindReplacePanel* panel = ShowPanelOn(h, "TextFields");
        ASSERT_TRUE(panel);
        kestoauth::FindReplaceSearchResult& results = panel->GetSections().results;
        kestoauth::FindReplaceResultTree& tree = *panel->GetResultTree();
        results.ClearRows();
        EXPECT_EQ(tree.CountRows(false), 0u);
        for (const char16_t* location : {u"Scene 1", u"Scene 2", u"Scene 3"})
            results.AddResult(CString(location), CString(u"Score"), CString(u"Text"), true);
        EXPECT_EQ(tree.CountRows(false), 0u) << "not laid out yet";
        results.ForceLayout();
        ASSERT_EQ(tree.CountRows(false), 3u);
        EXPECT_EQ(tree.GetRow(2)->GetCellText(0), u"Scene 3");
        results.AddResult(CString(u"Scene 4"), CString(u"Score"), CString(u"Text"), false);
        EXPECT_EQ(tree.CountRows(false), 4u) << "a single row shows at once";

        for (const int type : {kestoauth::FindReplaceManager::kSearchText, kestoauth::FindReplaceManager::kSearchCode}) {
            panel->ChooseSearchType(type);
            panel->TypeFindText(u"Score");
            panel->TypeReplaceText(u"Points");
            kestoauth::FindReplaceSectionContainer& sections = panel->GetSections();
            sections.textHeader.m_changeStamp = sections.codeHeader.m_changeStamp = -1;
            const int shown = sections.GetShownHeader(), rows = results.GetRowCount();
            panel->ChooseSearchType(type);
            panel->TypeFindText(u"Score");
            panel->TypeReplaceText(u"Points");
            EXPECT_EQ(sections.textHeader.m_changeStamp, -1) << type;
            EXPECT_EQ(sections.codeHeader.m_changeStamp, -1) << type;
            EXPECT_EQ(sections.GetShownHeader(), shown) << type;
            EXPECT_EQ(panel->GetSearchTypePopup()->GetValue(), type);
            EXPECT_EQ(results.GetRowCount(), rows) << type;
        }
    }
    EndHarness(h);
}

// A section whose layout cannot be read or built stays empty and the
// others work; a layout without one of its controls loses that control
// alone. The engine runs in every case: Find Next still searches.
TEST(FindReplacePanelUi, ASectionWithoutItsLayoutLeavesTheOtherSectionsWorking)
{
    using Sections = kestoauth::FindReplaceSectionContainer;
    nubraui::controls::InstallQtControlHosts();
    kestotest::MainWindowHarness h("kesto_FindReplacePanel_ui_tests", [] { kestoauth::RegisterFindReplacePanel(); });
    {
        h.Show();
        ASSERT_TRUE(h.Open(fs::path(KESTO_EXAMPLES_DIR) / "TextFields" / "TextFields.xks"));
        const kestopro::ResourceManager* resources = kestopro::GetAppResourceManager();
        ASSERT_TRUE(resources);
        const auto without = [resources](const char* name, const std::string& line) {
            std::string text = resources->GetText(name, "xml").value_or(std::string());
            const size_t at = text.find(line);
            return at == std::string::npos ? std::string() : text.erase(at, text.find('\n', at) - at);
        };
        struct Case {
            const char16_t* section;
            std::optional<std::string> layout;
            bool built, tree, findAll, findField;
        };
        const Case cases[] = {
            {u"frSearchResult", std::nullopt, false, false, true, true},
            {u"frTextHeader", std::string("<UI_SubView id=\"broken\""), false, true, true, false},
            {u"frButtonBar", without("frButtonBar", "<UI_TextButton_Kesto id=\"UI_FINDALL\""), true, true, false,
             true},
        };
        for (const Case& c : cases) {
            const std::string what = revozodod::utility::UTF16to8(c.section);
            if (c.layout)
                ASSERT_FALSE(c.layout->empty()) << what;
            const auto reader = [&c, resources](const std::u16string& name) -> std::optional<std::string> {
                return name == c.section ? c.layout : resources->GetText(revozodod::utility::UTF16to8(name), "xml");
            };
            auto panel = std::make_shared<FindReplacePanel>(FindReplacePanel::kPanelID, u"Find and Replace", reader);
            EXPECT_EQ(panel->BuildControls(), c.built) << what;
            ASSERT_TRUE(panel->GetEngine()) << what;
            EXPECT_EQ(panel->GetResultTree() != nullptr, c.tree) << what;
            EXPECT_EQ(panel->GetFindAllButton() != nullptr, c.findAll) << what;
            EXPECT_EQ(panel->GetFindField() != nullptr, c.findField) << what;
            // The other sections keep their controls.
            EXPECT_TRUE(panel->GetSearchTypePopup() && panel->GetSearchContextPopup()) << what;
            EXPECT_TRUE(panel->GetFindNextButton() && panel->GetReplaceAllButton()) << what;
            EXPECT_TRUE(panel->GetTextOption(0) && panel->GetColorFindSwatch()) << what;
            panel->ChooseSearchType(kestoauth::FindReplaceManager::kSearchText);
            panel->ChooseSearchContext(kestoauth::FindReplaceManager::kContextDocument);
            panel->TypeFindText(u"Score");
            panel->ClickFindNext();
            EXPECT_GE(panel->GetSections().results.GetRowCount(), 1) << what;
            if (panel->GetButtonBar())
                panel->GetButtonBar()->UI_FireTimer(panel->GetButtonTimerID());
            panel->ClickFindAll();
            EXPECT_EQ(panel->GetSections().results.GetRowCount(), 1) << what;
            panel->OpenSection(Sections::kResults, true);
            panel->ChangeInitialFocus();
        }
    }
    EndHarness(h);
}

// The sections are as wide as the container, or as the widest section
// when one is wider; a container without width or height lays nothing out.
TEST(FindReplacePanelUi, TheSectionsTakeTheWidthOfTheContainerOrOfTheWidestSection)
{
    using Sections = kestoauth::FindReplaceSectionContainer;
    nubraui::controls::InstallQtControlHosts();
    kestotest::MainWindowHarness h("kesto_FindReplacePanel_ui_tests", [] { kestoauth::RegisterFindReplacePanel(); });
    {
        h.Show();
        ASSERT_TRUE(h.Open(fs::path(KESTO_EXAMPLES_DIR) / "TextFields" / "TextFields.xks"));
        const kestopro::ResourceManager* resources = kestopro::GetAppResourceManager();
        ASSERT_TRUE(resources);
        for (const float wide : {0.0f, 400.0f}) {
            const auto reader = [resources, wide](const std::u16string& name) -> std::optional<std::string> {
                if (wide > 0 && name == u"frSearchType")
                    return std::string("<UI_SubView id=\"wide\" width=\"400\" height=\"28\"/>");
                return resources->GetText(revozodod::utility::UTF16to8(name), "xml");
            };
            auto panel = std::make_shared<FindReplacePanel>(FindReplacePanel::kPanelID, u"Find and Replace", reader);
            ASSERT_TRUE(panel->BuildControls());
            kestoauth::FindReplaceSectionContainerView& container = *panel->GetContainer();
            container.SetFrame({0, 0, 0, 500});
            EXPECT_EQ(panel->GetSectionView(Sections::kButtonBar)->GetFrame().y, 0) << "not laid out";
            container.SetFrame({0, 0, 286, 500});
            const float width = wide > 0 ? wide + 2 : 286;
            for (int slot = 0; slot < Sections::kSectionCount; ++slot)
                if (panel->GetSectionView(slot)->IsVisible())
                    EXPECT_EQ(panel->GetSectionView(slot)->GetFrame().width, width) << slot << " " << wide;
            EXPECT_EQ(SectionBottom(*panel, Sections::kButtonBar), 500) << wide;
        }
    }
    EndHarness(h);
}

// A script document cannot be searched by frame or scene: a stored
// context of the current frame or scene shows the current document.
TEST(FindReplacePanelUi, AScriptDocumentTurnsAStoredFrameOrSceneContextIntoTheDocument)
{
    const fs::path folder = MakeFolder("findreplace-context");
    ASSERT_FALSE(folder.empty());
    std::ofstream(folder / "Script.as") << "trace(1);\n";
    nubraui::controls::InstallQtControlHosts();
    nubratexteditor::InstallQtTextEditor();
    kestotest::MainWindowHarness h("kesto_FindReplacePanel_ui_tests", [] { kestoauth::RegisterFindReplacePanel(); });
    {
        h.Show();
        ASSERT_TRUE(h.Open(folder / "Script.as"));
        kestoprocore::KSPreferences::WriteProfileInt(u"FindReplacePanel", u"FindReplaceSearchContext", 0);
        FindReplacePanel* panel = ShowFindReplacePanel(h);
        ASSERT_TRUE(panel && panel->GetSearchContextPopup());
        EXPECT_EQ(panel->GetSearchContextPopup()->GetValue(), kestoauth::FindReplaceManager::kContextDocument);
        EXPECT_EQ(panel->GetSearchTypePopup()->GetValue(), kestoauth::FindReplaceManager::kSearchCode);
        EXPECT_TRUE(panel->GetSearchContextPopup()->IsItemDisabled(0));
        EXPECT_TRUE(panel->GetSearchContextPopup()->IsItemDisabled(1));
    }
    EndHarness(h);
    nubratexteditor::SetEngineFactory({});
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

// Find Next from the panel gives the document's tab the focus of the main
// window (the keys go to the stage there), also when the tab was in front
// already; a floating panel keeps its own field's focus and stays active.
TEST(FindReplacePanelUi, FindNextGivesTheDocumentTabTheFocus)
{
    nubraui::controls::InstallQtControlHosts();
    kestotest::MainWindowHarness h("kesto_FindReplacePanel_ui_tests", [] { kestoauth::RegisterFindReplacePanel(); });
    {
        FindReplacePanel* panel = ShowPanelOn(h, "TextFields");
        ASSERT_TRUE(panel);
        panel->ChooseSearchContext(kestoauth::FindReplaceManager::kContextDocument);
        panel->ChooseSearchType(kestoauth::FindReplaceManager::kSearchText);
        panel->TypeFindText(u"Score");
        h.Settle();
        QWidget* tab = h.tabs->GetTabs()->currentWidget();
        ASSERT_TRUE(tab);
        const auto tabHasFocus = [&h, tab] {
            QWidget* focus = h.Window()->focusWidget();
            return focus && (focus == tab || tab->isAncestorOf(focus));
        };
        // Away from the tab, as a click in the timeline leaves it.
        if (QWidget* focus = h.Window()->focusWidget(); focus && (focus == tab || tab->isAncestorOf(focus)))
            focus->clearFocus();
        ASSERT_FALSE(tabHasFocus());
        QWidget* active = QApplication::activeWindow();
        const bool fieldHadFocus = panel->GetFindField()->UI_HasKeyboardFocus();
        panel->ClickFindNext();
        if (panel->GetButtonBar())
            panel->GetButtonBar()->UI_FireTimer(panel->GetButtonTimerID());
        h.Settle();
        EXPECT_GE(panel->GetSections().results.GetRowCount(), 1);
        EXPECT_TRUE(tabHasFocus());
        EXPECT_EQ(QApplication::activeWindow(), active) << "no window is raised over the panel";
        EXPECT_EQ(panel->GetFindField()->UI_HasKeyboardFocus(), fieldHadFocus);
    }
    EndHarness(h);
}
