/*
 * Applies what a reader has parsed to a sketch document: attributes, reserved files, colour lists,
 * printer settings, scenes, folders and symbols. Much of it is kept beside the document, in a
 * static map keyed by the document's address; GetXKSDocumentState adds an entry on demand,
 * FindXKSDocumentState only looks. Library work goes through ControllerOf, which makes a
 * controller when the document has none. ReadAttributes drops the colour lists, so swatches have
 * to be read after it, and TestForSwatches then fills in whichever list is absent. DeleteContents
 * frees the content and ends with the map entry, so a new document at the same address does not
 * inherit it.
 */
#include "XKS/KestoXKSDocument.h"

#include "ColorManagement/ColorList.h"
#include "Library/LibraryController.h"
#include "Library/LibraryFolder.h"
#include "AppFramework/LibraryDocument.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PersistentData.h"
#include "AppFramework/SketchDoc.h"
#include "XKS/WadrelClient.h"
#include "XKS/XKSIOFile.h"

#include <cmath>
#include <map>

namespace {

struct OwnedState {
    std::unique_ptr<XKSDocumentState> state;
    // Set only when ControllerOf had to make the controller; one the document already had is not
    // owned here.
    std::unique_ptr<CLibraryController> controller;
};

// Adding entries to a std::map does not move the others, so a reference to an entry holds until
// that entry is erased.
std::map<const CSketchDoc*, OwnedState>& States()
{
    static std::map<const CSketchDoc*, OwnedState> states;
    return states;
}

int32_t Truncated(double v)
{
    // NaN and both infinities give 0; finite values beyond the int range stop at its ends, because
    // casting them would be undefined. Within range the fraction is cut toward zero: -3.9 gives
    // -3.
    if (!std::isfinite(v))
        return 0;
    if (v >= 2147483647.0)
        return INT32_MAX;
    if (v <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(v);
}

int32_t PixelToTwipsRounded(double pixels)
{
    if (std::isnan(pixels))
        return 0;
    // The nudge of 0.005 pixel, a tenth of a twip, points away from zero and makes up for products
    // that fall just short of a whole twip. 10.05 pixels become 201.1 and so 201; 10.04 become
    // 200.9 and so 200.
    return Truncated((pixels + (pixels < 0 ? -0.005 : 0.005)) * 20.0);
}

CString FromUtf8(const char* text)
{
    return text ? CString::FromUtf8(text) : CString();
}

CLibraryController* ControllerOf(CSketchDoc* doc)
{
    if (!doc)
        return nullptr;
    if (CLibraryController* c = GetLibraryController(doc))
        return c;
    // Reached only when the document has no controller yet. The XKS state is made too, so the new
    // map entry does not hold a null state.
    OwnedState& owned = States()[doc];
    if (!owned.state)
        owned.state = std::make_unique<XKSDocumentState>();
    owned.controller = std::make_unique<CLibraryController>();
    // The library state gets a plain pointer while the map keeps ownership; ForgetXKSDocumentState
    // clears this pointer before the controller is destroyed.
    GetLibraryDocumentState(doc)->controller = owned.controller.get();
    owned.controller->SetDocument(doc);
    return owned.controller.get();
}

// The whole of a package file read through the document's asset file.
bool ReadWholeAsset(wadr::CXKSFile* file, const char* path, std::string& out)
{
    // Cleared first, so a missing file or path leaves an empty result. When the size limit is hit,
    // the part read so far stays in it and false is returned.
    out.clear();
    if (!file || !path || !*path)
        return false;
    xqelt::IQELTInputStream* stream = nullptr;
    // A true result from openReadAsset means failure.
    if (file->openReadAsset(path, stream, wadr::kRootBin) || !stream)
        return false;
    uint8_t buffer[65536];
    bool ok = true;
    for (;;) {
        const size_t n = stream->readBytes(buffer, sizeof buffer);
        if (n == 0)
            break;
        // Tested before appending, so the result never grows past the limit.
        if (out.size() + n > kReservedFileLimit) {
            ok = false;
            break;
        }
        out.append(reinterpret_cast<const char*>(buffer), n);
    }
    // The stream belongs to this function once opened, and both ways out of the loop come through
    // here.
    delete stream;
    return ok;
}

}  // namespace

// Defaulted where ColorList.h is included, because destroying the colour lists held by unique_ptr
// needs the complete CColorList type.
XKSDocumentState::XKSDocumentState() = default;
XKSDocumentState::~XKSDocumentState() = default;

XKSDocumentState* GetXKSDocumentState(CSketchDoc* doc)
{
    if (!doc)
        return nullptr;
    // Creates the entry on first use. The caller borrows the pointer, which is good until
    // ForgetXKSDocumentState runs for this document.
    OwnedState& owned = States()[doc];
    if (!owned.state)
        owned.state = std::make_unique<XKSDocumentState>();
    return owned.state.get();
}

const XKSDocumentState* FindXKSDocumentState(const CSketchDoc* doc)
{
    // Does not add an entry, so asking about an unknown document gives null and leaves the map as
    // it was.
    auto it = States().find(doc);
    return it == States().end() ? nullptr : it->second.state.get();
}

void ForgetXKSDocumentState(CSketchDoc* doc)
{
    auto it = States().find(doc);
    if (it == States().end())
        return;
    // Erasing the entry destroys the controller, so the library state's pointer to it must be
    // cleared first.
    if (it->second.controller) {
        if (CLibraryDocumentState* lib = FindLibraryDocumentState(doc))
            lib->controller = nullptr;
    }
    States().erase(it);
}

int CompareXksVersions(float a, float b)
{
    // Versions are compared in whole hundredths, which hides float noise: 2.1 and 2.101 both
    // become 210 and count as equal, while 2.11 becomes 211 and is greater.
    const float fa = a * 100.0f;
    const float fb = b * 100.0f;
    const auto x = static_cast<int64_t>(static_cast<double>(fa) + 0.5);
    const auto y = static_cast<int64_t>(static_cast<double>(fb) + 0.5);
    return x < y ? -1 : x > y ? 1 : 0;
}

CString DecodeEncodedFilename(const CString& name)
{
    const std::u16string& in = name.Str();
    std::u16string out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        // Decodes decimal references: "a&#47;b" becomes "a/b". The semicolon may be absent, so
        // "&#65B" becomes "AB".
        if (in[i] == u'&' && i + 2 < in.size() && in[i + 1] == u'#') {
            size_t j = i + 2;
            uint32_t value = 0;
            // Stopping once the value reaches 0x110000 keeps a long run of digits from overflowing
            // 32 bits.
            while (j < in.size() && in[j] >= u'0' && in[j] <= u'9' && value < 0x110000)
                value = value * 10 + (in[j++] - u'0');
            // Accepts only what fits one UTF-16 unit and is no surrogate. Zero is refused too, as
            // it would end the c_str() copy below. A refused reference is copied as it stands,
            // character by character.
            if (j > i + 2 && value > 0 && value < 0x10000 && !(value >= 0xD800 && value < 0xE000)) {
                out.push_back(static_cast<char16_t>(value));
                // Leaves i on the last character used, since the loop's ++i then steps past it.
                i = (j < in.size() && in[j] == u';') ? j : j - 1;
                continue;
            }
        }
        out.push_back(in[i]);
    }
    return CString(out.c_str());
}

bool ReadReservedFileFromXKS(wadr::CXKSFile* file, CString& text, wadr::CXKS_Reserved_Files kind)
{
    if (!file)
        return false;
    xqelt::IQELTInputStream* stream = nullptr;
    if (file->openReadReserved(kind, stream))
        return false;
    // Opened without a stream counts as success and leaves text as the caller passed it, which is
    // why ReadReservedFiles empties text before each further read.
    if (!stream)
        return true;
    // The whole file, not a fixed buffer: a cut file would be saved back cut.
    std::string bytes;
    uint8_t buffer[65536];
    bool ok = true;
    for (;;) {
        const size_t n = stream->readBytes(buffer, sizeof buffer);
        if (n == 0)
            break;
        if (bytes.size() + n > kReservedFileLimit) {
            ok = false;
            break;
        }
        bytes.append(reinterpret_cast<const char*>(buffer), n);
    }
    delete stream;
    if (!ok)
        return false;
    // The text ends at the first NUL byte; whatever follows is dropped.
    const size_t nul = bytes.find('\0');
    if (nul != std::string::npos)
        bytes.resize(nul);
    text = CString::FromUtf8(bytes.c_str());
    return true;
}

namespace xksdoc {

int ClampOption77(int value)
{
    // 0 becomes 1 and 1500 becomes 1440; other values up to 1440 come back unchanged.
    if (value == 0)
        return 1;
    return value > 1440 ? 1440 : value;
}

bool ReadReservedFiles(CSketchDoc* doc, wadr::CXKSFile* file)
{
    XKSDocumentState* state = GetXKSDocumentState(doc);
    if (!state)
        return false;
    if (!file)
        return true;  // attributes given without a document file
    CString text;
    // Metadata is required, and so are the mobile settings, whose result is returned. A failed
    // read of the publish settings only leaves the stored ones as they were.
    if (!ReadReservedFileFromXKS(file, text, wadr::kReservedMetadata))
        return false;
    state->metadata = text;
    text = CString();
    if (ReadReservedFileFromXKS(file, text, wadr::kReservedPublishSettings))
        state->publishSettings = text;
    text = CString();
    const bool mobile = ReadReservedFileFromXKS(file, text, wadr::kReservedMobileSettings);
    if (mobile)
        state->mobileSettings = text;
    return mobile;
}

bool ReadAttributes(CSketchDoc* doc, wadr::CXKSFile* file, const wadr::CXKDocumentAttributes& a,
                    const wadr::CXKAccessAttribGroup&)
{
    XKSDocumentState* state = GetXKSDocumentState(doc);
    if (!state)
        return false;
    const wadr::CKSColor& bg = a.m_backgroundColor;
    // Keeps the top byte and replaces the colour below it: red 0x12, green 0x34 and blue 0x56 over
    // a top byte of 0xFF give 0xFF123456.
    state->backgroundColor = (state->backgroundColor & 0xFF000000u) | ((bg.m_red & 0xFFu) << 16) |
                             ((bg.m_green & 0xFFu) << 8) | (bg.m_blue & 0xFFu);
    // Sizes are kept in twips, 20 to the pixel: a width of 550 is stored as 11000.
    state->stageWidth = Truncated(a.m_width.toDouble() * 20.0);
    state->stageHeight = Truncated(a.m_height.toDouble() * 20.0);
    // Twips in the upper 16 bits: 10 pixels are 200 twips, stored as 200 << 16 = 13107200. The
    // shift is done unsigned so that it cannot overflow a signed int.
    state->gridSpacingX = static_cast<int32_t>(static_cast<uint32_t>(Truncated(a.m_gridSpacingX.toDouble() * 20.0)) << 16);
    state->gridSpacingY = static_cast<int32_t>(static_cast<uint32_t>(Truncated(a.m_gridSpacingY.toDouble() * 20.0)) << 16);
    const int g = a.m_gridSnapAccuracy;
    // Values outside the accepted set fall back to 1, here and for the guides.
    state->gridSnapAccuracy = (g == 0 || g == 2 || g == 3) ? g : 1;
    const int s = a.m_guidesSnapAccuracy;
    state->guidesSnapAccuracy = (s == 0 || s == 2) ? s : 1;
    const double rate = a.m_frameRate.toDouble() * 65536.0;
    // 16.16 fixed point: 24 frames give 1572864. The test comes first because Truncated would turn
    // a non-finite rate into 0, not the maximum.
    state->frameRate = !std::isfinite(rate) || rate >= 2147483648.0 ? INT32_MAX : Truncated(rate);
    state->vanishingX = PixelToTwipsRounded(a.m_vanishingPointX.toDouble());
    state->vanishingY = PixelToTwipsRounded(a.m_vanishingPointY.toDouble());
    state->templateName = FromUtf8(a.m_documentTexts[0]);
    state->templateDescription = FromUtf8(a.m_documentTexts[1]);
    state->exportURL = FromUtf8(a.m_documentTexts[2]);
    uint8_t flags = 0;
    for (int i = 0; i < 4; ++i)
        flags |= a.m_displayFlags[i] ? uint8_t(1u << i) : 0;
    // Play options take bits 4 to 7 above the display flags: m_playOptions[2] sets 0x40.
    if (a.m_playOptions[0] || a.m_playOptions[1] || a.m_playOptions[2] || a.m_playOptions[3])
        for (int i = 0; i < 4; ++i)
            flags |= a.m_playOptions[i] ? uint8_t(1u << (i + 4)) : 0;
    state->displayFlags = flags;
    state->rulerUnits = a.m_rulerUnits >= 1 && a.m_rulerUnits <= 5 ? a.m_rulerUnits : 0;
    const int d = a.m_drawingMode;
    state->drawMode = (d == 0 || d == 1 || d == 2 || d == 4) ? d : 3;
    // Maps 1 to 2, 2 to 4 and the rest to 1; the document gets the same mapped value.
    state->tabOrderMode = a.m_tabOrderMode == 1 ? 2 : a.m_tabOrderMode == 2 ? 4 : 1;
    if (doc)
        doc->SetTabOrderMode(state->tabOrderMode);
    // On failure the attributes above are already stored, but the colour lists are still the old
    // ones.
    if (!ReadReservedFiles(doc, file))
        return false;
    state->colorList.reset();
    state->specialFills.reset();
    return true;
}

void ReadAttributes2(CSketchDoc* doc, const wadr::CXKDocumentAttributes2& a)
{
    if (XKSDocumentState* state = GetXKSDocumentState(doc)) {
        state->xksOption76 = a.m_laterFlag2;
        state->xksOption77 = ClampOption77(a.m_laterValue);
        state->xksOption78 = a.m_laterFlag3;
    }
}

void TestForSwatches(CSketchDoc* doc)
{
    XKSDocumentState* state = GetXKSDocumentState(doc);
    if (!state)
        return;
    // Works on a copy of the default list, so changes to this document's colours do not reach the
    // shared one. Lists that were read are left alone.
    if (!state->colorList)
        state->colorList = std::make_unique<CColorList>(*CColorList::DefaultColorList());
    if (!state->specialFills)
        state->specialFills = std::make_unique<CColorList>();
}

CColorList* NewColorList(CSketchDoc* doc, bool specialFills)
{
    XKSDocumentState* state = GetXKSDocumentState(doc);
    if (!state)
        return nullptr;
    auto& slot = specialFills ? state->specialFills : state->colorList;
    // Replaces the list in the slot, so a pointer obtained earlier for the same slot is no longer
    // valid.
    slot = std::make_unique<CColorList>();
    return slot.get();
}

CColorList* GetColorList(CSketchDoc* doc, bool specialFills)
{
    XKSDocumentState* state = GetXKSDocumentState(doc);
    if (!state)
        return nullptr;
    // Null until NewColorList or TestForSwatches has made the list; the state keeps ownership.
    return (specialFills ? state->specialFills : state->colorList).get();
}

void SetCurrentPageByIndex(CSketchDoc* doc, unsigned index)
{
    XKSDocumentState* state = GetXKSDocumentState(doc);
    // The index counts from 1. Zero, or a number past the last page, leaves the current page as it
    // was.
    if (!state || index == 0)
        return;
    unsigned n = 0;
    for (CDocumentPage* page = doc->GetFirstPage(); page; page = page->GetNextPage())
        if (++n == index) {
            state->currentPageIndex = index;
            return;
        }
}

bool ReadPrinterSettings(CSketchDoc* doc, wadr::CXKSFile* file, int a1, int a2, int a3, int a4, int a5, bool b1,
                         bool b2, bool b3, double scale, int layout, int frames, bool b4, int i, int platform,
                         const char* modeFile, const char* namesFile)
{
    XKSDocumentState* state = GetXKSDocumentState(doc);
    if (!state)
        return false;
    auto p = std::make_unique<XKSPrinterSettings>();
    p->margins[0] = a1;
    p->margins[1] = a2;
    p->margins[2] = a3;
    p->margins[3] = a4;
    p->options = a5;
    p->flags[0] = b1;
    p->flags[1] = b2;
    p->flags[2] = b3;
    // Percent to 16.16 fixed point: 100 gives 65536 and 50 gives 32768.
    const double fixed = scale / 100.0 * 65536.0;
    p->scale = !std::isfinite(fixed) || fixed >= 2147483648.0 ? INT32_MAX : Truncated(fixed);
    // A layout outside 0 to 4 leaves the value a new XKSPrinterSettings starts with.
    if (layout >= 0 && layout <= 4)
        p->layout = layout;
    p->frames = frames == 1;
    p->nextFlag = b4;
    p->smallOption = i;
    p->platform = platform;
    bool ok = true;
    if (modeFile) {
        ok = ReadWholeAsset(file, modeFile, p->modeData);
        // The names file is read only after the mode file was read successfully.
        if (ok && namesFile)
            ok = ReadWholeAsset(file, namesFile, p->namesData);
    }
    // Stored even when an asset could not be read, so the numeric settings are kept while the
    // result reports the failure.
    state->printer = std::move(p);
    return ok;
}

void SetSWFHistory(CSketchDoc* doc, const std::vector<std::pair<std::pair<unsigned, unsigned>, bool>>& items)
{
    if (XKSDocumentState* state = GetXKSDocumentState(doc))
        state->swfHistory = items;
}

void SetPersistentData(CSketchDoc* doc, CPersistentData* data)
{
    // Takes over data in either case: without a document it is deleted here, so the caller must
    // not use it afterwards.
    if (!doc) {
        delete data;
        return;
    }
    doc->SetPersistentData(data);
}

void AddScene(CSketchDoc* doc, CDocumentPage* page, CDocumentPage* after)
{
    if (!doc || !page)
        return;
    page->SetSketchDoc(doc);
    // A null `after` puts the page first, otherwise it goes right behind `after`: B added after A
    // in A, C gives A, B, C. The page's own next link is overwritten, so it must not be in a list
    // already.
    if (!after) {
        page->SetNextPage(doc->GetFirstPage());
        doc->SetFirstPage(page);
    } else {
        page->SetNextPage(after->GetNextPage());
        after->SetNextPage(page);
    }
    doc->SetModifiedFlag(true, true);
}

CDocumentPage* LastScene(CSketchDoc* doc)
{
    CDocumentPage* last = nullptr;
    // Gives null for an empty document, which AddScene takes as "put first", so passing this
    // result to AddScene appends in every case.
    for (CDocumentPage* page = doc ? doc->GetFirstPage() : nullptr; page; page = page->GetNextPage())
        last = page;
    return last;
}

CLibraryItem* BuildFolders(CSketchDoc* doc, const CString& path)
{
    CLibraryController* controller = ControllerOf(doc);
    if (!controller || path.IsEmpty())
        return nullptr;
    CLibraryDocumentState* lib = GetLibraryDocumentState(doc);
    CLibraryItem* parent = nullptr;
    CString sofar;
    const std::u16string& text = path.Str();
    size_t from = 0;
    // The last part has no slash after it, so slash becomes the text size and from ends one past
    // it, which stops the loop. Empty parts are skipped: "a//b/" builds the same folders as "a/b".
    while (from <= text.size()) {
        size_t slash = text.find(u'/', from);
        if (slash == std::u16string::npos)
            slash = text.size();
        const CString name(text.substr(from, slash - from).c_str());
        if (!name.IsEmpty()) {
            sofar = sofar.IsEmpty() ? name : sofar + u"/" + name;
            CLibraryItem* found = controller->GetItems().GetItemWithPath(sofar);
            // An item at this path that is no folder does not count as found, and a folder is made
            // beside it.
            if (!found || !found->IsLibraryFolder()) {
                auto* folder = new CLibraryFolder(name);
                folder->SetDocument(doc);
                folder->SetParentIDDirect(parent ? parent->GetID() : kNoParentID);
                // This list is what DeleteContents later deletes folders from; a folder left out
                // of it would not be freed there.
                lib->folders.push_back(folder);
                controller->Add(folder);
                found = folder;
            }
            parent = found;
        }
        from = slash + 1;
    }
    return parent;
}

CDocumentPage* MakeSymbol(CSketchDoc* doc, const CString& path, int kind, CDocumentPage* page)
{
    CLibraryController* controller = ControllerOf(doc);
    if (!controller)
        return nullptr;
    CString name = path;
    CLibraryItem* folder = nullptr;
    // Splits at the last slash: "ui/btn/ok" gives folder "ui/btn" and name "ok".
    const int slash = path.ReverseFind(u'/');
    if (slash >= 0) {
        folder = BuildFolders(doc, path.Left(slash));
        name = path.Mid(slash + 1);
    }
    // Takes the first free number in that folder: "ui/" becomes "ui/Symbol 1", or "ui/Symbol 2" if
    // the first exists.
    if (name.IsEmpty()) {
        for (int n = 1;; ++n) {
            CString candidate;
            candidate.Format(u"Symbol %d", n);
            const CString full = slash >= 0 ? path.Left(slash) + u"/" + candidate : candidate;
            if (!controller->GetItems().GetItemWithPath(full)) {
                name = candidate;
                break;
            }
        }
    }
    CDocumentPage* symbol = page;
    // Only a page made here is linked into the document's symbol list; for a page passed in, that
    // is left to the caller.
    if (!symbol) {
        symbol = new CDocumentPage(doc);
        // A new symbol holds one layer with one keyframe.
        symbol->Create(doc, true);
        // Symbols are kept in the order they were made.
        CDocumentPage* last = doc->GetFirstSymbol();
        while (last && last->GetNextPage())
            last = last->GetNextPage();
        if (last)
            last->SetNextPage(symbol);
        else
            doc->SetFirstSymbol(symbol);
    }
    symbol->SetSketchDoc(doc);
    // A page that is already a symbol keeps its number. The counter skips 0 when it wraps.
    if (!symbol->IsSymbol()) {
        symbol->SetSymbolNumber(doc->NextSymbolNumber()++);
        if (doc->NextSymbolNumber() == 0)
            doc->NextSymbolNumber() = 1;
    }
    symbol->SetSymbolType(kind);
    symbol->SetLabel(name.GetString());
    symbol->SetParentIDDirect(folder ? folder->GetID() : kNoParentID);
    controller->Add(symbol);
    return symbol;
}

void DeleteContents(CSketchDoc* doc)
{
    if (!doc)
        return;
    CLibraryController* controller = GetLibraryController(doc);
    for (CDocumentPage* page = doc->GetFirstPage(); page;) {
        CDocumentPage* next = page->GetNextPage();
        delete page;
        page = next;
    }
    doc->SetFirstPage(nullptr);
    for (CDocumentPage* page = doc->GetFirstSymbol(); page;) {
        CDocumentPage* next = page->GetNextPage();
        // Taken out of the controller before the delete, so it is not left holding a freed item.
        if (controller)
            controller->Remove(page);
        delete page;
        page = next;
    }
    doc->SetFirstSymbol(nullptr);
    if (CLibraryDocumentState* lib = FindLibraryDocumentState(doc)) {
        for (CLibraryItem* folder : lib->folders) {
            if (controller)
                controller->Remove(folder);
            delete folder;
        }
        lib->folders.clear();
    }
    doc->SetPersistentData(nullptr);
    // This may destroy the controller, so the local pointer is not used beyond here. It precedes
    // ForgetLibraryDocument because it looks up the library state to clear the pointer there.
    ForgetXKSDocumentState(doc);
    ForgetLibraryDocument(doc);
}

}  // namespace xksdoc
