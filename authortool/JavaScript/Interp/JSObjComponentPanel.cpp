/*
 * Places installed components on a document's stage and moves them onto a point given by the
 * script. Both placing methods follow one path: resolve document, view and component manager, find
 * the component as Category/Name, let the installed copyComponentToView service put it on the
 * stage, then hand over to MoveSelectionTo, which works on whatever selection that service left.
 * All ComponentPanel objects share one PanelServices record, so SetPanelServices has to run before
 * a placing can succeed. Reloading goes to the open panel first and otherwise replaces the
 * component manager.
 */
#include "JavaScript/Interp/JSObjComponentPanel.h"

#include <algorithm>
#include <utility>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "Components/manager/ComponentManager.h"
#include "SketchView/SNAP.h"
#include "JavaScript/Utility/JSArgs.h"
#include "JavaScript/Utility/JSClassBinding.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "Library/LibraryItem.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/StagePlayer.h"
#include "StageView/StageView.h"

namespace JSObjComponentPanel {

namespace {

using JSUtility::ReadArgs;

const JSClass s_class = {"ComponentPanel", JSCLASS_HAS_RESERVED_SLOTS(2) | JSCLASS_FOREGROUND_FINALIZE, nullptr};

PanelServices& Services()
{
    static PanelServices services;
    return services;
}

// 1 replace, 2 keep the existing items, 0 ask.
int ConflictSettingOf(const CString& text)
{
    std::u16string lower = text.Str();
    // Folds A to Z alone, so "Do Not Replace" matches and gives 2; other text, or an omitted
    // argument, gives 0.
    for (char16_t& c : lower)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    return lower == u"replace" ? 1 : lower == u"do not replace" ? 2 : 0;
}

// The document's conflict setting for the time of one placing.
class ConflictSettingScope {
public:
    ConflictSettingScope(CSketchDoc* doc, int setting) : m_doc(doc), m_saved(doc->GetPasteConflictPreset())
    {
        doc->SetPasteConflictPreset(setting);
    }
    // Puts the earlier preset back on every way out, also when the placing throws.
    ~ConflictSettingScope() { m_doc->SetPasteConflictPreset(m_saved); }
    ConflictSettingScope(const ConflictSettingScope&) = delete;
    ConflictSettingScope& operator=(const ConflictSettingScope&) = delete;

private:
    CSketchDoc* m_doc;
    int m_saved;
};

bool Place(CLibraryItem* item, CSketchView* view)
{
    // Calling an empty std::function throws, so an uninstalled service is tested first and counts
    // as nothing placed.
    return Services().copyComponentToView && Services().copyComponentToView(item, view);
}

// "Category/Name".
CString ComponentPath(const CString& category, const CString& name)
{
    return category + CString(u"/") + name;
}

bool AddItemToDocument(ScriptCall& call)
{
    CSketchDoc* doc = JSUtility::JSObjectToSketchDoc(call.cx, call.obj);
    CSketchView* view = doc ? JSUtility::GetSketchView(doc) : nullptr;
    CComponentManager* manager = view ? CComponentManager::GetInstance(true) : nullptr;
    if (!manager)
        return false;
    JS::RootedObject point(call.cx);
    CString category, name, dupeReplace;
    if (!ReadArgs(call.cx, call.args, call.name, u"%O%S%S%*S", point, category, name, JSUtility::opt(dupeReplace)))
        return false;
    SPOINT at{};
    if (!JSUtility::JSObjToSPOINT(call.cx, point, at)) {
        // The conversion may leave its own error pending; it is dropped so that the script gets
        // the message naming argument 1.
        JS_ClearPendingException(call.cx);
        JSUtility::ReportInvalidArgument(call.cx, call.name, 1);
        return false;
    }
    CLibraryItem* item = manager->FindComponent(ComponentPath(category, name), doc);
    if (!item) {
        JSUtility::ReportInvalidArgument(call.cx, call.name, 3);
        return false;
    }
    bool placed = false;
    {
        // The inner block ends the override before the selection is moved, so the preset is
        // changed during Place alone.
        ConflictSettingScope setting(doc, ConflictSettingOf(dupeReplace));
        placed = Place(item, view);
    }
    if (placed)
        MoveSelectionTo(view, at, MoveRules{true, true, true, true});
    call.args.rval().setBoolean(placed);
    return true;
}

bool AddVideoItemToDocument(ScriptCall& call)
{
    JS::RootedObject point(call.cx);
    CString category, name, uri;
    int width = 0, height = 0;
    double duration = 0, frameRate = 0;
    if (!ReadArgs(call.cx, call.args, call.name, u"%O%S%S%S%d%d%g%g", point, category, name, uri, width, height,
                  duration, frameRate))
        return false;
    CSketchDoc* doc = JSUtility::JSObjectToSketchDoc(call.cx, call.obj);
    CSketchView* view = doc ? JSUtility::GetSketchView(doc) : nullptr;
    CComponentManager* manager = view ? CComponentManager::GetInstance(true) : nullptr;
    if (!manager)
        return false;
    SPOINT at{};
    if (!JSUtility::JSObjToSPOINT(call.cx, point, at)) {
        JS_ClearPendingException(call.cx);
        JSUtility::ReportInvalidArgument(call.cx, call.name, 1);
        return false;
    }
    // The component fits the document in front.
    CLibraryItem* item = manager->FindComponent(ComponentPath(category, name), nullptr);
    if (!item) {
        JSUtility::ReportInvalidArgument(call.cx, call.name, 3);
        return false;
    }
    if (!item->GetDocument())
        return false;
    const bool placed = Place(item, view);
    // The last two rules are off here, unlike in AddItemToDocument: the video component is moved
    // even inside a motion tween span, and this call asks for no redraw of the stage.
    if (placed)
        MoveSelectionTo(view, at, MoveRules{true, true, false, false});
    call.args.rval().setBoolean(placed);
    return true;
}

bool Reload(ScriptCall& call)
{
    call.args.rval().setBoolean(ReloadComponents());
    return true;
}

enum : int8_t { kItems = 0 };
constexpr uint8_t kRO = jsreflection::kEnumerate | jsreflection::kReadOnly;

// `items` keeps nothing: it reads undefined.
bool GetProperty(ScriptCall&, int, JS::MutableHandleValue)
{
    return true;
}

const JSPropertyExtraSpec s_props_extra[propsNum] = {
    {"items", kItems, kRO, "Array"},
    {nullptr, 0, 0, ""},
};
// methodsNum is 4: three methods and the closing null row.
const JSFunctionExtraSpec s_methods_extra[methodsNum] = {
    {"addItemToDocument", AddItemToDocument, 4, "Boolean",
     "jsPoint:Object categoryStr:String nameStr:String dupeReplaceStr:String:"},
    {"reload", Reload, 0, "Boolean", ""},
    {"addVideoItemToDocument", AddVideoItemToDocument, 8, "Boolean",
     "jsPoint:Object categoryStr:String nameStr:String fileURI:String videoWidth:int videoHeight:int "
     "duration:Number frameRate:Number"},
    {nullptr, nullptr, 0, "", ""},
};

const ScriptClassSpec& Spec()
{
    static const ScriptClassSpec spec{&s_class, s_props_extra, s_methods_extra, GetProperty, nullptr, nullptr,
                                      nullptr};
    return spec;
}

bool Constructor(JSContext* cx, unsigned argc, JS::Value* vp)
{
    return jsbinding::ConstructWithoutModel(cx, argc, vp, &s_class);
}

}  // namespace

void MoveSelectionTo(CSketchView* view, SPOINT point, const MoveRules& rules)
{
    if (!view)
        return;
    if (rules.clampToView) {
        SRECT visible{};
        view->ViewRect(&visible, true);
        // std::clamp needs a low bound not above the high one. An inverted view of xmin 100 and
        // xmax 0 is taken as 100 to 100, so the point lands on 100.
        point.x = std::clamp(point.x, visible.xmin, std::max(visible.xmin, visible.xmax));
        point.y = std::clamp(point.y, visible.ymin, std::max(visible.ymin, visible.ymax));
    }
    SRECT bounds{};
    view->SelectionBounds(&bounds, false);
    SPOINT centre{};
    RectGetPoint(&bounds, 8, &centre);
    // Widened to 64 bits so that the difference of two far-apart coordinates, and the sums below,
    // cannot overflow.
    int64_t dx = int64_t{point.x} - centre.x;
    int64_t dy = int64_t{point.y} - centre.y;
    CSketchDoc* doc = view->GetDocument();
    if (doc && view->GetPasteboardMode() == CStageView::kStageOnly) {
        SRECT stage{};
        doc->GetPaperBounds(&stage);
        if (bounds.xmax + dx > stage.xmax)
            dx = int64_t{stage.xmax} - bounds.xmax;
        // The left test comes after the right one and so wins. With a stage of 0 to 1000, a
        // selection of 0 to 1400 and dx 0, the right test gives -400 and this one sets dx back to
        // 0.
        if (bounds.xmin + dx < stage.xmin)
            dx = int64_t{stage.xmin} - bounds.xmin;
        if (bounds.ymax + dy > stage.ymax)
            dy = int64_t{stage.ymax} - bounds.ymax;
        if (bounds.ymin + dy < stage.ymin)
            dy = int64_t{stage.ymin} - bounds.ymin;
    }
    if (rules.singleObjectOnly) {
        // Leaving here also skips the snapping and the redraw; the selection stays where the
        // copying put it.
        CPicObj* single = view->GetSingleSelectedObject(true);
        if (!single || (rules.notInTween && single->BelongsToNewAnimationSpan()))
            return;
    }
    MATRIX move;
    MatrixIdentity(&move);
    move.tx = static_cast<SCOORD>(dx);
    move.ty = static_cast<SCOORD>(dy);
    // A zero move is skipped, so the view makes no empty step.
    if (move.tx != 0 || move.ty != 0)
        view->TransformSelection(&move, false, false, false, true, true);
    if (CPicObj* target = view->GetValidTarget(&point))
        view->SnapSelectionToTarget(target, &point);
    // Comes last, since snapping onto a target can shift the selection off whole pixels again.
    if (DoPixelSnapping(view))
        view->NudgeSelectionToPixel(true);
    if (rules.redrawStage)
        if (IStagePlayer* stage = view->GetStagePlayer(false))
            stage->RedrawStage();
}

bool ReloadComponents()
{
    // No service or no value means no open panel and falls through to the manager; a value, false
    // included, is the panel's own result and is returned as it is.
    if (Services().reloadOpenPanel)
        if (const std::optional<bool> reloaded = Services().reloadOpenPanel())
            return *reloaded;
    CComponentManager::Terminate();
    CComponentManager::GetInstance(true);
    return true;
}

const JSClass* Class()
{
    return &s_class;
}

void SetPanelServices(PanelServices services)
{
    // Replaces the whole record; an entry left unset in the new one is switched off for all
    // objects.
    Services() = std::move(services);
}

const PanelServices& GetPanelServices()
{
    return Services();
}

JSObject* InitClass(JSContext* cx, JS::HandleObject window, JS::HandleObject parentProto)
{
    return jsbinding::InitScriptClass(cx, window, parentProto, Spec(), Constructor);
}

JSObject* CreateInstance(JSContext* cx, JS::HandleObject parent)
{
    JS::RootedObject window(cx, JSUtility::WindowOfObject(parent));
    if (!window)
        return nullptr;
    return jsbinding::NewInstance(cx, window, "ComponentPanel", &s_class);
}

}  // namespace JSObjComponentPanel
