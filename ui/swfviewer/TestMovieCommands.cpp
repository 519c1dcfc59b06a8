#include "ui/swfviewer/TestMovieCommands.h"

#include "Utility/Localizer.h"
#include "shell/App.h"
#include "shell/SwfDocument.h"
#include "ui/swfviewer/PlayerView.h"

namespace kestopro::swfviewer {

namespace {

enum class MovieCommand { kNone, kPlay, kLoop, kRewind, kGoToEnd, kStepForward, kStepBackward, kTest };

MovieCommand CommandOf(std::int32_t id)
{
    if (id == 0)
        return MovieCommand::kNone;
    const auto& registry = orrin::uisupport::CommandRegistry::Get();
    // Looked up on each call: the registry may be loaded late.
    if (id == registry.CommandIDForName(u"Control.Play"))
        return MovieCommand::kPlay;
    if (id == registry.CommandIDForName(u"Control.LoopPlayback"))
        return MovieCommand::kLoop;
    if (id == registry.CommandIDForName(u"Control.Rewind"))
        return MovieCommand::kRewind;
    if (id == registry.CommandIDForName(u"Control.GoToEnd"))
        return MovieCommand::kGoToEnd;
    if (id == registry.CommandIDForName(u"Control.StepForwardOneFrame"))
        return MovieCommand::kStepForward;
    if (id == registry.CommandIDForName(u"Control.StepBackwardOneFrame"))
        return MovieCommand::kStepBackward;
    if (id == registry.CommandIDForName(u"TestMovie.Test"))
        return MovieCommand::kTest;
    return MovieCommand::kNone;
}

kestopro::SwfDocument* ActiveMovie()
{
    kestopro::App* app = kestopro::App::GetApp();
    kestopro::BaseDocument* active = app ? app->GetActiveDocument() : nullptr;
    return active && active->IsSwfDocument() ? static_cast<kestopro::SwfDocument*>(active) : nullptr;
}

} // namespace

KestoPlayerInstance* TestMovieCommandAttachment::ActivePlayer()
{
    kestopro::SwfDocument* movie = ActiveMovie();
    auto* view = movie ? static_cast<PlayerView*>(movie->GetKestoPlayerView()) : nullptr;
    KestoPlayerInstance* player = view ? view->GetPlayerInstance() : nullptr;
    return player && player->GetPlayer() ? player : nullptr;
}

bool TestMovieCommandAttachment::DoHandleCommand(std::int32_t id)
{
    const MovieCommand command = CommandOf(id);
    KestoPlayerInstance* player = ActivePlayer();
    if (command == MovieCommand::kNone || !player)
        return false;
    // The frame commands stop a playing movie first.
    if (command != MovieCommand::kPlay && command != MovieCommand::kLoop && command != MovieCommand::kTest &&
        player->QXP_IsPlaying())
        player->QXP_StopPlay();
    switch (command) {
    case MovieCommand::kPlay:
        if (player->QXP_IsPlaying())
            player->QXP_StopPlay();
        else
            player->QXP_Play();
        break;
    case MovieCommand::kLoop: player->QXP_SetLoop(!player->QXP_GetLoop()); break;
    case MovieCommand::kRewind: player->QXP_GotoFrame(0); break;
    case MovieCommand::kGoToEnd:
        if (const std::int32_t total = player->QXP_GetTotalFrames(); total > 0)
            player->QXP_GotoFrame(total - 1);
        break;
    case MovieCommand::kStepForward: player->QXP_GotoFrame(player->QXP_GetCurrentFrame() + 1); break;
    case MovieCommand::kStepBackward: player->QXP_GotoFrame(player->QXP_GetCurrentFrame() - 1); break;
    case MovieCommand::kTest:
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
    if (command == MovieCommand::kNone || !player)
        return false;
    enabled = true;
    if (command == MovieCommand::kPlay)
        itemText = player->QXP_IsPlaying() ? LoadLocalizedText("$$$/IDS_STOP_PLAYER_DESCR=Stop")
                                           : LoadLocalizedText("$$$/IDS_PLAY_PLAYER_DESCR=Play");
    if (command == MovieCommand::kLoop)
        checked = player->QXP_GetLoop();
    return true;
}

} // namespace kestopro::swfviewer
