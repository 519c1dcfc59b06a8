/*
 * Reads panel layouts from XML text into a ContainerState and writes such a state back as XML.
 * Loading walks down from the panelset root through panelframe and panelcontainer to panel, and
 * turns a container with at least one usable panel into one record. Saving goes the other way over
 * the flat record list and opens a new panelframe element whenever containerIndex changes. That
 * index comes from a process-wide counter that moves on by one for each frame read. Both
 * directions hold an XmlLibrarySession while they work with Xerces, and both count on the same
 * conventions for missing attributes, keywords and truncated integers.
 */
#include "ui/pellow/PanelXMLSerializer.h"

#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufFormatTarget.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLException.hpp>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "Utility/ReplaceFile.h"
#include "platform/pellow/Pellow.h"
#include "revozodod/Errors.h"
#include "revozodod/UTF.h"
#include "ui/pellow/PanelFactory.h"
#include "ui/pellow/PanelManager.h"
#include "ui/pellow/WorkspacePaths.h"
#include "ui/pellow/XercesParser.h"

namespace pellowhost {

using namespace xercesc;

namespace {

// Frame numbers of every layout read in this process.
std::int32_t uniqueDockID = 0;

constexpr XMLCh kSystemId[] = u"XML_Panel";

// Anchors of a frame keyword: kept until the frame's size is known.
enum Anchor { kAnchorNone = 0, kAnchorFar = 1, kAnchorCenter = 2 };

// Lets layouts be read and written while no PanelManager exists: the lookups then go to a
// default-built factory that lives as long as the process.
const PanelFactory& Factory()
{
    static const PanelFactory fallback;
    if (PanelManager* manager = PanelManager::PeekInstance())
        return manager->GetFactory();
    return fallback;
}

// Null means the attribute is absent, while an empty string means it is present but empty. Callers
// rely on this to keep a field's earlier value when nothing was given.
const XMLCh* Attr(const DOMElement* element, const char16_t* name)
{
    const XMLCh* value = element->getAttribute(name);
    // getAttribute gives "" for a missing attribute; ask for the node to
    // tell an empty value from none.
    if (value && *value)
        return value;
    return element->getAttributeNode(name) ? value : nullptr;
}

// Exact, case-sensitive comparison. Null matches nothing, so an absent attribute can be passed
// straight in and simply fails every keyword test.
bool Is(const XMLCh* value, std::u16string_view text)
{
    return value && std::u16string_view(value) == text;
}

bool IsWhite(char16_t c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

// Leading white space and sign, then digits up to the first other
// character; no digits give 0; beyond 32 bits saturates.
std::int32_t ToInt(std::u16string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && IsWhite(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    long long value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i] - u'0');
        // The cap is one above INT_MAX so that "-2147483648" survives the negation below; the
        // positive path trims it to INT_MAX. Capping after every digit also keeps value far from
        // overflowing long long, however many digits follow.
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        return static_cast<std::int32_t>(-value);
    return static_cast<std::int32_t>(std::min<long long>(value, INT_MAX));
}

std::int32_t ToInt(const XMLCh* value)
{
    return value ? ToInt(std::u16string_view(value)) : 0;
}

// Up to four space-separated integers; missing ones are not given.
int Tokens(const XMLCh* value, std::int32_t out[4])
{
    // The value must not be null, since a string view cannot be built from a null pointer; callers
    // test the attribute first.
    std::u16string_view text(value);
    int count = 0;
    std::size_t i = 0;
    while (count < 4 && i < text.size()) {
        while (i < text.size() && text[i] == u' ')
            ++i;
        if (i == text.size())
            break;
        // The space is the one separator here. A tab stays inside its token and ends the number
        // there, so "10\t20" is a single token that reads as 10.
        std::size_t end = text.find(u' ', i);
        if (end == std::u16string_view::npos)
            end = text.size();
        out[count++] = ToInt(text.substr(i, end - i));
        i = end;
    }
    // Entries of out from count onwards were not written, so callers must not read beyond the
    // returned count.
    return count;
}

// Left top right bottom into a rectangle, each part from the parts as they
// stand after the earlier tokens.
void ReadLTRB(const XMLCh* value, FloatRect& rect)
{
    // The text holds edges, the rectangle holds sizes: "100 50 400 350" gives x 100, y 50, width
    // 300, height 300. With "100 50" alone the width and height keep what they had.
    std::int32_t t[4];
    const int count = Tokens(value, t);
    if (count > 0)
        rect.x = static_cast<float>(t[0]);
    if (count > 1)
        rect.y = static_cast<float>(t[1]);
    if (count > 2)
        rect.width = static_cast<float>(t[2]) - rect.x;
    if (count > 3)
        rect.height = static_cast<float>(t[3]) - rect.y;
}

FloatRect MainWindowBounds()
{
    PELLOWRect bounds;
    PELLOWWidgetRef container = nullptr;
    // An existing manager has the last word, even when its target is null; the platform is asked
    // for its container just when there is no manager.
    if (PanelManager* manager = PanelManager::PeekInstance())
        container = manager->GetAppTarget();
    else if (PELLOWGetApplicationContainer(&container) != kPellowOK)
        container = nullptr;
    if (container)
        PELLOWWidgetGetBounds(container, &bounds);
    return {bounds.x, bounds.y, bounds.width, bounds.height};
}

bool IsElement(const DOMNode* node, std::u16string_view name)
{
    return node->getNodeType() == DOMNode::ELEMENT_NODE && std::u16string_view(node->getNodeName()) == name;
}

// The element as text in UTF-8, or false.
bool SerializeElement(const DOMElement* element, std::string& out)
{
    DOMImplementation* implementation = DOMImplementationRegistry::getDOMImplementation(u"Core");
    if (!implementation)
        return false;
    DOMLSSerializer* serializer = implementation->createLSSerializer();
    DOMLSOutput* output = implementation->createLSOutput();
    bool ok = false;
    // Exceptions are caught here so that the serializer and the output, which belong to this
    // function, still reach their release calls.
    try {
        DOMConfiguration* config = serializer->getDomConfig();
        if (config->canSetParameter(XMLUni::fgDOMWRTFormatPrettyPrint, true))
            config->setParameter(XMLUni::fgDOMWRTFormatPrettyPrint, true);
        // The number is a starting capacity; the target grows as the serializer writes.
        MemBufFormatTarget target(1023);
        output->setByteStream(&target);
        output->setEncoding(u"UTF-8");
        ok = serializer->write(element, output);
        // The bytes belong to target, which goes away at the end of this block, so they are copied
        // out here.
        if (ok)
            out.assign(reinterpret_cast<const char*>(target.getRawBuffer()), target.getLen());
    } catch (...) {
        ok = false;
    }
    output->release();
    serializer->release();
    return ok;
}

// The file's bytes, at most one beyond the parser's cap; false when it
// cannot be opened or read.
bool ReadWholeFile(const std::u16string& path, std::string& out)
{
    std::ifstream in(revozodod::utility::UTF16to8(path), std::ios::binary);
    if (!in)
        return false;
    // Room for one byte more than the cap lets LoadFromXMLText see that a file is too long and
    // reject it, rather than parse a cut-off beginning.
    out.resize(kMaxXmlBytes + 1);
    in.read(out.data(), static_cast<std::streamsize>(out.size()));
    // Reaching the end of a file shorter than the buffer sets the eof and fail bits but not bad,
    // so a short read counts as success and gcount gives the true length.
    if (in.bad())
        return false;
    out.resize(static_cast<std::size_t>(in.gcount()));
    return true;
}

} // namespace

// Gives the containerIndex that the next panelframe read will receive, without using it up.
std::int32_t PeekNextLayoutFrameIndex()
{
    return uniqueDockID;
}

std::unique_ptr<ContainerState> PanelXMLSerializer::LoadFromXMLfile(const std::u16string& path,
                                                                    std::uint32_t options)
{
    std::string text;
    if (!ReadWholeFile(path, text))
        return nullptr;
    return LoadFromXMLText(text, options);
}

// Returns null when the text is over the cap, the library is not ready, the parse fails or the
// root is not panelset. A panelset with no usable children gives an empty state, not null.
std::unique_ptr<ContainerState> PanelXMLSerializer::LoadFromXMLText(const std::string& text, std::uint32_t options)
{
    if (text.size() > kMaxXmlBytes)
        return nullptr;
    // Declared before the source and the parser so that it is destroyed after them; both need the
    // library to be up, including in their destructors.
    XmlLibrarySession session;
    if (!session.IsReady())
        return nullptr;
    // The last argument leaves ownership of the bytes with text, which must therefore outlive the
    // source and the parse.
    MemBufInputSource source(reinterpret_cast<const XMLByte*>(text.data()), text.size(), kSystemId, false);
    XercesParser parser(&source, XercesDOMParser::Val_Never);
    if (!parser.ParseBuffer() || !parser.GetDocument())
        return nullptr;
    const DOMElement* root = parser.GetDocument()->getDocumentElement();
    if (!root || !IsElement(root, u"panelset"))
        return nullptr;
    auto state = std::make_unique<ContainerState>();
    for (const DOMNode* child = root->getFirstChild(); child; child = child->getNextSibling()) {
        if (IsElement(child, u"panelframe")) {
            // A frame skipped for lack of this option does not advance the frame counter, because
            // the counter moves inside ParsePanelFrameNode.
            if (options & kLayoutReadFrames)
                ParsePanelFrameNode(static_cast<const DOMElement*>(child), *state);
        } else if (IsElement(child, u"application")) {
            if (options & kLayoutReadApplication)
                ParseApplicationAttrs(static_cast<const DOMElement*>(child), *state);
        }
    }
    return state;
}

void PanelXMLSerializer::ParseApplicationAttrs(const DOMElement* element, ContainerState& state)
{
    // An element without attributes leaves appRect and appMaximized as the state had them.
    if (element->getAttributes()->getLength() == 0)
        return;
    // Starts from the present window bounds, so a rect with fewer than four numbers changes just
    // the leading parts: "40 60" moves the window and keeps its size.
    FloatRect rect = MainWindowBounds();
    if (const XMLCh* value = Attr(element, u"rect")) {
        std::int32_t t[4];
        const int count = Tokens(value, t);
        // These numbers are x, y, width and height, the order SaveToXMLText writes here, not the
        // left, top, right and bottom that frames and maxRect use.
        float* parts[4] = {&rect.x, &rect.y, &rect.width, &rect.height};
        for (int i = 0; i < count; ++i)
            *parts[i] = static_cast<float>(t[i]);
    }
    state.appRect = rect;
    state.appMaximized = Is(Attr(element, u"maximize"), u"true");
}

namespace {

// Hands frame-level values from a frame's first record to its later ones, so that containers after
// the first do not parse the frame's attributes again.
void CopyFrameValues(const ContainerStateInfo& from, ContainerStateInfo& to)
{
    to.containerIndex = from.containerIndex;
    to.rect = from.rect;
    to.collapse = from.collapse;
    to.collapsedToIcons = from.collapsedToIcons;
    to.dockBarId = from.dockBarId;
    to.floating = from.floating;
    to.iconicLength = from.iconicLength;
}

// "right"/"bottom" put the frame's far edge on the screen's far edge and
// "center" centres it, once the frame's size is known.
void ApplyAnchors(ContainerStateInfo& record, const int anchors[2])
{
    // With no anchors the position read earlier stands, and the screen need not be queried.
    if (anchors[0] == kAnchorNone && anchors[1] == kAnchorNone)
        return;
    const FloatRect screen = GetScreenRect(1);
    // A 300 wide frame on a screen that starts at 0 and is 1920 wide lands at 1620 for the far
    // edge and at 810 for the centre. A negative width counts as 0, so it cannot push the frame
    // past the edge.
    if (anchors[0] == kAnchorFar)
        record.rect.x = screen.x + screen.width - std::max(record.rect.width, 0.0f);
    else if (anchors[0] == kAnchorCenter)
        record.rect.x = screen.x + (screen.width - std::max(record.rect.width, 0.0f)) / 2;
    if (anchors[1] == kAnchorFar)
        record.rect.y = screen.y + screen.height - std::max(record.rect.height, 0.0f);
    else if (anchors[1] == kAnchorCenter)
        record.rect.y = screen.y + (screen.height - std::max(record.rect.height, 0.0f)) / 2;
}

// Reads one coordinate of a frame's position: a number, or the screen's near
// edge, far edge or centre along that axis (the last two anchor the frame).
void ReadFramePosition(const XMLCh* value, std::u16string_view nearEdge, std::u16string_view farEdge,
                       float screenStart, float screenExtent, float& coordinate, int& anchor)
{
    anchor = kAnchorNone;
    if (Is(value, nearEdge)) {
        coordinate = screenStart;
    } else if (Is(value, farEdge)) {
        // A provisional value, replaced by ApplyAnchors; until then it also keeps the coordinate
        // from looking unset to ParsePanelContainerNode.
        coordinate = screenStart + screenExtent;
        anchor = kAnchorFar;
    } else if (Is(value, u"center")) {
        // The coordinate stays as it was, since the centred position depends on a size that is not
        // settled yet.
        anchor = kAnchorCenter;
    } else {
        // Text that is neither a keyword nor a number ends up as 0.
        coordinate = static_cast<float>(ToInt(value));
    }
}

} // namespace

void PanelXMLSerializer::ParsePanelFrameNode(const DOMElement* frame, ContainerState& state)
{
    std::unique_ptr<ContainerStateInfo> firstValues;  // the frame's first record as read
    // Kept outside the loop because the frame's attributes are read just once, with the first
    // container, while the anchors apply to every accepted record of the frame.
    int anchors[2] = {kAnchorNone, kAnchorNone};
    // Counts accepted containers, so indexInPane runs 0, 1, 2 without gaps even when a container
    // between them is dropped.
    std::int32_t accepted = 0;
    for (const DOMNode* child = frame->getFirstChild(); child; child = child->getNextSibling()) {
        if (!IsElement(child, u"panelcontainer"))
            continue;
        auto record = std::make_unique<ContainerStateInfo>();
        const bool first = !firstValues;
        if (first) {
            ParsePanelFrameAttrs(frame, *record, anchors);
            record->containerIndex = uniqueDockID;
        } else {
            CopyFrameValues(*firstValues, *record);
        }
        // This must come before ApplyAnchors: it replaces missing or too small frame sizes, and
        // the anchored position is computed from the resulting size.
        const bool ok = ParsePanelContainerNode(static_cast<const DOMElement*>(child), *record);
        if (ok)
            ApplyAnchors(*record, anchors);
        // Taken even when the first container is rejected, so later containers still get the
        // frame's values. When it was accepted, they inherit the rectangle with its sizes filled
        // in and its anchors applied.
        if (first) {
            firstValues = std::make_unique<ContainerStateInfo>();
            CopyFrameValues(*record, *firstValues);
        }
        if (ok) {
            record->indexInPane = accepted++;
            state.records.push_back(std::move(record));
        }
    }
    // Moves on once per frame element, even one that yields no record, so records from different
    // frames do not share a containerIndex until the counter wraps.
    ++uniqueDockID;
}

void PanelXMLSerializer::ParsePanelFrameAttrs(const DOMElement* frame, ContainerStateInfo& record, int anchors[2])
{
    if (frame->getAttributes()->getLength() == 0)
        return;
    const FloatRect screen = GetScreenRect(1);
    // The rect goes first and the single attributes below override its parts. With rect "10 20 310
    // 220" and x "50" the frame starts at 50 and stays 300 wide, since the width was already
    // worked out.
    if (const XMLCh* value = Attr(frame, u"rect"))
        ReadLTRB(value, record.rect);
    if (const XMLCh* value = Attr(frame, u"x"))
        ReadFramePosition(value, u"left", u"right", screen.x, screen.width, record.rect.x, anchors[0]);
    if (const XMLCh* value = Attr(frame, u"y"))
        ReadFramePosition(value, u"top", u"bottom", screen.y, screen.height, record.rect.y, anchors[1]);
    if (const XMLCh* value = Attr(frame, u"width"))
        record.rect.width = static_cast<float>(ToInt(value));
    if (const XMLCh* value = Attr(frame, u"height"))
        record.rect.height = static_cast<float>(ToInt(value));
    if (const XMLCh* value = Attr(frame, u"dock")) {
        record.floating = false;
        if (Is(value, u"top")) {
            record.dockBarId = kDockBarTop;
        } else if (Is(value, u"left")) {
            record.dockBarId = kDockBarLeft;
        } else if (Is(value, u"right")) {
            record.dockBarId = kDockBarRight;
        } else if (Is(value, u"bottom")) {
            record.dockBarId = kDockBarBottom;
        } else {
            // Reached for any other word, including the "floating" that SetFrameAttributes writes.
            // A frame with no dock attribute also floats, but gets kDockBarFloating as its id.
            record.dockBarId = 0;
            record.floating = true;
        }
    } else {
        record.dockBarId = kDockBarFloating;
        record.floating = true;
    }
    record.collapse = Is(Attr(frame, u"collapse"), u"true");
    record.stacked = Is(Attr(frame, u"floatilla"), u"true");
    const XMLCh* mode = Attr(frame, u"mode");
    // 1 stands for icon mode and 2 for collapsed, the same codes SetFrameAttributes turns back
    // into words; a missing or unknown mode gives 0.
    record.collapsedToIcons = Is(mode, u"icon") ? 1 : Is(mode, u"collapsed") ? 2 : 0;
    record.kind = Is(Attr(frame, u"content"), u"controlbars") ? 1 : 0;
    record.iconicLength = ToInt(Attr(frame, u"iconmodewidth"));
}

// Fills the record from the container and its panels, then settles every size still marked -1. It
// returns false when no panel was usable, and the caller then discards the record.
bool PanelXMLSerializer::ParsePanelContainerNode(const DOMElement* container, ContainerStateInfo& record)
{
    // The container goes first, so a height on one of its panels overrides the container's own.
    ParsePanelContainerAttrs(container, record);
    for (const DOMNode* child = container->getFirstChild(); child; child = child->getNextSibling())
        if (IsElement(child, u"panel"))
            ParsePanelNode(static_cast<const DOMElement*>(child), record);
    if (record.panelIds.empty())
        return false;
    // -1 means that no active panel was named, so the first accepted panel is selected. The
    // selection has to be settled here because the default sizes below are those of the selected
    // panel.
    if (record.selectedId == -1)
        record.selectedId = record.panelIds.front();
    const PELLOWSize initial = Factory().GetInitialSize(record.selectedId);
    float reference = initial.width;
    // A container without a width takes over the frame's width if the frame has a position, a
    // height and a positive width; otherwise it uses the panel's initial width. The width chosen
    // here also becomes the minimum for the frame, so a narrow frame that supplied it is not
    // widened.
    if (record.width == -1) {
        record.width = record.rect.x != -1 && record.rect.height != -1 && record.rect.width > 0 ? record.rect.width
                                                                                               : initial.width;
        reference = record.width;
    }
    if (record.height == -1)
        record.height = initial.height;
    // A frame with no x goes to 0 and keeps any width it was given, without the minimum check.
    if (record.rect.x == -1) {
        if (record.rect.width == -1)
            record.rect.width = record.width;
        record.rect.x = 0;
    } else if (record.rect.width == -1 || record.rect.width < reference) {
        // Suppose the initial width is 200 and the panel asks for 250. A frame width of 180 is
        // below 200 and becomes 250, while a frame width of 220 stays 220.
        record.rect.width = record.width;
    }
    if (record.rect.y == -1) {
        if (record.rect.height == -1)
            record.rect.height = record.height;
        record.rect.y = 0;
    } else if (record.rect.height == -1 || record.rect.height < initial.height) {
        // The test uses the panel's initial height, not the record's. With an initial height of
        // 100 and a record height of 400, a frame height of 150 stays and one of 80 becomes 400.
        record.rect.height = record.height;
    }
    return true;
}

void PanelXMLSerializer::ParsePanelContainerAttrs(const DOMElement* container, ContainerStateInfo& record)
{
    // Defaults lean towards a usable panel: nothing but the exact word "false" minimizes the
    // container here or hides it below.
    record.minimized = Is(Attr(container, u"expanded"), u"false");
    if (const XMLCh* value = Attr(container, u"height"))
        record.height = static_cast<float>(ToInt(value));
    if (const XMLCh* value = Attr(container, u"unconstrainedwidth"))
        record.unconstrainedWidth = ToInt(value);
    if (const XMLCh* value = Attr(container, u"unconstrainedheight"))
        record.unconstrainedHeight = ToInt(value);
    if (const XMLCh* value = Attr(container, u"activepanel"))
        record.selectedId = ToInt(value);
    record.visible = !Is(Attr(container, u"visible"), u"false");
    // Needs record.floating, so the frame's values must already be in the record; a docked
    // container ignores the attribute.
    record.maximize = Is(Attr(container, u"maximize"), u"true") && record.floating;
    if (const XMLCh* value = Attr(container, u"maxRect"))
        ReadLTRB(value, record.maxRect);
}

// Adds one panel to the container's record. The record has a single width, height and pair of
// unconstrained sizes, so where several panels give them the last one wins.
void PanelXMLSerializer::ParsePanelNode(const DOMElement* panel, ContainerStateInfo& record)
{
    const XMLCh* idText = Attr(panel, u"id");
    if (panel->getAttributes()->getLength() == 0 || !idText)
        return;
    std::int32_t id = ToInt(idText);
    // 0 is what ToInt gives for text without leading digits, so such text is looked up as a panel
    // name. "12abc" reads as 12 and is not looked up.
    if (id == 0) {
        record.panelNameText = idText;
        id = Factory().GetPanelIdFromNoLocName(record.panelNameText);
    }
    // No panel goes by -1, so the element is skipped along with its sizes and its saved state.
    if (id == -1)
        return;
    record.panelIds.push_back(id);
    if (!Is(Attr(panel, u"visibleTab"), u"false"))
        record.visibleIds.push_back(id);
    if (const XMLCh* value = Attr(panel, u"width"))
        record.width = static_cast<float>(ToInt(value));
    if (const XMLCh* value = Attr(panel, u"height"))
        record.height = static_cast<float>(ToInt(value));
    if (const XMLCh* value = Attr(panel, u"unconstrainedwidth"))
        record.unconstrainedWidth = ToInt(value);
    if (const XMLCh* value = Attr(panel, u"unconstrainedheight")) {
        const auto screenHeight = static_cast<std::int32_t>(GetScreenRect(1).height);
        const std::int32_t height = ToInt(value);
        // On a screen 1080 high, 2000 becomes 1033, while 1080 itself is not above the limit and
        // stays.
        record.unconstrainedHeight = height > screenHeight ? screenHeight - 47 : height;
    }
    if (const XMLCh* value = Attr(panel, u"extID"))
        record.extensionId = value;
    for (const DOMNode* child = panel->getFirstChild(); child; child = child->getNextSibling()) {
        if (child->getNodeType() != DOMNode::ELEMENT_NODE)
            continue;
        // Just the first child element can hold saved state; the break at the end of this loop
        // body leaves any later ones unread. The element is turned back into text because the
        // property list reader works on text.
        std::string text;
        if (SerializeElement(static_cast<const DOMElement*>(child), text)) {
            auto stateRecord = std::make_unique<PanelSpecificStateInfo>(id);
            try {
                revozodod::proplist::ReadPropList(text, stateRecord->GetPropList());
                // Stored after the read has succeeded, so a list that throws halfway leaves no
                // partly filled record behind.
                record.stateRecords.push_back(std::move(stateRecord));
            } catch (const revozodod::Exception&) {
                // an unreadable saved state is dropped; the panel stays
            }
        }
        break;
    }
}

// ---- writing

namespace {

// A float as the decimal integer of its truncation.
std::u16string Num(double value)
{
    // NaN becomes 0 and the clamp runs before the cast, because converting an out-of-range double
    // to an integer is undefined. -3.7 gives "-3", and every result fits the range ToInt reads
    // back.
    double truncated = std::isnan(value) ? 0.0 : std::trunc(value);
    truncated = std::clamp(truncated, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX));
    return revozodod::utility::UTF8to16(std::to_string(static_cast<long long>(truncated)));
}

// Joins the numbers with single spaces, the form Tokens splits.
std::u16string Four(double a, double b, double c, double d)
{
    return Num(a) + u" " + Num(b) + u" " + Num(c) + u" " + Num(d);
}

const char16_t* Flag(bool value)
{
    return value ? u"true" : u"false";
}

bool NearZero(double difference)
{
    // Truncating first makes the tolerance just under 5 units: 4.9 counts as near and 5.0 does
    // not. NaN counts as near.
    const double t = std::isnan(difference) ? 0.0 : std::trunc(difference);
    return t >= -4 && t <= 4;
}

bool Overlaps(const FloatRect& a, const FloatRect& b)
{
    // Edges are inclusive, so rectangles that merely touch count as overlapping. A frame ending at
    // 1920 overlaps a screen that starts at 1920 if their vertical ranges meet.
    return a.x <= b.x + b.width && b.x <= a.x + a.width && a.y <= b.y + b.height && b.y <= a.y + a.height;
}

// Describes a whole panelframe from one record, the first of its run in the list; the frame values
// of the records that follow it are not written.
void SetFrameAttributes(DOMElement* frame, const ContainerStateInfo& record)
{
    const char16_t* dock = record.dockBarId == kDockBarTop      ? u"top"
                           : record.dockBarId == kDockBarLeft   ? u"left"
                           : record.dockBarId == kDockBarRight  ? u"right"
                           : record.dockBarId == kDockBarBottom ? u"bottom"
                                                                : u"floating";
    frame->setAttribute(u"dock", dock);
    const FloatRect& r = record.rect;
    std::u16string x = Num(r.x);
    std::u16string y = Num(r.y);
    const bool side = record.dockBarId == kDockBarTop || record.dockBarId == kDockBarLeft ||
                      record.dockBarId == kDockBarRight || record.dockBarId == kDockBarBottom;
    // Keywords are for frames not docked to a side; docked ones keep plain numbers.
    if (!side) {
        const FloatRect s = GetSpecificScreen(1);
        bool keyword = false;
        // The near edge is tested first, so a frame as wide as the screen is written as "left".
        // Loading a keyword puts the frame exactly on the edge, which removes the few units of
        // slack allowed here.
        if (NearZero(double(r.x) - s.x)) {
            x = u"left", keyword = true;
        } else if (NearZero((double(r.x) + r.width) - (double(s.x) + s.width))) {
            x = u"right", keyword = true;
        }
        if (NearZero(double(r.y) - s.y)) {
            y = u"top", keyword = true;
        } else if (NearZero((double(r.y) + r.height) - (double(s.y) + s.height))) {
            y = u"bottom", keyword = true;
        }
        if (keyword) {
            // Screens are numbered from 1, so the search starts at 2 and stops at the first other
            // screen the frame overlaps or touches. The monitor attribute is written when there is
            // none.
            bool onOtherScreen = false;
            for (int i = 2, n = GetNumberOfScreens(); i <= n && !onOtherScreen; ++i)
                onOtherScreen = Overlaps(GetScreenRect(i), r);
            if (!onOtherScreen)
                frame->setAttribute(u"monitor", u"1");
        }
    }
    // A control bar frame ends here: its position, size and modes are left out of the file.
    if (record.kind == 1) {
        frame->setAttribute(u"content", u"controlbars");
        return;
    }
    frame->setAttribute(u"x", x.c_str());
    frame->setAttribute(u"y", y.c_str());
    frame->setAttribute(u"width", Num(r.width).c_str());
    frame->setAttribute(u"height", Num(r.height).c_str());
    if (record.collapse)
        frame->setAttribute(u"collapse", u"true");
    if (record.stacked)
        frame->setAttribute(u"floatilla", u"true");
    if (record.collapsedToIcons == 2)
        frame->setAttribute(u"mode", u"collapsed");
    else if (record.collapsedToIcons == 1)
        frame->setAttribute(u"mode", u"icon");
    if (record.iconicLength != 0)
        frame->setAttribute(u"iconmodewidth", Num(record.iconicLength).c_str());
}

// The panel's saved state as an element of the document, null when it
// holds nothing; false when it cannot be written as XML.
bool SavedStateElement(DOMDocument* document, const PanelSpecificStateInfo& info, DOMNode*& out)
{
    out = nullptr;
    std::string text;
    try {
        text = revozodod::proplist::WritePropList(info.GetPropList());
    } catch (const revozodod::Exception&) {
        // The caller treats this as failure of the whole save rather than dropping one panel's
        // state.
        return false;
    }
    MemBufInputSource source(reinterpret_cast<const XMLByte*>(text.data()), text.size(), kSystemId, false);
    XercesParser parser(&source, XercesDOMParser::Val_Never);
    if (!parser.ParseBuffer() || !parser.GetDocument() || !parser.GetDocument()->getDocumentElement())
        return false;
    DOMElement* root = parser.GetDocument()->getDocumentElement();
    // The list's document wraps its dictionary; the dictionary is embedded.
    if (std::u16string_view(root->getNodeName()) == std::u16string_view(u"plist"))
        for (DOMNode* child = root->getFirstChild(); child; child = child->getNextSibling())
            if (child->getNodeType() == DOMNode::ELEMENT_NODE) {
                root = static_cast<DOMElement*>(child);
                break;
            }
    // An empty dictionary is a success with out left null, so the caller appends nothing.
    bool hasChildElement = false;
    for (DOMNode* child = root->getFirstChild(); child && !hasChildElement; child = child->getNextSibling())
        hasChildElement = child->getNodeType() == DOMNode::ELEMENT_NODE;
    if (hasChildElement)
        out = document->importNode(root, true);
    return true;
}

} // namespace

// Builds the full document in memory and serializes it at the end. On failure it returns false and
// out keeps its former content.
bool PanelXMLSerializer::SaveToXMLText(const ContainerState& state, std::string& out)
{
    XmlLibrarySession session;
    if (!session.IsReady())
        return false;
    bool ok = true;
    // Declared outside the try block so that the release at the end is reached after an exception
    // too.
    DOMDocument* document = nullptr;
    try {
        DOMImplementation* implementation = DOMImplementationRegistry::getDOMImplementation(u"Core");
        document = implementation->createDocument(nullptr, u"panelset", nullptr);
        DOMElement* root = document->getDocumentElement();

        DOMElement* application = document->createElement(u"application");
        PELLOWWidgetRef container = nullptr;
        if (PanelManager* manager = PanelManager::PeekInstance())
            container = manager->GetAppTarget();
        PELLOWRect bounds;
        bool zoomed = false;
        if (container) {
            PELLOWWidgetGetBounds(container, &bounds);
            PELLOWApplicationContainerGetZoomed(container, &zoomed);
        }
        application->setAttribute(u"rect", Four(bounds.x, bounds.y, bounds.width, bounds.height).c_str());
        application->setAttribute(u"maximize", Flag(zoomed));
        root->appendChild(application);

        DOMElement* frame = nullptr;
        std::int32_t frameIndex = 0;
        const PanelFactory& factory = Factory();
        for (const auto& recordPtr : state.records) {
            if (!recordPtr)
                continue;
            const ContainerStateInfo& record = *recordPtr;
            // Compares with the previous record's index, so the records of one frame must be
            // adjacent: indexes 3, 3, 4, 3 give three frames. The null test covers the first
            // record, whose index may equal the initial 0.
            if (!frame || record.containerIndex != frameIndex) {
                frame = document->createElement(u"panelframe");
                SetFrameAttributes(frame, record);
                root->appendChild(frame);
                frameIndex = record.containerIndex;
            }
            DOMElement* container = document->createElement(u"panelcontainer");
            container->setAttribute(u"visible", Flag(record.visible));
            container->setAttribute(u"expanded", Flag(!record.minimized));
            container->setAttribute(u"height", Num(record.height).c_str());
            // Left out when the first panel is the selected one, because loading falls back to
            // that panel anyway.
            if (!record.panelIds.empty() && record.selectedId != record.panelIds.front())
                container->setAttribute(u"activepanel", Num(record.selectedId).c_str());
            if (record.maximize)
                container->setAttribute(u"maximize", u"true");
            const FloatRect& m = record.maxRect;
            // Written as edges to suit ReadLTRB: x 10, y 20, width 300, height 200 becomes "10 20
            // 310 220". A rectangle below 1 in both directions is treated as not set.
            if (m.height >= 1 || m.width >= 1)
                container->setAttribute(u"maxRect", Four(m.x, m.y, double(m.x) + m.width, double(m.y) + m.height).c_str());
            frame->appendChild(container);
            for (std::int32_t id : record.panelIds) {
                DOMElement* panel = document->createElement(u"panel");
                // A name that does not read back as the id (none, or the
                // factory's "unknown") is written as the number.
                const std::u16string name = factory.GetPanelNoLocName(id);
                const bool named = !name.empty() && factory.GetPanelIdFromNoLocName(name) == id;
                // The string from Num is a temporary that lives until the end of this statement,
                // so its pointer is valid for the call but must not be kept.
                panel->setAttribute(u"id", named ? name.c_str() : Num(id).c_str());
                if (!record.IsPanelIDVisible(id))
                    panel->setAttribute(u"visibleTab", u"false");
                // The sizes belong to the record, so every panel of the container gets the same
                // ones, and it does not matter which of them loading reads last.
                panel->setAttribute(u"width", Num(record.width).c_str());
                panel->setAttribute(u"height", Num(record.height).c_str());
                panel->setAttribute(u"unconstrainedwidth", Num(record.unconstrainedWidth).c_str());
                panel->setAttribute(u"unconstrainedheight", Num(record.unconstrainedHeight).c_str());
                if (const PanelSpecificStateInfo* info = record.FindStateRecord(id)) {
                    DOMNode* saved = nullptr;
                    if (!SavedStateElement(document, *info, saved)) {
                        ok = false;
                        // Leaves the panel loop, and the check after it ends the record loop. The
                        // unattached panel element still belongs to the document and goes when
                        // that is released.
                        break;
                    }
                    if (saved)
                        panel->appendChild(saved);
                }
                container->appendChild(panel);
            }
            if (!ok)
                break;
        }

        if (ok) {
            DOMLSSerializer* serializer = implementation->createLSSerializer();
            DOMLSOutput* output = implementation->createLSOutput();
            DOMConfiguration* config = serializer->getDomConfig();
            if (config->canSetParameter(XMLUni::fgDOMWRTFormatPrettyPrint, true))
                config->setParameter(XMLUni::fgDOMWRTFormatPrettyPrint, true);
            MemBufFormatTarget target;
            output->setByteStream(&target);
            output->setEncoding(u"UTF-8");
            ok = serializer->write(document, output);
            if (ok)
                out.assign(reinterpret_cast<const char*>(target.getRawBuffer()), target.getLen());
            output->release();
            serializer->release();
        }
    } catch (...) {
        ok = false;
    }
    // Releasing the document also frees the elements created from it, attached or not.
    if (document)
        document->release();
    return ok;
}

bool PanelXMLSerializer::SaveToXMLfile(const ContainerState& state, const std::u16string& path)
{
    // The text is complete before the file is touched, so a state that cannot be written leaves an
    // existing layout file as it was.
    std::string text;
    if (!SaveToXMLText(state, text))
        return false;
    return ReplaceFileContents(revozodod::utility::UTF16to8(path), text);
}

} // namespace pellowhost
