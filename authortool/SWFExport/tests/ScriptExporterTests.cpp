// The script exporters of ActionScript 3 timeline classes: where and how
// often generated code runs (the templates of the base), the component
// parameter, accessibility and tab order exporters, on placements built by
// hand.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>

#include "ASCompiler/AuthASC.h"
#include "MovieTestSupport.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicASObj.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/PicVeldsparText.h"
#include "ObjectStore/ThreeDInstance.h"
#include "Panels/AccessibleInfo.h"
#include "SWFExport/FrameScriptMap.h"
#include "SWFExport/MBUILDER.h"
#include "SWFExport/MObject.h"
#include "SWFExport/MotionExporter.h"
#include "SWFExport/ScriptExporters.h"

namespace movietest {
namespace {

std::string Utf8S(const CString& text) { return text.ToUtf8(); }
// A text of ours as the compiler reads it: the player's packages under the
// runtime's root.
std::string Runtime(const std::string& text) { return PlayerNamesInText(CString::FromUtf8(text)).ToUtf8(); }

// Hand-made placements: frames of one page, chains linked both ways.
struct Placements {
  std::vector<std::unique_ptr<MFrame>> frames;
  std::vector<std::unique_ptr<MObject>> objects;
  std::vector<std::unique_ptr<CString>> names;

  MFrame* Frame(CDocumentPage* page, int number) {
    frames.push_back(std::make_unique<MFrame>());
    MFrame* f = frames.back().get();
    *f = MFrame{};
    f->page = page;
    f->frameNumber = number;
    return f;
  }
  // One placement per frame from `first` to `last`, linked in time.
  std::vector<MObject*> Chain(CDocumentPage* page, int first, int last, const char16_t* name,
                              CKestoObject* source = nullptr) {
    std::vector<MObject*> chain;
    auto* shared = name ? names.emplace_back(std::make_unique<CString>(name)).get() : nullptr;
    for (int f = first; f <= last; ++f) {
      objects.push_back(std::make_unique<MObject>());
      MObject* p = objects.back().get();
      *p = MObject{};
      p->frame = Frame(page, f);
      p->source = source;
      p->givenName = shared;
      p->blendMode = 1;
      p->visible = true;
      if (!chain.empty()) {
        chain.back()->nextInTime = p;
        p->prevInTime = chain.back();
      }
      chain.push_back(p);
    }
    return chain;
  }
};

// Scripts by placement, for the test exporter.
std::map<MObject*, CString>& Texts() {
  static std::map<MObject*, CString> texts;
  return texts;
}
CString TextOf(CMovieContext*, MObject* p, CString& name) {
  auto it = Texts().find(p);
  return it == Texts().end() || it->second.IsEmpty() ? CString() : name + CString(u".") + it->second;
}

class TestExporter : public ScriptExporter {
 public:
  using ScriptExporter::ScriptExporter;
  void ExportAllScripts(CMovieContext* context) override { ExportAllScriptsCompare(context, &TextOf, u"T", nullptr); }
};

struct Timeline {
  MovieDocument d;
  CMovieContext context{&d.doc};
  FrameScriptMap map;
  Placements placements;
  CDocumentPage* scene = d.AddScene(u"Scene 1");

  explicit Timeline(int frames, int swfVersion = 10) {
    map.m_isMainTimeline = true;
    map.m_page = scene;
    map.m_totalFrames = frames;
    context.swfVersion = swfVersion;
    context.actionScriptVersion = 3;
    Texts().clear();
  }
  TestExporter exporter{&map};
  void Add(const std::vector<MObject*>& chain, const char16_t* text) {
    for (MObject* p : chain) {
      exporter.AddObject(p);
      Texts()[p] = CString(text);
    }
  }
  std::string Body(const std::string& name) const {
    for (const auto& f : map.m_timelineInfo->m_functions)
      if (f->name == name)
        return f->scriptBytes;
    return "<none>";
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    for (const auto& f : map.m_timelineInfo->m_functions)
      out.push_back(f->name);
    return out;
  }
  // The generated calls of a 0-based frame.
  std::string CallsAt(int frame) const {
    std::string out;
    for (const auto& array : map.m_frameScriptArrays)
      if (array && array->m_frameIndex == frame)
        for (const auto& s : array->m_scripts)
          out += Utf8S(s->m_script);
    return out;
  }
};

// The forms of the base, text for text.
TEST(ScriptExporterForms, GoldenTexts) {
  struct Case {
    const char* what;
    int frames, first, last, swf, sceneFirst;
    std::string name, body, constructor, init, calls;
  } cases[] = {
      {"single frame", 10, 2, 2, 10, 0, "__setT_b_Scene1__2",
       "if (__setTDict[b] == undefined || !((int(__setTDict[b]) == 3))) {\n__setTDict[b] = 3;\nb.x = 1;\n}\n", "",
       "import kesto.utils.Dictionary\nvar __setTDict:Dictionary = new Dictionary(true);\n", "__setT_b_Scene1__2();\n"},
      {"whole timeline", 10, 0, 9, 10, 0, "__setT_b_Scene1__0", "b.x = 1;\n", "__setT_b_Scene1__0();\n", "", ""},
      {"range, player 10", 10, 2, 4, 10, 0, "__setT_b_Scene1__2",
       "if (b != null && curFrame >= 3 && curFrame <= 5 && (__setTDict[b] == undefined || !((int(__setTDict[b]) >= 3 "
       "&& int(__setTDict[b]) <= 5)))) {\n__setTDict[b] = curFrame;\nb.x = 1;\n}\n",
       "import kesto.events.Event;\naddEventListener(Event.FRAME_CONSTRUCTED, __setT_handler, false, 0, true);\n",
       "import kesto.utils.Dictionary\nvar __setTDict:Dictionary = new Dictionary(true);\nvar __lastFrameT:int = -1;\n",
       ""},
      {"range, player 9", 10, 2, 4, 9, 0, "__setT_b_Scene1__2",
       "if (__setTDict[b] == undefined || !((int(__setTDict[b]) >= 3 && int(__setTDict[b]) <= 5))) {\n__setTDict[b] = "
       "currentFrame;\nb.x = 1;\n}\n",
       "", "import kesto.utils.Dictionary\nvar __setTDict:Dictionary = new Dictionary(true);\n", "__setT_b_Scene1__2();\n"},
      {"range, player 9, scenes", 10, 2, 4, 9, 6, "__setT_b_Scene1__2",
       "if (__setTDict[b] == undefined || !((int(__setTDict[b]) >= 3 && int(__setTDict[b]) <= 5))) {\n__setTDict[b] = "
       "(currentFrame + 0);\nb.x = 1;\n}\n",
       "", "import kesto.utils.Dictionary\nvar __setTDict:Dictionary = new Dictionary(true);\n", "__setT_b_Scene1__2();\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Timeline t(c.frames, c.swf);
    t.Add(t.placements.Chain(t.scene, c.first, c.last, u"b"), u"x = 1;\n");
    // A later scene is being built when the exporters run.
    t.map.m_sceneFirstFrame = c.sceneFirst;
    t.exporter.ExportAllScripts(&t.context);
    ASSERT_FALSE(t.Names().empty());
    EXPECT_EQ(t.Names()[0], c.name);
    EXPECT_EQ(t.Body(c.name), c.body);
    EXPECT_EQ(Utf8S(t.map.m_constructorScript), Runtime(c.constructor));
    EXPECT_EQ(Utf8S(t.map.m_initScript), Runtime(c.init));
    EXPECT_EQ(t.CallsAt(c.first), c.calls);
    if (c.first != c.last) {
      EXPECT_EQ(t.CallsAt(c.last), c.calls) << "every frame of a player 9 range calls";
    }
  }
}

// The frame-constructed handler sums the scenes before the current one.
TEST(ScriptExporterForms, TheHandlerOfAMovieWithScenes) {
  Timeline t(10, 10);
  t.Add(t.placements.Chain(t.scene, 1, 3, u"b"), u"x = 1;\n");
  t.map.m_sceneFirstFrame = 5;
  t.exporter.ExportAllScripts(&t.context);
  EXPECT_EQ(t.Body("__setT_handler"),
            Runtime("import kesto.events.Event;\nvar curFrame:int = currentFrame;\nfor (var i:int = 0; i < scenes.length - 1; "
            "i++) {\nif (currentScene.name == scenes[i].name) break;\ncurFrame += scenes[i].numFrames;\n}\nif "
            "(__lastFrameT == curFrame) return\n__lastFrameT = curFrame;\n__setT_b_Scene1__1(curFrame);\n"));
}

// Runs of equal texts share a function; collisions number on; an unnamed
// object that gets no code keeps no temporary name, one that does keeps it
// declared; one dictionary per exporter and timeline.
TEST(ScriptExporterForms, RunsNamesAndDeclarations) {
  Timeline t(20, 10);
  auto chain = t.placements.Chain(t.scene, 0, 19, u"b");
  t.Add(chain, u"x = 1;\n");
  for (int f = 10; f < 20; ++f)
    Texts()[chain[size_t(f)]] = u"x = 2;\n";
  // Two more objects named b starting at frame 0 collide with the first.
  auto second = t.placements.Chain(t.scene, 0, 0, u"b");
  t.Add(second, u"y = 1;\n");
  auto third = t.placements.Chain(t.scene, 0, 0, u"b");
  t.Add(third, u"y = 2;\n");
  auto silent = t.placements.Chain(t.scene, 3, 3, nullptr);
  t.Add(silent, u"");
  auto unnamed = t.placements.Chain(t.scene, 4, 4, nullptr);
  t.Add(unnamed, u"z = 1;\n");
  t.exporter.ExportAllScripts(&t.context);
  const std::vector<std::string> expected = {"__setT_b_Scene1__0",   "__setT_b_Scene1__10", "__setT_b_Scene1__0_1",
                                             "__setT_b_Scene1__0_2", "__setT___id1__Scene1__4", "__setT_handler"};
  EXPECT_EQ(t.Names(), expected);
  EXPECT_NE(t.Body("__setT_b_Scene1__10").find("b.x = 2;"), std::string::npos);
  EXPECT_EQ(silent[0]->givenName, nullptr) << "withdrawn";
  ASSERT_NE(unnamed[0]->givenName, nullptr);
  EXPECT_EQ(Utf8S(*unnamed[0]->givenName), "__id1_");
  EXPECT_TRUE(t.map.m_requiredInstanceNames.count(u"__id1_"));
  EXPECT_EQ(Utf8S(t.map.m_initScript).find("var __setTDict"), Utf8S(t.map.m_initScript).rfind("var __setTDict"));
}

// Button states: a call per state placement, through the state's child
// index when it shares its frame; none for the hit frame.
TEST(ScriptExporterForms, ButtonStates) {
  Timeline t(4, 10);
  t.map.m_isMainTimeline = false;
  t.map.m_symbolType = kSymbolTypeButton;
  auto chain = t.placements.Chain(t.scene, 1, 3, u"b");
  // Two siblings below it in the down state.
  auto below1 = t.placements.Chain(t.scene, 2, 2, nullptr);
  auto below2 = t.placements.Chain(t.scene, 2, 2, nullptr);
  below2[0]->prev = below1[0];
  below1[0]->next = below2[0];
  chain[1]->prev = below2[0];
  below2[0]->next = chain[1];
  t.Add(chain, u"x = 1;\n");
  t.exporter.ExportAllScripts(&t.context);
  EXPECT_EQ(Utf8S(t.map.m_constructorScript),
            Runtime("__setT_b_Scene1__1(overState);\nimport kesto.display.DisplayObjectContainer;\n"
                    "__setT_b_Scene1__1(DisplayObjectContainer(downState).getChildAt(2));\n"));
  EXPECT_EQ(t.Body("__setT_b_Scene1__1"), "b.x = 1;\n");
  ASSERT_EQ(t.map.m_timelineInfo->m_functions[0]->parameters.size(), 1u);
  EXPECT_TRUE(t.map.m_initScript.IsEmpty());
}

// The tab index of btn is 3 in frames 1-5 and 7 in 6-10: two bodies; a
// tab index that is no number writes nothing.
TEST(TabOrderExporter, ABodyPerRunOfEqualIndexes) {
  Timeline t(20, 10);
  CPicSymbol three(false), seven(false), bad(false);
  three.GetCAccessibleInfo()->SetAccessibiltyInfoDirect(false, u"", u"", u"", u"3", false, false);
  seven.GetCAccessibleInfo()->SetAccessibiltyInfoDirect(false, u"", u"", u"", u"7", false, false);
  bad.GetCAccessibleInfo()->SetAccessibiltyInfoDirect(false, u"", u"", u"", u"1;evil()", false, false);
  auto chain = t.placements.Chain(t.scene, 0, 9, u"btn");
  for (int f = 0; f < 10; ++f)
    chain[size_t(f)]->source = f < 5 ? &three : &seven;
  auto odd = t.placements.Chain(t.scene, 12, 12, u"odd", &bad);
  TabOrderExporter exporter(&t.map);
  for (MObject* p : chain)
    exporter.AddObject(p);
  exporter.AddObject(odd[0]);
  exporter.ExportAllScripts(&t.context);
  ASSERT_EQ(t.Names().size(), 3u) << "two runs and the handler";
  EXPECT_NE(t.Body(t.Names()[0]).find("\nbtn.tabIndex = 3;\n}"), std::string::npos);
  EXPECT_NE(t.Body(t.Names()[1]).find("\nbtn.tabIndex = 7;\n}"), std::string::npos);
  EXPECT_NE(t.Body(t.Names()[1]).find("curFrame >= 6 && curFrame <= 10"), std::string::npos);
}

// A movie's own settings go into the constructor; an unnamed instance with
// settings gets nothing and its temporary name is withdrawn.
TEST(AccessibilityExporter, TheMoviesSettingsAndUnnamedInstances) {
  Timeline t(5, 10);
  t.d.doc.GetAccessibleInfo().SetAccessibiltyInfoDirect(false, u"My \"movie\"\n", u"", u"", u"", false, false);
  CPicSymbol clip(false);
  clip.SetBehavior(2);
  clip.GetCAccessibleInfo()->SetAccessibiltyInfoDirect(false, u"x", u"", u"", u"", false, false);
  auto unnamed = t.placements.Chain(t.scene, 1, 1, nullptr, &clip);
  auto* exporter = static_cast<AccessibilityExporter*>(
      t.map.GetScriptExporterForFactory(&AccessibilityExporterFactory::s_singleton));
  ASSERT_NE(exporter, nullptr);
  exporter->m_document = &t.d.doc;
  exporter->AddObject(unnamed[0]);
  exporter->ExportAllScripts(&t.context);
  EXPECT_EQ(Utf8S(t.map.m_constructorScript),
            Runtime("import kesto.accessibility.AccessibilityProperties;\n"
                    "this.root.accessibilityProperties = new AccessibilityProperties ();\n"
                    "this.root.accessibilityProperties.name = \"My \\\"movie\\\"\\n\";\n"));
  EXPECT_TRUE(t.Names().empty());
  EXPECT_EQ(unnamed[0]->givenName, nullptr);
}

// Each kind of instance with a name and settings: clips, buttons and
// editable fields set their own properties under their own name (not the
// placement's); a graphic, static text or an unnamed one sets nothing.
TEST(AccessibilityExporter, NamedInstancesSetTheirOwnProperties) {
  struct Case {
    const char* what;
    int behaviour;  // a symbol's: 0 graphic, 1 button, 2 clip; -1 a text field
    bool editable;
    const char16_t* name;
    bool written;
  };
  const Case cases[] = {
      {"a clip", 2, false, u"menu", true},          {"a button", 1, false, u"menu", true},
      {"a graphic", 0, false, u"menu", false},      {"an unnamed clip", 2, false, u"", false},
      {"an input field", -1, true, u"menu", true},  {"a static field", -1, false, u"menu", false},
      {"an unnamed input field", -1, true, u"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Timeline t(5, 10);
    CPicSymbol symbol(false);
    CPicText text(0);
    CPicObj* object = &symbol;
    if (c.behaviour >= 0) {
      symbol.SetBehavior(2);
      symbol.SetInstanceName(c.name);
      symbol.SetBehavior(c.behaviour);
    } else {
      object = &text;
      text.editFlags |= CPicText::kEditable;
      text.SetInstanceName(c.name);
      if (!c.editable)
        text.editFlags &= ~CPicText::kEditable;
    }
    object->GetCAccessibleInfo()->SetAccessibiltyInfoDirect(false, u"Intro", u"The \"intro\" menu", u"Ctrl+I", u"",
                                                           false, false);
    // The placement's name is the exporter's, which the record does not use.
    auto chain = t.placements.Chain(t.scene, 0, 4, u"__id3_", object);
    auto* exporter = static_cast<AccessibilityExporter*>(
        t.map.GetScriptExporterForFactory(&AccessibilityExporterFactory::s_singleton));
    ASSERT_NE(exporter, nullptr);
    for (MObject* p : chain)
      exporter->AddObject(p);
    exporter->ExportAllScripts(&t.context);
    if (!c.written) {
      EXPECT_TRUE(t.Names().empty());
      continue;
    }
    ASSERT_EQ(t.Names().size(), 1u) << "one function for the chain";
    EXPECT_EQ(t.Body(t.Names()[0]),
              Runtime("import kesto.accessibility.AccessibilityProperties;\n"
                      "menu.accessibilityProperties = new AccessibilityProperties ();\n"
                      "menu.accessibilityProperties.name = \"Intro\";\n"
                      "menu.accessibilityProperties.description = \"The \\\"intro\\\" menu\";\n"
                      "menu.accessibilityProperties.shortcut = \"Ctrl+I\";\n"));
  }
}

// A component at its defaults all along writes nothing and gives its name
// back; changed at frame 11, two functions, the first at the defaults too.
TEST(PropertyExporter, DefaultsAndChanges) {
  auto parameter = [](const char16_t* value) {
    NameValueInfo p;
    p.m_name = u"label";
    p.m_value.SetValue(CString(value));
    return p;
  };
  for (bool change : {false, true}) {
    SCOPED_TRACE(change ? "changed at 11" : "at its defaults");
    Timeline t(20, 10);
    CDocumentPage* page = t.d.AddSymbol(u"Component");
    NameValueInfo byDefault = parameter(u"Button");
    page->GetPropertySymbol().m_userProps.Push(&byDefault);
    CPicSymbol before(false), after(false);
    before.Attach(page);
    after.Attach(page);
    NameValueInfo same = parameter(u"Button");
    NameValueInfo other = parameter(u"Go \"now\"");
    before.GetPropertyInstance().m_instanceProps.Push(&same);
    after.GetPropertyInstance().m_instanceProps.Push(change ? &other : &same);
    auto chain = t.placements.Chain(t.scene, 0, 19, nullptr);
    PropertyExporter exporter(&t.map);
    for (int f = 0; f < 20; ++f) {
      chain[size_t(f)]->source = f < 10 ? &before : &after;
      exporter.AddObject(chain[size_t(f)]);
    }
    exporter.ExportAllScripts(&t.context);
    if (!change) {
      EXPECT_TRUE(t.Names().empty());
      EXPECT_EQ(chain[0]->givenName, nullptr);
      EXPECT_TRUE(t.map.m_initScript.IsEmpty());
      continue;
    }
    ASSERT_EQ(t.Names().size(), 3u);
    EXPECT_NE(t.Body(t.Names()[0]).find("__id0_.label=\"Button\";\n"), std::string::npos);
    EXPECT_NE(t.Body(t.Names()[1]).find("__id0_.label=\"Go \\\"now\\\"\";\n"), std::string::npos);
    EXPECT_NE(t.Body(t.Names()[1]).find("curFrame >= 11 && curFrame <= 20"), std::string::npos);
  }
}

// Collection variables are numbered from 0 in every movie: a second
// movie's script names the same variables as the first's.
TEST(PropertyExporter, EachMovieNumbersItsCollectionsFromZero) {
  NameValueInfo marks;
  marks.m_name = u"marks";
  ValueInfo& value = marks.m_value;
  value.SetType(ValueInfo::kValueTypeCollection);
  value.m_collectionClass = u"ui.Marks";
  value.m_collectionItem = u"ui.Mark";
  value.AddCollectionItemAttribute(CString(u"label"), CString(), ValueInfo::kValueTypeString, CString(), false);
  std::vector<std::string> bodies;
  for (int movie = 0; movie < 2; ++movie) {
    SCOPED_TRACE(movie);
    Timeline t(1, 10);
    CDocumentPage* page = t.d.AddSymbol(u"Component");
    NameValueInfo byDefault = marks;
    page->GetPropertySymbol().m_userProps.Push(&byDefault);
    CPicSymbol instance(false);
    instance.Attach(page);
    NameValueInfo set = marks;
    set.m_value.AddCollectionItem();
    set.m_value.SetCollectionItemValue(0, 0, CString(u"full"));
    instance.GetPropertyInstance().m_instanceProps.Push(&set);
    auto chain = t.placements.Chain(t.scene, 0, 0, u"gauge1", &instance);
    PropertyExporter exporter(&t.map);
    exporter.AddObject(chain[0]);
    exporter.ExportAllScripts(&t.context);
    ASSERT_FALSE(t.Names().empty());
    bodies.push_back(t.Body(t.Names()[0]));
    EXPECT_NE(bodies.back().find("var collObj0:ui.Marks = new ui.Marks();"), std::string::npos) << bodies.back();
  }
  EXPECT_EQ(bodies[0], bodies[1]);
}

}  // namespace
}  // namespace movietest

namespace movietest {
namespace {

// A clip with a 3D matrix (100 pixels back).
void MakeDeep(CPicSymbol& clip) {
  clip.SetBehavior(2);
  Matrix3D back;
  back.move(0, 0, 100 * 20.0f);
  clip.Concat3DMatrix(back, true);
}

// The export pass on an instance with a 3D matrix over three frames: one
// static 3D run in the constructor, played by the 3D factory; a name the
// variables cannot carry is replaced by a temporary one.
TEST(MotionExporterPass, AStatic3DRunAndANameThatIsNoIdentifier) {
  for (const char16_t* given : {u"box", u"my box"}) {
    SCOPED_TRACE(CString(given).ToUtf8());
    Timeline t(3, 10);
    CPicSymbol clip(false);
    MakeDeep(clip);
    ASSERT_TRUE(clip.HasMatrix3D());
    auto chain = t.placements.Chain(t.scene, 0, 2, given, &clip);
    auto* exporter =
        static_cast<MotionExporter*>(t.map.GetScriptExporterForFactory(&MotionExporterFactory::s_singleton));
    ASSERT_NE(exporter, nullptr);
    for (MObject* p : chain)
      exporter->AddObject(p)->m_flags |= MotionExporter::kScriptExportDataFlagExport;
    exporter->ExportAllScripts(&t.context);
    const std::string script = Utf8S(t.map.m_constructorScript);
    const std::string name = CString(given) == CString(u"box") ? "box" : "__id0_";
    EXPECT_NE(script.find("var __animFactory_" + name + "af1:AnimatorFactory3D;"), std::string::npos) << script;
    EXPECT_NE(script.find("var ____motion_" + name + "af1_mat3DVec__:Vector.<Number>;"), std::string::npos);
    EXPECT_NE(script.find("__motion_" + name + "af1.addPropertyArray(\"matrix3D\", ____motion_" + name +
                          "af1_matArray__);"),
              std::string::npos)
        << script;
    EXPECT_NE(script.find("addTargetInfo(this, \"" + name + "\", 0, true, 0, true, null, -1);"), std::string::npos);
    // The first frame stores its matrix, the unchanged two do not.
    size_t pushes = 0;
    for (size_t at = script.find("push(new Matrix3D("); at != std::string::npos;
         at = script.find("push(new Matrix3D(", at + 1))
      ++pushes;
    EXPECT_EQ(pushes, 1u);
    EXPECT_EQ(name != "box", t.map.m_requiredInstanceNames.count(u"__id0_") == 1);
  }
}

MotionExporter* MotionOf(FrameScriptMap& map) {
  return static_cast<MotionExporter*>(map.GetScriptExporterForFactory(&MotionExporterFactory::s_singleton));
}

size_t Occurrences(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++n;
  return n;
}

// Names that clash in overlapping frames are replaced: two chains of 3D
// objects named box show warning 53, two chains of script-backed objects
// named t warning 54, each once, without the movie's introductory line.
TEST(MotionExporterPass, ClashingNamesAreReplacedWithWarnings53And54) {
  Timeline t(3, 10);
  RecordingTrace trace;
  CPicSymbol deep(false), flat(false);
  MakeDeep(deep);
  flat.SetBehavior(2);
  MCharacter scripted{};
  scripted.kind = MCharacter::kSharedScriptClip;
  MotionExporter* exporter = MotionOf(t.map);
  ASSERT_NE(exporter, nullptr);
  std::vector<std::vector<MObject*>> chains = {
      t.placements.Chain(t.scene, 0, 2, u"box", &deep), t.placements.Chain(t.scene, 0, 2, u"box", &deep),
      t.placements.Chain(t.scene, 0, 2, u"t", &flat), t.placements.Chain(t.scene, 0, 2, u"t", &flat)};
  for (size_t c = 0; c < chains.size(); ++c)
    for (MObject* p : chains[c]) {
      if (c >= 2)
        p->character = &scripted;
      exporter->AddObject(p)->m_flags |= MotionExporter::kScriptExportDataFlagExport;
    }
  exporter->ExportAllScripts(&t.context);
  std::string all;
  for (const std::string& line : trace.Lines())
    all += line + "\n";
  EXPECT_EQ(Occurrences(all, "3D instance names must be unique"), 1u) << all;
  EXPECT_EQ(Occurrences(all, "instance names must be unique"), 2u) << all;
  EXPECT_EQ(all.find("This movie uses features"), std::string::npos) << all;
  EXPECT_FALSE(t.context.unsupportedFeature) << "the flag is restored";
  const std::string script = Utf8S(t.map.m_constructorScript);
  EXPECT_EQ(Occurrences(script, "addTargetInfo(this, \"box\""), 1u) << script;
  EXPECT_EQ(Occurrences(script, "addTargetInfo(this, \"t\""), 1u) << script;
  EXPECT_EQ(Occurrences(script, "addTargetInfo(this, \"__id"), 2u) << "the renamed ones";
  EXPECT_NE(script.find("var __animFactory_taf1:AnimatorFactory;"), std::string::npos)
      << "script-backed objects without 3D are two-dimensional";
}

// A script-backed object's motion names its runtime class: the target is
// made under that class inside the object's wrapper, which is declared.
TEST(MotionExporterPass, AScriptBackedObjectIsTargetedUnderItsRuntimeClass) {
  ObjectStoreClassInit();
  Timeline t(3, 10);
  static const CString kType(u"Text"), kStage(u"kesto.text.StageText"), kRuntime(u"acme.text.RunText"),
      kPreview(u"kesto.text.PreviewText");
  const SRECT box{0, 2000, 0, 2000};
  CPicASObj object(&box, CString(), false);
  object.Init(&kType, &kStage, &kRuntime, &kPreview, nullptr, 0);
  MCharacter scripted{};
  scripted.kind = MCharacter::kSharedScriptClip;
  MotionExporter* exporter = MotionOf(t.map);
  ASSERT_NE(exporter, nullptr);
  for (MObject* p : t.placements.Chain(t.scene, 0, 2, u"t", &object)) {
    p->character = &scripted;
    exporter->AddObject(p)->m_flags |= MotionExporter::kScriptExportDataFlagExport;
  }
  exporter->ExportAllScripts(&t.context);
  const std::string script = Utf8S(t.map.m_constructorScript);
  EXPECT_NE(script.find("    import acme.text.RunText;\n"), std::string::npos) << script;
  const size_t target = script.find(".addTargetInfo(this, \"t\", 0, true, 0, true, null, -1, \"");
  ASSERT_NE(target, std::string::npos) << script;
  EXPECT_NE(script.find("\", acme.text.RunText);\n", target), std::string::npos) << script;
}

// On a button timeline each state's placement is scripted on its own: the
// state number and, for the down state with a sibling below, its depth.
TEST(MotionExporterPass, EachButtonStatePlaysItsOwnRecord) {
  Timeline t(4, 10);
  t.map.m_isMainTimeline = false;
  t.map.m_symbolType = kSymbolTypeButton;
  CPicSymbol deep(false);
  MakeDeep(deep);
  auto chain = t.placements.Chain(t.scene, 0, 2, u"b", &deep);
  auto below = t.placements.Chain(t.scene, 2, 2, nullptr);
  below[0]->next = chain[2];
  chain[2]->prev = below[0];
  MotionExporter* exporter = MotionOf(t.map);
  for (MObject* p : chain)
    exporter->AddObject(p)->m_flags |= MotionExporter::kScriptExportDataFlagExport;
  exporter->ExportAllScripts(&t.context);
  const std::string script = Utf8S(t.map.m_constructorScript);
  EXPECT_NE(script.find("__animFactory_baf1.addTargetInfo(this, \"b\", 0, true, 0, true, null, -1);"),
            std::string::npos)
      << script;
  EXPECT_NE(script.find("__animFactory_baf2.addTargetInfo(this, \"b\", 0, true, 1, true, null, -1);"),
            std::string::npos)
      << script;
  EXPECT_NE(script.find("__animFactory_baf3.addTargetInfo(this, \"b\", 0, true, 2, true, null, 1);"),
            std::string::npos)
      << script;
  EXPECT_EQ(Occurrences(script, "push(new Matrix3D("), 3u) << "each state's record stores its matrix";
  EXPECT_EQ(script.find("__setPerspectiveProjection_"), std::string::npos) << "not the main timeline";
}

// A clip with a 3D matrix on the main timeline, built into a movie: it
// registers the motion exporter with the document, so the pass puts the
// perspective set-up before the clip's motion script.
TEST(MotionExporterPass, AThreeDInstanceOnTheMainTimelineBringsThePerspective) {
  MovieDocument d;
  CDocumentPage* scene = d.AddScene(u"Scene 1");
  CDocumentPage* symbol = d.AddSymbol(u"Box");
  d.Put(d.AddLayer(symbol, {1}), 0, Still());
  auto* clip = new CPicSymbol(false);
  d.Put(d.AddLayer(scene, {3}), 0, clip);
  clip->Attach(symbol);
  MakeDeep(*clip);
  clip->SetInstanceName(u"box");
  MovieSettings settings;
  settings.actionScript = 3;
  bool ran = false;
  // A driver made for compiling (objects register their exporters only
  // then); no compile runs, the pass is run here.
  auto withDriver = [&](CMovieContext& c) { c.compiler = AuthASC::GetInstance(&d.doc, false, true, true); };
  BuildMovie(d, {scene}, settings, withDriver, [&](CMovieContext& c) {
    ASSERT_NE(c.frameScriptMap, nullptr);
    FrameScriptMap& map = *c.frameScriptMap;
    ASSERT_TRUE(map.m_isMainTimeline);
    ASSERT_EQ(map.m_exporterByFactory.count(&MotionExporterFactory::s_singleton), 1u) << "registered by the clip";
    MotionExporter* exporter = MotionOf(map);
    EXPECT_EQ(exporter->m_document, &d.doc);
    exporter->ExportAllScripts(&c);
    const std::string script = Utf8S(map.m_constructorScript);
    EXPECT_EQ(script.rfind(Runtime("import kesto.events.Event;\nimport kesto.geom.Point;\n"
                                   "function __setPerspectiveProjection_(evt:Event):void {\n"),
                           0),
              0u)
        << script;
    const size_t perspective = script.find("addEventListener(Event.ADDED_TO_STAGE, __setPerspectiveProjection_);");
    const size_t motion = script.find("__animFactory_boxaf1.addTargetInfo(this, \"box\", 0, true, 0, true, null, -1);");
    EXPECT_NE(perspective, std::string::npos);
    EXPECT_NE(motion, std::string::npos) << script;
    EXPECT_LT(perspective, motion);
    ran = true;
  });
  EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace movietest

namespace movietest {
namespace {

// A rich text container turned in depth, holding an inline symbol, built
// into a movie: its clip is placed once and carries the container's turn
// in its 3D motion (the stage's matrix, in pixels), and the inline symbol
// has no placement of its own beside it, flat on the timeline: it lies in
// the container's flow, which the container's runtime lays out.
TEST(MotionExporterPass, ATurnedRichTextContainerCarriesItsTurnAndItsInlineObjectNoPlaceOfItsOwn) {
  MovieDocument d;
  CDocumentPage* scene = d.AddScene(u"Scene 1");
  CDocumentPage* dot = d.AddSymbol(u"Dot");
  d.Put(d.AddLayer(dot, {1}), 0, Still());
  const SRECT box{0, 4000, 0, 2000};
  auto* text = new CPicVeldsparText(&box, CString(u"<TextFlow><p>ab<img source=\"3\"/></p></TextFlow>"), false);
  d.Put(d.AddLayer(scene, {1}), 0, text);
  MATRIX at{fixed1, 0, 0, fixed1, 1000, 600};
  text->SetMatrix(&at);
  auto* inline3 = new CPicSymbol(false);
  text->AddChild(inline3);
  inline3->Attach(dot);
  text->SetChildID(inline3, 3);
  inline3->SetInstanceName(u"dot");
  text->SetInstanceName(CString(u"caption"));
  Matrix3D turned;
  turned.move(-3000, -1600, 0);
  turned.rotateAxis(0, 40 * 3.14159265f / 180);
  turned.move(3000, 1600, 0);
  text->SetMatrix3D(turned, false);
  ASSERT_TRUE(text->HasMatrix3D());
  Matrix3D expected;
  text->GetAdjustedMatrix3D(&expected, false);
  MovieSettings settings;
  settings.actionScript = 3;
  bool ran = false;
  auto withDriver = [&](CMovieContext& c) { c.compiler = AuthASC::GetInstance(&d.doc, false, true, true); };
  const Bytes movie = BuildMovie(d, {scene}, settings, withDriver, [&](CMovieContext& c) {
    ASSERT_NE(c.frameScriptMap, nullptr);
    MotionExporter* exporter = MotionOf(*c.frameScriptMap);
    ASSERT_NE(exporter, nullptr);
    exporter->ExportAllScripts(&c);
    const std::string script = Utf8S(c.frameScriptMap->m_constructorScript);
    EXPECT_NE(script.find("var __animFactory_captionaf1:AnimatorFactory3D;"), std::string::npos) << script;
    EXPECT_NE(script.find("addTargetInfo(this, \"caption\", 0, true, 0, true, null, -1"), std::string::npos) << script;
    EXPECT_EQ(Occurrences(script, "addTargetInfo("), 1u) << "the inline symbol is no target of its own";
    EXPECT_EQ(script.find("\"dot\""), std::string::npos) << script;
    // The one matrix stored is the container's turn.
    const size_t push = script.find("push(new Matrix3D(");
    ASSERT_NE(push, std::string::npos) << script;
    const size_t vector = script.rfind("new Vector.<Number>(16);", push);
    ASSERT_NE(vector, std::string::npos) << script;
    std::vector<double> values;
    for (int i = 0; i < 16; ++i) {
      const std::string entry = "[" + std::to_string(i) + "] = ";
      const size_t at = script.find(entry, vector);
      ASSERT_LT(at, push) << entry;
      values.push_back(std::strtod(script.c_str() + at + entry.size(), nullptr));
    }
    for (int i = 0; i < 16; ++i)
      EXPECT_NEAR(values[size_t(i)], expected.m[i], 1e-3) << i;
    ran = true;
  });
  EXPECT_TRUE(ran);
  // On the main timeline: one placement, the container's clip.
  const std::vector<std::string> lines = Describe(movie);
  int placed = 0;
  for (const std::string& line : lines)
    placed += line.rfind("place", 0) == 0;
  EXPECT_EQ(placed, 1) << ::testing::PrintToString(lines);
}

}  // namespace
}  // namespace movietest
