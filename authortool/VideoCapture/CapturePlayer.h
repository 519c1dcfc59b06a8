// The capture player: the player library of frame capture, linked into the
// program under the id "KestoPlayer11.4" (version 11.6). It plays a movie
// with the frame player's reader and renderer, at the host's pace only: a
// frame per QXP_DoPlay, no clock of its own and no ActionScript. It draws
// into the bitmap the host attaches (slot 52) when the host asks (slot 53,
// after the player's InvalidateRect), the background through the host's
// FillBackground; and while its export runs (slots 130 to 132) every
// QXP_DoPlay appends the frame shown to a QuickTime movie, the export clock
// advancing by one frame interval.
#pragma once

#include <cstdint>

#include "playerengine/QXAbi.h"

class PlayerManager;

namespace capture {

// The id and version the capture asks for.
inline constexpr char16_t kCapturePlayerID[] = u"KestoPlayer11.4";
inline constexpr std::int32_t kCapturePlayerVersion = 0x000B0006;

// Enters the capture player as a linked library of the manager (once).
void RegisterCapturePlayer(PlayerManager& manager);

} // namespace capture

extern "C" std::int32_t KestoCapturePlayer_Initialize(const QXAFunctionTable* host, QXPFunctionTable* player);
