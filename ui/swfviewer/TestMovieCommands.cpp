/*
 * Carries out the movie commands on the player of the active document and reports their menu
 * state. CommandOf turns a command id into a MovieCommand and ActivePlayer finds the player; both
 * DoHandleCommand and DoCommandEnabled start with these two and return false when either finds
 * nothing. The zoom commands also store the choice that ApplyZoomPreference reads when a movie
 * opens.
 */
#include "ui/swfviewer/TestMovieCommands.h"

#include "Preferences/KSPreferences.h"
#include "Utility/Localizer.h"
#include "Application/Application.h"
#include "AppDocuments/SwfDocument.h"
#include "ui/swfviewer/PlayerView.h"

namespace kestopro::swfviewer {

namespace {

constexpr char16_t kZoomPreference[] = u"testMovieZoom";

enum class MovieCommand {
    kNone,
    kZoomIn,
    kZoomOut,
    kPercent100,
    kShowAll,
    kPlay,
    kLoop,
    kRewind,
    kGoToEnd,
    kStepForward,
    kStepBackward,
    kTest
};

// The table is built on the first call and kept, while each entry's id is asked for again on every
// lookup.
MovieCommand CommandOf(std::int32_t id)
{
    using orrin::uisupport::NamedCommandID;
    // Looked up again whenever the registry changed: it may be loaded late.
    static const struct {
        NamedCommandID id;
        MovieCommand command;
    } kCommands[] = {
        {NamedCommandID(u"View.ZoomIn"), MovieCommand::kZoomIn},
        {NamedCommandID(u"View.ZoomOut"), MovieCommand::kZoomOut},
        {NamedCommandID(u"Magnification.Percent100"), MovieCommand::kPercent100},
        {NamedCommandID(u"Magnification.ShowAll"), MovieCommand::kShowAll},
        {NamedCommandID(u"Control.Play"), MovieCommand::kPlay},
        {NamedCommandID(u"Control.LoopPlayback"), MovieCommand::kLoop},
        {NamedCommandID(u"Control.Rewind"), MovieCommand::kRewind},
        {NamedCommandID(u"Control.GoToEnd"), MovieCommand::kGoToEnd},
        {NamedCommandID(u"Control.StepForwardOneFrame"), MovieCommand::kStepForward},
        {NamedCommandID(u"Control.StepBackwardOneFrame"), MovieCommand::kStepBackward},
        {NamedCommandID(u"TestMovie.Test"), MovieCommand::kTest},
    };
    // Zero is turned away before the loop, so an entry whose Get() yields 0 cannot match it.
    if (id == 0)
        return MovieCommand::kNone;
    for (const auto& entry : kCommands)
        if (id == entry.id.Get())
            return entry.command;
    return MovieCommand::kNone;
}

kestopro::SwfDocument* ActiveMovie()
{
    kestopro::Application* app = kestopro::Application::Get();
    kestopro::BaseDocument* active = app ? app->GetActiveDocument() : nullptr;
    // The static_cast has no check of its own and relies on IsSwfDocument() having answered true
    // just before.
    return active && active->IsSwfDocument() ? static_cast<kestopro::SwfDocument*>(active) : nullptr;
}

} // namespace

void TestMovieCommandAttachment::ApplyZoomPreference(KestoPlayerInstance& player)
{
    // A new user sees the movie at 100 percent.
    const int zoom = kestoprocore::KSPreferences::GetProfileInt(u"Settings", kZoomPreference, 100);
    // Only the value 100 selects the fixed zoom; the stored -1, or any other number, shows the
    // whole movie.
    if (zoom == 100)
        player.QXP_Zoom100();
    else
        player.QXP_Home();
}

KestoPlayerInstance* TestMovieCommandAttachment::ActivePlayer()
{
    kestopro::SwfDocument* movie = ActiveMovie();
    // This cast is unchecked too: the document has to hand over a pointer to a PlayerView, which
    // is what TestMovieWindow::GetPlayerView returns.
    auto* view = movie ? static_cast<PlayerView*>(movie->GetKestoPlayerView()) : nullptr;
    KestoPlayerInstance* player = view ? view->GetPlayerInstance() : nullptr;
    // An instance whose GetPlayer() is null counts as no player, so the commands are passed on
    // rather than sent to it.
    return player && player->GetPlayer() ? player : nullptr;
}

bool TestMovieCommandAttachment::DoHandleCommand(std::int32_t id)
{
    const MovieCommand command = CommandOf(id);
    KestoPlayerInstance* player = ActivePlayer();
    if (command == MovieCommand::kNone || !player)
        return false;
    // The frame commands stop a playing movie first.
    const bool frameCommand = command == MovieCommand::kRewind || command == MovieCommand::kGoToEnd ||
                              command == MovieCommand::kStepForward || command == MovieCommand::kStepBackward;
    if (frameCommand && player->QXP_IsPlaying())
        player->QXP_StopPlay();
    switch (command) {
    // Zooming in passes the smaller value and zooming out the larger one, so swapping them would
    // reverse the commands.
    case MovieCommand::kZoomIn: player->QXP_ZoomF(0x8000); break;
    case MovieCommand::kZoomOut: player->QXP_ZoomF(0x20000); break;
    case MovieCommand::kPercent100:
        player->QXP_Zoom100();
        // Written at once, so the next movie opened starts at this zoom; Show All stores -1 in the
        // same place.
        kestoprocore::KSPreferences::WriteProfileInt(u"Settings", kZoomPreference, 100);
        break;
    case MovieCommand::kShowAll:
        player->QXP_Home();
        kestoprocore::KSPreferences::WriteProfileInt(u"Settings", kZoomPreference, -1);
        break;
    case MovieCommand::kPlay:
        if (player->QXP_IsPlaying())
            player->QXP_StopPlay();
        else
            player->QXP_Play();
        break;
    case MovieCommand::kLoop: player->QXP_SetLoop(player->QXP_GetLoop() ? 0 : 1); break;
    case MovieCommand::kRewind: player->QXP_GotoFrame(0); break;
    case MovieCommand::kGoToEnd:
        // Frames count from 0, so a movie of 10 frames goes to frame 9. With a total of zero or
        // less the player stays where it is, though a playing movie has already been stopped
        // above.
        if (const std::int32_t total = player->QXP_TotalFrames(); total > 0)
            player->QXP_GotoFrame(total - 1);
        break;
    case MovieCommand::kStepForward: player->QXP_GotoFrame(player->QXP_CurrentFrame() + 1); break;
    case MovieCommand::kStepBackward: player->QXP_GotoFrame(player->QXP_CurrentFrame() - 1); break;
    case MovieCommand::kTest:
        // Test reloads through the document and not through the player fetched above.
        if (kestopro::SwfDocument* movie = ActiveMovie())
            movie->ReloadSwf();
        break;
    case MovieCommand::kNone: break;
    }
    return true;
}

bool TestMovieCommandAttachment::DoCommandEnabled(std::int32_t id, bool& enabled, bool& checked,
                                                  std::u16string& itemText)
{
    const MovieCommand command = CommandOf(id);
    KestoPlayerInstance* player = ActivePlayer();
    // Returning false leaves enabled, checked and itemText untouched for whoever handles the
    // command next.
    if (command == MovieCommand::kNone || !player)
        return false;
    // A command whose operation the player library does not offer is off.
    const auto offers = [player](QXPSlot slot) { return player->Slot<QXSlot>(slot) != nullptr; };
    switch (command) {
    case MovieCommand::kZoomIn:
    case MovieCommand::kPercent100:
    case MovieCommand::kShowAll: enabled = offers(kQXP_Zoom); break;
    // Zooming out needs more than the library's zoom operation: it is also off while the player's
    // zoom rectangle is empty.
    case MovieCommand::kZoomOut: enabled = offers(kQXP_Zoom) && !player->QXP_ZoomRectEmpty(); break;
    case MovieCommand::kPlay: enabled = offers(kQXP_Play); break;
    case MovieCommand::kLoop: enabled = offers(kQXP_SetLoop); break;
    case MovieCommand::kRewind:
    case MovieCommand::kGoToEnd:
    case MovieCommand::kStepForward:
    case MovieCommand::kStepBackward: enabled = offers(kQXP_GotoFrame); break;
    // Only Test gets here, as kNone has already returned; it needs no operation of the player
    // library and is on whenever there is a player.
    default: enabled = true; break;
    }
    // Scale mode 3 ticks 100% and every other mode ticks Show All, so exactly one of the two is
    // ticked. The tick follows the player's present mode and not the stored preference.
    if (command == MovieCommand::kPercent100)
        checked = player->QXP_GetScaleMode() == 3;
    if (command == MovieCommand::kShowAll)
        checked = player->QXP_GetScaleMode() != 3;
    // The item is named after what choosing it would do now, matching the toggle in
    // DoHandleCommand.
    if (command == MovieCommand::kPlay)
        itemText = player->QXP_IsPlaying() ? LoadLocalizedText("$$$/IDS_STOP_PLAYER_DESCR=Stop")
                                           : LoadLocalizedText("$$$/IDS_PLAY_PLAYER_DESCR=Play");
    if (command == MovieCommand::kLoop)
        checked = player->QXP_GetLoop();
    return true;
}

} // namespace kestopro::swfviewer
