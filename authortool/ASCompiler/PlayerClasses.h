// The names of the player's classes.
//
// Our texts name the player's packages under the root "kesto"
// (kesto.display.MovieClip, kesto.media.Sound, ...). The compiler's player
// class library and the player know the same classes under the runtime's
// own package root, which the build reads from that library. This is the
// one table that turns the one into the other: generated code, the default
// base classes, class queries and the names handed to the compiler use the
// runtime's names; a stored name in our spelling reads as the runtime's.
#pragma once

#include "mivrel/String.h"

// The kinds of library symbols that can be linked to a class.
enum SymbolType : int {
  kSymbolTypeNone = 0,
  kSymbolTypeMovieClip = 1,
  kSymbolTypeButton = 2,
  kSymbolTypeBitmap = 3,
  kSymbolTypeSound = 4,
  kSymbolTypeVideo = 5,
  kSymbolTypeFont = 6,
  kSymbolTypeOther = 7,
};

namespace playerclasses {

// The runtime's package root ("kesto" when the build found no player class
// library).
const CString& RuntimeRoot();

// The runtime's name of a player class given below the root, such as
// "display.MovieClip".
CString Runtime(const char16_t* belowRoot);

// A name in our spelling ("kesto.display.MovieClip", "kesto.geom.*") of one
// of the player's packages becomes the runtime's; every other name, a name
// already in the runtime's spelling among them, comes back unchanged.
CString ToRuntime(const CString& name);

// The name is one of the player's classes or packages (either spelling).
bool IsPlayerName(const CString& name);

}  // namespace playerclasses

// The default base class of a symbol kind, in the runtime's names, assigned
// to `out`; `out` stays as it was for a kind without one.
void SymbolTypeToString(int type, CString& out);
// The same as a new text, empty for a kind without one.
CString GetSymbolTypeToString(int type);
