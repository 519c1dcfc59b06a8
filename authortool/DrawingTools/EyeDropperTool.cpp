/*
 * Picks a colour, fill or line style from under a point and hands it to the colour manager and the
 * drawing tools. Tap sorts what it finds: whole objects first, then an edge with a line, then a
 * contour with a fill, then a plain pixel. With Shift, ApplyEverywhere gives one colour to text,
 * pencil and brush; without it, PickFill, PickStroke or the text branch also makes its tool
 * current, while a symbol drawing only sets the fill colour. Colour manager changes sit inside
 * PickOnly scopes. SetCursor repeats the hit test to preview the kind of pick.
 */
#include "DrawingTools/EyeDropperTool.h"

#include <cmath>

#include "Cursor/KsCursor.h"
#include "AppFramework/SketchDocSwatches.h"
#include "SketchView/SketchView.h"
#include "ColorManagement/ColorDef.h"
#include "ColorManagement/ColorList.h"
#include "ColorManagement/TarvelColorDef.h"
#include "ColorManagement/manager/ColorManager.h"
#include "DrawingTools/BuiltinTools.h"
#include "SketchView/SNAP.h"
#include "DrawingTools/TextTool.h"
#include "DrawingTools/ToolManager.h"
#include "Geometry/Shape.h"
#include "History/EditType.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/PicBitmap.h"
#include "ObjectStore/PicShapeObj.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/PicUpdate.h"
#include "nubraui/controls/ScreenAccess.h"
#include "nubraui/ui/SubView.h"

namespace ed = eyedropper;

namespace {

// The tool kinds the eyedropper hands its pick to.
constexpr int kKindText = 4;
// A kind goes to GetToolIndex, a mode to SetPaintStyle or SetMode. The two sixes below are
// therefore unrelated and must not be merged.
constexpr int kKindPaintBucket = 6;
constexpr int kKindInkBottle = 7;
constexpr int kPaintBucketMode = 6;
constexpr int kInkBottleMode = 3;
// "Modify Document", a step of its own.
constexpr int kDropperEditModifyDocument = 274;

// Scales each byte channel to 0..1, so 51 becomes 0.2 and 255 becomes 1.
TarvelColorDef ColourDefOf(SRGB rgb)
{
    return TarvelColorDef(nubraui::drawbot::ColorRGBA{rgb.rgb.red / 255.f, rgb.rgb.green / 255.f, rgb.rgb.blue / 255.f,
                                                      rgb.rgb.alpha / 255.f},
                          true);
}

// Picks change the current colours only: the selection keeps its own.
class PickOnly
{
public:
    // The old value is saved in the initializer, before the body clears the flag.
    PickOnly() : m_was(theColorManager.m_applyToSelection) { theColorManager.m_applyToSelection = (false); }
    // Puts back the saved value rather than true, so nested scopes and early returns leave the
    // flag as it was.
    ~PickOnly() { theColorManager.m_applyToSelection = (m_was); }
    PickOnly(const PickOnly&) = delete;
    PickOnly& operator=(const PickOnly&) = delete;

private:
    bool m_was;
};

CKestoToolManager* Tools() { return CKestoToolManager::GetInstance(); }

// Does nothing when either the manager or the tool is null, so callers may pass a tool they did
// not check.
void MakeCurrent(TOOL* tool, int kind)
{
    if (CKestoToolManager* tools = Tools(); tools && tool)
        tools->SetTool(tool, true, true, GetToolIndex(kind));
}

// A whole object: one that is neither a drawing object, a primitive, a
// group nor a raw shape.
bool WholeObject(const CSketchViewTarget& target)
{
    return target.obj && target.obj->GetObjectBits() == 0 && !target.obj->GetMultiPicObj() &&
           !target.obj->IsPicFrame();
}

// Index 0 after masking means the edge carries no line, so such an edge is passed over and the
// contour gets its turn.
bool EdgeWithLine(const CSketchViewTarget& target)
{
    return target.shape && target.edge && (target.edge->line & styleIndexMask) != 0;
}

bool ContourWithFill(const CSketchViewTarget& target)
{
    return target.shape && target.contour && (target.contour->fill & styleIndexMask) != 0;
}

SHAPE_FILL SolidFill(uint32_t colour)
{
    SHAPE_FILL fill{};
    fill.style = SHAPE_FILL::fillSolid;
    fill.color.all = colour;
    return fill;
}

// The pixel of a bitmap instance under a page point; false when the
// instance has no pixels or the point maps outside them.
bool BitmapPixel(CPicBitmap* instance, SPOINT point, uint32_t& colour)
{
    // Every check that fails returns before colour is written, so the caller's value stays
    // untouched.
    CMediaBits* item = instance->GetBits();
    if (!item || !item->bitmap.bits || item->bitmap.width <= 0 || item->bitmap.height <= 0)
        return false;
    MATRIX m;
    instance->GetMatrix(&m);
    MATRIX inverse;
    // An instance flattened to zero width or height has no inverse, so no pixel can be named for
    // the point.
    if (!MatrixInvert(&m, &inverse))
        return false;
    SPOINT local;
    MatrixTransformPoint(&inverse, &point, &local);
    CPicBounds raw;
    instance->GetRawBounds(&raw);
    if (raw.IsEmpty())
        return false;
    // The order is left, right, top, bottom. Mapping the raw bounds onto this rectangle gives the
    // scale from object units to pixels.
    const SRECT pixels{0, item->bitmap.width, 0, item->bitmap.height};
    MATRIX toPixels;
    MatrixMap(&raw.m_rect, &pixels, &toPixels);
    // Towards the top left by half a pixel, so that the pixel whose area
    // holds the point is read.
    if (toPixels.a != 0)
        local.x -= static_cast<SCOORD>((int64_t(0x8000) << 16) / toPixels.a >> 16);
    // Each axis has its own scale, and zero is skipped to avoid dividing by it. With a scale of
    // 3277, the division gives 655320 and the shift leaves 9, just under half of a 20 unit pixel.
    if (toPixels.d != 0)
        local.y -= static_cast<SCOORD>((int64_t(0x8000) << 16) / toPixels.d >> 16);
    SPOINT at;
    MatrixTransformPoint(&toPixels, &local, &at);
    // The far edges are exclusive: in a bitmap 200 pixels wide, column 199 is the last one read.
    if (at.x < 0 || at.y < 0 || at.x >= item->bitmap.width || at.y >= item->bitmap.height)
        return false;
    item->bitmap.LockBits();
    colour = item->bitmap.GetRGBPixel(at.x, at.y);
    item->bitmap.UnlockBits();
    return true;
}

// The colour list of the document that holds fills of this kind.
CColorList* ListFor(CSketchDoc* doc, const SHAPE_FILL& fill)
{
    // A null result, here or for a fill that is neither solid nor gradient, makes
    // AddFillToDocument give up without opening a transaction.
    if (!doc)
        return nullptr;
    const CSketchDocSwatches& swatches = SwatchesOf(*doc);
    if (fill.style == SHAPE_FILL::fillSolid)
        return swatches.GetColorList();
    // Gradients go to the special fill list, or to the plain colour list when the document has
    // none.
    if (fill.style & SHAPE_FILL::fillGradientBit)
        return swatches.GetSpecialFillList() ? swatches.GetSpecialFillList() : swatches.GetColorList();
    return nullptr;
}

// Takes back (or puts back) a swatch that a pick added to a colour list.
class SwatchAddedUndoItem : public CUndoItem
{
public:
    // The flag tells which state the list is in: true means the swatch is present and Apply
    // removes it, false means Apply adds it again.
    SwatchAddedUndoItem(CColorList* list, int index, const SHAPE_FILL& fill, bool added)
        : m_list(list), m_index(index), m_fill(fill), m_added(added)
    {
    }
    void Apply() override
    {
        if (!m_list)
            return;
        // Each direction records its opposite in the running transaction, which is how undo and
        // redo alternate. The index is only right while the list is as it was just after the add,
        // so the items rely on being applied in order.
        if (m_added) {
            m_list->RemoveAtIndex(m_index);
            if (CUndoTransaction::theUndo)
                CUndoTransaction::theUndo->AddItem(new SwatchAddedUndoItem(m_list, m_index, m_fill, false));
            return;
        }
        SHAPE_FILL copy = m_fill;
        // The swatch may come back at another place, so the new item stores the index returned
        // now, not m_index. A negative index means nothing was added, and nothing is recorded.
        const int index = m_list->AddColor(&copy);
        if (CUndoTransaction::theUndo && index >= 0)
            CUndoTransaction::theUndo->AddItem(new SwatchAddedUndoItem(m_list, index, m_fill, true));
    }

private:
    CColorList* m_list;
    int m_index;
    SHAPE_FILL m_fill;
    bool m_added;
};

} // namespace

SRGB CEyeDropperTool::SampleScreen(CSketchView* view, SPOINT point)
{
    SRGB black;
    black.all = 0xFF000000u;
    // The cast of a null view also gives null, so that case returns opaque black before the view
    // is used.
    auto* node = dynamic_cast<nubraui::ui::UI_SubView*>(view);
    nubraui::controls::ScreenSampler* sampler = nubraui::controls::GetScreenSampler();
    if (!node || !sampler)
        return black;
    MATRIX toDevice;
    view->DocToDevice(&toDevice, true, false);
    SPOINT device;
    MatrixTransformPoint(&toDevice, &point, &device);
    const SPOINT offset = view->GetScrolledOffset();
    // This is the global origin in the node's own coordinates, so subtracting it turns local into
    // global. If it is (-100, -40), the local point (30, 10) becomes (130, 50).
    const nubraui::ui::PointF origin = node->UI_GlobalToLocal(nubraui::ui::PointF{0, 0});
    const float x = static_cast<float>(device.x + offset.x) - origin.x;
    const float y = static_cast<float>(device.y + offset.y) - origin.y;
    nubraui::drawbot::ColorRGBA colour{0, 0, 0, 1};
    if (!sampler->Sample(x, y, colour))
        return black;
    // Clamps before rounding, so values outside 0..1 cannot wrap in the byte: 0.5 gives 128 and
    // 1.2 gives 255.
    auto byte = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255)); };
    SRGB out;
    out.rgb.red = byte(colour.red);
    out.rgb.green = byte(colour.green);
    out.rgb.blue = byte(colour.blue);
    out.rgb.alpha = 255;
    return out;
}

bool CEyeDropperTool::AddFillToDocument(CSketchView* view, const SHAPE_FILL& fill)
{
    CSketchDoc* doc = view ? view->GetDocument() : nullptr;
    CColorList* list = ListFor(doc, fill);
    CDocumentPage* page = view ? view->GetPage() : nullptr;
    if (!list || !page)
        return false;
    SHAPE_FILL copy = fill;
    // A fill already in the list ends here, so repeated picks add neither a duplicate swatch nor
    // an undo step.
    if (list->FindColor(&copy))
        return false;
    bool added = false;
    TransactionBlock block(page);
    block.BeginTransaction(256, TransactionDescriptor(kDropperEditModifyDocument));
    try {
        const int index = list->AddColor(&copy);
        if (index >= 0) {
            // Added after AddColor because it needs the index. Without a current undo transaction
            // the swatch is still added, just not recorded.
            if (CUndoTransaction::theUndo)
                CUndoTransaction::theUndo->AddItem(new SwatchAddedUndoItem(list, index, fill, true));
            added = true;
        }
        block.EndTransaction();
    } catch (...) {
        // An exception from AddColor, the undo item or EndTransaction lands here, and the result
        // is false even if added was already set.
        block.AbortTransaction(nullptr);
        return false;
    }
    return added;
}

void CEyeDropperTool::ApplyEverywhere(SRGB colour)
{
    CKestoToolManager* tools = Tools();
    // The brush reloads the colour manager's fill when it changes: its own
    // fill (a gradient keeps its kind and matrix) is read first.
    BRUSH* brush = tools ? tools->Brush() : nullptr;
    // A copy, not a reference, because the colour manager calls below can change the brush's fill.
    const SHAPE_FILL brushFill = brush ? brush->fill : SHAPE_FILL{};
    {
        PickOnly only;
        theColorManager.SetFillColor(false, ColourDefOf(colour), false);
        theColorManager.SetStrokeColor(false, ColourDefOf(colour), false);
    }
    // Without a tool manager the colour manager has still taken the pick.
    if (!tools)
        return;
    // Only the colour attribute is passed, so the text tool keeps its font and other settings.
    if (CTextTool* text = tools->Text()) {
        CTextStyle style;
        style.color = colour;
        text->ApplyTextStyle(&style, CTextStyle::kColor, true);
    }
    PENCIL* pencil = tools->Pencil();
    if (pencil)
        pencil->strokeStyle.fill.color = colour;
    if (brush) {
        // Only the colour of the saved fill is replaced, and the pencil gets the same fill so that
        // both tools agree.
        SHAPE_FILL fill = brushFill;
        fill.color = colour;
        brush->SetFill(fill);
        if (pencil)
            pencil->fillStyle = fill;
    }
}

void CEyeDropperTool::PickFill(CSketchView* view, const SHAPE_FILL& fill, bool addToDocument)
{
    CKestoToolManager* tools = Tools();
    {
        PickOnly only;
        // The colour manager receives a single RGB value even for a gradient. The full fill
        // reaches the tools separately below.
        theColorManager.SetFillColor(false, ColourDefOf(CColorDef(fill).GetRGB()), false);
    }
    if (!tools)
        return;
    if (PENCIL* pencil = tools->Pencil())
        pencil->fillStyle = fill;
    // The active view's document gets the swatch, and the view passed in is used only when no view
    // is active.
    if (addToDocument)
        if (CSketchView* active = GetActiveSketchView() ? GetActiveSketchView() : view)
            AddFillToDocument(active, fill);
    BRUSH* brush = tools->Brush();
    MakeCurrent(brush, kKindPaintBucket);
    // Comes after MakeCurrent, so the complete fill is what the brush ends up with, whatever
    // activation loaded.
    if (brush) {
        brush->SetFill(fill);
        brush->lockFill = true;
        brush->SetPaintStyle(kPaintBucketMode);
    }
}

void CEyeDropperTool::PickStroke(const SHAPE_LINE& line)
{
    CKestoToolManager* tools = Tools();
    {
        PickOnly only;
        theColorManager.SetStrokeColor(false, ColourDefOf(line.fill.color), false);
        // The whole line becomes the current stroke; announced as read
        // from the selection, so that no selected stroke takes it.
        theColorManager.SetStrokeStyle(line, true, false);
    }
    PENCIL* pencil = tools ? tools->Pencil() : nullptr;
    // Without a pencil the pick stops at the colour manager and the current tool stays.
    if (!pencil)
        return;
    pencil->strokeStyle = line;
    pencil->SetMode(kInkBottleMode);
    MakeCurrent(pencil, kKindInkBottle);
    // Activation reloads the colours; the ink bottle keeps the whole line.
    pencil->strokeStyle = line;
}

void CEyeDropperTool::Tap(CSketchView* view, SPOINT point, signed char, signed char shift, signed char)
{
    if (!view)
        return;
    // Text editing is closed and the selection merged before the search, so the target's pointers
    // describe the page as it is afterwards.
    DeactivateActiveText();
    view->MergeSelection(true, false);
    uint32_t hitColour = 0;
    CSketchViewTarget target;
    target.point = point;
    target.textByBounds = true;
    target.colorOut = &hitColour;
    view->FindTarget(&target);
    bool pixelHit = target.colorFound;
    CPicObj* object = target.obj;
    // A colour found on a symbol is not used. Symbols that are not drawings pass both whole-object
    // blocks and end at the edge, contour or screen steps.
    if (pixelHit && object && object->IsPicSymbol())
        pixelHit = false;
    const bool applyBoth = pixelHit && shift;
    CKestoToolManager* tools = Tools();

    // A drawing held as a symbol: its fill colour becomes the current one,
    // and the tool stays (a symbol gives no pixel hit, so Shift adds nothing).
    if (auto* drawing = WholeObject(target) ? dynamic_cast<CPicShapeObj*>(object) : nullptr) {
        CColorDef colour;
        bool uniform = true;
        // A drawing with mixed fills has no single colour to offer, so the tap changes nothing.
        if (drawing->GetFillColor(&colour, &uniform) && uniform) {
            PickOnly only;
            theColorManager.SetFillColor(false, ColourDefOf(colour.GetRGB()), false);
        }
        return;
    }

    if (WholeObject(target) && !object->IsPicSymbol()) {
        if (object->IsPicText()) {
            auto* text = static_cast<CPicText*>(object);
            CTextStyle style;
            text->GetStyleFromPos(&style, text->PointToPos(&point, nullptr));
            style.color.all = ed::Substituted(style.color.all);
            if (shift) {
                ApplyEverywhere(style.color);
                return;
            }
            // Without Shift the text tool takes over all attributes of the style at the tapped
            // position, not just the colour.
            CTextTool* textTool = tools ? tools->Text() : nullptr;
            if (textTool)
                textTool->ApplyTextStyle(&style, CPicText::kAllAttributes, true);
            {
                // Before the text tool is made current: its activation
                // takes the fill colour as the text colour.
                PickOnly only;
                theColorManager.SetFillColor(false, ColourDefOf(style.color), false);
            }
            MakeCurrent(textTool, kKindText);
            return;
        }
        uint32_t pixel = 0;
        // A bitmap is read from its own pixels rather than from hitColour, so the pick is the
        // stored colour, not the one drawn on the page.
        if (object->IsPicBitmap() && BitmapPixel(static_cast<CPicBitmap*>(object), point, pixel)) {
            pixel = ed::Substituted(pixel);
            SRGB c;
            c.all = pixel;
            if (shift) {
                ApplyEverywhere(c);
                return;
            }
            PickFill(view, SolidFill(pixel), false);
        } else if (!object->IsPicBitmap() && pixelHit) {
            // Other whole objects offer only the colour found by the search. No swatch is added
            // for picks from whole objects, hence the false.
            PickFill(view, SolidFill(hitColour), false);
        }
        // Reached with Shift by non-bitmap objects, after PickFill has already switched tools, and
        // by bitmaps whose own pixel could not be read.
        if (applyBoth) {
            SRGB c;
            c.all = hitColour;
            ApplyEverywhere(c);
        }
        return;
    }

    // The edge is tested before the contour, so a tap on an outline picks the line even where a
    // fill lies beside it.
    if (EdgeWithLine(target)) {
        SHAPE_LINE line;
        // Copies the line out of the shape's style table, so the substitution on the next line
        // does not alter the artwork.
        ShapeGetLine(target.shape, target.edge->line & styleIndexMask, &line);
        line.fill.color.all = ed::Substituted(line.fill.color.all);
        if (shift) {
            ApplyEverywhere(line.fill.color);
            return;
        }
        PickStroke(line);
        return;
    }
    SHAPE_FILL fill{};
    if (ContourWithFill(target))
        ShapeGetFill(target.shape, target.contour->fill & styleIndexMask, &fill);
    else if (pixelHit)
        fill = SolidFill(hitColour);
    else
        fill = SolidFill(SampleScreen(view, point).all);
    // Only solid fills are substituted here. For gradients and other styles the colour field is
    // left as read.
    if (fill.style == SHAPE_FILL::fillSolid)
        fill.color.all = ed::Substituted(fill.color.all);
    if (shift) {
        ApplyEverywhere(fill.color);
        return;
    }
    // The only pick that may add a swatch to the document.
    PickFill(view, fill, true);
}

bool CEyeDropperTool::SetCursor(CSketchView* view, SPOINT* point)
{
    unsigned cursor = ed::kCursorDropper;
    if (view && point) {
        CSketchViewTarget target;
        target.point = *point;
        target.textByBounds = true;
        view->FindTarget(&target);
        // The order of tests follows Tap, so the cursor announces what a click would pick. A
        // symbol matches no inner branch and keeps the plain dropper.
        if (WholeObject(target)) {
            CPicObj* object = target.obj;
            if (object->IsPicText() || object->IsPicVeldsparText())
                cursor = ed::kCursorEmptyText;
            else if (object->IsPicBitmap())
                cursor = ed::kCursorDropperFill;
        } else if (EdgeWithLine(target)) {
            cursor = ed::kCursorDropperStroke;
        } else if (ContourWithFill(target)) {
            cursor = ed::kCursorDropperFill;
        }
    }
    // The colour cursor shows only over something that already changed the cursor. Over empty
    // space the plain dropper stays, even with the key down.
    if (ConstrainKeyIsDown() && cursor != ed::kCursorDropper)
        cursor = ed::kCursorDropperColor;
    ks::Cursor::SetCursor(cursor);
    return true;
}
