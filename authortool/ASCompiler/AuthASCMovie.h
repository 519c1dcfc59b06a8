// What the compile driver needs of the movie being exported (the movie
// builder's context implements it): the character ids, the movie's tag
// stream, its class bindings and the library symbols linked to classes.
// The driver stands below the movie builder and reaches it only here.
#pragma once

#include <cstdint>
#include <vector>

#include "mivrel/String.h"

class AuthCompilerPlug;

class AuthASCMovie {
 public:
  virtual ~AuthASCMovie() = default;

  // The character id handed out next, and setting it.
  virtual uint16_t NextCharacterId() const = 0;
  virtual void SetNextCharacterId(uint16_t id) = 0;
  // Appends tags, already encoded, to the movie's stream.
  virtual void WriteTagBytes(const uint8_t* bytes, int length) = 0;
  // Binds a character id to a class (the movie's SymbolClass table).
  virtual void AddSymbolClassMapping(int characterId, const CString& className) = 0;
  // The compile units of the library symbols linked to the class, made on
  // first request.
  virtual void GetPlugsForLinkedLibrarySymbol(const CString& className, std::vector<AuthCompilerPlug*>& units) = 0;
  // A library symbol is linked to the class, or to a class of the package.
  virtual bool HasLinkedLibrarySymbol(const CString& className) const = 0;
  virtual bool LinkedLibrarySymbolHasPackage(const CString& package) const = 0;
  // Files an entry of the given kind in the movie's size report.
  virtual void AddSizeReportEntry(int kind, const CString& text, int32_t size) = 0;

  // The compiled code's SWF metadata, applied to the movie's header: the
  // stage from 0 to the given twips with the frame rate (16.16 fixed
  // point; 0 keeps the header's), the frame rate alone, the background
  // colour (0xAARRGGBB), the script limits. A movie without a writer
  // ignores them.
  virtual void SetStageAndFrameRate(int32_t /*widthTwips*/, int32_t /*heightTwips*/, int32_t /*frameRate16*/) {}
  virtual void SetFrameRate(int32_t /*frameRate16*/) {}
  virtual void SetBackgroundColor(uint32_t /*argb*/) {}
  virtual void SetScriptTimeLimit(int32_t /*seconds*/) {}
  virtual void SetScriptRecursionLimit(int32_t /*depth*/) {}
};
