// The Text > Font menu of the font manager: the generic fonts, the
// document's missing and shared fonts, and the installed families with
// their faces, each item's command id the font's key.
#include "FontManagement/FontManager.h"

#include <algorithm>
#include <mutex>

#include "FontManagement/FontMap.h"
#include "ObjectStore/FontElem.h"
#include "Preferences/KSPreferences.h"
#include "Utility/Language.h"
#include "orrin/Menus.h"
#include "revozodod/Threads.h"
#include "ObjectStore/DocumentModel.h"

std::vector<FRFamilyRef> FontaroFontManager::GetFontFamilyVector(const FRFontSetRef& set)
{
    // Set before the sort, because CompareFontNames reads this member to decide which families
    // come first.
    m_systemScript = UTFMap::GetSystemScript();
    std::vector<FRFamilyRef> families;
    FRFamilyListRef list = set ? GetFamilyList(set) : FRFamilyListRef();
    if (!list)
        return families;
    families.reserve(list->GetNumFamilies());
    for (size_t i = 0; i < list->GetNumFamilies(); ++i)
        families.push_back(list->GetNthFamily(i));
    // Only the generic set is sorted here; the families of other sets keep the order of their
    // list.
    if (set == GetGenericFontSet())
        std::sort(families.begin(), families.end(),
                  [this](const FRFamilyRef& a, const FRFamilyRef& b) { return CompareFontNames(a, b); });
    return families;
}

// Families in the system's script come before all others, and names decide within each group.
// Equal families return false both ways, as std::sort requires. A family without fonts gets a
// fixed script value, so it can be compared without touching a first font.
bool FontaroFontManager::CompareFontNames(const FRFamilyRef& a, const FRFamilyRef& b)
{
    auto scriptOf = [](const FRFamilyRef& family) {
        return family && family->GetNumFonts() > 0 ? family->GetNthFont(0)->GetWritingScript() : 0x40000000;
    };
    const bool aNative = scriptOf(a) == m_systemScript, bNative = scriptOf(b) == m_systemScript;
    if (aNative != bNative)
        return aNative;
    CString aName, bName;
    GetFontName(a && a->GetNumFonts() ? a->GetNthFont(0) : FRFontRef(), kFRNameFamily, aName, kFRScriptPreference);
    GetFontName(b && b->GetNumFonts() ? b->GetNthFont(0) : FRFontRef(), kFRNameFamily, bName, kFRScriptPreference);
    return aName.Compare(bName) < 0;
}

// Asks for a line where the script changes or where membership in the system or generic set
// changes. Without a previous font the answer is false, so a list does not open with a separator.
bool FontaroFontManager::InsertMenuSeparatorBetweenFonts(const FRFontRef& font, const FRFontRef& previous) const
{
    if (!font || !previous)
        return false;
    if (font->GetWritingScript() != previous->GetWritingScript())
        return true;
    if (GetSystemFontSet()->MemberTest(font) != GetSystemFontSet()->MemberTest(previous))
        return true;
    return GetGenericFontSet()->MemberTest(font) != GetGenericFontSet()->MemberTest(previous);
}

void FontaroFontManager::PopulateFromFamilyList(orrin::uisupport::Menu& menu, const FRFontSetRef& set)
{
    FRFontRef previous;
    for (const FRFamilyRef& family : GetFontFamilyVector(set)) {
        // A refused family is skipped before its first font is read. It does not become "previous"
        // either, so separators are judged between families that really appear.
        if (!RegisterFontFamily(family, false))
            continue;
        const FRFontRef first = family->GetNthFont(0);
        if (previous && InsertMenuSeparatorBetweenFonts(first, previous))
            menu.AppendSeparator();
        previous = first;
        CString name;
        GetFontName(first, kFRNameFamily, name, kFRScriptPreference);
        const size_t faces = family->GetNumFonts();
        if (IsGothicFlagged(first) && faces > 1) {
            // Each face of a gothic family stands on its own.
            for (size_t i = 0; i < faces; ++i) {
                const FRFontRef face = family->GetNthFont(i);
                CString faceName;
                GetFontName(face, kFRNameFamily, faceName, kFRScriptPreference);
                menu.AppendItem(faceName.Str(), static_cast<int32_t>(GetFontMenuID(face)));
            }
            continue;
        }
        // The family's key also serves a family with a single face, which becomes a plain item.
        // The cast is needed because menu commands are signed 32-bit numbers.
        const int32_t familyKey = static_cast<int32_t>(GetFontFamilyMenuID(family));
        if (faces <= 1) {
            menu.AppendItem(name.Str(), familyKey);
            continue;
        }
        // A family of several faces: its faces in a submenu.
        auto submenu = std::make_shared<orrin::uisupport::Menu>(u"", name.Str());
        for (size_t i = 0; i < faces; ++i) {
            const FRFontRef face = family->GetNthFont(i);
            CString style;
            GetFontName(face, kFRNameStyle, style, kFRScriptPreference);
            submenu->AppendItem(style.Str(), static_cast<int32_t>(GetFontMenuID(face)));
            RegisterFontRefToFamily(face, family);
        }
        menu.AppendSubmenu(submenu);
        // AppendSubmenu takes no command id, so it is set on the item just added. This must follow
        // directly, while that item is still the last.
        menu.GetItem(menu.GetItemCount() - 1).commandID = familyKey;
    }
}

// Builds the label and returns the key of the missing name, not of its substitute, so choosing the
// item selects the missing font itself. Missing "Foo" replaced by "Bar" in its "Bold" style reads
// "(Foo) Bar Bold".
uint32_t FontaroFontManager::PrepareMissingFont(const CString& name, uint32_t substituteKey, CString& text)
{
    const uint32_t key = RegisterFontName(name);
    CString family, style;
    // Follows chains of substitutes, so the family shown is that of the font finally reached. If
    // none is reached, the system-chosen text takes its place and the style stays empty.
    if (FRFontRef substitute = GetFontStyleRefFromMenuID(substituteKey)) {
        GetFontName(substitute, kFRNameFamily, family, kFRScriptPreference);
        // A generic or registered substitute has no style of its own.
        if (!IsGenericFont(substituteKey) && !IsMissingFont(substituteKey))
            style = GetStyleName(substituteKey);
    } else if (CFontMap* map = CFontMap::PeekInstance()) {
        family = map->GetSystemChosenFontString();
    }
    text = CString(u"(") + name + u") " + family + u" " + style;
    return key;
}

void FontaroFontManager::PopulateTextFontMenu(CSketchDoc* document, orrin::uisupport::Menu* menu)
{
    if (!menu)
        return;
    // Waiting comes before the lock, so the lock is not held while the installation is still
    // running.
    WaitForInstallation();
    MainLockHolder guard;
    // Emptied first, so the same menu can be filled again without doubling its items.
    menu->RemoveItemsFrom(0);
    PopulateFromFamilyList(*menu, GetGenericFontSet());
    menu->AppendSeparator();
    if (document) {
        std::vector<FRMissingData> missing;
        // Without a map, or with no missing font in use, the section and its separator are both
        // left out.
        if (CFontMap* map = CFontMap::PeekInstance(); map && map->CollectMappedFonts(document, missing) > 0) {
            for (const FRMissingData& entry : missing) {
                CString text;
                const uint32_t key = PrepareMissingFont(entry.name, entry.key, text);
                menu->AppendItem(text.Str(), static_cast<int32_t>(key));
            }
            menu->AppendSeparator();
        }
        std::vector<CString> shared;
        if (CFontElem::CollectSharedFontNames(ModelOfDocument(document), shared) > 0) {
            for (const CString& name : shared)
                menu->AppendItem(name.Str(), static_cast<int32_t>(RegisterFontName(name)));
            menu->AppendSeparator();
        }
    }
    PopulateFromFamilyList(*menu, GetSystemFontSet());
    // Cleared only after the last section is in, while the lock is still held.
    m_menuDirty = false;
}

bool FontaroFontManager::FontMenuDirty()
{
    if (!IsInstalled())
        return false;
    const bool english = kestoprocore::KSPreferences::GetProfileBool(u"Application", u"EnglishFontNames", false);
    // A changed preference means the names on the menu are in the wrong language. The new value is
    // stored, so the next call does not report the same change again. Font set changes are not
    // looked at on this path; a later call finds them, since their stamp is still the old one.
    if (m_menuDirty || english != m_previousEnglishPref) {
        m_previousEnglishPref = english;
        NotifyFontsAreDirty(false);
        return true;
    }
    const uint32_t stamp = GetSystemFontSet()->Sync();
    if (stamp == GetFontSetStamp())
        return false;
    // The lists and caches built from the old set are dropped before the notice goes out, so
    // whoever reacts to it does not read stale families. Storing the stamp keeps the next call
    // from repeating this work.
    SetFontSetStamp(stamp);
    DeleteFullFamilyLists();
    DropFontCaches();
    NotifyFontsAreDirty(false);
    return true;
}

void FontaroFontManager::PopulateTextFontMenuByThread(CSketchDoc* document, std::shared_ptr<orrin::uisupport::Menu> menu)
{
    if (!menu)
        return;
    // Ends an earlier run before a new one starts. It must come before the lock below, because
    // JoinMenuThread takes the same non-recursive mutex.
    JoinMenuThread();
    // Read on the calling thread and handed to the worker, where HelperThreadNames applies it.
    const bool english = UseEnglishNames();
    std::lock_guard<std::mutex> guard(m_menuThreadLock);
    // The captured shared pointer keeps the menu alive for the worker. The document and this
    // manager are plain pointers, so both must outlive the thread; call JoinMenuThread before
    // either goes away.
    m_menuThread = revozodod::threads::CreateNamedThread("PopulateTextFontMenu Thread", 3, [this, document, menu, english] {
        HelperThreadNames names(english);
        PopulateTextFontMenu(document, menu.get());
    });
}

// Tells whether a thread is still to be joined, not whether it is running: a finished worker
// counts until JoinMenuThread takes it.
bool FontaroFontManager::HasMenuThread()
{
    std::lock_guard<std::mutex> guard(m_menuThreadLock);
    return m_menuThread != nullptr;
}

void FontaroFontManager::JoinMenuThread()
{
    std::shared_ptr<revozodod::threads::Thread> thread;
    {
        std::lock_guard<std::mutex> guard(m_menuThreadLock);
        // Moving the handle out leaves the member null, so each thread is joined once and a second
        // call returns at once. The join happens after the lock is released, so HasMenuThread does
        // not block until the menu is filled.
        thread = std::move(m_menuThread);
    }
    if (thread)
        thread->Join();
}
