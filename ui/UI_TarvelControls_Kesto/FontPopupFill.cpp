/*
 * Builds the font popups in stages from the font manager's font sets and the document's own fonts.
 * Preview popups hold new entries as pending until AddItemsDone moves them into the list, and the
 * font list the rows draw from is filled separately. The key stored with the chosen family entry
 * is what AddStyleNames reads back to find that family's styles. A row takes its height when it is
 * added, so measuring has to come before adding.
 */
#include "ui/UI_TarvelControls_Kesto/FontPopupFill.h"

#include "AppFramework/SketchDocModel.h"
#include "FontManagement/FontManager.h"
#include "FontManagement/FontMap.h"
#include "ObjectStore/FontElem.h"
#include "Preferences/KSPreferences.h"

#include <algorithm>
#include <set>

namespace fontpopups {

namespace {

const CString kSeparator(u"---");

// The font info returned here is not kept. GrabFontInfo asks for one with the same key and label
// once the entry is in the list.
void AddEntry(tarvel::KestoPreviewPopup& popup, const CString& text, uint32_t key)
{
    popup.AddString(text, key);
    CFontInfo::GetFontInfoInstance(key, text, false);
}

}  // namespace

// Appends to the vector instead of replacing it, and a null document leaves it untouched. With 3
// names already present and 2 collected, entries 0 to 2 keep their order, entries 3 and 4 are
// sorted, and 2 is returned.
int CollectSharedFonts(CSketchDoc* document, std::vector<CString>& names)
{
    if (!document)
        return 0;
    const size_t before = names.size();
    CFontElem::CollectSharedFontNames(ModelOf(document), names);
    std::sort(names.begin() + long(before), names.end(),
              [](const CString& a, const CString& b) { return a.Compare(b) < 0; });
    return int(names.size() - before);
}

void PopulateFromFamilyList(FontaroFontManager& manager, tarvel::KestoPreviewPopup& popup, const FRFontSetRef& set)
{
    // First font of the last family that registered. Skipped families do not change it, so the
    // separator test compares families that are neighbours in the popup. It is null at first,
    // which keeps a separator from opening the section.
    FRFontRef previous;
    for (const FRFamilyRef& family : manager.GetFontFamilyVector(set)) {
        if (!manager.RegisterFontFamily(family, false))
            continue;
        const FRFontRef first = family->GetNthFont(0);
        CString name;
        manager.GetFontName(first, kFRNameFamily, name, kFRScriptPreference);
        if (previous && manager.InsertMenuSeparatorBetweenFonts(first, previous))
            popup.AddString(kSeparator, 0);
        previous = first;
        const size_t count = family->GetNumFonts();
        // A flagged family with several fonts gets one entry per font, each with its own name and
        // key: 3 fonts give 3 entries. Otherwise the first font stands for the whole family.
        if (manager.IsGothicFlagged(first) && count > 1) {
            for (size_t i = 0; i < count; ++i) {
                const FRFontRef face = family->GetNthFont(i);
                CString faceName;
                manager.GetFontName(face, kFRNameFamily, faceName, kFRScriptPreference);
                AddEntry(popup, faceName, manager.GetFontMenuID(face));
            }
            continue;
        }
        AddEntry(popup, name, manager.GetFontMenuID(first));
    }
}

void RegisterMissingFont(FontaroFontManager& manager, tarvel::KestoPreviewPopup& popup, const CString& name,
                         uint32_t substituteKey)
{
    CString text;
    // PrepareMissingFont supplies both the key and, through its last argument, the text to show,
    // so the entry does not carry the bare name.
    const uint32_t key = manager.PrepareMissingFont(name, substituteKey, text);
    AddEntry(popup, text, key);
}

int PopulateFamiliesTarvel(FontaroFontManager& manager, CSketchDoc* document, tarvel::KestoFontNamePreviewPopup& popup,
                           bool withShared, bool withMissing)
{
    // The row height comes from the installed families' entries.
    popup.ClearFontInfo();
    if (FRFamilyListRef list = manager.GetFamilyList(manager.GetSystemFontSet())) {
        for (size_t i = 0; i < list->GetNumFamilies(); ++i) {
            const FRFamilyRef family = list->GetNthFamily(i);
            if (!manager.RegisterFontFamily(family, true))
                continue;
            const FRFontRef first = family->GetNthFont(0);
            CString name;
            manager.GetFontName(first, kFRNameFamily, name, kFRScriptPreference);
            popup.AddFontInfo(CFontInfo::GetFontInfoInstance(manager.GetFontMenuID(first), name, false));
        }
    }
    // AddString reads the row height as it creates a row, so this has to come before the first
    // AddString. The infos used for measuring are then dropped, and ChangeToOwnerDraw rebuilds the
    // font list to match the rows.
    popup.UpdateItemHeight();
    popup.ClearFontInfo();
    popup.SetupState();

    PopulateFromFamilyList(manager, popup, manager.GetGenericFontSet());
    popup.AddString(kSeparator, 0);
    if (withMissing) {
        bool any = false;
        if (CFontMap* map = CFontMap::PeekInstance())
            for (const auto& [name, entry] : map->GetEntries()) {
                if (entry.deleted || !entry.used || name.IsEmpty())
                    continue;
                // A name ending in an asterisk that the document has as a font element is not
                // treated as missing. Without a document the lookup is skipped and such a name is
                // listed here.
                if (name.Right(1) == u"*" && document && CFontElem::FindFontElem(ModelOf(document), name))
                    continue;
                RegisterMissingFont(manager, popup, name, entry.key);
                any = true;
            }
        // The separator is added only when the section has an entry, so an empty section does not
        // leave two separators in a row.
        if (any)
            popup.AddString(kSeparator, 0);
    }
    if (withShared) {
        std::vector<CString> shared;
        bool any = false;
        CollectSharedFonts(document, shared);
        for (const CString& name : shared) {
            const uint32_t key = manager.RegisterFontName(name);
            CFontInfo::GetFontInfoInstance(key, name, false);
            // The name has to be registered first, because the test needs its key. A rejected name
            // gets no entry and does not count towards the separator.
            if (manager.OKToUseFont(manager.GetFontStyleRefFromMenuID(key))) {
                popup.AddString(name, key);
                any = true;
            }
        }
        if (any)
            popup.AddString(kSeparator, 0);
    }
    PopulateFromFamilyList(manager, popup, manager.GetSystemFontSet());
    // Has to be read before AddItemsDone, which empties the pending items. Separators are included
    // in the count.
    const int count = int(popup.GetPendingCount());
    popup.AddItemsDone();
    // GrabFontInfo walks the rows already in the list, so this has to follow AddItemsDone.
    popup.ChangeToOwnerDraw(true);
    return count;
}

void AddStyleNames(FontaroFontManager& manager, tarvel::KestoPreviewPopup& familyPopup,
                   tarvel::KestoPreviewPopup& stylePopup, bool reset)
{
    if (reset)
        stylePopup.ResetContent();
    stylePopup.ClearFontInfo();
    // With no family selected the index is negative and GetItemData answers 0, which then goes
    // through the same lookup.
    const uint32_t id = familyPopup.GetItemData(familyPopup.GetCurSel());
    const FRFontRef font = manager.GetFontStyleRefFromMenuID(id);
    const FRFamilyRef family = font ? manager.FindFamilyForFont(font) : FRFamilyRef();
    if (!family || !font || manager.IsGenericFont(id) || manager.IsMissingFont(id)) {
        stylePopup.AddString(CString(), id);
        stylePopup.EnableWindow(false);
    } else {
        const uint32_t count = manager.GetNumFontStyles(family);
        std::vector<std::pair<CString, uint32_t>> styles;
        for (uint32_t i = 0; i < count; ++i) {
            const FRFontRef face = manager.GetNthFontStyle(family, i);
            CString name;
            manager.GetFontName(face, kFRNameStyle, name, kFRScriptPreference);
            const uint32_t key = manager.GetFontMenuID(face);
            styles.emplace_back(name, key);
            // Infos and rows are added in the same order, so row i finds info i. The rows wait for
            // a second loop because their height is known only after the infos have been measured.
            stylePopup.AddFontInfo(CFontInfo::GetFontInfoInstance(key, name, true));
        }
        stylePopup.UpdateItemHeight();
        for (const auto& [name, key] : styles)
            stylePopup.AddString(name, key);
        stylePopup.EnableWindow(true);
    }
    // AddItemsDone belongs to the concrete popups and not to their base class, hence the cast.
    if (auto* styled = dynamic_cast<tarvel::KestoFontStylePreviewPopup*>(&stylePopup))
        styled->AddItemsDone();
    stylePopup.SetupState();
}

void PopulatePIPopup(FontaroFontManager& manager, CSketchDoc* document, nubraui::controls::UI_Popup& popup,
                     bool withShared)
{
    for (const char16_t* name : {u"_sans", u"_serif", u"_typewriter"})
        popup.AddItem(name);
    // The preference falls back to false, which gives the Japanese names.
    if (kestoprocore::KSPreferences::GetProfileBool(u"Application", u"EnglishFontNames", false)) {
        for (const char16_t* name : {u"_gothic", u"_gothicMono", u"_mincho"})
            popup.AddItem(name);
    } else {
        for (const char16_t* name : {u"_\u30B4\u30B7\u30C3\u30AF", u"_\u7B49\u5E45", u"_\u660E\u671D"})
            popup.AddItem(name);
    }
    if (withShared) {
        std::vector<CString> shared;
        CollectSharedFonts(document, shared);
        for (const CString& name : shared)
            popup.AddItem(name.Str());
    }
    if (FRFamilyListRef list = manager.GetFamilyList(manager.GetSystemFontSet()))
        for (size_t i = 0; i < list->GetNumFamilies(); ++i) {
            const FRFamilyRef family = list->GetNthFamily(i);
            if (!manager.RegisterFontFamily(family, true))
                continue;
            // Fonts of one family may share a menu name. The set keeps one of each and orders them
            // by UTF-16 code unit: B, A, B gives A, B. This works within a family, not across
            // families.
            std::set<std::u16string> names;
            for (size_t f = 0; f < family->GetNumFonts(); ++f) {
                CString name;
                manager.GetFontName(family->GetNthFont(f), kFRNameMenu, name, kFRScriptPreference);
                names.insert(name.Str());
            }
            for (const std::u16string& name : names)
                popup.AddItem(name);
        }
}

}  // namespace fontpopups
