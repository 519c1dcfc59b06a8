#include "Dialogs/FontMappingDialog.h"

#include <algorithm>

#include "AppFramework/DocumentBase.h"
#include "AppFramework/SketchDoc.h"
#include "Dialogs/CustomControlAdapters.h"
#include "Dodidov/VArovezu.h"
#include "FontManagement/FontManager.h"
#include "FontManagement/FontManagerBase.h"
#include "FontManagement/FontMap.h"
#include "FontMenu/FontMenuEntries.h"
#include "ObjectStore/FontElem.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/StagePlayer.h"
#include "Preferences/KSPreferences.h"
#include "SketchView/SketchView.h"
#include "Utility/CStringZ.h"
#include "nubraui/controls/Controls.h"
#include "Application/Application.h"
#include "Application/HookTable.h"
#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"
#include "ui/UI_TarvelControls_Kesto/FontPopupFill.h"
#include "ui/UI_TarvelControls_Kesto/FontPreviewPopup.h"

namespace {

constexpr const char16_t* kSettings = u"Settings";
constexpr const char16_t* kUseDialog = u"UseFontMappingDlg";

// Falls back to 1, so the dialog is wanted until ValidateAndApply has written a 0.
bool DialogWanted()
{
    return kestoprocore::KSPreferences::GetProfileInt(kSettings, kUseDialog, 1) != 0;
}

CSketchView* ActiveView()
{
    kestopro::Application* app = kestopro::Application::Get();
    return app ? app->GetActiveSketchView() : nullptr;
}

} // namespace

namespace tarvel::model {

// The column order is shared with the headers set in InitControls and with
// UpdateFamilyAndStylePopups, which reads columns 1 and 2 back to find the popup entries.
std::u16string FontMappingItem::GetLabel(unsigned column) const
{
    switch (column) {
    case 0: return missingFontName.Str();
    case 1: return substituteFamily.Str();
    case 2: return substituteStyle.Str();
    default: return {};
    }
}

// The vector owns its nodes through raw pointers. DeleteFonts takes a node out before freeing it,
// so none is freed twice, and a tree showing the nodes has to let go of them before the model
// dies.
FontMappingDialogModel::~FontMappingDialogModel()
{
    for (controls::ItemTreeNode* node : mappingItems)
        delete node;
}

// Compares pointers, not names. The result also indexes fontKeys; -1 means the node is not in this
// model, and callers skip it.
int FontMappingDialogModel::IndexOf(const controls::ItemTreeNode* node) const
{
    auto it = std::find(mappingItems.begin(), mappingItems.end(), node);
    return it == mappingItems.end() ? -1 : static_cast<int>(it - mappingItems.begin());
}

void FontMappingDialogModel::Initialize()
{
    // Stays true unless both a font map and a document are found. Without a map the method returns
    // early with no items, and InitControls then disables OK.
    listAllMappings = true;
    showDialogOnOpen = DialogWanted();
    fontMap = CFontMap::GetInstance();
    if (!fontMap)
        return;
    // Clears the listed flags left by an earlier run, so that after the document's scan only its
    // own missing fonts carry one.
    fontMap->SetAllMappingListed(false);
    if (!m_document)
        if (CSketchView* view = ActiveView())
            m_document = view->GetDocument();
    if (m_document) {
        listAllMappings = false;
        UpdateKestoDocFontMappings();
    }
    FontaroFontManagerBase* fonts = FontaroFontManagerBase::GetInstance();
    for (const auto& [name, info] : fontMap->GetEntries()) {
        // An entry that is neither deleted nor listed is skipped when there is a document, but
        // shown when there is none, as listAllMappings is then true. Deleted entries stay out in
        // both cases.
        if (info.deleted || !(info.listed || listAllMappings))
            continue;
        auto* item = new FontMappingItem;
        item->missingFontName = name;
        // Key 0 shows the "System Default Font" label, so a mapping to the
        // system default is not taken for one without a substitute.
        if (fonts) {
            item->substituteFamily = fonts->GetFamilyName(info.key);
            if (!fonts->IsGenericFont(info.key))
                item->substituteStyle = fonts->GetStyleName(info.key);
        }
        // Key and item are pushed together; every later lookup counts on index i meaning the same
        // row in both vectors.
        fontKeys.push_back(info.key);
        mappingItems.push_back(item);
    }
    // Also covers a missing font manager: the families are then still empty, and each row gets the
    // default label.
    ChooseDefaults();
}

// The first pass fills the rows without a substitute, the second writes all rows to the map. This
// happens before the user sees anything, so cancelling does not take it back, and
// DoFontMappingDialog with dontShow relies on it to get defaults stored.
void FontMappingDialogModel::ChooseDefaults()
{
    if (!fontMap)
        return;
    bool defaulted = false;
    for (size_t i = 0; i < mappingItems.size(); ++i) {
        FontMappingItem* item = ItemAt(i);
        if (!item->substituteFamily.IsEmpty())
            continue;
        item->substituteFamily = fontMap->GetSystemChosenFontString();
        item->substituteStyle = CString();
        fontKeys[i] = 0;
        defaulted = true;
    }
    // Nothing was defaulted, so the rows still show what the map holds, and the file write and the
    // font notice are spared.
    if (!defaulted)
        return;
    FontaroFontManagerBase* fonts = FontaroFontManagerBase::GetInstance();
    if (!fonts)
        return;
    for (size_t i = 0; i < mappingItems.size(); ++i) {
        uint32_t key = fontKeys[i];
        CString name = fonts->GetPSName(key);
        if (name.IsEmpty()) {
            // Only the local key changes. fontKeys[i] keeps its value, so a defaulted row still
            // counts as system default (0) when the user edits or accepts it.
            name = FontaroFontManagerBase::GetSystemDefaultFontName();
            key = fonts->GetFontMenuID(fonts->LookupFont(name));
        }
        fontMap->SetMappedFont(ItemAt(i)->missingFontName, name, key);
    }
    fonts->NotifyFontsAreDirty(false);
    fontMap->SaveToFile();
}

void FontMappingDialogModel::UpdateKestoDocFontMappings()
{
    if (!m_document)
        return;
    // The texts hand their missing fonts to the map (and lay out again).
    m_document->UpdateFontMappings();
    if (FontaroFontManager* fonts = FontaroFontManager::GetInstance())
        fonts->ScanVeldsparFonts(m_document);
    CFontElem::ScanFontSymbols(m_document);
}

// Walks depth first: the object itself if it is text, then each child with its own subtree.
// Siblings of the object passed in are not visited. fontMap is null until Initialize has set it.
void FontMappingDialogModel::UpdateKestoObjectFontMappings(CPicObj* object)
{
    if (!object)
        return;
    if (object->IsPicText())
        static_cast<CPicText*>(object)->UpdateKestoObjectFontMappings(m_document, fontMap);
    for (CPicObj* child = object->GetFirstChild(); child; child = child->GetNext())
        UpdateKestoObjectFontMappings(child);
}

// Changes only the rows and their keys; the map learns of it in ValidateAndApply.
void FontMappingDialogModel::UpdateFontItems(const Nodes* nodes, const CString& family, const CString& style,
                                             uint32_t key)
{
    if (!nodes)
        return;
    for (controls::ItemTreeNode* node : *nodes) {
        const int index = IndexOf(node);
        if (index < 0)
            continue;
        ItemAt(index)->substituteFamily = family;
        ItemAt(index)->substituteStyle = style;
        fontKeys[index] = key;
    }
}

void FontMappingDialogModel::UpdateFontItems(const Nodes* nodes, const CString& style, uint32_t key)
{
    if (!nodes)
        return;
    FontaroFontManagerBase* fonts = FontaroFontManagerBase::GetInstance();
    const CString label = fontMap ? fontMap->GetSystemChosenFontString() : CString();
    for (controls::ItemTreeNode* node : *nodes) {
        const int index = IndexOf(node);
        if (index < 0)
            continue;
        fontKeys[index] = key;
        FontMappingItem* item = ItemAt(index);
        item->substituteStyle = style;
        // A row showing the default label has no real family to go with the new style, so it takes
        // the key's. With style "Bold" chosen, the label gives way to that font's family beside
        // "Bold", while a row already naming a family keeps it.
        if (item->substituteFamily == label && fonts)
            item->substituteFamily = fonts->GetFamilyName(key);
    }
}

void FontMappingDialogModel::UseDefaultFont(const Nodes* nodes)
{
    const CString label = fontMap ? fontMap->GetSystemChosenFontString() : CString();
    // Label and key must change together: the label is what the row shows, and key 0 is what
    // ValidateAndApply looks up.
    const auto reset = [&](size_t index) {
        ItemAt(index)->substituteFamily = label;
        ItemAt(index)->substituteStyle = CString();
        fontKeys[index] = 0;
    };
    if (!nodes || nodes->empty()) {
        for (size_t i = 0; i < mappingItems.size(); ++i)
            reset(i);
        return;
    }
    for (controls::ItemTreeNode* node : *nodes)
        if (const int index = IndexOf(node); index >= 0)
            reset(index);
}

// Frees the nodes, so the tree must be emptied first, and the pointers in the caller's list must
// not be used afterwards.
void FontMappingDialogModel::DeleteFonts(const Nodes* nodes)
{
    if (!nodes)
        return;
    for (controls::ItemTreeNode* node : *nodes) {
        const int index = IndexOf(node);
        if (index < 0)
            continue;
        if (fontMap)
            fontMap->DeleteFont(ItemAt(index)->missingFontName);
        // Both vectors lose the same index: taking index 1 from keys {5, 7, 9} leaves {5, 9},
        // still in step with the items. The index is looked up anew for each node because earlier
        // erasures shift the later ones.
        fontKeys.erase(fontKeys.begin() + index);
        mappingItems.erase(mappingItems.begin() + index);
        delete node;
    }
}

// Goes by fontKeys, not by the family and style texts, so a row whose key was not updated along
// with its texts would be stored with the old font.
bool FontMappingDialogModel::ValidateAndApply()
{
    FontaroFontManagerBase* fonts = FontaroFontManagerBase::GetInstance();
    if (fontMap && fonts) {
        for (size_t i = 0; i < mappingItems.size(); ++i) {
            uint32_t key = fontKeys[i];
            CString name = fonts->GetPSName(key);
            // A key without a name is stored under the default label with a key registered for it,
            // whereas ChooseDefaults stores the actual name of the default font.
            if (name.IsEmpty()) {
                name = fontMap->GetSystemChosenFontString();
                key = fonts->RegisterFontName(name);
            }
            fontMap->SetMappedFont(ItemAt(i)->missingFontName, name, key);
        }
        // Comes after the last SetMappedFont and before the notice, so that keys worked out from
        // the old mapping are dropped before anyone reacts.
        CFontInfo::InvalidateMappedKeys();
        fonts->NotifyFontsAreDirty(false);
        fontMap->SaveToFile();
    }
    if (CSketchView* view = ActiveView())
        if (IStagePlayer* player = view->GetStagePlayer(false))
            player->ResetVeldsparFontMappings();
    VArovezu::ClearCaches();
    // The check box changes only the model, so the preference is written here alone and a
    // cancelled dialog leaves it as it was.
    kestoprocore::KSPreferences::WriteProfileInt(kSettings, kUseDialog, showDialogOnOpen ? 1 : 0);
    return true;
}

} // namespace tarvel::model

namespace tarvel::dialogs {

using namespace nubraui::controls;
using controls::ItemTreeNode;

namespace {

bool PreviewsWanted()
{
    return kestoprocore::KSPreferences::GetProfileInt(u"Application", u"ShowTextMenuPreview", 1) != 0;
}

std::u16string Localised(const char* key)
{
    CStringZ text;
    text.LoadString(key);
    return text.Str();
}

void Enable(UI_View* control, bool on)
{
    if (control)
        utils::EnableCtrl(*control, on);
}

} // namespace

FontMappingDialog::~FontMappingDialog()
{
    // The rows go before the items they show; the tree forgets the
    // controller, which goes with the dialog.
    if (m_tree) {
        m_tree->EmptyTree();
        // Members are destroyed in reverse order of declaration, so m_controller goes before
        // m_tree lets go of the tree; without this call the tree would hold a dangling pointer to
        // it.
        m_tree->InitTree(nullptr, true, false, false, false, false, 0);
    }
}

void FontMappingDialog::InitCustomControlMap(CustomControlMap& map)
{
    map["placeholder"] = custom_controls::TreeAdapterFactory;
    map["combobox"] = custom_controls::FontMenuAdapterFactory;
}

// The popups, buttons and label are fetched before the tree is filled, because InitializeTree ends
// in EnableControls, which sets their state.
void FontMappingDialog::InitControls()
{
    m_family = std::dynamic_pointer_cast<KestoFontNamePreviewPopup>(GetNode<UI_View>("UI_COMBO_FAMILY"));
    m_style = std::dynamic_pointer_cast<KestoFontStylePreviewPopup>(GetNode<UI_View>("UI_COMBO_STYLE"));
    PopulateCombos();
    m_delete = GetNode<UI_View>("ID_Fontmapping_Deletemapping");
    m_default = GetNode<UI_View>("ID_Fontmapping_Usedefault");
    m_dontShow = GetNode<UI_Checkbox>("UI_DONT_SHOW");
    m_label = GetNode<UI_StaticText>("ID_Fontmapping_SubstituteFont");
    m_text = GetNode<UI_StaticText>("ID_Fontmapping_SomeText");
    if (m_model->mappingItems.empty()) {
        Enable(GetNode<UI_View>("UI_OK").get(), false);
        Enable(m_default.get(), false);
    }
    m_tree = GetNode<controls::ItemTree>("UI_ITEM_TREE");
    if (m_tree) {
        m_controller = std::make_unique<controls::ItemTreeController>(this);
        m_tree->InitTree(m_controller.get(), true, false, false, false, false, 0);
        m_tree->SetSupportNoneSelected(true);
        m_tree->SetSupportMultipleSelections(true);
        m_controller->SetSupportMultipleSelections(true);
        m_tree->SetNumberOfColumns(3);
        // The rows are missing fonts, never with rows below them: no room
        // is kept left of their text for a level.
        m_tree->SetAllowChildren(false);
        if (UI_MultiColumnTreeHeaderRow* header = m_tree->CreateHeaderRow()) {
            header->SetAllowUserColumnMove(false);
            header->ShowSortIndicator(false);
            m_missingColumn = header->GetColumnAt(0);
            m_mappedColumn = header->GetColumnAt(1);
            m_styleColumn = header->GetColumnAt(2);
            header->SetColumnTitle(m_missingColumn, Localised("$$$/IDS_COL_MISSINGFONTS=Missing Fonts"));
            header->SetColumnTitle(m_mappedColumn, Localised("$$$/IDS_COL_MAPPEDTO=Mapped To"));
            header->SetColumnTitle(m_styleColumn, Localised("$$$/IDS_COL_MAPPEDTOSTYLE=Style"));
        }
        // The columns share the list's own width as the layout made it.
        const int width = static_cast<int>(m_tree->UI_GetLocalRectF().width);
        // The middle column takes the remainder: a width of 500 gives 166, 168 and 166.
        const int third = width / 3;
        const int rest = width % 3;
        m_tree->SetColumnWidth(0, static_cast<float>(third));
        m_tree->SetColumnWidth(1, static_cast<float>(third + rest));
        // The last column takes what the other two leave: together they fill
        // the list, and no horizontal scroll bar shows.
        m_tree->SetColumnWidth(2, static_cast<float>(width - third - (third + rest)));
        InitializeTree(nullptr);
        m_tree->UI_GainKeyboardFocus(0);
    } else {
        EnableControls(false);
    }
    // The box says the opposite of the flag: checked means do not show. OnDontShowAgainChanged
    // turns it round again.
    if (m_dontShow)
        utils::CheckCtrl(*m_dontShow, !m_model->showDialogOnOpen);
    CStringZ explanation;
    // With a document and its own list the title is named and deleting is hidden; the full list of
    // mappings keeps the delete button.
    if (m_model->listAllMappings || !m_model->GetDocument()) {
        explanation.LoadString("$$$/IDS_MISSINGFONTSDLG_OLDTEXT=Some text uses fonts not installed on your system. "
                               "This text will display and publish using the font mapping below:");
    } else {
        if (m_delete)
            utils::ShowCtrl(*m_delete, false);
        explanation.ReplaceInString("$$$/IDS_MISSINGFONTSDLG_NEWTEXT_S55=The document ^Q@0^Q contains one or more "
                                    "fonts currently not available on your system. The text will display and "
                                    "publish with the font mapping below:",
                                    DocumentOf(*m_model->GetDocument()).GetTitle());
    }
    if (m_text) {
        m_text->SetMultiLine(true);
        utils::SetStringValue(*m_text, explanation);
    }
}

void FontMappingDialog::ConnectControls()
{
    // The cast yields null for an absent control as well as for one of another type, so a layout
    // without the button is simply not connected.
    if (auto* button = dynamic_cast<UI_InteractiveControlView*>(m_delete.get()))
        button->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnDeleteButton(); });
    if (auto* button = dynamic_cast<UI_InteractiveControlView*>(m_default.get()))
        button->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnSysdefButton(); });
    if (m_dontShow)
        m_dontShow->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnDontShowAgainChanged(); });
    // Typing completes the text; only a finished choice changes the rows.
    if (m_family)
        m_family->NotifyWhenChanged([this](UI_ControlChangedMessage* message) {
            if (m_family->ChoiceCompleted(message->kind))
                OnMappingFontChanged();
        });
    if (m_style)
        m_style->NotifyWhenChanged([this](UI_ControlChangedMessage* message) {
            if (m_style->ChoiceCompleted(message->kind))
                OnMappingStyleChanged();
        });
}

// Only deletions need undoing, as the other edits have not left the model. Defaults saved by
// ChooseDefaults remain.
void FontMappingDialog::HandleCancelButton()
{
    if (m_model->fontMap)
        m_model->fontMap->UndeleteAllFonts();
}

std::vector<ItemTreeNode*> FontMappingDialog::Selection() const
{
    std::vector<ItemTreeNode*> selected;
    if (m_tree)
        m_tree->GetSelectedItems(selected);
    return selected;
}

void FontMappingDialog::RestorePreviews()
{
    const bool previews = PreviewsWanted();
    if (m_family)
        m_family->ChangeToOwnerDraw(previews);
    if (m_style)
        m_style->ChangeToOwnerDraw(previews);
}

// Leaves owner drawing off on the style popup, so callers finish with RestorePreviews. A family
// with a single style leaves nothing to choose, and the popup is disabled.
void FontMappingDialog::RefillStyles()
{
    FontaroFontManager* fonts = FontaroFontManager::GetInstance();
    if (!fonts || !m_family || !m_style)
        return;
    m_style->ChangeToOwnerDraw(false);
    fontpopups::AddStyleNames(*fonts, *m_family, *m_style, true);
    m_style->SetEnabled(m_style->GetCount() > 1);
}

void FontMappingDialog::PopulateCombos()
{
    FontaroFontManager* fonts = FontaroFontManager::GetInstance();
    if (!fonts || !m_family || !m_style)
        return;
    m_family->ChangeToOwnerDraw(false);
    m_style->ChangeToOwnerDraw(false);
    m_family->SetPopupType(1);
    m_style->SetPopupType(1);
    fontpopups::PopulateFamiliesTarvel(*fonts, m_model->GetDocument(), *m_family, true, false);
    // The family has to be chosen before RefillStyles, which takes the styles from the family
    // popup.
    m_family->SetValue(0);
    RefillStyles();
    if (m_style->GetCount() > 1)
        m_style->SetValue(0);
    RestorePreviews();
}

// Rows are made anew but the nodes are the model's own, so a selection taken before the rebuild
// can be restored by node even if sorting moves it. The nodes in `select` must still be alive.
void FontMappingDialog::InitializeTree(std::vector<ItemTreeNode*>* select)
{
    if (!m_tree)
        return;
    m_tree->EmptyTree();
    m_tree->AddItems(m_model->mappingItems, nullptr);
    m_tree->SortTree();
    if (!select || select->empty()) {
        EnableControls(false);
        return;
    }
    for (ItemTreeNode* node : *select)
        if (auto* row = m_tree->GetRow(node))
            m_tree->SelectRow(row, true, false);
}

void FontMappingDialog::UpdateSelection(std::vector<ItemTreeNode*>& selected)
{
    // The popups come first: EnableControls decides on the style popup by its count, which
    // refilling may have changed.
    if (!selected.empty())
        UpdateFamilyAndStylePopups(selected.front());
    EnableControls(!selected.empty());
}

// The default button is left out, since it also works with nothing selected.
void FontMappingDialog::EnableControls(bool on)
{
    Enable(m_label.get(), on);
    Enable(m_family.get(), on);
    Enable(m_delete.get(), on);
    Enable(m_style.get(), on && m_style && m_style->GetCount() > 1);
}

void FontMappingDialog::UpdateFamilyAndStylePopups(ItemTreeNode* node)
{
    if (!node || !m_family || !m_style)
        return;
    std::u16string family = node->GetLabel(1);
    std::u16string style = node->GetLabel(2);
    // The label is no family name, so the popups show the font behind the default key instead; the
    // row itself keeps the label.
    if (m_model->fontMap && family == m_model->fontMap->GetSystemChosenFontString().Str())
        if (FontaroFontManagerBase* fonts = FontaroFontManagerBase::GetInstance()) {
            const uint32_t key = fonts->GetDefaultFontKey();
            family = fonts->GetFamilyName(key).Str();
            style = fonts->GetStyleName(key).Str();
        }
    const int index = m_family->FindStringLeft(family);
    // The substitute is not among the families offered, so both popups keep their former values.
    if (index < 0)
        return;
    m_family->SetValue(index);
    RefillStyles();
    const int styleIndex = m_style->FindStringExact(style);
    m_style->SetValue(styleIndex >= 0 ? styleIndex : 0);
    RestorePreviews();
}

void FontMappingDialog::OnMappingFontChanged()
{
    if (!m_family || !m_style)
        return;
    std::vector<ItemTreeNode*> selection = Selection();
    const std::u16string family = m_family->GetValueString();
    // Read before RefillStyles replaces the entries, so that the style can be kept if the new
    // family has it; otherwise the first one is taken.
    const std::u16string previousStyle = m_style->GetValueString();
    RefillStyles();
    int styleIndex = previousStyle.empty() ? -1 : m_style->FindStringLeft(previousStyle);
    if (styleIndex < 0)
        styleIndex = 0;
    m_style->SetValue(styleIndex);
    uint32_t key = m_style->GetItemData(styleIndex);
    // A style entry without a key of its own falls back to the key of the family entry.
    if (key == 0)
        key = m_family->GetItemData(m_family->GetValue());
    RestorePreviews();
    m_model->UpdateFontItems(&selection, CString(family), CString(m_style->GetValueString()), key);
    InitializeTree(&selection);
}

void FontMappingDialog::OnMappingStyleChanged()
{
    if (!m_style)
        return;
    std::vector<ItemTreeNode*> selection = Selection();
    const uint32_t key = m_style->GetItemData(m_style->GetValue());
    m_model->UpdateFontItems(&selection, CString(m_style->GetValueString()), key);
    InitializeTree(&selection);
}

// With nothing selected the model resets every row, and the rebuilt tree then has no selection for
// the popups to follow.
void FontMappingDialog::OnSysdefButton()
{
    std::vector<ItemTreeNode*> selection = Selection();
    m_model->UseDefaultFont(&selection);
    InitializeTree(&selection);
    if (!selection.empty())
        UpdateFamilyAndStylePopups(selection.front());
}

void FontMappingDialog::OnDeleteButton()
{
    std::vector<ItemTreeNode*> selection = Selection();
    if (selection.empty())
        return;
    // The rows go before their items.
    if (m_tree)
        m_tree->EmptyTree();
    m_model->DeleteFonts(&selection);
    // The selected nodes are freed by now, so the tree is rebuilt without a selection. OK is left
    // as it was, which lets the removal of the last row be accepted.
    InitializeTree(nullptr);
    if (m_tree && m_tree->GetTopLevelRows().empty())
        Enable(m_default.get(), false);
}

void FontMappingDialog::OnDontShowAgainChanged()
{
    if (m_dontShow)
        m_model->showDialogOnOpen = m_dontShow->GetValue() == 0;
}

int ShowFontMappingDialog(model::FontMappingDialogModel* model)
{
    auto dialog = std::make_unique<FontMappingDialog>(model);
    dialog->Launch(u"FontMapping", u"", nullptr);
    const int response = dialog->GetResponse();
    // The dialog goes while the caller's model is still alive, as its destructor empties a tree
    // that shows the model's items.
    dialog.reset();
    return response == 1 ? 1 : 2;
}

int DoFontMappingDialog(CSketchDoc* document, bool dontShow)
{
    model::FontMappingDialogModel model(document);
    model.Initialize();
    if (dontShow)
        return 2;
    return ShowFontMappingDialog(&model);
}

// Documents turned away by the format or preference test are not marked as checked, so a later
// showing tests them again, for instance after the preference is turned on.
void DoMissingFontCheckAndShow(CSketchDoc* document)
{
    if (!document || document->IsMissingFontCheckDone())
        return;
    if (document->IsXKS() && !document->HasMissingFonts())
        return;
    if (!DialogWanted())
        return;
    // Set before the dialog opens, so that showing the document again meanwhile does not open a
    // second one.
    document->SetMissingFontCheckDone(true);
    if (document->IsInvisibleDoc())
        if (kestopro::Application* app = kestopro::Application::Get())
            app->BringToForeground();
    model::FontMappingDialogModel model(document);
    model.Initialize();
    // The texts are updated again only after OK, to pick up the substitutes just stored in the
    // map.
    if (model.fontMap && model.fontMap->GetNumListed() > 0 && ShowFontMappingDialog(&model) == 1)
        document->UpdateFontMappings();
}

} // namespace tarvel::dialogs

namespace tarvel::dialogs {

void InstallFontMappingDialog(kestopro::Application& app)
{
    // Run at once and again from the hook, as the command may have no id yet on the first try. The
    // handler test keeps the second run from registering twice. The hook's copy refers to app,
    // which must outlive it.
    auto bind = [&app] {
        const std::int32_t id = app.CommandID("Kestopro.FontMapping");
        if (!id || app.GetCommandHandler().HasCommandHandler(id))
            return;
        app.GetCommandHandler().RegisterCommandFunctions(
            id,
            [](std::int32_t) {
                if (DoFontMappingDialog(nullptr, false) == 1)
                    if (FontaroFontManagerBase* fonts = FontaroFontManagerBase::GetInstance())
                        fonts->NotifyFontsAreDirty(true);
                return true;
            },
            [](orrin::uisupport::EnablementParms& parms) {
                parms.enabled = true;
                return true;
            });
    };
    bind();
    app.GetInitializationHooks().Register("RegisterApplicationCommands", bind);
}

} // namespace tarvel::dialogs
