// Stand-ins for the stage view of a drawing document and the timeline's
// track control, holding what the timeline commands ask of them and
// recording what they are told, until the stage view and the timeline view
// exist. The track control is found through the Timeline panel look-up
// (FindTimelineTrackControl), null while no panel is shown.
#pragma once

#include <string>
#include <vector>

#include "ObjectStore/FrameSelection.h"
#include "playerengine/Geometry.h"

class CDocumentPage;
class CPicLayer;
class CPicObj;
class CPicPage;
class CSketchDoc;
class ITextBehavior;

namespace tarvel {

// The stage view node of a drawing document, with the view operations the
// timeline calls. Calls are recorded by name in `calls`.
class TarvelSketchView
{
public:
    TarvelSketchView(CSketchDoc* doc, CDocumentPage* docPage);
    virtual ~TarvelSketchView() = default;

    CSketchDoc* GetDocument() const { return m_doc; }
    CDocumentPage* GetDocPage() const { return m_docPage; }
    // The page object the view edits.
    CPicPage* PageObj() const;
    int ActiveFrame() const { return m_activeFrame; }
    // The timeline's frame selection of the view; may be null.
    CFrameSelectionList* GetFrameSelectionList() { return m_hasSelectionList ? &m_selection : nullptr; }
    void SetHasSelectionList(bool has) { m_hasSelectionList = has; }
    CFrameSelectionList& Selection() { return m_selection; }

    // Clamps to the page's frames and makes the frame current.
    void SetActiveFrame(int frame, bool scrubbing, bool show);
    // With `toggle` removes the motion tween or the tween when the
    // selection is all of that kind, else makes a motion tween.
    void CreateNewMotionTween(bool unused, bool toggle);
    void CopyMotion() { Record("CopyMotion"); }
    void PasteMotion() { Record("PasteMotion"); }
    void PasteMotionSpecial() { Record("PasteMotionSpecial"); }
    bool MotionClipboardFileExists() const { return motionClipboardFileExists; }
    bool MotionClipboardContainsNewTween() const { return motionClipboardContainsNewTween; }
    CPicObj* GetTheSingleSelectedObject(bool) const { return singleSelectedObject; }
    ITextBehavior* ActiveText() const { return activeText; }
    bool HasSelected3DMovieClip() const { return selected3DMovieClip; }
    void Select3DMovieClips(bool, bool, bool) { Record("Select3DMovieClips"); }
    // The view's own frame selection item `index`.
    bool GetSelection(int index, CFrameSelection* out) const { return m_selection.GetItem(index, out); }
    void OnDistributeToLayers() { Record("DistributeToLayers"); }
    void OnDistributeToKeyFrames() { Record("DistributeToKeyFrames"); }
    bool OnUpdateDistributeToLayers() const { return distributeEnabled; }
    bool OnUpdateDistributeToKeyFrames() const { return distributeEnabled; }

    // Records a call by name (out of line: keeps the strings' code in one place).
    void Record(const char* call);

    std::vector<std::string> calls;
    bool motionClipboardFileExists = false;
    bool motionClipboardContainsNewTween = false;
    CPicObj* singleSelectedObject = nullptr;
    ITextBehavior* activeText = nullptr;
    bool selected3DMovieClip = false;
    bool distributeEnabled = false;

private:
    CSketchDoc* m_doc;
    CDocumentPage* m_docPage;
    int m_activeFrame = 0;
    bool m_hasSelectionList = true;
    CFrameSelectionList m_selection;
};

// The timeline view of the Timeline panel: its clicked and top layers, its
// frame selection and the selection and scrolling calls of the commands.
// A call named in `failOn` raises the class library's memory exception
// (a failure of the view inside a command).
class TarvelTrackControl
{
public:
    explicit TarvelTrackControl(TarvelSketchView* view) : mView(view) {}

    TarvelSketchView* GetView() const { return mView; }
    // The clicked layer, else the bound view's current layer.
    CPicLayer* SelectedLayer() const;
    CFrameSelectionList* GetFrameSelectionList() { return &mSelection; }

    void FinishEditBox(bool commit) { Record(commit ? "FinishEditBox" : "CancelEditBox"); }
    void SetFirstVisibleLayer(CPicLayer* layer);
    void F4_ClearSelection();
    void ClearSelection(bool redraw);
    void SetSelection(const CFrameSelection& item);
    void F4_InvalidateSelection() { Record("F4_InvalidateSelection"); }
    void MakeSureLayerIsVisible(CPicLayer*) { Record("MakeSureLayerIsVisible"); }
    void SetFrameNum(int frame);
    void F4_UpdateHorzScrollBar() { Record("F4_UpdateHorzScrollBar"); }
    void F4_UpdateVertScrollBar() { Record("F4_UpdateVertScrollBar"); }

    TarvelSketchView* mView;
    CPicLayer* mClickedLayer = nullptr;
    CPicLayer* mTopLayer = nullptr;
    CFrameSelectionList mSelection;
    int mFrameNum = 0;
    std::vector<std::string> calls;
    std::string failOn;

private:
    void Record(const char* call);
};

// The track control of the Timeline panel (panel type 266), or null.
TarvelTrackControl* FindTimelineTrackControl();
// Shows (or with null hides) the panel's track control; not owned.
void SetTimelineTrackControl(TarvelTrackControl* control);

} // namespace tarvel
