/*
 * Keeps each edit as a linked list of items that can be replayed, trims the history built from
 * such transactions, and gives an edit its scope on a page. While a replay runs, items record into
 * whatever theUndo points at, so the recording transaction has to be open before Apply is called.
 * Blocks form a stack through a static pointer and pass begin, end and abort on to the page
 * through undopage.
 */
#include "History/Undo.h"

#include "Geometry/ChangeClock.h"
#include "Geometry/Shape.h"
#include "Geometry/Spin.h"
#include "History/UndoPage.h"
#include "ksadocmodel/src/DeferClose.h"

CUndoTransaction* CUndoTransaction::theUndo = nullptr;
CDocumentPage* CUndoTransaction::theCurrentPage = nullptr;
int CUndoTransaction::theUndoId = 0;
bool CUndoTransaction::m_undoDisabled = false;

namespace {

// Shapes save no edges while recording is off.
bool UndoIsDisabled()
{
    return CUndoTransaction::m_undoDisabled;
}

// Initialising this constant registers the callback; shape code gets a function and not a copy of
// the flag, so later changes of m_undoDisabled take effect.
const bool gShapeUndoHooked = (ShapeSetUndoDisabledProc(&UndoIsDisabled), true);

} // namespace

CUndoTransaction::CUndoTransaction(CDocumentPage* page)
    : m_id(++theUndoId), m_page(page), m_doc(page ? undopage::GetDocument(page) : nullptr),
      m_model(page ? undopage::GetDocModel(page) : nullptr)
{
    if (m_page)
        undopage::AddRef(m_page);
}

CUndoTransaction::~CUndoTransaction()
{
    while (CUndoItem* item = m_items) {
        // The head moves on before the delete, since m_next cannot be read from a deleted item.
        m_items = item->m_next;
        delete item;
    }
    if (m_page)
        undopage::Release(m_page);
}

void CUndoTransaction::Apply()
{
    // The mark is only set here and never cleared, so a recording transaction that already holds
    // media keeps it.
    if (theUndo && m_holdsMedia)
        theUndo->m_holdsMedia = true;
    for (CUndoItem* item = m_items; item; item = item->m_next) {
        Spin();
        item->Apply();
    }
    changeclock::Tick();
}

void CUndoTransaction::AddItem(CUndoItem* item)
{
    Spin();
    item->m_next = m_items;
    m_items = item;
}

bool CUndoTransaction::IsEmpty() const
{
    switch (m_descriptor.GetEditType()) {
    case edittype::kCopy:
    case edittype::kEnterEditMode:
    case edittype::kExitEditMode:
    case edittype::kModifyKsaDocument:
        return false;
    default:
        return m_items == nullptr;
    }
}

// Phantom steps use up none of `keep`. With A (newest), phantom B, C and D and a keep of 2, A and
// C are counted, B passes free, and D goes with everything older. A phantom directly behind the
// last counted step goes too.
void DeleteTransactions(CUndoTransaction*& newest, int keep)
{
    if (!newest)
        return;
    // A large keep with media in the newest step used to clear the whole
    // history; the list is trimmed to `keep` like any other.
    CUndoTransaction* first = newest;
    while (keep > 0) {
        const bool phantom = first->m_descriptor.IsPhantomEdit();
        first = first->m_older;
        // The list ran out before `keep` was used up, so nothing is deleted.
        if (!first)
            return;
        if (!phantom)
            --keep;
    }
    // Oldest first, towards the newer ones.
    CUndoTransaction* oldest = first;
    while (oldest->m_older)
        oldest = oldest->m_older;
    while (oldest != first) {
        CUndoTransaction* newer = oldest->m_newer;
        delete oldest;
        oldest = newer;
    }
    // `first` must still be alive here: its m_newer leads to the oldest kept step, whose m_older
    // would otherwise point at deleted memory.
    if (first == newest)
        newest = nullptr;
    else
        first->m_newer->m_older = nullptr;
    delete first;
}

TransactionBlock* TransactionBlock::s_curTransactionBlock = nullptr;

namespace {

TransactionBlock::UsageLogProc gUsageLog = nullptr;

} // namespace

void TransactionBlock::SetUsageLogProc(UsageLogProc proc)
{
    gUsageLog = proc;
}

TransactionBlock::TransactionBlock(CDocumentPage* page)
    : m_page(page), m_previous(s_curTransactionBlock),
      m_deferClose(ksadocmodel::GetDeferClose(page ? undopage::GetDocument(page) : nullptr))
{
    s_curTransactionBlock = this;
}

TransactionBlock::~TransactionBlock()
{
    // The outer block becomes current again before the guard is released, so code run by that
    // release already finds it.
    s_curTransactionBlock = m_previous;
    m_deferClose.reset();
}

void TransactionBlock::BeginTransaction(int kind, const TransactionDescriptor& descriptor)
{
    if (!m_page)
        return;
    undopage::BeginTransaction(m_page, kind, descriptor);
    if (gUsageLog && descriptor.GetNeedsPemblyLogging())
        gUsageLog("Command", descriptor.GetNonLocUndoString());
}

void TransactionBlock::EndTransaction()
{
    if (m_page)
        undopage::EndTransaction(m_page, -1);
}

void TransactionBlock::AbortTransaction(CException* e)
{
    if (m_page)
        undopage::AbortTransaction(m_page, e);
}
