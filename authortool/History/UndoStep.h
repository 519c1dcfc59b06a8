// Runs an edit as one new undoable step on a page.
#pragma once

#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "mivrel/Exceptions.h"

// Runs `edit` as one undoable step on `page` (a new step unless `kind` says
// otherwise); an exception rolls the step back and goes on.
template <class Edit>
void RunAsUndoStep(CDocumentPage* page, const TransactionDescriptor& descriptor, Edit&& edit, int kind = 256)
{
    TransactionBlock block(page);
    block.BeginTransaction(kind, descriptor);
    try {
        edit();
    } catch (CException* e) {
        block.AbortTransaction(e);
        throw;
    } catch (...) {
        block.AbortTransaction(nullptr);
        throw;
    }
    block.EndTransaction();
}
