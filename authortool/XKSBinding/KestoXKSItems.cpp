// The reading handler: persistent data, custom eases, sound envelopes,
// frame scripts, prototype elements, printer settings, the content events,
// library folders and symbols with their include files, swatches, and the
// elements passed over whole.
#include "XKSBinding/KestoXKS.h"

#include "ColorManagement/ColorDef.h"
#include "ColorManagement/ColorList.h"
#include "Library/LibraryController.h"
#include "Library/LibraryFolder.h"
#include "ObjectStore/LibraryDocument.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/FontElem.h"
#include "ObjectStore/PersistentData.h"
#include "ObjectStore/PicFont.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicSwf.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/DocumentModel.h"
#include "Utility/PathUtilities.h"
#include "XKSBinding/KestoXKSDocument.h"
#include "XKSBinding/KestoXKS_p.h"
#include "XKS/XKSConversions.h"
#include "XKS/WadrelClient.h"
#include "wadrel/WadrelNames.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

namespace {

// Nested include files deeper than this are refused (a chain of files that
// include each other would otherwise never end).
constexpr int kMaxIncludeDepth = 32;
// Shared by all handlers, because each nested include is read by a handler of its own and a member
// would start again at 0. addInclude raises it before the nested read and lowers it after, also
// when the read fails.
int gIncludeDepth = 0;

// Null gives an empty string, so optional attributes can be passed straight in.
CString Utf8(const char* text)
{
    return text ? CString::FromUtf8(text) : CString();
}

// Copies exactly `count` bytes, so the text need not end in a zero. A null text or a count of zero
// or less gives an empty string.
std::string Bytes(const char* text, int count)
{
    if (!text || count <= 0)
        return std::string();
    return std::string(text, static_cast<size_t>(count));
}

// The model's symbol kind of a folder symbol type; -1 for others.
int ModelSymbolKind(int xksType)
{
    // Callers treat -1 differently: StartSymbol ignores the whole element, addInclude makes no
    // delayed symbol, and its repair of a failed read falls back to a movie clip.
    switch (xksType) {
    case 0:
        return CDocumentPage::kButton;
    case 1:
        return CDocumentPage::kGraphic;
    case 2:
        return CDocumentPage::kMovieClip;
    case 3:
        return 5;
    default:
        return -1;
    }
}

// The length test comes first because the tail starts at n - 4. "Clip.XML" matches only when case
// is ignored, which StartSymbol asks for and addInclude does not.
bool EndsWithXml(const CString& text, bool ignoreCase)
{
    const int n = text.GetLength();
    if (n < 4)
        return false;
    const CString tail = text.Mid(n - 4);
    return ignoreCase ? tail.CompareNoCase(u".xml") == 0 : tail == CString(u".xml");
}

// Reads two characters, so the caller must have both. "7F" gives 127; a pair that does not begin
// with a number, such as "G1", is refused and leaves `out` alone.
bool ParseHexByte(const char* pair, uint8_t& out)
{
    char buffer[3] = {pair[0], pair[1], 0};
    unsigned value = 0;
    if (std::sscanf(buffer, "%X", &value) != 1)
        return false;
    out = static_cast<uint8_t>(value & 0xFF);
    return true;
}

// The search goes on behind the inserted text, so a replacement that contains the searched text is
// not replaced again. `from` must not be empty, as an empty text is found at every position.
void ReplaceAll(std::u16string& text, const std::u16string& from, const std::u16string& to)
{
    for (size_t at = 0; (at = text.find(from, at)) != std::u16string::npos; at += to.size())
        text.replace(at, from.size(), to);
}

}  // namespace

namespace xksread {

// Reads a whole package file into `out`. A file that is not there counts as success with an empty
// result; false means null arguments, a file that could not be opened, or one over the size limit.
// `out` is cleared first, so it does not keep earlier content.
bool ReadBinaryFromPackage(wadr::CXKSFile* file, const char* path, std::string& out)
{
    out.clear();
    if (!file || !path)
        return false;
    wadr::IKSItem* item = nullptr;
    if (file->findFolderItem(path, item, wadr::kRootBin) || !item)
        return true;
    xqelt::IQELTInputStream* stream = nullptr;
    if (file->openReadAsset(path, stream, wadr::kRootBin) || !stream)
        return false;
    uint8_t buffer[65536];
    bool ok = true;
    for (;;) {
        const size_t n = stream->readBytes(buffer, sizeof buffer);
        if (n == 0)
            break;
        // Tested before appending, so `out` stays within kReservedFileLimit. On this failure it
        // still holds the part read so far, and callers must go by the return value.
        if (out.size() + n > kReservedFileLimit) {
            ok = false;
            break;
        }
        out.append(reinterpret_cast<const char*>(buffer), n);
    }
    // The stream belongs to this function once opened; both ways out of the loop come through
    // here.
    delete stream;
    return ok;
}

}  // namespace xksread

// ---------------------------------------------------------------------------
// Persistent data

wadr::QELTErrorPtr CKestoXKSHandler::addPersistentData(CStr name, wadr::CXKPersistentDataType type, CStr value)
{
    const CString itemName = Utf8(name);
    // A missing value is read as empty text: 0 for the numbers and no elements for the arrays.
    const char* text = value ? value : "";
    CPersistentDataItem* item = nullptr;
    switch (static_cast<int>(type)) {
    case 0:
        item = new CStringPersistentData(itemName, CString::FromUtf8(text));
        break;
    case 1:
        item = new CIntegerPersistentData(itemName, static_cast<int32_t>(std::atol(text)));
        break;
    case 2:
        item = new CDoublePersistentData(itemName, std::atof(text));
        break;
    case 3: {
        auto* array = new CIntegerArrayPersistentData(itemName);
        std::vector<int32_t> values;
        // Empty text must not enter the loop, which would store one 0. Inside it, each number is
        // read up to the next comma, so "3,,7" gives 3, 0, 7 and "1," gives 1, 0.
        if (*text) {
            const char* p = text;
            for (;;) {
                values.push_back(static_cast<int32_t>(std::strtol(p, nullptr, 10)));
                p = std::strchr(p, ',');
                if (!p)
                    break;
                ++p;
            }
        }
        array->AddData(std::move(values));
        item = array;
        break;
    }
    case 4: {
        auto* array = new CDoubleArrayPersistentData(itemName);
        std::vector<double> values;
        // Same walk as for the integers, with an empty text again giving an empty array.
        if (*text) {
            const char* p = text;
            for (;;) {
                values.push_back(std::strtod(p, nullptr));
                p = std::strchr(p, ',');
                if (!p)
                    break;
                ++p;
            }
        }
        array->AddData(std::move(values));
        item = array;
        break;
    }
    case 5: {
        auto* array = new CByteArrayPersistentData(itemName);
        std::vector<uint8_t> values;
        const size_t n = std::strlen(text);
        // Takes the hex digits in pairs; "7FA" gives the single byte 127 and the odd digit is left
        // out. Writing i + 1 < n, and not i < n - 1, keeps the unsigned arithmetic from wrapping
        // when the text is empty.
        for (size_t i = 0; i + 1 < n; i += 2) {
            uint8_t byte = 0;
            if (!ParseHexByte(text + i, byte)) {
                // One bad pair discards the bytes already read, but the item is still stored under
                // its name with an empty array.
                values.clear();
                break;
            }
            values.push_back(byte);
        }
        array->AddData(std::move(values));
        item = array;
        break;
    }
    default:
        return nullptr;
    }
    // The pending container takes over the item. When no container is open there is nobody to own
    // it, so it is deleted.
    if (m_pPendingPersistentData)
        m_pPendingPersistentData->AddDataItem(item);
    else
        delete item;
    return nullptr;
}

void CKestoXKSHandler::SetPersistentData()
{
    // The member is cleared before the container is handed on, so that it has one owner from here
    // and cannot be delivered twice. Each path below either passes it to an owner or deletes it.
    CPersistentData* data = m_pPendingPersistentData;
    m_pPendingPersistentData = nullptr;
    if (!data)
        return;
    // With no element open, the data is the document's own.
    if (m_dataOwnerStack.empty()) {
        if (m_pModel)
            m_pModel->SetPersistentData(data);
        else
            delete data;
        return;
    }
    CKestoObject* owner = TopOwner();
    if (!owner) {
        delete data;
        return;
    }
    // A placed object takes the data directly; a library object takes it through the library item
    // that stands for it. An owner that is neither gets nothing and the data is deleted.
    if (owner->IsPicObj()) {
        static_cast<CPicObj*>(owner)->SetPersistentData(data);
        return;
    }
    if (CLibraryItem* item = CLibraryItem::GetLibraryItemForKestoObject(owner)) {
        item->SetPersistentData(data);
        return;
    }
    delete data;
}

// Tasks wait here until EndSymbol hands them to the component definition. StartSymbol empties the
// list for each component, so tasks do not run over from one to the next.
wadr::QELTErrorPtr CKestoXKSHandler::addTask(CStr name, CStr value)
{
    m_componentTasks.emplace_back(Utf8(name), Utf8(value));
    return nullptr;
}

// ---------------------------------------------------------------------------
// Custom eases and sound envelopes

wadr::QELTErrorPtr CKestoXKSHandler::startCustomEase(wadr::CXKCustomEaseTarget target)
{
    // An unknown target leaves the state untouched, including any points gathered before.
    const int t = static_cast<int>(target);
    if (t < 0 || t > 5)
        return Warning();
    m_customEaseTarget = t;
    m_customEaseState = 2;
    m_customEasePointCount = 0;
    m_customEasePoints.clear();
    return nullptr;
}

wadr::QELTErrorPtr CKestoXKSHandler::endCustomEase()
{
    // The curve needs a frame to go to. On this warning the gathered points stay until the next
    // startCustomEase clears them.
    if (m_customEaseTarget > 5 || !m_pCurrentFrame)
        return Warning();
    CustomEase curve;
    curve.RemoveAllPoints();
    const auto& pts = m_customEasePoints;
    size_t i = 0;
    // The points are a flat list: anchor and outgoing handle, then groups of incoming handle,
    // anchor and outgoing handle, with no handle after the last anchor. Four points P0 to P3 give
    // two ease points: P0 with outgoing P1, and P3 with incoming P2. Seven give three, with
    // anchors P0, P3 and P6.
    if (!pts.empty()) {
        // First anchor and its outgoing handle.
        const RPoint2 anchor(pts[0].first, pts[0].second);
        i = 1;
        RPoint2 out = anchor;
        if (i < pts.size())
            out = RPoint2(pts[i].first, pts[i].second), ++i;
        EasePoint p;
        // The first anchor has no incoming handle, so the anchor itself serves as one. A list of a
        // single point gets its outgoing handle the same way.
        p.inTangent = anchor;
        p.anchor = anchor;
        p.outTangent = out;
        curve.AppendPoint(p);
        // Every further anchor: incoming handle, anchor, outgoing handle.
        while (i + 1 < pts.size()) {
            EasePoint q;
            q.inTangent = RPoint2(pts[i].first, pts[i].second);
            q.anchor = RPoint2(pts[i + 1].first, pts[i + 1].second);
            i += 2;
            // The anchor stands in for the outgoing handle when the list ends here, as it does at
            // the last point of the curve.
            q.outTangent = q.anchor;
            if (i < pts.size() && i + 1 < pts.size())
                q.outTangent = RPoint2(pts[i].first, pts[i].second), ++i;
            else if (i < pts.size() && i + 1 >= pts.size())
                q.outTangent = RPoint2(pts[i].first, pts[i].second), ++i;
            curve.AppendPoint(q);
        }
    }
    curve.Normalize();
    // A curve equal to the default is reset, so the frame does not carry the default shape as a
    // custom one.
    if (curve.GetNumPoints() > 0 && curve.PointsAreActuallyDefaultEase())
        curve.Reset();
    if (m_pCurrentFrame->HasCustomEaseArray())
        m_pCurrentFrame->SetCustomEase(static_cast<unsigned>(m_customEaseTarget), curve);
    // Points and state are cleared once the curve is delivered, so that they do not flow into the
    // next ease.
    m_customEaseTarget = 5;
    m_customEaseState = -1;
    m_customEasePointCount = 0;
    m_customEasePoints.clear();
    return nullptr;
}

wadr::QELTErrorPtr CKestoXKSHandler::startSoundEnvelope()
{
    // Empties the envelope the frame already has, so that the points which follow replace the old
    // ones instead of adding to them.
    if (m_pCurrentFrame && m_pCurrentFrame->HasSound())
        if (SoundEnvelope* envelope = m_pCurrentFrame->GetSoundEnvelope())
            envelope->nPoints = 0;
    return nullptr;
}

wadr::QELTErrorPtr CKestoXKSHandler::addSoundEnvelopePoint(const wadr::CXKSoundEnvelopePointAttrs& p)
{
    // Points for a frame without a sound are dropped silently. The levels are stored in 16 bits.
    if (m_pCurrentFrame && m_pCurrentFrame->HasSound())
        m_pCurrentFrame->AppendSoundEnvelopePoint(
            {p.m_position, static_cast<uint16_t>(p.m_leftLevel), static_cast<uint16_t>(p.m_rightLevel)});
    return nullptr;
}

// ---------------------------------------------------------------------------
// Frame and instance scripts

wadr::QELTErrorPtr CKestoXKSHandler::startActionscript(CStr breakpoints, CStr lines, CStr file)
{
    // The texts are copied because they are needed again at the end event. A separate flag
    // remembers which were null, since a std::string cannot tell a missing attribute from an empty
    // one; endActionscript turns them back into null or text.
    const CStr texts[3] = {breakpoints, lines, file};
    for (int i = 0; i < 3; ++i) {
        m_actionscriptAttrSet[i] = texts[i] != nullptr;
        m_actionscriptAttrs[i] = texts[i] ? texts[i] : "";
    }
    m_actionscriptText = CString();
    m_bInActionscript = true;
    return nullptr;
}

wadr::QELTErrorPtr CKestoXKSHandler::endActionscript()
{
    // Cleared before any return, so that text read after the element is not added to the script.
    m_bInActionscript = false;
    // Tested before TopObject is asked, so a script inside a skipped element ends quietly and not
    // with the warning for an object that takes no script.
    if (!m_objectStack.empty() && m_objectStack.back() == kSkipObject)
        return nullptr;  // the script of an element passed over
    CPicObj* top = TopObject();
    if (top && top->IsPicSwf()) {
        // A compiled clip instance's script is kept inline.
        if (!static_cast<CPicSwf*>(top)->Actions().ReadXKSActionscript(m_pXKSFile, nullptr, nullptr, nullptr,
                                                                       m_actionscriptText))
            return Warning();
        return nullptr;
    }
    const char* attrs[3];
    for (int i = 0; i < 3; ++i)
        attrs[i] = m_actionscriptAttrSet[i] ? m_actionscriptAttrs[i].c_str() : nullptr;
    if (top && top->IsPicSymbol()) {
        // A button or movie clip instance keeps its script; a graphic has none.
        CPicSymbol* instance = static_cast<CPicSymbol*>(top);
        // StartSymbolInstance gives a graphic instance behaviour 0, so this drops the script of a
        // graphic without a warning.
        if (instance->GetBehavior() == 0)
            return nullptr;
        if (!instance->Actions().ReadXKSActionscript(m_pXKSFile, attrs[0], attrs[1], attrs[2], m_actionscriptText))
            return Warning();
        return nullptr;
    }
    // What is left must be a frame; a script on any other object gives a warning.
    if (!top || !top->IsPicFrame())
        return Warning();
    CActionContainer& container = static_cast<CPicFrame*>(top)->Actions();
    if (!container.IsActionContainerPicFrame())
        return nullptr;
    // Without script text, the frame's script may come from a `code` attribute instead. Four
    // escapes are turned back into characters, so "stop();%0Aplay();" becomes two lines; other
    // percent sequences stay as written. Text inside the element takes precedence over the
    // attribute.
    if (m_actionscriptText.IsEmpty()) {
        if (const char* code = FindBadAttributeValue("code", top); code && *code) {
            std::u16string text = CString::FromUtf8(code).Str();
            ReplaceAll(text, u"%20", u" ");
            ReplaceAll(text, u"%09", u"\t");
            ReplaceAll(text, u"%0A", u"\n");
            ReplaceAll(text, u"%0D", u"\r");
            m_actionscriptText = CString(text.c_str());
        }
    }
    if (!container.ReadXKSActionscript(m_pXKSFile, attrs[0], attrs[1], attrs[2], m_actionscriptText))
        return Warning();
    return nullptr;
}

// ---------------------------------------------------------------------------
// Prototype elements, printer settings, armatures, publish history

wadr::QELTErrorPtr CKestoXKSHandler::startPrototypeElement(CStr name, const wadr::CWDPrivAttrs* attrs, CStr, CStr)
{
    if (!name || !attrs)
        return nullptr;
    if (std::strcmp(name, "sceneDataBindingXML") == 0) {
        // The page remembers the name of the bindings file even when the file cannot be read. A
        // file that is missing counts as read and empties m_bindingXml.
        const char* value = attrs->getValue("hrefDataBindingsFile");
        if (!value || !m_pCurrentPage)
            return nullptr;
        m_pCurrentPage->SetDataBindingFile(CString::FromUtf8(value));
        std::string bytes;
        if (xksread::ReadBinaryFromPackage(m_pXKSFile, value, bytes))
            m_bindingXml = bytes;
        return nullptr;
    }
    // Sound and font instances can also arrive as prototype elements. Both are placed by library
    // name, and PlaceFont ignores a missing one.
    if (std::strcmp(name, "DOMSoundInstance") == 0)
        PlaceSound(attrs->getValue("libraryItemName"));
    else if (std::strcmp(name, "DOMFontInstance") == 0)
        PlaceFont(attrs->getValue("libraryItemName"));
    return nullptr;
}

wadr::QELTErrorPtr CKestoXKSHandler::addPrinterSettings(int a1, int a2, int a3, int a4, int a5, bool b1, bool b2,
                                                        bool b3, const wadr::CKSReal& scale,
                                                        wadr::CXKPrintLayout layout, wadr::CXKPrintFrames frames,
                                                        bool b4, int i, wadr::CXKSourcePlatformType platform,
                                                        CStr modeFile, CStr namesFile)
{
    // Without a model the settings are dropped and the event still succeeds.
    if (m_pModel)
        m_pModel->ReadXKSPrinterSettings(m_pXKSFile, a1, a2, a3, a4, a5, b1, b2, b3, scale.toDouble(),
                                             static_cast<int>(layout), static_cast<int>(frames), b4, i,
                                             static_cast<int>(platform), modeFile, namesFile);
    return nullptr;
}

wadr::QELTErrorPtr CKestoXKSHandler::endIKTree()
{
    // The armature flag is also asked for by an outer handler: addInclude copies it from the
    // nested handler when an include file contained one.
    m_bSawScannedEvent = true;
    m_bHasArmature = true;
    return nullptr;
}

wadr::QELTErrorPtr CKestoXKSHandler::addPublishItem(unsigned a, unsigned b, bool flag)
{
    m_publishItems.push_back({{a, b}, flag});
    return nullptr;
}

wadr::QELTErrorPtr CKestoXKSHandler::addDOMFontInstance(CStr path)
{
    PlaceFont(path);
    return nullptr;
}

void CKestoXKSHandler::PlaceFont(const char* path)
{
    // A missing path or an item that is not a font places nothing and gives no warning.
    if (!path || !*path)
        return;
    CLibraryItem* item = GetLibraryItemWithPath(CString::FromUtf8(path));
    if (!item || !item->IsLibraryFont())
        return;
    auto* placement = new CPicFont;
    // ReadXKS settles whether the placement has a font. Without one, or without a current frame to
    // own the placement, it is deleted.
    placement->ReadXKS(dynamic_cast<CFontElem*>(item));
    // Placements hold their font only inside a paste.
    if (placement->GetFont() && m_pCurrentFrame)
        m_pCurrentFrame->AddChild(placement, CPicObj::kLast);
    else
        delete placement;
}

// ---------------------------------------------------------------------------
// Content

wadr::QELTErrorPtr CKestoXKSHandler::appendText(CStr text, int count)
{
    // Characters of a text run take precedence over script text. Text outside both is ignored,
    // which covers the white space between elements. The count is in bytes.
    if (m_bInTextCharacters) {
        SetRunCharacters(text, count);
        return nullptr;
    }
    if (m_bInActionscript && text && count > 0)
        m_actionscriptText += CString::FromUtf8(std::string_view(text, static_cast<size_t>(count)));
    return nullptr;
}

wadr::QELTErrorPtr CKestoXKSHandler::appendXML(CStr text, int count)
{
    // Comes before the check of the count, so AppendVeldsparMarkup receives the count as it is.
    if (text && m_bInVeldsparMarkup) {
        AppendVeldsparMarkup(text, count);
        return nullptr;
    }
    if (!text || count <= 0)
        return nullptr;
    // At most one collector takes a piece, the first whose flag is set. Pieces are appended
    // because one element may arrive in several calls; the start events empty the collectors.
    if (m_bInParametersXml)
        m_parametersXml += Bytes(text, count);
    else if (m_bInClassPropertiesXml)
        m_classPropertiesXml += Bytes(text, count);
    else if (m_bInBindingXml)
        m_bindingXml += Bytes(text, count);
    else if (m_bInMotionXml)
        m_motionXml += CString::FromUtf8(std::string_view(text, static_cast<size_t>(count)));
    return nullptr;
}

wadr::QELTErrorPtr CKestoXKSHandler::appendCDATASection(CStr text, int count)
{
    if (!text || count <= 0)
        return nullptr;
    const std::string_view bytes(text, static_cast<size_t>(count));
    // The same collectors as appendXML, with the script ahead of them: script text can arrive as a
    // CDATA section as well as through appendText.
    if (m_bInActionscript)
        m_actionscriptText += CString::FromUtf8(bytes);
    else if (m_bInParametersXml)
        m_parametersXml += bytes;
    else if (m_bInClassPropertiesXml)
        m_classPropertiesXml += bytes;
    else if (m_bInBindingXml)
        m_bindingXml += bytes;
    else if (m_bInMotionXml)
        m_motionXml += CString::FromUtf8(bytes);
    return nullptr;
}

// ---------------------------------------------------------------------------
// Library folders

void CKestoXKSHandler::AddParentToPathList(const CString& itemPath)
{
    // "a/b/Clip" files "a/b" and its parents. A path without a slash, or with its only slash at
    // the front, has no folder to file.
    const int slash = itemPath.ReverseFind(u'/');
    if (slash <= 0)
        return;
    AddFolderHierarchyToPathList(itemPath.Left(slash));
}

// Walks up from the deepest folder: for "a/b/c" it handles "a/b/c", "a/b" and "a". The first step
// already makes the missing parents, and the later ones file them under their own paths. Each turn
// shortens the path, so the loop ends.
void CKestoXKSHandler::AddFolderHierarchyToPathList(const CString& folderPath)
{
    CString path = folderPath;
    while (!path.IsEmpty()) {
        // A path already known is left alone, so an existing entry is not replaced, but the walk
        // still goes on to its parents.
        if (!GetLibraryItemWithPath(path)) {
            if (CLibraryItem* folder = xksdoc::BuildFolders(m_pModel, path))
                m_LibraryItemMap[path] = folder;
        }
        const int slash = path.ReverseFind(u'/');
        path = slash < 0 ? CString() : path.Left(slash);
    }
}

wadr::QELTErrorPtr CKestoXKSHandler::startDOMFolderItem(const wadr::CXKSDOMItem& item, bool expanded)
{
    const CString path = Utf8(item.m_path);
    CLibraryItem* folder = path.IsEmpty() ? nullptr : xksdoc::BuildFolders(m_pModel, path);
    // An empty path, or an item at that path which is no folder, gives a warning and changes
    // nothing in the map.
    if (!folder || !folder->IsLibraryFolder())
        return Warning();
    if (!static_cast<CLibraryFolder*>(folder)->ReadXKS(item, expanded))
        return Warning();
    m_LibraryItemMap[path] = folder;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Font items

wadr::QELTErrorPtr CKestoXKSHandler::startDOMFontItem(const wadr::CXKSDOMItem& item, CStr font, unsigned fontId,
                                                      bool bold, bool italic, bool smallText,
                                                      const wadr::CKSReal& size, unsigned modTime,
                                                      bool includeVariants, bool newFormat, CStr characters,
                                                      CStr ranges, int smallTextSize)
{
    const CString path = Utf8(item.m_path);
    const int slash = path.ReverseFind(u'/');
    const CString name = slash < 0 ? path : path.Mid(slash + 1);
    // A path such as "Fonts/" leaves no name. The marker is pushed in both cases so that
    // endDOMFontItem has an entry to remove; only the missing name is worth a warning.
    if (!m_pModel || name.IsEmpty()) {
        m_dataOwnerStack.push_back(kSkipOwner);
        return m_pModel ? Warning() : nullptr;
    }
    auto* fontItem = new CFontElem;
    fontItem->Create(m_pModel, true);
    fontItem->ReadXKS(item, font, bold, italic, smallText, size, fontId, modTime, includeVariants, newFormat,
                      characters, ranges, smallTextSize);
    // The parent is settled before the item is named and added. A folder that cannot be made or
    // found leaves the font at the top level.
    TLibraryItemID parent = kNoParentID;
    if (slash > 0) {
        const CString folderPath = path.Left(slash);
        AddFolderHierarchyToPathList(folderPath);
        CLibraryItem* folder = GetLibraryItemWithPath(folderPath);
        parent = folder && folder->IsLibraryFolder() ? folder->GetID() : kNoParentID;
    }
    fontItem->SetParentIDDirect(parent);
    // Naming gives an item a new identifier; a read item keeps its own.
    const TLibraryItemID id = fontItem->GetID();
    fontItem->SetLabel(name, false);
    fontItem->SetID(id);
    // Even without a controller the item is filed under its path and becomes the data owner, so
    // the events that follow find it.
    if (CLibraryController* controller = m_pModel->GetLibraryController())
        controller->Add(fontItem);
    m_LibraryItemMap[path] = fontItem;
    m_dataOwnerStack.push_back(fontItem);
    return nullptr;
}

wadr::QELTErrorPtr CKestoXKSHandler::endDOMFontItem()
{
    // Every path through the start event pushed one entry, a font or a marker.
    if (!m_dataOwnerStack.empty())
        m_dataOwnerStack.pop_back();
    return nullptr;
}

// ---------------------------------------------------------------------------
// Symbols

wadr::QELTErrorPtr CKestoXKSHandler::StartSymbol(const wadr::CXKSDOMItem& item, int xksType,
                                                 const wadr::CXKItemPropsAtts* props, const wadr::CKSReal& left,
                                                 const wadr::CKSReal& top, const wadr::CKSReal& right,
                                                 const wadr::CKSReal& bottom, unsigned modified, bool pointSet,
                                                 unsigned lastId, bool plyx, bool sprite,
                                                 const wadr::CXKFixedPointPoint& point)
{
    // A component differs from a plain symbol only by having these properties; they choose the
    // read below and the texts to clear.
    const bool component = props != nullptr;
    xksread::Spin();
    DropPendingScene();
    m_bFixTempSymbol = false;
    // The decoded path is the key for lookup and filing. The undecoded one is used further down
    // for the name of the include file.
    CString path = Utf8(item.m_path);
    decrypt_encoded_filename(path);
    const int kind = ModelSymbolKind(xksType);
    // An unknown type is remembered as ignored, and EndSymbol then returns early. No page or owner
    // was set for it, so nothing else may be undone there.
    if (kind < 0) {
        m_symbolIgnored.push_back(true);
        return nullptr;
    }
    CDocumentPage* symbol = nullptr;
    CDocumentPage* existing = nullptr;
    if (CLibraryItem* found = GetLibraryItemWithPath(path); found && found->IsLibraryDocumentPage())
        existing = static_cast<CDocumentPage*>(found);
    // Three cases: a loaded symbol already at this path is read again and marked through
    // m_bFixTempSymbol, a symbol waiting for delayed loading is filled in, and otherwise a new one
    // is made. A page that is not a symbol counts as none.
    if (existing && existing->GetContent() && existing->IsSymbol() && !existing->IsDelayLoad()) {
        symbol = existing;
        symbol->SetSymbolType(kind);
        m_bFixTempSymbol = true;
    } else if (existing && existing->IsSymbol()) {
        // A symbol left for delayed loading whose file is being read now.
        symbol = existing;
        symbol->SetSymbolType(kind);
    } else {
        symbol = xksdoc::MakeSymbol(m_pModel, path, kind, nullptr);
        if (!symbol) {
            m_bindingXml.clear();
            return Warning();
        }
        // A new symbol needs the name of the file it is stored in: "Folder/Clip" becomes
        // "Folder/Clip.xml", and a path that already ends in .xml in any case is not extended
        // again.
        CString include = Utf8(item.m_path);
        if (!EndsWithXml(include, true))
            include += u".xml";
        SketchUtilities::MakeValidFilename(include, true);
        symbol->SetIncludeHrefUTF8(include.ToUtf8().c_str());
    }
    // Filed before the symbol's content arrives, so that a reference to this path from inside the
    // content finds the symbol and does not make a placeholder.
    m_LibraryItemMap[path] = symbol;
    AddParentToPathList(path);
    // A failed read does not return at once: page, owner and ignored flag are still set below, so
    // that EndSymbol finds balanced stacks. The warning is given last.
    const bool ok =
        props ? symbol->ReadXKSComponent(m_pXKSFile, item, *props, static_cast<wadr::CXKSymbolType>(xksType), left,
                                         top, right, bottom, modified, pointSet, lastId, plyx, sprite, point)
              : symbol->ReadXKSSymbol(item, left, top, right, bottom, modified, pointSet, lastId, plyx, sprite,
                                      point);
    m_pCurrentPage = symbol;
    m_bInSymbolItem = true;
    m_dataOwnerStack.push_back(symbol);
    m_symbolIgnored.push_back(false);
    // Text left from an earlier element must not be taken for this symbol's. EndSymbol gives the
    // page whatever has been gathered by then.
    m_bindingXml.clear();
    if (component) {
        m_parametersXml.clear();
        m_classPropertiesXml.clear();
        m_componentTasks.clear();
    }
    DropCustomIcon();
    return ok ? nullptr : Warning();
}

wadr::QELTErrorPtr CKestoXKSHandler::EndSymbol(bool component)
{
    // The flags form a stack with one entry for each opened symbol, so each end event meets the
    // answer its own start event left.
    const bool ignored = !m_symbolIgnored.empty() && m_symbolIgnored.back();
    if (!m_symbolIgnored.empty())
        m_symbolIgnored.pop_back();
    if (ignored)
        return nullptr;
    QELTErrorPtr result = nullptr;
    if (m_pCurrentPage) {
        if (!m_bindingXml.empty())
            m_pCurrentPage->SetDataBindingXML(m_bindingXml);
        // The component definition's parameters, tasks and class properties.
        CMediaBits* const icon = component ? std::exchange(m_pCustomIcon, nullptr) : nullptr;
        // The icon pointer has been moved out of m_pCustomIcon just above, so DropCustomIcon below
        // finds null there and does not touch the icon that was handed over. Parameters that are
        // not well-formed are noted and the symbol is kept.
        if (component && !m_pCurrentPage->GetPropertySymbol().ReadXKSChildElements(
                             m_pXKSFile, m_componentTasks, m_parametersXml, m_classPropertiesXml, icon,
                             m_customIconHref))
            NoteSkipped("component parameters that are not well-formed XML");
    } else if (component) {
        result = Warning();
    }
    m_bindingXml.clear();
    if (component) {
        m_parametersXml.clear();
        m_classPropertiesXml.clear();
        m_componentTasks.clear();
    }
    // Drops an icon nobody took, which is the case for a plain symbol or a component without a
    // page.
    DropCustomIcon();
    m_bInSymbolItem = false;
    if (!m_dataOwnerStack.empty())
        m_dataOwnerStack.pop_back();
    // Events after this one must not write to a symbol that is closed.
    m_pCurrentPage = nullptr;
    m_bFixTempSymbol = false;
    return result;
}

wadr::QELTErrorPtr CKestoXKSHandler::startDOMSymbolItem(const wadr::CXKSDOMItem& item, wadr::CXKSymbolType type,
                                                        const wadr::CKSReal& left, const wadr::CKSReal& top,
                                                        const wadr::CKSReal& right, const wadr::CKSReal& bottom,
                                                        unsigned modified, bool pointSet, unsigned lastId, bool plyx,
                                                        bool sprite, const wadr::CXKFixedPointPoint& point)
{
    // The null in place of the properties is what makes StartSymbol treat the item as a plain
    // symbol.
    return StartSymbol(item, static_cast<int>(type), nullptr, left, top, right, bottom, modified, pointSet, lastId,
                       plyx, sprite, point);
}

wadr::QELTErrorPtr CKestoXKSHandler::endDOMSymbolItem()
{
    return EndSymbol(false);
}

wadr::QELTErrorPtr CKestoXKSHandler::startDOMSymbolItem2(const wadr::CXKSDOMItem& item, wadr::CXKSymbolType type,
                                                         const wadr::CKSReal& left, const wadr::CKSReal& top,
                                                         const wadr::CKSReal& right, const wadr::CKSReal& bottom,
                                                         unsigned modified, bool pointSet, unsigned lastId,
                                                         bool plyx, bool sprite,
                                                         const wadr::CXKFixedPointPoint& point, CStr)
{
    // The second form reads exactly as the first; its last text is not passed on.
    return startDOMSymbolItem(item, type, left, top, right, bottom, modified, pointSet, lastId, plyx, sprite, point);
}

wadr::QELTErrorPtr CKestoXKSHandler::endDOMSymbolItem2()
{
    return endDOMSymbolItem();
}

wadr::QELTErrorPtr CKestoXKSHandler::startDOMComponentItem(const wadr::CXKSDOMItem& item,
                                                           const wadr::CXKItemPropsAtts& props,
                                                           wadr::CXKSymbolType type,
                                                           const wadr::CKSReal& left, const wadr::CKSReal& top,
                                                           const wadr::CKSReal& right, const wadr::CKSReal& bottom,
                                                           unsigned modified, bool pointSet, unsigned lastId,
                                                           bool plyx, bool sprite,
                                                           const wadr::CXKFixedPointPoint& point)
{
    // The address of the properties marks the item as a component. endDOMComponentItem has to pass
    // true in turn, or parameters, tasks and icon would not reach the definition.
    return StartSymbol(item, static_cast<int>(type), &props, left, top, right, bottom, modified, pointSet, lastId,
                       plyx, sprite, point);
}

wadr::QELTErrorPtr CKestoXKSHandler::endDOMComponentItem()
{
    return EndSymbol(true);
}

wadr::QELTErrorPtr CKestoXKSHandler::startDOMComponentItem2(const wadr::CXKSDOMItem& item,
                                                            const wadr::CXKItemPropsAtts& props,
                                                            wadr::CXKSymbolType type, const wadr::CKSReal& left,
                                                            const wadr::CKSReal& top, const wadr::CKSReal& right,
                                                            const wadr::CKSReal& bottom, unsigned modified,
                                                            bool pointSet, unsigned lastId, bool plyx, bool sprite,
                                                            const wadr::CXKFixedPointPoint& point, CStr)
{
    return startDOMComponentItem(item, props, type, left, top, right, bottom, modified, pointSet, lastId, plyx,
                                 sprite, point);
}

wadr::QELTErrorPtr CKestoXKSHandler::endDOMComponentItem2()
{
    return endDOMComponentItem();
}

// ---------------------------------------------------------------------------
// Include references

wadr::QELTErrorPtr CKestoXKSHandler::addInclude(CStr href, int symbolType, bool loadNow, CStr itemId,
                                                unsigned modified)
{
    m_bSawScannedEvent = true;
    if (!href)
        return nullptr;
    CString path = CString::FromUtf8(href);
    // Turns the file name into the library path: "Folder/Clip.xml" becomes "Folder/Clip". The
    // extension goes before decoding, and `href` stays as written because the file is opened by
    // that name.
    if (EndsWithXml(path, false))
        path = path.Left(path.GetLength() - 4);
    decrypt_encoded_filename(path);

    // Loading is put off only when all four conditions hold: the path is unknown, the reference
    // does not ask for loading now, no template is being opened, and the type is not 3. In other
    // cases the file is read below.
    if (!GetLibraryItemWithPath(path) && !loadNow && !s_openingTemplateFile && symbolType != 3) {
        const int kind = ModelSymbolKind(symbolType);
        if (kind < 0)
            return nullptr;
        if (CDocumentPage* symbol = xksdoc::MakeSymbol(m_pModel, path, kind, nullptr)) {
            // The stored identifier replaces the one the new symbol was given, so that references
            // by identifier still fit. A modification time of 0 means none was given.
            if (itemId && *itemId)
                symbol->SetID(TLibraryItemID(CString::FromUtf8(itemId), true));
            if (modified)
                symbol->SetModDateForLibrary(CTime(static_cast<int64_t>(modified)));
            m_LibraryItemMap[path] = symbol;
            AddParentToPathList(path);
            // The symbol keeps the name of its file, from which its content is read later.
            symbol->SetToDelayLoadFromXKS(href);
            // Not loaded: its first reference reads it.
            if (symbol->GetRefCount() > 0)
                symbol->Release();
        }
        m_bHasDelayedSymbols = true;
        return nullptr;
    }

    // Read at once, with a handler of its own.
    if (gIncludeDepth >= kMaxIncludeDepth || IsParsingPackage(CString::FromUtf8(href))) {
        // Refused when the nesting is too deep or the file is already being read, as when two
        // files include each other. The error flag is set, but null is returned so the rest of the
        // document is still read.
        std::printf("XKS Reader - Error - %s\n\n", "include files nest too deeply");
        m_xksParsingError = true;
        return nullptr;
    }
    // Raised only after the test, so the refusing path has nothing to lower.
    ++gIncludeDepth;
    const CString hrefText = CString::FromUtf8(href);
    const std::string target = std::string(wadrel::names::kLibraryRoot) + href;
    // Why the read stopped, when it did.
    std::optional<std::string> failure;
    {
        // The nested handler goes before a failed read's item is emptied
        // below: the objects and the layer it still holds may lie in that
        // item's content, which its end looks at.
        CKestoXKSHandler nested(m_pModel, m_pXKSFile, false, m_bClipboardDocument, hrefText.GetString());
        // Two kinds of failure meet in the handler below. A reported error sets `failure` to its
        // message and then throws; an exception from elsewhere leaves it unset and gets an empty
        // message there. Catching both keeps the depth count balanced.
        try {
            xqelt::QELTError* e = m_pXKSFile ? m_pXKSFile->parseXMLFile(&nested, target.c_str()) : nullptr;
            if (e) {
                const char* message = e->m_message ? e->m_message : "";
                if (e->m_severity == xqelt::kQELTSeverityError) {
                    std::printf("XKS Reader - Error - %s\n\n", message);
                    failure = message;
                    throw e;
                }
                // Lesser errors are printed and the file counts as read.
                if (e->m_severity == xqelt::kQELTSeverityNonFatal)
                    std::printf("XKS Reader - Non-Fatal Error - %s\n\n", message);
                else
                    std::printf("XKS Reader - Warning - %s\n\n", message);
            }
        } catch (...) {
            m_xksParsingError = true;
            if (!failure)
                failure = std::string();
        }
        // What the nested handler learned about its file holds for the whole document, so it is
        // copied before that handler goes out of scope. This happens after a failed read too.
        if (nested.HasVeldsparText())
            m_bHasVeldsparText = true;
        if (nested.HasArmature())
            m_bHasArmature = true;
        if (nested.HasDelayedSymbols())
            m_bHasDelayedSymbols = true;
    }
    // Reached after success and failure alike, as no exception leaves the block above.
    --gIncludeDepth;
    if (failure) {
        // The item holds what was read before the reader stopped: it is
        // kept as damaged, so that neither a save nor a publish takes that
        // for the stored item (one the read never reached is made for the
        // instances that use it).
        CLibraryItem* item = GetLibraryItemWithPath(path);
        CDocumentPage* page = item && item->IsLibraryDocumentPage() ? static_cast<CDocumentPage*>(item) : nullptr;
        // Nothing exists at the path because the read stopped before the symbol was made. An
        // unknown type becomes a movie clip, so that instances of it still have something to refer
        // to. An item of another kind at this path is left alone.
        if (!page && !item) {
            const int kind = ModelSymbolKind(symbolType);
            page = xksdoc::MakeSymbol(m_pModel, path, kind < 0 ? CDocumentPage::kMovieClip : kind, nullptr);
            if (page) {
                if (itemId && *itemId)
                    page->SetID(TLibraryItemID(CString::FromUtf8(itemId), true));
                m_LibraryItemMap[path] = page;
                AddParentToPathList(path);
            }
        }
        if (page) {
            // Points the page back at its stored file, so its content counts as still to be
            // loaded.
            page->SetToDelayLoadFromXKS(href);
            const std::string& why = *failure;
            // The message names the file once: a reason that already begins with the file name is
            // used as it is, any other gets the name in front, and an empty one becomes a general
            // sentence.
            page->MarkStoredContentUnread(CString::FromUtf8(
                why.empty() ? target + ": the reading stopped before its end"
                            : (why.rfind(target, 0) == 0 ? why : target + ": " + why)));
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Swatches

namespace {

// GetSwatchList is asked with the flag reversed: inside the colour list it gets false, otherwise
// true. Without a document the result is null, which the swatch events turn into a warning.
CColorList* SwatchList(CDocumentModel* doc, bool colorList)
{
    if (!doc)
        return nullptr;
    return doc->GetSwatchList(!colorList);
}

}  // namespace

wadr::QELTErrorPtr CKestoXKSHandler::startSolidSwatchItem(const wadr::CKSColor& colour, const wadr::CKSReal& alpha,
                                                          const wadr::CKSReal& hue, const wadr::CKSReal& saturation,
                                                          const wadr::CKSReal& brightness)
{
    CColorList* list = SwatchList(m_pModel, m_bInColorList);
    if (!list)
        return Warning();
    auto* def = new CColorDef;
    // The definition joins the list only when its values were accepted; until then it belongs to
    // this method and is deleted on failure.
    if (!def->ReadXKS(colour, alpha, hue, saturation, brightness)) {
        delete def;
        return Warning();
    }
    list->AddColor(def);
    return nullptr;
}

wadr::QELTErrorPtr CKestoXKSHandler::startLinearGradientSwatchItem(wadr::CWDSpreadMethod spread,
                                                                   wadr::CWDGradientInterpolationMethod method)
{
    CColorList* list = SwatchList(m_pModel, m_bInColorList);
    if (!list)
        return Warning();
    auto* def = new CColorDef;
    // The null in place of the focal value marks the gradient as linear; the radial event passes
    // its address to the same read.
    if (!def->ReadXKS(spread, method, nullptr)) {
        delete def;
        return Warning();
    }
    list->AddColor(def);
    return nullptr;
}

wadr::QELTErrorPtr CKestoXKSHandler::startRadialGradientSwatchItem(wadr::CWDSpreadMethod spread,
                                                                   wadr::CWDGradientInterpolationMethod method,
                                                                   const wadr::CKSReal& focal)
{
    CColorList* list = SwatchList(m_pModel, m_bInColorList);
    if (!list)
        return Warning();
    auto* def = new CColorDef;
    // Passing the focal value is the only difference from the linear form, and a value of 0 still
    // counts as given.
    if (!def->ReadXKS(spread, method, &focal)) {
        delete def;
        return Warning();
    }
    list->AddColor(def);
    return nullptr;
}

// ---------------------------------------------------------------------------
// Elements passed over whole

#define KESTO_XKS_DEFINE_SKIPPED(name, params, what, owner)                 \
    wadr::QELTErrorPtr CKestoXKSHandler::start##name params                 \
    {                                                                       \
        NoteSkipped(what);                                                  \
        m_objectStack.push_back(kSkipObject);                               \
        if (owner)                                                          \
            m_dataOwnerStack.push_back(kSkipOwner);                         \
        return nullptr;                                                     \
    }                                                                       \
    wadr::QELTErrorPtr CKestoXKSHandler::end##name()                        \
    {                                                                       \
        if (!m_objectStack.empty() && m_objectStack.back() == kSkipObject)  \
            m_objectStack.pop_back();                                       \
        if (owner && !m_dataOwnerStack.empty())                             \
            m_dataOwnerStack.pop_back();                                    \
        return nullptr;                                                     \
    }
// Expands to a start and end event for each listed element. The start pushes a marker on the
// object stack, by which events inside, such as endActionscript, see that the element is passed
// over. The `owner` flag adds a marker on the owner stack, and both halves use the same flag so
// the stacks stay balanced. The item list below works alike, with the owner marker alone.
KESTO_XKS_SKIPPED_ELEMENTS(KESTO_XKS_DEFINE_SKIPPED)
#undef KESTO_XKS_DEFINE_SKIPPED

#define KESTO_XKS_DEFINE_SKIPPED_ITEM(name, params, what) \
    wadr::QELTErrorPtr CKestoXKSHandler::start##name params \
    {                                                     \
        NoteSkipped(what);                                \
        m_dataOwnerStack.push_back(kSkipOwner);           \
        return nullptr;                                   \
    }                                                     \
    wadr::QELTErrorPtr CKestoXKSHandler::end##name()      \
    {                                                     \
        if (!m_dataOwnerStack.empty())                    \
            m_dataOwnerStack.pop_back();                  \
        return nullptr;                                   \
    }
KESTO_XKS_SKIPPED_ITEMS(KESTO_XKS_DEFINE_SKIPPED_ITEM)
#undef KESTO_XKS_DEFINE_SKIPPED_ITEM
