// The child controls of the timeline view that draw themselves inside the
// Timeline panel (the panel draws its control tree and hands it the mouse
// and the keys): the scroll bars, the status bar under the frame grid and
// the in-place field that edits a layer's name. Free of Qt.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "nubraui/controls/ColorControls.h"
#include "nubraui/controls/Controls.h"
#include "nubraui/controls/PictureControls.h"
#include "nubraui/controls/ScrollBar.h"

class CDocumentPage;
class CSketchView;

namespace tarvel {

class TarvelTrackControl;

// An item of a context menu: an empty text with id 0 is a separator. An
// item with a submenu only opens it (its own id runs nothing).
struct TimelineMenuItem {
    std::u16string text;
    int id = 0;
    bool enabled = true;
    bool checked = false;
    std::vector<TimelineMenuItem> submenu;
};
using TimelineMenu = std::vector<TimelineMenuItem>;

// The built controls of the panel by node id (not owned).
using TimelineNodes = std::map<std::string, nubraui::controls::UI_View*>;

// A scroll bar that draws itself: two arrows, the track and the thumb. A
// press on an arrow steps a line, on the track a page, on the thumb drags
// it; every move reaches the change handler as kind 1.
class TimelineScrollBar : public nubraui::controls::UI_ScrollBar {
public:
    bool IsVertical() const;
    // The thumb's rectangle in the bar's own coordinates (empty when the
    // whole range is in view or the bar is disabled).
    nubraui::controls::RectF ThumbRect() const;
    void UI_Draw(nubraui::drawbot::Drawbot& drawbot) override;
    bool UI_DoMouseEvent(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& mouse) override;

private:
    float Length() const;
    float Thickness() const;
    double m_dragValue = 0;
    float m_dragStart = 0;
    bool m_dragging = false;
};

// The status bar: five mode buttons (centre the playhead, loop playback,
// onion skin, onion outlines, edit multiple frames) and the current frame,
// the frame rate and the elapsed time as hot-text numbers. It holds no
// timeline state: the track control pushes its state in, the buttons go
// back to the track control, the numbers to the stage view.
class TimelineStatusWindow : public nubraui::controls::UI_View {
public:
    // Elapsed time in 16.16 seconds of a 0-based frame at a 16.16 rate,
    // rounded to the nearest; a zero rate or an overflow saturates. Frames
    // from 32768 on are counted in 64 bits.
    static int32_t ElapsedTime(int32_t frame, int32_t fps);
    // The 0-based frame a 16.16 elapsed time reaches at a 16.16 rate,
    // rounded to the nearest frame.
    static int32_t FrameOfElapsedTime(int32_t elapsed, int32_t fps);

    bool DrawsOwnChildren() const override { return true; }
    void UI_Draw(nubraui::drawbot::Drawbot& drawbot) override;
    bool UI_DoMouseEvent(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& mouse) override;

    // Finds its controls among the nodes and connects them to the track
    // control; leaves them disabled and the numbers blank.
    void InitControls(const TimelineNodes& nodes, TarvelTrackControl* control);
    void ConnectControls(TarvelTrackControl* control);
    // Binds to a page and a view: the first view enables the controls, no
    // view disables them and blanks the numbers.
    void SetDocPage(CDocumentPage* page, CSketchView* view);
    void SetFrameNumber(int32_t frame, int32_t count);
    void SetFPS(int32_t fps);
    void SetPlayMode(int8_t mode);
    void SetOnionSkinState(int8_t on);
    void SetOnionOutlineState(int8_t on);
    void SetEditMultipleState(int8_t on);
    void SetLoopPlaybackState(bool on);
    // The onion-marker menu: always show the markers (0), anchor them (2),
    // centre their range on the current frame (3), a range of two or five
    // frames around it (5, 6) or of every frame (7). Built with its checks
    // and enabled states, shown through the track control's menu runner.
    TimelineMenu BuildOnionModifyMenu() const;
    void OnionModifyChanged(int item);
    void CurrentFrameChanged(nubraui::controls::UI_ControlChangedMessage* message);
    void FPSChanged(nubraui::controls::UI_ControlChangedMessage* message);
    void EllapsedTimeChanged(nubraui::controls::UI_ControlChangedMessage* message);

    nubraui::controls::UI_PictureButton* mCenterFrameButton = nullptr;
    nubraui::controls::UI_PictureButton* mLoopButton = nullptr;
    nubraui::controls::UI_PictureButton* mOnionSkinButton = nullptr;
    nubraui::controls::UI_PictureButton* mOnionOutlineButton = nullptr;
    nubraui::controls::UI_PictureButton* mEditMultipleButton = nullptr;
    nubraui::controls::UI_PictureButton* mOnionModifyButton = nullptr;
    nubraui::controls::UI_HotTextNumber* mCurrentFrameField = nullptr;
    nubraui::controls::UI_HotTextNumber* mFPSField = nullptr;
    nubraui::controls::UI_HotTextNumber* mElapsedTimeField = nullptr;
    CDocumentPage* mPage = nullptr;
    CSketchView* mView = nullptr;
    TarvelTrackControl* mTrackControl = nullptr;
    int8_t mPlayMode = 0;
    int32_t mFrameNumber = 0;
    int32_t mFPS = 0;
    int32_t mElapsedTime = 0;

private:
    void ShowElapsedTime();
    template <class Visit>
    void ForEachControl(Visit visit) const;
};

// The in-place field over a layer's name. It draws itself and takes the
// keys: characters are typed at the caret (at most 60), Backspace, Delete,
// Left, Right, Home and End edit, Return commits (kind 2), Escape cancels
// (kind 4); Tab and Shift+Tab are swallowed.
class LayerTextEdit : public nubraui::controls::UI_TextEdit {
public:
    static constexpr int kMaximumCharacters = 60;
    LayerTextEdit();
    bool UI_WantsKeyboardFocus() override { return true; }
    bool UI_DoKeyboardEvent(nubraui::ui::UI_Node* node, const nubraui::ui::KeyboardEvent& key) override;
    void UI_Draw(nubraui::drawbot::Drawbot& drawbot) override;
    void SelectAll() { SetSelection(0, -1); }

private:
    void Replace(std::u16string text, int caret);
};

} // namespace tarvel
