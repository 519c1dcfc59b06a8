// The player's key codes: for each of the toolkit's virtual key codes (0 to
// 127; larger codes use entry 127) the Windows virtual-key code the player
// expects, and the player's own code with its flags (1: the code replaces
// the character byte; 4: the code replaces the virtual-key code; 2: a keypad
// key whose code is its character).
#pragma once

#include <cstdint>
#include <string>

namespace kestopro::swfviewer {

struct PlayerKeyCode {
    std::uint8_t code = 0;
    std::uint8_t flags = 0;
};

std::uint8_t MacToWinKeyCode(int keyCode);
PlayerKeyCode MacToKestoKeyCode(int keyCode);

// The virtual-key code and character byte a key event carries to the
// player for a key with that text (its first UTF-8 byte, 0 for none).
struct PlayerKey {
    std::int32_t virtualKey = 0;
    std::int32_t character = 0;
};
PlayerKey TranslatePlayerKey(int keyCode, const std::u16string& text);

} // namespace kestopro::swfviewer
