// The preview pane above the library tree: the selected item drawn in the
// pane (a symbol or scene page as on the stage, a component with its live
// preview movie and an imported movie as an instance on a scratch page, a
// bitmap, a video's poster, a sound's waveform), else a "not available"
// text; symbols of more than
// one frame and sounds play in the pane with Play and Stop. The panel owns
// the pane, gives it its rectangle, its timer and its mouse, and draws it
// where the pane lies.
#pragma once

#include <functional>
#include <memory>

#include "Library/LibraryItem.h"
#include "nubraui/drawbot/Drawbot.h"
#include "nubraui/ui/NodeBuilder.h"

class CDocumentPage;
class CMediaSound;
class CPicObj;
class CSketchDoc;

namespace nubraui::controls {
class UI_PictureButton;
class UI_StaticText;
}

namespace tarvel {

class CDocumentPagePreview;
class PreviewHost;

class LibraryItemPreview {
public:
    using RectF = nubraui::drawbot::RectT<float>;
    // How the pane asks for its playback timer: an interval in seconds to
    // install (repeating), or 0 to remove it.
    using TimerControl = std::function<void(double seconds)>;
    // The pane asks to be drawn again.
    using Redraw = std::function<void()>;

    LibraryItemPreview();
    ~LibraryItemPreview();
    LibraryItemPreview(const LibraryItemPreview&) = delete;
    LibraryItemPreview& operator=(const LibraryItemPreview&) = delete;

    // The layout's Play and Stop buttons ("PreviewPlay", "PreviewStop") and
    // the not-available text ("PreviewNotAvailable"), when it has them:
    // the pane then shows its state through them instead of drawing its
    // own, and the buttons play and stop.
    void InitControls(nubraui::ui::UI_NodeBuilder& builder, nubraui::ui::UI_ControlIdMap& ids);
    void PlayButtonChanged() { StartPreviewPlay(nullptr); }
    void StopButtonChanged() { StopPreviewPlay(); }

    void SetTimerControl(TimerControl timer) { m_timer = std::move(timer); }
    void SetRedraw(Redraw redraw) { m_redraw = std::move(redraw); }

    bool showGrid = false;
    bool useDocumentBackground = true;
    bool playbackDisabled = false;
    bool interactive = true;

    // Shows another item (or none); playback stops first.
    void PreviewThis(CLibraryItem* item);
    CLibraryItem* GetItem() const { return m_item; }
    // Plays the item (null: the one shown) when it can be played: a page
    // steps through its frames at the document's rate, a sound plays.
    void StartPreviewPlay(CLibraryItem* item);
    void StopPreviewPlay();
    bool IsPreviewPlaying() const { return m_playing != nullptr; }
    // One playback tick: the next frame, the end of a page's frames or of
    // the sound stops.
    void TimerTick();
    int GetFrame() const { return m_frame; }
    // The interval of the running playback timer, 0 when none runs.
    double GetTimerInterval() const { return m_timerInterval; }
    // The shown item changed its content; ignored while a scratch page is
    // being built.
    void ItemChanged();
    // Puts `instance` (taken) alone on frame 0 of the scratch page, built
    // afresh in the shown item's document, outside the undo history; null
    // (and `instance` deleted) when no item is shown.
    CDocumentPage* MakeTempDocPage(CPicObj* instance);
    // The page rendering instances, there while an item is shown.
    CDocumentPage* GetScratchPage() const { return m_scratch; }
    // The page the last page draw rendered (null before one).
    CDocumentPage* GetDrawnPage() const;
    // Whether the last draw of an instance (an imported movie, a component
    // with its live preview) went through the document's live stage.
    bool DrewThroughLiveStage() const { return m_stageDrawn != nullptr; }
    // True while the pane builds a scratch page: the item changes that
    // work causes are not the shown item's.
    static bool sSuppressItemChanged;
    // The pane's size changed: the page's rendering is built again.
    void SizeChanged();

    // Play and Stop, and which one can be pressed.
    bool ButtonsShown() const;
    bool PlayEnabled() const { return ButtonsShown() && !IsPreviewPlaying(); }
    bool StopEnabled() const { return ButtonsShown() && IsPreviewPlaying(); }
    // Whether the last draw found nothing to show.
    bool IsNotAvailableShown() const { return m_notAvailable; }
    // The Play and Stop buttons' places in a pane.
    static RectF PlayButtonRect(const RectF& pane);
    static RectF StopButtonRect(const RectF& pane);

    // Draws the pane into `pane` (panel coordinates); `disabled` veils it.
    void Draw(nubraui::drawbot::Drawbot& drawbot, const RectF& pane, bool disabled);
    // A page at the frame counter; false without an item or document.
    bool DrawPreview(CDocumentPage* page, nubraui::drawbot::Drawbot& drawbot, const RectF& rect);
    bool DrawPreview(CMediaSound* sound, nubraui::drawbot::Drawbot& drawbot, const RectF& rect);
    // The bands a sound's waveform is drawn in: the inner rectangle (2
    // pixels in), split in two with 2 pixels between for stereo.
    static int SoundBands(const RectF& rect, bool stereo, RectF bands[2]);

private:
    void SetTimer(double seconds);
    void Invalidate();
    void DestroyScratchPage();
    // The layout's controls follow the pane's state.
    void UpdateControls();

    CLibraryItem* m_item = nullptr;
    CLibraryItem* m_playing = nullptr;
    CMediaSound* m_heldSound = nullptr;
    CDocumentPage* m_scratch = nullptr;
    // The scratch page whose instance the live stage drew last, or null.
    CDocumentPage* m_stageDrawn = nullptr;
    int m_frame = 0;
    double m_timerInterval = 0;
    bool m_notAvailable = false;
    RectF m_paneRect{};
    std::shared_ptr<PreviewHost> m_host;
    std::unique_ptr<CDocumentPagePreview> m_pagePreview;
    TimerControl m_timer;
    Redraw m_redraw;
    std::shared_ptr<nubraui::controls::UI_PictureButton> m_playButton;
    std::shared_ptr<nubraui::controls::UI_PictureButton> m_stopButton;
    std::shared_ptr<nubraui::controls::UI_StaticText> m_notAvailableText;

public:
    // The layout's controls, once taken (null without them).
    nubraui::controls::UI_PictureButton* GetPlayButtonControl() const { return m_playButton.get(); }
    nubraui::controls::UI_PictureButton* GetStopButtonControl() const { return m_stopButton.get(); }
    nubraui::controls::UI_StaticText* GetNotAvailableControl() const { return m_notAvailableText.get(); }
    bool HasLayoutControls() const { return m_playButton || m_stopButton || m_notAvailableText; }
    // Puts the layout's controls where the pane draws its own when it has
    // none: Play and Stop at their places, the text in the middle. `pane`
    // is in the coordinates of the controls' outermost view.
    void PlaceControls(const RectF& pane);
};

} // namespace tarvel
