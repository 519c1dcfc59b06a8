// Test support of the reading handler: a drawing document that loads the
// symbols a read left for later from the document it was read from, a
// writer of whole documents through the model's element writers (as the
// drawing document's save does), a read of a document's main file, and the
// shapes, layers and keyframes of test documents.
#pragma once

#include "Geometry/ShapeXKS.h"
#include "AppFramework/SketchDoc.h"
#include "mivrel/String.h"

#include <string>
#include <vector>

class CDocumentPage;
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

// A document whose symbols left for later load from `source` when first
// referenced.
class TestDoc : public CSketchDoc {
public:
    TestDoc();
    ~TestDoc() override;
    void ReadPage(CDocumentPage* page) override;

    std::string source;     // the folder or package read
    bool sourceIsFolder = true;
    int pageReads = 0;
};

// Writes the document as a folder (`path` is the folder) or a package.
// "version" is written as the format version.
bool WriteTestDocument(CSketchDoc* doc, const std::string& path, bool folder, const char* version = "2.3",
                       const char* creator = "Kesto Pro");
// Opens the folder or package and reads its main file with a document
// handler; the parse's record.
xqelt::QELTError* ReadTestDocument(TestDoc& doc, const std::string& path, bool folder);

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
