// Font keys and the registry: keys of fonts, families and names, the
// usability test and the look-ups by key.
#include "FontManagement/FontManagerBase.h"

#include "ObjectStore/DocumentModel.h"

#include <iostream>

// Fonts, families and registered names all draw their keys from this one counter, so a number
// handed out here belongs to one of them only. When the range is used up it returns 0, which the
// callers below read as "no key" and store nowhere.
uint32_t FontaroFontManagerBase::NextKey()
{
    // Keys past the reserved range would be other commands' ids.
    if (m_nextKey - m_firstKey >= kReservedKeyCount) {
        if (!m_keyRangeWarned) {
            m_keyRangeWarned = true;
            std::cerr << "kestopro: all " << kReservedKeyCount << " font keys are in use; further fonts get none\n";
        }
        return 0;
    }
    return m_nextKey++;
}

// Finds the font's key or makes one on first use, so a font keeps the same key. Both maps are
// filled together because GetFontStyleRefFromMenuID goes back from key to font.
uint32_t FontaroFontManagerBase::GetFontMenuID(const FRFontRef& font)
{
    if (!font)
        return 0;
    if (auto it = m_fontToKey.find(font); it != m_fontToKey.end())
        return it->second;
    const uint32_t key = NextKey();
    if (!key)
        return 0;
    m_fontToKey[font] = key;
    m_keyToFont[key] = font;
    return key;
}

// A family is known by its first font, not by the family object, so two family references that
// start with the same font share one key. This key differs from the one GetFontMenuID gives that
// same font.
uint32_t FontaroFontManagerBase::GetFontFamilyMenuID(const FRFamilyRef& family)
{
    if (!family || family->GetNumFonts() == 0)
        return 0;
    FRFontRef first = family->GetNthFont(0);
    if (auto it = m_familyRepToKey.find(first); it != m_familyRepToKey.end())
        return it->second;
    const uint32_t key = NextKey();
    if (!key)
        return 0;
    m_familyRepToKey[first] = key;
    m_familyKeyToRep[key] = first;
    return key;
}

// Files a family under one family key and gives each of its fonts a key of its own. Returns false,
// with nothing filed, for an empty family, one past the limit or one whose first font is unusable;
// only the first font is tested. Returns true even if some fonts got no key.
bool FontaroFontManagerBase::RegisterFontFamily(const FRFamilyRef& family, bool mapSiblings)
{
    if (!family || family->GetNumFonts() == 0)
        return false;
    FRFontRef first = family->GetNthFont(0);
    // A family whose first font already has a key passes whatever the count, so registering it
    // again still works near the limit.
    if (!m_fontToKey.count(first) && m_nextKey > m_firstKey + kFamilyKeyLimit)
        return false;
    if (!OKToUseFont(first))
        return false;
    GetFontFamilyMenuID(family);
    for (size_t i = 0; i < family->GetNumFonts(); ++i) {
        FRFontRef font = family->GetNthFont(i);
        RegisterFontRefToFamily(font, family);
        if (const uint32_t key = GetFontMenuID(font))
            m_keyToFamily[key] = family;
        if (mapSiblings)
            ExtractAndMapSiblings(font);
    }
    return true;
}

void FontaroFontManagerBase::RegisterFontRefToFamily(const FRFontRef& font, const FRFamilyRef& family)
{
    if (font && family)
        m_fontToFamily[font] = family;
}

FRFamilyRef FontaroFontManagerBase::FindFamilyForFont(const FRFontRef& font) const
{
    auto it = m_fontToFamily.find(font);
    return it == m_fontToFamily.end() ? FRFamilyRef() : it->second;
}

FRFontRef FontaroFontManagerBase::GetFontStyleRefFromMenuID(uint32_t key)
{
    if (!m_installed)
        return FRFontRef();
    auto it = m_keyToFont.find(key);
    return it == m_keyToFont.end() ? FRFontRef() : it->second;
}

FRFontRef FontaroFontManagerBase::GetFontStyleRefFromFamilyMenuID(uint32_t familyKey) const
{
    if (!m_installed)
        return FRFontRef();
    auto it = m_familyKeyToRep.find(familyKey);
    return it == m_familyKeyToRep.end() ? FRFontRef() : it->second;
}

bool FontaroFontManagerBase::IsMenuIDFamily(uint32_t key) const
{
    return m_familyKeyToRep.count(key) != 0;
}

// Swaps the key of a generic font for the base font key stored in the font itself. This is one
// step only: the base key is not resolved again. Other keys, unknown ones included, come back
// unchanged.
uint32_t FontaroFontManagerBase::GetRealFontKey(uint32_t key)
{
    FRFontRef font = GetFontStyleRefFromMenuID(key);
    if (font && m_genericSet->MemberTest(font) && font->IsKeyDefined(s_baseFontKey))
        return uint32_t(font->GetValue(s_baseFontKey));
    return key;
}

// Technology 3 is refused in both modes, as is a font whose technology the engine cannot tell.
bool FontaroFontManagerBase::OKToUseFont(const FRFontRef& font) const
{
    if (!font)
        return false;
    int technology = 0;
    try {
        technology = font->GetFontTechnology();
    } catch (const fontaro::EngineException&) {
        return false;
    }
    if (technology == 3)
        return false;
    if (m_permissive)
        return true;
    const int type = font->GetFontType();
    // Without m_permissive, technology 0 with type 0 and technology 2 with type 2 are refused as
    // well; technology 0 with type 1 passes.
    return !((technology == 0 && type == 0) || (technology == 2 && type == 2));
}

uint32_t FontaroFontManagerBase::RegisterFontName(const CString& name)
{
    if (auto it = m_registeredNameToKey.find(name); it != m_registeredNameToKey.end())
        return it->second;
    const uint32_t key = NextKey();
    if (!key)
        return 0;
    m_registeredNameToKey[name] = key;
    m_registeredKeyToName[key] = name;
    return key;
}

uint32_t FontaroFontManagerBase::LookupRegisteredFont(const CString& name) const
{
    auto it = m_registeredNameToKey.find(name);
    return it == m_registeredNameToKey.end() ? 0 : it->second;
}

bool FontaroFontManagerBase::IsMissingFont(uint32_t key) const
{
    return m_registeredKeyToName.count(key) != 0;
}

bool FontaroFontManagerBase::IsSharedFont(uint32_t key) const
{
    CString name;
    return IsSharedFont(key, name);
}

// A shared font is a registered name ending in an asterisk: "Title*" is shared, "Title" is not.
// `name` is written only when the answer is true.
bool FontaroFontManagerBase::IsSharedFont(uint32_t key, CString& name) const
{
    auto it = m_registeredKeyToName.find(key);
    if (it == m_registeredKeyToName.end() || it->second.IsEmpty() || it->second.Right(1) != u"*")
        return false;
    name = it->second;
    return true;
}

bool FontaroFontManagerBase::GetRegisteredName(uint32_t key, CString& name) const
{
    auto it = m_registeredKeyToName.find(key);
    if (it == m_registeredKeyToName.end())
        return false;
    name = it->second;
    return true;
}

FRFamilyRef FontaroFontManagerBase::GetFamilyOfKey(uint32_t key) const
{
    auto it = m_keyToFamily.find(key);
    return it == m_keyToFamily.end() ? FRFamilyRef() : it->second;
}

bool FontaroFontManagerBase::IsMissingNotSharedFont(uint32_t key) const
{
    // Key 0 stands for no font at all, so it counts as missing though NextKey never issues it as a
    // usable key.
    if (key == 0)
        return true;
    auto it = m_registeredKeyToName.find(key);
    return it != m_registeredKeyToName.end() && (it->second.IsEmpty() || it->second.Right(1) != u"*");
}

bool FontaroFontManagerBase::IsGenericFont(uint32_t key) const
{
    // The generic fonts made have consecutive keys; a generic font that could
    // not be made has key 0 and no place in the range.
    return key != 0 && m_firstGenericKey != 0 && key >= m_firstGenericKey && key <= m_lastGenericKey;
}

bool FontaroFontManagerBase::IsGenericFont(const FRFontRef& font) const
{
    return font && m_genericSet->MemberTest(font);
}

// The names come without the asterisk, which is added here. The key stays the same, so whatever
// holds it reads the new name from then on; an old name that was never registered gets a fresh key
// instead.
void FontaroFontManagerBase::RenameSharedFont(const CString& oldName, const CString& newName, CSketchDoc* document)
{
    const CString oldShared = oldName + u"*";
    const CString newShared = newName + u"*";
    uint32_t key = 0;
    if (auto it = m_registeredNameToKey.find(oldShared); it != m_registeredNameToKey.end()) {
        key = it->second;
        m_registeredNameToKey.erase(it);
    } else {
        key = NextKey();
    }
    if (!key)
        return;
    m_registeredNameToKey[newShared] = key;
    m_registeredKeyToName[key] = newShared;
    if (CDocumentModel* model = ModelOfDocument(document); model && model->GetStagePlayer())
        model->GetStagePlayer()->ResetVeldsparFontMappings();
}
