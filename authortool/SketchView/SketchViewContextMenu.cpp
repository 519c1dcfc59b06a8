// What a right click on the stage does before its menu opens: the selection
// follows the click, and the kind of what is selected names the menu.
#include <string>

#include "SketchView/SketchView.h"
#include "History/TransactionDescriptor.h"
#include "History/UndoStep.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/TextBehavior.h"

namespace {

// A right click is turned into a menu name, with the selection brought up to date on the way.
// DoContextMenuPrep maps the point to document coordinates, lets a shape hint answer first, then
// selects what was hit or deselects everything. Only after that does it count the selected objects
// and gather their kinds as bits, because both depend on the new selection. MenuForKinds turns the
// two into the name, and an empty name comes back while a script is running.
constexpr int kEditSelectNone = 11;

// The kind bits of the selection that pick the menu.
enum : int {
    // Each kind has a bit of its own, so the kinds of several objects can be joined with OR into
    // one mask.
    kKindShape = 1,
    kKindStaticText = 2,
    kKindGroup = 4,
    kKindStaticTextActive = 8,
    kKindOther = 16,
    kKindEditableText = 64,
    kKindEditableTextActive = 128,
    kKindVideo = 256,
    kKindBitmap = 512,
};

ITextBehavior* TextBehaviorOf(CPicObj* object)
{
    if (!object || !(object->IsPicText() || object->IsPicVeldsparText()))
        return nullptr;
    return dynamic_cast<ITextBehavior*>(object);
}

// The object must not be null. A shape that is no group adds nothing here, since DoContextMenuPrep
// takes kKindShape from HasSelection instead.
int KindOf(CPicObj* object)
{
    if (ITextBehavior* text = TextBehaviorOf(object))
        return text->IsEditable() ? kKindEditableText : kKindStaticText;
    if (object->IsPicBitmap())
        return kKindBitmap;
    if (object->IsPicVideoStream())
        return kKindVideo;
    if (!object->IsPicShape())
        return kKindOther;
    auto* shape = object->GetCPicShapePtr();
    return shape && shape->IsGroup() ? kKindGroup : 0;
}

std::u16string MenuForKinds(int kinds, int count)
{
    // The whole mask is compared, so mixed kinds fall to the default. A bitmap with a shape gives
    // 512 | 1 = 513; static with editable text gives 2 | 64 = 66 and lands there too, although
    // either alone gets the text menu.
    switch (kinds) {
    case 0: return u"cmSketchviewDefault";
    case kKindShape: return u"cmSketchviewShape";
    case kKindStaticText:
    case kKindEditableText: return u"cmSketchviewText";
    case kKindGroup: return u"cmSketchviewGroup";
    case kKindStaticTextActive:
    case kKindEditableTextActive: return u"cmSketchviewTextActive";
    case kKindOther: return count == 1 ? u"cmSketchviewButton" : u"cmSketchviewSymbol";
    case kKindVideo: return u"cmSketchviewVideo";
    case kKindBitmap: return u"cmSketchviewBitmap";
    default: return u"cmSketchviewSymbol";
    }
}

} // namespace

std::u16string CSketchView::DoContextMenuPrep(const nubraui::ui::PointF& point)
{
    ViewTools* tools = GetViewTools();
    if (tools && tools->IsRunningScript())
        return {};
    const SPOINT scrolled = GetScrolledOffset();
    SPOINT device{static_cast<SCOORD>(point.x) - scrolled.x, static_cast<SCOORD>(point.y) - scrolled.y};
    MATRIX toDoc;
    DeviceToDoc(&toDoc, true, false);
    SPOINT at;
    MatrixTransformPoint(&toDoc, &device, &at);

    // A hint of the keyframe at the active frame, while hints show.
    if (GetMode() == kHintMode && !Playing()) {
        // A hint that is hit ends the work here, before the target search and with no selection
        // step run.
        if (CPicFrame* key = HintKeyframe(); key && key->IsShapeHintAvail() && key->SetSelectedHint(HitMaxErr(), &at, true))
            return u"cmSketchviewShapeHint";
    }

    CSketchViewTarget target;
    target.point = at;
    if (!FindTarget(&target)) {
        if (GetPage())
            RunAsUndoStep(GetPage(), TransactionDescriptor(kEditSelectNone),
                          [&] { SelectAll(false, false, true, nullptr, false); });
    } else {
        ITextBehavior* active = TextBehaviorOf(ActiveText());
        // While a Veldspar text is being edited, the click leaves the selection as it is.
        if (!(active && active->IsVeldsparText())) {
            // The click selects as the selection tool's would, with Command
            // down so that the arrow stands in for most tools.
            ViewToolKeys& machine = GetToolMachine();
            machine.DoKeyDown(nubraui::ui::kKeyCommand, false);
            machine.GoToNextState();
            // Asked only after the state change above, since the key can alter which tool is
            // active.
            if (tools && (tools->IsActive(ViewTool::kSelection, false) || tools->IsActive(ViewTool::kFreeTransform, false)))
                tools->SelectionToolTap(this, &at, false, true);
            // Pairs with the key down above; without it the machine would go on as if Command were
            // held.
            machine.DoKeyUp(nubraui::ui::kKeyCommand);
            machine.GoToNextState();
        }
    }

    // How many objects are selected (two is enough), and of which kinds.
    CPicObj* edited = ActiveText();
    int count = 0;
    {
        CViewParentIter iter(this, CViewParentIter::kReverse);
        while (CPicShape* frame = iter.NextFrame()) {
            // Counting stops at two because MenuForKinds only tells one from more. The edited text
            // counts even when it is not selected, and once when it is both.
            for (CPicObj* object = frame->GetFirstChild(); object && count < 2; object = object->GetNext()) {
                if (object->IsSelected() || object == edited)
                    ++count;
            }
            if (count >= 2)
                break;
        }
    }
    int kinds = 0;
    if (ITextBehavior* text = TextBehaviorOf(edited)) {
        // The edited text alone decides the kind: the mask is a single bit, 128 or 8, whatever
        // else is selected.
        kinds = text->IsEditable() ? kKindEditableTextActive : kKindStaticTextActive;
    } else {
        kinds = HasSelection(kSelShapeOrDrawing, false) ? kKindShape : 0;
        CViewParentIter iter(this, CViewParentIter::kReverse);
        while (CPicShape* frame = iter.NextFrame()) {
            for (CPicObj* object = frame->GetFirstChild(); object; object = object->GetNext()) {
                if (object->IsSelected())
                    kinds |= KindOf(object);
            }
        }
    }
    return MenuForKinds(kinds, count);
}
