/*
 * Creates or edits a library font item through a dialog over a model of plain strings. The model's
 * constructor decides between the two cases and fills the strings, the controls start from them
 * and write each change straight back, and ValidateAndApply is the step that carries them into the
 * library. The range list runs beside a vector of ids, so that a row index stands for the same
 * range in both. The model has to outlive the run of the dialog, which holds it by raw pointer.
 */
#include "Library/panel/standin/FontEmbeddingDialog.h"

#include <algorithm>
#include <memory>
#include <string>

#include "AppFramework/DocumentBase.h"
#include "AppFramework/SketchDocLibrary.h"
#include "SketchView/SketchView.h"
#include "AppFramework/SketchDocPlayers.h"
#include "FontManagement/FontManagerBase.h"
#include "FontMenu/FontMenuEntries.h"
#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"
#include "Library/LibraryController.h"
#include "Library/LibraryTransaction.h"
#include "Library/panel/LibraryItemModel.h"
#include "ObjectStore/FontElem.h"
#include "ObjectStore/TextStyle.h"
#include "Utility/CStringZ.h"
#include "Utility/MasterHandlers.h"
#include "AppFramework/SketchDocModel.h"
#include "Dialogs/CustomControlAdapters.h"
#include "ObjectStore/EmbedRangeList.h"
#include "SWFExport/EmbedRanges.h"
#include "ui/UI_TarvelControls_Kesto/KestoListBox.h"

namespace tarvel::model {

namespace {

// Edit ids for CLibraryTransaction: making an item and changing one are recorded as different
// kinds of step.
constexpr int kEditCreateFont = 245;
constexpr int kEditModifyLibraryItem = 205;

// "Font N" with the first N free at the top level.
CString FontEmbeddingDefaultName(const TVectorOfLibraryItems& items)
{
    // Counts up until a name is free: with "Font 1" and "Font 2" taken, the answer is "Font 3".
    // There is no other exit; the loop ends because a library holds finitely many names.
    for (int n = 1;; ++n) {
        CStringZ candidate;
        candidate.ReplaceInString("$$$/IDS_FMTSTR_FONT_0=Font @0", n);
        CString name(candidate.GetString());
        if (TVectorOfLibraryItems::NewNameIsOK(name, kNoParentID, items, false, nullptr))
            return name;
    }
}

} // namespace

// Whether m_item is set at the end decides what OK does: change that item, or make a new one in
// the folder.
FontEmbeddingModel::FontEmbeddingModel(CSketchDoc* document, const CString& fontName, const TLibraryItemID& folder)
    : DialogModel(document), m_folder(folder)
{
    // Without a library the fields stay empty, and ValidateAndApply refuses by the same test.
    CLibraryController* controller = document ? LibraryOf(*document).GetLibraryController() : nullptr;
    if (!controller)
        return;
    const std::u16string text = fontName.GetString();
    // A trailing "*" marks the name of a font item, any other text the name of a font: "Title*" is
    // looked up among the items, "Title" is tried as a font. The asterisk stays on the name that
    // is passed on.
    if (!text.empty() && text.back() == u'*') {
        m_item = CFontElem::FindFontElem(ModelOf(document), fontName);
    } else if (!text.empty()) {
        // A font that an item already embeds opens that item.
        CTextStyle style;
        style.SetDefault(false);
        // A font that cannot be set leaves m_item null, so the dialog opens as for a new item with
        // that name in its field, and OK then reports it.
        if (style.StyleSetFont(fontName))
            m_item = CFontElem::MatchesFontElem(ModelOf(document), style.fontKey);
    }
    if (m_item) {
        m_item->GetNameForLibrary(m_name);
        // The font comes from the item's own style, because fontName may be the item's name with
        // its asterisk.
        m_font = m_item->GetTextStyle()->GetFontName();
        m_embedRanges = m_item->GetEmbedRanges();
        m_embeddedCharacters = m_item->GetIncludedCharacters();
    } else {
        // Only name and font have defaults here; ranges and characters start empty.
        m_name = FontEmbeddingDefaultName(controller->GetItems());
        m_font = fontName;
    }
}

// The font is checked before anything is changed, so a refused font leaves both the item and the
// library as they were. False keeps the dialog open.
bool FontEmbeddingModel::ValidateAndApply()
{
    CLibraryController* controller = m_document ? LibraryOf(*m_document).GetLibraryController() : nullptr;
    if (!controller)
        return false;
    // A copy, so that the item keeps its old style until SetTextStyle; the comparison for
    // fontChanged needs both.
    CTextStyle style;
    if (m_item)
        style = *m_item->GetTextStyle();
    else
        style.SetDefault(false);
    if (!style.StyleSetFont(m_font)) {
        SketchUtilities::DisplayMessageBox(
            "$$$/LibraryPanel/FontNotInstalled=The font is not installed. Please choose another one.",
            alertstyle::kOk, false);
        return false;
    }
    if (m_item) {
        CString current;
        m_item->GetNameForLibrary(current);
        bool changed = false;
        // The rename is a step of its own, ahead of the transaction below: a new name together
        // with new ranges gives two steps to undo. A refused name returns before the font, ranges
        // or characters are touched.
        if (!(m_name == current)) {
            if (LibraryItemModel::SetLibraryItemName(m_document, m_item, m_name) != LibraryItemModel::kRenamed)
                return false;
            // Rich text naming the font item follows the new name.
            CString renamed;
            // Read back from the item instead of using m_name, so that the text follows the name
            // the library really holds.
            m_item->GetNameForLibrary(renamed);
            if (FontaroFontManagerBase* fonts = FontaroFontManagerBase::GetInstance())
                fonts->RenameFontSymbolInVeldspar(m_document, current, renamed);
            changed = true;
        }
        CString characters;
        // The filtered text is what gets compared and stored, so characters the filter drops do
        // not count as a change.
        CFontElem::FilterEmbeddedCharacters(m_embeddedCharacters, characters);
        // Compares the names the two styles report, not the text typed in the field.
        const bool fontChanged = !(style.GetFontName() == m_item->GetTextStyle()->GetFontName());
        if (fontChanged || !(m_embedRanges == m_item->GetEmbedRanges()) ||
            !(characters == m_item->GetIncludedCharacters())) {
            CLibraryTransaction step(ModelOf(m_document), kEditModifyLibraryItem);
            // Has to come before the setters, as it must record the item's old state.
            m_item->SaveUndo();
            if (fontChanged)
                m_item->SetTextStyle(style);
            m_item->SetEmbedRanges(m_embedRanges);
            m_item->SetIncludedCharacters(characters);
            m_item->Update(4);
            changed = true;
        }
        // OK on an untouched dialog succeeds here, before the document is marked as modified and
        // the font mappings are reset.
        if (!changed)
            return true;
    } else {
        CString name = m_name;
        // Checked before the transaction opens, so a refused name leaves no step behind.
        if (!TVectorOfLibraryItems::NewNameIsOK(name, m_folder, controller->GetItems(), true, nullptr))
            return false;
        CLibraryTransaction step(ModelOf(m_document), kEditCreateFont);
        auto* item = new CFontElem;
        item->Create(ModelOf(m_document), true);
        item->SetTextStyle(style);
        item->SetLibraryItemName(name);
        item->SetParentID(m_folder);
        item->SetEmbedRanges(m_embedRanges);
        item->SetIncludedCharacters(m_embeddedCharacters);
        // The item is complete by the time it enters the library. From then on m_item points at
        // it, which lets the caller receive it.
        controller->Add(item);
        m_item = item;
    }
    // Reached by both branches once something has changed.
    controller->InvalidateItemList(false);
    DocumentOf(*m_document).SetModifiedFlag(true);
    // The previews of shared and substituted fonts are measured again, and
    // the live stage maps the fonts of rich text anew.
    CFontInfo::InvalidateMappedKeys();
    if (IStagePlayer* player = PlayersOf(*m_document).GetStagePlayer())
        player->ResetVeldsparFontMappings();
    return true;
}

// The separator goes only between ids: 2, 10 and 31 give "2|10|31", and no ids give an empty
// string.
CString FontEmbeddingModel::RangeListOf(const std::vector<int>& ids)
{
    std::u16string list;
    for (int id : ids) {
        if (!list.empty())
            list.push_back(u'|');
        // std::to_string yields only ASCII here, so widening each char gives the right UTF-16
        // unit.
        for (char c : std::to_string(id))
            list.push_back(static_cast<char16_t>(c));
    }
    return CString(std::move(list));
}

} // namespace tarvel::model

namespace tarvel::dialogs {

using namespace nubraui::controls;

namespace {

// Used both to recognise the slot in the layout and to fetch the list in InitControls; the two
// must agree.
constexpr const char* kRangeList = "UI_RANGES";

// The range list's slot: a list box with a check box a row.
class RangeListAdapter : public custom_controls::UI_KestoWidgetAdapter {
public:
    RangeListAdapter(const corvane::dictionary_t& parameters, const nubraardwynilsk::WidgetNode& node,
                     const nubraardwynilsk::FactoryToken& token)
        : UI_KestoWidgetAdapter(parameters, node, token)
    {
        SizeFromParameters(300, 180);
        // A slot with another identifier gets no list; RangeListFactory notices this by the
        // missing container and answers null.
        if (!IdentifierIs(kRangeList))
            return;
        auto list = std::make_shared<UI_KestoListBox>(false, true);
        list->SetFrame({0, 0, m_preferredWidth, m_preferredHeight});
        Finish(list, false, true);
        SetRoot(std::make_unique<custom_controls::UI_KestoPlaceholderRoot>(kRangeList, token, list, true));
    }
};

// Builds the adapter first and judges it afterwards, since only the constructor knows whether the
// slot is the range list's.
nubraardwynilsk::ClientWidgetAdapterP RangeListFactory(const corvane::dictionary_t& parameters,
                                                       const nubraardwynilsk::WidgetNode& node,
                                                       const nubraardwynilsk::FactoryToken& token)
{
    auto adapter = std::make_shared<RangeListAdapter>(parameters, node, token);
    if (!adapter->GetContainer())
        return nullptr;
    return adapter;
}

// A range's row: its name and how many code points it holds.
std::u16string RangeLabel(const UniGlyphRange& range)
{
    uint64_t total = 0;
    // Both ends are included: 0x41 to 0x5A gives 25 + 1 = 26. The cast comes before the + 1, so a
    // sub-range as wide as its type does not wrap to 0. A reversed sub-range counts as 0, and
    // overlapping ones are counted twice.
    for (const UniGlyphSubRange& sub : range.subRanges)
        total += sub.maximum >= sub.minimum ? uint64_t(sub.maximum - sub.minimum) + 1 : 0;
    std::u16string name = range.name.Str();
    while (!name.empty() && name.back() == u' ')
        name.pop_back();
    CStringZ label;
    label.ReplaceInString("$$$/FontEmbed/RangeLabel=@0 (@1 glyphs)", CString(name),
                          CString::FromUtf8(std::to_string(total)));
    return label.GetString();
}

} // namespace

void FontEmbeddingIlskDialog::InitCustomControlMap(CustomControlMap& map)
{
    // This covers any slot of the type "placeholder", which is why the adapter tests the
    // identifier itself.
    map["placeholder"] = RangeListFactory;
}

void FontEmbeddingIlskDialog::PopulateRanges()
{
    // Cleared even without a list, so no ids remain from an earlier filling.
    m_rangeIds.clear();
    if (!m_ranges)
        return;
    m_ranges->RemoveAllItems();
    std::vector<nubraui::controls::UI_ListBoxItemP> rows;
    for (const UniGlyphRange& range : UniGlyphEmbedManager::GetInstance()->Entries()) {
        const std::string digits = range.id.ToUtf8();
        int id = -1;
        // At most nine digits, thus no more than 999999999, which fits an int and keeps std::stoi
        // from throwing. "12" gives 12; an empty text, "-3" or "1a" leaves -1.
        if (!digits.empty() && digits.size() < 10 && digits.find_first_not_of("0123456789") == std::string::npos)
            id = std::stoi(digits);
        // An unreadable id is stored too, as -1, to keep ids and rows aligned. Its row is shown
        // unchecked and OnIncludeRanges passes over it.
        m_rangeIds.push_back(id);
        UI_KestoListBoxItemP row = m_ranges->CreateKestoListBoxItem(RangeLabel(range), true, true);
        row->SetChecked(id >= 0 && EmbedRanges::DoesRangeContainID(m_model->m_embedRanges, id));
        rows.push_back(row);
    }
    m_ranges->AppendItemSet(rows);
    m_ranges->AutoLayoutItems();
}

void FontEmbeddingIlskDialog::OnIncludeRanges()
{
    if (!m_ranges)
        return;
    std::vector<int> checked;
    // Ids are collected in row order, not in the order the item stored them. With rows 1 and 3,
    // turning a box on and off again makes "3|1" into "1|3", which ValidateAndApply then sees as a
    // change.
    for (size_t i = 0; i < m_ranges->GetItemCount() && i < m_rangeIds.size(); ++i)
        if (auto* row = dynamic_cast<UI_KestoListBoxItem*>(m_ranges->GetItem(i)); row && row->IsChecked() &&
                                                                                  m_rangeIds[i] >= 0)
            checked.push_back(m_rangeIds[i]);
    m_model->m_embedRanges = model::FontEmbeddingModel::RangeListOf(checked);
}

void FontEmbeddingIlskDialog::OnIncludeChars()
{
    if (!m_characters)
        return;
    CString typed;
    utils::GetStringValue(*m_characters, typed);
    CString kept;
    CFontElem::FilterEmbeddedCharacters(typed, kept);
    m_model->m_embeddedCharacters = kept;
    const int removed = typed.GetLength() - kept.GetLength();
    // When nothing was dropped the field is left alone, so normal typing never moves the caret.
    // This also ends the matter if SetText below notifies again, because the text is then already
    // filtered.
    if (removed == 0)
        return;
    // Typing a second "a" after "abc" gives "abca" with the caret at 4; one character is removed
    // and the caret goes to 3. The lower bound covers removals that outnumber the characters
    // before the caret.
    const int caret = std::max(0, m_characters->GetSelectionStart() - removed);
    m_characters->SetText(kept.Str());
    m_characters->SetSelection(caret, caret);
}

void FontEmbeddingIlskDialog::InitControls()
{
    m_name = GetNode<UI_TextEdit>("UI_NAME");
    m_font = GetNode<UI_TextEdit>("UI_FONT");
    // Return in a field commits it; it does not close the dialog (the
    // window is the one the layout's nodes lie in).
    if (UI_Dialog* window = EnclosingDialog(m_name.get()))
        window->SetTextEditReturnClosesDialog(false);
    if (m_name)
        utils::SetStringValue(*m_name, m_model->m_name);
    if (m_font)
        utils::SetStringValue(*m_font, m_model->m_font);
    // Null when the layout has no such node or it is not this kind of list; the range methods then
    // do nothing to the model. It must be set before PopulateRanges.
    m_ranges = std::dynamic_pointer_cast<UI_KestoListBox>(GetNode<UI_View>(kRangeList));
    PopulateRanges();
    m_characters = GetNode<UI_TextEdit>("UI_INCLUDE_CHARS");
    if (m_characters)
        utils::SetStringValue(*m_characters, m_model->m_embeddedCharacters);
}

// Uses the controls that InitControls fetched, so it has to run after it. A control the layout
// lacks is skipped, and its model field keeps the opening value.
void FontEmbeddingIlskDialog::ConnectControls()
{
    if (m_name)
        m_name->NotifyWhenChanged([this](UI_ControlChangedMessage*) { utils::GetStringValue(*m_name, m_model->m_name); });
    if (m_font)
        m_font->NotifyWhenChanged([this](UI_ControlChangedMessage*) { utils::GetStringValue(*m_font, m_model->m_font); });
    if (m_ranges)
        m_ranges->SetCheckboxChangedCallback([this](size_t) { OnIncludeRanges(); });
    if (m_characters)
        m_characters->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnIncludeChars(); });
}

int DoFontEmbeddingIlskDialog(CSketchView* view, const CString& fontName, const TLibraryItemID& folder,
                              CFontElem** item)
{
    CSketchDoc* document = view ? view->GetDocument() : nullptr;
    if (!document)
        return 2;
    auto model = std::make_unique<model::FontEmbeddingModel>(document, fontName, folder);
    auto dialog = std::make_unique<FontEmbeddingIlskDialog>(model.get());
    dialog->Launch(u"FontEmbedding", u"", nullptr);
    const int response = dialog->GetResponse();
    // Read before the model is destroyed. A cancelled dialog sets *item to null, whereas the early
    // return without a document does not write to it.
    if (item)
        *item = response == 1 ? model->m_item : nullptr;
    // The model first, then the dialog.
    model.reset();
    dialog.reset();
    return response;
}

} // namespace tarvel::dialogs
