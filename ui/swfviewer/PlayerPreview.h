// A control that shows a SWF movie inside a panel or a dialog: a player
// view (with its own player instance) hosted by the toolkit's sub-view
// adapter, the preview's only child. Movies load from a file, from memory
// (presented to the player as "file://test.swf") or from the application's
// resources; the playback, zoom and scripting operations go to the player
// instance unchanged. The layouts' "kesto_player_preview" control is one.
#pragma once

#include <memory>
#include <string>

#include "TestMovie/PlayerInstance.h"
#include "nubraui/controls/SubViewAdapter.h"
#include "nubraardwynilsk/Ilsk.h"

class CSMemFile;

namespace kestopro::swfviewer {
class KestoPlayerInstance;
class PlayerView;
} // namespace kestopro::swfviewer

namespace tarvel {

class PlayerPreview : public nubraui::controls::UI_View {
public:
    PlayerPreview();
    ~PlayerPreview() override;
    PlayerPreview(const PlayerPreview&) = delete;
    PlayerPreview& operator=(const PlayerPreview&) = delete;

    // Nothing to set up.
    void InitControls() {}
    // The adapter takes the preview's rectangle.
    void UI_SizeChanged() override;
    void UI_Draw(nubraui::drawbot::Drawbot& drawbot) override;

    // False for a missing file, an aborting player or a movie the player
    // does not load; shown at scale mode 0 on an opaque background, and
    // playing when `play` is set.
    bool LoadFileFromDisk(const std::u16string& path, bool play);
    // The whole rest of the file (from its position); false when its read
    // comes up short or the player does not load.
    bool LoadFileFromMemory(CSMemFile* file);
    // The caller keeps the bytes; `resource` tells the player they are a
    // movie of the application's resources.
    bool LoadFileFromMemory(unsigned char* bytes, int length, bool resource = false);
    // The movie "res://<name>:swf", playing; the result is not reported.
    void LoadFileFromResource(const std::u16string& name);

    // ---- the player instance's operations
    bool QXP_GotoFrame(int frame);
    bool QXP_Play(bool play);
    bool QXP_StopPlay();
    bool QXP_SetPlayerType(QXPlayerType type);
    PlayerInstance::ZoomRect QXP_GetZoomRect();
    bool QXP_SetZoomRect(int a, int b, int c, int d);
    bool QXP_ClearScript();
    bool QXP_SetLoop(int loop);
    int QXP_GetScaleMode();
    bool QXP_SetScaleMode(int mode);
    bool QXP_Zoom100();
    bool QXP_SetVariable(const std::string& name, const std::string& value);
    bool QXP_CallFunction(const std::string& request);
    bool QXP_CallFunction2(const std::string& request, std::string& result);

    // No context menu of its own.
    void EnableContextMenu(bool) {}
    // The movie keeps Return, Tab, Escape and Enter instead of the dialog.
    void SetKeyboardEventOverride(bool on);
    // Null when the player view could not be made.
    kestopro::swfviewer::KestoPlayerInstance* GetPlayerInstance() const;
    kestopro::swfviewer::PlayerView* GetPlayerView() const { return m_playerView; }
    nubraui::controls::UI_OSSubViewAdapter* GetAdapter() const { return m_adapter.get(); }

private:
    nubraui::controls::UI_OSSubViewAdapterP m_adapter;
    kestopro::swfviewer::PlayerView* m_playerView = nullptr;
};

using PlayerPreviewP = std::shared_ptr<PlayerPreview>;

// The layouts' "kesto_player_preview" control: a preview of the widget's
// "width" and "height" (100 by 100 without them), its node ID the widget's
// name; the one named "UI_BITMAP_PREVIEW" keeps the keyboard for its movie.
nubraardwynilsk::ClientWidgetAdapterP PlayerPreviewAdapterFactory(const corvane::dictionary_t& parameters,
                                                                  const nubraardwynilsk::WidgetNode& node,
                                                                  const nubraardwynilsk::FactoryToken& token);

// The video measuring dialog's "placeholder": its player preview
// (`tarvel::dialogs::DimAndCuePointPlayerWnd`), sized as the player
// preview above, whatever the widget's name.
nubraardwynilsk::ClientWidgetAdapterP DimPlayerPreviewAdapterFactory(const corvane::dictionary_t& parameters,
                                                                     const nubraardwynilsk::WidgetNode& node,
                                                                     const nubraardwynilsk::FactoryToken& token);

// Lets the layouts' generic slot ("placeholder") show a player preview
// for the identifier "UI_PREVIEW".
void InstallPlaceholderPlayerPreview();

} // namespace tarvel
