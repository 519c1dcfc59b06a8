// Reading a drawing document from a document folder or package: what the
// reading handler hands to the document (the document element's attributes,
// the reserved files, the printer settings, the current scene and the
// swatch lists).
#include "AppFramework/SketchDoc.h"

#include <cmath>
#include <string>

#include "ColorManagement/ColorList.h"
#include "ObjectStore/DocumentPage.h"
#include "ASCompiler/paths/GlobalRSLPathInfo.h"
#include "AppFramework/DocumentServices.h"
#include "XKS/WadrelClient.h"
#include "XKS/XKSAttributeRecords.h"
#include "XKS/XKSIOFile.h"

namespace {

// Rounds toward zero and saturates at the int32_t limits, since casting a double outside that
// range is undefined behaviour. 2.9 gives 2, -2.9 gives -2 and 3e9 gives INT32_MAX. NaN and both
// infinities give 0, so an infinity does not saturate.
int32_t XKSReadTruncated(double v)
{
    if (!std::isfinite(v))
        return 0;
    if (v >= 2147483647.0)
        return INT32_MAX;
    if (v <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(v);
}

// A 16.16 value from a double; 2147483647 once it reaches 2^31.
int32_t XKSReadFixed(double v)
{
    const double fixed = v * 65536.0;
    // Tested before the call below, which would turn a non-finite value into 0. Here NaN and
    // either infinity give INT32_MAX instead, while a large negative value still falls through and
    // saturates at INT32_MIN. 24.0 becomes 1572864.
    if (!std::isfinite(fixed) || fixed >= 2147483648.0)
        return INT32_MAX;
    return XKSReadTruncated(fixed);
}

// Pixels to twentieths of a pixel. The value is nudged 0.005 away from zero before scaling, so one
// that sits a hair under a whole unit is not truncated to the unit below: 10.0499 would give 200,
// but with the nudge 201.098 gives 201. Infinities become 0 in XKSReadTruncated.
int32_t XKSReadTwips(double pixels)
{
    if (std::isnan(pixels))
        return 0;
    return XKSReadTruncated((pixels + (pixels < 0 ? -0.005 : 0.005)) * 20.0);
}

SRGB XKSReadRGB(const wadr::CKSColor& c, SRGB old)
{
    // Starting from the old colour means only the three channels change; anything else SRGB holds
    // carries over.
    SRGB out = old;
    out.rgb.red = static_cast<uint8_t>(c.m_red);
    out.rgb.green = static_cast<uint8_t>(c.m_green);
    out.rgb.blue = static_cast<uint8_t>(c.m_blue);
    return out;
}

// A null pointer reads as an empty string, so callers can pass optional attributes directly.
CString XKSReadText(const char* text)
{
    return text ? CString::FromUtf8(text) : CString();
}

// The whole of an open stream (which it frees) into `out`: false when it
// holds more than the reserved files' cap.
bool XKSReadWholeStream(xqelt::IQELTInputStream* stream, std::string& out)
{
    uint8_t buffer[65536];
    bool ok = true;
    for (;;) {
        const size_t n = stream->readBytes(buffer, sizeof buffer);
        if (n == 0)
            break;
        // Checked before the append, so `out` stays within the cap; a file of exactly
        // kReservedFileLimit bytes is accepted. Bytes already in `out` count too, so callers pass
        // it empty. On failure it keeps the part read so far.
        if (out.size() + n > kReservedFileLimit) {
            ok = false;
            break;
        }
        out.append(reinterpret_cast<const char*>(buffer), n);
    }
    delete stream;
    return ok;
}

// The whole of a file of the document's binary folder, under the reserved
// files' cap.
bool XKSReadWholeAsset(wadr::CXKSFile* file, const char* path, std::string& out)
{
    out.clear();
    if (!file || !path || !*path)
        return false;
    xqelt::IQELTInputStream* stream = nullptr;
    // A true result from openReadAsset means failure. A missing stream is a failure here too,
    // whereas ReadReservedFileFromXKS takes it as success.
    if (file->openReadAsset(path, stream, wadr::kRootBin) || !stream)
        return false;
    return XKSReadWholeStream(stream, out);
}

}  // namespace

// Returns false for a null file, a failed open or a file over the cap. When the open succeeds
// without giving a stream it returns true and leaves `text` untouched, so a caller that reuses a
// string must empty it first.
bool ReadReservedFileFromXKS(wadr::CXKSFile* file, CString& text, wadr::CXKS_Reserved_Files kind)
{
    if (!file)
        return false;
    xqelt::IQELTInputStream* stream = nullptr;
    if (file->openReadReserved(kind, stream))
        return false;
    if (!stream)
        return true;
    // The whole file, not a fixed buffer: a cut file would be saved back cut.
    std::string bytes;
    if (!XKSReadWholeStream(stream, bytes))
        return false;
    // The text ends at the first zero byte; whatever follows it is dropped.
    const size_t nul = bytes.find('\0');
    if (nul != std::string::npos)
        bytes.resize(nul);
    text = CString::FromUtf8(bytes.c_str());
    return true;
}

// Copies the attributes first, then reads the reserved files, and drops the swatch lists last. A
// false result comes from the reserved files alone; by then the attributes have been overwritten
// but the old swatch lists are still in place. After success both lists are null until
// NewColorListForXKS or TestForSwatchesInXKS fills them.
bool CSketchDoc::ReadXKS(wadr::CXKSFile* file, const wadr::CXKDocumentAttributes& a,
                         const wadr::CXKAccessAttribGroup& access)
{
    m_accessibleInfo.ReadXKS(&access);
    m_backgroundColor = XKSReadRGB(a.m_backgroundColor, m_backgroundColor);
    // Sizes are stored in twentieths of a pixel, with the rectangle given as xmin, xmax, ymin,
    // ymax: 550 by 400 becomes {0, 11000, 0, 8000}.
    m_paperBounds = SRECT{0, XKSReadTruncated(a.m_width.toDouble() * 20.0), 0, XKSReadTruncated(a.m_height.toDouble() * 20.0)};
    // The spacing in twentieths goes into the upper 16 bits: 10 gives 200, stored as 200 << 16 =
    // 13107200. The shift is done unsigned because a left shift of a negative signed value is
    // undefined before C++20. Only the low 16 bits of the count survive it.
    m_gridSpacingX =
        static_cast<int32_t>(static_cast<uint32_t>(XKSReadTruncated(a.m_gridSpacingX.toDouble() * 20.0)) << 16);
    m_gridSpacingY =
        static_cast<int32_t>(static_cast<uint32_t>(XKSReadTruncated(a.m_gridSpacingY.toDouble() * 20.0)) << 16);

    m_gridColor = XKSReadRGB(a.m_gridColor, m_gridColor);
    m_guidesColor = XKSReadRGB(a.m_guidesColor, m_guidesColor);
    m_snapAlign = a.m_snapAlign;
    m_snapAlignBorder = a.m_snapAlignBorder;
    m_snapToObjects = a.m_snapToObjects;
    m_snapToGrid = a.m_gridSnapTo;
    m_guidesLocked = a.m_guidesLocked;
    m_snapToGuides = a.m_guidesSnapTo;
    m_guidesVisible = a.m_guidesVisible;
    m_wrapperOption = a.m_wrapperOption ? 1 : 0;
    m_snapToPixels = a.m_snapToPixels ? 1 : 0;
    m_snapAlignHCenter = a.m_snapAlignHorizontalCenters;
    m_snapAlignVCenter = a.m_snapAlignVerticalCenters;
    m_keepFocalLength = a.m_keepFocalLength ? 1 : 0;
    m_storedOption = a.m_storedOption;
    m_legacyLineSpacing = a.m_legacyLineSpacing;

    // Unknown accuracies fall back to 1. The two sets differ: 3 is kept for the grid but becomes 1
    // for the guides.
    const int g = a.m_gridSnapAccuracy;
    m_gridSnapAccuracy = (g == 0 || g == 2 || g == 3) ? g : 1;
    const int s = a.m_guidesSnapAccuracy;
    m_guidesSnapAccuracy = (s == 0 || s == 2) ? s : 1;
    if (a.m_gridVisible)
        m_paperType = 3;

    // Adding 0.5 before truncation rounds non-negative spacings to the nearest whole number: 7.6
    // becomes 8.1, then 8.
    SetSnapAlignSpacings(XKSReadTruncated(a.m_snapAlignHorizontalSpacing.toDouble() + 0.5),
                         XKSReadTruncated(a.m_snapAlignVerticalSpacing.toDouble() + 0.5),
                         XKSReadTruncated(a.m_snapAlignBorderSpacing.toDouble() + 0.5));

    m_frameRate = XKSReadFixed(a.m_frameRate.toDouble());

    m_storedCounter = static_cast<uint16_t>(a.m_documentValues[2]);
    m_nextScene = static_cast<uint16_t>(a.m_nextSceneNumber);
    m_breakpointCount = a.m_documentValues[3];
    m_storedPairInt = a.m_documentValues[4];
    m_storedPairFloat = static_cast<float>(a.m_documentValues[5]);
    m_viewAngle3D = a.m_viewAngle3D.toDouble();
    m_vanishingPoint =
        SPOINT{XKSReadTwips(a.m_vanishingPointX.toDouble()), XKSReadTwips(a.m_vanishingPointY.toDouble())};
    m_previewFrame = static_cast<uint32_t>(a.m_previewFrame);

    m_templateFilename = XKSReadText(a.m_documentTexts[0]);
    m_templateDescription = XKSReadText(a.m_documentTexts[1]);
    SetSharedLibURL(XKSReadText(a.m_documentTexts[2]));

    // Display flags fill bits 0 to 3 and play options bits 4 to 7. Display flags 0 and 2 with play
    // option 1 give 1 + 4 + 32 = 37.
    uint8_t flags = 0;
    for (int i = 0; i < 4; ++i)
        flags = static_cast<uint8_t>(flags | (a.m_displayFlags[i] ? 1u << i : 0u));
    if (a.m_playOptions[0] || a.m_playOptions[1] || a.m_playOptions[2] || a.m_playOptions[3])
        for (int i = 0; i < 4; ++i)
            flags = static_cast<uint8_t>(flags | (a.m_playOptions[i] ? 1u << (i + 4) : 0u));
    m_displayFlags = flags;

    // The enumerations below map unlisted values to a default: ruler units to 0, drawing mode to
    // 3. Tab order is also renumbered, 1 to 2 and 2 to 4, with anything else becoming 1.
    m_rulerUnits = a.m_rulerUnits >= 1 && a.m_rulerUnits <= 5 ? a.m_rulerUnits : 0;
    const int d = a.m_drawingMode;
    m_drawMode = static_cast<uint8_t>((d == 0 || d == 1 || d == 2 || d == 4) ? d : 3);
    m_tabOrderMode = a.m_tabOrderMode == 1 ? 2 : a.m_tabOrderMode == 2 ? 4 : 1;

    if (!ReadReservedFilesFromXKS(file))
        return false;
    // The swatches are read into new lists, or made when the document has none.
    delete m_colorList;
    // The null matters as much as the delete: TestForSwatchesInXKS makes defaults only for a null
    // list, and NewColorListForXKS deletes whatever the slot holds, so a stale pointer would be
    // freed twice.
    m_colorList = nullptr;
    delete m_specialFillList;
    m_specialFillList = nullptr;
    return true;
}

void CSketchDoc::ReadXKS2(const wadr::CXKDocumentAttributes2& a, const wadr::CXKAccessAttribGroup&)
{
    m_xksOptionFlag2 = a.m_laterFlag2;
    // Together with the next line this keeps the value within 1 to 1440: 0 and -5 give 1, 2000
    // gives 1440.
    const int value = a.m_laterValue == 0 ? 1 : a.m_laterValue > 1440 ? 1440 : a.m_laterValue;
    m_xksOptionValue = static_cast<uint16_t>(value < 0 ? 1 : value);
    m_xksOptionFlag1 = a.m_laterFlag3;
}

// The three files are not equally binding. Unreadable metadata stops the read at once, unreadable
// or empty publish settings fall back to the default profile, and the result of the mobile
// settings becomes the return value.
bool CSketchDoc::ReadReservedFilesFromXKS(wadr::CXKSFile* file)
{
    if (!file)
        return true;  // attributes given without a document file
    CString text;
    if (!ReadReservedFileFromXKS(file, text, wadr::kReservedMetadata))
        return false;
    SetMetadataXML(text);

    // Emptied before each read, because an absent file leaves `text` as it was and the metadata
    // would then be taken for publish settings.
    text = CString();
    if (ReadReservedFileFromXKS(file, text, wadr::kReservedPublishSettings) && !text.IsEmpty()) {
        DeleteAllProfiles();
        bool loaded = false;
        RSLPathInfoUpgradeWarning* warnings = nullptr;
        // A missing loader, a false result and any exception all end the same way, with `loaded`
        // false and the default profile in use.
        try {
            const auto read = documentservices::GetProcs().setLoadedProfiles;
            loaded = read && read(this, text, warnings);
        } catch (...) {
            loaded = false;
        }
        if (loaded) {
            m_playerVersionCache = -1;
            m_asVersionCache = -1;
            GlobalRSLPathInfoList::WarnAboutUpgradedRSLs(warnings);
        } else {
            // The failed load may have left warnings and some profiles behind, so both are cleared
            // before the default is loaded.
            RSLPathInfoUpgradeWarning::DeleteList(warnings);
            DeleteAllProfiles();
            LoadDefaultPublishProfile();
        }
    } else {
        LoadDefaultPublishProfile();
    }

    text = CString();
    const bool mobile = ReadReservedFileFromXKS(file, text, wadr::kReservedMobileSettings);
    if (mobile)
        SetMobileSettings(text);
    return mobile;
}

// Returns false only when a named data file can't be read; the plain settings have been applied by
// then.
bool CSketchDoc::ReadXKSPrinterSettings(wadr::CXKSFile* file, int left, int right, int top, int bottom, int options,
                                        bool flag1, bool flag2, bool flag3, double scalePercent, int layout,
                                        int frames, bool nextFlag, int smallOption, int platform,
                                        const char* modeFile, const char* namesFile)
{
    PrinterSettings& p = m_printer;
    p.margins[0] = left;
    p.margins[1] = right;
    p.margins[2] = top;
    p.margins[3] = bottom;
    p.options = options;
    p.flags[0] = flag1;
    p.flags[1] = flag2;
    p.flags[2] = flag3;
    // Percent to a 16.16 factor: 100 gives 65536, 75 gives 49152.
    p.scale = XKSReadFixed(scalePercent / 100.0);
    // A layout outside 0 to 4 leaves the previous one in force.
    if (layout >= 0 && layout <= 4)
        p.layout = layout;
    p.frames = frames == 1;
    p.nextFlag = nextFlag;
    p.smallOption = smallOption;
    p.platform = platform;
    p.modeData.clear();
    p.namesData.clear();
    bool ok = true;
    // The names file is read only after a mode file was given and read. Both buffers were emptied
    // above, so no data from an earlier read remains.
    if (modeFile) {
        ok = XKSReadWholeAsset(file, modeFile, p.modeData);
        if (ok && namesFile)
            ok = XKSReadWholeAsset(file, namesFile, p.namesData);
    }
    return ok;
}

// The index counts from 1 along the page list. 0, or a number past the last page, leaves the
// current page unchanged.
void CSketchDoc::SetCurrentDocPageByIndex(unsigned index)
{
    if (index == 0)
        return;
    unsigned n = 0;
    for (CDocumentPage* page = m_firstPage; page; page = page->GetNextPage())
        if (++n == index) {
            m_currentPage = page;
            return;
        }
}

// Fills in whichever list is still null after reading. The defaults are copied, not shared,
// because the document deletes its lists.
void CSketchDoc::TestForSwatchesInXKS()
{
    if (!m_colorList)
        m_colorList = new CColorList(*CColorList::DefaultColorList());
    if (!m_specialFillList) {
        m_specialFillList = new CColorList(*CColorList::DefaultSpecialFillList());
        m_specialFillList->modified = 0;
    }
}

// Replaces one of the document's lists with an empty one for the caller to fill. The document
// keeps ownership, and a second call for the same kind frees the list returned by the first.
CColorList* CSketchDoc::NewColorListForXKS(bool specialFills)
{
    // A reference to the member pointer itself, so the assignment below updates the document.
    CColorList*& slot = specialFills ? m_specialFillList : m_colorList;
    delete slot;
    slot = new CColorList;
    // Read from the document: written back by the next save.
    slot->modified = 1;
    return slot;
}
