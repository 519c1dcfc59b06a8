// Inside the library: the text-flow writers that the container words make.
#pragma once

#include "wadrel/Wadrel.h"

namespace xqelt {
class QELTError;
}

namespace wadrel::lib {
struct TableRegistry;
}

namespace wadrel::veldspar {

// Puts the text-flow words into interface 4 and the writer table under
// interface 10 (after the document words are in place).
void InstallEntries(lib::TableRegistry& registry);

// A writer whose flows go to a program output stream (`streamTable` the
// program's stream table, word 0 the count) as each one ends.
void* NewStreamWriter(void* stream, const WadrelWord* streamTable);
// A writer whose flows become the markup of the element a document writer
// object is writing, as each one ends.
void* NewDocumentBoundWriter(void* documentWriter);
// Checks that every element was closed and flushes a stream; null, or a
// writer error. The writer object itself is released by word 2.
xqelt::QELTError* FinishWriter(void* writer);

}  // namespace wadrel::veldspar
