/*
 * Builds drawing documents in memory, passes them through the document's own save and open, and
 * can write a minimal document straight through the XKS writer. Content is built from the outside
 * in: a scene joins the document, a layer joins the scene's content, a keyframe joins the layer,
 * and a shape is filled from style tables and edges. Saving and opening turn a path into a file
 * name by the same helper, so both need the same path and folder flag.
 */
#include "XKSBindingTestSupport.h"
#include "XKSBindingTestDoc.h"

#include "Geometry/ShapeStyle.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "XKS/ExplodedXKSContainer.h"
#include "XKSBinding/KestoXKSDocument.h"
#include "XKS/SampleFileSystem.h"
#include "XKS/XKSAttributeRecords.h"
#include "XKS/XKSHandler.h"
#include "XKS/WadrelClient.h"

namespace xksbind {

namespace {

// The two forms differ in what stores the entries: a folder document uses the exploded container
// factory, a package the sample file system. The call fills `file`, which the caller must close
// later.
xqelt::QELTError* OpenForWriting(const std::string& path, bool folder, wadr::CXKSFile*& file)
{
    if (folder)
        return wadr::CWadrel::OpenXKSCustom(path.c_str(), wadr::kContainerNew, file,
                                           wadr::getExplodedXKSContainerFactory(), "Doc.xks", nullptr);
    return wadr::CWadrel::OpenXKS(path.c_str(), wadr::kContainerNew, file, Sample_QELTFileSystem::getInstance(),
                                  "Doc.xks", nullptr);
}

// A null error means success. An error object goes to PrintWriterResult, and only a true result
// from it counts as a failure.
bool Ok(xqelt::QELTError* e)
{
    return e == nullptr || !xqelt::PrintWriterResult(e);
}

}  // namespace

TestDoc::TestDoc(int type) : CSketchDoc(type) {}

void TestDocDelete::operator()(TestDoc* doc) const
{
    delete doc;
}

HeldTestDoc MakeTestDoc(int type)
{
    return HeldTestDoc(new TestDoc(type));
}

CSketchDoc* SketchDocOf(TestDoc& doc)
{
    return &doc;
}

TestDoc::~TestDoc()
{
    DeleteContents();
}

void TestDoc::ReadPage(CDocumentPage* page)
{
    // Counted before the base class reads, so the count covers attempts, whatever comes of them.
    ++pageReads;
    CSketchDoc::ReadPage(page);
}

std::string DocumentFile(const std::string& path, bool folder)
{
    if (!folder)
        return path;
    // The file takes the name of its folder: "/tmp/Doc" gives "/tmp/Doc/Doc.xks", and "Doc" gives
    // "Doc/Doc.xks". The path must not end in a slash, which would leave nothing before ".xks".
    const size_t slash = path.rfind('/');
    return path + "/" + (slash == std::string::npos ? path : path.substr(slash + 1)) + ".xks";
}

bool WriteTestDocument(CSketchDoc* doc, const std::string& path, bool folder)
{
    // The form of the next save; the form on disk stays until it is saved.
    doc->SetOpenedAsXKSFolder(folder);
    return doc->OnSaveDocument(CString::FromUtf8(DocumentFile(path, folder)).GetString());
}

bool OpenTestDocument(TestDoc& doc, const std::string& path, bool folder)
{
    return doc.OnOpenDocument(CString::FromUtf8(DocumentFile(path, folder)).GetString());
}

bool WriteRawDocument(const std::string& path, bool folder, const char* version, const char* creator)
{
    wadr::CXKSFile* file = nullptr;
    if (!Ok(OpenForWriting(path, folder, file)) || !file)
        return false;
    wadr::IXKSHandler* w = nullptr;
    bool ok = Ok(file->createWriterXML(w, false, "DOMDocument.xml", wadr::kCompressionDeflated)) && w;
    if (ok) {
        wadr::CXKDocumentAttributes2 a;
        a.m_xksVersion = version;
        a.m_creatorInfo = creator;
        a.m_applicationName = creator;
        wadr::CXKAccessAttribGroup access;
        // The calls nest, with the timeline inside the property and the property inside the
        // document. The chain stops at the first failure, so nothing more is sent to a writer that
        // has reported an error.
        ok = Ok(w->startDOMDocument2(a, access)) && Ok(w->startProperty(wadr::CXKSPropertyType(42))) &&
             Ok(w->startDOMTimeline2("Scene 1", 0, nullptr, nullptr)) && Ok(w->endDOMTimeline2()) &&
             Ok(w->endProperty(wadr::CXKSPropertyType(42))) && Ok(w->endDOMDocument2());
        // The call stands left of `&&` so that the writer is deleted even after a failed step,
        // while the earlier failure still decides the result.
        ok = Ok(file->deleteXMLWriter(w)) && ok;
    }
    for (auto kind : {wadr::kReservedMetadata, wadr::kReservedPublishSettings, wadr::kReservedMobileSettings}) {
        xqelt::IQELTOutputStream* out = nullptr;
        if (ok && !file->openWriteReserved(kind, out, wadr::kCompressionDeflated, nullptr) && out)
            delete out;
    }
    // Closed after the writer is gone, and also when a step above failed.
    ok = Ok(wadr::CWadrel::CloseXKS(file, nullptr, nullptr, nullptr)) && ok;
    return ok;
}

CDocumentPage* AddScene(CSketchDoc* doc, const char16_t* name)
{
    auto* page = new CDocumentPage(doc);
    page->SetContent(new CPicPage);
    page->SetLabel(name);
    xksdoc::AddScene(doc, page, xksdoc::LastScene(doc));
    // Only a document without a current page takes this one, so the first scene stays current when
    // more are added.
    if (!doc->GetCurrentPage())
        doc->SetCurrentPage(page);
    return page;
}

CPicLayer* AddLayer(CDocumentPage* page, const char16_t* name, int type)
{
    auto* layer = new CPicLayer;
    layer->SetName(CString(name), false);
    const wadr::CKSColor colour(79, 255, 79);
    layer->ReadXKS(nullptr, colour, -1, false, type, 0, true, false, false, false, 1, 20, true, nullptr, false,
                   false);
    // Layers go to the front of the content's children, so the one made last comes first;
    // keyframes are added at the end of their layer instead.
    page->GetContent()->AddChild(layer, CPicObj::kFirst);
    return layer;
}

CPicFrame* AddFrame(CPicLayer* layer, int duration)
{
    auto* frame = new CPicFrame;
    frame->SetDuration(duration);
    layer->AddChild(frame, CPicObj::kLast);
    layer->InvalFrames();
    return frame;
}

SHAPE_FILL Solid(uint32_t argb)
{
    SHAPE_FILL f{};
    f.style = SHAPE_FILL::fillSolid;
    f.color.all = argb;
    return f;
}

SHAPE_FILL Linear(uint32_t from, uint32_t to)
{
    SHAPE_FILL f{};
    f.style = SHAPE_FILL::fillLinearGradient;
    MatrixIdentity(&f.matrix);
    f.matrix.a = f.matrix.d = 0x8000;
    f.matrix.tx = 400;
    f.gradFlags = SHAPE_FILL::gradReflect;
    // Must match the number of positions and colours set below.
    f.gradCount = 2;
    f.posArray[0] = 0;
    f.posArray[1] = 255;
    f.colorArray[0].all = from;
    f.colorArray[1].all = to;
    return f;
}

SHAPE_LINE Stroke(int kind, int twips, uint32_t argb)
{
    SHAPE_LINE l;
    ShapeEmptyLine(&l);
    l.style = static_cast<uint8_t>(kind);
    l.thickness = static_cast<int16_t>(twips);
    l.fill.color.all = argb;
    l.fill.style = SHAPE_FILL::fillSolid;
    if (kind == SHAPE_LINE::lineDashed) {
        l.param1 = 100;
        l.param2 = 60;
    } else if (kind == SHAPE_LINE::lineDotted) {
        l.param1 = 40;
    } else if (kind == SHAPE_LINE::lineRagged) {
        l.param1 = 2;
        l.param2 = 1;
        l.param3 = 3;
    }
    return l;
}

void SetShape(CPicShape* shape, const std::vector<SHAPE_FILL>& fills, const std::vector<SHAPE_LINE>& lines,
              const std::vector<TestEdge>& edges)
{
    std::vector<SHAPE_FILL> f = fills;
    std::vector<SHAPE_LINE> l = lines;
    // Edges number styles from 1, so slot 0 stays null for "no style": two fills give null, first,
    // second, null. The tables point into the local copies, which must not be resized from here
    // on.
    std::vector<SHAPE_FILL*> fillTable(f.size() + 2, nullptr);
    std::vector<SHAPE_LINE*> lineTable(l.size() + 2, nullptr);
    for (size_t i = 0; i < f.size(); ++i)
        fillTable[i + 1] = &f[i];
    for (size_t i = 0; i < l.size(); ++i)
        lineTable[i + 1] = &l[i];
    std::vector<XKS_EDGE> records;
    for (const TestEdge& e : edges) {
        XKS_EDGE r{};
        // One twip is 256 shape units, so 10 twips become 2560.
        r.anchor1 = SPOINT{e.x1 * 256, e.y1 * 256};
        r.anchor2 = SPOINT{e.x2 * 256, e.y2 * 256};
        r.straight = e.curve ? 0 : 1;
        r.control = e.curve ? SPOINT{e.cx * 256, e.cy * 256} : SPOINT{0, 0};
        r.fill0 = static_cast<uint16_t>(e.fill0);
        r.fill1 = static_cast<uint16_t>(e.fill1);
        r.line = static_cast<uint16_t>(e.line);
        records.push_back(r);
    }
    std::vector<XKS_CUBIC_CURVE> cubics;
    // The styles go in before the edges, whose records refer to them by number.
    FillsRestoreXKS(&shape->shape, 6, fillTable.data());
    LinesRestoreXKS(&shape->shape, 6, lineTable.data());
    EdgesRestoreXKS(&shape->shape, 6, records, cubics, false);
}

}  // namespace xksbind
