/*
 * Builds a small document tree and runs a history cycle on it: Begin opens a transaction and
 * publishes it through the global theUndo, a test changes the tree, and End files the transaction
 * in the undo list or Abort rolls it back. Begin, End and Abort share theUndo and theCurrentPage,
 * so only one transaction is open at a time. End, Abort, Undo and Redo each call Collect, which
 * refills lastUpdate from the page. ChildOrder and IsDetached then let a test check the links of
 * the tree.
 */
#include "TestDocument.h"

#include <gtest/gtest.h>

#include "ObjectStore/MediaSound.h"
#include "ObjectStore/tests/RecordingStagePlayer.h"

CMediaSound& AddTestSound(CSketchDoc& doc, uint16_t number)
{
    auto* sound = new CMediaSound;
    sound->Create(&doc, true);
    sound->mediaNumber = number;
    return *sound;
}

TestDocument::TestDocument()
{
    RecordStage(doc);
    page = new CPicPage;
    page->SetOwner(&docPage);
    docPage.SetContent(page);
    layer = new Probe("layer", nullptr, false);
    keyframe = new Probe("keyframe", nullptr, false);
    page->AddChild(layer);
    layer->AddChild(keyframe);
    Collect();
}

TestDocument::~TestDocument()
{
    if (CUndoTransaction::theUndo)
        End();
    // The history goes first, while the document and the page its transactions refer to still
    // exist.
    DropHistory();
    CPicObj::sDeleteContext = &doc;
    delete page;
    CPicObj::sDeleteContext = nullptr;
}

void TestDocument::Begin()
{
    ASSERT_EQ(CUndoTransaction::theUndo, nullptr);
    auto* transaction = new CUndoTransaction(&docPage);
    transaction->m_kind = 256;
    CUndoTransaction::theUndo = transaction;
    CUndoTransaction::theCurrentPage = &docPage;
    CPicObj::FreeLostList(false);
}

void TestDocument::End()
{
    CUndoTransaction* transaction = CUndoTransaction::theUndo;
    ASSERT_NE(transaction, nullptr);
    // Both globals are cleared before the lost objects are freed and the page is resolved, so
    // those steps find no open transaction to record into.
    CUndoTransaction::theUndo = nullptr;
    CUndoTransaction::theCurrentPage = nullptr;
    CPicObj::FreeLostList(false);
    Collect();
    // An empty transaction leaves both lists alone, so a Begin and End with no change between them
    // keeps what can be redone. A real change drops the redo list before it is pushed.
    if (transaction->IsEmpty()) {
        delete transaction;
        return;
    }
    CUndoTransaction* redo = doc.GetCurrentRedo();
    DeleteTransactions(redo, 0);
    doc.SetCurrentRedo(redo);
    CUndoTransaction* undo = doc.GetCurrentUndo();
    Push(transaction, undo);
    doc.SetCurrentUndo(undo);
}

void TestDocument::Undo()
{
    ASSERT_NE(doc.GetCurrentUndo(), nullptr);
    doc.Undo();
    Collect();
}

void TestDocument::Redo()
{
    ASSERT_NE(doc.GetCurrentRedo(), nullptr);
    doc.Redo();
    Collect();
}

void TestDocument::Abort()
{
    CUndoTransaction* transaction = CUndoTransaction::theUndo;
    ASSERT_NE(transaction, nullptr);
    CUndoTransaction::theUndo = nullptr;
    CUndoTransaction::theCurrentPage = nullptr;
    // theUndo is already null here, so applying the transaction does not record into it, and
    // neither history list is touched.
    transaction->Apply();
    delete transaction;
    CPicObj::FreeLostList(true);
    Collect();
}

int TestDocument::UndoCount() const
{
    int count = 0;
    for (CUndoTransaction* t = doc.GetCurrentUndo(); t; t = t->m_older)
        ++count;
    return count;
}

int TestDocument::RedoCount() const
{
    int count = 0;
    for (CUndoTransaction* t = doc.GetCurrentRedo(); t; t = t->m_older)
        ++count;
    return count;
}

void TestDocument::Collect()
{
    lastUpdate.Clear();
    page->Resolve();
    page->CalcUpdate(&lastUpdate);
}

void TestDocument::Push(CUndoTransaction* transaction, CUndoTransaction*& head)
{
    transaction->m_older = head;
    transaction->m_newer = nullptr;
    if (head)
        head->m_newer = transaction;
    head = transaction;
}

std::string ChildOrder(const CPicObj* parent)
{
    std::string order;
    const CPicObj* previous = nullptr;
    for (const CPicObj* child = parent->GetFirstChild(); child; child = child->GetNext()) {
        EXPECT_EQ(child->GetParent(), parent);
        EXPECT_EQ(child->GetPrev(), previous);
        const auto* probe = dynamic_cast<const Probe*>(child);
        if (!order.empty())
            order += ' ';
        order += probe ? probe->Name() : std::string("?");
        previous = child;
    }
    EXPECT_EQ(parent->GetLastChild(), previous);
    return order;
}

bool IsDetached(const CPicObj* object)
{
    return !object->GetParent() && !object->GetNext() && !object->GetPrev();
}
