// Font sets: the installed fonts through fontconfig, families, look-ups by
// PostScript, family and full name, device look-ups and family lists.
#include "fontaro/src/Fontaro_p.h"

#include <fontconfig/fontconfig.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <tuple>

namespace fontaro {

namespace {

// Order of faces in a family: the regular face first, then italic, bold and
// bold italic; among faces of one style the weight nearest to the style's,
// then the normal width, then the name.
bool FamilyOrder(const FontRef& a, const FontRef& b)
{
    // Tuples compare from left to right, so a later part counts only when the earlier ones are
    // equal. Among regular faces weight 400 has distance 0 and comes before 300; 300 and 500 both
    // have distance 100, so width and then name decide.
    auto key = [](const FontRef& f) {
        const int style = f->GetStyle();
        const int weight = std::abs(f->GetWeightClass() - ((style & kStyleBold) ? 700 : 400));
        const int width = std::abs(f->GetWidthClass() - 5);
        return std::make_tuple(style, weight, width, f->GetFontName());
    };
    return key(a) < key(b);
}

// The face of a family with the asked style that is nearest to `near`.
FontRef Toggled(const std::vector<FontRef>& faces, const Font& near, int style)
{
    FontRef best;
    int bestScore = 0;
    for (const FontRef& f : faces) {
        if (f->GetStyle() != style)
            continue;
        const int target = (style & kStyleBold) ? 700 : 400;
        // One step of width costs as much as 100 units of weight. For a bold target, weight 800 at
        // the same width scores 1000, and so does weight 700 one width away.
        const int score = std::abs(f->GetWeightClass() - target) * 10 +
                          std::abs(f->GetWidthClass() - near.GetWidthClass()) * 1000;
        // Strictly less, so on a tie the earlier face stays, and the order of the faces passed in
        // decides.
        if (!best || score < bestScore) {
            best = f;
            bestScore = score;
        }
    }
    return best;
}

// The modification times of the configuration's files and font folders:
// any font added to or removed from a folder changes it.
std::string Fingerprint(FcConfig* config)
{
    std::string print;
    auto add = [&print](FcStrList* list) {
        if (!list)
            return;
        while (FcChar8* path = FcStrListNext(list)) {
            struct stat st {};
            print += reinterpret_cast<const char*>(path);
            // A path that cannot be examined is still listed, without a time, so the text changes
            // once it appears.
            if (::stat(reinterpret_cast<const char*>(path), &st) == 0)
                print += ':' + std::to_string(st.st_mtim.tv_sec) + '.' + std::to_string(st.st_mtim.tv_nsec);
            print += '\n';
        }
        FcStrListDone(list);
    };
    add(FcConfigGetConfigFiles(config));
    add(FcConfigGetFontDirs(config));
    return print;
}

}  // namespace

FontSetRef FontSet::New(bool systemFonts)
{
    FontSetRef set(new FontSet);
    set->m_system = systemFonts;
    // A set without system fonts counts as scanned from the start, so EnsureScanned never fills it
    // from fontconfig.
    set->m_scanned = !systemFonts;
    return set;
}

// Reads the installed fonts on first need, once even if several threads ask together. If Scan
// throws, the flag stays false and the next call tries again.
void FontSet::EnsureScanned() const
{
    if (m_scanned.load(std::memory_order_acquire))
        return;
    std::lock_guard<std::mutex> guard(m_scanLock);
    // Another thread may have finished the scan while this one waited; the lock already gives the
    // ordering needed.
    if (m_scanned.load(std::memory_order_relaxed))
        return;
    // Runs with m_scanLock held, so Scan and Rebuild must work on the members directly: a call to
    // a method that starts with EnsureScanned would lock the same mutex twice.
    const_cast<FontSet*>(this)->Scan();
    // The release pairs with the acquire above: a thread that sees true also sees the finished
    // font and family lists.
    m_scanned.store(true, std::memory_order_release);
}

size_t FontSet::GetNumFonts() const
{
    EnsureScanned();
    return m_fonts.size();
}

FontSet::~FontSet()
{
    if (m_config)
        FcConfigDestroy(static_cast<FcConfig*>(m_config));
}

void FontSet::Scan()
{
    // A configuration of the set's own, read as FONTCONFIG_FILE says now.
    FcConfig* config = FcInitLoadConfigAndFonts();
    // Thrown before anything is replaced, so when a rescan fails here the set keeps its earlier
    // configuration and fonts.
    if (!config)
        ThrowEngineError(kErrInternal, "the font configuration could not be read");
    if (m_config)
        FcConfigDestroy(static_cast<FcConfig*>(m_config));
    m_config = config;
    // Taken before the faces are read, so that a folder changed during the reading differs at the
    // next Sync.
    m_fingerprint = Fingerprint(config);

    // A set, so a face that is listed twice is read once.
    std::set<std::pair<std::string, int>> files;
    // An empty pattern matches every font; the object set limits the answer to the file and index.
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, nullptr);
    FcFontSet* list = FcFontList(config, pattern, objects);
    if (list) {
        for (int i = 0; i < list->nfont; ++i) {
            FcChar8* file = nullptr;
            int index = 0;
            if (FcPatternGetString(list->fonts[i], FC_FILE, 0, &file) != FcResultMatch || !file)
                continue;
            if (FcPatternGetInteger(list->fonts[i], FC_INDEX, 0, &index) != FcResultMatch)
                index = 0;
            if (index >> 16)
                continue;  // a named instance of a variable font: its default face stands for it
            // The path is owned by the list, so it is copied here, before the list is destroyed.
            files.emplace(reinterpret_cast<const char*>(file), index);
        }
        FcFontSetDestroy(list);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);

    std::vector<std::shared_ptr<FaceData>> faces;
    for (const auto& [path, index] : files) {
        auto data = std::make_shared<FaceData>();
        // A face that cannot be read or has no PostScript name is passed over, so one bad file
        // does not stop the scan.
        if (ReadFaceData(path, index, *data) && !data->psName.empty())
            faces.push_back(std::move(data));
    }
    // One face per PostScript name: outline fonts in OpenType or TrueType
    // files before the same font in other forms.
    std::stable_sort(faces.begin(), faces.end(), [](const auto& a, const auto& b) {
        // Equal names become neighbours, best rank first. Path and index settle the remaining
        // ties, so the same files give the same choice at each scan.
        return std::tie(a->psName, a->formatRank, a->path, a->index) <
               std::tie(b->psName, b->formatRank, b->path, b->index);
    });
    m_fonts.clear();
    for (size_t i = 0; i < faces.size(); ++i) {
        // Comparing with the previous face is enough because the list is sorted by name: of A
        // (rank 0), A (rank 2) and B, the first A and B are kept.
        if (i > 0 && faces[i]->psName == faces[i - 1]->psName)
            continue;
        m_fonts.push_back(MakeFace(faces[i]));
    }
    Rebuild();
}

void FontSet::Rebuild()
{
    m_families.clear();
    m_byPSName.clear();
    std::map<std::u16string, std::vector<FontRef>> byFamily;
    for (const FontRef& f : m_fonts) {
        // The map keeps the first font under a name; emplace does nothing for a later one.
        m_byPSName.emplace(f->GetFontName(), f);
        byFamily[f->GetFamilyName(true)].push_back(f);
    }
    for (auto& [name, faces] : byFamily) {
        std::sort(faces.begin(), faces.end(), FamilyOrder);
        FamilyRef family(new FontFamily);
        family->m_english = name;
        // After the sort the front face is the most regular one, and it speaks for the family's
        // native name and group.
        family->m_native = faces.front()->GetFamilyName(false);
        family->m_group = faces.front()->m_data->group;
        family->m_fonts = faces;
        for (const FontRef& f : faces) {
            FaceData& data = *f->m_data;
            const int style = f->GetStyle();
            // The exclusive or flips one style bit and leaves the other: a bold italic face
            // toggles bold to the italic one. If the family has no face of that style, the name is
            // stored empty.
            FontRef bold = Toggled(faces, *f, style ^ kStyleBold);
            FontRef italic = Toggled(faces, *f, style ^ kStyleItalic);
            data.boldToggle = bold ? bold->GetFontName() : std::string();
            data.italicToggle = italic ? italic->GetFontName() : std::string();
        }
        m_families.push_back(family);
    }
}

void FontSet::AddFont(const FontRef& font)
{
    EnsureScanned();
    if (!font)
        ThrowEngineError(kErrBadArgument, "no font to add");
    // Adding a font that is already a member does nothing.
    if (MemberTest(font))
        return;
    m_fonts.push_back(font);
    // A PostScript name already present keeps its earlier font, so FindFont goes on returning that
    // one.
    m_byPSName.emplace(font->GetFontName(), font);
    FamilyRef family(new FontFamily);
    family->m_english = font->GetFamilyName(true);
    family->m_native = font->GetFamilyName(false);
    family->m_group = family->m_english;
    family->m_fonts.push_back(font);
    m_families.push_back(family);
}

// Compares English and native names without regard to case; the first family in order wins. The
// pointer belongs to the set and must not be kept across a Sync, which may rebuild the families.
const FontFamily* FontSet::FamilyNamed(std::u16string_view name) const
{
    if (name.empty())
        return nullptr;
    for (const FamilyRef& family : m_families)
        if (SameNameNoCase(family->GetName(true), name) || SameNameNoCase(family->GetName(false), name))
            return family.get();
    return nullptr;
}

const FontFamily* FontSet::AliasFamily(std::u16string_view name) const
{
    if (const auto* aliases = AliasesFor(name)) {
        // The aliases come in order of preference. For Helvetica, with only Arimo and FreeSans
        // installed, the result is Arimo.
        for (const std::u16string& candidate : *aliases)
            if (const FontFamily* family = FamilyNamed(candidate))
                return family;
    }
    return nullptr;
}

// The style must match exactly, otherwise the result is empty. In scanned families the faces are
// sorted by FamilyOrder, so the first match is also the closest in weight and width.
FontRef FontSet::FaceOfStyle(const FontFamily& family, int style)
{
    for (size_t i = 0; i < family.GetNumFonts(); ++i) {
        FontRef f = family.GetNthFont(i);
        if (f->GetStyle() == style)
            return f;
    }
    return FontRef();
}

FontRef FontSet::FindFont(std::string_view psName, uint32_t selector) const
{
    EnsureScanned();
    if (psName.empty())
        return FontRef();
    if (auto it = m_byPSName.find(std::string(psName)); it != m_byPSName.end())
        return it->second;
    // Without this selector bit only an exact PostScript name counts. With it the search widens
    // step by step: full names, then a family of that name, then the aliases.
    if (!(selector & kSelectorAny))
        return FontRef();
    const std::u16string name = Utf8To16(psName);
    for (const FontRef& f : m_fonts)
        if (SameNameNoCase(f->GetFullName(true), name) || SameNameNoCase(f->GetFullName(false), name))
            return f;
    const FontFamily* family = FamilyNamed(name);
    if (!family)
        family = AliasFamily(name);
    if (!family || family->GetNumFonts() == 0)
        return FontRef();
    // For a family name the regular face is preferred, and the first face serves if there is none.
    FontRef regular = FaceOfStyle(*family, 0);
    return regular ? regular : family->GetNthFont(0);
}

std::string FontSet::FindPSNameUni(std::u16string_view name, int weight, bool italic, uint32_t) const
{
    EnsureScanned();
    if (name.empty())
        return {};
    // Weights from 600 up count as bold: 599 asks for the regular style, 600 for the bold one.
    const int want = (weight >= 600 ? kStyleBold : 0) | (italic ? kStyleItalic : 0);
    auto fromFamily = [&](const FontFamily& family) -> std::string {
        FontRef f = FaceOfStyle(family, want);
        // Weight 0 without italic means that no particular style was asked for, so a family
        // lacking a regular face may offer its first one.
        if (!f && weight == 0 && !italic && family.GetNumFonts() > 0)
            f = family.GetNthFont(0);
        return f ? f->GetFontName() : std::string();
    };
    // A family of this name settles the answer, even an empty one: asked for weight 700, a family
    // with only a regular face gives an empty string, and full names and aliases are not tried.
    if (const FontFamily* family = FamilyNamed(name))
        return fromFamily(*family);
    for (const FontRef& f : m_fonts) {
        if (!SameNameNoCase(f->GetFullName(true), name) && !SameNameNoCase(f->GetFullName(false), name))
            continue;
        if ((weight == 0 && !italic) || f->GetStyle() == want)
            return f->GetFontName();
    }
    if (const FontFamily* family = AliasFamily(name))
        return fromFamily(*family);
    return {};
}

FontRef FontSet::SWFDeviceFontLookup(std::u16string_view name, bool bold, bool italic) const
{
    EnsureScanned();
    const FontFamily* family = FamilyNamed(name);
    if (!family)
        family = AliasFamily(name);
    if (!family)
        return FontRef();
    // No other style is put in its place; an empty reference tells the caller that the family
    // lacks this one.
    return FaceOfStyle(*family, (bold ? kStyleBold : 0) | (italic ? kStyleItalic : 0));
}

bool FontSet::MemberTest(const FontRef& font) const
{
    EnsureScanned();
    if (!font)
        return false;
    for (const FontRef& f : m_fonts) {
        if (f == font)
            return true;
        // Two separate Font objects for the same face count as one member. Copies match by
        // identity alone, because they share a face with their base yet carry other names.
        if (!f->IsCopy() && !font->IsCopy() && f->SameFace(*font))
            return true;
    }
    return false;
}

uint32_t FontSet::Sync()
{
    EnsureScanned();
    // Only a system set that has been scanned can change here. The stamp goes up after a
    // successful rescan, so callers can compare it with the value they saw last to learn whether
    // to look again.
    if (m_system && m_config && Fingerprint(static_cast<FcConfig*>(m_config)) != m_fingerprint) {
        Scan();
        ++m_stamp;
    }
    return m_stamp;
}

FamilyListRef FontSet::NewList(int nameChoice) const
{
    EnsureScanned();
    const bool english = nameChoice == 0;
    FamilyListRef list(new FamilyList);
    // The list takes its own references, so it keeps its families even if the set is rebuilt
    // later.
    list->m_families = m_families;
    std::stable_sort(list->m_families.begin(), list->m_families.end(), [english](const auto& a, const auto& b) {
        // Names that differ only in case compare equal at first; the exact comparison then gives
        // them a fixed order.
        const int c = CompareNoCase(a->GetName(english), b->GetName(english));
        if (c != 0)
            return c < 0;
        return a->GetName(english) < b->GetName(english);
    });
    return list;
}

FontRef FontFamily::GetNthFont(size_t index) const
{
    if (index >= m_fonts.size())
        ThrowEngineError(kErrBadArgument, "no such font in the family");
    return m_fonts[index];
}

FamilyRef FamilyList::GetNthFamily(size_t index) const
{
    if (index >= m_families.size())
        ThrowEngineError(kErrBadArgument, "no such family in the list");
    return m_families[index];
}

bool FamilyList::SameBucket(const FamilyRef& a, const FamilyRef& b)
{
    // A null family shares a bucket with nothing, not even with another null.
    return a && b && SameNameNoCase(a->GetGroupName(), b->GetGroupName());
}

}  // namespace fontaro
