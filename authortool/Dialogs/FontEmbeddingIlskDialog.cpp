/*
 * Runs the dialog that adds, deletes and edits the fonts embedded in a document. A tree of fonts
 * stands beside panels that show one font at a time: a tree selection reaches OnSelectionChanged,
 * which copies the row's record into the shared model and the controls. In the other direction a
 * control's handler updates the model first and then has the model write itself into the selected
 * row's record. Code that rebuilds the tree holds back selection notices and selects again by font
 * ID, since all rows are replaced. The range rows, the list items and the cached glyph counts are
 * parallel and matched by index.
 */
#include "Dialogs/FontEmbeddingIlskDialog.h"

#include <algorithm>
#include <string>

#include "AppFramework/DocumentServices.h"
#include "AppFramework/SketchDoc.h"
#include "Alerts/Alerts.h"
#include "Dialogs/CustomControlAdapters.h"
#include "Dialogs/LinkagePropertiesHelper.h"
#include "FontManagement/FontManager.h"
#include "ObjectStore/EmbedRangeList.h"
#include "ObjectStore/FontElem.h"
#include "Preferences/KestoHelp.h"
#include "SWFExport/EmbedRanges.h"
#include "SketchView/SketchView.h"
#include "Utility/CStringZ.h"
#include "nubraui/controls/Dialog.h"
#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"
#include "ui/UI_TarvelControls_Kesto/FontPopupFill.h"
#include "ui/UI_TarvelControls_Kesto/FontPreviewPopup.h"
#include "ui/UI_TarvelControls_Kesto/KestoListBox.h"
#include "ui/UI_TarvelControls_Kesto/PlayerVersionUIEnable.h"

namespace tarvel::dialogs {

using namespace nubraui::controls;

namespace {

// The adapter compares a slot's identifier with this name, gives it to the root it creates, and
// InitControls finds the list by it, so all three uses have to agree.
constexpr const char* kRangeList = "UI_INCLUDE_RANGES";

// A function-local static is built on first use, so a source can be installed before this file's
// other statics exist. While it is empty, CounterFor falls back to the font manager.
FontEmbeddingIlskDialog::CounterSource& CounterSourceSlot()
{
    static FontEmbeddingIlskDialog::CounterSource source;
    return source;
}

// Same scheme as the counter's slot. While it is null, OnFontInfoButton makes a desktop opener for
// the one call.
std::shared_ptr<kestoprocore::UrlOpener>& UrlOpenerSlot()
{
    static std::shared_ptr<kestoprocore::UrlOpener> opener;
    return opener;
}

// The range list's slot: a list box with a check box a row.
class RangeListAdapter : public custom_controls::UI_KestoWidgetAdapter {
public:
    RangeListAdapter(const corvane::dictionary_t& parameters, const nubraardwynilsk::WidgetNode& node,
                     const nubraardwynilsk::FactoryToken& token)
        : UI_KestoWidgetAdapter(parameters, node, token)
    {
        SizeFromParameters(360, 170);
        // For another identifier the constructor stops before a list or root is set;
        // PlaceholderFactory takes the missing container as the sign to try elsewhere.
        if (!IdentifierIs(kRangeList))
            return;
        auto list = std::make_shared<UI_KestoListBox>(false, true);
        list->SetFrame({0, 0, m_preferredWidth, m_preferredHeight});
        Finish(list, false, true);
        SetRoot(std::make_unique<custom_controls::UI_KestoPlaceholderRoot>(kRangeList, token, list, true));
    }
};

// Several layout slots share the "placeholder" type. The range list gets the first try, and a node
// that its adapter leaves without a container goes on to the font tree's factory.
nubraardwynilsk::ClientWidgetAdapterP PlaceholderFactory(const corvane::dictionary_t& parameters,
                                                         const nubraardwynilsk::WidgetNode& node,
                                                         const nubraardwynilsk::FactoryToken& token)
{
    auto adapter = std::make_shared<RangeListAdapter>(parameters, node, token);
    if (adapter->GetContainer())
        return adapter;
    return custom_controls::TreeAdapterFactory(parameters, node, token);
}

// Replaces each slash and comma by one dash, so "Head/Bold,2" becomes "Head-Bold-2". The length
// never changes, which lets OnSymbolName put the caret back at its old index. `changed` tells the
// caller whether the field has to be rewritten at all.
CString WithDashes(const CString& text, bool& changed)
{
    std::u16string out = text.Str();
    changed = false;
    for (char16_t& c : out)
        if (c == u'/' || c == u',') {
            c = u'-';
            changed = true;
        }
    return CString(std::move(out));
}

// Whether the document's target player takes the newer outline format for
// embedded fonts. Asked only when the players are known (the application
// installs them); a feature the target does not list counts as missing.
bool TargetTakesDefineFont4(CSketchDoc* document)
{
    if (!documentservices::GetProcs().currentPlayerFeatureSupport)
        return true;
    return documentservices::CurrentPlayerFeatureSupport(document, CString(u"useDefineFont4ForEmbeddedFonts")) == 1;
}

} // namespace

// An empty source brings back the counting by the font manager, because CounterFor tests the slot
// on each call.
void FontEmbeddingIlskDialog::SetCounterSource(CounterSource source)
{
    CounterSourceSlot() = std::move(source);
}

void FontEmbeddingIlskDialog::SetUrlOpener(std::shared_ptr<kestoprocore::UrlOpener> opener)
{
    UrlOpenerSlot() = std::move(opener);
}

// The controller only passes the notice on. It is made in InitControls with raw pointers to the
// tree and the dialog, and the dialog's destructor detaches it from the tree.
void FontEmbDlgTreeController::SelectionChangedHandler()
{
    m_dialog->OnSelectionChanged();
}

// `fontName` is kept as a pointer, not copied: the string has to live until PopulateTree has used
// it during InitControls. `model` is not owned either and must outlast the dialog.
FontEmbeddingIlskDialog::FontEmbeddingIlskDialog(model::FontEmbeddingModel* model, const CString* fontName,
                                                 const TLibraryItemID& folder)
    : LinkagePropertiesDialog(model), m_model(model), m_pendingFontName(fontName)
{
    model->InitializeDefaultBaseClass(model::LinkagePropertiesModel::kFontKind);
    model->folderID = folder;
    // A font's class name needs the player and script of its class tools.
    m_classFieldPlayer = 9;
    m_classFieldScript = 3;
}

// The tree is held by shared pointer and may live longer than the dialog. Its timer callback
// captures `this` and its controller belongs to the dialog, so timer, callback and controller are
// all taken away before the members go.
FontEmbeddingIlskDialog::~FontEmbeddingIlskDialog()
{
    if (m_tree) {
        m_tree->UI_RemoveTimer(kRevertTimer);
        m_tree->timerCallback = nullptr;
        m_tree->InitTree(nullptr);
    }
}

void FontEmbeddingIlskDialog::InitCustomControlMap(CustomControlMap& map)
{
    map["placeholder"] = PlaceholderFactory;
    map["combobox"] = custom_controls::FontMenuAdapterFactory;
    LinkagePropertiesDialog::InitCustomControlMap(map);
}

// Gives a function that counts the glyphs one font has for a run of text. An installed source
// takes precedence; otherwise the returned function looks up the font manager at each call and
// answers 0 without a manager or for an empty run. The key is captured by value, so the function
// does not depend on the dialog or on a later font change.
GlyphCounter FontEmbeddingIlskDialog::CounterFor(uint32_t realKey) const
{
    if (const CounterSource& source = CounterSourceSlot())
        return source(realKey);
    return [realKey](const char16_t* text, int32_t units) -> int32_t {
        FontaroFontManager* fonts = FontaroFontManager::GetInstance();
        return fonts && units > 0 ? fonts->CountGlyphIDs(realKey, text, units) : 0;
    };
}

// The model's key is what the menus deliver; glyphs are counted under the font manager's real key.
// As the count cache is indexed by the real key, menu keys that lead to the same font share one
// counting pass.
uint32_t FontEmbeddingIlskDialog::RealKey() const
{
    FontaroFontManagerBase* fonts = FontaroFontManagerBase::GetInstance();
    return fonts ? fonts->GetRealFontKey(m_model->fontKey) : m_model->fontKey;
}

// The order matters here: nodes are looked up first, then the tree gets its controller, then the
// combos, range rows and tree rows are filled, and only at the end are the enabled states set from
// the result. A node the layout lacks stays null, hence the checks throughout the dialog.
void FontEmbeddingIlskDialog::InitControls()
{
    LinkagePropertiesDialog::InitControls();
    m_tree = std::dynamic_pointer_cast<FontEmbeddingTree>(GetNode<UI_View>("UI_TREE_FONTS"));
    m_tabs = GetNode<UI_TabContainer>("UI_TAB_GROUP");
    m_plus = GetNode<UI_View>("UI_BTN_PLUS");
    m_minus = GetNode<UI_View>("UI_BTN_MINUS");
    m_name = GetNode<UI_TextEdit>("UI_SYMBOL_NAME");
    m_family = std::dynamic_pointer_cast<KestoFontNamePreviewPopup>(GetNode<UI_View>("UI_COMBO_FAMILY"));
    m_style = std::dynamic_pointer_cast<KestoFontStylePreviewPopup>(GetNode<UI_View>("UI_COMBO_STYLE"));
    m_ranges = std::dynamic_pointer_cast<UI_KestoListBox>(GetNode<UI_View>(kRangeList));
    m_characters = GetNode<UI_TextEdit>("UI_INCLUDE_CHARS");
    m_glyphCount = GetNode<UI_StaticText>("UI_GLYPH_COUNT");
    m_copyright = GetNode<UI_TextEdit>("UI_COPYRIGHT");
    m_moreInfo = GetNode<UI_View>("UI_BTN_MORE_INFO");
    m_help = GetNode<UI_View>("UI_BTN_HELP");
    m_classic = GetNode<UI_RadioButton>("UI_RADIO_CLASSIC");
    m_defineFont4 = GetNode<UI_RadioButton>("UI_RADIO_VELDSPAR");
    // Return in a field commits it; it does not close the dialog.
    if (UI_Dialog* window = EnclosingDialog(m_name.get()))
        window->SetTextEditReturnClosesDialog(false);
    if (m_tabs) {
        m_tabs->SetWantsKeyboardFocus(false);
        m_tabs->SetCurrentTab(0);
    }
    if (m_tree) {
        m_treeController = std::make_unique<FontEmbDlgTreeController>(m_tree.get(), this);
        m_tree->InitTree(m_treeController.get());
        // The one timer on the tree is the delayed alert about a rejected name, started in
        // OnSymbolName.
        m_tree->timerCallback = [this] { RevertSymbolName(); };
    }
    if (m_glyphCount) {
        // The estimate's text ends at 340 whatever the layout gave it.
        RectF frame = m_glyphCount->GetFrame();
        frame.width = 340;
        m_glyphCount->SetFrame(frame);
    }
    // The combos come first and give the model a font. OnFontName already asks for range counts
    // here, but RepopulateRanges returns at once as no range rows exist yet.
    PopulateCombos();
    PopulateRanges();
    if (m_ranges && m_ranges->GetItemCount() > 0)
        m_ranges->SelectItem(0, true, true);
    // True only when the dialog was opened for a particular font. Without that no row was
    // selected, so nothing has put counts into the new range labels, and the call below does it
    // for the default font.
    const bool selected = PopulateTree();
    if (!selected)
        RepopulateRanges();
    UpdateCheckboxesInDialogFromModel();
    UpdateGlyphCount();
    UpdateAllDisabledStates();
    // Editing stays on in both cases; minus is off while there is no font row to delete.
    DisableControls(false, !selected);
}

void FontEmbeddingIlskDialog::ChangeInitialSize()
{
    // The layout has placed its nodes for the last time (once more after
    // InitControls): the tree reaches down to the tab group's bottom and
    // one pixel further; plus and minus sit below both.
    if (!m_tree || !m_tabs)
        return;
    const RectF tree = m_tree->UI_GetLocalRectF();
    const RectF tabs = m_tabs->UI_GetLocalRectF();
    RectF frame = m_tree->GetFrame();
    // The height runs from the tree's top to one pixel below the tabs. With tabs at y 10 and 400
    // high and the tree at y 30, it is 10 + 400 + 1 - 30 = 381.
    frame.height = tabs.y + tabs.height + 1 - tree.y;
    m_tree->SetFrame(frame);
}

void FontEmbeddingIlskDialog::ConnectControls()
{
    // The base connects its controls first; the linkage controls are then connected again below
    // with handlers that call the base's handler themselves.
    LinkagePropertiesDialog::ConnectControls();
    // The linkage boxes and fields also go into the selected record.
    const auto after = [this](const auto& control, auto base, bool radio) {
        if (!control)
            return;
        // The base handler runs first because it brings the new value into the model, and the
        // record is written from the model. While a selection change fills the fields, messages
        // other than a value change are dropped, so text being loaded for one font is not taken
        // for an edit. `base` is a pointer to a member function, called on this dialog.
        control->NotifyWhenChanged([this, base, radio](UI_ControlChangedMessage* message) {
            if (m_inSelectionChange && message->kind != kChangeValue)
                return;
            (this->*base)(message);
            // Whether the outline format can be chosen depends on export for script and import for
            // sharing, so the check boxes passed with `radio` work it out again; the text fields
            // have no part in it.
            if (radio)
                EnableRadio(true);
            m_model->ApplyModelToSelectedRowInTree(m_tree.get());
        });
    };
    after(m_exportAS, &LinkagePropertiesDialog::OnSymbolExportAS, true);
    after(m_exportFrame, &LinkagePropertiesDialog::OnSymbolExportInFrame, false);
    after(m_exportSharing, &LinkagePropertiesDialog::OnSymbolExportSharing, true);
    after(m_importSharing, &LinkagePropertiesDialog::OnSymbolImportSharing, true);
    after(m_class, &LinkagePropertiesDialog::OnStringsChanged, false);
    after(m_baseClass, &LinkagePropertiesDialog::OnStringsChanged, false);
    after(m_url, &LinkagePropertiesDialog::OnStringsChanged, false);
    if (auto* plus = dynamic_cast<UI_InteractiveControlView*>(m_plus.get()))
        plus->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnPlusButton(); });
    if (auto* minus = dynamic_cast<UI_InteractiveControlView*>(m_minus.get()))
        minus->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnMinusButton(); });
    if (m_name)
        m_name->NotifyWhenChanged([this](UI_ControlChangedMessage* message) { OnSymbolName(message->kind); });
    if (m_family)
        m_family->NotifyWhenChanged([this](UI_ControlChangedMessage* message) { OnFontCombo(message->kind); });
    if (m_style)
        m_style->NotifyWhenChanged([this](UI_ControlChangedMessage* message) { OnStyleCombo(message->kind); });
    // The row index is ignored, as OnIncludeRanges reads all check boxes and builds the whole list
    // anew.
    if (m_ranges)
        m_ranges->SetCheckboxChangedCallback([this](size_t) { OnIncludeRanges(); });
    if (m_characters)
        m_characters->NotifyWhenChanged([this](UI_ControlChangedMessage* message) { OnIncludeChars(message->kind); });
    if (m_classic)
        m_classic->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnDefineFont3(); });
    if (m_defineFont4)
        m_defineFont4->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnDefineFont4(); });
    if (auto* help = dynamic_cast<UI_InteractiveControlView*>(m_help.get()))
        help->NotifyWhenChanged([](UI_ControlChangedMessage*) {
            kestoprocore::CKestoHelp::LaunchHelp(CString(u"HELPID_DIALOG_FONTEMBEDDING"));
        });
    if (auto* moreInfo = dynamic_cast<UI_InteractiveControlView*>(m_moreInfo.get()))
        moreInfo->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnFontInfoButton(); });
}

// The base settles the linkage controls first; the outline-format buttons then follow with their
// own stricter conditions.
void FontEmbeddingIlskDialog::UpdateAllDisabledStates()
{
    LinkagePropertiesDialog::UpdateAllDisabledStates();
    EnableRadio(true);
}

// ----- Fonts and the tree

void FontEmbeddingIlskDialog::PopulateCombos()
{
    FontaroFontManager* fonts = FontaroFontManager::GetInstance();
    if (!m_family || !m_style || !fonts)
        return;
    m_family->SetPopupType(1);
    m_style->SetPopupType(1);
    fontpopups::PopulateFamiliesTarvel(*fonts, m_model->GetDocument(), *m_family, false, true);
    // Times is the starting family; where it is not in the list, the first entry takes its place.
    int times = m_family->FindStringExact(u"Times");
    if (times < 0)
        times = 0;
    m_family->SetValueString(m_family->GetItemValueString(times), true);
    m_family->ChangeToOwnerDraw(true);
    OnFontName(times);
}

void FontEmbeddingIlskDialog::OnFontName(int familyIndex)
{
    FontaroFontManager* fonts = FontaroFontManager::GetInstance();
    if (!m_family || !m_style || !fonts)
        return;
    m_family->SetValue(familyIndex);
    m_model->familyName = CString(m_family->GetValueString());
    m_model->fontKey = m_family->GetItemData(familyIndex);
    // Read before AddStyleNames refills the list, since the old choice is looked for among the new
    // family's styles.
    const std::u16string previous = m_style->GetValueString();
    fontpopups::AddStyleNames(*fonts, *m_family, *m_style, true);
    m_style->ChangeToOwnerDraw(true);
    m_style->SetEnabled(m_style->GetCount() >= 2);
    int styleIndex = m_style->FindStringExact(previous);
    std::u16string style = previous;
    // A style of the same name is kept across families. If "Bold" was chosen and the new family
    // has only "Regular" and "Italic", the search gives -1 and "Regular" at index 0 is taken. With
    // no styles at all the index stays -1 and the name is empty.
    if (styleIndex < 0) {
        styleIndex = m_style->GetCount() > 0 ? 0 : -1;
        style = styleIndex == 0 ? m_style->GetItemValueString(0) : std::u16string();
    }
    m_model->styleName = CString(style);
    m_style->SetValue(styleIndex);
    // The style's key replaces the family's, as it names the exact font. A style entry whose key
    // is 0 leaves the family's key, set further up, in place.
    if (m_style->GetCount() == 0)
        m_model->fontKey = m_family->GetItemData(familyIndex);
    else if (uint32_t key = m_style->GetItemData(styleIndex))
        m_model->fontKey = key;
    if (m_copyright) {
        const uint32_t key = styleIndex >= 0 && m_style->GetCount() > 0 ? m_style->GetItemData(styleIndex)
                                                                         : m_family->GetItemData(familyIndex);
        m_copyright->SetText(fonts->GetFontInfoString(key));
        m_copyright->SetSelection(0, 0);
    }
    RepopulateRanges();
    UpdateGlyphCount();
}

void FontEmbeddingIlskDialog::OnStyleName(int styleIndex)
{
    FontaroFontManager* fonts = FontaroFontManager::GetInstance();
    if (!m_style || !fonts)
        return;
    m_style->SetValue(styleIndex);
    m_model->styleName = CString(m_style->GetValueString());
    const bool chosen = styleIndex >= 0 && m_style->GetCount() > 0;
    if (chosen)
        m_model->fontKey = m_style->GetItemData(styleIndex);
    if (m_copyright) {
        // No style chosen: no font to tell about.
        m_copyright->SetText(chosen ? fonts->GetFontInfoString(m_model->fontKey) : std::u16string());
        m_copyright->SetSelection(0, 0);
    }
}

// Rebuilds all rows from the model's records, leaving out those marked deleted. The result is true
// only when a font name given at opening was found or added and its row selected; later calls
// answer false, and the caller selects a row itself.
bool FontEmbeddingIlskDialog::PopulateTree()
{
    if (!m_tree)
        return false;
    // The old value is restored rather than set to false, because OnFontCombo and OnStyleCombo
    // call this with notices already held back and need them to stay so.
    const bool suppress = m_tree->suppressSelectionNotify;
    m_tree->suppressSelectionNotify = true;
    m_tree->RemoveAllRows();
    for (model::EmbeddedFont* font : m_model->fonts)
        if (!font->deleted)
            PutFontIntoTree(*font);
    m_tree->SortTree();
    m_tree->suppressSelectionNotify = suppress;
    // The name serves once. Both ways out below clear it, so a later rebuild neither selects nor
    // adds that font again.
    if (!m_pendingFontName || m_pendingFontName->IsEmpty())
        return false;
    const int32_t id = m_model->GetFontIDByPSName(m_pendingFontName);
    if (id >= 0) {
        m_tree->SelectRowByID(id, false);
        m_pendingFontName = nullptr;
        return true;
    }
    // The document does not embed this font yet. Its family, style and key are first put into the
    // model from the name, then a record is added and gets a row of its own.
    if (FontaroFontManager* fonts = FontaroFontManager::GetInstance())
        m_model->fontKey = fonts->GetMenuDataForFont(*m_pendingFontName, m_model->familyName, m_model->styleName);
    const int32_t added = m_model->AddNewFont();
    m_pendingFontName = nullptr;
    m_tree->suppressSelectionNotify = true;
    PutFontIntoTree(*m_model->FindFont(added));
    m_tree->SortTree();
    m_tree->suppressSelectionNotify = suppress;
    // Done after notices are restored, so that the selection can fill the panels for this font.
    m_tree->SelectRowByID(added, false);
    return true;
}

// The tree has two levels: one folder row per family, and under it a row for each embedded font. A
// folder is made when the family's first font arrives and is shared by the later ones.
void FontEmbeddingIlskDialog::PutFontIntoTree(model::EmbeddedFont& font)
{
    FontEmbeddingTreeNode* folder = m_tree->FindFontRow(font.familyName);
    if (!folder) {
        auto row = std::make_shared<FontEmbeddingTreeNode>(font.familyName.Str(), m_tree.get());
        if (FontaroFontManager* fonts = FontaroFontManager::GetInstance())
            row->fontType = static_cast<int>(fonts->GetFontType(font.fontKey));
        m_tree->AppendRow(row);
        // The raw pointer is used after `row` is gone, which relies on the tree holding the row it
        // was just given.
        folder = row.get();
    }
    // An item's library path; a new font's name.
    CString label;
    if (font.fontElem)
        if (CSketchDoc* document = m_model->GetDocument())
            LibraryOf(*document).GetLibraryController()->GetItems().GetPath(font.fontElem, label);
    if (label.IsEmpty())
        label = font.symbolName;
    auto row = std::make_shared<FontEmbeddingTreeNode>(label.Str(), font.styleName.Str(), m_tree.get());
    // The ID is the link from a row back to its record. Rows come and go with each rebuild, so
    // code that needs the record looks it up by this ID.
    row->fontID = font.fontID;
    folder->AppendChildRow(row);
    m_tree->RowsChanged();
}

// Decides whether the font being left may be left, then shows the new selection. The tree has
// already moved when this runs, so a refusal means selecting the previous row again. Folder rows
// have nothing to check and are left freely.
void FontEmbeddingIlskDialog::OnSelectionChanged()
{
    // Saved and put back at every exit, so a nested call does not clear the flag for the outer
    // one.
    const bool was = m_inSelectionChange;
    m_inSelectionChange = true;
    if (FontEmbeddingTreeNode* previous = m_tree->GetPreviouslySelectedNonFolderRow()) {
        // Notices are held back while the previous row is selected again; otherwise that selection
        // would run this handler once more.
        const auto back = [&] {
            const bool suppress = m_tree->suppressSelectionNotify;
            m_tree->suppressSelectionNotify = true;
            m_tree->SelectRow(previous, true, true);
            m_tree->suppressSelectionNotify = suppress;
        };
        // A rejected name is still waiting for its alert. The row has to stay, as RevertSymbolName
        // will put the old name back into the field of the font shown.
        if (m_model->revertPending) {
            back();
            m_inSelectionChange = was;
            return;
        }
        if (m_tabs && m_tabs->GetCurrentTab() == 1) {
            // Switched off for the call so that the linkage values are only validated and not
            // applied to the item; the old setting returns right after. The qualified call runs
            // the linkage model's own version, not an override in the font model.
            const bool apply = m_model->applyOnValidate;
            m_model->applyOnValidate = false;
            const bool valid = m_model->LinkagePropertiesModel::ValidateAndApply();
            m_model->applyOnValidate = apply;
            FocusControls();
            if (!valid) {
                back();
                m_inSelectionChange = was;
                return;
            }
        }
    }
    // Three cases: a font row shows its font for editing; a family folder shows its first font
    // with editing and minus off; with neither, no record is loaded and minus is off.
    if (FontEmbeddingTreeNode* row = m_tree->GetSelectedNonFolderRow()) {
        UpdatePanelsFromRow(row);
        DisableControls(false, false);
    } else if (FontEmbeddingTreeNode* first = m_tree->GetFirstChildRowOfSelectedFolderRow()) {
        UpdatePanelsFromRow(first);
        DisableControls(true, true);
    } else {
        UpdatePanelsFromRow(nullptr);
        DisableControls(false, true);
    }
    m_inSelectionChange = was;
}

// Loads a row's record into the model and the controls. The order follows the dependencies: item,
// name, family, style, then ranges and characters, then the linkage texts. Without a record the
// model keeps its values and only the controls are refreshed.
void FontEmbeddingIlskDialog::UpdatePanelsFromRow(FontEmbeddingTreeNode* row)
{
    model::EmbeddedFont* font = row ? m_model->FindFont(row->fontID) : nullptr;
    if (font) {
        // Decides whether the linkage values come from the record. A font already in the library
        // needs both a change and an earlier visit; a new font only the earlier visit. So the
        // first visit to a library font gives false, and a visit after an edit gives true. The
        // flag is set only after this test, or the first visit would count as an earlier one.
        const bool push = font->fontElem ? font->IsChanged() && font->linkageLoaded : font->linkageLoaded;
        font->linkageLoaded = true;
        m_model->SetLibraryItem(font->fontElem);
        m_model->valuesPreset = push;
        m_model->InitializeDefaultBaseClass(model::LinkagePropertiesModel::kFontKind);
        m_model->folderID = font->parentID;
        // Set before the field is filled: OnSymbolName returns when the text equals the pending
        // name, so loading a font is not treated as renaming it.
        m_model->pendingName = font->symbolName;
        if (m_name)
            utils::SetStringValue(*m_name, font->symbolName);
        // The family goes first because it rebuilds the style list in which the record's style is
        // then looked up. OnFontName may settle on another style in between; OnStyleName corrects
        // that.
        if (m_family)
            OnFontName(m_family->FindStringExact(font->familyName.Str()));
        if (m_style)
            OnStyleName(m_style->FindStringExact(font->styleName.Str()));
        m_model->outlineFormat = font->outlineFormat;
        if (push) {
            m_model->UpdateExportForAS(font->exportForAS);
            m_model->UpdateExportInFrame(font->exportInFirstFrame);
            m_model->UpdateExportSharing(font->exportForSharing);
            m_model->UpdateImportSharing(font->importForSharing);
        }
        // The check boxes and the characters both have to be in place before the estimate, which
        // reads the one from the list and the other from the model.
        UpdateRanges(font->embedRanges);
        m_model->embeddedCharacters = font->embeddedCharacters;
        if (m_characters)
            utils::SetStringValue(*m_characters, font->embeddedCharacters);
        UpdateGlyphCount();
        if (push) {
            m_model->UpdateClassname(font->className);
            m_model->UpdateBaseClass(font->baseClassName);
            m_model->UpdateURL(font->sharingURL);
        }
        // Runs with the values from the record already in the model and the preset mark still set;
        // the mark is cleared straight after so that it covers this load only.
        m_model->LinkagePropertiesModel::Initialize();
        m_model->valuesPreset = false;
        UpdateCheckboxesInDialogFromModel();
    }
    UpdateControls();
}

// The two switches are independent: a folder turns both off, an empty selection only minus. With
// editing on, the linkage controls are not simply enabled; the model works out which of them apply
// and the controls follow it.
void FontEmbeddingIlskDialog::DisableControls(bool disableEditing, bool disableMinus)
{
    const bool editing = !disableEditing;
    if (m_minus)
        utils::EnableCtrl(*m_minus, !disableMinus);
    for (UI_View* control : std::initializer_list<UI_View*>{m_name.get(), m_family.get(), m_ranges.get(),
                                                            m_characters.get(), m_glyphCount.get(), m_copyright.get()})
        if (control)
            utils::EnableCtrl(*control, editing);
    if (m_moreInfo)
        utils::EnableCtrl(*m_moreInfo, editing);
    if (editing) {
        m_model->UpdateAndEnableAll();
        EnableControls();
        UpdateControls();
    } else {
        for (UI_View* control : std::initializer_list<UI_View*>{m_exportAS.get(), m_exportFrame.get(),
                                                                m_exportSharing.get(), m_importSharing.get(),
                                                                m_class.get(), m_baseClass.get(), m_url.get()})
            if (control)
                utils::EnableCtrl(*control, false);
        // Their check and edit buttons go with the fields: Edit would
        // otherwise close the dialog from a row that edits nothing. The
        // player-version check keeps them off too until editing is back.
        for (UI_View* button : std::initializer_list<UI_View*>{m_classCheck.get(), m_classEdit.get(),
                                                               m_baseCheck.get(), m_baseEdit.get()}) {
            if (!button)
                continue;
            if (auto* enabler = dynamic_cast<CPlayerVersionUIEnable*>(button))
                enabler->SetBaseEnableState(false);
            utils::EnableCtrl(*button, false);
        }
    }
    EnableRadio(editing);
    // The style list needs at least two entries to offer a choice, the same rule as in OnFontName,
    // so enabling the panel must not override it.
    if (m_style)
        utils::EnableCtrl(*m_style, editing && m_style->GetCount() >= 2);
}

// The outline format can be chosen only if all of this holds: player above 9, script above 2, a
// target that takes the newer format, and a font that is exported for script or imported for
// sharing. Player 10 with script 3 and export on enables both buttons; player 9 disables them
// whatever the rest says. `enable` can only narrow this, never force the buttons on.
void FontEmbeddingIlskDialog::EnableRadio(bool enable)
{
    const LinkagePropertiesHelper helper(m_model);
    const bool on = enable && helper.GetPlayerVersion() > 9 && helper.GetASVersion() > 2 &&
                    TargetTakesDefineFont4(m_model->GetDocument()) &&
                    (m_model->importForRuntimeSharing || m_model->exportForAS);
    for (UI_View* radio : std::initializer_list<UI_View*>{m_classic.get(), m_defineFont4.get()})
        if (radio)
            utils::EnableCtrl(*radio, on);
}

// Format 0 marks the classic button and format 1 the other; the two are set together, so they
// cannot both be marked.
void FontEmbeddingIlskDialog::UpdateCheckboxesInDialogFromModel()
{
    if (m_classic)
        m_classic->SetValue(m_model->outlineFormat == 0 ? 1 : 0);
    if (m_defineFont4)
        m_defineFont4->SetValue(m_model->outlineFormat == 1 ? 1 : 0);
    EnableControls();
}

// ----- Handlers

void FontEmbeddingIlskDialog::OnPlusButton()
{
    const int32_t id = m_model->AddNewFont();
    // The new record has no row until the tree is rebuilt, so the selection by its ID comes last.
    PopulateTree();
    m_tree->SelectRowByID(id, false);
}

void FontEmbeddingIlskDialog::OnMinusButton()
{
    FontEmbeddingTreeNode* row = m_tree ? m_tree->GetSelectedNonFolderRow() : nullptr;
    model::EmbeddedFont* font = row ? m_model->FindFont(row->fontID) : nullptr;
    if (!font)
        return;
    CStringZ text;
    text.ReplaceInString("$$$/FontEmbed/DeleteWarning=Are you sure you want to delete ^Q@0 @1^Q? Text using this "
                         "font may look different on other computers.",
                         font->familyName, CString(row->displayName));
    if (alerts::ShowCaution(CString(text.GetString()), 1) != 1)
        return;
    // The record is only marked and stays in the model's list; PopulateTree skips it from then on.
    font->deleted = true;
    m_tree->DeleteSelectedNonFolderRow();
    // When no other font row has become selected, the panels are put into the same state as for an
    // empty selection.
    if (!m_tree->GetSelectedNonFolderRow()) {
        UpdatePanelsFromRow(nullptr);
        DisableControls(false, true);
    }
}

// Works at two moments. While typing, slashes and commas turn into dashes at once; only on commit
// is the name checked and written to the record. Other message kinds and a name equal to the
// current one are ignored.
void FontEmbeddingIlskDialog::OnSymbolName(int kind)
{
    if (!m_name || (kind != kChangeEditing && kind != kChangeCommitted))
        return;
    CString text;
    utils::GetStringValue(*m_name, text);
    if (text == m_model->pendingName)
        return;
    bool changed = false;
    text = WithDashes(text, changed);
    if (changed) {
        // Setting the text can move the caret. The replacement keeps the length, so the old index
        // still points to the same place.
        const int caret = m_name->GetSelectionStart();
        utils::SetStringValue(*m_name, text);
        m_name->SetSelection(caret, caret);
    }
    if (kind != kChangeCommitted)
        return;
    CString name = text;
    // The check works on a copy, so `text` still holds what the user typed when the refused case
    // tests it for being empty. An empty name raises no alert and leaves the pending name as it
    // was.
    if (m_model->NewNameIsOK(name)) {
        m_model->pendingName = name;
        m_model->ApplyModelToSelectedRowInTree(m_tree.get());
    } else if (!text.IsEmpty() && m_tree) {
        // The alert waits for the timer instead of opening inside the field's commit message.
        // Until it has run, the mark keeps OnSelectionChanged on this row.
        m_model->revertPending = true;
        m_tree->UI_InstallTimer(kRevertDelay, kRevertTimer);
    }
}

// Tells the user about the rejected name and puts the last accepted one back. The timer is removed
// first, so it cannot fire again while the alert is open.
void FontEmbeddingIlskDialog::RevertSymbolName()
{
    if (m_tree)
        m_tree->UI_RemoveTimer(kRevertTimer);
    // Read before the field is reset, because the message quotes the rejected name.
    CString shown;
    if (m_name)
        utils::GetStringValue(*m_name, shown);
    CStringZ text;
    text.ReplaceInString("$$$/IDS_LIB_NAMETAKEN=The name ^Q@0^Q is already taken. Please use a different name.",
                         shown);
    alerts::ShowCaution(CString(text.GetString()), 0);
    if (m_tabs)
        m_tabs->SetWantsKeyboardFocus(false);
    if (m_name) {
        utils::SetStringValue(*m_name, m_model->pendingName);
        utils::FocusAndSelect(*m_name);
    }
    // Cleared last, so that a selection change arriving while the alert is up or the field is
    // being reset is still turned back.
    m_model->revertPending = false;
}

// A new family may move the font to another folder, so the tree is rebuilt. The record has to take
// the model's values first, as PopulateTree reads the records, not the model. Messages sent before
// the user has settled on an entry are ignored.
void FontEmbeddingIlskDialog::OnFontCombo(int kind)
{
    if (!m_family || !m_family->ChoiceCompleted(kind))
        return;
    const bool suppress = m_tree ? m_tree->suppressSelectionNotify : false;
    if (m_tree)
        m_tree->suppressSelectionNotify = true;
    // The selected row will not survive the rebuild; its ID does, and finds the replacement row
    // afterwards.
    const int id = m_tree ? m_tree->GetSelectedRowID() : -1;
    OnFontName(m_family->GetValue());
    m_model->ApplyModelToSelectedRowInTree(m_tree.get());
    PopulateTree();
    if (m_tree) {
        // Still under held-back notices: the model and the panels already show this font, and a
        // notice would load them again.
        m_tree->SelectRowByID(id, true);
        m_tree->suppressSelectionNotify = suppress;
    }
}

// Follows the same steps as the family's handler. The rebuild is needed because a row's text
// includes the style name.
void FontEmbeddingIlskDialog::OnStyleCombo(int kind)
{
    if (!m_style || !m_style->ChoiceCompleted(kind))
        return;
    const bool suppress = m_tree ? m_tree->suppressSelectionNotify : false;
    if (m_tree)
        m_tree->suppressSelectionNotify = true;
    const int id = m_tree ? m_tree->GetSelectedRowID() : -1;
    OnStyleName(m_style->GetValue());
    m_model->ApplyModelToSelectedRowInTree(m_tree.get());
    PopulateTree();
    if (m_tree) {
        m_tree->SelectRowByID(id, true);
        m_tree->suppressSelectionNotify = suppress;
    }
}

// Both buttons are set here explicitly, so the pair stays exclusive without relying on a group,
// and the format goes into the record at once.
void FontEmbeddingIlskDialog::OnDefineFont3()
{
    if (m_classic)
        m_classic->SetValue(1);
    if (m_defineFont4)
        m_defineFont4->SetValue(0);
    m_model->outlineFormat = 0;
    m_model->ApplyModelToSelectedRowInTree(m_tree.get());
}

// The counterpart for format 1, with the two button values exchanged.
void FontEmbeddingIlskDialog::OnDefineFont4()
{
    if (m_classic)
        m_classic->SetValue(0);
    if (m_defineFont4)
        m_defineFont4->SetValue(1);
    m_model->outlineFormat = 1;
    m_model->ApplyModelToSelectedRowInTree(m_tree.get());
}

void FontEmbeddingIlskDialog::OnFontInfoButton()
{
    FontaroFontManager* fonts = FontaroFontManager::GetInstance();
    if (!fonts)
        return;
    // The page takes the font's vendor id, names and the interface
    // language as its query.
    const std::string address = std::string(kFontInfoAddress) + fonts->GetFontParameters(m_model->fontKey).ToUtf8();
    std::shared_ptr<kestoprocore::UrlOpener> opener = UrlOpenerSlot();
    // An installed opener is used when there is one, which lets the address be received without
    // starting a browser; otherwise the desktop's opener is made for this call.
    if (!opener)
        opener = std::make_shared<kestoprocore::DesktopUrlOpener>();
    opener->OpenUrl(address);
}

// ----- Ranges

void FontEmbeddingIlskDialog::PopulateRanges()
{
    // Fills the list with one row per glyph group. `m_rangeRows` and the list items are built in
    // the same order and the other range methods pair them by index, so they must be filled
    // together and never sorted or filtered apart.
    m_rangeRows.clear();
    if (!m_ranges)
        return;
    m_ranges->RemoveAllItems();
    std::vector<UI_ListBoxItemP> rows;
    for (const UniGlyphRange& group : UniGlyphEmbedManager::GetInstance()->Entries()) {
        m_rangeRows.push_back(MakeRangeMapItemData(group));
        // The null count gives a label without numbers; RepopulateRanges adds them once the font
        // is known.
        UI_KestoListBoxItemP row =
            m_ranges->CreateKestoListBoxItem(RangeRowLabel(m_rangeRows.back(), nullptr).Str(), true, true);
        row->SetChecked(false);
        rows.push_back(row);
    }
    m_ranges->AppendItemSet(rows);
    m_ranges->AutoLayoutItems();
    if (!rows.empty())
        m_ranges->ScrollRectIntoView(m_ranges->GetItemRect(0));
}

// Puts the current font's glyph counts into the range labels. Counting goes through every group,
// so the results are cached by real font key and going back to an earlier font only rewrites the
// labels.
void FontEmbeddingIlskDialog::RepopulateRanges()
{
    if (!m_ranges || m_rangeRows.empty())
        return;
    const uint32_t key = RealKey();
    auto cached = m_glyphCountCache.find(key);
    if (cached == m_glyphCountCache.end()) {
        ++m_countingPasses;
        const GlyphCounter count = CounterFor(key);
        // One `pass` is handed to all rows, so whatever CountGroupGlyphs keeps in it is shared
        // within this font's count and dropped with it.
        LargeRangeCounts pass;
        std::vector<int32_t> counts;
        counts.reserve(m_rangeRows.size());
        for (const RangeMapItemData& row : m_rangeRows)
            counts.push_back(CountGroupGlyphs(row, count, pass));
        cached = m_glyphCountCache.emplace(key, std::move(counts)).first;
    }
    // The cached vector has an entry for each range row, in row order, which makes the same index
    // valid in all three; the second bound covers a list with fewer items.
    for (size_t i = 0; i < m_rangeRows.size() && i < m_ranges->GetItemCount(); ++i)
        if (UI_ListBoxItem* item = m_ranges->GetItem(i))
            item->GetLabel().SetText(RangeRowLabel(m_rangeRows[i], &cached->second[i]).Str());
    m_ranges->Redraw();
}

// Shows a stored range list in the check boxes. All boxes are cleared first, so none stays checked
// from the font shown before. An ID that matches no row is passed over on screen, while the model
// still keeps the list as given.
void FontEmbeddingIlskDialog::UpdateRanges(const CString& list)
{
    m_model->embedRanges = list;
    if (!m_ranges)
        return;
    for (size_t i = 0; i < m_ranges->GetItemCount(); ++i)
        if (auto* row = dynamic_cast<UI_KestoListBoxItem*>(m_ranges->GetItem(i)))
            row->SetChecked(false);
    const int n = EmbedRanges::GetNumRanges(list);
    for (int k = 0; k < n; ++k) {
        const int id = EmbedRanges::GetRangeItem(list, k);
        for (size_t i = 0; i < m_rangeRows.size(); ++i)
            if (m_rangeRows[i].groupID == id) {
                if (auto* row = dynamic_cast<UI_KestoListBoxItem*>(m_ranges->GetItem(i)))
                    row->SetChecked(true);
                break;
            }
    }
    m_ranges->Redraw();
}

// Derives the range list from the check boxes as a whole, so the model cannot drift from what is
// shown. An entry is pushed for a missing item too, as unchecked, to keep `checked` in step with
// the range rows.
void FontEmbeddingIlskDialog::OnIncludeRanges()
{
    if (!m_ranges)
        return;
    std::vector<bool> checked;
    for (size_t i = 0; i < m_rangeRows.size(); ++i) {
        auto* row = dynamic_cast<UI_KestoListBoxItem*>(m_ranges->GetItem(i));
        checked.push_back(row && row->IsChecked());
    }
    m_model->embedRanges = RangeListOfChecked(m_rangeRows, checked);
    m_model->ApplyModelToSelectedRowInTree(m_tree.get());
    UpdateGlyphCount();
}

// Filters the typed characters and stores what is left. This happens with each edit, not on
// commit, so record and estimate follow the typing.
void FontEmbeddingIlskDialog::OnIncludeChars(int kind)
{
    if (!m_characters || kind != kChangeEditing)
        return;
    CString typed;
    utils::GetStringValue(*m_characters, typed);
    CString kept;
    CFontElem::FilterEmbeddedCharacters(typed, kept);
    const int removed = typed.GetLength() - kept.GetLength();
    if (removed != 0) {
        // The caret moves back by the number of characters dropped: at index 5 with 2 removed it
        // lands on 3. The lower bound of 0 covers a caret near the start with more removed than
        // stand before it.
        const int caret = std::max(0, m_characters->GetSelectionStart() - removed);
        utils::SetStringValue(*m_characters, kept);
        m_characters->SetSelection(caret, caret);
    }
    m_model->embeddedCharacters = kept;
    m_model->ApplyModelToSelectedRowInTree(m_tree.get());
    UpdateGlyphCount();
}

// Estimates the glyphs for the checked ranges together with the extra characters. Both go into one
// merged text that is counted in a single call, rather than adding up the counts in the range
// labels. The ranges come from the check boxes, so these must be current before the call.
void FontEmbeddingIlskDialog::UpdateGlyphCount()
{
    std::vector<std::pair<uint32_t, uint32_t>> ranges;
    if (m_ranges)
        for (size_t i = 0; i < m_rangeRows.size(); ++i) {
            auto* row = dynamic_cast<UI_KestoListBoxItem*>(m_ranges->GetItem(i));
            if (!row || !row->IsChecked() || !m_rangeRows[i].group)
                continue;
            for (const UniGlyphSubRange& range : m_rangeRows[i].group->subRanges)
                ranges.emplace_back(range.minimum, range.maximum);
        }
    const std::u16string text = MergedEstimateText(m_model->embeddedCharacters.Str(), ranges);
    // With nothing to embed the estimate is 0 and no counter is asked.
    const int32_t estimate = text.empty() ? 0 : CounterFor(RealKey())(text.data(), static_cast<int32_t>(text.size()));
    if (m_glyphCount) {
        CStringZ label;
        label.ReplaceInString("$$$/FontEmbed/EstimatedGlyphs=Estimated glyphs: @0",
                              CString::FromUtf8(std::to_string(estimate)));
        m_glyphCount->SetText(label.GetString());
    }
}

// Runs the dialog to its end and answers 1 when it was accepted and 2 for every other outcome, a
// missing view or document included. `fontName` may be null, which opens the dialog with no font
// selected.
int DoFontEmbeddingIlskDialog(CSketchView* view, const CString* fontName, const TLibraryItemID& folder)
{
    if (!view || !view->GetDocument())
        return 2;
    auto model = std::make_unique<model::FontEmbeddingModel>(view);
    auto dialog = std::make_unique<FontEmbeddingIlskDialog>(model.get(), fontName, folder);
    dialog->Launch(u"FontEmbedding", u"FontEmbedding", "$$$/FontEmbed/FontEmbedding=Font Embedding");
    const int response = dialog->GetResponse() == 1 ? 1 : 2;
    // The dialog holds a raw pointer to the model, so it is destroyed first; the response was read
    // from it before that.
    dialog.reset();
    model.reset();
    return response;
}

} // namespace tarvel::dialogs
