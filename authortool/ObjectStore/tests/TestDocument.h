// A drawing document with one scene for the object tree tests: a page root
// owned by a document page, one layer node and one empty keyframe node, and
// a small history (open, close, abort, drop) kept the way the page
// transactions keep it: one undo list and one redo list per document. Undo
// and redo are the document's own.
#pragma once

#include <string>

#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicPage.h"
#include "AppFramework/SketchDoc.h"
#include "History/Undo.h"

class CMediaSound;

// A sound item of `doc` with media number `number`; the document owns it.
CMediaSound& AddTestSound(CSketchDoc& doc, uint16_t number);

// A node that reports its destruction into a counter and carries a name.
class Probe : public CPicObj
{
public:
    explicit Probe(std::string name, int* deletions = nullptr, bool recordUndo = true)
        : CPicObj(recordUndo), m_name(std::move(name)), m_deletions(deletions)
    {
    }
    ~Probe() override
    {
        if (m_deletions)
            ++*m_deletions;
    }
    const std::string& Name() const { return m_name; }

    // Bounds: a fixed rectangle of its own, plus the base's children and point.
    void GetBounds(CPicBounds* bounds, bool noCenters, bool allLayers) override
    {
        ++m_boundsCalls;
        CPicObj::GetBounds(bounds, noCenters, allLayers);
        if (!RectIsEmpty(&m_ownRect))
            bounds->Add(&m_ownRect, m_firstFrame, m_lastFrame);
    }

    SRECT m_ownRect{rectEmptyValue, rectEmptyValue, rectEmptyValue, rectEmptyValue};
    int m_firstFrame = -kLastFrame;
    int m_lastFrame = kLastFrame;
    int m_boundsCalls = 0;

private:
    std::string m_name;
    int* m_deletions;
};

class TestDocument
{
public:
    TestDocument();
    ~TestDocument();

    void Begin();
    void End();
    void Undo();
    void Redo();
    // Rolls the open transaction back with nothing recorded and frees what
    // the binary reader made meanwhile.
    void Abort();
    // Frees the whole history (and the objects only it held).
    void DropHistory() { doc.FreeTransactions(0); }

    int UndoCount() const;
    int RedoCount() const;

    CSketchDoc doc;
    CDocumentPage docPage{&doc};
    CPicPage* page;
    CPicObj* layer;
    CPicObj* keyframe;
    CPicUpdate lastUpdate;

private:
    void Collect();
    static void Push(CUndoTransaction* transaction, CUndoTransaction*& head);
};

// The children of a node by name, first to last ("D B C A"), checking that
// every link agrees (parents, both directions, both ends).
std::string ChildOrder(const CPicObj* parent);
// True when the object has no parent and no siblings.
bool IsDetached(const CPicObj* object);
