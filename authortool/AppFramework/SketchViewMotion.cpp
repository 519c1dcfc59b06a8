// The stage view and the timeline's frame selection: the 3D movie clips of
// the selection, Create Motion Tween with the moves that give the tweened
// object a layer of its own, and the motion clipboard (Copy and Paste
// Motion).
#include "AppFramework/SketchView.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "AnimationCore/src/utilities/MotionXmlChecks.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "History/UndoStep.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/FrameSelection.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/standin/StagePlayer.h"
#include "Utility/ConfigurationFolders.h"
#include "Utility/FileOperations.h"
#include "Utility/Language.h"
#include "Utility/MasterHandlers.h"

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
    CStagePlayer* player = GetStagePlayer(false);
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

// Makes the selection something a tween can take: a selection of motion
// tween spans, or one tweenable object. Objects that would need turning
// into a symbol first are declined (no conversion from the view).
bool PreflightCheck(CSketchView* view)
{
    CFrameSelectionList* list = view->GetFrameSelectionList();
    if (list && list->HasAllMotionObjectSelection())
        return true;
    if (view->CountSelectedObjects() == 0)
        return false;
    CPicObj* single = SingleSelectedChild(view);
    return single && single->IsTweenable();
}

// Gives the one selected object of a keyframe a tween layer of its own:
// its layer when nothing else on the keyframe is in the way, else a new
// layer above, with the objects in front of it on one more layer above
// that. False without exactly one selected object on a keyframe.
bool DistributeToTweenLayer(CSketchView* view)
{
    CPicObj* object = SingleSelectedChild(view);
    CPicFrame* key = KeyframeOf(object);
    CPicLayer* layer = LayerOf(key);
    CPicPage* page = view->PageObj();
    if (!key || !layer || !page)
        return false;
    const bool plain = !key->HasShapeEdges() && !key->HasSound() && !key->HasLabel();
    const bool canBecome = plain && layer->CanBecomTweenLayer(key);
    int count = 0;
    for (CPicObj* child = key->GetFirstChild(); child; child = child->GetNext())
        ++count;
    const bool alone = count == 1;
    const bool rearmost = key->GetFirstChild() == object;
    if (alone && canBecome) {
        layer->SetToTweenLayer();
        return true;
    }
    const int frame = key->FrameNum();
    const int duration = key->GetDuration();
    // A layer above `below` with a keyframe over the keyframe's frames.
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
        tweenLayer = LayerOf(tweenKey);
        tweenLayer->SetToTweenLayer();
        MoveTo(object, tweenKey);
    }
    if (!front.empty()) {
        CPicFrame* frontKey = layerAbove(tweenLayer);
        if (!frontKey)
            return false;
        for (CPicObj* child : front)
            MoveTo(child, frontKey);
    }
    if (!keepsLayer) {
        tweenLayer->SetCurrent();
        if (CFrameSelectionList* list = view->GetFrameSelectionList())
            list->ResetList();
        view->ClearSelProxy();
        view->SetActiveFrame(frame);
        SelectSpan(view->GetFrameSelectionList(), CFrameSelection(tweenLayer, frame, duration));
    } else if (page->GetCurrentLayer() != layer) {
        layer->SetCurrent();
    }
    return true;
}

} // namespace viewmotion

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
    const int remembered = ActiveFrame();
    CPicObj* single = viewmotion::SingleSelectedChild(this);
    CPicFrame* singleKey = viewmotion::KeyframeOf(single);
    if (singleKey && !singleKey->Actions().IsEmpty()) {
        if (!silent)
            SketchUtilities::DisplayMessageBoxWithTitle(
                "$$$/IDS_CREATEMOTION_WARN_FRAMESCRIPT_EXISTS=The motion tween cannot be created because "
                "ActionScript exists on the selected frame. Please remove the frame script before creating the "
                "motion tween.",
                "$$$/IDS_CREATEMOTION_WARN_FRAMESCRIPT_EXISTS_TITLE=Frame script exists when creating motion tween",
                alertstyle::kOk | alertstyle::kIconWarning, false);
        return;
    }
    const bool firstFrameOnly = singleKey && singleKey->FrameNum() == 0 && singleKey->GetDuration() == 1;
    viewmotion::AsStep(m_page, viewmotion::kCreateMotionTweenType, [&] {
        if (!list)
            return;
        const CString locale = LangPicker::GetInstance().GetUILocaleOrDefault();
        int frame = -1;
        CFrameSelection span;
        bool made = false;
        const bool oneLayer = list->GetSelectedLayerCount() < 2;
        if (!oneLayer)
            made = page->CreateNewMotionObject(list, locale, frame, span, viewmotion::TextBehaviourOf(ActiveText()));
        else if (viewmotion::PreflightCheck(this) && viewmotion::DistributeToTweenLayer(this))
            made = page->CreateNewMotionObject(list, locale, frame, span, viewmotion::TextBehaviourOf(ActiveText()));
        if (made && frame >= 0) {
            viewmotion::SelectSpan(list, span);
            ShowFrame(frame, !silent, true);
            if (oneLayer && span.layer && page->GetCurrentLayer() != span.layer)
                span.layer->SetCurrent();
        }
        if (ActiveFrame() != remembered && !firstFrameOnly)
            ShowFrame(remembered, false, true);
    });
}

// ---------------------------------------------------------------------------
// The motion clipboard

CString CSketchView::GetMotionClipboardFilename()
{
    CString folder = SketchUtilities::GetConfigurationPath(false, SketchUtilities::kUserConfig, true);
    if (folder.IsEmpty())
        return CString();
    folder += u"Javascript/";
    return folder + u"MotionClipboard.xml";
}

bool CSketchView::MotionClipboardFileExists()
{
    const CString file = GetMotionClipboardFilename();
    return !file.IsEmpty() && SketchUtilities::FileExists(file);
}

bool CSketchView::MotionClipboardContainsNewTween()
{
    return MotionClipboardFileExists() &&
           AnimationCore::Utilities::FileIsValidMotionXML(GetMotionClipboardFilename().GetString());
}

bool CSketchView::CopyMotion()
{
    CFrameSelectionList* list = GetFrameSelectionList();
    if (list && list->HasAllMotionObjectSelection()) {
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
    // Classic tweens copy their motion through the configuration's script,
    // which needs the script host.
    return false;
}

bool CSketchView::PasteMotion()
{
    if (!MotionClipboardContainsNewTween())
        return false;
    CFrameSelectionList* list = GetFrameSelectionList();
    CPicPage* page = PageObj();
    if (!m_page || !page || !list || !list->HasSelection())
        return false;
    std::string bytes;
    {
        std::ifstream in(GetMotionClipboardFilename().ToUtf8(), std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (!in.good() && !in.eof())
            return false;
    }
    const CString xml = CString::FromUtf8(bytes);
    bool result = false;
    viewmotion::AsStep(m_page, viewmotion::kPasteMotionType, [&] {
        const bool apply = list->GetSelectedLayerCount() >= 2 || list->HasAllMotionObjectSelection() ||
                           (viewmotion::PreflightCheck(this) && viewmotion::DistributeToTweenLayer(this));
        if (!apply)
            return;
        int frame = -1;
        CFrameSelection span;
        result = page->ApplyMotionObject(list, xml, frame, span, viewmotion::TextBehaviourOf(ActiveText()));
        if (result && frame >= 0) {
            ShowFrame(frame, true, true);
            viewmotion::SelectSpan(list, span);
        }
    });
    return result;
}

bool CSketchView::PasteMotionSpecial()
{
    // The choice of properties is the configuration's script, which needs
    // the script host.
    return false;
}
