// Helpers of the timeline editing tests: a stage object that starts and
// accepts links (standing in for the rich-text containers), drawings of a
// known number of strokes, and a canonical text of a page that tells two
// pages apart wherever an edit and its undo could leave a trace.
#pragma once

#include <string>
#include <vector>

#include "ObjectStore/Connection.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicShape.h"

class CPicFrame;
class CPicPage;
class CSketchDoc;

// A stage object with a connection initiator; its links are stored with it.
// The ancestry requirement of its links and whether a copy's link needs
// fixing are settable; CustomFixConnections calls are counted.
class LinkedObject : public CPicObj
{
    DECLARE_SERIAL(LinkedObject)
public:
    class Initiator : public ConnectionInitiator
    {
    public:
        explicit Initiator(CPicObj* owner) : ConnectionInitiator(owner) {}
        int GetConnectionAncestryRequirement(ConnectionAcceptor*, int) override { return requirement; }
        bool ConnectionNeedsFixing(ConnectionAcceptor*, int) override { return needsFixing; }
        void CustomFixConnections(unsigned char flags, ChangedConnectionTracker*) override
        {
            customFixFlags.push_back(flags);
        }
        int requirement = 0;
        bool needsFixing = true;
        std::vector<unsigned char> customFixFlags;
    };

    explicit LinkedObject(const char* name = "");
    ~LinkedObject() override;
    void Serialize(CArchive& ar) override;
    Initiator* Links() const { return static_cast<Initiator*>(m_initiator); }
    std::string m_name;
    // Storing the object fails (CMemoryException) once this many more
    // objects were stored; 0 never.
    static int s_failAfterStores;
};

// Registers the test classes with the archive for the life of the scope.
class TestClassScope
{
public:
    TestClassScope();
    ~TestClassScope();
    TestClassScope(const TestClassScope&) = delete;
    TestClassScope& operator=(const TestClassScope&) = delete;
};

// A shape object whose drawing holds `strokes` separate strokes, starting at
// (x, y) twips.
CPicShape* NewDrawing(int strokes, int x = 0, int y = 0);
// Adds `strokes` separate strokes to a shape (a keyframe's drawing).
void AddStrokes(CPicShape* shape, int strokes, int x = 0, int y = 0);

// The page as text, top row first: every layer's name, kind, parent row,
// colour and flags, every keyframe's span, key mode, label and tween
// settings, and every object tree with its class, state bits, object bits,
// matrix, transformation point, edges and links; then the ruler guides and
// the scale-9 guides. Whether a layer is current, the playhead and the
// page's layer and folder counters are left out: edits move them on
// purpose and undo leaves them.
std::string DumpPage(CPicPage* page);
// The canonical text of the whole document, followed by the page dump
// (which adds the links, object bits and guides the canonical text leaves
// out): what the undo and redo checks of the edits compare.
std::string DumpDocument(CSketchDoc* doc, CPicPage* page);
// One object tree as the page dump writes it.
std::string DumpObject(const CPicObj* object);
// The spans of a layer with each keyframe's object count: "[0..4]2 [5..9]0".
std::string SpansWithObjects(CPicObj* layer);
