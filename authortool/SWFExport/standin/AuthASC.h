// Stand-in for the hosted ActionScript 3 compiler as the movie build uses
// it. No compiler is hosted here: GetInstance answers null, and every
// caller goes its way without one. The compiler subsystem replaces this
// header's content; callers keep including it.
#pragma once

#include "mivrel/String.h"

class CMovieContext;
class CSketchDoc;

class AuthASC {
 public:
  // The reference-counted compiler of the document; null when there is none.
  static AuthASC* GetInstance(CSketchDoc* doc, bool unused, bool create, bool compilerCreation) { return nullptr; }
  static void ReleaseInstance(AuthASC* instance) {}

  // The compiler could be started, and is ready to compile.
  bool IsAvailable() const { return false; }
  bool IsReady() const { return false; }
  // Writes the tags of a class through the context's recorder and answers
  // its character id (0 on failure).
  int ExportTagsForClass(const CString& className, CMovieContext* context) { return 0; }
};
