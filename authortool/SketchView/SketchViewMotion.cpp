// The stage view and the timeline's frame selection: the 3D movie clips of
// the selection, Create Motion Tween with the moves that give the tweened
// object a layer of its own, and the motion clipboard (Copy and Paste
// Motion).
#include "SketchView/SketchView.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "AnimationCore/src/kesto_authoring/KestoAnimationCore.h"
#include "AnimationCore/src/utilities/MotionXmlChecks.h"
#include "AppFramework/SketchDoc.h"
#include "SketchView/standin/StageAlerts.h"
#include "SketchView/BezierCurveEdit.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "History/UndoStep.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/FrameSelection.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/ThreeDInstance.h"
#include "ObjectStore/StagePlayer.h"
#include "Utility/CStringZ.h"
#include "Utility/ConfigurationFolders.h"
#include "Utility/FileOperations.h"
#include "Utility/Language.h"
#include "Utility/MasterHandlers.h"
#include "Utility/SystemClipboard.h"

namespace viewmotion {

constexpr EDIT_TYPE kPasteMotionType = 118;
constexpr EDIT_TYPE kCreateMotionTweenType = 348;

// Runs `body` as one undoable step on `page`, rolled back by an exception
// that then goes on.
template <class Body>
void AsStep(CDocumentPage* page, EDIT_TYPE type, Body&& body)
{
    RunAsUndoStep(page, TransactionDescriptor(type), body);
}

// Runs `body` as one step of `type` on `page`. When it answers false (the
// tween was refused at the conversion question, or the selection cannot be
// tweened) the step is rolled back: the shape parts the check lifted into
// drawing objects go back and no step is left.
template <class Body>
void AsStepUnlessRefused(CDocumentPage* page, EDIT_TYPE type, Body&& body)
{
    TransactionBlock block(page);
    block.BeginTransaction(256, TransactionDescriptor(type));
    bool keep = true;
    try {
        keep = body();
    } catch (CException* e) {
        block.AbortTransaction(e);
        throw;
    } catch (CException& e) {
        block.AbortTransaction(&e);
        throw;
    } catch (...) {
        block.AbortTransaction(nullptr);
        throw;
    }
    if (keep)
        block.EndTransaction();
    else
        block.AbortTransaction(nullptr);
}

// The text behaviour of the edited text object, or null.
ITextBehavior* TextBehaviourOf(CPicObj* text)
{
    return text && text->IsPicText() ? static_cast<CPicText*>(text) : nullptr;
}

CPicFrame* KeyframeOf(CPicObj* object)
{
    CPicObj* parent = object ? object->GetParent() : nullptr;
    return parent ? parent->GetCPicFramePtr() : nullptr;
}

CPicLayer* LayerOf(CPicFrame* key)
{
    CPicObj* parent = key ? key->GetParent() : nullptr;
    return parent ? parent->GetCPicLayerPtr() : nullptr;
}

// The one selected object of the editable frames, keyframes with selected
// parts of their drawing not counted; null with none or several.
CPicObj* SingleSelectedChild(CSketchView* view)
{
    CPicObj* found = nullptr;
    CPicViewSelectedChildrenIter iter(view, 0);
    while (CPicObj* child = iter.Next()) {
        if (found)
            return nullptr;
        found = child;
    }
    return found;
}

// The spans a selection makes, as the timeline shows it: the selection
// becomes that one span.
void SelectSpan(CFrameSelectionList* list, const CFrameSelection& span)
{
    if (!list)
        return;
    list->ResetList();
    list->AddItem(span);
}

// Moves `object` to the front of `key`'s objects kept in order: appended
// after what was appended before.
void MoveTo(CPicObj* object, CPicFrame* key)
{
    object->Orphan();
    key->AddChild(object, CPicObj::kLast);
}

// The motion tween keyframe a selection of motion tween spans only stands
// for, holding a motion; null otherwise.
CPicFrame* SingleMotionKeyframe(CFrameSelectionList* list)
{
    if (!list || !list->HasAllMotionObjectSelection())
        return nullptr;
    bool whole = false;
    CPicFrame* span = list->GetSingleSelectedMotionObjFrame(&whole);
    if (!span || !span->IsMotionObject() || span->GetMotionObjectXML().IsEmpty())
        return nullptr;
    return span;
}

} // namespace viewmotion

bool CSketchView::GetSelection(int index, CFrameSelection* out)
{
    CFrameSelectionList* list = GetFrameSelectionList();
    return list && list->GetItem(index, out);
}

bool CSketchView::HasSelected3DMovieClip()
{
    if (!GetStagePlayer(false))
        return false;
    CPicViewSelectedChildrenIter iter(this, CViewParentIter::kReverse);
    while (CPicObj* object = iter.Next())
        if (!object->IsMatrix3DIdentity())
            return true;
    return false;
}

void CSketchView::Select3DMovieClips(bool, bool markOnly, bool includeLocked)
{
    IStagePlayer* player = GetStagePlayer(false);
    if (!player)
        return;
    const int options = includeLocked ? CViewParentIter::kVisibleLayers : 0;
    CPicViewSelectedChildrenIter iter(this, options);
    if (markOnly) {
        bool any = false;
        while (CPicObj* object = iter.Next())
            any = any || object->HasMatrix3D() || object->Has3DInside(true, false);
        player->SetSelected3D(any);
        return;
    }
    std::vector<CPicObj*> turned;
    while (CPicObj* object = iter.Next())
        if (!object->IsMatrix3DIdentity())
            turned.push_back(object);
    for (CPicObj* object : turned)
        object->Select(false, false);
}

// ---------------------------------------------------------------------------
// Create Motion Tween

namespace viewmotion {

constexpr EDIT_TYPE kCopyMotionType = 117;
constexpr EDIT_TYPE kPasteMotionSpecialType = 119;
constexpr EDIT_TYPE kCopyMotionAsScriptType = 120;
constexpr EDIT_TYPE kApplyMotionPresetType = 356;

// The selected objects of the editable frames, from the back.
std::vector<CPicObj*> SelectedChildren(CSketchView* view)
{
    std::vector<CPicObj*> out;
    CPicViewSelectedChildrenIter iter(view, 0);
    while (CPicObj* child = iter.Next())
        out.push_back(child);
    return out;
}

// Asks whether the selection may become a movie clip for the tween; a
// warning whose answer 1 is yes.
bool AskToConvert(bool several, bool threeD)
{
    CStringZ title, text;
    if (several) {
        title.LoadString("$$$/IDS_MOTION_CONV_MULTIPLE_TO_SYMBOL_TITLE=Convert multiple selection to symbol for tween");
        text.LoadString("$$$/IDS_MOTION_CONV_MULTIPLE_TO_SYMBOL=Multiple objects are selected. You must convert "
                        "them to a symbol in order to tween them. Do you want to convert them and create a tween?");
    } else {
        title.LoadString("$$$/IDS_MOTION_CONV_SINGLE_TO_SYMBOL_TITLE=Convert selection to symbol for tween");
        text.LoadString(threeD ? "$$$/IDS_MOTION_CONV_SINGLE_TO_MOVIE_CLIP=The selected item cannot be tweened with "
                                 "3D properties. You must convert this to a movie clip in order to tween. Do you "
                                 "want to convert and create a tween?"
                               : "$$$/IDS_MOTION_CONV_SINGLE_TO_SYMBOL=The selected item cannot be tweened. You "
                                 "must convert this to a symbol in order to tween. Do you want to convert and "
                                 "create a tween?");
    }
    return stagealerts::GetAlerts().ShowWarning(CString(title.Str()), CString(text.Str())) == 1;
}

// An object a 3D tween can take as it is: its 3D placement has both its
// handle and its tween enabled.
bool Tweenable3D(CPicObj* object)
{
    ThreeDInstance* placement = object ? object->GetThreeDInstance() : nullptr;
    return placement && placement->Is3DHandleEnabled() && placement->Get3DTweenable();
}

// The user interface language of the motions the view makes.
CString MotionLocale()
{
    return LangPicker::GetInstance().GetUILocaleOrDefault();
}

// The canonical form of `path` (the parts that exist resolved), or empty.
std::filesystem::path Resolved(const std::filesystem::path& path)
{
    std::error_code error;
    std::filesystem::path out = std::filesystem::weakly_canonical(path, error);
    return error ? std::filesystem::path() : out;
}

// `file` lies inside the user's configuration folder once links are
// followed: a link in the folder cannot make the motion commands read,
// write or run a file elsewhere.
bool InsideConfiguration(const CString& file)
{
    const CString folder = SketchUtilities::GetConfigurationPath(false, SketchUtilities::kUserConfig, true);
    if (folder.IsEmpty() || file.IsEmpty())
        return false;
    const std::filesystem::path root = Resolved(std::filesystem::path(folder.ToUtf8()));
    const std::filesystem::path target = Resolved(std::filesystem::path(file.ToUtf8()));
    if (root.empty() || target.empty())
        return false;
    auto r = root.begin();
    auto t = target.begin();
    for (; r != root.end(); ++r, ++t) {
        if (r->empty() && std::next(r) == root.end())
            break;   // the trailing separator of the folder
        if (t == target.end() || *r != *t)
            return false;
    }
    return t != target.end();
}

// Reads `path` whole as UTF-8; false when it cannot be read.
bool ReadUtf8File(const CString& path, CString& text)
{
    std::ifstream in(path.ToUtf8(), std::ios::binary);
    if (!in)
        return false;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return false;
    text = CString::FromUtf8(bytes);
    return true;
}

// Runs the configuration script `name` as one step of `type` on the view's
// page; true when its result text is not empty. A missing script, one
// outside the configuration folder, or no script host: false, no step.
bool RunMotionScript(CSketchView* view, const char16_t* name, EDIT_TYPE type, bool asCommand)
{
    CDocumentPage* page = view->GetPage();
    if (!page || !CSketchView::CanRunMotionScript(name))
        return false;
    const CString file = CSketchView::GetConfigJavaScriptDir() + name;
    std::u16string result;
    bool ran = false;
    AsStep(page, type, [&] {
        ran = kestoprocore::scriptcommands::GetMasterScriptCommandHandler().RunCommandFile(file.Str(), &result, asCommand);
    });
    return ran && !result.empty();
}

} // namespace viewmotion

bool CSketchView::CanRunMotionScript(const char16_t* name)
{
    const CString folder = GetConfigJavaScriptDir();
    if (folder.IsEmpty() || !kestoprocore::scriptcommands::GetMasterScriptCommandHandler().CanRunScripts())
        return false;
    const CString file = folder + name;
    return SketchUtilities::FileExists(file) && viewmotion::InsideConfiguration(file);
}

bool CSketchView::ApplyMotionObjectPreflightCheck(bool silent, bool threeD)
{
    CFrameSelectionList* list = GetFrameSelectionList();
    if (!threeD && list && list->HasAllMotionObjectSelection())
        return true;
    if (CurveHandlesShown())
        if (SHAPE* dest = DestShape(false, false))
            CBezierCurveEdit::SyncSelectionOfBezierCurves(this, dest, false);
    ExtractSelection(true, nullptr, false);
    DeselectMotionTweenPairs();
    if (!HasSelection(kSelShapeOrDrawing | kSelObject, false))
        return false;
    const std::vector<CPicObj*> selected = viewmotion::SelectedChildren(this);
    const bool several = selected.size() >= 2;
    if (!several) {
        CPicObj* single = selected.empty() ? nullptr : selected.front();
        if (single && (threeD ? viewmotion::Tweenable3D(single) : single->IsTweenable()))
            return true;
    }
    if (!CanConvertToSymbol())
        return false;
    if (!silent && !viewmotion::AskToConvert(several, threeD))
        return false;

    // The objects in front of the selection on its keyframe stay in front
    // of the movie clip the selection becomes.
    std::vector<CPicObj*> front;
    CPicFrame* key = selected.empty() ? nullptr : viewmotion::KeyframeOf(selected.back());
    if (key)
        for (CPicObj* child = selected.back()->GetNext(); child; child = child->GetNext())
            front.push_back(child);
    CString name;
    CDocumentPage* symbol = DoConvertToSymbol(2, name, 0, kNoParentID, false, nullptr);
    if (!symbol)
        return false;
    CPicSymbol* instance = symbol->GetFirstInstance();
    if (key && instance && !front.empty() && instance->GetNext() != front.front())
        for (CPicObj* child : front)
            if (child->GetParent() == key)
                viewmotion::MoveTo(child, key);
    return true;
}

bool CSketchView::DistributeSelectedItemsToTweenLayers()
{
    CPicObj* object = viewmotion::SingleSelectedChild(this);
    CPicFrame* key = viewmotion::KeyframeOf(object);
    CPicLayer* layer = viewmotion::LayerOf(key);
    CPicPage* page = PageObj();
    if (!key || !layer || !page)
        return false;
    const bool plain = !key->HasShapeEdges() && !key->HasSound() && !key->HasLabel();
    const bool canBecome = plain && layer->CanBecomTweenLayer(key);
    const bool alone = key->GetFirstChild() == object && !object->GetNext();
    const bool rearmost = key->GetFirstChild() == object;
    if (alone && canBecome) {
        layer->SetToTweenLayer();
        return true;
    }
    const int frame = key->FrameNum();
    const int duration = key->GetDuration();
    // A layer above `below` (which gives it its kind: masked, guided) with a
    // keyframe over the keyframe's frames.
    auto layerAbove = [&](CPicLayer* below) -> CPicFrame* {
        CPicLayer* made = page->AddNewLayer(below, true, false, CString());
        if (!made)
            return nullptr;
        made->SeparateFrame(frame, true, true);
        CPicFrame* target = made->FindFrame(frame);
        if (target)
            target->SetDuration(duration);
        return target;
    };
    std::vector<CPicObj*> front;
    for (CPicObj* child = object->GetNext(); child; child = child->GetNext())
        front.push_back(child);
    CPicLayer* tweenLayer = layer;
    CPicFrame* tweenKey = key;
    const bool keepsLayer = rearmost && canBecome;
    if (keepsLayer) {
        layer->SetToTweenLayer();
    } else {
        tweenKey = layerAbove(layer);
        if (!tweenKey)
            return false;
        tweenLayer = viewmotion::LayerOf(tweenKey);
        tweenLayer->SetToTweenLayer();
        viewmotion::MoveTo(object, tweenKey);
    }
    if (!front.empty()) {
        CPicFrame* frontKey = layerAbove(tweenLayer);
        if (!frontKey)
            return false;
        for (CPicObj* child : front)
            viewmotion::MoveTo(child, frontKey);
    }
    if (!keepsLayer) {
        tweenLayer->SetCurrent();
        if (CFrameSelectionList* list = GetFrameSelectionList())
            list->ResetList();
        ClearSelProxy();
        ShowFrame(frame, false, true);
        viewmotion::SelectSpan(GetFrameSelectionList(), CFrameSelection(tweenLayer, frame, duration));
    } else if (page->GetCurrentLayer() != layer) {
        layer->SetCurrent();
    }
    return true;
}

bool CSketchView::MotionTweenRefusedForFrameScript(bool silent)
{
    CPicFrame* key = viewmotion::KeyframeOf(viewmotion::SingleSelectedChild(this));
    if (!key || key->Actions().IsEmpty())
        return false;
    if (!silent)
        SketchUtilities::DisplayMessageBoxWithTitle(
            "$$$/IDS_CREATEMOTION_WARN_FRAMESCRIPT_EXISTS=The motion tween cannot be created because "
            "ActionScript exists on the selected frame. Please remove the frame script before creating the "
            "motion tween.",
            "$$$/IDS_CREATEMOTION_WARN_FRAMESCRIPT_EXISTS_TITLE=Frame script exists when creating motion tween",
            alertstyle::kOk | alertstyle::kIconWarning, false);
    return true;
}

void CSketchView::CreateNewMotionTween(bool silent, bool removeIfTweened)
{
    CPicPage* page = PageObj();
    if (!m_page || !page)
        return;
    ActivateText(nullptr);
    CFrameSelectionList* list = GetFrameSelectionList();
    if (removeIfTweened && list) {
        if (list->HasAllMotionObjectSelection()) {
            page->RemoveMotionObject(list);
            return;
        }
        if (list->HasAllTweenSelection()) {
            page->RemoveTween(list);
            return;
        }
    }
    if (ViewTools* tools = GetViewTools())
        tools->LogUsage(CString(u"CreateNewMotionTween"));
    const int remembered = ActiveFrame();
    CPicFrame* singleKey = viewmotion::KeyframeOf(viewmotion::SingleSelectedChild(this));
    if (MotionTweenRefusedForFrameScript(silent))
        return;
    const bool firstFrameOnly = singleKey && singleKey->FrameNum() == 0 && singleKey->GetDuration() == 1;
    viewmotion::AsStepUnlessRefused(m_page, viewmotion::kCreateMotionTweenType, [&] {
        if (CurveHandlesShown())
            if (SHAPE* dest = DestShape(false, false))
                CBezierCurveEdit::SyncSelectionOfBezierCurves(this, dest, false);
        if (!list)
            return true;
        const CString locale = viewmotion::MotionLocale();
        int frame = -1;
        CFrameSelection span;
        bool made = false;
        const bool oneLayer = list->GetSelectedLayerCount() < 2;
        if (!oneLayer)
            made = page->CreateNewMotionObject(list, locale, frame, span, viewmotion::TextBehaviourOf(ActiveText()));
        else if (!ApplyMotionObjectPreflightCheck(silent, false))
            return false;
        else if (DistributeSelectedItemsToTweenLayers())
            made = page->CreateNewMotionObject(list, locale, frame, span, viewmotion::TextBehaviourOf(ActiveText()));
        if (made && frame >= 0) {
            viewmotion::SelectSpan(list, span);
            ShowFrame(frame, !silent, true);
            if (oneLayer && span.layer && page->GetCurrentLayer() != span.layer)
                span.layer->SetCurrent();
        }
        if (ActiveFrame() != remembered && !firstFrameOnly)
            ShowFrame(remembered, false, true);
        return true;
    });
}

bool CSketchView::ApplyMotionTweenFromXML(const char16_t* path, bool silent, bool keepPosition)
{
    CPicPage* page = PageObj();
    if (!m_page || !page || MotionTweenRefusedForFrameScript(silent))
        return false;
    const CString file(path ? path : u"");
    CString xml;
    bool threeD = false;
    if (!file.IsEmpty() && SketchUtilities::FileExists(file) && viewmotion::ReadUtf8File(file, xml)) {
        KestoMotion::CKestoAnimationCore motion;
        threeD = motion.SetXmlDescription(xml.GetString(), true) && motion.Has3DProperties();
        // A 3D tween needs a player and script version that can show it;
        // the warning may lead to the publish settings.
        if (threeD && GetViewTools() && !GetViewTools()->PublishAllows3D(this))
            return false;
    }
    if (ViewTools* tools = GetViewTools())
        tools->LogUsage(CString(u"ApplyMotionTweenFromXML"));
    ActivateText(nullptr);
    const int remembered = ActiveFrame();
    bool result = true;
    viewmotion::AsStepUnlessRefused(m_page, viewmotion::kApplyMotionPresetType, [&] {
        CFrameSelectionList* list = GetFrameSelectionList();
        if (!list)
            return true;
        int frame = -1;
        CFrameSelection span;
        auto apply = [&] {
            result = page->ApplyMotionObject(list, xml, frame, span, viewmotion::TextBehaviourOf(ActiveText()),
                                             keepPosition);
            if (result && frame >= 0) {
                ShowFrame(frame, true, true);
                viewmotion::SelectSpan(list, span);
            }
        };
        if (list->GetSelectedLayerCount() >= 2) {
            apply();
            return true;
        }
        if (!ApplyMotionObjectPreflightCheck(silent, threeD))
            return false;
        if (!list->HasAllMotionObjectSelection() && !DistributeSelectedItemsToTweenLayers()) {
            result = false;
            return true;
        }
        apply();
        return true;
    });
    if (ActiveFrame() != remembered)
        ShowFrame(remembered, false, true);
    return result;
}

// ---------------------------------------------------------------------------
// The motion clipboard

CString CSketchView::GetMotionClipboardFilename()
{
    CString folder = SketchUtilities::GetConfigurationPath(false, SketchUtilities::kUserConfig, true);
    if (folder.IsEmpty())
        return CString();
    if (!folder.ToUtf8().ends_with('/'))
        folder += u"/";
    folder += u"Javascript/";
    return folder + u"MotionClipboard.xml";
}

CString CSketchView::GetConfigJavaScriptDir()
{
    CString folder = SketchUtilities::GetConfigurationPath(false, SketchUtilities::kUserConfig, true);
    if (folder.IsEmpty())
        return CString();
    if (!folder.ToUtf8().ends_with('/'))
        folder += u"/";
    return folder + u"JavaScript/";
}

bool CSketchView::MotionClipboardFileExists()
{
    const CString file = GetMotionClipboardFilename();
    return !file.IsEmpty() && SketchUtilities::FileExists(file) && viewmotion::InsideConfiguration(file);
}

bool CSketchView::MotionClipboardContainsNewTween()
{
    return MotionClipboardFileExists() &&
           AnimationCore::Utilities::FileIsValidMotionXML(GetMotionClipboardFilename().GetString());
}

bool CSketchView::CopyMotion()
{
    CFrameSelectionList* list = GetFrameSelectionList();
    if (!list || !list->HasAllMotionObjectSelection())
        return viewmotion::RunMotionScript(this, u"CopyMotion.jsks", viewmotion::kCopyMotionType, false);
    CPicFrame* span = viewmotion::SingleMotionKeyframe(list);
    const CString file = GetMotionClipboardFilename();
    if (!span || file.IsEmpty())
        return false;
    // Written beside the clipboard file and renamed over it: a failed
    // write keeps the motion copied before.
    const std::filesystem::path target(file.ToUtf8());
    const std::filesystem::path partial = target.parent_path() / ".MotionClipboard.xml.saving";
    std::error_code error;
    std::filesystem::create_directories(target.parent_path(), error);
    if (!viewmotion::InsideConfiguration(file))
        return false;
    const std::string bytes = span->GetMotionObjectXML().ToUtf8();
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        out.close();
        if (!out) {
            std::filesystem::remove(partial, error);
            return false;
        }
    }
    std::filesystem::rename(partial, target, error);
    if (error) {
        std::filesystem::remove(partial, error);
        return false;
    }
    return true;
}

bool CSketchView::PasteMotion()
{
    if (!MotionClipboardContainsNewTween())
        return viewmotion::RunMotionScript(this, u"PasteMotion.jsks", viewmotion::kPasteMotionType, true);
    CFrameSelectionList* list = GetFrameSelectionList();
    CPicPage* page = PageObj();
    if (!m_page || !page || !list || !list->HasSelection())
        return false;
    CString xml;
    if (!viewmotion::ReadUtf8File(GetMotionClipboardFilename(), xml))
        return false;
    bool result = false;
    viewmotion::AsStepUnlessRefused(m_page, viewmotion::kPasteMotionType, [&] {
        if (list->GetSelectedLayerCount() < 2 && !list->HasAllMotionObjectSelection()) {
            if (!ApplyMotionObjectPreflightCheck(false, false))
                return false;
            if (!DistributeSelectedItemsToTweenLayers())
                return true;
        }
        int frame = -1;
        CFrameSelection span;
        result = page->ApplyMotionObject(list, xml, frame, span, viewmotion::TextBehaviourOf(ActiveText()));
        if (result && frame >= 0) {
            ShowFrame(frame, true, true);
            viewmotion::SelectSpan(list, span);
        }
        return true;
    });
    return result;
}

bool CSketchView::PasteMotionSpecial()
{
    return viewmotion::RunMotionScript(this, u"PasteMotionSpecial.jsks", viewmotion::kPasteMotionSpecialType, true);
}

bool CSketchView::CopyAsActionScript()
{
    CFrameSelectionList* list = GetFrameSelectionList();
    if (!list || !list->HasAllMotionObjectSelection())
        return viewmotion::RunMotionScript(this, u"CopyMotionAsAS3.jsks", viewmotion::kCopyMotionAsScriptType, true);
    // A motion tween's code goes onto the clipboard as text; this path
    // answers false in any case.
    CString script;
    if (CPicFrame* span = viewmotion::SingleMotionKeyframe(list); span && span->GetMotionObjectActionScript(script, 3))
        PutStringOnClipboard(script);
    return false;
}

// ---------------------------------------------------------------------------
// Frame rate changes

namespace viewmotion {

// Calls `visit` on the content of every symbol page of `doc` whose object
// tree is loaded, other than `skip`, holding the page during the call.
template <class Visit>
void ForEachLoadedSymbol(CSketchDoc* doc, CDocumentPage* skip, Visit visit)
{
    if (!doc)
        return;
    std::vector<CLibraryItem*> items;
    doc->BuildLibraryItemList(items, 2);
    for (CLibraryItem* item : items) {
        auto* symbol = dynamic_cast<CDocumentPage*>(item);
        if (!symbol || symbol == skip || !symbol->GetContent())
            continue;
        symbol->AddRef();
        if (CPicPage* content = symbol->GetContent())
            visit(symbol, content);
        symbol->Release();
    }
}

} // namespace viewmotion

void CSketchView::NotifyMotionObjectsOfNewFrameRate(int oldRate, int newRate)
{
    if (CPicPage* page = PageObj())
        page->NotifyMotionObjectsOfNewFrameRate(oldRate, newRate);
    viewmotion::ForEachLoadedSymbol(GetDocument(), m_page, [&](CDocumentPage* symbol, CPicPage* content) {
        content->NotifyMotionObjectsOfNewFrameRate(oldRate, newRate);
        symbol->SetModified(true);
    });
}

void CSketchView::ForceRecalcOnAllMotionObjects(bool recalc3D, bool recalc2D)
{
    if (CPicPage* page = PageObj())
        page->ForceRecalcOnAllMotionObjects(recalc3D, recalc2D);
    viewmotion::ForEachLoadedSymbol(GetDocument(), m_page, [&](CDocumentPage*, CPicPage* content) {
        content->ForceRecalcOnAllMotionObjects(recalc3D, recalc2D);
    });
}

// ---------------------------------------------------------------------------
// 3D motion of the whole document

namespace viewmotion {

// Calls `visit` on the shown timeline and on the content of every other
// scene of `doc` that is loaded: the warning before 3D motion goes speaks of
// all tweened objects, so scenes not shown count too.
template <class Visit>
void ForEachSceneTimeline(CSketchDoc* doc, CPicPage* shown, Visit visit)
{
    if (shown)
        visit(shown);
    for (CDocumentPage* scene = doc ? doc->GetFirstPage() : nullptr; scene; scene = scene->GetNextPage())
        if (CPicPage* content = scene->GetContent(); content && content != shown)
            visit(content);
}

} // namespace viewmotion

bool CSketchView::Has3DMotionInside()
{
    bool found = false;
    viewmotion::ForEachSceneTimeline(GetDocument(), PageObj(),
                                     [&](CPicPage* page) { found = found || page->Contains3DMotionObjects(); });
    viewmotion::ForEachLoadedSymbol(GetDocument(), m_page, [&](CDocumentPage*, CPicPage* content) {
        found = found || content->Contains3DMotionObjects();
    });
    return found;
}

void CSketchView::Convert3DMotionTo2DMotion()
{
    CSketchDoc* doc = GetDocument();
    IStagePlayer* player = GetStagePlayer(false);
    if (player && doc) {
        CViewParentIter iter(this, 0);
        while (CPicShape* frame = iter.NextFrame())
            for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext())
                if (CPicSymbol* instance = child->GetCPicSymbolPtr(); instance && instance->Has3DInside(true, false)) {
                    doc->GetStagePlayerManager().CacheChangedObjects(instance, true);
                    instance->SetChanged(instance->GetChanged() + 1);
                }
    }
    bool converted = false;
    viewmotion::ForEachSceneTimeline(doc, PageObj(), [&](CPicPage* page) {
        if (page->ConvertAll3DMotionObjectsTo2D())
            converted = true;
    });
    viewmotion::ForEachLoadedSymbol(doc, m_page, [&](CDocumentPage* symbol, CPicPage* content) {
        if (content->ConvertAll3DMotionObjectsTo2D()) {
            converted = true;
            symbol->SetModified(true);
        }
    });
    if (converted && player) {
        player->RefreshChangedObjects(true, nullptr, true);
        ClearSelProxy();
    }
}
