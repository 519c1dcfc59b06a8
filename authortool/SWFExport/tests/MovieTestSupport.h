// Helpers of the movie build tests: documents built in code, stage objects
// whose placement changes per frame, movies built through a ScriptRecorder
// over a memory file, their tags read back as readable lines, and the checks
// every built movie passes (the project's SWF reader and swfdump).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaElem.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/GraphicEffectInstance.h"
#include "AppFramework/SketchDoc.h"
#include "SWFExport/MBUILDER.h"
#include "SWFExport/MovieObjects.h"
#include "Utility/MasterHandlers.h"
#include "Utility/TraceHost.h"
#include "SwfTestSupport.h"
#include "nubraui/dialogs/FileDialogs.h"

namespace movietest {

inline MATRIX Translate(int x, int y) { return MATRIX{0x10000, 0, 0, 0x10000, x, y}; }

// A stage object whose placement a script gives per timeline frame: where
// it is and under which name; no answer: not drawn in that frame.
class Placed : public CPicShape {
 public:
  struct At {
    MATRIX matrix;
    std::optional<std::u16string> name;
  };
  using Script = std::function<std::optional<At>(int frame)>;

  explicit Placed(Script s = {}, SRECT box = SRECT{0, 200, 0, 100});
  ~Placed() override;
  void DrawMovie(IMovieBuilder* builder) override;
  void GetBounds(CPicBounds* bounds, bool noCenters, bool allLayers) override;
  // A graphic effect record of the object's own.
  GraphicEffectInstance& Effects();

  Script script;
  SRECT bounds;

 private:
  std::unique_ptr<GraphicEffectInstance> effects;
  std::vector<std::unique_ptr<CString>> names;
};

// Always drawn at the identity.
Placed* Still(SRECT box = SRECT{0, 200, 0, 100});

// A stage object that places a page (a symbol's timeline) as a movie clip,
// under the name its script gives per frame.
class PagePlacer : public CPicObj {
 public:
  using NameScript = std::function<std::optional<std::u16string>(int frame)>;
  explicit PagePlacer(CDocumentPage* p, MATRIX m = Translate(0, 0), NameScript n = {})
      : page(p), matrix(m), nameScript(std::move(n)) {}
  void DrawMovie(IMovieBuilder* builder) override;
  CDocumentPage* page;
  MATRIX matrix;
  NameScript nameScript;

 private:
  std::vector<std::unique_ptr<CString>> names;
};

// A script-class component (its class comes from the objects double).
class ScriptObject : public CPicObj {
 public:
  bool IsPicASObj() const override { return true; }
  // Visited as the component class, which begins with the object.
  void Accept(ksadocmodel::IVisitor& visitor) override
  {
    visitor.VisitCPicASObj(reinterpret_cast<CPicASObj*>(static_cast<CPicObj*>(this)));
  }
  using CPicObj::Accept;
  // The stage class; empty: the objects double's.
  CString className;
  void DrawMovie(IMovieBuilder* builder) override { builder->DrawObject(this, 0, nullptr); }
};

// Draws nested masks: each level defines a mask of one object, then draws
// the next level as the masked content, down to one plain object.
class NestedMasks : public CPicObj {
 public:
  explicit NestedMasks(int levels);
  void DrawMovie(IMovieBuilder* builder) override;

 private:
  void DrawLevel(IMovieBuilder* builder, int level);
  std::vector<std::unique_ptr<Placed>> masks;
  std::unique_ptr<Placed> content;
};

// A document of scenes and symbols built in code.
class MovieDocument {
 public:
  explicit MovieDocument(int type = 0);
  ~MovieDocument();
  CDocumentPage* AddScene(const char16_t* name);
  CDocumentPage* AddSymbol(const char16_t* name, int symbolType = CDocumentPage::kMovieClip);
  // A layer on top of the page with keyframes of the given durations.
  CPicLayer* AddLayer(CDocumentPage* page, const std::vector<int>& durations, const char16_t* name = u"Layer 1");
  // Puts the object on the layer's keyframe at `frame`; returns it.
  template <class T>
  T* Put(CPicLayer* layer, int frame, T* object) {
    layer->FindFrame(frame)->AddChild(object);
    return object;
  }

  // Media items made for the document (registered with it), freed after
  // the pages that use them.
  template <class T>
  T* Keep(T* item) {
    item->Create(&doc, true);
    media.emplace_back(item);
    return item;
  }

  CSketchDoc doc;

 private:
  std::vector<std::unique_ptr<CDocumentPage>> pages;
  std::vector<std::unique_ptr<CMediaElem>> media;
};

// Records the Output panel.
class RecordingTrace : public kestoprocore::trace::TraceHandler {
 public:
  RecordingTrace();
  ~RecordingTrace() override;
  void HandleAppendString(const std::u16string& text) override { output += text; }
  void HandleBringOutputWinToTopOnNextFlush(bool bring) override { (bring ? raised : lowered) += 1; }
  // The output's lines (UTF-8).
  std::vector<std::string> Lines() const;

  std::u16string output;
  int raised = 0;
  int lowered = 0;

 private:
  kestoprocore::trace::TraceHandler* previous;
};

// Records every alert instead of showing it.
class RecordingAlerts : public kestoprocore::alerts::AlertHandler {
 public:
  RecordingAlerts() : previous(kestoprocore::alerts::InstallMasterAlertHandler(this)) {}
  ~RecordingAlerts() override { kestoprocore::alerts::InstallMasterAlertHandler(previous); }
  RecordingAlerts(const RecordingAlerts&) = delete;
  RecordingAlerts& operator=(const RecordingAlerts&) = delete;
  std::vector<std::u16string> texts;

 protected:
  int ShowAlert(const std::u16string& text, const std::u16string&, unsigned) override {
    texts.push_back(text);
    return alertstyle::kAnswerOk;
  }

 private:
  kestoprocore::alerts::AlertHandler* previous;
};

// The settings of a movie to build.
struct MovieSettings {
  int version = 10;
  int actionScript = 2;
  bool sizeReport = false;
};

// Builds a movie of the scenes (all frames of each) through a context made
// for the document: header (550 x 400 px, 12 fps, uncompressed), AddFrames
// per scene, BuildMovie, Close. `setUp` may change the context before the
// frames are collected, `afterBuild` asks it after the build. Every movie is checked with ExpectReadsBack.
Bytes BuildMovie(MovieDocument& doc, const std::vector<CDocumentPage*>& scenes, const MovieSettings& settings = {},
                 const std::function<void(CMovieContext&)>& setUp = {},
                 const std::function<void(CMovieContext&)>& afterBuild = {});

// The output of a script of Debian's python3-yaswfp run on the movie
// (written to the test's scratch folder under `fileName`); null when the
// parser is not installed. A failing run ends with "the parser failed".
std::optional<std::string> RunIndependentReader(const Bytes& movie, const char* fileName, const char* script);

struct SwfTag {
  int code;
  Bytes body;
};
struct ParsedMovie {
  int version = 0;
  int frameCount = 0;
  std::vector<SwfTag> tags;  // without the End tag
};
ParsedMovie Parse(const Bytes& movie);
std::vector<SwfTag> ParseTags(const uint8_t* data, size_t size);

// One readable line per tag ("place2 06 d1 id1", "move 05 d1", ...), the
// body of a DefineSprite as a line per tag too, each indented by two blanks.
std::vector<std::string> Describe(const std::vector<SwfTag>& tags);
std::vector<std::string> Describe(const Bytes& movie);
// How many lines start with the text.
int Count(const std::vector<std::string>& lines, const std::string& start);

// The project's reader gives the header's frame count and the same tags;
// swfdump dumps the movie as well-formed XML.
void ExpectReadsBack(const Bytes& movie);
// The movie as swfdump dumps it (XML).
std::string SwfDumpXml(const Bytes& movie);

// An objects double installed while it lives: answers the test sets.
class ObjectsDouble : public MovieObjects {
 public:
  ObjectsDouble();
  ~ObjectsDouble() override;
  bool RequiresMotionRuntime(CPicObj*) override { return motionRuntime; }
  CString StageClassname(CPicObj* object) override;
  bool ASObjEqualForExport(CPicObj*, CPicObj*) override { return true; }
  const std::vector<uint8_t>* StoredInitActions(CDocumentPage* page) override;

  bool motionRuntime = true;
  CString stageClass = u"fl.Component";
  std::map<CDocumentPage*, std::vector<uint8_t>> initActions;

 private:
  MovieObjects* previous;
};

// Answers every save dialog with `answer` (empty: cancel) and records the
// requests, for as long as it lives.
class SaveDialogAnswer {
 public:
  explicit SaveDialogAnswer(std::u16string a) : answer(std::move(a)) {
    previous = nubraui::dialogs::SetFileDialogBackend(
        [this](nubraui::dialogs::FileDialogKind, const nubraui::dialogs::FileDialogRequest& r) {
          requests.push_back(r);
          nubraui::dialogs::FileDialogResult result;
          result.chosen = !answer.empty();
          if (result.chosen)
            result.paths.push_back(answer);
          return result;
        });
  }
  ~SaveDialogAnswer() { nubraui::dialogs::SetFileDialogBackend(previous); }
  SaveDialogAnswer(const SaveDialogAnswer&) = delete;
  SaveDialogAnswer& operator=(const SaveDialogAnswer&) = delete;
  std::u16string answer;
  std::vector<nubraui::dialogs::FileDialogRequest> requests;

 private:
  nubraui::dialogs::FileDialogBackend previous;
};

}  // namespace movietest
