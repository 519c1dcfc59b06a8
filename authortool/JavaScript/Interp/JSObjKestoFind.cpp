// The application object's document searches and the selecting of a
// finding: text fields or keyframes with drawn artwork, or elements by
// instance name, in every scene and in the symbols placed there (entered at
// each placement, so an element of a symbol placed three times is found
// three times), and the selection of one finding on the stage as one
// "Change Selection" step.
//
// A symbol that holds an instance of itself (a damaged document) is not
// entered again inside itself.
#include <algorithm>
#include <vector>

#include <js/Array.h>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "Geometry/ShapeSelect.h"
#include "History/EditType.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "JavaScript/Interp/JSEngine_p.h"
#include "JavaScript/Interp/JSInterp.h"
#include "JavaScript/Interp/JSObjElementFindAndSelect.h"
#include "JavaScript/Interp/JSObjKestoNatives.h"
#include "JavaScript/Utility/JSArgs.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/FrameSelection.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/SketchDocLibrary.h"
#include "mivrel/Exceptions.h"

namespace JSObjKesto {

namespace {

using JSUtility::opt;
using JSUtility::ReadArgs;

// What a search collects and how it looks at one object of a keyframe:
// true when the object was taken (and is not entered).
class PageWalk {
public:
    virtual ~PageWalk() = default;
    std::vector<CPicObj*> found;

    void Walk(CPicPage* page)
    {
        if (!page)
            return;
        // Layers from the top, as scripts list them.
        for (CPicObj* row = page->GetLastChild(); row; row = row->GetPrev()) {
            if (!row->IsPicLayer())
                continue;
            for (CPicObj* frame = row->GetFirstChild(); frame; frame = frame->GetNext()) {
                if (!frame->IsPicFrame())
                    continue;
                VisitKeyframe(static_cast<CPicFrame*>(frame));
                for (CPicObj* obj = frame->GetFirstChild(); obj; obj = obj->GetNext())
                    if (!Take(obj) && obj->IsPicSymbol())
                        Enter(static_cast<CPicSymbol*>(obj));
            }
        }
    }

protected:
    virtual void VisitKeyframe(CPicFrame*) {}
    virtual bool Take(CPicObj* obj) = 0;

private:
    void Enter(CPicSymbol* instance)
    {
        CDocumentPage* symbol = instance->GetLibraryPage();
        if (!symbol || std::find(m_entered.begin(), m_entered.end(), symbol) != m_entered.end())
            return;
        m_entered.push_back(symbol);
        Walk(symbol->GetContent());
        m_entered.pop_back();
    }
    // The symbols being walked, outermost first.
    std::vector<CDocumentPage*> m_entered;
};

class TypeWalk : public PageWalk {
public:
    explicit TypeWalk(bool shapes) : m_shapes(shapes) {}

protected:
    void VisitKeyframe(CPicFrame* frame) override
    {
        if (m_shapes && !frame->stageHasEmptyPath())
            found.push_back(frame);
    }
    bool Take(CPicObj* obj) override
    {
        if (m_shapes || !obj->IsPicText())
            return false;
        found.push_back(obj);
        return true;
    }

private:
    bool m_shapes;
};

class NameWalk : public PageWalk {
public:
    explicit NameWalk(const CString& name) : m_name(name) {}

protected:
    bool Take(CPicObj* obj) override
    {
        // Objects that carry no instance name are neither compared nor
        // entered.
        if (!obj->CanHaveInstanceName())
            return true;
        CString name;
        obj->GetPIInstanceName(name);
        if (name != m_name)
            return false;
        found.push_back(obj);
        return true;
    }

private:
    CString m_name;
};

CSketchDoc* DocumentOfArgument(ScriptCall& call, JSObject* docObj)
{
    CSketchDoc* doc = docObj ? JSUtility::JSObjectToSketchDoc(call.cx, docObj) : nullptr;
    return doc ? doc : JSUtility::JSObjectToSketchDoc(call.cx, call.obj);
}

void WalkScenes(CSketchDoc* doc, PageWalk& walk)
{
    for (CDocumentPage* scene = doc->GetFirstPage(); scene; scene = scene->GetNextPage())
        if (!CSketchDocLibrary::IsInTrash(scene))
            walk.Walk(scene->GetContent());
}

// The findings as a new array of ElementFindAndSelect objects, in walk
// order; false without a message when one cannot be made.
bool ReturnFindings(ScriptCall& call, CSketchDoc* doc, const std::vector<CPicObj*>& found)
{
    JS::RootedValueVector values(call.cx);
    if (!values.reserve(found.size()))
        return false;
    JSObjElementFindAndSelect::BeginSearch();
    for (CPicObj* element : found) {
        JSObject* finding = JSObjElementFindAndSelect::PicObjToJSObjElementFindAndSelectObject(element, doc);
        if (!finding) {
            jsinterp::TakePendingException(call.cx);
            return false;
        }
        values.infallibleAppend(JS::ObjectValue(*finding));
    }
    JSObject* array = JS::NewArrayObject(call.cx, values);
    if (!array)
        return false;
    call.args.rval().setObject(*array);
    return true;
}

}  // namespace

bool findObjectInDocByType(ScriptCall& call)
{
    CString type;
    JS::RootedObject docObj(call.cx);
    if (!ReadArgs(call.cx, call.args, call.name, u"%*S%O", opt(type), docObj))
        return false;
    CSketchDoc* doc = DocumentOfArgument(call, docObj);
    if (!doc) {
        JSUtility::ReportInvalidArgument(call.cx, call.name, 2);
        return false;
    }
    const bool shapes = type == CString(u"shape");
    if (!shapes && type != CString(u"text")) {
        JSUtility::ReportInvalidArgument(call.cx, call.name, 1);
        return false;
    }
    TypeWalk walk(shapes);
    WalkScenes(doc, walk);
    return ReturnFindings(call, doc, walk.found);
}

bool findObjectInDocByName(ScriptCall& call)
{
    CString name;
    JS::RootedObject docObj(call.cx);
    if (!ReadArgs(call.cx, call.args, call.name, u"%*S%O", opt(name), docObj))
        return false;
    CSketchDoc* doc = DocumentOfArgument(call, docObj);
    if (!doc) {
        JSUtility::ReportInvalidArgument(call.cx, call.name, 2);
        return false;
    }
    NameWalk walk(name);
    WalkScenes(doc, walk);
    return ReturnFindings(call, doc, walk.found);
}

bool selectElement(ScriptCall& call)
{
    JS::RootedObject findingObj(call.cx);
    bool editSymbol = false;
    if (!ReadArgs(call.cx, call.args, call.name, u"%O%B", findingObj, editSymbol))
        return false;
    CPicObj* element = JSObjElementFindAndSelect::JSObjElementFindAndSelectToPicObj(findingObj);
    if (!element) {
        JSUtility::ReportInvalidArgument(call.cx, call.name, 1);
        return false;
    }
    JSInterp::stForceActiveSketchView noForcedView(nullptr, false);
    CSketchView* view = JSUtility::GetActiveSketchView(call.cx, nullptr);
    if (!view || !view->GetPage()) {
        JSUtility::ReportText(call.cx, CString(u" "));
        return false;
    }
    // A finding of another document than the view's is not selected there.
    if (element->OwnerDoc() != view->GetDocument()) {
        JSUtility::ReportInvalidArgument(call.cx, call.name, 1);
        return false;
    }
    TransactionBlock block(view->GetPage());
    block.BeginTransaction(CDocumentPage::kTransEdit, TransactionDescriptor(edittype::kSelectionChange));
    try {
        view->SelectAll(false, false, true, nullptr, false);
        CPicFrame* frame = nullptr;
        for (CPicObj* node = element; node && !frame; node = node->GetParent())
            if (node->IsPicFrame())
                frame = static_cast<CPicFrame*>(node);
        CPicObj* layerNode = frame ? frame->GetParent() : nullptr;
        // Playhead, current layer and frame selection move to the finding
        // when it lies on the timeline the view shows.
        if (layerNode && layerNode->IsPicLayer() && element->OwnerPage() == view->GetPage()) {
            auto* layer = static_cast<CPicLayer*>(layerNode);
            if (view->ActiveFrame() != frame->FrameNum())
                view->SetActiveFrame(frame->FrameNum());
            if (!layer->IsCurrent())
                layer->SetCurrent();
            view->ClearTimelineSelection();
            view->SetSelection(CFrameSelection(layer, frame->FrameNum(), 1));
        }
        element->Select(true, false);
        // A keyframe found for its artwork: the artwork is what is selected.
        if (element->IsPicFrame()) {
            auto* artwork = static_cast<CPicFrame*>(element);
            artwork->SaveUndo();
            ShapeSelectAll(&artwork->shape, 1);
            artwork->Invalidate(CPicObj::kInvalidateSelf);
        }
        if (editSymbol && element->IsPicSymbol())
            view->EditSymbolInPlace(static_cast<CPicSymbol*>(element));
    } catch (CException* e) {
        block.AbortTransaction(e);
    } catch (CException& e) {
        block.AbortTransaction(&e);
    } catch (...) {
        block.AbortTransaction(nullptr);
    }
    block.EndTransaction();
    call.args.rval().setBoolean(true);
    return true;
}

}  // namespace JSObjKesto
