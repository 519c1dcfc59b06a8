// Descriptors of library item edits: once an item has changed, the step's
// descriptor is refined to the row of its family that replays exactly the
// properties the item now has.
#include "History/TransactionDescriptor.h"

#include "Utility/PathUtilities.h"
#include "Utility/URI.h"

namespace {

// The position in each of these lists is the setting's number, so the order must not change, and
// the null at the end is what stops IndexToString.
const char16_t* const kSoundCompression[] = {u"Default", u"ADPCM", u"MP3", u"Raw", u"Speech", nullptr};
const char16_t* const kSoundAdpcmBits[] = {u"2 bit", u"3 bit", u"4 bit", u"5 bit", nullptr};
const char16_t* const kSoundSampleRate[] = {u"5 kHz", u"11 kHz", u"22 kHz", u"44 kHz", nullptr};
const char16_t* const kSoundMp3Rate[] = {u"8 kbps", u"16 kbps", u"20 kbps", u"24 kbps", u"32 kbps", u"48 kbps",
                                         u"56 kbps", u"64 kbps", u"80 kbps", u"112 kbps", u"128 kbps",
                                         u"160 kbps", nullptr};
const char16_t* const kSoundMp3Quality[] = {u"Fast", u"Medium", u"Best", nullptr};

// The name at `index` of a null-ended list; the target stays as it was for
// an index outside the list.
void IndexToString(const char16_t* const* list, int index, CString* out)
{
    // Callers start with an empty target, so an index outside the list shows up as empty text.
    if (index < 0)
        return;
    for (int i = 0; list[i]; ++i) {
        if (i == index) {
            *out = list[i];
            return;
        }
    }
}

// Pairs a number with its script name. The tables built from it are searched in both directions,
// and each search stops at a row with a certain value, so the order of the rows matters.
struct NamedValue {
    int value;
    const char16_t* name;
};

// Symbol types; the search stops at value 6.
const NamedValue kSymbolTypes[] = {{0, u"graphic"}, {1, u"button"}, {2, u"movie clip"}, {3, u""},
                                   {4, u""}, {5, u"ikcontainer"}, {6, u""}, {-1, u"undefined"}};
// Registration points; the search stops at value 9.
const NamedValue kRegPoints[] = {{-1, u"undefined"}, {0, u"top left"}, {1, u"top center"},
                                 {2, u"top right"}, {3, u"center left"}, {4, u"center"},
                                 {5, u"center right"}, {6, u"bottom left"}, {7, u"bottom center"},
                                 {8, u"bottom right"}, {9, u""}};

// Types 3 and 4 give an empty name from their rows. Type -1 also gives an empty name, because the
// search stops at row 6 before it reaches "undefined".
CString SymbolTypeName(int type)
{
    for (const NamedValue& v : kSymbolTypes) {
        if (v.value == 6)
            break;
        if (v.value == type)
            return CString(v.name);
    }
    return CString();
}

// Here the row for -1 comes first, so -1 does give "undefined", unlike in SymbolTypeName.
CString RegPointName(int point)
{
    for (const NamedValue& v : kRegPoints) {
        if (v.value == 9)
            break;
        if (v.value == point)
            return CString(v.name);
    }
    return CString();
}

struct Linkage {
    bool as;
    bool rs;
    bool ff;
};

// Splits the export bits into flags: an exportType of 5 sets as and ff and leaves rs false.
Linkage Bits(const LinkageValues& l)
{
    return {(l.exportType & 0x1) != 0, (l.exportType & 0x2) != 0, (l.exportType & 0x4) != 0};
}

} // namespace

// Choices 0 and 1 keep the edit type that d already has and only fill its template. Choice 2 needs
// the longer form with a quality, so it moves d to type 208 first. Any other choice leaves d
// unchanged.
void TransactionDescriptor::UpdateBitmapPropertiesDescriptor(bool smoothing, int compressionChoice, int quality,
                                                             TransactionDescriptor& d)
{
    switch (compressionChoice) {
    case 2:
        // SetType has to come before SetArguments, which renders with the template of the type set
        // at that moment. The same order holds in all the functions below.
        d.SetType(208);
        d.SetArguments(4, smoothing, "photo", false, quality);
        break;
    case 1:
        d.SetArguments(2, smoothing, "lossless");
        break;
    case 0:
        d.SetArguments(2, smoothing, "photo");
        break;
    default:
        break;
    }
}

// The setting numbers are turned into names first, and the compression name then picks the edit
// type. If the compression number is outside its list, the name stays empty, no branch matches and
// d is left alone.
void TransactionDescriptor::UpdateSoundPropertiesDescriptor(const SoundSettingsValues& s, TransactionDescriptor& d)
{
    CString compression, bits, rate, bitRate, quality;
    IndexToString(kSoundCompression, s.compression, &compression);
    IndexToString(kSoundAdpcmBits, s.adpcmBits, &bits);
    IndexToString(kSoundSampleRate, s.sampleRate, &rate);
    IndexToString(kSoundMp3Rate, s.mp3BitRate, &bitRate);
    IndexToString(kSoundMp3Quality, s.mp3Quality, &quality);
    if (compression == u"Default") {
        d.SetArguments(1, compression);
    } else if (compression == u"ADPCM") {
        d.SetType(210);
        d.SetArguments(4, compression, s.stereoToMono, rate, bits);
    } else if (compression == u"MP3" && s.documentMp3 >= 1) {
        // This test must come before the plain MP3 one. With documentMp3 at 1 or more, the script
        // gets only the name and true, and bit rate and quality are left out.
        d.SetType(211);
        d.SetArguments(2, compression, true);
    } else if (compression == u"MP3") {
        d.SetType(212);
        // With mp3BitRate 1 and mp3Quality 2 the script gets "16 kbps" and "Best".
        d.SetArguments(5, compression, false, bitRate, s.stereoToMono, quality);
    } else if (compression == u"Raw") {
        d.SetType(213);
        d.SetArguments(3, compression, s.stereoToMono, rate);
    } else if (compression == u"Speech") {
        d.SetType(214);
        d.SetArguments(2, compression, rate);
    }
}

// Export is tested before import, so an item with both set is described as exported. The rs bit
// counts only together with exported. With neither set, d keeps its type and gets three false
// values.
void TransactionDescriptor::UpdateLinkagePropertiesDescriptor(const LinkageValues& l, TransactionDescriptor& d)
{
    const Linkage b = Bits(l);
    if (l.exported && b.rs) {
        d.SetType(217);
        d.SetArguments(5, b.as, true, b.ff, l.className, l.url);
    } else if (l.exported) {
        d.SetType(216);
        d.SetArguments(4, b.as, false, b.ff, l.className);
    } else if (l.imported) {
        d.SetType(218);
        d.SetArguments(3, true, l.className, l.url);
    } else {
        d.SetArguments(3, false, false, false);
    }
}

// The linkage state and the presence of a source file together select one of eight forms. Seven
// set their own edit type, and the plain one keeps the type that d came with.
void TransactionDescriptor::UpdateSymbolPropertiesDescriptor(const SymbolPageValues* page, TransactionDescriptor& d)
{
    if (!page)
        return;
    const LinkageValues& l = page->linkage;
    const Linkage b = Bits(l);
    // Values other than 1 and 2 are written as "graphic", so this text is never empty, unlike the
    // result of SymbolTypeName.
    const CString type(page->symbolType == 2 ? u"movie clip" : page->symbolType == 1 ? u"button" : u"graphic");
    const bool withSource = !page->sourceFilePath.IsEmpty();
    CString source = page->sourceFilePath;
    // The source path is resolved against the document's path and written as a URI. Without a
    // document path it goes into the script as it stands.
    if (withSource && !page->documentPath.IsEmpty()) {
        CString full = source;
        CreateFullPath(&full, page->documentPath, source);
        CURI uri;
        uri.LocalPathToURI(full);
        source = uri.ToString(false);
    }
    const CString& lib = page->sourceLibraryName;
    const bool update = page->sourceAutoUpdate;
    const bool g = page->scale9;
    if (l.exported && b.rs) {
        if (withSource) {
            d.SetType(225);
            d.SetArguments(10, type, b.as, true, b.ff, l.className, l.url, source, lib, update, g);
        } else {
            d.SetType(221);
            d.SetArguments(7, type, b.as, true, b.ff, l.className, l.url, g);
        }
    } else if (l.exported) {
        if (withSource) {
            d.SetType(224);
            d.SetArguments(9, type, b.as, false, b.ff, l.className, source, lib, update, g);
        } else {
            d.SetType(220);
            d.SetArguments(6, type, b.as, false, b.ff, l.className, g);
        }
    } else if (l.imported) {
        if (withSource) {
            d.SetType(226);
            d.SetArguments(8, type, true, l.className, l.url, source, lib, update, g);
        } else {
            d.SetType(222);
            d.SetArguments(4, type, true, l.className, l.url);
        }
    } else if (withSource) {
        d.SetType(223);
        d.SetArguments(8, type, false, false, false, source, lib, update, g);
    } else {
        d.SetArguments(5, type, false, false, false, g);
    }
}

// Uses the same choice of forms as the symbol properties, but the source path is written as given,
// without conversion to a URI, and scale9 is not passed.
void TransactionDescriptor::UpdateCreateSymbolDescriptor(const SymbolPageValues& page, TransactionDescriptor& d)
{
    const LinkageValues& l = page.linkage;
    const Linkage b = Bits(l);
    const CString type = SymbolTypeName(page.symbolType);
    const bool withSource = !page.sourceFilePath.IsEmpty();
    const CString& source = page.sourceFilePath;
    const CString& lib = page.sourceLibraryName;
    const bool update = page.sourceAutoUpdate;
    if (l.exported && b.rs) {
        d.SetType(withSource ? 238 : 234);
        // The count cuts the argument list short. Without a source file only the first 6 values
        // are rendered, up to the url, and source, lib and update are ignored. The type and the
        // count must therefore be chosen by the same condition.
        d.SetArguments(withSource ? 9 : 6, type, b.as, true, b.ff, l.className, l.url, source, lib, update);
    } else if (l.exported) {
        d.SetType(withSource ? 237 : 233);
        d.SetArguments(withSource ? 8 : 5, type, b.as, false, b.ff, l.className, source, lib, update);
    } else if (l.imported) {
        d.SetType(withSource ? 239 : 235);
        d.SetArguments(withSource ? 7 : 4, type, true, l.className, l.url, source, lib, update);
    } else if (withSource) {
        d.SetType(236);
        d.SetArguments(7, type, false, false, false, source, lib, update);
    } else {
        d.SetArguments(4, type, false, false, false);
    }
}

// Only the linkage picks the form here; the page's source file plays no part. The second argument
// is an empty text, which is rendered as two quotes so that the later values keep their places.
void TransactionDescriptor::UpdateConvertToSymbolDescriptor(const SymbolPageValues& page, TransactionDescriptor& d)
{
    const LinkageValues& l = page.linkage;
    const Linkage b = Bits(l);
    const CString type = SymbolTypeName(page.symbolType);
    const CString point = RegPointName(page.regPoint);
    const CString empty;
    const bool g = page.scale9;
    if (l.exported && b.rs) {
        d.SetType(230);
        d.SetArguments(9, type, empty, point, b.as, true, b.ff, l.className, l.url, g);
    } else if (l.exported) {
        d.SetType(229);
        d.SetArguments(8, type, empty, point, b.as, false, b.ff, l.className, g);
    } else if (l.imported) {
        d.SetType(231);
        d.SetArguments(7, type, empty, point, true, l.className, l.url, g);
    } else {
        d.SetArguments(7, type, empty, point, false, false, false, g);
    }
}

bool TransactionDescriptor::StringToSymbolType(const CString& name, int* type)
{
    // Rows 3 and 4 have empty names, so without this test an empty name would be taken for type 3.
    if (name.IsEmpty())
        return false;
    for (const NamedValue& v : kSymbolTypes) {
        // Ends the search after type 5, so "undefined" is not accepted as a symbol type.
        if (v.value > 5 || v.value < 0)
            break;
        if (name == v.name) {
            // The target may be null when the caller only wants to know whether the name is valid.
            if (type)
                *type = v.value;
            return true;
        }
    }
    return false;
}

bool TransactionDescriptor::StringToSymbolRegPoint(const CString& name, int* regPoint)
{
    // The row that ends the table has an empty name too, but an empty text is turned away before
    // the search starts.
    if (name.IsEmpty())
        return false;
    for (const NamedValue& v : kRegPoints) {
        if (v.value == 9)
            break;
        if (name == v.name) {
            // "undefined" is a valid name here and gives -1.
            if (regPoint)
                *regPoint = v.value;
            return true;
        }
    }
    return false;
}
