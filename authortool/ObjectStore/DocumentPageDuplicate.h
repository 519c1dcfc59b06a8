// Duplicating a symbol: the copy is made through an in-memory clipboard
// document holding an instance of the symbol, read back and taken over
// under the new name (the symbols it uses are shared, not copied).
#pragma once

class CDocumentPage;
class CString;

// A duplicate of the symbol named `name` in the symbol's folder, with its
// kind, linkage (the source file and automatic update too, but not the
// source identifier), component flags and scale-9 setting; one undoable
// step. Null for a null or non-symbol page, or when the copy cannot be
// made.
CDocumentPage* DuplicateSymbol(CDocumentPage* source, const CString& name);
