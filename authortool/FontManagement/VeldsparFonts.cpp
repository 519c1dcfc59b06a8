// Rich text fonts: the document's map from rich text font keys to PostScript
// names, the look-ups both ways, which fonts rich text may use, redrawing a
// document's rich text after its fonts changed, and checking the map
// against the installed fonts (missing fonts, platform names).
#include "FontManagement/FontManager.h"

#include "FontManagement/FontMap.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/FontElem.h"
#include "ObjectStore/PicASObj.h"
#include "ObjectStore/PicVeldsparText.h"
#include "ObjectStore/TextStyle.h"

#include <vector>

namespace {

CDocumentModel::VeldsparFontMap* FontMapOf(CSketchDoc* document)
{
    CDocumentModel* model = ModelOfDocument(document);
    return model ? &model->GetVeldsparFontMap() : nullptr;
}

// Puts the player's keep-all-rendered setting back, also when an exception
// passes.
class KeepAllRendered
{
public:
    explicit KeepAllRendered(IStagePlayer* player) : m_player(player), m_saved(player->SetKeepAllRenderedCPicASObj(true))
    {
    }
    ~KeepAllRendered() { m_player->SetKeepAllRenderedCPicASObj(m_saved); }
    KeepAllRendered(const KeepAllRendered&) = delete;
    KeepAllRendered& operator=(const KeepAllRendered&) = delete;

private:
    IStagePlayer* m_player;
    bool m_saved;
};

// Releases the pages a search took a reference on, also when an exception
// passes.
class HeldPages
{
public:
    HeldPages() = default;
    ~HeldPages()
    {
        for (CDocumentPage* page : pages)
            page->Release();
    }
    HeldPages(const HeldPages&) = delete;
    HeldPages& operator=(const HeldPages&) = delete;
    std::vector<CDocumentPage*> pages;
};

} // namespace

CString FontaroFontManagerBase::VeldsparFontKey(const CString& family, bool bold, bool italic)
{
    const char16_t digit[2] = {char16_t(u'0' + (italic ? 1 : 0) + (bold ? 2 : 0)), 0};
    return CString(digit) + family;
}

bool FontaroFontManagerBase::SplitVeldsparFontKey(const CString& key, CString& family, bool& bold, bool& italic)
{
    if (key.IsEmpty())
        return false;
    const char16_t digit = key[0];
    bold = (digit & 2) != 0;
    italic = (digit & 1) != 0;
    family = key.Mid(1);
    return digit >= u'0' && digit <= u'3';
}

bool FontaroFontManagerBase::RegisterVeldsparFont(CSketchDoc* document, CString& psName, const CString& family,
                                                  bool bold, bool italic)
{
    CDocumentModel::VeldsparFontMap* map = FontMapOf(document);
    if (!map)
        return false;
    const CString key = VeldsparFontKey(family, bold, italic);
    bool found = true;
    if (psName.IsEmpty()) {
        if (FRFontRef device = SWFDeviceFontLookup(family, bold, italic)) {
            GetFontName(device, kFRNamePostScript, psName, kFRScriptEnglish);
        } else {
            psName = family;
            if (bold || italic)
                psName += u" ";
            if (bold)
                psName += u"Bold";
            if (italic)
                psName += u"Italic";
        }
    } else {
        found = static_cast<bool>(QuickFindFont(psName, false));
    }
    (*map)[key] = CDocumentModel::VeldsparFontMapValue{psName, true};
    return found;
}

bool FontaroFontManagerBase::FindPSNameForVeldsparFont(CSketchDoc* document, CString& psName, const CString& family,
                                                       bool bold, bool italic)
{
    CDocumentModel::VeldsparFontMap* map = FontMapOf(document);
    if (!map)
        return false;
    if (auto it = map->find(VeldsparFontKey(family, bold, italic)); it != map->end()) {
        psName = it->second.psName;
        return true;
    }
    if (FRFontRef device = SWFDeviceFontLookup(family, bold, italic)) {
        GetFontName(device, kFRNamePostScript, psName, kFRScriptEnglish);
        return true;
    }
    psName.Empty();
    return false;
}

bool FontaroFontManagerBase::FindVeldsparFontFromPSName(CSketchDoc* document, const CString& psName, CString& family,
                                                        bool& bold, bool& italic)
{
    CDocumentModel::VeldsparFontMap* map = FontMapOf(document);
    if (!map)
        return false;
    for (const auto& [key, value] : *map) {
        if (value.psName == psName) {
            SplitVeldsparFontKey(key, family, bold, italic);
            return true;
        }
    }
    FRFontRef font = QuickFindFont(psName, false);
    if (!font)
        return false;
    return GetSWFFontDesc(font, family, bold, italic);
}

bool FontaroFontManagerBase::GetVeldsparInfoFromKey(uint32_t key, CString& name, bool& bold, bool& italic)
{
    bold = false;
    italic = false;
    CString registered;
    if (IsSharedFont(key) || GetRegisteredName(key, registered)) {
        name = GetPSName(key);
        return true;
    }
    FRFontRef font = GetFontStyleRefFromMenuID(key);
    if (IsGenericFont(key)) {
        if (!font)
            return false;
        GetFontName(font, kFRNameFamily, name, kFRScriptNative);
        return true;
    }
    return GetSWFFontDesc(font, name, bold, italic);
}

bool FontaroFontManagerBase::OKToUseFontForVeldspar(uint32_t key)
{
    FRFontRef font = GetFontStyleRefFromMenuID(key);
    if (!font)
        return false;
    const bool permissive = m_permissive;
    m_permissive = false;
    const bool ok = OKToUseFont(font);
    m_permissive = permissive;
    return ok;
}

void FontaroFontManagerBase::RenameFontSymbolInVeldspar(CSketchDoc* document, const CString&, const CString&)
{
    CDocumentModel* model = ModelOfDocument(document);
    if (!model || !model->CanUseVeldsparText())
        return;
    if (IStagePlayer* player = model->GetStagePlayer())
        player->ResetVeldsparFontMappings();
    ReplaceBadVeldsparFontReferences(document);
}

void FontaroFontManagerBase::ReplaceBadVeldsparFontReferences(CSketchDoc* document)
{
    CDocumentModel* model = ModelOfDocument(document);
    if (!model)
        return;
    IStagePlayer* player = model->GetStagePlayerManager().GetPlayer(false);
    if (!player)
        return;
    player->InitializeVeldspar(true);
    const KeepAllRendered keep(player);
    HeldPages held;
    const CString* typeNames[1] = {&CPicVeldsparText::TYPE_NAME};
    CPicASObj::ForceRenderAllMatchingCPicASObj(model, player, held.pages, typeNames, 1);
}

// ---------------------------------------------------------------------------
// The map against the installed fonts

void FontaroFontManager::ScanVeldsparFonts(CSketchDoc* document)
{
    CDocumentModel* model = ModelOfDocument(document);
    if (!model)
        return;
    CFontMap* missing = CFontMap::GetInstance();
    for (auto& [key, value] : model->GetVeldsparFontMap()) {
        CString family;
        bool bold = false, italic = false;
        SplitVeldsparFontKey(key, family, bold, italic);
        FRFontRef font;
        if (value.psName.IsEmpty()) {
            if ((font = SWFDeviceFontLookup(family, bold, italic)))
                GetFontName(font, kFRNamePostScript, value.psName, kFRScriptEnglish);
        } else {
            font = QuickFindFont(value.psName, false);
        }
        const CString& psName = value.psName;
        if (font) {
            if (missing)
                missing->DeleteFont(psName);
            continue;
        }
        // An entry that names no font at all has nothing to map.
        if (psName.IsEmpty())
            continue;
        if (CFontElem::FindFontElem(model, family) || IsGenericFontName(family))
            continue;
        model->SetHasMissingFonts(true);
        if (!missing)
            continue;
        CString mapped;
        uint32_t mappedKey = 0;
        const CString systemChosen = missing->GetSystemChosenFontString();
        // (The Japanese generic names, which would get Latin generic
        // substitutes off Japanese systems, are generic and never get here.)
        if (!missing->GetMappedFont(psName, mapped, mappedKey) && family != systemChosen)
            missing->AddFont(psName, systemChosen, 0);
        missing->SetFontUsed(psName, true);
        missing->SetFontListed(psName, true);
    }
}

bool FontaroFontManager::GetPlatformVeldsparFontReferenceReplacements(CSketchDoc* document,
                                                                      std::map<CString, CString>& replacements)
{
    replacements.clear();
    CDocumentModel* model = ModelOfDocument(document);
    if (!model)
        return false;
    CDocumentModel::VeldsparFontMap& map = model->GetVeldsparFontMap();
    for (const auto& [key, value] : map) {
        FRFontRef font = QuickFindFont(value.psName, false);
        if (!font)
            continue;
        CString family;
        bool bold = false, italic = false;
        if (!GetSWFFontDesc(font, family, bold, italic))
            continue;
        const CString newKey = VeldsparFontKey(family, bold, italic);
        if (newKey != key)
            replacements[key] = newKey;
    }
    if (replacements.empty())
        return false;
    for (const auto& [oldKey, newKey] : replacements) {
        auto it = map.find(oldKey);
        if (it == map.end())
            continue;
        const CDocumentModel::VeldsparFontMapValue value = it->second;
        map.erase(it);
        map[newKey] = value;
    }
    return true;
}

bool FontaroFontManager::ReplacePlatformVeldsparFontReferences(CSketchDoc* document)
{
    CDocumentModel* model = ModelOfDocument(document);
    if (!model || !model->CanUseVeldsparText())
        return false;
    std::map<CString, CString> replacements;
    if (!GetPlatformVeldsparFontReferenceReplacements(document, replacements))
        return false;
    ReplaceBadVeldsparFontReferences(document);
    return true;
}
