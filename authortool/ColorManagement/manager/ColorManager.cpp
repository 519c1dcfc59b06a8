/*
 * Holds the application's current fill and stroke, their none flags and the full stroke line
 * record in one shared object, and announces changes to them through broadcasters. Views read that
 * same state through a source installed during static initialisation, so the setters store a value
 * before they broadcast it. The fromSelection argument travels in the messages and tells a value
 * picked up from the selection from one that was set. Values come from the preferences at
 * start-up, from the setters, or from the selected shape when documents or media change. Edits
 * that set both colours run inside one undoable step.
 */
#include "ColorManagement/manager/ColorManager.h"

#include <cstring>

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocSwatches.h"
#include "SketchView/SketchView.h"
#include "ColorManagement/ColorList.h"
#include "ColorManagement/manager/ColorManagerTools.h"
#include "Geometry/ShapeMerge.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "Library/LibraryItem.h"
#include "ObjectStore/MediaDocument.h"
#include "ObjectStore/MediaElem.h"
#include "Preferences/KSPreferences.h"
#include "mivrel/Exceptions.h"

// Defined ahead of the paint state source below: initialisation within a source file runs top to
// bottom, so the object exists before that source can be asked for its members.
CColorManager theColorManager;

namespace {

// The tools the tool framework installed, or null.
ColorManagerTools* s_tools = nullptr;

// The stage views read the current colours when they apply a change.
[[maybe_unused]] const bool kPaintStateInstalled = [] {
    // The colours and the line are handed out as pointers to the live members, but the flags are
    // copies, so a kept PaintState goes stale as soon as a flag changes.
    CSketchView::SetPaintStateSource([] {
        CSketchView::PaintState state;
        state.fill = &theColorManager.m_fillColor;
        state.stroke = &theColorManager.m_strokeColor;
        state.strokeLine = &theColorManager.m_strokeLine;
        state.fillNone = theColorManager.m_noneFill;
        state.strokeNone = theColorManager.m_noneStroke;
        state.swapping = theColorManager.m_swapping;
        state.applyToSelection = theColorManager.m_applyToSelection;
        state.keepFocalPoint = theColorManager.m_keepFocalPoint;
        state.live = theColorManager.m_liveColorChange;
        return state;
    });
    return true;
}();

} // namespace

ColorManagerTools* GetColorManagerTools() { return s_tools; }

void SetColorManagerTools(ColorManagerTools* tools) { s_tools = tools; }

namespace {

constexpr const char16_t* kColors = u"Colors";
constexpr int kEditUndefined = 1;
constexpr int kEditSwapFillAndStroke = 173;
constexpr int kTransNewStep = 0x100;
// A marker and no real focal point: it lies outside the -255 to 255 that reading a gradient
// allows. It stays in the colour during the broadcast and is replaced by 0 afterwards.
constexpr int16_t kKeepFocalPoint = -1000;

// A static inside a function is built on first use, whatever the order in which source files are
// initialised. The query starts empty, and calling an empty std::function throws, so it is tested
// before each call.
std::function<bool()>& ActiveIsMovie()
{
    static std::function<bool()> query;
    return query;
}

CColorManager::GradientEditorHooks& GradientHooks()
{
    static CColorManager::GradientEditorHooks hooks;
    return hooks;
}

int ColourInt(SRGB c)
{
    // The preferences store a signed int, so an opaque colour is kept as a negative number; the
    // cast back to uint32_t in InitializeSettings restores the same bits.
    return static_cast<int>(c.all);
}

CColorDef Solid(uint32_t value)
{
    CColorDef def;
    SRGB c;
    c.all = value;
    def.SetRGB(c);
    return def;
}

// A copy of the colour with its matrix (a colour definition's copy takes
// the identity).
CColorDef WithMatrix(const CColorDef& colour)
{
    CColorDef copy(colour);
    copy.SetMatrix(colour.GetMatrix());
    return copy;
}

// Runs the announcements of one undoable step on the active view's page; a
// class-library exception is dropped and the step still ends.
template <typename F>
void InOneStep(CSketchView* view, const TransactionDescriptor& descriptor, F&& apply)
{
    // The view and its page must exist; the callers check both before they come here.
    TransactionBlock block(view->GetPage());
    block.BeginTransaction(kTransNewStep, descriptor);
    try {
        apply();
    } catch (const CException&) {
    }
    block.EndTransaction();
}

bool IsBitmapFill(const SHAPE_FILL& fill)
{
    return (fill.style & SHAPE_FILL::fillBitmapBit) != 0;
}

// The bitmap of the fill is among the document's media items before the
// first one filed in the trash.
bool BitmapStillInDocument(CSketchView* view, const SHAPE_FILL& fill)
{
    // Without a view, a document or a media item the answer is false, which makes
    // UpdateDocumentColors replace a bitmap colour with black.
    CSketchDoc* doc = view ? view->GetDocument() : nullptr;
    if (!doc || !fill.media)
        return false;
    for (CMediaElem* item = MediaDocument::GetFirstMedia(doc); item; item = item->nextMedia) {
        if (item->GetParentID() == kTrashFolderID)
            return false;
        if (item == fill.media)
            return true;
    }
    return false;
}

} // namespace

// The base that InitStrokeStyle builds on: opaque black, two pixels wide (20 units make one pixel)
// and a miter limit of 3.0 in 8.8 fixed point. The record is cleared first, so fields not set here
// are zero.
void InitLine(SHAPE_LINE* line)
{
    std::memset(line, 0, sizeof *line);
    line->capType = 1;
    line->joinType = 1;
    line->miterLimit = 0x300;
    line->fill.color.all = 0xFF000000;
    line->thickness = 40;
}

// Until the application reads the preferences (InitializeSettings), and in
// processes that never do, the tools draw a white fill with a black stroke
// of one pixel, round caps and joins and a miter limit of 3.0.
CColorManager::CColorManager()
{
    // Sort by Color orders the document's own solid colours.
    ColorSetSwatchListProc([](CSketchDoc* doc) -> CColorList* { return doc ? SwatchesOf(*doc).GetColorList() : nullptr; });
    // The members are set directly and not through the setters, so construction neither broadcasts
    // nor writes preferences.
    m_fillColor = Solid(0xFFFFFFFF);
    m_strokeColor = Solid(0xFF000000);
    std::memset(&m_strokeLine, 0, sizeof m_strokeLine);
    m_strokeLine.thickness = 20;
    m_strokeLine.capType = 1;
    m_strokeLine.joinType = 1;
    m_strokeLine.miterLimit = 0x300;
    // The line record carries its own copy of the stroke's fill beside m_strokeColor.
    // SetStrokeColor renews both together, and code that changes one has to think of the other.
    m_strokeLine.fill = *m_strokeColor.GetShapeFill();
}

CColorManager::~CColorManager()
{
    m_gradientEditor.reset();
}

// Only the stroke's none flag is kept between runs; InitializeSettings starts with a visible fill.
void CColorManager::WriteStrokeNone() const
{
    kestoprocore::KSPreferences::WriteProfileBool(kColors, u"Stroke None", m_noneStroke);
}

// ---------------------------------------------------------------------------
// Fill and stroke colours

void CColorManager::SetFillColor(signed char none, const CColorDef& color, signed char fromSelection)
{
    // The given colour is ignored here and the stored one stays, so SetNoneFill(false) can bring
    // the earlier fill back.
    if (none) {
        m_noneFill = true;
        m_fillChangedBroadcaster.BroadcastMessage(FillChangedMessage{fromSelection != 0});
        return;
    }
    m_noneFill = false;
    const SHAPE_FILL& given = *color.GetShapeFill();
    m_fillColor = color;
    if (given.color.all == 0 && given.style == 0) {
        // A fully transparent black would read as no fill.
        SHAPE_FILL stored = given;
        // The colour word goes from 0 to 0x01000000: no longer all zero, but still practically
        // invisible.
        stored.color.rgb.alpha = 1;
        m_fillColor.SetColorData(stored, color.GetHSL());
    }
    // Comes after the assignment, because copying a definition resets its matrix to the identity.
    m_fillColor.SetMatrix(color.GetMatrix());
    m_fillChangedBroadcaster.BroadcastMessage(FillChangedMessage{fromSelection != 0});
    kestoprocore::KSPreferences::WriteProfileInt(kColors, u"Fill Color", ColourInt(m_fillColor.GetRGB()));
    // Cleared only after the broadcast, so that listeners reading the colour during it still find
    // the marker. Moving this up would hide the marker from them.
    if (m_fillColor.fill.focalPoint == kKeepFocalPoint)
        m_fillColor.fill.focalPoint = 0;
}

void CColorManager::SetStrokeColor(signed char none, const CColorDef& color, signed char fromSelection)
{
    if (none) {
        m_noneStroke = true;
        m_strokeColorChangedBroadcaster.BroadcastMessage(StrokeColorChangedMessage{fromSelection != 0});
    } else {
        m_noneStroke = false;
        m_strokeColor = WithMatrix(color);
        // Done before the broadcast, so that listeners reading either the colour or the line
        // record see the same new fill.
        m_strokeLine.fill = *m_strokeColor.GetShapeFill();
        m_strokeColorChangedBroadcaster.BroadcastMessage(StrokeColorChangedMessage{fromSelection != 0});
        kestoprocore::KSPreferences::WriteProfileInt(kColors, u"Stroke Color", ColourInt(m_strokeColor.GetRGB()));
        if (m_strokeColor.fill.focalPoint == kKeepFocalPoint)
            m_strokeColor.fill.focalPoint = 0;
        // The line record received its copy of the fill with the marker still in it, so it has to
        // be cleared separately.
        if (m_strokeLine.fill.focalPoint == kKeepFocalPoint)
            m_strokeLine.fill.focalPoint = 0;
    }
    WriteStrokeNone();
}

void CColorManager::SetColor(const CColorDef& color)
{
    // Focus 1 is the stroke and 0 the fill; with another value nothing changes.
    if (m_focus == 1)
        SetStrokeColor(m_noneStroke, color, false);
    else if (m_focus == 0)
        SetFillColor(m_noneFill, color, false);
}

// The result is the none flag, and out may be null when only that is wanted. The stored colour is
// handed over even when the flag is set, with its matrix set again because the copy loses it.
bool CColorManager::GetFillColor(CColorDef* out) const
{
    if (out) {
        *out = m_fillColor;
        out->SetMatrix(m_fillColor.GetMatrix());
    }
    return m_noneFill;
}

bool CColorManager::GetStrokeColor(CColorDef* out) const
{
    if (out) {
        *out = m_strokeColor;
        out->SetMatrix(m_strokeColor.GetMatrix());
    }
    return m_noneStroke;
}

void CColorManager::SetNoneFill(bool none)
{
    // An unchanged flag sends no message. The stored colour is not touched, so switching none on
    // and off returns to the same fill.
    if (m_noneFill == none)
        return;
    m_noneFill = none;
    m_fillChangedBroadcaster.BroadcastMessage(FillChangedMessage{false});
}

void CColorManager::SetNoneStroke(bool none)
{
    if (m_noneStroke == none)
        return;
    m_noneStroke = none;
    m_strokeColorChangedBroadcaster.BroadcastMessage(StrokeColorChangedMessage{false});
    WriteStrokeNone();
}

// ---------------------------------------------------------------------------
// Stroke record

void CColorManager::SetStrokeStyle(const SHAPE_LINE& line, signed char fromSelection, bool force)
{
    // Equal lines are skipped only while the stroke is visible. With none set, the call has to go
    // on even for an equal line, because setting a style also turns the stroke on. With force,
    // listeners are told in either case.
    if (!force && !m_noneStroke && ShapeLineEqual(&line, &m_strokeLine))
        return;
    m_noneStroke = false;
    m_strokeLine = line;
    m_strokeStyleChangedBroadcaster.BroadcastMessage(StrokeStyleChangedMessage{fromSelection != 0});
    WriteStrokeNone();
}

void CColorManager::SetStrokeWidth(const SHAPE_LINE& line, signed char fromSelection, bool commit, bool noRefresh)
{
    m_noneStroke = false;
    m_strokeLine.thickness = line.thickness;
    m_strokeSizeChangedBroadcaster.BroadcastMessage(StrokeSizeChangedMessage{fromSelection != 0, commit, noRefresh});
    WriteStrokeNone();
}

void CColorManager::SetStrokePattern(const SHAPE_LINE& line, signed char fromSelection)
{
    m_noneStroke = false;
    m_strokeLine.style = line.style;
    m_strokeLine.highlight = line.highlight;
    m_strokeLine.param1 = line.param1;
    m_strokeLine.param2 = line.param2;
    m_strokeLine.param3 = line.param3;
    m_strokeLine.param4 = line.param4;
    m_strokeLine.param5 = line.param5;
    m_strokeLine.param6 = line.param6;
    // Thickness 1 stands for a hairline, as InitStrokeStyle sets it for -1, and belongs to the
    // pattern rather than to the width. So a pattern change normally keeps the current width: from
    // 40 it stays 40 even if line says 60. Going from a hairline to a line of 40 takes the 40, and
    // going to a hairline takes the 1.
    if (line.thickness == 1 || m_strokeLine.thickness == 1) {
        m_strokeLine.thickness = line.thickness;
        m_strokeSizeChangedBroadcaster.BroadcastMessage(StrokeSizeChangedMessage{fromSelection != 0, true, false});
    }
    m_strokePatternChangedBroadcaster.BroadcastMessage(StrokePatternChangedMessage{fromSelection != 0});
    WriteStrokeNone();
}

void CColorManager::SetStrokeParameters(const SHAPE_LINE& line, int parameter, signed char fromSelection)
{
    m_noneStroke = false;
    // The number picks the single field to copy, and the message passes it on. An unknown number
    // copies nothing but still turns the stroke on and is announced.
    switch (parameter) {
    case 0: m_strokeLine.strokeHinting = line.strokeHinting; break;
    case 1: m_strokeLine.scaleType = line.scaleType; break;
    case 2: m_strokeLine.capType = line.capType; break;
    case 3: m_strokeLine.joinType = line.joinType; break;
    case 4: m_strokeLine.miterLimit = line.miterLimit; break;
    default: break;
    }
    m_strokeParameterChangedBroadcaster.BroadcastMessage(StrokeParameterChangedMessage{fromSelection != 0, parameter});
    WriteStrokeNone();
}

void CColorManager::SetFillFocus()
{
    // The focus decides which colour SetColor changes and which one
    // AddCurrentlySelectedColorToList files.
    m_focus = 0;
    m_focusChangedBroadcaster.BroadcastMessage(ColorSetFocusChangedMessage{0});
}

void CColorManager::SetStrokeFocus()
{
    m_focus = 1;
    m_focusChangedBroadcaster.BroadcastMessage(ColorSetFocusChangedMessage{1});
}

// ---------------------------------------------------------------------------
// Steps, tools and start-up

void CColorManager::SetStrokeAndFillColor(signed char useSwapEditType, signed char noneStroke, const CColorDef& stroke,
                                          signed char noneFill, const CColorDef& fill)
{
    CSketchView* view = GetActiveSketchView();
    // Without an active page nothing happens at all; the current colours are not changed either.
    if (!view || !view->GetPage())
        return;
    TransactionDescriptor descriptor(kEditUndefined);
    if (useSwapEditType)
        descriptor.SetType(kEditSwapFillAndStroke);
    // Both setters run inside one step, so that what listeners do to the page in response belongs
    // to a single undo.
    InOneStep(view, descriptor, [&] {
        SetStrokeColor(noneStroke, stroke, false);
        SetFillColor(noneFill, fill, false);
    });
}

void CColorManager::BlackWhiteStrokeFill()
{
    CSketchView* view = GetActiveSketchView();
    if (!view || !view->GetPage())
        return;
    InOneStep(view, TransactionDescriptor(kEditUndefined), [&] {
        SetFillColor(false, Solid(0xFFFFFFFF), false);
        SetStrokeColor(false, Solid(0xFF000000), false);
    });
}

void CColorManager::UpdateStateColorControls()
{
    ColorManagerTools* tools = GetColorManagerTools();
    if (!tools)
        return;
    const ActiveToolColours accepted = tools->ActiveTool();
    // A tool that cannot work with none gets the stored colour back; only the flag changes.
    // Without installed tools the flags stay as they are.
    if (m_noneStroke && !accepted.noneStroke) {
        m_noneStroke = false;
        m_strokeColorChangedBroadcaster.BroadcastMessage(StrokeColorChangedMessage{false});
        WriteStrokeNone();
    }
    if (m_noneFill && !accepted.noneFill) {
        m_noneFill = false;
        m_fillChangedBroadcaster.BroadcastMessage(FillChangedMessage{false});
    }
}

void CColorManager::InitializeSettings()
{
    using kestoprocore::KSPreferences;
    CColorManager& m = theColorManager;
    const int fill = KSPreferences::GetProfileInt(kColors, u"Fill Color", static_cast<int>(0xFF0066CCu));
    m.SetFillColor(false, Solid(static_cast<uint32_t>(fill)), true);
    const int strokeValue = KSPreferences::GetProfileInt(kColors, u"Stroke Color", static_cast<int>(0xFF000000u));
    // Has to be read before SetStrokeColor below, which writes false to this same preference. If
    // nothing is stored, the stroke starts as none.
    const bool strokeNone = KSPreferences::GetProfileBool(kColors, u"Stroke None", true);
    const CColorDef stroke = Solid(static_cast<uint32_t>(strokeValue));
    // The colour goes in with the stroke visible first, because SetStrokeColor ignores the colour
    // when none is set. The second call then only raises the flag.
    m.SetStrokeColor(false, stroke, true);
    if (strokeNone)
        m.SetStrokeColor(true, stroke, true);
    // Width, caps, joins and miter limit start from these fixed values; only the stroke's colour
    // and none flag come from the preferences.
    SHAPE_LINE line;
    std::memset(&line, 0, sizeof line);
    line.thickness = 20;
    line.capType = 1;
    line.joinType = 1;
    line.miterLimit = 0x300;
    line.fill = *stroke.GetShapeFill();
    if (!ShapeLineEqual(&line, &m.m_strokeLine) || m.m_noneStroke) {
        m.m_noneStroke = false;
        m.m_strokeLine = line;
        m.m_strokeStyleChangedBroadcaster.BroadcastMessage(StrokeStyleChangedMessage{true});
        m.WriteStrokeNone();
    }
    // The line step above may have turned the stroke on and written that to the preferences, so
    // the flag read earlier is applied once more.
    if (strokeNone)
        m.SetStrokeColor(true, stroke, true);
    // Listening is stopped before it is started, so that calling this again does not register the
    // manager twice. The cast selects the listener base for this one message type.
    static_cast<orrin::messaging::Listener<const ksadocmodel::messaging::DocumentMediaListChangedMessage&>&>(m)
        .StopListening();
    ksadocmodel::messaging::GetDocumentMediaListChangeMessageBroadcaster().AddListener(m);
}

void CColorManager::InitStrokeStyle(int style, SHAPE_LINE& out)
{
    InitLine(&out);
    // -1 asks for a hairline: a solid line of thickness 1, the value SetStrokePattern looks for.
    // Other numbers keep the width of 40 from InitLine, and a style without a case below has all
    // its parameters at zero.
    if (style == -1) {
        out.style = SHAPE_LINE::lineSolid;
        out.thickness = 1;
        return;
    }
    out.style = static_cast<uint8_t>(style);
    switch (style) {
    case SHAPE_LINE::lineDashed:
        out.param1 = 120;
        out.param2 = 120;
        break;
    case SHAPE_LINE::lineDotted:
        out.param1 = 60;
        break;
    case SHAPE_LINE::lineRagged:
        out.lineFlags |= SHAPE_LINE::breakAtCorners;
        out.param1 = 1;
        out.param2 = 1;
        out.param3 = 1;
        break;
    case SHAPE_LINE::lineStipple:
        out.param1 = 1;
        out.param2 = 2;
        out.param3 = 2;
        break;
    case SHAPE_LINE::lineHatched:
        // Hairline hatches, very distant, no rotation, jiggle or curve, of
        // equal length.
        out.param2 = 3;
        break;
    default:
        break;
    }
}

// The mask bits choose what is saved: 1 the fill, 2 the stroke colour, 4 the line record, so 5
// saves the fill and the line. A null manager gives an empty mask, and the destructor then does
// nothing.
CColorManager::AutoRestoreSettings::AutoRestoreSettings(CColorManager* manager, unsigned int mask)
    : m_manager(manager), m_mask(manager ? mask : 0)
{
    if (!m_manager)
        return;
    if (m_mask & 1)
        m_noneFill = m_manager->GetFillColor(&m_fill);
    if (m_mask & 2)
        m_noneStroke = m_manager->GetStrokeColor(&m_stroke);
    if (m_mask & 4)
        m_line = m_manager->m_strokeLine;
}

CColorManager::AutoRestoreSettings::~AutoRestoreSettings()
{
    if (!m_manager)
        return;
    // Goes through the setter and not the member, so that listeners hear of the return as well.
    if (m_mask & 1)
        m_manager->SetFillColor(m_noneFill, m_fill, false);
    if (m_mask & 2)
        m_manager->SetStrokeColor(m_noneStroke, m_stroke, false);
    // The line comes after the stroke colour, because SetStrokeColor may write its fill into
    // m_strokeLine; the saved record has to have the last word.
    if ((m_mask & 4) && (!ShapeLineEqual(&m_line, &m_manager->m_strokeLine) || m_manager->m_noneStroke)) {
        m_manager->m_noneStroke = false;
        m_manager->m_strokeLine = m_line;
        m_manager->m_strokeStyleChangedBroadcaster.BroadcastMessage(StrokeStyleChangedMessage{false});
        m_manager->WriteStrokeNone();
    }
}

// ---------------------------------------------------------------------------
// Following the selection

void CColorManager::StoreStrokeLineFromSelection(const SHAPE_LINE& line)
{
    CColorDef colour;
    colour.SetShapeFill(line.fill);
    colour.SetMatrix(line.fill.matrix);
    m_strokeColor = colour;
    m_strokeLine.fill = *m_strokeColor.GetShapeFill();
    kestoprocore::KSPreferences::WriteProfileInt(kColors, u"Stroke Color", ColourInt(m_strokeColor.GetRGB()));
    // With none set the branch runs even for an equal line, since a selected visible stroke has to
    // clear the flag.
    if (!ShapeLineEqual(&line, &m_strokeLine) || m_noneStroke) {
        m_noneStroke = false;
        m_strokeLine = line;
        m_strokeStyleChangedBroadcaster.BroadcastMessage(StrokeStyleChangedMessage{true});
        WriteStrokeNone();
    }
}

void CColorManager::UpdateDocumentColors()
{
    CSketchView* view = GetActiveSketchView();
    // While the view imports a bitmap for the colour panel's fill, what
    // the import selects or adds is not the colour.
    if (view && view->IsBitmapFillImport())
        return;
    // A tool that does not follow the selection keeps the stroke as well as the fill, because this
    // leaves the whole method. Without installed tools the selection is followed.
    if (ColorManagerTools* tools = GetColorManagerTools(); tools && !tools->ActiveTool().fillChangeOnSelection)
        return;
    SHAPE_FILL fill;
    if (view && GetSelectedFill(view, fill)) {
        CColorDef colour;
        colour.SetShapeFill(fill);
        if (IsBitmapFill(fill))
            colour.SetMatrix(fill.matrix);
        SetFillColor(false, colour, true);
    } else if (IsBitmapFill(*m_fillColor.GetShapeFill()) && !BitmapStillInDocument(view, *m_fillColor.GetShapeFill())) {
        // With no selected fill the current colour normally stays. A bitmap whose media item is
        // gone from the document cannot stay, as the fill still points at that item, so opaque
        // black takes its place.
        SetFillColor(false, Solid(0xFF000000), true);
    }
    SHAPE_LINE line;
    if (view && GetSelectedStroke(view, line)) {
        // Zero width with a solid, fully zero colour means that the selection has no stroke. Only
        // the flag is raised; the stored colour and line remain for when the stroke is turned on
        // again.
        if (line.thickness == 0 && line.fill.color.all == 0 && line.fill.style == 0) {
            if (!m_noneStroke) {
                m_noneStroke = true;
                m_strokeColorChangedBroadcaster.BroadcastMessage(StrokeColorChangedMessage{true});
                WriteStrokeNone();
            }
            return;
        }
        StoreStrokeLineFromSelection(line);
    } else if (IsBitmapFill(*m_strokeColor.GetShapeFill()) &&
               !BitmapStillInDocument(view, *m_strokeColor.GetShapeFill())) {
        SetStrokeColor(false, Solid(0xFF000000), true);
    }
}

void CColorManager::ListenToMessage(const ksadocmodel::messaging::DocumentMediaListChangedMessage&)
{
    // The colours are brought up to date first, so that listeners to the message below do not find
    // a bitmap that has just left the document.
    UpdateDocumentColors();
    m_mediaListChangedBroadcaster.BroadcastMessage(MediaListChangedMessage{});
}

void CColorManager::ListenToMessage(const kestopro::DocumentViewActivationChangedMessage&)
{
    // This returns before the skip flag is cleared, so an activation with a movie active does not
    // use it up.
    if (ActiveIsMovie() && ActiveIsMovie()())
        return;
    if (!m_skipActivationUpdate)
        UpdateDocumentColors();
    // The skip counts for one activation only; the next one follows the selection again.
    m_skipActivationUpdate = false;
}

void CColorManager::SetActiveDocumentIsMovieQuery(std::function<bool()> query)
{
    ActiveIsMovie() = std::move(query);
}

void CColorManager::SwapStrokeAndFill()
{
    SwapStrokeAndFill(GetActiveSketchView());
}

void CColorManager::SwapStrokeAndFill(CSketchView* view)
{
    if (!view || !view->GetPage())
        return;
    InOneStep(view, TransactionDescriptor(kEditSwapFillAndStroke), [&] {
        CColorDef fill;
        // Both colours are copied before either is set, because SetFillColor overwrites the fill
        // that the stroke is about to receive.
        const bool noneFill = GetFillColor(&fill);
        SHAPE_FILL selectedFill;
        // The selected shape's own matrix replaces the stored one, so that the swapped fill keeps
        // the placement it has on that shape.
        if (GetSelectedFill(view, selectedFill))
            fill.SetMatrix(selectedFill.matrix);
        CColorDef stroke;
        const bool noneStroke = GetStrokeColor(&stroke);
        SHAPE_LINE selectedStroke;
        if (GetSelectedStroke(view, selectedStroke))
            stroke.SetMatrix(selectedStroke.fill.matrix);
        // The destructor clears the flag even when a setter throws, which matters because
        // InOneStep swallows class-library exceptions and the program runs on. Views see the flag
        // through PaintState during both broadcasts.
        struct Swapping {
            bool& flag;
            explicit Swapping(bool& f) : flag(f) { flag = true; }
            ~Swapping() { flag = false; }
        } swapping(m_swapping);
        // The none flags change sides with the colours: no fill and a red stroke become a red fill
        // and no stroke.
        SetFillColor(noneStroke, stroke, false);
        SetStrokeColor(noneFill, fill, false);
    });
}

// ---------------------------------------------------------------------------
// Swatch lists

void CColorManager::AddColorToList(const SHAPE_FILL& fill)
{
    CSketchView* view = GetActiveSketchView();
    if (!view)
        return;
    CSketchDoc* doc = view->GetDocument();
    if (doc)
        doc->SetModifiedFlag(true, true);
    // Solid colours go to the swatches and gradients to the special fills, and the message says
    // which list is meant. These are also the kinds that AddColor takes over, so the new
    // definition has an owner once it is in the list. A bitmap fill goes to neither list.
    if (fill.style == SHAPE_FILL::fillSolid) {
        if (doc)
            if (CColorList* list = SwatchesOf(*doc).GetColorList())
                list->AddColor(new CColorDef(fill));
        m_colorListChangedBroadcaster.BroadcastMessage(ColorListChangedMessage{false});
    } else if (fill.style & SHAPE_FILL::fillGradientBit) {
        if (doc)
            if (CColorList* list = SwatchesOf(*doc).GetSpecialFillList())
                list->AddColor(new CColorDef(fill));
        m_colorListChangedBroadcaster.BroadcastMessage(ColorListChangedMessage{true});
    }
}

void CColorManager::AddCurrentlySelectedColorToList()
{
    if (m_focus == 1) {
        // Only the stroke's colour word is taken and the other fields stay zero, so a gradient on
        // the stroke is not filed as a gradient. A fill below is passed on whole.
        SHAPE_FILL solid{};
        solid.color = m_strokeLine.fill.color;
        AddColorToList(solid);
    } else {
        AddColorToList(*m_fillColor.GetShapeFill());
    }
}

void CColorManager::AddSetToColorsVector(CColorList* set)
{
    // A null set leaves view and doc null too, so the one test below covers a missing set, view
    // and document.
    CSketchView* view = set ? GetActiveSketchView() : nullptr;
    CSketchDoc* doc = view ? view->GetDocument() : nullptr;
    if (!doc)
        return;
    doc->SetModifiedFlag(true, true);
    if (CColorList* list = SwatchesOf(*doc).GetColorList()) {
        list->AddColorList(set);
        m_colorListChangedBroadcaster.BroadcastMessage(ColorListChangedMessage{false});
    }
}

void CColorManager::BroadcastMessageMediaListChanged()
{
    m_mediaListChangedBroadcaster.BroadcastMessage(MediaListChangedMessage{});
}

void CColorManager::SetGradientEditorHooks(GradientEditorHooks hooks)
{
    GradientHooks() = std::move(hooks);
}

void CColorManager::SyncGradEditorValues(tarvel::GradientEditor* editor)
{
    const GradientEditorHooks& hooks = GradientHooks();
    if (!editor || !hooks.create || !hooks.sync)
        return;
    // The kept editor is created on first use. It goes first in sync here, while CreateGradEditor
    // passes the new editor first and the kept one second, so that values pass from one editor to
    // the next through the kept one.
    if (!m_gradientEditor)
        m_gradientEditor = hooks.create();
    if (m_gradientEditor)
        hooks.sync(*m_gradientEditor, *editor);
}

std::shared_ptr<tarvel::GradientEditor> CColorManager::CreateGradEditor()
{
    const GradientEditorHooks& hooks = GradientHooks();
    if (!hooks.create)
        return nullptr;
    std::shared_ptr<tarvel::GradientEditor> editor = hooks.create();
    // If no editor has been kept yet, or there is no sync hook, the new one is returned just as
    // the create hook made it.
    if (editor && m_gradientEditor && hooks.sync)
        hooks.sync(*editor, *m_gradientEditor);
    return editor;
}
