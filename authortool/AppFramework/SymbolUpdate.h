// Bringing a library symbol up to date from the symbol it was made from in
// another document file (its linkage source data name the file, the library
// path and the identifier there).
#pragma once

#include "mivrel/String.h"

class CDocumentPage;
class CSketchDoc;

// Updates `target` from the document file at `path`, opened without being
// shown and closed again: the symbol page of the target's document that
// carries the source identifier afterwards, or null (no target, the file is
// the target's own document or cannot be read, no such symbol there, or the
// paste was refused). `refused`, when given, is set when the update was
// refused (a symbol whose source content holds it: the cycle message was
// shown) rather than found nothing to take.
CDocumentPage* UpdateSymbol(const CString& path, CDocumentPage* target, bool* refused = nullptr);
// The same from a source document the caller holds open; the two flags have
// no effect.
CDocumentPage* UpdateSymbolFromDoc(CSketchDoc* source, CDocumentPage* target, signed char = 0, signed char = 0);
