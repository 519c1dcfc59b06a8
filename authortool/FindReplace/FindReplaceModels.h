// The plain models of the Find and Replace panel's sections, which the
// engine (FindReplaceManager) reads and the panel's views show: the search
// type and context popups, the header of each search type, the options, the
// results list with its status text, the button bar and the container that
// holds them by section index. None of them draws anything; every setter of
// a header or options model restarts the engine's search (the change
// stamp), as the panel's controls do when the user edits them.
#pragma once

#include <functional>

#include <cstdint>
#include <set>
#include <vector>

#include "mivrel/String.h"
#include "playerengine/Geometry.h"

namespace kestoauth {

// The base of the section models: when the model last changed, as the
// processor time the process had used then; every change restarts the
// search (OnFindOptionsChanged).
class FindReplaceModelBase
{
public:
    virtual ~FindReplaceModelBase() = default;
    void UpdateChangeStamp();

    std::int64_t m_changeStamp = 0;
};

// A popup of the panel: the selected item and the disabled ones.
class FindReplacePopupModel
{
public:
    void SetValue(int value) { m_value = value; }
    int GetValue() const { return m_value; }
    void DisableItem(int item, bool disable)
    {
        if (disable)
            m_disabled.insert(item);
        else
            m_disabled.erase(item);
    }
    bool IsItemDisabled(int item) const { return m_disabled.count(item) != 0; }

private:
    int m_value = 0;
    std::set<int> m_disabled;
};

// The find and replace strings of code search, with their histories (the
// most recent first, each text once). The histories are kept while the
// application runs: every code header, of this panel or a later one,
// shows the same two lists.
class FindReplaceCodeHeaderModel : public FindReplaceModelBase
{
public:
    FindReplaceCodeHeaderModel() { UpdateChangeStamp(); }
    const CString& FindString() const { return m_findString; }
    void SetFindString(const CString& text);
    void SetReplaceString(const CString& text);
    void SetUseWildcard(bool on) { m_useWildcard = on; }
    bool UseWildcard() const { return m_useWildcard; }
    // The string recorded (an empty find string is not), then the string
    // becomes the history's newest entry, as the refilled popup shows it.
    void UpdateFindHistory();
    void UpdateReplaceHistory();
    // A new header: both texts recorded, then each takes its history's
    // newest entry (the last find text of any earlier panel).
    void TakeHistories();
    // `text` becomes the list's first entry: an equal entry (the same
    // UTF-16 units) moves up, else the oldest of ten goes.
    static void AddToHistoryList(std::vector<CString>& list, const CString& text);

    CString m_replaceString;
    static inline std::vector<CString> m_findHistoryList;
    static inline std::vector<CString> m_replaceHistoryList;
    bool m_replaceEnabled = true;

private:
    CString m_findString;
    bool m_useWildcard = false;
};

// The find and replace texts of text search.
class FindReplaceTextHeaderModel : public FindReplaceModelBase
{
public:
    FindReplaceTextHeaderModel() { UpdateChangeStamp(); }
    const CString& FindString() const { return m_findString; }
    void SetFindString(const CString& text);
    void SetReplaceText(const CString& text);
    void SetUseWildcard(bool on) { m_useWildcard = on; }
    bool UseWildcard() const { return m_useWildcard; }

    CString m_replaceText;
    bool m_replaceEnabled = true;

private:
    CString m_findString;
    bool m_useWildcard = false;
};

// The font searched for (family, style, size range) and its replacement.
// A replacement font key of 0 ("Keep same", or the replace font off) keeps
// each run's font; sizes are points.
class FindReplaceFontHeaderModel : public FindReplaceModelBase
{
public:
    FindReplaceFontHeaderModel() { UpdateChangeStamp(); }
    uint32_t SearchFontKey() const { return m_searchFontKey; }
    const CString& SearchFontName() const { return m_searchFontName; }
    const CString& SearchFontStyle() const { return m_searchFontStyle; }
    uint32_t ReplaceFontKey() const { return m_replaceFontKey; }
    void SetSearchFont(uint32_t key, const CString& family, const CString& style);
    void SetReplaceFontKey(uint32_t key);
    void SetSizes(double findMin, double findMax, double replace);
    void SetFlags(bool findFont, bool findStyle, bool findSize, bool replaceFont, bool replaceSize);
    // Asks the font menus to list the fonts again (the view listens).
    void UpdateFontMenu() { ++m_fontMenuUpdates; }
    int GetFontMenuUpdates() const { return m_fontMenuUpdates; }

    double m_findMinSize = 8;
    double m_findMaxSize = 64;
    double m_replaceSize = 8;
    bool m_findFontOn = true;
    bool m_findStyleOn = false;
    bool m_findSizeOn = false;
    bool m_replaceFontOn = true;
    bool m_replaceSizeOn = false;
    // The replace style shown is not the family's first (the panel's).
    bool m_replaceStyleOn = false;
    bool m_replaceEnabled = true;

private:
    uint32_t m_searchFontKey = 0;
    CString m_searchFontName;
    CString m_searchFontStyle;
    uint32_t m_replaceFontKey = 0;
    int m_fontMenuUpdates = 0;
};

// The colour searched for and its replacement (whole 32-bit colours).
class FindReplaceColorHeaderModel : public FindReplaceModelBase
{
public:
    FindReplaceColorHeaderModel() { UpdateChangeStamp(); }
    void SetFindColor(uint32_t argb);
    void SetReplaceColor(uint32_t argb);

    SRGB m_findColor{};
    SRGB m_replaceColor{};
    bool m_replaceEnabled = true;
};

// The library item names of the symbol, sound, video and bitmap searches:
// the names offered (duplicates dropped, in the engine's order) and the
// ones selected in the find and replace popups.
class FindReplaceSymbolHeaderModel : public FindReplaceModelBase
{
public:
    FindReplaceSymbolHeaderModel() { UpdateChangeStamp(); }
    void RefreshList(const std::vector<CString>& names);
    const std::vector<CString>& GetNames() const { return m_names; }
    // Empty when none is selected.
    const CString& SelectedSearchName() const { return m_search; }
    const CString& SelectedReplaceName() const { return m_replace; }
    void SelectSearchName(const CString& name);
    void SelectReplaceName(const CString& name);

    bool m_replaceEnabled = true;

private:
    std::vector<CString> m_names;
    CString m_search;
    CString m_replace;
};

class FindReplaceCodeOptionsModel : public FindReplaceModelBase
{
public:
    FindReplaceCodeOptionsModel() { UpdateChangeStamp(); }
    void SetOptions(bool wholeWord, bool matchCase, bool useWildcard);

    bool m_wholeWord = false;
    bool m_matchCase = false;
    bool m_useWildcard = false;
};

class FindReplaceTextOptionsModel : public FindReplaceModelBase
{
public:
    FindReplaceTextOptionsModel() { UpdateChangeStamp(); }
    void SetOptions(bool wholeWord, bool matchCase, bool useWildcard);
    void SetScope(bool textFieldContents, bool framesLayersParameters);

    bool m_wholeWord = false;
    bool m_matchCase = false;
    bool m_useWildcard = false;
    bool m_textFieldContents = true;
    bool m_framesLayersParameters = true;
};

class FindReplaceColorOptionsModel : public FindReplaceModelBase
{
public:
    FindReplaceColorOptionsModel() { UpdateChangeStamp(); }
    void SetScope(bool text, bool strokes, bool fills);

    bool m_searchText = true;
    bool m_searchStrokes = true;
    bool m_searchFills = true;
};

// The results list: one row per log entry of the engine (location, context
// and type columns), the selected row and the status text shown on it.
class FindReplaceSearchResult
{
public:
    struct Row {
        CString location;
        CString context;
        CString type;
    };
    // Appends a row; with `deferLayout` the list is laid out later
    // (ForceLayout), else at once.
    void AddResult(const CString& location, const CString& context, const CString& type, bool deferLayout);
    void ClearRows();
    int GetRowCount() const { return static_cast<int>(m_rows.size()); }
    const Row& GetRow(int index) const { return m_rows[static_cast<size_t>(index)]; }
    // A row's location written again (the list is laid out later).
    void SetLocation(int index, const CString& location) { m_rows[static_cast<size_t>(index)].location = location; }
    // -1 when no row is selected.
    int GetSelectedRowIndex() const { return m_selected; }
    void SetSelectedRowIndex(int index);
    void MakeRowVisible(int index) { m_visibleRow = index; }
    int GetVisibleRow() const { return m_visibleRow; }
    void ForceLayout();
    // How many times the list was laid out.
    int GetLayoutCount() const { return m_layouts; }
    // Told at each layout and when the rows are cleared (the list shows
    // the rows then).
    void SetLaidOutCallback(std::function<void()> callback) { m_laidOut = std::move(callback); }

private:
    std::vector<Row> m_rows;
    int m_selected = -1;
    int m_visibleRow = -1;
    int m_layouts = 0;
    std::function<void()> m_laidOut;
};

// The enabled state of the four buttons.
struct FindReplaceButtonBar {
    void EnableFindButton(bool on) { find = on; }
    void EnableFindAllButton(bool on) { findAll = on; }
    void EnableReplaceButton(bool on) { replace = on; }
    void EnableReplaceAllButton(bool on) { replaceAll = on; }
    bool find = true, findAll = true, replace = true, replaceAll = true;
};

// The panel's column of sections, by section index.
class FindReplaceSectionContainer
{
public:
    enum SECTION_TYPE {
        kSearchType = 0,
        kCodeHeader = 1,
        kTextHeader = 2,
        kFontHeader = 3,
        kColorHeader = 4,
        kLibraryHeader = 5,
        kSearchContext = 6,
        kCodeOptions = 7,
        kTextOptions = 8,
        kColorOptions = 9,
        kResults = 10,
        kButtonBar = 11,
        kSectionCount = 12,
    };

    // The model of a header or options section; null for the others. A
    // slot outside the twelve throws std::out_of_range here and in every
    // other operation that takes a slot.
    FindReplaceModelBase* GetModel(int index);
    void OpenSection(int index, bool open);
    bool IsSectionOpen(int index) const;
    // Shows the header and options sections of the search type; a type
    // outside 0 to 7 shows neither.
    void UpdateCurrentSubSections(int searchType);
    // The header and options slots a search type shows (-1: none).
    static void SubSectionsOf(int searchType, int& header, int& options);
    // -1 when none shows.
    int GetShownHeader() const { return m_shownHeader; }
    // -1 when the type has no options section.
    int GetShownOptions() const { return m_shownOptions; }
    // The status text of a section (the engine's is on the results list).
    void SetExtraInfo(int index, const CString& text);
    const CString& GetExtraInfo(int index) const;
    // Told the slot each time a status text is set (the view shows it at once).
    void SetExtraInfoChangedCallback(std::function<void(int)> callback) { m_extraInfoChanged = std::move(callback); }

    FindReplacePopupModel searchType;
    FindReplacePopupModel searchContext;
    FindReplaceCodeHeaderModel codeHeader;
    FindReplaceTextHeaderModel textHeader;
    FindReplaceFontHeaderModel fontHeader;
    FindReplaceColorHeaderModel colorHeader;
    FindReplaceSymbolHeaderModel libraryHeader;
    FindReplaceCodeOptionsModel codeOptions;
    FindReplaceTextOptionsModel textOptions;
    FindReplaceColorOptionsModel colorOptions;
    FindReplaceSearchResult results;
    FindReplaceButtonBar buttons;

private:
    bool m_open[kSectionCount] = {};
    CString m_extraInfo[kSectionCount];
    std::function<void(int)> m_extraInfoChanged;
    int m_shownHeader = kTextHeader;
    int m_shownOptions = kTextOptions;
};

// What the engine asks of the panel that owns it.
class FindReplacePanelHost
{
public:
    virtual ~FindReplacePanelHost() = default;
    virtual bool IsPanelVisible() const = 0;
    virtual void SetPanelEnabled(bool enabled) = 0;
    // Gives the keyboard to the panel's first control.
    virtual void ChangeInitialFocus() = 0;
};

}  // namespace kestoauth
