/*
 * Turns lists of graphic effects into small XML preset files and back, and finds those files by
 * title. Saving puts each filter's own line between a fixed header and end tag. Loading runs the
 * file through the XML parser, whose element callback picks a builder by the "name" attribute and
 * appends the new filter to the list. A builder starts from a constructed effect, so unreadable
 * numbers and colours leave its defaults standing. Titles resolve through a file list read at
 * construction, so a preset saved later loads only after ReloadPresets.
 */
#include "XML/FilterPresets.h"

#include <charconv>
#include <cmath>
#include <memory>
#include <unistd.h>

#include "Geometry/AdjustColorEffect.h"
#include "Geometry/GradientEffect.h"
#include "Geometry/GraphicEffectList.h"
#include "Utility/CStringZ.h"
#include "Utility/ConfigurationFolders.h"
#include "Utility/HexDigit.h"
#include "Utility/ReplaceFile.h"
#include "Utility/StringUtilities.h"
#include "mivrel/Collections.h"
#include "mivrel/Exceptions.h"
#include "mivrel/File.h"

namespace {

constexpr const char* kFoldersKey = "$$$/private/IDS_FILTERS_DIR=Filters";

using revozodod::xml::AttributeList;

// Frees a list through FreeGraphicEffectsList instead of a plain delete, since the list holds its
// filters as bare pointers.
struct ListDeleter {
    void operator()(CObList* list) const { FreeGraphicEffectsList(list); }
};

// The value of the attribute named exactly `key`, or empty text.
std::u16string GetStringAttr(const std::u16string& key, const AttributeList& attributes)
{
    for (const auto& a : attributes)
        if (a.qualifiedName == key)
            return a.value;
    // A missing attribute and an empty one look the same to callers; neither reads as a number or
    // a colour.
    return std::u16string();
}

std::string Utf8(const std::u16string& text)
{
    return CString(text).ToUtf8();
}

// A finite decimal number, the whole text; false for anything else (the
// field then keeps its constructor value).
bool ReadFloat(const std::u16string& text, float& out)
{
    const std::string s = Utf8(text);
    double v = 0;
    const auto result = std::from_chars(s.data(), s.data() + s.size(), v);
    // from_chars stops at the first character it can't use, so "4.0px" fails the pointer test. It
    // also accepts "inf" and "nan", which the finite test turns away.
    if (result.ec != std::errc() || result.ptr != s.data() + s.size() || !std::isfinite(v))
        return false;
    out = static_cast<float>(v);
    return std::isfinite(out);
}

// A whole decimal integer, minus sign allowed; "5.0", "+5" and " 5" fail. On false `out` may still
// have changed ("12x" leaves 12), so callers use it only on true.
bool ReadInt(const std::u16string& text, int& out)
{
    const std::string s = Utf8(text);
    const auto result = std::from_chars(s.data(), s.data() + s.size(), out);
    return result.ec == std::errc() && result.ptr == s.data() + s.size();
}

// Only the exact text "true" counts. A missing flag is false, not the constructor's value, so a
// filter without "enabled" loads disabled.
bool Flag(const std::u16string& key, const AttributeList& attributes)
{
    return GetStringAttr(key, attributes) == u"true";
}

int Quality(const AttributeList& attributes)
{
    // Case matters here, and a missing quality sets 1 instead of keeping the default.
    const std::u16string q = GetStringAttr(u"quality", attributes);
    return q == u"medium" ? 2 : q == u"high" ? 3 : 1;
}

// The type: "inner", "outer", and anything else full.
void ReadType(const AttributeList& attributes, bool& inner, bool& full)
{
    // Both outputs are set on each call: "inner" gives inner only, "outer" gives neither, and a
    // missing type gives full.
    const std::u16string type = GetStringAttr(u"type", attributes);
    inner = type == u"inner";
    full = type != u"inner" && type != u"outer";
}

// The drop shadow family's common attributes.
void ReadBlurs(CDropShadowEffect* e, const AttributeList& a)
{
    float v;
    // A number that reads can still be turned down by the setter: a blur of 300 leaves the default
    // of 4.
    if (ReadFloat(GetStringAttr(u"blurX", a), v))
        e->SetBlurX(v);
    if (ReadFloat(GetStringAttr(u"blurY", a), v))
        e->SetBlurY(v);
    e->SetQuality(Quality(a));
}

void ReadStrength(CDropShadowEffect* e, const AttributeList& a)
{
    int strength;
    if (ReadInt(GetStringAttr(u"strength", a), strength))
        e->SetStrength(strength);
}

void ReadAngleAndDistance(CDropShadowEffect* e, const AttributeList& a)
{
    float v;
    // The file holds degrees and the effect radians: 180 becomes about 3.14159.
    if (ReadFloat(GetStringAttr(u"angle", a), v))
        e->SetAngle(v * 3.1415927f / 180.0f);
    if (ReadFloat(GetStringAttr(u"distance", a), v))
        e->SetDistance(v);
}

void ReadColor(const std::u16string& key, const AttributeList& a, SRGB& color)
{
    // The result can be dropped because a failed read leaves `color` as it came in; callers pass
    // the effect's present colour and get it back.
    ConvertColorStrToSRGB(CString(GetStringAttr(key, a)), color);
}

// What bevels and gradient filters read alike: enabled, blurs, strength,
// angle and distance, knockout and the type.
template <class Effect>
void ReadBevelAttributes(Effect* e, const AttributeList& a)
{
    e->SetEnabled(Flag(u"enabled", a));
    ReadBlurs(e, a);
    ReadStrength(e, a);
    ReadAngleAndDistance(e, a);
    e->SetKnockout(Flag(u"knockout", a));
    bool inner, full;
    ReadType(a, inner, full);
    e->SetInner(inner);
    e->SetFull(full);
}

// The default gradient of a gradient kind, as its constructor makes it.
void SetDefaultGradient(CGradientGlowEffect* e)
{
    // `e` has already lost its own stops by now, so the defaults are copied from a throwaway
    // effect of the same kind.
    std::unique_ptr<CGraphicEffect> fresh(NewGraphicEffect(e->GetEffectID()));
    const CGradientGlowEffect* defaults = fresh ? fresh->GetCGradientGlowEffectPtr() : nullptr;
    if (!defaults)
        return;
    e->SetStopCount(defaults->GetStopCount());
    for (int i = 0; i < defaults->GetStopCount(); ++i)
        e->SetPositionColor(i, defaults->GetPosition(i), defaults->GetGradientColor(i));
    e->SetGradientIndex(0);
}

CGraphicEffect* ParseGradient(GraphicEffectID id, int version, const AttributeList& a)
{
    CGraphicEffect* made = NewGraphicEffect(id);
    CGradientGlowEffect* e = made->GetCGradientGlowEffectPtr();
    if (version <= 0)
        return made;
    ReadBevelAttributes(e, a);
    // Each stop read raises the count by one, so the constructor's stops must go first. Otherwise
    // a two-stop list read into a glow with two default stops would end with four.
    e->SetStopCount(0);
    // A bad stop late in the list leaves the earlier ones already stored, so the whole gradient is
    // put back to the default. A missing "colors" attribute ends here too.
    if (!CPresetManager::ConvertColorStrToGradient(CString(GetStringAttr(u"colors", a)), e))
        SetDefaultGradient(e);
    return made;
}

// The leading digits of a version text ("1.0" reads as 1); 0 without any.
int LeadingInteger(const std::u16string& text)
{
    long long v = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9')
            break;
        v = v * 10 + (c - u'0');
        // The cap keeps long digit runs from overflowing: v is at most 1000000 before a step, so
        // at most 10000009 after it, which fits an int.
        if (v > 1000000)
            break;
    }
    return static_cast<int>(v);
}

std::string PathUtf8(const CString& path)
{
    return path.ToUtf8();
}

bool FileExistsAt(const CString& path)
{
    // Tests existence only: a folder of that name passes, and so does a file that can't be read.
    return ::access(PathUtf8(path).c_str(), F_OK) == 0;
}

CString ParentFolder(const CString& path)
{
    const int slash = path.ReverseFind(u'/');
    // The slash is kept so that a file name can be appended directly: "/p/A.xml" gives "/p/".
    return slash < 0 ? CString() : path.Left(slash + 1);
}

} // namespace

// ---------------------------------------------------------------------------
// Colours and stops

bool ConvertColorStrToSRGB(const CString& text, SRGB& color)
{
    // Text before the first "#" is skipped, so "x#ffffffff" reads.
    const int hash = text.Find(u'#');
    if (hash < 0)
        return false;
    const CString hex = text.Mid(hash + 1);
    const int length = hex.GetLength();
    if (length != 8 && length != 6)
        return false;
    uint32_t value = 0;
    for (int i = 0; i < length; ++i) {
        const int digit = HexDigitValue(hex[i]);
        if (digit < 0)
            return false;
        value = value << 4 | static_cast<uint32_t>(digit);
    }
    uint8_t alpha = 255;
    if (length == 8) {
        // With eight digits the last two are alpha. "#11223344" gives alpha 0x44, and the shift
        // leaves 0x112233 to be split into red, green and blue. Nothing is stored until every
        // digit has passed.
        alpha = static_cast<uint8_t>(value);
        value >>= 8;
    }
    color.rgb.blue = static_cast<uint8_t>(value);
    color.rgb.green = static_cast<uint8_t>(value >> 8);
    color.rgb.red = static_cast<uint8_t>(value >> 16);
    color.rgb.alpha = alpha;
    return true;
}

bool CPresetManager::ParseColorPositionStr(int index, const CString& stop, CGradientGlowEffect* filter)
{
    CString text = stop;
    text.TrimLeft();
    const int length = text.GetLength();
    // Three characters at least, so that the two opening ones and the closing bracket are
    // distinct. Only the left side was trimmed; a space after "]" fails.
    if (length < 3 || text[0] != u'[' || text[1] != u'#' || text[length - 1] != u']')
        return false;
    text = text.Mid(1, length - 2);
    const int colon = text.Find(u':');
    if (colon < 0)
        return false;
    SRGB color{};
    if (!ConvertColorStrToSRGB(text.Left(colon), color))
        return false;
    int ratio = 0;
    if (!ReadInt(text.Mid(colon + 1).Str(), ratio) || ratio < 0 || ratio > 255)
        return false;
    // The count grows only once the stop has read in full, and before the write, so that `index`
    // lies below it. Callers pass indices in order from a cleared count.
    filter->SetStopCount(filter->GetStopCount() + 1);
    filter->SetPositionColor(index, ratio, color);
    return true;
}

bool CPresetManager::ConvertColorStrToGradient(const CString& text, CGradientGlowEffect* filter)
{
    CString rest = text;
    for (int i = 0;; ++i) {
        const int comma = rest.Find(u',');
        // The last stop decides the result. Empty text is no stop, so an empty list or a trailing
        // comma fails.
        if (comma < 0)
            return ParseColorPositionStr(i, rest, filter);
        if (!ParseColorPositionStr(i, rest.Left(comma), filter))
            return false;
        rest = rest.Mid(comma + 1);
        // Reached only when a comma followed the last stop that fits; whatever comes after it is
        // ignored, not checked.
        if (i + 1 == CGradientGlowEffect::kMaxStops)
            return true;
    }
}

// ---------------------------------------------------------------------------
// The parse handler

void FilterPresetParserHandler::StartElementWithNamespace(const std::u16string& qualifiedName,
                                                          const std::u16string&, const std::u16string&,
                                                          const AttributeList& attributes)
{
    // Namespaces make no difference, because filters are chosen by attribute and never by element
    // name.
    StartElement(qualifiedName, attributes);
}

void FilterPresetParserHandler::StartElement(const std::u16string&, const AttributeList& attributes)
{
    // Any element may carry a version. It applies to that element and to those after it until
    // another is met; one that reads as 0 stops filters from being added.
    const std::u16string version = GetStringAttr(u"version", attributes);
    if (!version.empty())
        m_presetVersion = LeadingInteger(version);
    if (m_presetVersion <= 0 || !m_list)
        return;
    const std::u16string name = GetStringAttr(u"name", attributes);
    CGraphicEffect* filter = nullptr;
    if (name == u"DropShadow")
        filter = ParseDropShadow(m_presetVersion, attributes);
    else if (name == u"Blur")
        filter = ParseBlur(m_presetVersion, attributes);
    else if (name == u"Glow")
        filter = ParseGlow(m_presetVersion, attributes);
    else if (name == u"Bevel")
        filter = ParseBevel(m_presetVersion, attributes);
    else if (name == u"GradientGlow")
        filter = ParseGradientGlow(m_presetVersion, attributes);
    else if (name == u"GradientBevel")
        filter = ParseGradientBevel(m_presetVersion, attributes);
    else if (name == u"AdjustColor")
        filter = ParseAdjustColor(m_presetVersion, attributes);
    // Unknown names, including a root without a "name", build nothing and are passed over. The
    // list takes over the new filter.
    if (filter)
        m_list->AddTail(filter);
}

CGraphicEffect* FilterPresetParserHandler::ParseDropShadow(int version, const AttributeList& a)
{
    auto* e = new CDropShadowEffect;
    if (version <= 0)
        return e;
    e->SetEnabled(Flag(u"enabled", a));
    ReadBlurs(e, a);
    ReadStrength(e, a);
    ReadAngleAndDistance(e, a);
    e->SetKnockout(Flag(u"knockout", a));
    e->SetInner(Flag(u"inner", a));
    // Seeding with the constructor's colour keeps it when the attribute is missing or unreadable.
    SRGB color = e->GetColor();
    ReadColor(u"color", a, color);
    e->SetColor(color);
    e->SetHideObject(Flag(u"hideObject", a));
    return e;
}

CGraphicEffect* FilterPresetParserHandler::ParseBlur(int version, const AttributeList& a)
{
    auto* e = new CBlurEffect;
    if (version <= 0)
        return e;
    e->SetEnabled(Flag(u"enabled", a));
    ReadBlurs(e, a);
    return e;
}

CGraphicEffect* FilterPresetParserHandler::ParseGlow(int version, const AttributeList& a)
{
    auto* e = new CGlowEffect;
    if (version <= 0)
        return e;
    e->SetEnabled(Flag(u"enabled", a));
    ReadBlurs(e, a);
    ReadStrength(e, a);
    e->SetKnockout(Flag(u"knockout", a));
    e->SetInner(Flag(u"inner", a));
    SRGB color = e->GetColor();
    ReadColor(u"color", a, color);
    e->SetColor(color);
    return e;
}

CGraphicEffect* FilterPresetParserHandler::ParseBevel(int version, const AttributeList& a)
{
    auto* e = new CBevelEffect;
    if (version <= 0)
        return e;
    ReadBevelAttributes(e, a);
    SRGB highlight = e->GetHighlightColor();
    ReadColor(u"highlightColor", a, highlight);
    e->SetHighlightColor(highlight);
    // The shadow lives in the colour shared with the drop shadow family; the highlight has its own
    // field.
    SRGB shadow = e->GetColor();
    ReadColor(u"shadowColor", a, shadow);
    e->SetColor(shadow);
    return e;
}

CGraphicEffect* FilterPresetParserHandler::ParseGradientGlow(int version, const AttributeList& a)
{
    return ParseGradient(kGradientGlowEffectID, version, a);
}

CGraphicEffect* FilterPresetParserHandler::ParseGradientBevel(int version, const AttributeList& a)
{
    return ParseGradient(kGradientBevelEffectID, version, a);
}

CGraphicEffect* FilterPresetParserHandler::ParseAdjustColor(int version, const AttributeList& a)
{
    auto* e = new CAdjustColorEffect;
    if (version <= 0)
        return e;
    e->SetEnabled(Flag(u"enabled", a));
    float v;
    if (ReadFloat(GetStringAttr(u"brightness", a), v))
        e->SetBrightness(v);
    if (ReadFloat(GetStringAttr(u"contrast", a), v))
        e->SetContrast(v);
    if (ReadFloat(GetStringAttr(u"saturation", a), v))
        e->SetSaturation(v);
    if (ReadFloat(GetStringAttr(u"hue", a), v))
        e->SetHue(v);
    return e;
}

// ---------------------------------------------------------------------------
// The manager

CPresetManager::CPresetManager()
{
    CStringZ folder;
    folder.LoadString(kFoldersKey);
    m_folderName = folder;
    // The file list must exist before ReloadPresets, which returns at once without it.
    m_fileList = std::make_unique<ConfigurationFileList>(m_folderName, false, false, CString());
    ReloadPresets();
}

// Defined here because the header only forward-declares ConfigurationFileList, and unique_ptr
// needs the full type to delete it.
CPresetManager::~CPresetManager() = default;

bool CPresetManager::IsValidPresetTitle(const CString& title)
{
    if (title.IsEmpty() || title == CString(u".") || title == CString(u".."))
        return false;
    // Titles are appended to folder paths, so a separator could lead out of the folder, and a NUL
    // would cut the path short at c_str().
    for (int i = 0; i < title.GetLength(); ++i) {
        const char16_t c = title[i];
        if (c == u'/' || c == u'\\' || c == 0)
            return false;
    }
    return true;
}

void CPresetManager::ReloadPresets()
{
    if (!m_fileList)
        return;
    // Names and file entries are dropped together so that both come from the same scan.
    m_presetNames.clear();
    m_fileList->RemoveAll();
    m_fileList->ReadFiles(CString(u"xml"), m_presetNames);
    SortStringArray(m_presetNames);
}

bool CPresetManager::DoesPresetFileExist(const CString& nameWithExtension, CString& path)
{
    path.Empty();
    if (!m_fileList)
        return false;
    // The place where the file was found is not passed on, since it may be in another folder than
    // the one a save writes to.
    CString found;
    const bool exists = m_fileList->DoesFileExist(nameWithExtension, found);
    // A save writes into the local-data folder and so replaces only the
    // file there; a shipped preset of the same name stays, hidden.
    path = SketchUtilities::GetConfigurationPath(kFoldersKey, false, SketchUtilities::kLocalData) + nameWithExtension;
    return exists;
}

CString CPresetManager::GetPresetListXML(const CObList* filters)
{
    CString out;
    if (!filters)
        return out;
    for (POSITION pos = filters->GetHeadPosition(); pos;)
        if (auto* filter = static_cast<CGraphicEffect*>(const_cast<CObject*>(filters->GetNext(pos))))
            out += filter->GetPresetString();
    return out;
}

bool CPresetManager::SavePreset(const CString& title, const CObList* filters)
{
    if (!IsValidPresetTitle(title))
        return false;
    const CString folder = SketchUtilities::GetConfigurationPath(kFoldersKey, true, SketchUtilities::kLocalData);
    if (folder.IsEmpty())
        return false;
    return ReplaceFileContents(PathUtf8(folder + title + u".xml"),
                               "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<kesto_preset version=\"1.0\">\n" +
                                   GetPresetListXML(filters).ToUtf8() + "</kesto_preset>\n");
}

CObList* CPresetManager::LoadPreset(const CString& title)
{
    // Cleared first so that a failed load doesn't leave a pointer to an earlier list its owner may
    // have freed.
    m_loadedList = nullptr;
    if (title.IsEmpty() || !m_fileList)
        return nullptr;
    const CString base = m_fileList->GetFullPathOfConfigFile(title);
    if (base.IsEmpty())
        return nullptr;
    const CString path = base + u".xml";
    // The file may have gone since the folders were last listed.
    if (!FileExistsAt(path))
        return nullptr;
    // Owned here so that an early return frees it. The handler only borrows the pointer; declaring
    // the list before the parser makes it outlive the handler.
    std::unique_ptr<CObList, ListDeleter> list(new CObList(10));
    std::unique_ptr<revozodod::xml::AbstractDocParser> parser =
        revozodod::xml::GetParser(std::make_unique<FilterPresetParserHandler>(list.get()));
    if (!parser)
        return nullptr;
    // A malformed file keeps the filters read before the fault.
    parser->ParseDocument(path.Str());
    // Ownership passes to the caller; the member is a plain copy of the pointer and dangles once
    // the caller frees the list.
    m_loadedList = list.release();
    return m_loadedList;
}

void CPresetManager::DeletePresets(const std::vector<CString>& titles)
{
    if (!m_fileList)
        return;
    // Each title removes just the one file it resolves to. A failed removal is swallowed so that
    // the remaining titles are still tried, and the listing stays as it was until ReloadPresets.
    for (const CString& title : titles) {
        const CString base = m_fileList->GetFullPathOfConfigFile(title);
        if (base.IsEmpty())
            continue;
        const CString path = base + u".xml";
        if (FileExistsAt(path)) {
            try {
                CFile::Remove(path);
            } catch (const CFileException&) {
            }
        }
    }
}

void CPresetManager::RenamePresets(const std::vector<CString>& oldTitles, const std::vector<CString>& newTitles)
{
    if (!m_fileList)
        return;
    for (size_t i = 0; i < oldTitles.size() && i < newTitles.size(); ++i) {
        // The new title is checked because it becomes part of a path below; the old one is only
        // looked up in the listing.
        if (oldTitles[i] == newTitles[i] || !IsValidPresetTitle(newTitles[i]))
            continue;
        const CString base = m_fileList->GetFullPathOfConfigFile(oldTitles[i]);
        if (base.IsEmpty())
            continue;
        const CString from = base + u".xml";
        // The file stays in its own folder, shipped or local: "/p/A.xml" with new title "B"
        // becomes "/p/B.xml".
        const CString to = ParentFolder(from) + newTitles[i] + u".xml";
        try {
            CFile::Rename(from, to);
        } catch (const CFileException&) {
        }
    }
}
