/*
 * Keeps the GIF, JPEG and PNG publish settings in step with a document's publish profile, the
 * user's preferences and variables addressed by name. Each section has a table of fields, and
 * ImageSection runs the shared loops over it, so the section classes mostly pass themselves and
 * their table along. Init attaches the document, reads the preferences and settles the size; Load
 * then overlays the profile. In both, the table is read before the size, because matchMovieDim
 * decides where the size comes from.
 */
#include "Publish/PubImageProperties.h"

#include "AppFramework/SketchDoc.h"
#include "Preferences/KSPreferences.h"
#include "Publish/SectionFields_p.h"
#include "Utility/Localizer.h"

namespace {

using kestoprocore::KSPreferences;
template <class Section>
using ImageField = publishsections::Field<Section>;

// The fields in the order of each section's variables. Width and Height
// have no key here: their reading follows the stage (InitSize, LoadSize).
const ImageField<CPubPNGProperties> kPngFields[] = {
    {nullptr, u"Width", &CPubPNGProperties::width},
    {nullptr, u"Height", &CPubPNGProperties::height},
    {u"MatchMovieDim", u"MatchMovieDim", &CPubPNGProperties::matchMovieDim},
    {u"Smooth", u"Smooth", &CPubPNGProperties::smooth},
    {u"BitDepth", u"BitDepth", &CPubPNGProperties::bitDepth},
    {u"MaxColors", u"MaxColors", &CPubPNGProperties::maxColors},
};
// The PNG size is not part of the profile XML.
const char16_t* const kPngVariables[] = {u"MatchMovieDim", u"Smooth", u"BitDepth", u"MaxColors"};

// Width and Height are listed with a variable name but a null key, so they can be reached by name
// while the stores handle them apart.
const ImageField<CPubGifProperties> kGifFields[] = {
    {nullptr, u"Width", &CPubGifProperties::width},
    {nullptr, u"Height", &CPubGifProperties::height},
    {u"Animated", u"Animated", &CPubGifProperties::animated},
    {u"MatchMovieDim", u"MatchMovieDim", &CPubGifProperties::matchMovieDim},
    {u"Loop", u"Loop", &CPubGifProperties::loop},
    {u"LoopCount", u"LoopCount", &CPubGifProperties::loopCount},
    {u"Smooth", u"Smooth", &CPubGifProperties::smooth},
    {u"MaxColors", u"MaxColors", &CPubGifProperties::maxColors},
};

const ImageField<CPubJpegProperties> kJpegFields[] = {
    {nullptr, u"Width", &CPubJpegProperties::width},
    {nullptr, u"Height", &CPubJpegProperties::height},
    {u"Progressive", u"Progressive", &CPubJpegProperties::progressive},
    {u"DPI", u"DPI", &CPubJpegProperties::dpi},
    {u"Size", u"Size", &CPubJpegProperties::size},
    {u"Quality", u"Quality", &CPubJpegProperties::quality},
    {u"MatchMovieDim", u"MatchMovieDim", &CPubJpegProperties::matchMovieDim},
};

CString ImageLocalized(const char* entry)
{
    return CString(LoadLocalizedText(entry));
}

// The loops every image section runs over its table.
template <class Section, size_t N>
struct ImageSection {
    // Both members are references: the struct owns nothing, is made anew within a method and must
    // not outlive the section.
    Section& s;
    const ImageField<Section> (&fields)[N];

    // Attaches the document before anything else, since the InitSize that the callers run next
    // measures its stage.
    void Init(CSketchDoc* doc)
    {
        s.document = doc;
        const CString section = s.GetSectionNameID();
        publishsections::ReadDefaults(s, section, fields);
    }
    bool Attached() { return s.document && !s.GetSectionNameID().IsEmpty(); }
    // Dereferences the document without a test, so the three section Load methods ask Attached
    // first. Save and SaveDefault ask for themselves.
    void Load()
    {
        publishsections::LoadFields(s, *s.document, s.GetSectionNameID(), fields);
    }
    void Save()
    {
        if (!Attached())
            return;
        const CString section = s.GetSectionNameID();
        // Written by hand because the table gives these two no key. The current size goes out even
        // while it follows the stage; LoadSize then ignores it as long as matchMovieDim is set.
        s.document->WritePublishProfileInt(section, u"Width", s.width);
        s.document->WritePublishProfileInt(section, u"Height", s.height);
        publishsections::SaveFields(s, *s.document, section, fields);
    }
    void SaveDefault()
    {
        if (!Attached())
            return;
        const CString section = s.GetSectionNameID();
        KSPreferences::WriteProfileInt(section, u"Width", s.width);
        KSPreferences::WriteProfileInt(section, u"Height", s.height);
        publishsections::WriteDefaults(s, section, fields);
    }
    int Get(const CString& name, CString& value, signed char& markup)
    {
        value.Empty();
        markup = 0;
        return publishsections::GetFieldVariable(s, name, value, fields) ? 1 : 0;
    }
    int Set(const CString& name, const CString& value)
    {
        return publishsections::SetFieldVariable(s, name, value, fields) ? 1 : 0;
    }
    void List(std::list<CString>& names)
    {
        for (const ImageField<Section>& f : fields)
            names.emplace_back(f.variable);
    }
};

// Lets the compiler deduce the section type and the table's length, so a field added to a table
// needs no count changed.
template <class Section, size_t N>
ImageSection<Section, N> Loops(Section& s, const ImageField<Section> (&fields)[N])
{
    return ImageSection<Section, N>{s, fields};
}

}  // namespace

void CPubImageProperties::GetStageSize(const CSketchDoc* doc, int& stageWidth, int& stageHeight)
{
    // Set before the null test, so callers get 0 x 0 rather than leftover values.
    stageWidth = stageHeight = 0;
    if (!doc)
        return;
    SRECT bounds{};
    doc->GetPaperBounds(&bounds);
    // The subtraction is widened to 64 bits so that bounds lying far apart cannot overflow it.
    // Bounds from -200 to 10815 twips span 11015, and 11015 / 20 gives 550.
    stageWidth = static_cast<int>((static_cast<long long>(bounds.xmax) - bounds.xmin) / 20);
    stageHeight = static_cast<int>((static_cast<long long>(bounds.ymax) - bounds.ymin) / 20);
}

// Runs after the preferences are read, since it tests matchMovieDim. A null document is allowed
// and makes the stage 0 x 0.
void CPubImageProperties::InitSize(const CString& section)
{
    int stageWidth = 0, stageHeight = 0;
    GetStageSize(document, stageWidth, stageHeight);
    if (matchMovieDim) {
        width = stageWidth;
        height = stageHeight;
    } else {
        width = publishsections::StoredPreferenceInt(section, u"Width", stageWidth);
        height = publishsections::StoredPreferenceInt(section, u"Height", stageHeight);
    }
}

// Needs an attached document, as the profile branch dereferences it. The default is the present
// size, not the stage's: 640 x 480 left by Init stays when the profile has neither key.
void CPubImageProperties::LoadSize(const CString& section)
{
    if (matchMovieDim) {
        GetStageSize(document, width, height);
    } else {
        width = document->GetPublishProfileInt(section, u"Width", width);
        height = document->GetPublishProfileInt(section, u"Height", height);
    }
}

// ---------------------------------------------------------------------------
// PNG

CPubPNGProperties::CPubPNGProperties()
    : bitDepth(ImageLocalized("$$$/IDS_PUB_PNG_BIT_DEPTH_DEF=24-bit with Alpha")), maxColors(u"255")
{
}

CString CPubPNGProperties::GetSectionNameID()
{
    return publishsections::SectionName("$$$/private/IDS_PUBLISH_PNG_PROPS=PublishPNGProperties");
}

void CPubPNGProperties::Init(CSketchDoc* doc)
{
    // The labels must be filled before GetBitDepth or SetBitDepth is used: while they are empty,
    // SetBitDepth would store an empty text, and a bitDepth with text in it would count as 2.
    label8 = ImageLocalized("$$$/IDS_PUB_PNG_BITDEPTH_8=8-bit");
    label24 = ImageLocalized("$$$/IDS_PUB_PNG_BITDEPTH_24=24-bit");
    label24Alpha = ImageLocalized("$$$/IDS_PUB_PNG_BITDEPTH_24A=24-bit with Alpha");
    Loops(*this, kPngFields).Init(doc);
    InitSize(GetSectionNameID());
}

void CPubPNGProperties::Load()
{
    auto loops = Loops(*this, kPngFields);
    if (!loops.Attached())
        return;
    // A profile without "MaxColors" has the full palette, whatever the
    // user's default.
    maxColors = u"255";
    // Runs after the reset above, so that a stored "MaxColors" still replaces the 255.
    loops.Load();
    LoadSize(GetSectionNameID());
}

void CPubPNGProperties::Save() { Loops(*this, kPngFields).Save(); }
void CPubPNGProperties::SaveDefault() { Loops(*this, kPngFields).SaveDefault(); }

// Passes the full table, Width and Height included, although GetVariablesList leaves those two
// out.
int CPubPNGProperties::GetVariable(const CString& name, CString& value, signed char& markup)
{
    return Loops(*this, kPngFields).Get(name, value, markup);
}

int CPubPNGProperties::SetVariable(const CString& name, const CString& value, const char16_t*, int)
{
    return Loops(*this, kPngFields).Set(name, value);
}

void CPubPNGProperties::GetVariablesList(std::list<CString>& names)
{
    for (const char16_t* name : kPngVariables)
        names.emplace_back(name);
}

int CPubPNGProperties::GetBitDepth() const
{
    // A label stored under another interface language may match neither text, and then counts as
    // 2, the depth with alpha.
    if (bitDepth == label8)
        return 0;
    if (bitDepth == label24)
        return 1;
    return 2;
}

void CPubPNGProperties::SetBitDepth(int depth)
{
    if (depth == 0)
        bitDepth = label8;
    else if (depth == 1)
        bitDepth = label24;
    else if (depth == 2)
        bitDepth = label24Alpha;
}

// ---------------------------------------------------------------------------
// GIF

CPubGifProperties::CPubGifProperties() : maxColors(u"255") {}

CString CPubGifProperties::GetSectionNameID()
{
    return publishsections::SectionName("$$$/private/IDS_PUBLISH_GIF_PROPS=PublishGifProperties");
}

void CPubGifProperties::Init(CSketchDoc* doc)
{
    Loops(*this, kGifFields).Init(doc);
    InitSize(GetSectionNameID());
}

// Unlike the PNG section, this one does not reset maxColors before reading, so the value left by
// Init remains the starting point.
void CPubGifProperties::Load()
{
    auto loops = Loops(*this, kGifFields);
    if (!loops.Attached())
        return;
    loops.Load();
    LoadSize(GetSectionNameID());
}

void CPubGifProperties::Save() { Loops(*this, kGifFields).Save(); }
void CPubGifProperties::SaveDefault() { Loops(*this, kGifFields).SaveDefault(); }

int CPubGifProperties::GetVariable(const CString& name, CString& value, signed char& markup)
{
    return Loops(*this, kGifFields).Get(name, value, markup);
}

int CPubGifProperties::SetVariable(const CString& name, const CString& value, const char16_t*, int)
{
    return Loops(*this, kGifFields).Set(name, value);
}

void CPubGifProperties::GetVariablesList(std::list<CString>& names) { Loops(*this, kGifFields).List(names); }

int CPubGifProperties::GetMaxColors() const
{
    // "16" gives 16, while "1" and "256" lie outside the range and give 255. The text in maxColors
    // itself stays as it was.
    const int colors = VariableInt(maxColors);
    return colors >= 2 && colors <= 255 ? colors : 255;
}

// ---------------------------------------------------------------------------
// JPEG

CPubJpegProperties::CPubJpegProperties() : quality(u"80") {}

CString CPubJpegProperties::GetSectionNameID()
{
    return publishsections::SectionName("$$$/private/IDS_PUBLISH_JPEG_PROPS=PublishJpegProperties");
}

void CPubJpegProperties::Init(CSketchDoc* doc)
{
    Loops(*this, kJpegFields).Init(doc);
    InitSize(GetSectionNameID());
}

void CPubJpegProperties::Load()
{
    auto loops = Loops(*this, kJpegFields);
    if (!loops.Attached())
        return;
    loops.Load();
    LoadSize(GetSectionNameID());
}

void CPubJpegProperties::Save() { Loops(*this, kJpegFields).Save(); }
void CPubJpegProperties::SaveDefault() { Loops(*this, kJpegFields).SaveDefault(); }

int CPubJpegProperties::GetVariable(const CString& name, CString& value, signed char& markup)
{
    return Loops(*this, kJpegFields).Get(name, value, markup);
}

// Nothing here recomputes the size, so turning "MatchMovieDim" on by name leaves width and height
// alone until the next Init or Load.
int CPubJpegProperties::SetVariable(const CString& name, const CString& value, const char16_t*, int)
{
    return Loops(*this, kJpegFields).Set(name, value);
}

void CPubJpegProperties::GetVariablesList(std::list<CString>& names) { Loops(*this, kJpegFields).List(names); }
