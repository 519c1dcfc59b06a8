// The movie that wraps a movie needing the runtime-shared-library
// preloader: frame 1 an invisible stage-sized shape, the preloader's code
// and the loading animation as binary data; frame 2 the rest of the code
// and the real movie as binary data, each bound to the class the compiler
// named for it.
#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "ASCompiler/AuthASC.h"
#include "SWFExport/SRECORD.h"
#include "SWFExport/SizeReport.h"
#include "SWFExport/TimelineManager.h"
#include "Utility/CStringZ.h"

namespace {

unsigned Magnitude(int value) { return value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value); }

// DefineShape3 of character 1: the stage rectangle with a fully
// transparent red fill and 1-pixel line.
void WriteStageShape(ScriptRecorder* r, const SRECT* stage) {
  r->StartTag(32, 1);
  r->PutWord(1);
  r->PutRect(stage);
  const unsigned char transparentRed[4] = {255, 0, 0, 0};
  r->PutByte(1);  // one fill style: solid
  r->PutByte(0);
  r->PutData(transparentRed, 4);
  r->PutByte(1);  // one line style, 20 twips
  r->PutWord(20);
  r->PutData(transparentRed, 4);
  r->InitBits();
  r->PutBits(1, 4);
  r->PutBits(1, 4);
  // Move to the far corner with fill style 1.
  r->PutBits(0, 1);
  r->PutBits(0b00101, 5);
  const unsigned larger = std::max(Magnitude(stage->xmax), Magnitude(stage->ymax));
  const int m = 1 + Recorder::CountBits(larger);
  r->PutBits(m, 5);
  r->PutBits(stage->xmax, m);
  r->PutBits(stage->ymax, m);
  r->PutBits(1, 1);
  // Round the rectangle: left, up, right, down.
  const struct {
    int delta;
    bool vertical;
  } edges[] = {{stage->xmin - stage->xmax, false},
               {stage->ymin - stage->ymax, true},
               {stage->xmax - stage->xmin, false},
               {stage->ymax - stage->ymin, true}};
  for (const auto& e : edges) {
    const int c = Recorder::CountBits(Magnitude(e.delta));
    r->PutBits(1, 1);
    r->PutBits(1, 1);
    r->PutBits(c - 1, 4);
    r->PutBits(0, 1);
    r->PutBits(e.vertical ? 1 : 0, 1);
    r->PutBits(e.delta, c + 1);
  }
  r->PutBits(0, 6);
  r->FlushBits();
  r->FinishTag();
}

// DefineBinaryData of a character, measured for the size report.
void WriteBinaryData(ScriptRecorder* r, unsigned short id, const unsigned char* bytes, int length, const char* nameKey,
                     const CString& location) {
  SizeReportEntry entry(10);
  CStringZ name;
  name.LoadString(nameKey);
  entry.m_name = name;
  entry.m_detail = location;
  entry.m_startOffset = r->GetPos();
  r->StartTag(87, 1);
  r->PutWord(id);
  r->PutDWord(0);
  if (bytes && length > 0)
    r->PutData(bytes, length);
  r->FinishTag();
  entry.m_bytes = r->GetPos() - entry.m_startOffset;
  entry.Submit();
}

void WriteSymbolClasses(ScriptRecorder* r, const std::vector<std::pair<unsigned short, CString>>& classes) {
  r->StartTag(76, 1);
  r->PutWord(static_cast<unsigned short>(classes.size()));
  for (const auto& [id, name] : classes) {
    r->PutWord(id);
    r->PutString(name.ToUtf8().c_str());
  }
  r->FinishTag();
}

}  // namespace

void TimelineManager::ExportRSLPreloaderWrappingSWF(ScriptRecorder* r, AuthASC* compiler, const SRECT* stage,
                                                    const unsigned char* loader, int loaderLength,
                                                    const unsigned char* content, int contentLength) {
  CStringZ scene;
  scene.ReplaceInString("$$$/IDS_DOC_PAGE=Scene @0", u"1");
  auto frameText = [](int n) {
    CStringZ text;
    text.ReplaceInString("$$$/IDS_MOVIEBROWSER_ACTION1=Frame @0", n);
    return CString(text);
  };
  auto className = [&](int i) { return compiler ? CString::FromUtf8(compiler->preloaderClassNames[i]) : CString(); };

  // Frame 1: the invisible stage, the loading animation.
  SizeReportEntry first(0);
  first.m_name = u"1";
  first.m_detail = scene;
  first.m_startOffset = r->GetPos();
  SizeReportEntry shape(2);
  shape.m_startOffset = r->GetPos();
  WriteStageShape(r, stage);
  shape.m_bytes = r->GetPos() - shape.m_startOffset;
  shape.Submit();
  MATRIX identity;
  MatrixIdentity(&identity);
  r->PlaceObject(1, 1, &identity, nullptr);
  if (compiler)
    TimelineManager::ExportABCForFrame(r, compiler->preloaderBytes, false, true, scene, 1);
  WriteBinaryData(r, 2, loader, loaderLength, "$$$/LibrarPath/RSL/SizeReport/LoadAnimSWF=Loading Animation SWF",
                  scene + u":" + frameText(1));
  WriteSymbolClasses(r, {{0, className(2)}, {2, className(0)}});
  r->ShowFrame();
  first.m_bytes = r->GetPos() - first.m_startOffset;
  first.Submit();

  // Frame 2: the wrapped movie.
  SizeReportEntry second(0);
  second.m_name = u"2";
  CStringZ exportFrame;
  exportFrame.LoadString("$$$/IDS_PKG_FRM_LABEL= (AS 2.0 Classes Export Frame)");
  CString label = exportFrame;
  label.Replace(u"2.0", u"3.0");
  second.m_detail = scene + label;
  second.m_startOffset = r->GetPos();
  if (compiler)
    TimelineManager::ExportABCForFrame(r, compiler->preloaderBytes, false, false, scene, 2);
  WriteBinaryData(r, 3, content, contentLength, "$$$/LibrarPath/RSL/SizeReport/ContentSWF=Content SWF",
                  scene + u":" + frameText(2));
  WriteSymbolClasses(r, {{3, className(1)}});
  r->ShowFrame();
  second.m_bytes = r->GetPos() - second.m_startOffset;
  second.Submit();
}
