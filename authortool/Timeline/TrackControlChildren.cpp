// The track control's child controls (the layer buttons, the header
// toggles, the status window and the scroll bars), the wheel and the
// in-place editing of layer names.
#include <algorithm>
#include <cmath>

#include "AppFramework/SketchDocHistory.h"
#include "AppFramework/SketchDocStage.h"
#include "SketchView/SketchView.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "Preferences/KSPreferences.h"
#include "Timeline/TimelineModel.h"
#include "FrameMotion/TimelineStep_p.h"
#include "Timeline/TrackControl.h"
#include "Timeline/PlaybackControl.h"
#include "nubraui/controls/PictureControls.h"
#include "nubraui/drawbot/Drawbot.h"

namespace tarvel {

namespace {

constexpr EDIT_TYPE kLayerNameEdit = 137;

// Looks a control up by its id and yields null both when the id is absent and when the node found
// is not a T, since dynamic_cast on a pointer fails to null. Callers therefore test the result
// before using it.
template <class T>
T* FindNode(const TimelineNodes& nodes, const char* id)
{
    const auto it = nodes.find(id);
    return it == nodes.end() ? nullptr : dynamic_cast<T*>(it->second);
}

} // namespace

// ---------------------------------------------------------------------------
// Child controls

void TarvelTrackControl::InitControls(const TimelineNodes& nodes)
{
    using nubraui::controls::UI_PictureButton;
    using Message = nubraui::controls::UI_ControlChangedMessage;
    // A control absent from the node map leaves its member null, and its handler is then not
    // attached. The handlers capture this as a raw pointer, so no button may notify once the track
    // control is gone.
    mHiddenButton = FindNode<UI_PictureButton>(nodes, "TimelineLayerHidden");
    mLockButton = FindNode<UI_PictureButton>(nodes, "TimelineLayerLock");
    mColorButton = FindNode<UI_PictureButton>(nodes, "TimelineLayerColor");
    if (mHiddenButton)
        mHiddenButton->NotifyWhenChanged([this](Message*) { LayerHiddenButtonChanged(); });
    if (mLockButton)
        mLockButton->NotifyWhenChanged([this](Message*) { LayerLockButtonChanged(); });
    if (mColorButton)
        mColorButton->NotifyWhenChanged([this](Message*) { LayerColorButtonChanged(); });
    mNewLayerButton = FindNode<UI_PictureButton>(nodes, "TimelineNewLayer");
    mNewGuideButton = FindNode<UI_PictureButton>(nodes, "TimelineAddMotionGuide");
    mNewFolderButton = FindNode<UI_PictureButton>(nodes, "TimelineNewFolder");
    mDeleteButton = FindNode<UI_PictureButton>(nodes, "TimelineDelete");
    // The guide button is hidden: new folder takes its place and delete
    // the folder's, so that the row reads new layer, new folder, delete.
    if (mNewGuideButton && mNewFolderButton && mDeleteButton) {
        mNewGuideButton->SetVisible(false);
        // The order matters: delete has to read the folder button's frame before the next line
        // overwrites it. With guide, folder and delete at x 20, 40 and 60, delete goes to 40 and
        // folder to 20. If one of the three is missing, nothing moves and the guide button is not
        // hidden here.
        mDeleteButton->SetFrame(mNewFolderButton->GetFrame());
        mNewFolderButton->SetFrame(mNewGuideButton->GetFrame());
    }
    if (mNewLayerButton)
        mNewLayerButton->NotifyWhenChanged([this](Message*) { AddLayerButtonChanged(); });
    if (mNewGuideButton)
        mNewGuideButton->NotifyWhenChanged([this](Message*) { AddMotionGuideButtonChanged(); });
    if (mNewFolderButton)
        mNewFolderButton->NotifyWhenChanged([this](Message*) { AddFolderButtonChanged(); });
    if (mDeleteButton)
        mDeleteButton->NotifyWhenChanged([this](Message*) { DeleteButtonChanged(); });
    mStatusWindow = FindNode<TimelineStatusWindow>(nodes, "StatusWindow");
    if (mStatusWindow)
        mStatusWindow->InitControls(nodes, this);
    mPlaybackControl = FindNode<PlaybackControl>(nodes, "PlaybackControl");
    if (mPlaybackControl)
        mPlaybackControl->InitControls(nodes);
    SetScrollBars(FindNode<nubraui::controls::UI_ScrollBar>(nodes, "HorzScrollBar"),
                  FindNode<nubraui::controls::UI_ScrollBar>(nodes, "VertScrollBar"));
    // The rectangles are calculated after the scroll bars are set and before the controls are
    // repositioned.
    F4_CalcTimelineRects();
    F4_RepositionControls();
    FollowApplicationViews();
}

// Brings the child controls in line with the current view and page. Without a view the buttons and
// playback controls are disabled, and the status window is still given the null view but none of
// the states below.
void TarvelTrackControl::EnableChildControls()
{
    const bool enabled = mView != nullptr;
    for (nubraui::controls::UI_PictureButton* button :
         {mHiddenButton, mLockButton, mColorButton, mNewLayerButton, mNewGuideButton, mNewFolderButton, mDeleteButton})
        if (button)
            button->SetEnabled(enabled);
    if (mPlaybackControl)
        mPlaybackControl->EnableControls(enabled);
    if (mStatusWindow) {
        mStatusWindow->SetDocPage(mPage, mView);
        if (mView) {
            mStatusWindow->SetEditMultipleState(mEditMultiple);
            mStatusWindow->SetOnionSkinState(mOnionSkin);
            mStatusWindow->SetOnionOutlineState(mOnionOutline);
            mStatusWindow->SetLoopPlaybackState(mLoopPlayback);
            if (CSketchDoc* doc = mView->GetDocument())
                SetFPS(StageOf(*doc).GetFrameRate());
            CPicPage* timeline = Timeline();
            // A negative current frame is shown as 0, and a missing timeline gives a frame count
            // of 0.
            mStatusWindow->SetFrameNumber(std::max(0, mCurrentFrame), timeline ? timeline->GetNumFrames(true) : 0);
        }
    }
}

void TarvelTrackControl::AddLayerButtonChanged()
{
    if (mView)
        TimelineModel(mPage, mView->PageObj()).MakeNewLayer(false);
}

void TarvelTrackControl::AddMotionGuideButtonChanged()
{
    if (mView)
        TimelineModel(mPage, mView->PageObj()).OnLayeroptionsAddmotionguide();
}

void TarvelTrackControl::AddFolderButtonChanged()
{
    if (mView)
        TimelineModel(mPage, mView->PageObj()).MakeNewLayer(true);
}

void TarvelTrackControl::DeleteButtonChanged()
{
    // The selection goes in by address, so the model works on this control's own selection and not
    // on a copy.
    if (mView)
        TimelineModel(mPage, mView->PageObj()).OnLayerDelete(&mSelection);
}

// Only updates the rate shown in the status window. SetDocumentFPS is the one that changes the
// document.
void TarvelTrackControl::SetFPS(int32_t fps)
{
    if (mStatusWindow)
        mStatusWindow->SetFPS(fps);
}

void TarvelTrackControl::SetDocumentFPS(int32_t fps)
{
    CSketchDoc* doc = mView ? mView->GetDocument() : nullptr;
    if (!doc || !mPage || fps <= 0)
        return;
    // An unchanged rate skips the step, so it adds no undo entry. Otherwise SaveUndo runs before
    // SetFrameRate, while the stage still holds the old rate.
    if (fps != StageOf(*doc).GetFrameRate())
        timelinestep::Run(mPage, timelinestep::kCommand, timelinestep::edit::kUndefinedEdit, [&] {
            HistoryOf(*doc).SaveUndo();
            StageOf(*doc).SetFrameRate(fps);
        });
    // The rate is read back from the stage, so the status window shows what the document holds and
    // not merely what was asked for.
    SetFPS(StageOf(*doc).GetFrameRate());
}

// ---------------------------------------------------------------------------
// Layer names

void TarvelTrackControl::TrackLayerLabelEdit(const TCHitTestInfo* info, TPoint, bool)
{
    // Null info is treated like a hit on no layer: the selection stays as it is and the field
    // opens empty, with no layer to rename.
    CPicLayer* layer = info ? info->layer : nullptr;
    CFrameSelection item(layer, mStartFrame, 0);
    item.wholeLayer = true;
    if (layer)
        SetSelection(item);
    // A field still open on another name is committed and taken off first.
    if (mLabelEdit)
        FinishEditBox(true);
    mLabelEdit = std::make_shared<LayerTextEdit>();
    TRect text;
    F4_CalcLayerTextRect(layer, &text);
    // The field is 2 units larger than the text on each side: text at x 10 with width 80 gives a
    // field at x 8 with width 84.
    mLabelEdit->SetFrame({text.x - 2, text.y - 2, text.width + 4, text.height + 4});
    if (layer) {
        mLabelEdit->SetText(layer->GetName().Str());
        mLabelEdit->SelectAll();
    }
    mLabelEdit->NotifyWhenChanged(
        [this](nubraui::controls::UI_ControlChangedMessage* m) { NotifyLayerEditChanged(m ? m->kind : -1); });
    // FinishEditBox uses the remembered layer only while this state is 2, so both are set for a
    // commit to rename anything.
    mLabelEditState = 2;
    if (layer)
        mLabelEditLayer = layer;
    UI_GainKeyboardFocus(2);
    InvalidateLayerLabels();
}

void TarvelTrackControl::NotifyLayerEditChanged(int kind)
{
    // Other kinds of change, such as those sent during typing, leave the field open.
    if (kind != nubraui::controls::kChangeCancelled && kind != nubraui::controls::kChangeCommitted)
        return;
    // Closing the field may make it report another change. The flag drops such a nested notice, so
    // one edit is finished once.
    if (mLabelEditChanged)
        return;
    mLabelEditChanged = true;
    FinishEditBox(kind == nubraui::controls::kChangeCommitted && mLabelEdit != nullptr);
    mLabelEditChanged = false;
}

void TarvelTrackControl::FinishEditBox(bool commit)
{
    if (!mLabelEdit)
        return;
    // The field is taken off first: a message while the layer is renamed
    // finds no field.
    const std::shared_ptr<LayerTextEdit> field = std::move(mLabelEdit);
    // The layer is copied out before the members are reset, so a nested call sees no edit in
    // progress.
    CPicLayer* layer = mLabelEditState == 2 ? mLabelEditLayer : nullptr;
    mLabelEditState = 0;
    mLabelEditLayer = nullptr;
    // The remembered layer may have been deleted while the field was open. Its address is only
    // compared with the layers now in the list, and it is dereferenced only after a match; without
    // one the typed name is dropped.
    bool onPage = false;
    for (CPicLayer* l = GetFirstLayer(); l && layer && !onPage; l = NextLayerOf(l))
        onPage = l == layer;
    if (onPage && commit && mView && mPage) {
        const CString name(field->GetText());
        // The new name travels with the descriptor as its argument, and the rename itself runs
        // inside the timeline step.
        TransactionDescriptor descriptor(kLayerNameEdit);
        descriptor.SetArguments(1, name);
        timelinestep::Run(mPage, timelinestep::kCommand, descriptor, [&] { layer->SetName(name, false); });
        InvalidateLayer(layer);
    }
    InvalidateLayerLabels();
}

bool TarvelTrackControl::UI_DoKeyboardEvent(nubraui::ui::UI_Node*, const nubraui::ui::KeyboardEvent& key)
{
    // The local copy keeps the field alive during the call. A key that commits or cancels can
    // reach FinishEditBox, which empties mLabelEdit and would otherwise destroy the field while
    // its own key handler is still running.
    if (mLabelEdit) {
        const std::shared_ptr<LayerTextEdit> field = mLabelEdit;
        const bool used = field->UI_DoKeyboardEvent(field.get(), key);
        InvalidateLayerLabels();
        return used;
    }
    // With no name being edited, the key is reported as unused.
    return false;
}

void TarvelTrackControl::SetLabelWidth(float width)
{
    if (width == mLabelWidth)
        return;
    mLabelWidth = width;
    // The stored preference loses the fraction while the member keeps it: a width of 120.7 is
    // saved as 120.
    kestoprocore::KSPreferences::WriteProfileInt(u"Timeline", u"Label Width", static_cast<int>(width));
    SizeControl(0);
    F4_RepositionControls();
    // mRefreshDisabled holds back only the redraw; the size and the positions are already up to
    // date by then.
    if (!mRefreshDisabled)
        Invalidate();
}

} // namespace tarvel
