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
    } catch (CException& e) {
        block.AbortTransaction(&e);
        throw;
    } catch (...) {
        block.AbortTransaction(nullptr);
        throw;
    }
    block.EndTransaction();
}

// Runs `edit` as one step of `kind` on `page`; an exception inside it rolls
// the step back and is consumed. False without a page or when the edit threw.
template <class Edit>
bool TryAsUndoStep(CDocumentPage* page, const TransactionDescriptor& descriptor, Edit&& edit, int kind = 256)
{
    if (!page)
        return false;
    TransactionBlock block(page);
    block.BeginTransaction(kind, descriptor);
    try {
        edit();
    } catch (CException* e) {
        block.AbortTransaction(e);
        return false;
    } catch (CException& e) {
        block.AbortTransaction(&e);
        return false;
    } catch (...) {
        block.AbortTransaction(nullptr);
        return false;
    }
    block.EndTransaction();
    return true;
}
