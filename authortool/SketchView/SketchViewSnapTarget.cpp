// Snapping the selection onto a target object: component instances that
// scroll another object attach to it and name it as their target; a
// component that takes dropped instances adopts them. Also the orientation
// parameters of component instances and the list of symbols whose cached
// bitmaps wait for an update.
#include <string>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "Geometry/Shape.h"
#include "History/TransactionDescriptor.h"
#include "History/UndoStep.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicSymbol.h"
#include "Components/PropertyInstance.h"

namespace {

constexpr int kSnapTargetEditReshape = 15;

// The names given to unnamed targets count up for the program's lifetime.
int gSnapTargetNameCounter = 0;

// The counter is read before it is raised, so the first call gives InstanceName_0 and the second
// InstanceName_1. It is called only for a target with no name of its own, so a named target uses
// up no number.
CString NextSnapTargetName()
{
    CString name(u"InstanceName_@0");
    name.Replace(u"@0", CString::FromUtf8(std::to_string(gSnapTargetNameCounter++)));
    return name;
}

// Reading and writing share this test, so a component that GetSymbolInfo reports as a scroller is
// one whose target name SetSymbolInfo can fill in.
bool IsScrollTargetKey(const CString& key)
{
    return key == CString(u"_targetInstanceName") || key == CString(u"scrollTargetName");
}

// The parameters of a component instance of a component symbol, brought in
// line with the component's definition; null for anything else.
CPropertyInstance* SyncedComponentParameters(CPicObj* object)
{
    CPicSymbol* instance = object ? object->GetCPicSymbolPtr() : nullptr;
    if (!instance || !instance->IsComponent())
        return nullptr;
    CPropertyInstance& parameters = instance->GetPropertyInstance();
    // Both callers walk the parameter list directly, so it has to match the definition before they
    // see it. The returned pointer refers to the instance's own parameters; the caller does not
    // own it.
    parameters.SynchronizeParameters();
    return &parameters;
}

} // namespace

// The outputs are written only when a matching parameter turns up, so the caller must set defaults
// first. SnapSelectionToTarget passes in false and -1, and a -1 that comes back means the
// component has no orientation parameter. Either pointer may be null when the caller has no use
// for that answer.
void CSketchView::GetSymbolInfo(CPicObj* object, bool* hasScrollTarget, int* horizontal)
{
    if (!GetDocument())
        return;
    CPropertyInstance* parameters = SyncedComponentParameters(object);
    if (!parameters)
        return;
    for (const NameValueInfo& parameter : parameters->m_instanceProps.m_params) {
        const CString& key = parameter.GetVariableOrName();
        if (IsScrollTargetKey(key)) {
            if (hasScrollTarget)
                *hasScrollTarget = true;
        } else if (key == CString(u"horizontal")) {
            if (horizontal)
                *horizontal = parameter.m_value.GetBoolean() ? 1 : 0;
        } else if (key == CString(u"direction")) {
            // Only the exact text "horizontal" gives 1; "vertical" or any other text gives 0. If a
            // component has both a boolean and a direction parameter, the later one in the list
            // decides.
            if (horizontal)
                *horizontal = parameter.m_value.GetValue() == CString(u"horizontal") ? 1 : 0;
        }
    }
}

void CSketchView::SetSymbolInfo(CPicObj* object, const CString& targetName, bool horizontal)
{
    if (!GetDocument())
        return;
    CPropertyInstance* parameters = SyncedComponentParameters(object);
    if (!parameters)
        return;
    // The instance's state is saved before the loop below changes its first value, so that undo
    // has the old parameters to return to.
    object->GetCPicSymbolPtr()->SaveUndo();
    for (NameValueInfo& parameter : parameters->m_instanceProps.m_params) {
        const CString& key = parameter.GetVariableOrName();
        ValueInfo& value = parameter.m_value;
        if (IsScrollTargetKey(key)) {
            value.SetValue(targetName);
        } else if (key == CString(u"horizontal")) {
            // The type is set along with the value, so the parameter ends up boolean whatever type
            // it had.
            value.SetType(ValueInfo::kValueTypeBoolean);
            value.SetBoolean(horizontal ? 1 : 0);
        } else if (key == CString(u"direction")) {
            value.SetValue(CString(horizontal ? u"horizontal" : u"vertical"));
        } else {
            // Parameters that are neither target nor orientation skip the version update below,
            // which therefore runs once for each value written.
            continue;
        }
        parameters->m_instanceProps.UpdateChangeVersion();
    }
}

// Turns an object between lying and standing by swapping the axes of its bounding box: a box 100
// wide and 20 high becomes 20 wide and 100 high. The work is done at the origin, and the box's
// offset is added back at the end.
void CSketchView::UpdateSymbolRotation(CPicObj* object, int toHorizontal)
{
    if (!object)
        return;
    CPicBounds bounds;
    object->GetBounds(&bounds);
    const SRECT b = bounds.m_rect;
    if (RectIsEmpty(&b))
        return;
    const SRECT origin{0, b.xmax - b.xmin, 0, b.ymax - b.ymin};
    MATRIX m;
    // Both rectangles have the same size, so this map only moves the box's minimum corner to the
    // origin without scaling. The turn and the flip then act about that corner.
    MatrixMap(&b, &origin, &m);
    MATRIX rotate;
    MatrixIdentity(&rotate);
    MatrixRotate(&rotate, toHorizontal ? -90 * fixed1 : 90 * fixed1);
    MATRIX flip;
    MatrixIdentity(&flip);
    flip.d = -fixed1;
    // A turn by -90 followed by the flip equals the flip followed by a turn by 90. The order of
    // the two steps must therefore change together with the sign of the angle.
    if (toHorizontal) {
        MatrixConcat(&m, &rotate, &m);
        MatrixConcat(&m, &flip, &m);
    } else {
        MatrixConcat(&m, &flip, &m);
        MatrixConcat(&m, &rotate, &m);
    }
    MatrixTranslate(&m, b.xmin, b.ymin);
    object->Transform(&m, false, false, false);
}

void CSketchView::SnapSelectionToTarget(CPicObj* target, SPOINT* point)
{
    CSketchDoc* doc = GetDocument();
    if (!target || !m_page || !doc)
        return;
    // Adoption, naming, parameter changes and moves for the whole selection share one step, so a
    // single undo takes them all back.
    RunAsUndoStep(m_page, TransactionDescriptor(kSnapTargetEditReshape), [&] {
        ExtractSelection(true, nullptr, false);
        CPicSymbol* targetInstance = target->GetCPicSymbolPtr();
        const bool dropTarget = targetInstance && targetInstance->IsDropTarget();
        // The selected objects are gathered before any is changed, because Orphan and AddChild
        // below relink the sibling chain that this loop follows. The target is left out so that it
        // can't be attached to itself or adopted by itself.
        std::vector<CPicObj*> selected;
        CViewParentIter iter(this, 0);
        while (CPicShape* frame = iter.NextFrame())
            for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext())
                if (child->IsSelected() && child != target)
                    selected.push_back(child);
        for (CPicObj* object : selected) {
            bool hasScrollTarget = false;
            int horizontal = -1;
            GetSymbolInfo(object, &hasScrollTarget, &horizontal);
            if (!hasScrollTarget && !dropTarget)
                continue;
            MATRIX m;
            MatrixIdentity(&m);
            // A scroll target parameter takes precedence: such an instance attaches even when the
            // target accepts drops. Other symbol instances are adopted, leaving their old parent
            // before they join the target. Clearing tx and ty puts them at the target's origin but
            // keeps their scale and rotation. The matrix m stays identity here, so the Transform
            // below moves nothing.
            if (!hasScrollTarget) {
                if (CPicSymbol* instance = object->GetCPicSymbolPtr()) {
                    instance->Orphan();
                    target->AddChild(instance, CPicObj::kFirst);
                    MATRIX placed;
                    MatrixIdentity(&placed);
                    instance->GetMatrix(&placed);
                    placed.tx = 0;
                    placed.ty = 0;
                    instance->SetMatrix(&placed);
                }
            } else {
                CPicBounds bounds;
                object->GetBounds(&bounds);
                // The orientation goes in by pointer along with the bounds, and the value held
                // after the call is what SetSymbolInfo writes. For a component without an
                // orientation parameter, SetSymbolInfo finds no entry to write it to, so only the
                // target name is stored.
                target->GetSnapTransform(doc->GetSnapToObjects(), point, &horizontal, &bounds, &m);
                CString name;
                target->GetPIInstanceName(name);
                // The scroller refers to its target by name, so the target needs one before
                // SetSymbolInfo runs. An existing name is kept. Sprites and buttons take the new
                // name through the symbol's own setter, everything else through SetPIInstanceName.
                if (name.IsEmpty()) {
                    name = NextSnapTargetName();
                    if (targetInstance && (targetInstance->IsPicSprite() || targetInstance->IsPicButton()))
                        targetInstance->SetInstanceName(name);
                    else
                        target->SetPIInstanceName(name);
                }
                SetSymbolInfo(object, name, horizontal != 0);
            }
            object->Transform(&m, false, EditMultiple(), false);
        }
    });
    if (SHAPE* dest = DestShape(false, false))
        ShapeBezierInvalidate(dest, 0);
}

void CSketchView::AddToUpdateSymbolBitmapList(CPicObj* object)
{
    // The object's own document decides, and the view's document stands in only when the object
    // has none. Objects in documents of version 2 or lower are ignored; version 3 is the first to
    // be listed.
    CSketchDoc* doc = object ? object->OwnerDoc() : nullptr;
    if (!doc)
        doc = GetDocument();
    if (!object || !doc || doc->GetASVersion() <= 2)
        return;
    // A cleared flag means that whatever the list still holds is out of date. The first object
    // added afterwards empties it and sets the flag, and later ones are appended. An object added
    // twice is listed twice.
    if (!m_updateSymbolBitmapsUsed) {
        m_updateSymbolBitmaps.clear();
        m_updateSymbolBitmapsUsed = true;
    }
    m_updateSymbolBitmaps.push_back(object);
}
