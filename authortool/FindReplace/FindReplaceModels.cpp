/*
 * Stores what the Find and Replace panel's sections hold and tells the search engine when a
 * section's search settings change. The header and options setters write their fields first and
 * then call UpdateChangeStamp, which notifies the engine if one exists, so the engine reads the
 * new values. The results list and the container do not go through the stamp: they report to the
 * view by callbacks. The container reaches its sections by slot number, and maps a search type to
 * the header and options slots to show.
 */
#include "FindReplace/FindReplaceModels.h"

#include <algorithm>
#include <ctime>
#include <stdexcept>

#include "FindReplace/FindReplaceManager.h"

namespace kestoauth {

namespace {

// A slot outside the container's twelve sections.
void CheckSlot(int index, const char* operation)
{
    // Slots 0 to 11 pass; -1 and 12 throw, with `operation` as the exception's message. Callers
    // check before they index the fixed arrays.
    if (index < 0 || index >= FindReplaceSectionContainer::kSectionCount)
        throw std::out_of_range(operation);
}

}  // namespace

void FindReplaceModelBase::UpdateChangeStamp()
{
    // Two changes within one clock tick get the same stamp, so an equal stamp does not prove that
    // nothing changed; the call to the engine is what reports each change. The model constructors
    // come here too, so building a model while an engine exists also notifies it.
    m_changeStamp = static_cast<std::int64_t>(std::clock());
    if (FindReplaceManager* engine = FindReplaceManager::sInstance)
        engine->OnFindOptionsChanged();
}

void FindReplaceCodeHeaderModel::SetFindString(const CString& text)
{
    m_findString = text;
    UpdateChangeStamp();
}

void FindReplaceCodeHeaderModel::SetReplaceString(const CString& text)
{
    m_replaceString = text;
    UpdateChangeStamp();
}

// The popup shows its list again with the newest entry chosen, and the
// string is what it shows (not a change of the model).
void FindReplaceCodeHeaderModel::UpdateFindHistory()
{
    // An empty find string is not recorded; an empty replace string is.
    if (!m_findString.IsEmpty())
        AddToHistoryList(m_findHistoryList, m_findString);
    // With an empty find string and a history of "b", "a", the string becomes "b"; it stays empty
    // only when the history is empty too.
    m_findString = m_findHistoryList.empty() ? CString() : m_findHistoryList.front();
}

// `text` must not refer to an element of `list`, since the erase below would shift or destroy it
// before the insert reads it.
void FindReplaceCodeHeaderModel::AddToHistoryList(std::vector<CString>& list, const CString& text)
{
    // Each text once (case counts), the most recent first, at most 10.
    const auto same = std::find(list.begin(), list.end(), text);
    // With A, B, C in the list, adding C gives C, A, B. A new text on a full list cuts it to nine,
    // and the insert makes ten again; a repeated text on a full list drops no other entry.
    if (same != list.end())
        list.erase(same);
    else if (list.size() >= 10)
        list.resize(9);
    list.insert(list.begin(), text);
}

void FindReplaceCodeHeaderModel::UpdateReplaceHistory()
{
    // The string is recorded even when empty, so the front entry is the string itself and the next
    // line leaves it as it was. An empty replace string therefore does not pick up an older one,
    // unlike the find string.
    AddToHistoryList(m_replaceHistoryList, m_replaceString);
    m_replaceString = m_replaceHistoryList.empty() ? CString() : m_replaceHistoryList.front();
}

void FindReplaceCodeHeaderModel::TakeHistories()
{
    UpdateFindHistory();
    UpdateReplaceHistory();
}

void FindReplaceTextHeaderModel::SetFindString(const CString& text)
{
    m_findString = text;
    UpdateChangeStamp();
}

void FindReplaceTextHeaderModel::SetReplaceText(const CString& text)
{
    m_replaceText = text;
    UpdateChangeStamp();
}

void FindReplaceFontHeaderModel::SetSearchFont(uint32_t key, const CString& family, const CString& style)
{
    m_searchFontKey = key;
    m_searchFontName = family;
    m_searchFontStyle = style;
    UpdateChangeStamp();
}

void FindReplaceFontHeaderModel::SetReplaceFontKey(uint32_t key)
{
    m_replaceFontKey = key;
    UpdateChangeStamp();
}

void FindReplaceFontHeaderModel::SetSizes(double findMin, double findMax, double replace)
{
    m_findMinSize = findMin;
    m_findMaxSize = findMax;
    m_replaceSize = replace;
    UpdateChangeStamp();
}

// All five flags change under one stamp, so the engine is told once and does not see a
// half-updated set.
void FindReplaceFontHeaderModel::SetFlags(bool findFont, bool findStyle, bool findSize, bool replaceFont,
                                          bool replaceSize)
{
    m_findFontOn = findFont;
    m_findStyleOn = findStyle;
    m_findSizeOn = findSize;
    m_replaceFontOn = replaceFont;
    m_replaceSizeOn = replaceSize;
    UpdateChangeStamp();
}

void FindReplaceColorHeaderModel::SetFindColor(uint32_t argb)
{
    // Choosing the colour shown again is no change (the search goes on).
    if (m_findColor.all == argb)
        return;
    m_findColor.all = argb;
    UpdateChangeStamp();
}

void FindReplaceColorHeaderModel::SetReplaceColor(uint32_t argb)
{
    if (m_replaceColor.all == argb)
        return;
    m_replaceColor.all = argb;
    UpdateChangeStamp();
}

// `names` must not be the list GetNames returns, because m_names is cleared before `names` is
// read. For A, B, A with B and C selected, the list becomes A, B, the search name stays B and the
// replace name falls back to A.
void FindReplaceSymbolHeaderModel::RefreshList(const std::vector<CString>& names)
{
    const CString search = m_search;
    const CString replace = m_replace;
    m_names.clear();
    for (const CString& name : names)
        if (std::find(m_names.begin(), m_names.end(), name) == m_names.end())
            m_names.push_back(name);
    // A name still listed stays chosen; else the first name, or none for
    // an empty list.
    const auto keep = [this](const CString& name) {
        if (std::find(m_names.begin(), m_names.end(), name) != m_names.end())
            return name;
        return m_names.empty() ? CString() : m_names.front();
    };
    m_search = keep(search);
    m_replace = keep(replace);
    // A list that changed while both selections survived does not notify the engine; if both
    // selections changed, it is told once.
    if (m_search != search || m_replace != replace)
        UpdateChangeStamp();
}

void FindReplaceSymbolHeaderModel::SelectSearchName(const CString& name)
{
    // Choosing the name shown again is no change.
    if (m_search == name)
        return;
    m_search = name;
    UpdateChangeStamp();
}

void FindReplaceSymbolHeaderModel::SelectReplaceName(const CString& name)
{
    if (m_replace == name)
        return;
    m_replace = name;
    UpdateChangeStamp();
}

// The code header model has a wildcard flag of its own, which this leaves alone.
void FindReplaceCodeOptionsModel::SetOptions(bool wholeWord, bool matchCase, bool useWildcard)
{
    m_wholeWord = wholeWord;
    m_matchCase = matchCase;
    m_useWildcard = useWildcard;
    UpdateChangeStamp();
}

void FindReplaceTextOptionsModel::SetOptions(bool wholeWord, bool matchCase, bool useWildcard)
{
    m_wholeWord = wholeWord;
    m_matchCase = matchCase;
    m_useWildcard = useWildcard;
    UpdateChangeStamp();
}

void FindReplaceTextOptionsModel::SetScope(bool textFieldContents, bool framesLayersParameters)
{
    m_textFieldContents = textFieldContents;
    m_framesLayersParameters = framesLayersParameters;
    UpdateChangeStamp();
}

void FindReplaceColorOptionsModel::SetScope(bool text, bool strokes, bool fills)
{
    m_searchText = text;
    m_searchStrokes = strokes;
    m_searchFills = fills;
    UpdateChangeStamp();
}

void FindReplaceSearchResult::AddResult(const CString& location, const CString& context, const CString& type,
                                        bool deferLayout)
{
    m_rows.push_back(Row{location, context, type});
    // After a run of deferred rows the caller has to call ForceLayout once; 500 rows then cost one
    // layout instead of 500.
    if (!deferLayout)
        ForceLayout();
}

void FindReplaceSearchResult::ForceLayout()
{
    ++m_layouts;
    if (m_laidOut)
        m_laidOut();
}

void FindReplaceSearchResult::ClearRows()
{
    m_rows.clear();
    // The selection and visible row are reset before the callback, so the listener finds no index
    // into the removed rows. The layout count does not rise here.
    m_selected = -1;
    m_visibleRow = -1;
    if (m_laidOut)
        m_laidOut();
}

void FindReplaceSearchResult::SetSelectedRowIndex(int index)
{
    // With three rows, 0 to 2 are kept, while 3 or a negative index clears the selection.
    m_selected = index >= 0 && index < GetRowCount() ? index : -1;
}

FindReplaceModelBase* FindReplaceSectionContainer::GetModel(int index)
{
    CheckSlot(index, "FindReplaceSectionContainer::GetModel");
    switch (index) {
    case kCodeHeader: return &codeHeader;
    case kTextHeader: return &textHeader;
    case kFontHeader: return &fontHeader;
    case kColorHeader: return &colorHeader;
    case kLibraryHeader: return &libraryHeader;
    case kCodeOptions: return &codeOptions;
    case kTextOptions: return &textOptions;
    case kColorOptions: return &colorOptions;
    // Slots 0, 6, 10 and 11 (the two popups, the results and the button bar) end here, as their
    // types do not derive from FindReplaceModelBase.
    default: return nullptr;
    }
}

void FindReplaceSectionContainer::OpenSection(int index, bool open)
{
    CheckSlot(index, "FindReplaceSectionContainer::OpenSection");
    m_open[index] = open;
}

bool FindReplaceSectionContainer::IsSectionOpen(int index) const
{
    CheckSlot(index, "FindReplaceSectionContainer::IsSectionOpen");
    return m_open[index];
}

void FindReplaceSectionContainer::SubSectionsOf(int searchType, int& header, int& options)
{
    static constexpr int kHeaders[] = {kCodeHeader, kTextHeader, kFontHeader, kColorHeader,
                                       kLibraryHeader, kLibraryHeader, kLibraryHeader, kLibraryHeader};
    // Both tables are indexed by search type and must keep the same length as the range tested
    // below. Type 0 gives slots 1 and 7, type 2 gives 3 and -1, and types 4 to 7 share header 5
    // without options.
    static constexpr int kOptions[] = {kCodeOptions, kTextOptions, -1, kColorOptions, -1, -1, -1, -1};
    const bool known = searchType >= 0 && searchType <= 7;
    header = known ? kHeaders[searchType] : -1;
    options = known ? kOptions[searchType] : -1;
}

void FindReplaceSectionContainer::UpdateCurrentSubSections(int searchType)
{
    SubSectionsOf(searchType, m_shownHeader, m_shownOptions);
}

void FindReplaceSectionContainer::SetExtraInfo(int index, const CString& text)
{
    CheckSlot(index, "FindReplaceSectionContainer::SetExtraInfo");
    // Stored before the callback, so the listener can read the new text with GetExtraInfo. Setting
    // an equal text still calls it.
    m_extraInfo[index] = text;
    if (m_extraInfoChanged)
        m_extraInfoChanged(index);
}

const CString& FindReplaceSectionContainer::GetExtraInfo(int index) const
{
    CheckSlot(index, "FindReplaceSectionContainer::GetExtraInfo");
    return m_extraInfo[index];
}

}  // namespace kestoauth
