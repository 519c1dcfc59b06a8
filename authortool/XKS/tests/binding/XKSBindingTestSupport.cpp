#include "XKSBindingTestSupport.h"

#include "ColorManagement/ColorList.h"
#include "Geometry/ShapeStyle.h"
#include "Library/LibraryController.h"
#include "Library/LibraryFolder.h"
#include "AppFramework/LibraryDocument.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PersistentData.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "XKS/ExplodedXKSContainer.h"
#include "XKS/KestoXKS.h"
#include "XKS/KestoXKSDocument.h"
#include "XKS/KestoXKSOpen.h"
#include "XKS/SampleFileSystem.h"
#include "XKS/WadrelClient.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace xksbind {

namespace {

xqelt::QELTError* OpenForWriting(const std::string& path, bool folder, wadr::CXKSFile*& file)
{
    if (folder)
        return wadr::CWadrel::OpenXKSCustom(path.c_str(), wadr::kContainerNew, file,
                                           wadr::getExplodedXKSContainerFactory(), "Doc.xks", nullptr);
    return wadr::CWadrel::OpenXKS(path.c_str(), wadr::kContainerNew, file, Sample_QELTFileSystem::getInstance(),
                                  "Doc.xks", nullptr);
}

xqelt::QELTError* OpenForReading(const std::string& path, bool folder, wadr::CXKSFile*& file)
{
    if (folder)
        return wadr::CWadrel::OpenXKSCustom(path.c_str(), wadr::kContainerRead, file,
                                           wadr::getExplodedXKSContainerFactory(), nullptr, nullptr);
    return wadr::CWadrel::OpenXKS(path.c_str(), wadr::kContainerRead, file, Sample_QELTFileSystem::getInstance(),
                                  nullptr, nullptr);
}

bool Ok(xqelt::QELTError* e)
{
    return e == nullptr || !xqelt::PrintWriterResult(e);
}

void WriteReserved(wadr::CXKSFile* file, wadr::CXKS_Reserved_Files kind, const CString& text)
{
    xqelt::IQELTOutputStream* out = nullptr;
    if (file->openWriteReserved(kind, out, wadr::kCompressionDeflated, nullptr) || !out)
        return;
    const std::string bytes = text.ToUtf8();
    out->writeBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    delete out;
}

}  // namespace

TestDoc::TestDoc() = default;

TestDoc::~TestDoc()
{
    xksdoc::DeleteContents(this);
}

void TestDoc::ReadPage(CDocumentPage* page)
{
    ++pageReads;
    if (source.empty())
        return;
    wadr::CXKSFile* file = nullptr;
    if (OpenForReading(source, sourceIsFolder, file) || !file)
        return;
    if (xqelt::QELTError* e = LoadSymbolFromXKS(page, this, file))
        std::printf("load %s: kind %lld number %lld severity %lld %s\n", page->GetIncludeHref().ToUtf8().c_str(),
                    (long long)e->m_type, (long long)e->m_number, (long long)e->m_severity,
                    e->m_message ? e->m_message : "");
    wadr::CWadrel::CloseXKS(file, nullptr, nullptr, nullptr);
}

bool WriteTestDocument(CSketchDoc* doc, const std::string& path, bool folder, const char* version,
                       const char* creator)
{
    wadr::CXKSFile* file = nullptr;
    if (!Ok(OpenForWriting(path, folder, file)) || !file)
        return false;
    wadr::IXKSHandler* w = nullptr;
    bool ok = Ok(file->createWriterXML(w, false, "DOMDocument.xml", wadr::kCompressionDeflated)) && w;
    const XKSDocumentState* state = FindXKSDocumentState(doc);
    if (ok) {
        wadr::CXKDocumentAttributes2 a;
        a.m_xksVersion = version;
        a.m_creatorInfo = creator;
        a.m_applicationName = creator;
        if (state) {
            a.m_width = wadr::CKSReal(state->stageWidth / 20.0);
            a.m_height = wadr::CKSReal(state->stageHeight / 20.0);
            a.m_frameRate = wadr::CKSReal(state->frameRate / 65536.0);
            a.m_backgroundColor = wadr::CKSColor((state->backgroundColor >> 16) & 0xFF,
                                                 (state->backgroundColor >> 8) & 0xFF, state->backgroundColor & 0xFF);
            a.m_laterValue = state->xksOption77;
            a.m_drawingMode = state->drawMode;
            a.m_rulerUnits = state->rulerUnits;
            a.m_tabOrderMode = state->tabOrderMode == 2 ? 1 : state->tabOrderMode == 4 ? 2 : 0;
            a.m_vanishingPointX = wadr::CKSReal(state->vanishingX / 20.0);
            a.m_vanishingPointY = wadr::CKSReal(state->vanishingY / 20.0);
            a.m_currentTimeline = static_cast<int32_t>(state->currentPageIndex);
        }
        wadr::CXKAccessAttribGroup access;
        ok = Ok(w->startDOMDocument2(a, access));
        if (ok && doc->GetPersistentData())
            ok = doc->GetPersistentData()->WriteXKS(w);
        if (CLibraryDocumentState* lib = FindLibraryDocumentState(doc); ok && lib && lib->controller &&
                                                                      !lib->folders.empty()) {
            std::vector<std::pair<std::string, CLibraryItem*>> folders;
            for (CLibraryItem* f : lib->folders) {
                CString p;
                lib->controller->GetItems().GetPath(f, p);
                folders.emplace_back(p.ToUtf8(), f);
            }
            std::sort(folders.begin(), folders.end());
            ok = Ok(w->startProperty(wadr::CXKSPropertyType(16)));
            for (auto& [p, f] : folders) {
                wadr::CXKSDOMItem item;
                item.m_path = p.c_str();
                const std::string id = f->GetID().ToString(true).ToUtf8();
                item.m_text1 = id.c_str();
                ok = ok && Ok(w->startDOMFolderItem(item, f->IsExpanded() != 0)) && Ok(w->endDOMFolderItem());
            }
            ok = ok && Ok(w->endProperty(wadr::CXKSPropertyType(16)));
        }
        if (ok && doc->GetFirstSymbol()) {
            ok = Ok(w->startProperty(wadr::CXKSPropertyType(37)));
            for (CDocumentPage* page = doc->GetFirstSymbol(); ok && page; page = page->GetNextPage())
                ok = page->WriteXKSSymbol(w, file, -1);
            ok = ok && Ok(w->endProperty(wadr::CXKSPropertyType(37)));
        }
        if (ok && state && state->colorList) {
            state->colorList->modified = 1;
            ok = state->colorList->WriteXKS(w, doc, 0);
        }
        if (ok) {
            ok = Ok(w->startProperty(wadr::CXKSPropertyType(42)));
            for (CDocumentPage* page = doc->GetFirstPage(); ok && page; page = page->GetNextPage())
                ok = page->WriteXKS(w, file);
            ok = ok && Ok(w->endProperty(wadr::CXKSPropertyType(42)));
        }
        ok = ok && Ok(w->endDOMDocument2());
        ok = Ok(file->deleteXMLWriter(w)) && ok;
    }
    if (ok) {
        const XKSDocumentState empty;
        const XKSDocumentState& s = state ? *state : empty;
        WriteReserved(file, wadr::kReservedMetadata, s.metadata);
        WriteReserved(file, wadr::kReservedPublishSettings, s.publishSettings);
        WriteReserved(file, wadr::kReservedMobileSettings, s.mobileSettings);
    }
    ok = Ok(wadr::CWadrel::CloseXKS(file, nullptr, nullptr, nullptr)) && ok;
    return ok;
}

xqelt::QELTError* ReadTestDocument(TestDoc& doc, const std::string& path, bool folder)
{
    doc.source = path;
    doc.sourceIsFolder = folder;
    wadr::CXKSFile* file = nullptr;
    if (xqelt::QELTError* e = OpenForReading(path, folder, file))
        return e;
    CKestoXKSHandler::SetProcessingXKSFile(true);
    xqelt::QELTError* e = nullptr;
    {
        CKestoXKSHandler handler(&doc, file, true, false, nullptr);
        e = file->parseXMLFile(&handler, nullptr);
    }
    if (e)
        std::printf("read %s: kind %lld number %lld severity %lld %s\n", path.c_str(), (long long)e->m_type,
                    (long long)e->m_number, (long long)e->m_severity, e->m_message ? e->m_message : "");
    CKestoXKSHandler::SetProcessingXKSFile(false);
    wadr::CWadrel::CloseXKS(file, nullptr, nullptr, nullptr);
    return e;
}

CDocumentPage* AddScene(CSketchDoc* doc, const char16_t* name)
{
    auto* page = new CDocumentPage(doc);
    page->SetContent(new CPicPage);
    page->SetLabel(name);
    xksdoc::AddScene(doc, page, xksdoc::LastScene(doc));
    return page;
}

CPicLayer* AddLayer(CDocumentPage* page, const char16_t* name, int type)
{
    auto* layer = new CPicLayer;
    layer->SetName(CString(name), false);
    const wadr::CKSColor colour(79, 255, 79);
    layer->ReadXKS(nullptr, colour, -1, false, type, 0, true, false, false, false, 1, 20, true, nullptr, false,
                   false);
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
    std::vector<SHAPE_FILL*> fillTable(f.size() + 2, nullptr);
    std::vector<SHAPE_LINE*> lineTable(l.size() + 2, nullptr);
    for (size_t i = 0; i < f.size(); ++i)
        fillTable[i + 1] = &f[i];
    for (size_t i = 0; i < l.size(); ++i)
        lineTable[i + 1] = &l[i];
    std::vector<XKS_EDGE> records;
    for (const TestEdge& e : edges) {
        XKS_EDGE r{};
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
    FillsRestoreXKS(&shape->shape, 6, fillTable.data());
    LinesRestoreXKS(&shape->shape, 6, lineTable.data());
    EdgesRestoreXKS(&shape->shape, 6, records, cubics, false);
}

}  // namespace xksbind
