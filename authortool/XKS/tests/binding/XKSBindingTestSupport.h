// Test support of the reading handler: a drawing document for tests, saving
// and opening whole documents through the drawing document, a writer of
// small documents of any format version, and the shapes, layers and
// keyframes of test documents.
#pragma once

#include "Geometry/ShapeXKS.h"
#include "mivrel/String.h"

#include <memory>
#include <string>
#include <vector>

class CDocumentPage;
class CSketchDoc;
class CPicFrame;
class CPicLayer;
class CPicShape;
class CKestoXKSHandler;

namespace wadr {
class CXKSFile;
}
namespace xqelt {
class QELTError;
}

namespace xksbind {

// The tests' drawing document (XKSBindingTestDoc.h).
class TestDoc;

// A test document made and deleted where its class is known, for users that
// do not include the document's header; `SketchDocOf` names it as the
// drawing document.
struct TestDocDelete {
    void operator()(TestDoc* doc) const;
};
using HeldTestDoc = std::unique_ptr<TestDoc, TestDocDelete>;
HeldTestDoc MakeTestDoc(int type = 0);
CSketchDoc* SketchDocOf(TestDoc& doc);

// The document file of a folder document ("<path>/<name>.xks") or the
// package itself.
std::string DocumentFile(const std::string& path, bool folder);

// Saves the document as a folder (`path` is the folder) or a package with
// the drawing document's own save.
bool WriteTestDocument(CSketchDoc* doc, const std::string& path, bool folder);
// Opens the folder or package with the drawing document's own opening.
bool OpenTestDocument(TestDoc& doc, const std::string& path, bool folder);

// A package or folder holding one scene with one layer and keyframe,
// written with the given format version and creator.
bool WriteRawDocument(const std::string& path, bool folder, const char* version, const char* creator);

// A scene page with content and no layers.
CDocumentPage* AddScene(CSketchDoc* doc, const char16_t* name);
CPicLayer* AddLayer(CDocumentPage* page, const char16_t* name, int type);
CPicFrame* AddFrame(CPicLayer* layer, int duration);

// Shape content from style tables and edges (twips; converted to shape
// units): the styles numbered from 1.
struct TestEdge {
    int x1, y1, x2, y2;
    int fill0, fill1, line;
    bool curve = false;
    int cx = 0, cy = 0;
};
void SetShape(CPicShape* shape, const std::vector<SHAPE_FILL>& fills, const std::vector<SHAPE_LINE>& lines,
              const std::vector<TestEdge>& edges);
SHAPE_FILL Solid(uint32_t argb);
SHAPE_FILL Linear(uint32_t from, uint32_t to);
SHAPE_LINE Stroke(int kind, int twips, uint32_t argb);

}  // namespace xksbind
