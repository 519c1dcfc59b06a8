/*
 * Places, edits and links text on the stage from clicks and drags. A press finds the text under it
 * with CheckHitText; on a text the work goes to a gesture object that resizes or selects, and on
 * empty stage a drag sizes an unparented preview that joins the page at release. Document edits
 * run through RunTextStep, and afterwards LatestDescriptor finds the recorded step so that its
 * arguments can take the final box or range. The flags skipNextTap and wordDrag carry state from a
 * press or double click to the tap or drag that follows. The linking tool builds on the same tap
 * to make or pick a container and then joins it to the loaded one's flow.
 */
#include "DrawingTools/TextTool.h"

#include <algorithm>
#include <cstdlib>

#include "Cursor/KsCursor.h"
#include "AppFramework/SketchDocHistory.h"
#include "AppFramework/SketchDocStage.h"
#include "AppFramework/SketchDocVersions.h"
#include "SketchView/SketchView.h"
#include "ColorManagement/TarvelColorDef.h"
#include "ColorManagement/manager/ColorManager.h"
#include "SketchView/SNAP.h"
#include "DrawingTools/ToolManager.h"
#include "AppMessages/ToolMessages.h"
#include "FontManagement/FontManagerBase.h"
#include "Geometry/DrawingAssistant.h"
#include "Geometry/Path.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "History/UndoStep.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/PicUpdate.h"
#include "ObjectStore/PicVeldsparDozade.h"
#include "ObjectStore/PicVeldsparText.h"
#include "ObjectStore/PicVeldsparTextSelection.h"
#include "Preferences/KSPreferences.h"
#include "Renderer/Draw.h"
#include "DrawingTools/ToolCapture.h"
#include "ksadocmodel/messaging/src/Messages.h"

using kestoprocore::KSPreferences;
namespace tt = texttool;

namespace {

// The kind given to steps that create, resize, reformat or link text, as opposed to the selection
// steps below.
constexpr int kTextEditFlags = 256;
// Steps that change only what is selected.
constexpr int kSelectionKind = 262;
// The attributes of a style a new text takes whole.
constexpr uint32_t kAllTextAttributes = CPicText::kAllAttributes;

// Runs one edit of the text tool in its own transaction on the view's page;
// an exception rolls it back.
template <class Edit>
bool RunTextStep(CSketchView* view, int kind, const TransactionDescriptor& descriptor, Edit&& edit)
{
    // Without a view the page passed on is null. The edit is a callable that captures the caller's
    // locals by reference, so results such as a new text or a measured box come back through those
    // locals and not through the return value.
    return TryAsUndoStep(view ? view->GetPage() : nullptr, descriptor, edit, kind);
}

// The latest step of a type in the view's document, for its arguments.
TransactionDescriptor* LatestDescriptor(CSketchView* view, int type)
{
    CSketchDoc* doc = view ? view->GetDocument() : nullptr;
    // The const is cast away because callers rewrite the arguments of the step already in the
    // history. They make a step with provisional arguments, since the final box or range is known
    // only after the edit has run, and then correct it here. Null comes back when there is no
    // view, no document or no such step.
    const TransactionDescriptor* found = doc ? HistoryOf(*doc).GetNextRepeatDescriptorForType(type) : nullptr;
    return const_cast<TransactionDescriptor*>(found);
}

bool SnapsToPixels(CSketchView* view)
{
    CSketchDoc* doc = view ? view->GetDocument() : nullptr;
    return doc && StageOf(*doc).GetSnapToPixels() != 0;
}

void RoundToPixel(CSketchView* view, SPOINT& point)
{
    // Leaves the point alone unless the document snaps to pixels, so callers can pass points
    // through here unconditionally.
    if (SnapsToPixels(view))
        SnapToPixel(false, 20, &point, &point);
}

// The text's box on its parent (twips).
SRECT TextBounds(CPicText* text)
{
    SRECT local = text->frameRect, out;
    MatrixTransformRect(&text->matrix, &local, &out);
    return out;
}

// Whether new content has somewhere to go.
bool HasDestination(CSketchView* view)
{
    return view->DestParent(false, false) != nullptr && !view->DestBelongsToMotionTweenSpan(true);
}

CPicText* ActiveClassicText(CSketchView* view)
{
    // Null when there is no view, when nothing is being edited, or when the edited text is a rich
    // text container; callers use this to tell the two kinds of text apart.
    CPicObj* active = view ? view->ActiveText() : nullptr;
    return active && active->IsPicText() ? static_cast<CPicText*>(active) : nullptr;
}

// The edited rich text container while the live stage lays it out.
CPicVeldsparText* ActiveRichText(CSketchView* view)
{
    CPicObj* active = view ? view->ActiveText() : nullptr;
    if (!active || !active->IsPicVeldsparText())
        return nullptr;
    // A container without a preview manager counts as not being edited, so DoubleTap then goes on
    // to its classic text branch, which finds nothing to do either.
    auto* rich = static_cast<CPicVeldsparText*>(active);
    return rich->getVeldsparPreviewManager() ? rich : nullptr;
}

} // namespace

TextHit CheckHitText(CSketchView* view, SPOINT point)
{
    TextHit hit;
    if (!view)
        return hit;
    CSketchViewTarget target;
    target.point = point;
    // Asks for texts to be hit by their bounds, so a press between the letters still finds the
    // text.
    target.textByBounds = true;
    view->FindTarget(&target);
    CPicObj* object = target.obj;
    if (!object || !(object->IsPicText() || object->IsPicVeldsparText()))
        return hit;
    // On a hit, one of text and richText is set and the other keeps its initial value; callers
    // tell the kinds apart by testing text. Any other kind of object under the point counts as no
    // hit.
    hit.object = object;
    hit.behavior = dynamic_cast<ITextBehavior*>(object);
    if (object->IsPicText())
        hit.text = static_cast<CPicText*>(object);
    else
        hit.richText = static_cast<CPicVeldsparText*>(object);
    return hit;
}

// ---------------------------------------------------------------------------
// CTextTool

struct CTextTool::FillFollower : orrin::messaging::Listener<const FillChangedMessage&> {
    // Starts listening as soon as it is made. It keeps a plain reference to the tool, which is
    // valid because the tool owns the follower and destroys it with itself.
    explicit FillFollower(CTextTool& t) : tool(t) { ListenTo(theColorManager.m_fillChangedBroadcaster); }
    void ListenToMessage(const FillChangedMessage&) override { tool.FillChanged(); }
    CTextTool& tool;
};

CTextTool::CTextTool() : fillFollower(std::make_unique<FillFollower>(*this))
{
    // Only settings kept as numbers are read here. The text style waits for LoadStyle, so code
    // that reads or changes textStyle must call LoadStyle first or test styleLoaded.
    endTextOnActivate = false;
    textStroke.thickness = 1;
    textStroke.capType = 1;
    textStroke.joinType = 1;
    textStroke.miterLimit = 0x300;
    textStroke.fill.color.all = 0xFF000000u;
    fieldText = KSPreferences::GetProfileInt(u"TextOptionsPanel", u"Editable", 0) != 0 ? 1 : 0;
    if (KSPreferences::GetProfileInt(u"TextOptionsPanel", u"Read Only", 0) != 0)
        textFlags |= CPicText::kReadOnly;
    createVeldsparText = KSPreferences::GetProfileInt(u"TextOptionsPanel", u"Veldspar text", 0) != 0;
}

// Defined here because unique_ptr needs the complete FillFollower to delete it, and that type is
// defined in this file.
CTextTool::~CTextTool() = default;

void CTextTool::LoadStyle()
{
    // The text preferences are read when the tool is first used, once the
    // fonts are there.
    if (styleLoaded)
        return;
    // Set before the defaults are read, so that a call that comes back here meanwhile returns at
    // once instead of starting over.
    styleLoaded = true;
    textStyle.SetDefault(true);
}

const CTextStyle& CTextTool::GetTextStyle()
{
    LoadStyle();
    return textStyle;
}

void CTextTool::Activate(signed char activate, signed char a, signed char b, int toolIndex)
{
    // The text colour stays the tool's own: the fill of shapes drawn before
    // (white at first) is not taken for it.
    LoadStyle();
    TOOL::Activate(activate, a, b, toolIndex);
}

void CTextTool::FillChanged()
{
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    // The fill is shared by the drawing tools, so a change made while another tool is active must
    // not recolour the text style.
    if (tools && tools->GetActiveTool() == this)
        ApplyTextColorFromColorManager();
}

void CTextTool::UpdateControlsFromToolEZ(unsigned int property)
{
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    if (tools && tools->GetActiveTool() == this)
        TOOL::UpdateControlsFromToolEZ(property);
}

void CTextTool::SetColor(SRGB colour, signed char)
{
    LoadStyle();
    // The style and the stroke hold the same colour; ApplyTextColorFromColorManager keeps them
    // equal too. Change one without the other and they drift apart.
    textStyle.color = colour;
    textStroke.fill.color = colour;
}

void CTextTool::GetColor(SHAPE_FILL* out)
{
    if (!out)
        return;
    LoadStyle();
    *out = SHAPE_FILL{};
    out->style = SHAPE_FILL::fillSolid;
    out->color = textStyle.color;
}

void CTextTool::SetEditTextFlag(uint32_t flag, bool on)
{
    if (on)
        textFlags |= flag;
    else
        textFlags &= ~flag;
}

// Rich text needs both the user's preference and a document version that can hold it. A null view
// stands for the active one; with no view or document at all the answer is false, and the caller
// makes a classic text.
bool CTextTool::GetCreateVeldsparText(CSketchView* view)
{
    if (!createVeldsparText)
        return false;
    if (!view)
        view = GetActiveSketchView();
    CSketchDoc* doc = view ? view->GetDocument() : nullptr;
    return doc && VersionsOf(*doc).CanUseVeldsparText();
}

void CTextTool::ApplyTextStyle(const CTextStyle* style, uint32_t properties, bool savePreference)
{
    if (!style)
        return;
    LoadStyle();
    // The style outlives the document it was last used with, so its document pointer is cleared
    // before new attributes are merged in. Only the attributes named in properties are taken from
    // the given style.
    textStyle.document = nullptr;
    textStyle.Apply(style, static_cast<long>(properties));
    if (!savePreference)
        return;
    // The font name is worked out on a copy, so folding bold and italic into the font does not
    // alter the tool's own style. The copy then gets the tool's font key back before it is asked
    // for the name. The name is written whatever attributes were applied, for a colour change as
    // well.
    CTextStyle folded = textStyle;
    if (FontaroFontManagerBase* fonts = FontaroFontManagerBase::GetInstance())
        fonts->GetBoldItalicIntoStyle(folded);
    folded.fontKey = textStyle.fontKey;
    const CString name = folded.GetEffectiveFontName(true);
    KSPreferences::WriteProfileString(u"TextFontPanel", u"Platform Font Name", name.GetString());
}

void CTextTool::ApplyTextColorFromColorManager()
{
    TarvelColorDef colour(nubraui::drawbot::ColorRGBA{0, 0, 0, 1}, true);
    theColorManager.GetFillColor(&colour);
    // A default style serves only as a carrier: the kColor mask below lets its colour through and
    // keeps its default font and size away from the tool's style.
    CTextStyle style;
    style.SetDefault(true);
    SRGB rgb = colour.GetRGB();
    style.color = rgb;
    ApplyTextStyle(&style, CTextStyle::kColor, true);
    textStroke.fill.color = textStyle.color;
}

void CTextTool::DocumentSwitched()
{
    // A style that was never loaded holds no font from the old document, and loading it here would
    // read the preferences too early.
    if (!styleLoaded)
        return;
    textStyle.document = nullptr;
    FontaroFontManagerBase* fonts = FontaroFontManagerBase::GetInstance();
    CString name;
    if (fonts && fonts->IsSharedFont(textStyle.fontKey, name) && !textStyle.IsSharedFont()) {
        // The font symbol belonged to the document left.
        CTextStyle times = textStyle;
        // Only the font is replaced, through the kFont mask, so size, colour and the other
        // attributes carry over to the next document. The new font name is also saved as the
        // preference.
        times.StyleSetFont(fonts->GetPSName(CString(u"Times"), false, false, false));
        ApplyTextStyle(&times, CTextStyle::kFont, true);
    }
}

int32_t CTextTool::TextHandleTolerance(CSketchView* view) { return view ? view->HitHandleErr() : 0; }

// Returns true when the press was used up by leaving the edited text or clearing the selection, so
// the caller must not start a new text with it. Ending the editing is a recorded step, while
// merely clearing a selection is not wrapped in one. The view must not be null.
bool CTextTool::EndEditingOrDeselect(CSketchView* view)
{
    if (view->ActiveText()) {
        RunTextStep(view, kSelectionKind, TransactionDescriptor(tt::kEditSelectNone), [&] {
            view->ActivateText(nullptr);
            view->SelectAll(false, false, true, nullptr, false);
        });
        return true;
    }
    if (view->CountSelectedObjects() > 0) {
        view->SelectAll(false, false, true, nullptr, false);
        return true;
    }
    return false;
}

// Gives a new text the tool's style and flags, for a tap as well as for the preview of a drag.
// Callers set position and width afterwards, because the automatic width chosen here must be known
// first.
void CTextTool::PrepareNewText(CSketchView* view, CPicText* text)
{
    LoadStyle();
    // Line spacing follows the document the text goes into, so it is refreshed for every new text
    // instead of being kept from the last document.
    if (CSketchDoc* doc = view ? view->GetDocument() : nullptr)
        textStyle.legacyLineSpacing = VersionsOf(*doc).GetLegacyLineSpacing() ? 1 : 0;
    textStyle.fontFamily = 0;
    // Static text starts with automatic width and a field with a fixed one. A drag turns automatic
    // width off again, since there the pointer decides the width.
    text->SetHorizFlex(fieldText == 0);
    text->DoApplyStyle(&textStyle, kAllTextAttributes, 0, text->nGlyphs);
    // The local flags go to the new text and textFlags stays with the tool. The embed flag is
    // removed only from the text, while editable and read-only are written back to the tool as
    // well. Making a static text therefore clears a read-only setting from the tool, and a later
    // field starts without it.
    uint32_t flags = textFlags & ~uint32_t(CPicText::kEmbedSubset);
    if (fieldText) {
        flags |= CPicText::kEditable;
        textFlags |= CPicText::kEditable;
        // A field that the user can type in has to be selectable, so the not-selectable flag
        // survives only on a read-only field.
        if (!(textFlags & CPicText::kReadOnly))
            flags &= ~uint32_t(CPicText::kNotSelectable);
    } else {
        flags &= ~uint32_t(CPicText::kEditable | CPicText::kReadOnly | CPicText::kEmbedSubset);
        textFlags &= ~uint32_t(CPicText::kEditable | CPicText::kReadOnly);
    }
    text->SetFlags(flags);
    // A maximum length of 0 means no limit was given, and the text then keeps its own.
    if (fieldText && maxLength)
        text->SetMaxLength(maxLength);
}

void CTextTool::Tap(CSketchView* view, SPOINT point, signed char option, signed char shift, signed char command)
{
    TextTap(view, point, option, shift, command);
}

void CTextTool::TextTap(CSketchView* view, SPOINT point, signed char, signed char, signed char)
{
    // Both flags are cleared before any return, so a skip lasts for one tap only. If it stayed
    // set, the next click on empty stage would be lost.
    const bool skip = skipNextTap;
    skipNextTap = false;
    wordDrag = false;
    if (skip || !view)
        return;
    gesture.reset();
    // A press in a text was handled by its editing already.
    if (CheckHitText(view, point).object)
        return;
    // One click does one thing: it leaves the edited text, or clears the selection, or makes a
    // text. With a text being edited, the first click on empty stage ends the editing and a later
    // one creates the new text.
    if (view->ActiveText()) {
        RunTextStep(view, kSelectionKind, TransactionDescriptor(tt::kEditSelectNone), [&] {
            view->ActivateText(nullptr);
            view->SelectAll(false, false, true, nullptr, false);
        });
        return;
    }
    if (view->CountSelectedObjects() > 0) {
        view->SelectAll(false, false, true, nullptr, false);
        return;
    }
    if (!HasDestination(view)) {
        view->WarnNoDest();
        return;
    }
    RoundToPixel(view, point);
    TransactionDescriptor descriptor(tt::kEditText);
    // The rectangle lists xmin, xmax, ymin, ymax, so this is an empty box at the point. It stands
    // in until the text exists and its real bounds replace it below.
    descriptor.SetArguments(2, SRECT{point.x, point.x, point.y, point.y}, fieldText == 0);
    if (GetCreateVeldsparText(view)) {
        LoadStyle();
        if (CSketchDoc* doc = view->GetDocument())
            textStyle.legacyLineSpacing = VersionsOf(*doc).GetLegacyLineSpacing() ? 1 : 0;
        textStyle.fontFamily = 0;
        // Stays null when the step finds no destination, and then there is no step whose arguments
        // need correcting.
        CPicVeldsparText* container = nullptr;
        RunTextStep(view, kTextEditFlags, descriptor, [&] {
            CPicObj* dest = view->DestParent(false, false);
            if (!dest)
                return;
            const SRECT box{0, tt::kRichTextWidth, 0, tt::kRichTextHeight};
            container = new CPicVeldsparText(&box, DefaultVeldspar_Markup(false), true);
            MATRIX at;
            MatrixIdentity(&at);
            at.tx = point.x;
            at.ty = point.y;
            container->SetMatrix(&at);
            container->SetSelected(true);
            // The container is placed and selected first, then joined to its parent, then made the
            // active text, and only then is its editing started, so StartNewRichText meets a
            // container that is already on the page and active.
            dest->AddChild(container, CPicObj::kLast);
            view->ActivateText(container);
            view->StartNewRichText(container);
        });
        if (!container)
            return;
        if (TransactionDescriptor* latest = LatestDescriptor(view, tt::kEditText)) {
            CPicBounds bounds;
            container->GetBounds(&bounds);
            latest->SetArguments(2, bounds.m_rect, fieldText == 0);
        }
        return;
    }
    CPicText* made = nullptr;
    RunTextStep(view, kTextEditFlags, descriptor, [&] {
        CPicObj* dest = view->DestParent(false, false);
        if (!dest)
            return;
        auto* text = new CPicText;
        dest->AddChild(text, CPicObj::kLast);
        PrepareNewText(view, text);
        text->PositionText(&point, 24);
        if (fieldText)
            text->SetWidth(tt::kFieldTextWidth);
        text->SetSelection(0, 0);
        view->ActivateText(text);
        // Assigned last, so a step that throws or finds no destination leaves it null and the code
        // below does not touch an older step's arguments.
        made = text;
    });
    if (!made)
        return;
    if (TransactionDescriptor* latest = LatestDescriptor(view, tt::kEditText))
        latest->SetArguments(2, TextBounds(made), fieldText == 0);
}

void CTextTool::DoubleTap(CSketchView* view, SPOINT point, signed char, signed char shift, signed char)
{
    skipNextTap = false;
    wordDrag = false;
    if (CPicVeldsparText* rich = ActiveRichText(view)) {
        // The word under the pointer, of the flow's text the edited
        // container holds; Shift extends the selection by words. A drag
        // that follows goes on by words.
        CSketchDoc* doc = view->GetDocument();
        // The first click of a double click may already have recorded a caret step. If the newest
        // step is a text selection it is undone, so the word selection replaces it and one Undo
        // takes back the whole double click. A newest step of another type is left alone.
        CUndoTransaction* newest = doc ? HistoryOf(*doc).GetCurrentUndo() : nullptr;
        if (newest && newest->GetDescriptor().GetEditType() == tt::kEditSelectText)
            view->HandleEditUndo();
        const TextHit hit = CheckHitText(view, point);
        // The index is counted in the text of the whole flow, but the point lies in the container
        // that was clicked, which may be another one than the edited one. Both are therefore
        // passed on.
        CPicVeldsparText* clicked = hit.richText ? hit.richText : rich;
        TransactionDescriptor descriptor(tt::kEditSelectText);
        descriptor.SetArguments(2, 0, 0);
        int from = 0, to = 0;
        ks::Cursor::SuppressBusy();
        RunTextStep(view, kSelectionKind, descriptor, [&] {
            const int at = veldspar2classic::IndexAtPoint(rich, clicked, point);
            // A point that hits no text leaves the selection alone, and from and to remain 0.
            if (at < 0)
                return;
            const std::u16string chars = VeldsparDozade::getTextInFlow(rich, false, false).Str();
            const int anchor = shift ? std::max(0, VeldsparDozade::getStartSelection(rich)) : at;
            veldspar2classic::WordsAround(chars, anchor, at, from, to);
            // When Shift extends backwards, the ends are passed in reverse so that the moving end
            // lies at the pointer. In "one two three", with the anchor in "two" and the click in
            // "one", both words are selected and the selection runs from the end of "two" back to
            // the start of "one".
            if (shift && at < anchor)
                veldspar2classic::SelectRecorded(rich, to, from);
            else
                veldspar2classic::SelectRecorded(rich, from, to);
        });
        ks::Cursor::RestoreBusy();
        if (TransactionDescriptor* latest = LatestDescriptor(view, tt::kEditSelectText))
            latest->SetArguments(2, from, to);
        view->InvalidateDocRect(nullptr, false, false);
        // The tap that follows this double click must not act again, and a drag that follows has
        // to select by words. Both flags are used up by the next tap or drag.
        skipNextTap = true;
        wordDrag = true;
        return;
    }
    CPicText* text = ActiveClassicText(view);
    if (!text)
        return;
    SPOINT handlePoint{0, 0};
    const int hit = text->HitHandle(&handlePoint, &point, TextHandleTolerance(view));
    // A negative handle means the double click fell on the text itself and not on a handle, so it
    // selects a word as in the rich text case above.
    if (hit < 0) {
        CSketchDoc* doc = view->GetDocument();
        CUndoTransaction* newest = doc ? HistoryOf(*doc).GetCurrentUndo() : nullptr;
        if (newest && newest->GetDescriptor().GetEditType() == tt::kEditSelectText)
            view->HandleEditUndo();
        TransactionDescriptor descriptor(tt::kEditSelectText);
        descriptor.SetArguments(2, 0, 0);
        ks::Cursor::SuppressBusy();
        RunTextStep(view, kSelectionKind, descriptor, [&] {
            const int pos = text->PointToPos(&point, nullptr);
            if (shift)
                text->ExtendSelection(pos, true);
            else
                text->WordSelection(pos, pos);
            text->Select(true, false);
        });
        ks::Cursor::RestoreBusy();
        if (TransactionDescriptor* latest = LatestDescriptor(view, tt::kEditSelectText))
            latest->SetArguments(2, int(text->selStart), int(text->selEnd));
        skipNextTap = true;
        wordDrag = true;
        return;
    }
    SPOINT widthHandle{0, 0};
    text->GetHandlePoint(&widthHandle);
    // Of the handles, only the one reported by GetHandlePoint reacts to a double click; the points
    // are compared because the handle number alone does not tell which one that is.
    if (handlePoint.x != widthHandle.x || handlePoint.y != widthHandle.y)
        return;
    if (shift && text->IsEditable()) {
        // Read before the toggle, so it holds the state the step leads to: a text with scrollable
        // 0 records true.
        const bool toggled = text->scrollable == 0;
        TransactionDescriptor descriptor(tt::kEditTextProperty);
        descriptor.SetArguments(2, u"scrollable", toggled);
        RunTextStep(view, kTextEditFlags, descriptor, [&] { text->ToggleScrollingMode(); });
    } else if (!shift && !text->ScrollingMode()) {
        TransactionDescriptor descriptor(tt::kEditTextProperty);
        descriptor.SetArguments(2, u"autoExpand", true);
        RunTextStep(view, kTextEditFlags, descriptor, [&] { text->SetHorizFlex(true); });
    }
}

void CTextTool::DragStarted(CSketchView* view, SPOINT press, SPOINT point, signed char option, signed char shift,
                            signed char command)
{
    dragView = view;
    // From here a drag takes one of three ways: a gesture on a hit text, a preview of a new text,
    // or neither. In the last case DragUpdate and DragFinished find both pointers empty and do
    // nothing.
    gesture.reset();
    MatrixIdentity(&previewMatrix);
    if (!view)
        return;
    const TextHit hit = CheckHitText(view, press);
    if (hit.object) {
        int handle = -1;
        SPOINT handlePoint{0, 0};
        if (hit.text)
            handle = hit.text->HitHandle(&handlePoint, &press, TextHandleTolerance(view));
        if (hit.text && handle >= 0) {
            if (handle == 3 && !hit.text->IsEditable() && hit.text->GetTextOrientation() == 1)
                handle = 2;
            // Only a classic text can be resized by this gesture, because handles are looked up
            // for that kind alone; a press on rich text goes to selection. Both gestures are told
            // that an earlier state exists, the resize to keep the text selected and the selection
            // to undo the step the press recorded.
            gesture = std::make_unique<DragGestureTextResize>(this, view, hit.text, handle, handlePoint, true);
        } else {
            gesture = std::make_unique<DragGestureTextSelect>(this, view, hit.behavior, hit.text, hit.richText,
                                                              wordDrag, true);
        }
        gesture->DragUpdate(press, press, point, option, shift, command);
        return;
    }
    // A drag begun on empty stage while a text is edited or objects are selected only ends that
    // state, as a click would, and makes no text.
    if (EndEditingOrDeselect(view))
        return;
    if (!HasDestination(view)) {
        AbortDrag();
        return;
    }
    RoundToPixel(view, press);
    // The preview belongs to the tool and has no parent until the release, so sizing it needs no
    // undo steps. Its coordinates are those of the symbol being edited, and previewMatrix maps
    // them to the root for drawing.
    previewText = std::make_unique<CPicText>(0);
    view->SymbolToRoot(&previewMatrix);
    PrepareNewText(view, previewText.get());
    // PrepareNewText has just turned automatic width on for static text; it must go off here, or
    // the width set by the drag would not hold.
    previewText->SetHorizFlex(false);
    previewText->PositionText(&press, 24);
    if (fieldText)
        previewText->SetWidth(tt::kFieldTextWidth);
    previewText->SetSelection(0, 0);
}

void CTextTool::DragUpdate(CSketchView* view, SPOINT current, SPOINT previous, SPOINT press, signed char option,
                           signed char shift, signed char command)
{
    dragView = view;
    if (gesture) {
        gesture->DragUpdate(current, previous, press, option, shift, command);
        return;
    }
    if (!previewText || !view)
        return;
    ks::Cursor::SetCursor(tt::kCursorTextBox);
    RoundToPixel(view, current);
    // The press point arrives unrounded on every move, so it is rounded again here to match the
    // position given to the preview in DragStarted.
    RoundToPixel(view, press);
    CPicText* text = previewText.get();
    const SRECT before = TextBounds(text);
    // The distances are taken in 64 bits so that far apart coordinates cannot overflow, and are
    // capped before they are narrowed again. Only the length counts, not the direction: with a
    // press at x 1000, dragging to 400 or to 1600 both give a width of 600.
    const int64_t dx = std::llabs(int64_t(current.x) - press.x);
    const int64_t dy = std::llabs(int64_t(current.y) - press.y);
    if (text->IsVertical()) {
        text->SetHeight(static_cast<int>(std::min<int64_t>(dy, 0x7FFFFFFF)));
    } else {
        text->SetWidth(static_cast<int>(std::min<int64_t>(dx, 0x7FFFFFFF)));
        if (text->IsEditable()) {
            // The lines are read right below, so the text has to be laid out at its new width
            // first.
            text->Compose(false);
            int64_t h = dy;
            int64_t offset = 0;
            if (text->nLines > 0 && !text->lines.empty()) {
                const CTextLine& first = text->lines[0];
                // The space between the top of the frame and the top of the first line. It is
                // added to the height at the end, so the dragged distance measures the lines and
                // not the margin. A negative value counts as 0.
                offset = std::max<int64_t>(0, int64_t(first.y) - first.ascent - text->frameRect.ymin);
                if (shift) {
                    const int64_t lineHeight = int64_t(first.ascent) + first.descent + first.leading;
                    // Shift rounds the height up to whole lines, with one line as the least. With
                    // ascent 240, descent 60 and no leading a line is 300, so a drag of 700 gives
                    // (700 + 299) / 300 = 3 lines, or 900. The test above keeps out a division by
                    // zero.
                    if (lineHeight > 0)
                        h = lineHeight * std::max<int64_t>(1, (h + lineHeight - 1) / lineHeight);
                }
            }
            text->SetHeight(static_cast<int>(std::min<int64_t>(h + offset, 0x7FFFFFFF)));
        }
    }
    SRECT after = TextBounds(text);
    view->Track(&after);
    // The redrawn area covers the old box as well as the new one, since otherwise a shrinking box
    // would leave its former edge on the stage.
    RectUnion(&before, &after, &after);
    view->InvalidateDocRect(&after, false, false);
}

void CTextTool::DragFinished(CSketchView* view, SPOINT point, SPOINT press, signed char option, signed char shift,
                             signed char command)
{
    skipNextTap = false;
    wordDrag = false;
    if (gesture) {
        gesture->DragFinished(point, press, option, shift, command);
        gesture.reset();
        return;
    }
    if (!previewText || !view) {
        previewText.reset();
        dragView = nullptr;
        return;
    }
    // Brings the preview to the release point first, because the box measured next decides both
    // the size and the kind of width.
    DragUpdate(view, point, point, press, option, shift, command);
    CPicText* text = previewText.get();
    const SRECT box = TextBounds(text);
    const int64_t extent = text->IsVertical() ? int64_t(box.ymax) - box.ymin : int64_t(box.xmax) - box.xmin;
    // A drag too short to be meant as a box gives automatic width: shorter than twice the text
    // size, measured along the height for vertical text. With a size of 240, a box 479 wide
    // becomes automatic and one 480 wide keeps its width.
    const bool autoSize = text->autoExpand || extent < 2 * int64_t(textStyle.size);
    TransactionDescriptor descriptor(tt::kEditText);
    descriptor.SetArguments(2, box, autoSize);
    CPicText* placed = nullptr;
    RunTextStep(view, kTextEditFlags, descriptor, [&] {
        CPicObj* dest = view->DestParent(false, false);
        if (!dest)
            return;
        text->SaveUndo(true);
        if (autoSize && !text->autoExpand)
            text->SetHorizFlex(true);
        // Ownership leaves the tool only here, after the destination is known. Without a
        // destination the preview still belongs to previewText and is deleted by the reset below.
        // The plain pointer `text` stays usable after the release.
        dest->AddChild(previewText.release(), CPicObj::kLast);
        view->ActivateText(text);
        text->Select(true, false);
        placed = text;
    });
    if (placed) {
        if (TransactionDescriptor* latest = LatestDescriptor(view, tt::kEditText))
            latest->SetArguments(2, TextBounds(placed), autoSize);
    }
    previewText.reset();
    dragView = nullptr;
    view->InvalidateDocRect(nullptr, false, false);
}

void CTextTool::DragAborted(CSketchView* view, SPOINT point, SPOINT press, signed char option, signed char shift,
                            signed char command)
{
    skipNextTap = false;
    wordDrag = false;
    if (gesture) {
        gesture->DragAborted(point, press, option, shift, command);
        gesture.reset();
    }
    if (previewText) {
        // The preview was never part of the page, so no step has to be undone; it is let go and
        // the stage redrawn to remove its box. A gesture undoes its own work above.
        previewText->Orphan();
        previewText.reset();
        if (view)
            view->InvalidateDocRect(nullptr, false, false);
    }
    dragView = nullptr;
}

void CTextTool::DrawDragSelectionFeedback(CDraw* draw, SRECT* rect)
{
    if (!draw || !rect)
        return;
    SRECT mapped;
    // The rectangle comes in the coordinates of the symbol being edited and is mapped to the root
    // with the matrix taken when the drag began.
    MatrixTransformRect(&previewMatrix, rect, &mapped);
    PATH path;
    PathMakeRect(&path, &mapped);
    SHAPE_LINE line{};
    line.style = SHAPE_LINE::lineSolid;
    line.thickness = 1;
    line.capType = 1;
    line.joinType = 1;
    line.miterLimit = 3 << 8;
    line.fill.style = SHAPE_FILL::fillSolid;
    line.fill.color.all = 0xFF000000u;
    SHAPE_FILL fill{};
    fill.style = SHAPE_FILL::fillSolid;
    fill.color.all = 0xFFFFFFFFu;
    draw->DrawPathPlain(&path, &line, &fill, false);
}

void CTextTool::Draw(CDraw* draw)
{
    if (!previewText)
        return;
    SRECT frame = previewText->frameRect, mapped;
    // Two mappings follow each other: the text's own matrix takes the frame to its parent here,
    // and previewMatrix takes the result to the root in the function called next.
    MatrixTransformRect(&previewText->matrix, &frame, &mapped);
    DrawDragSelectionFeedback(draw, &mapped);
}

bool CTextTool::SetCursor(CSketchView* view, SPOINT* point)
{
    if (!view || !point)
        return true;
    // The tests run from the most specific to the least: a handle of the edited text, then its
    // border, then any text under the pointer, then empty stage. Putting the text test first would
    // hide the handle and border cursors.
    if (CPicText* text = ActiveClassicText(view)) {
        const int handle = text->HitHandle(nullptr, point, TextHandleTolerance(view));
        if (handle >= 0) {
            ks::Cursor::SetCursor(static_cast<unsigned>(text->GetCursorID(handle)));
            return true;
        }
        SRECT extent;
        text->GetExtent(&extent);
        MATRIX placement = text->PlacementMatrix(), inverse;
        // The border is tested in the text's own coordinates, so that it also fits a rotated or
        // scaled text. If the placement cannot be inverted, the border test is skipped.
        if (MatrixInvert(&placement, &inverse)) {
            SPOINT local;
            MatrixTransformPoint(&inverse, point, &local);
            const int32_t t = view->HitMaxErr();
            // The border band reaches at most 20 into the text, so that most of the text keeps the
            // text cursor however large the tolerance is. With a tolerance of 60 the band runs
            // from 20 inside the edge to 65 outside; with 10, from 10 inside to 15 outside.
            const int32_t inset = std::min<int32_t>(t, 20);
            const SRECT inner{extent.xmin + inset, extent.xmax - inset, extent.ymin + inset, extent.ymax - inset};
            const SRECT outer{extent.xmin - t - 5, extent.xmax + t + 5, extent.ymin - t - 5, extent.ymax + t + 5};
            if (RectPointIn(&outer, &local) && !RectPointIn(&inner, &local)) {
                ks::Cursor::SetCursor(tt::kCursorSelectMove);
                return true;
            }
        }
    }
    if (CheckHitText(view, *point).object) {
        ks::Cursor::SetStandardCursor(1);
        return true;
    }
    ks::Cursor::SetCursor(HasDestination(view) ? tt::kCursorTextBox : tt::kCursorTextBoxNo);
    return true;
}

bool CTextTool::UI_DoMouseEvent(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& event)
{
    // The base class handles the event first. Only a press of button 1 that it accepted gets the
    // extra work below.
    const bool handled = TOOL::UI_DoMouseEvent(node, event);
    if (!handled || event.GetAction() != nubraui::ui::MouseEvent::kPress || event.GetButton() != 1)
        return handled;
    CSketchView* view = dynamic_cast<CSketchView*>(node);
    if (!view)
        return handled;
    const int clicks = event.GetClickCount();
    // Odd click counts place the caret at the press itself, without waiting for the release; even
    // counts belong to the double click.
    if (clicks % 2 == 1) {
        SPOINT point{0, 0};
        SketchViewToDocPoint(view, event.GetPosition(), &point);
        const TextHit hit = CheckHitText(view, point);
        const bool onHandle =
            hit.text && hit.text->HitHandle(nullptr, &point, TextHandleTolerance(view)) >= 0;
        // A press on a handle is left for the resize drag, so it neither moves the caret nor
        // blocks the tap.
        if (hit.object && !onHandle) {
            skipNextTap = true;
            wordDrag = false;
            const uint8_t mods = event.GetModifiers();
            // A selection drag that begins and ends at the same point places the caret, or extends
            // the selection with Shift. There is no earlier step of its own to undo, hence the
            // last false; a drag that follows undoes the step made here.
            DragGestureTextSelect select(this, view, hit.behavior, hit.text, hit.richText, false, false);
            select.DragFinished(point, point, OptionFlag(mods), ShiftFlag(mods), (mods & 1) ? 1 : 0);
        }
    } else if (wordDrag) {
        // A drag that continues the double click selects by words.
        view->Track(static_cast<const SRECT*>(nullptr));
        auto capture = std::make_shared<ToolCapture>(node, event, this);
        nubraui::ui::UI_NodeManager::Get(false)->BeginInputCapture(capture);
    }
    return handled;
}

// ---------------------------------------------------------------------------
// DragGestureTextResize

DragGestureTextResize::DragGestureTextResize(TOOL* tool, CSketchView* view, CPicText* text, int handle,
                                             SPOINT handlePoint, bool keepSelected)
    : DragGesture(view, tool), m_text(text), m_handle(handle), m_handlePoint(handlePoint),
      m_keepSelected(keepSelected)
{
    // Both matrices start as identity, so that they are usable even when there is no text or view
    // and the constructor stops early.
    MatrixIdentity(&m_startMatrix);
    MatrixIdentity(&m_inverseMatrix);
    if (!m_text || !view)
        return;
    m_startFrame = m_text->frameRect;
    CPicText::MakeFrameRectValid(m_startFrame);
    m_frame = m_startFrame;
    RunTextStep(view, 3, TransactionDescriptor(1), [&] {
        view->SelectAll(false, false, true, nullptr, false);
        // The placement is taken once, and later updates map the pointer and the handle through
        // this one inverse. The text's own changes during the drag therefore cannot shift the
        // measurement. A placement that has no inverse falls back to identity.
        m_startMatrix = m_text->PlacementMatrix();
        if (!MatrixInvert(&m_startMatrix, &m_inverseMatrix))
            MatrixIdentity(&m_inverseMatrix);
        m_text->Select(true, false);
    });
}

void DragGestureTextResize::DragUpdate(SPOINT current, SPOINT, SPOINT, signed char, signed char shift, signed char)
{
    // Each later update first undoes the one before, so the text is resized from its original
    // state and the drag leaves one step behind. The first update has nothing of its own to undo.
    if (m_firstStep)
        m_firstStep = false;
    else if (m_view)
        m_view->HandleEditUndo();
    if (!m_text || !m_view)
        return;
    SRECT bounds{0, 0, 0, 0};
    RunTextStep(m_view, kTextEditFlags, TransactionDescriptor(tt::kEditResizeText), [&] {
        SPOINT localPoint, localHandle;
        MatrixTransformPoint(&m_inverseMatrix, &current, &localPoint);
        MatrixTransformPoint(&m_inverseMatrix, &m_handlePoint, &localHandle);
        // Automatic width ends inside the step, so that its Undo brings it
        // back with the old box.
        m_text->SetHorizFlex(false);
        m_text->ResizeFrame(&localHandle, m_handle, &localPoint, &m_frame, shift != 0);
        // The text is selected just long enough to measure its selection bounds, and then takes
        // the state the gesture was made with.
        m_text->Select(true, false);
        m_view->SelectionBounds(&bounds, false);
        m_text->Select(m_keepSelected, false);
        m_view->Track(&bounds);
    });
    if (CKestoToolManager::GetInstance() && CKestoToolManager::GetInstance()->GetSelectedTool())
        kestopro::messaging::BroadcastToolCreatingObject(bounds, current);
    if (TransactionDescriptor* latest = LatestDescriptor(m_view, tt::kEditResizeText))
        latest->SetArguments(1, bounds);
    ksadocmodel::messaging::GetTransactionDescriptorUpdatedMessageBroadcaster().BroadcastMessage({});
}

void DragGestureTextResize::DragAborted(SPOINT, SPOINT, signed char, signed char, signed char)
{
    // Undo only if an update has run; otherwise the newest step in the history would be someone
    // else's.
    if (m_firstStep || !m_view)
        return;
    m_view->HandleEditUndo();
    m_view->RebuildSelProxy();
}

// ---------------------------------------------------------------------------
// DragGestureTextSelect

namespace {

// The anchor is passed by reference and lives in the gesture: the first update sets it and later
// ones only read it. Both indexes count in the text of the whole flow, so a drag can run from one
// container into another.
void SelectRichText(CPicVeldsparText* edited, CPicVeldsparText* clicked, SPOINT press, SPOINT current, bool first,
                    bool wasEdited, bool extend, bool byWords, int32_t& anchor)
{
    // The caret goes where the press lies in the laid-out lines or columns
    // of the chain, and the drag selects from there to the pointer; Shift
    // on the edited text extends its selection from its anchor. A press
    // that enters the text was made on it as it showed before: turned, if
    // it is placed in depth (the editor shows it flat from then on).
    if (first) {
        const int at = veldspar2classic::IndexAtPoint(edited, clicked, press, wasEdited);
        anchor = extend ? std::max(0, VeldsparDozade::getStartSelection(edited)) : std::max(0, at);
    }
    int to = veldspar2classic::IndexAtPoint(edited, clicked, current);
    // A pointer that hits no text selects nothing beyond the anchor, or the anchor's word in word
    // mode.
    if (to < 0)
        to = anchor;
    if (!byWords) {
        veldspar2classic::SelectRecorded(edited, anchor, to);
        return;
    }
    // After a double click: from the word at the anchor to the word at the
    // pointer, whole, the anchor's word staying selected either way.
    const std::u16string chars = VeldsparDozade::getTextInFlow(edited, false, false).Str();
    int from = 0, end = 0;
    veldspar2classic::WordsAround(chars, anchor, to, from, end);
    // Dragging back passes the ends in reverse, so the fixed end is the far side of the anchor's
    // word. That word stays whole while the pointer moves to either side of it.
    if (to < anchor)
        veldspar2classic::SelectRecorded(edited, end, from);
    else
        veldspar2classic::SelectRecorded(edited, from, end);
}

} // namespace

// With undoFirst the first update takes back the caret step recorded by the press, so press and
// drag end up as one step. It is false when the gesture itself handles the press. The word mode is
// fixed for the life of the gesture.
DragGestureTextSelect::DragGestureTextSelect(TOOL* tool, CSketchView* view, ITextBehavior* behavior, CPicText* text,
                                             CPicVeldsparText* richText, bool wordMode, bool undoFirst)
    : DragGesture(view, tool), m_behavior(behavior), m_text(text), m_richText(richText), m_wordMode(wordMode),
      m_undoFirst(undoFirst)
{
}

bool DragGestureTextSelect::DragSetCursor(SPOINT, signed char, signed char, signed char)
{
    ks::Cursor::SetStandardCursor(1);
    return true;
}

void DragGestureTextSelect::DragUpdate(SPOINT current, SPOINT, SPOINT press, signed char, signed char shift,
                                       signed char)
{
    // After the release m_enabled is false and the gesture does nothing more. It can work with a
    // behaviour or a rich text container, but needs at least one.
    if (!m_enabled || !m_view || (!m_behavior && !m_richText))
        return;
    CSketchView* view = m_view;
    CPicObj* active = nullptr;
    if (m_firstStep) {
        m_firstStep = false;
        if (m_undoFirst)
            view->HandleEditUndo();
        // Read after the undo above, so it tells which text was being edited before the press.
        // Shift extends the selection only in that text. In later updates `active` stays null,
        // since the question matters only once.
        active = view->ActiveText();
    } else {
        view->HandleEditUndo();
    }
    CPicObj* object = m_behavior ? m_behavior->GetPicObj() : m_richText;
    const bool wasActive = active && active == object;
    if (m_text) {
        const int selected = view->CountSelectedObjects();
        // Other selected objects are cleared, but a selection made up of just this text is kept.
        if (selected > 1 || (selected == 1 && view->GetTheSingleSelectedObject() != m_text))
            view->SelectAll(false, false, true, nullptr, false);
    } else if (m_richText) {
        // The flow is edited from the nearest earlier container whose
        // controller holds text.
        CPicVeldsparText* holder = m_richText;
        // Connection 0 is the previous container. The walk is bounded by kMaxChain, so a chain
        // that loops cannot hang it; if it runs off the front without finding text, the clicked
        // container itself is edited.
        for (int i = 0; i < CPicVeldsparText::kMaxChain && holder && !VeldsparDozade::containerControllerHasText(holder); ++i)
            holder = holder->GetConnectedObject(0);
        if (holder)
            object = holder;
        view->SelectAll(false, false, true, object, false);
    }
    // A negative anchor means none has been set. This differs from m_firstStep: if the rich text
    // could not be activated the anchor stays negative, and the next update tries again as a first
    // one.
    const bool firstUpdate = m_anchor < 0;
    TransactionDescriptor descriptor(tt::kEditSelectText);
    descriptor.SetArguments(2, 0, 0);
    ks::Cursor::SuppressBusy();
    RunTextStep(view, kSelectionKind, descriptor, [&] {
        if (firstUpdate)
            view->ActivateText(object);
        if (!m_text) {
            if (m_richText && object && object->IsPicVeldsparText() && view->ActiveText() == object)
                SelectRichText(static_cast<CPicVeldsparText*>(object), m_richText, press, current, firstUpdate,
                               wasActive, wasActive && shift, m_wordMode, m_anchor);
            return;
        }
        if (firstUpdate) {
            m_anchor = m_text->PointToPos(&press, nullptr);
            if (wasActive && shift) {
                m_text->ExtendSelection(m_anchor, m_wordMode);
                // After a Shift press the drag continues from the far end of the existing
                // selection, so the anchor is taken from the text and not from the press.
                m_anchor = m_text->selAnchor;
            } else if (m_wordMode) {
                m_text->WordSelection(m_anchor, m_anchor);
            } else {
                m_text->SetSelection(m_anchor, m_anchor);
            }
        } else if (m_wordMode) {
            // The selection is collapsed to the anchor, or to its word, and then extended to the
            // pointer below. Each update thus builds the range afresh and it can shrink as well as
            // grow.
            m_text->WordSelection(m_anchor, m_anchor);
        } else {
            m_text->SetSelection(m_anchor, m_anchor);
        }
        bool outside = false;
        const int pos = m_text->PointToPos(&current, &outside);
        m_text->ExtendSelection(pos, m_wordMode);
        // A pointer outside the text scrolls it, and the whole view is redrawn only when the text
        // reports that it moved.
        if (outside && m_text->ScrollUpdate(-1, -1))
            view->InvalidateDocRect(nullptr, false, false);
        if (firstUpdate && wasActive)
            m_text->Select(true, false);
    });
    if (m_finishing)
        ks::Cursor::RestoreBusy();
    else
        ks::Cursor::RestoreBusy();
    if (TransactionDescriptor* latest = LatestDescriptor(view, tt::kEditSelectText); latest && m_behavior) {
        int start = 0, end = 0;
        // The range is read back from the text after the step, because word mode can make it wider
        // than the two points.
        m_behavior->GetRange(start, end, false);
        latest->SetArguments(2, start, end);
    }
}

void DragGestureTextSelect::DragFinished(SPOINT point, SPOINT press, signed char option, signed char shift,
                                         signed char command)
{
    if (!m_enabled)
        return;
    m_finishing = true;
    // The release runs one last update, so the range ends at the release point; m_enabled must
    // still be true for it and is cleared only afterwards.
    DragUpdate(point, point, press, option, shift, command);
    m_enabled = false;
}

// ---------------------------------------------------------------------------
// CTextLinkContainersTool

void CTextLinkContainersTool::Activate(signed char activate, signed char a, signed char b, int toolIndex)
{
    CTextTool::Activate(activate, a, b, toolIndex);
    // Runs on activation and deactivation alike, so a loaded container is never carried over from
    // an earlier use of the tool.
    UnloadCursor();
}

void CTextLinkContainersTool::UnloadCursor()
{
    if (!loadedContainer)
        return;
    // The container belongs to the page; only the pointer is dropped. Calling this with nothing
    // loaded does nothing, so callers may repeat it.
    loadedContainer = nullptr;
    linkSide = 0;
}

bool CTextLinkContainersTool::SetCursor(CSketchView* view, SPOINT* point)
{
    if (!loadedContainer)
        return CTextTool::SetCursor(view, point);
    return true;
}

// Returns true if the point lies on the loaded container itself, and then changes nothing.
// Otherwise it ends editing and clears the selection, which Tap relies on: TextTap would spend the
// click on that and make no container.
bool CTextLinkContainersTool::DeActivateText(CSketchView* view, SPOINT point)
{
    CSketchViewTarget target;
    target.point = point;
    target.textByBounds = true;
    view->FindTarget(&target);
    if (target.obj == loadedContainer)
        return true;
    RunTextStep(view, kSelectionKind, TransactionDescriptor(tt::kEditSelectNone), [&] {
        view->ActivateText(nullptr);
        view->SelectAll(false, false, true, nullptr, false);
    });
    return false;
}

void CTextLinkContainersTool::Tap(CSketchView* view, SPOINT point, signed char option, signed char shift,
                                  signed char command)
{
    if (!loadedContainer || !view) {
        TextTap(view, point, option, shift, command);
        return;
    }
    // The outer step spans the creation of the container and its linking, which open steps of
    // their own inside it.
    RunTextStep(view, kTextEditFlags, TransactionDescriptor(tt::kEditText), [&] {
        // Over a container the click links it; elsewhere it makes the new
        // container, which takes the loaded one's size.
        CSketchViewTarget target;
        target.point = point;
        target.textByBounds = true;
        view->FindTarget(&target);
        // Worked out before TextTap runs, since that may put a new container under the point and
        // the two cases could no longer be told apart.
        const bool sizeFromLoaded = !(target.obj && target.obj->IsPicVeldsparText());
        const bool onLoaded = DeActivateText(view, point);
        TextTap(view, point, option, shift, command);
        // A click on the loaded container itself cancels the linking.
        if (onLoaded) {
            UnloadCursor();
            return;
        }
        // TextTap returns early over an existing container, so that one is made active here. A
        // newly made container is active already. Either way SetConnections finds its partner
        // through ActiveText.
        if (!sizeFromLoaded)
            view->ActivateText(target.obj);
        SetConnections(view, sizeFromLoaded);
    });
    UnloadCursor();
}

namespace {

// The last container of a flow.
CPicVeldsparText* LastOfChain(CPicVeldsparText* container)
{
    std::vector<CPicVeldsparText*> chain;
    container->GetOrderedLinkedContainerList(chain);
    // An empty list stands for a container without links, which is its own last one.
    return chain.empty() ? container : chain.back();
}

} // namespace

void CTextLinkContainersTool::SetConnections(CSketchView* view, bool sizeFromLoaded)
{
    if (!loadedContainer || !view)
        return;
    auto* loaded = loadedContainer->IsPicVeldsparText() ? static_cast<CPicVeldsparText*>(loadedContainer) : nullptr;
    CPicObj* active = view->ActiveText();
    auto* clicked = active && active->IsPicVeldsparText() ? static_cast<CPicVeldsparText*>(active) : nullptr;
    // Linking needs two different rich text containers. One that is already in the loaded one's
    // chain is refused, because joining it again would close the chain into a loop. If the tap
    // made a classic text or nothing, the cursor is just unloaded.
    if (!loaded || !clicked || clicked == loaded || loaded->InChain(clicked)) {
        UnloadCursor();
        return;
    }
    RunTextStep(view, kTextEditFlags, TransactionDescriptor(tt::kEditText), [&] {
        bool made = false;
        if (linkSide == 1) {
            // The old neighbours are read before the new link replaces them. Take a loaded A in
            // A-B and a clicked C in X-C-D: A is linked to C, B goes behind D, the last of C's
            // chain, and X goes before the head of A's chain, which gives X-A-C-D-B.
            CPicVeldsparText* oldNext = loaded->GetConnectedObject(1);
            CPicVeldsparText* oldPrev = clicked->GetConnectedObject(0);
            made = loaded->SetNextConnection(clicked);
            if (oldNext)
                LastOfChain(clicked)->SetNextConnection(oldNext);
            if (oldPrev)
                loaded->GetParentLinkedContainer()->SetPrevConnection(oldPrev);
        } else {
            // The mirror case, where the clicked container goes before the loaded one. The loaded
            // one's old predecessor joins the front of the clicked chain, and the clicked one's
            // old successor goes behind the last container of the loaded chain.
            CPicVeldsparText* oldPrev = loaded->GetConnectedObject(0);
            CPicVeldsparText* oldNext = clicked->GetConnectedObject(1);
            made = loaded->SetPrevConnection(clicked);
            if (oldPrev)
                clicked->GetParentLinkedContainer()->SetPrevConnection(oldPrev);
            if (oldNext)
                LastOfChain(loaded)->SetNextConnection(oldNext);
        }
        if (made && sizeFromLoaded) {
            SRECT bounds;
            loaded->GetFrame(&bounds, kLastFrame);
            const int64_t w = int64_t(bounds.xmax) - bounds.xmin, h = int64_t(bounds.ymax) - bounds.ymin;
            // The size is copied only from a frame that is not empty and at most 163839 (0x27FFF)
            // on either side; otherwise the new container keeps its default size. The sides are
            // computed in 64 bits so the check itself cannot overflow.
            if (!RectIsEmpty(&bounds) && w <= 0x27FFF && h <= 0x27FFF) {
                const SRECT box = clicked->GetBox();
                // Only width and height are taken over, and the corner stays where the click put
                // it. A loaded frame of 4000 by 2000 turns a box that starts at 0, 0 into 0 to
                // 4000 and 0 to 2000.
                clicked->SetRawBounds(SRECT{box.xmin, box.xmin + static_cast<int32_t>(w), box.ymin,
                                            box.ymin + static_cast<int32_t>(h)});
            }
        }
        // Without a live stage the flow is not told of the link: a new
        // head takes the markup of the flow it joins.
        if (!clicked->GetConnectedObject(0))
            clicked->SetData(loaded->GetParentLinkedContainer()->GetData());
    });
    UnloadCursor();
}
