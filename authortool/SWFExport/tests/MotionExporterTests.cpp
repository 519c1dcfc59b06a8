// The motion exporter's records and texts: property maps, static
// placements, filters and colours, the combined and per-instance scripts and
// the perspective set-up.
#include <gtest/gtest.h>

#include "AnimationCore/src/datatypes/ColorTypes.h"
#include "AnimationCore/src/kesto_authoring/KestoAnimationCore.h"
#include "Geometry/GraphicEffect.h"
#include "MovieTestSupport.h"
#include "ObjectStore/ColorEffect.h"
#include "ObjectStore/FrameSelection.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicSymbol.h"
#include "SWFExport/ScriptExporter.h"
#include "SWFExport/FrameScriptMap.h"
#include "SWFExport/MotionExporter.h"

namespace movietest {
namespace {

std::string Utf8M(const CString& text) { return text.ToUtf8(); }

TEST(MotionData, PropertyMapsFillSkippedFrames) {
  PropertyTypeToScriptMap map;
  map.AppendStringValue(u"p", u"a", u"f", 2);
  EXPECT_EQ(Utf8M(map[u"p"]->values), "f, f, a");
  map.AppendStringValue(u"p", u"b", u"f", 3);
  map.AppendStringValue(u"p", u"c", u"f", 6);
  EXPECT_EQ(Utf8M(map[u"p"]->values), "f, f, a, b, f, f, c");
  map.AppendStringValue(u"q", u"a", nullptr, 5);
  map.AppendStringValue(u"q", u"b", nullptr, 9);
  EXPECT_EQ(Utf8M(map[u"q"]->values), "a, b");
  EXPECT_EQ(map[u"q"]->lastFrameIndex, 9);
  map.AppendStringValue(u"blurX", u"1", nullptr, 0);
  map.AppendStringValue(u"blur", u"1", nullptr, 0);
  EXPECT_EQ(Utf8M(map.begin()->first), "blur") << "a prefix sorts first";

  SRGB colour;
  colour.all = 0;
  colour.rgb.green = 0x80;
  colour.rgb.blue = 0xFF;
  map.AppendColorValue(u"c", &colour, nullptr, 0);
  EXPECT_EQ(Utf8M(map[u"c"]->values), "0x0080FF");
  for (int kind : {2, 3, -1})
    map.AppendBitmapFilterTypeValue(u"t", kind, nullptr, 0);
  EXPECT_EQ(Utf8M(map[u"t"]->values), "BitmapFilterType.FULL, BitmapFilterType.FULL, BitmapFilterType.FULL");
}

TEST(MotionData, StaticRecordsAndClearing) {
  MotionData data;
  EXPECT_EQ(data.GetStaticTransformData(7, false), nullptr);
  EXPECT_TRUE(data.staticTransforms.empty());
  StaticTransformData* made = data.GetStaticTransformData(7, true);
  EXPECT_EQ(made, data.GetStaticTransformData(7, true));
  EXPECT_EQ(made->blendMode, 1);
  EXPECT_TRUE(made->visible);
  EXPECT_FALSE(made->cacheAsBitmap);
  EXPECT_EQ(made->matrixKind, 0);
  data.kind = 8;
  data.zIndex = 3;
  data.ClearData();
  EXPECT_EQ(data.zIndex, -1);
  EXPECT_EQ(data.kind, 0);
  EXPECT_TRUE(data.staticTransforms.empty());
}

// The worked example: frames 1 to 3, frame 2 without a matrix; an alpha
// effect of 50 percent from frame 3 on.
TEST(MotionStaticScript, MatrixPushesAndColours) {
  FrameScriptMap map;
  MotionExporter exporter(&map);
  MotionData data;
  data.kind = MotionData::kStatic2D;
  data.startFrame = 1;
  data.frameCount = 3;
  for (int f = 1; f <= 3; ++f)
    data.GetStaticTransformData(f, true);
  StaticTransformData* first = data.GetStaticTransformData(1, false);
  first->matrixKind = 1;
  first->matrix.tx = 2000;
  first->matrix.ty = 1000;
  StaticTransformData* third = data.GetStaticTransformData(3, false);
  third->matrixKind = 1;
  ColorTransformExtended alpha;
  alpha.m_kind = ColorTransformExtended::kAlpha;
  alpha.m_percent = 50;
  third->colorEffect = &alpha;
  CString out;
  exporter.GetStaticTransformScript(&data, u"__motion_box", u"", u"____motion_box_matArray__", out);
  EXPECT_EQ(Utf8M(out),
            "    ____motion_box_matArray__ = new Array();\n"
            "    ____motion_box_matArray__.push(new Matrix(1, 0, 0, 1, 100, 50));\n"
            "    ____motion_box_matArray__.push(null);\n"
            "    ____motion_box_matArray__.push(new Matrix(1, 0, 0, 1, 0, 0));\n"
            "    __motion_box.addPropertyArray(\"matrix\", ____motion_box_matArray__);\n");
  std::map<std::string, std::string> values;
  for (const PropertyData& p : data.properties)
    values[Utf8M(p.name)] = Utf8M(p.values);
  EXPECT_EQ(values["blendMode"], "\"normal\", \"normal\", \"normal\"");
  EXPECT_EQ(values["visible"], "true, true, true");
  EXPECT_EQ(values["alphaMultiplier"], "1, 1, 0.5");
  ASSERT_EQ(data.filters.size(), 1u);
  EXPECT_TRUE(data.filters[0].filterTypes.empty());
  EXPECT_EQ(data.filters[0].endIndex, 0) << "a frame without filters closes the span";
}

// A frame of the run without a record of its own takes the fillers: the
// alpha of 50 percent at the third frame follows "1" and the filler "1.0".
TEST(MotionStaticScript, AlphaAfterFillers) {
  FrameScriptMap map;
  MotionExporter exporter(&map);
  MotionData data;
  data.kind = MotionData::kStatic2D;
  data.startFrame = 0;
  data.frameCount = 3;
  data.GetStaticTransformData(0, true)->matrixKind = 1;
  StaticTransformData* third = data.GetStaticTransformData(2, true);
  ColorTransformExtended alpha;
  alpha.m_kind = ColorTransformExtended::kAlpha;
  alpha.m_percent = 50;
  third->colorEffect = &alpha;
  CString out;
  exporter.GetStaticTransformScript(&data, u"__m", u"", u"__a", out);
  std::map<std::string, std::string> values;
  for (const PropertyData& p : data.properties)
    values[Utf8M(p.name)] = Utf8M(p.values);
  EXPECT_EQ(values["alphaMultiplier"], "1, 1.0, 0.5");
  EXPECT_EQ(values["redOffset"], "0") << "the later frame's alpha effect writes no offsets";
  EXPECT_EQ(values["blendMode"], "\"normal\", \"normal\"") << "no filler for the frame without a record";
}

TEST(MotionStaticScript, FilterValues) {
  CDropShadowEffect shadow;
  PropertyTypeToScriptMap map;
  MotionExporter::AddStaticTransformFilterScript(&shadow, &map);
  EXPECT_EQ(map.filterType, 0);
  EXPECT_EQ(Utf8M(map[u"angle"]->values), "45");
  EXPECT_EQ(Utf8M(map[u"strength"]->values), "1");
  EXPECT_EQ(map.size(), 11u);
  CString name;
  MotionExporter::GetFilterClassName(5, name);
  EXPECT_TRUE(name.IsEmpty());
  MotionExporter::GetFilterClassName(1, name);
  EXPECT_EQ(Utf8M(name), "\"kesto.filters.BlurFilter\"");
  CString blend;
  MotionExporter::GetBlendModeName(14, blend);
  EXPECT_EQ(Utf8M(blend), "\"hardlight\"");
}

// The combined script: the box example, its second chain, and the mixed
// dimension.
TEST(MotionCombinedScript, BoxAndMixedKinds) {
  FrameScriptMap map;
  MotionExporter exporter(&map);
  exporter.motionRecords.push_back(std::make_unique<MotionData>());
  exporter.motionRecords.back()->kind = MotionData::kTween3D;
  exporter.motionRecords.back()->frameCount = 4;
  CString script;
  exporter.GetMotionScriptForAll(script, u"box", 8, nullptr, nullptr);
  const std::string text = Utf8M(script);
  EXPECT_EQ(text.rfind("import ks.motion.AnimatorFactory3D;\nimport ks.motion.MotionBase;\nimport kesto.filters.*;\n"
                       "import kesto.geom.Point;\nimport ks.motion.motion_internal;\n"
                       "var __animFactory_boxaf1:AnimatorFactory3D;\nvar __animArray_boxaf1:Array;\n"
                       "var __motion_boxaf1:MotionBase;\nif(__animFactory_boxaf1 == null) {\n"
                       "    __animArray_boxaf1 = new Array();\n    __motion_boxaf1 = new MotionBase();\n"
                       "    __motion_boxaf1.duration = 4;\n    __motion_boxaf1.overrideTargetTransform();\n",
                       0),
            0u)
      << text;
  EXPECT_NE(text.find("    __motion_boxaf1.is3D = true;\n    __motion_boxaf1.motion_internal::spanStart = 0;\n"
                      "    __animArray_boxaf1.push(__motion_boxaf1);\n"
                      "    __animFactory_boxaf1 = new AnimatorFactory3D(null, __animArray_boxaf1);\n"
                      "    __animFactory_boxaf1.addTargetInfo(this, \"box\", 0, true, 0, true, null, -1);\n}\n"),
            std::string::npos)
      << text;
  CString second;
  exporter.GetMotionScriptForAll(second, u"box", 8, nullptr, nullptr);
  EXPECT_NE(Utf8M(second).find("__animFactory_boxaf2"), std::string::npos);

  CString mixed;
  exporter.GetMotionScriptForAll(mixed, u"m", 8 | 1, nullptr, nullptr);
  const std::string m = Utf8M(mixed);
  EXPECT_NE(m.find("import ks.motion.AnimatorFactoryUniversal;"), std::string::npos);
  EXPECT_NE(m.find("import kesto.geom.Matrix;\n"), std::string::npos);
  EXPECT_EQ(m.find("import kesto.geom.Matrix3D;\n"), std::string::npos);
  EXPECT_NE(m.find("var ____motion_maf1_matArray__:Array;\n"), std::string::npos);
  EXPECT_EQ(m.find("Vector.<Number>"), std::string::npos);
}

// A named tween on the publish path, the copy path's comments, and the
// transformation point.
TEST(MotionInstanceScript, PublishAndCopyPaths) {
  FrameScriptMap map;
  MotionExporter exporter(&map);
  MotionData data;
  data.kind = MotionData::kTween2D;
  data.frameCount = 10;
  data.tweenInstanceName = u"spin";
  data.AddProperty(u"x", u"0,10,20", -1, nullptr);
  CString publish;
  exporter.GetMotionScriptForInstance(publish, CString(), &data, true);
  const std::string p = Utf8M(publish);
  EXPECT_NE(p.find("var __motion_spin:MotionBase;\nif(__motion_spin == null) {\n"), std::string::npos);
  EXPECT_NE(p.find("    var spin:AnimatorFactory = new AnimatorFactory(__motion_spin);\n"), std::string::npos);
  EXPECT_NE(p.find("\n    __motion_spin.overrideTargetTransform();\n"), std::string::npos);
  EXPECT_NE(p.find("    __motion_spin.addPropertyArray(\"x\", [0,10,20]);\n"), std::string::npos);
  EXPECT_EQ(p.find("//"), std::string::npos);
  EXPECT_EQ(p.find("transformationPoint"), std::string::npos);

  data.tweenInstanceName = CString();
  data.transformPoint[0] = data.transformPoint[1] = 0.5;
  CString copy;
  exporter.GetMotionScriptForInstance(copy, u"ball", &data, false);
  const std::string c = Utf8M(copy);
  EXPECT_NE(c.find("    // __motion_ball.overrideTargetTransform();\n"), std::string::npos);
  EXPECT_NE(c.find("    __animFactory_ball.transformationPoint = new Point(0.5, 0.5);\n"), std::string::npos);
  EXPECT_NE(c.find("    // __animFactory_ball.addTarget(<instance name goes here>, 0);\n}\n"), std::string::npos);
}

TEST(MotionInstanceScript, PerspectiveOfTheMainTimeline) {
  MovieDocument d;
  FrameScriptMap map;
  MotionExporter exporter(&map);
  CString script(u"rest");
  exporter.AddPerspectiveProjection(script);
  EXPECT_EQ(Utf8M(script), "rest") << "no document";
  exporter.m_document = &d.doc;
  exporter.AddPerspectiveProjection(script);
  EXPECT_EQ(Utf8M(script), "rest") << "not the main timeline";
  map.m_isMainTimeline = true;
  exporter.AddPerspectiveProjection(script);
  EXPECT_EQ(Utf8M(script),
            "import kesto.events.Event;\nimport kesto.geom.Point;\nfunction __setPerspectiveProjection_(evt:Event):void "
            "{\n    root.transform.perspectiveProjection.fieldOfView = 55;\n"
            "    root.transform.perspectiveProjection.projectionCenter = new Point(275, 200);\n}\n\n"
            "addEventListener(Event.ADDED_TO_STAGE, __setPerspectiveProjection_);\n\nrest");
}

// A clip named box in a motion tween of ten frames on a scene.
struct TweenScene {
  TweenScene() {
    d.Put(d.AddLayer(symbol, {1}), 0, Still());
    CPicLayer* layer = d.AddLayer(scene, {10});
    layer->SetAnimationType(1);
    key = layer->FindFrame(0);
    instance = new CPicSymbol(false);
    key->AddChild(instance, CPicObj::kLast);
    instance->Attach(symbol);
    instance->SetBehavior(2);
    instance->SetInstanceName(u"box");
    int last = 0;
    CFrameSelection selection;
    created = key->CreateNewMotionObject(nullptr, last, selection);
  }
  KestoMotion::CKestoAnimationCore* Motion() const { return key->GetAnimationCore(); }

  MovieDocument d;
  CDocumentPage* scene = d.AddScene(u"Scene 1");
  CDocumentPage* symbol = d.AddSymbol(u"Box");
  CPicFrame* key = nullptr;
  CPicSymbol* instance = nullptr;
  bool created = false;
};

std::vector<std::string> NamesOf(const std::vector<PropertyData>& records, int filterIndex) {
  std::vector<std::string> names;
  for (const PropertyData& p : records)
    if (p.filterIndex == filterIndex)
      names.push_back(Utf8M(p.name));
  return names;
}

// A tween's filters: blur then drop shadow give the kinds 1 and 0 with
// three and eleven records, a three-stop gradient glow its count; the
// script names the classes in that order.
TEST(MotionTweenRecord, FiltersKindsRecordsAndGradientCount) {
  TweenScene t;
  ASSERT_TRUE(t.created);
  KestoMotion::CKestoAnimationCore* motion = t.Motion();
  ASSERT_NE(motion, nullptr);
  unsigned blur = 0, shadow = 0, glow = 0;
  ASSERT_TRUE(motion->AddFilter(u"Blur_Filter", blur));
  ASSERT_TRUE(motion->AddFilter(u"DropShadow_Filter", shadow));
  ASSERT_TRUE(motion->AddFilter(u"GradientGlow_Filter", glow));
  KestoMotion::BasicColorGradient stops;
  KestoMotion::BasicRGBAColor red, green, blue;
  red.SetColor(0xFF, 0, 0, 0xFF);
  green.SetColor(0, 0xFF, 0, 0x80);
  blue.SetColor(0, 0, 0xFF, 0xFF);
  stops.SetSimpleGradient(0, red, 128, green, 255, blue);
  ASSERT_TRUE(motion->SetGradientGlowFilterValues(glow, t.key->MotionTimeOfFrame(0), 4, 4, 100, 45, 4, stops,
                                                  false, 1, 1));
  MotionExporter exporter(nullptr);
  std::unique_ptr<MotionData> data(exporter.GetMotionDataForMotionObject(t.key, 0));
  ASSERT_NE(data, nullptr);
  ASSERT_EQ(data->filters.size(), 1u);
  const FilterData& f = data->filters[0];
  EXPECT_EQ(f.filterTypes, (std::vector<int>{1, 0, 4}));
  EXPECT_EQ(f.gradientCounts, (std::vector<int>{0, 0, 3}));
  EXPECT_EQ(f.startIndex, -1);
  EXPECT_EQ(f.endIndex, -1);
  EXPECT_EQ(NamesOf(f.properties, 0), (std::vector<std::string>{"blurX", "blurY", "quality"}));
  EXPECT_EQ(NamesOf(f.properties, 1),
            (std::vector<std::string>{"blurX", "blurY", "strength", "angle", "distance", "knockout", "inner",
                                      "hideObject", "quality", "alpha", "color"}));
  const std::vector<std::string> gradient = NamesOf(f.properties, 2);
  ASSERT_EQ(gradient.size(), 11u);
  EXPECT_EQ(std::vector<std::string>(gradient.end() - 3, gradient.end()),
            (std::vector<std::string>{"alphas", "colors", "ratios"}));
  for (const PropertyData& p : f.properties) {
    if (p.filterIndex == 2 && Utf8M(p.name) == "colors") {
      EXPECT_EQ(Utf8M(p.values).substr(0, 28), "[0xFF0000,0x00FF00,0x0000FF]") << "one array a frame";
    }
  }

  CString script;
  exporter.GetMotionDataScript(data.get(), u"__motion_box", CString(), CString(), false, true, 0, script);
  const std::string text = Utf8M(script);
  EXPECT_NE(text.find("    __motion_box.initFilters([\"kesto.filters.BlurFilter\", \"kesto.filters.DropShadowFilter\", "
                      "\"kesto.filters.GradientGlowFilter\"], [0, 0, 3], -1, -1);\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("    __motion_box.addFilterPropertyArray(0, \"quality\", [BitmapFilterQuality."),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("    __motion_box.addFilterPropertyArray(1, \"color\", [0x000000"), std::string::npos) << text;
}

// The records of a tween's own properties: the dimension's rows, the colour
// effect's and the player version's.
TEST(MotionTweenRecord, PropertiesByKindColourAndPlayer) {
  struct Case {
    const char* what;
    bool threeD;
    int player;
    const char16_t* colour;  // a colour effect container, or null
    std::vector<std::string> present, absent;
  } cases[] = {
      {"2D, player 10", false, 10, nullptr,
       {"x", "y", "scaleX", "scaleY", "skewX", "skewY", "rotationConcat", "cacheAsBitmap"},
       {"z", "rotationX", "opaqueBackground", "visible", "alphaMultiplier"}},
      {"2D, player 11, tint", false, 11, u"Tint_ColorXform",
       {"rotationConcat", "opaqueBackground", "visible", "tintColor", "tintMultiplier"},
       {"z", "brightness"}},
      {"3D, player 0, advanced", true, 0, u"Advanced_ColorXform",
       {"z", "rotationX", "rotationY", "rotationZ", "opaqueBackground", "redMultiplier", "alphaOffset"},
       {"rotationConcat", "tintColor"}},
      {"3D, player 10, brightness", true, 10, u"Brightness_ColorXform", {"z", "brightness"},
       {"visible", "alphaMultiplier"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TweenScene t;
    ASSERT_TRUE(t.created);
    if (c.threeD)
      t.key->ConvertMotionObject2Dto3D(false);
    if (c.colour) {
      ASSERT_TRUE(t.Motion()->SetColorTransform(c.colour));
    }
    MotionExporter exporter(nullptr);
    exporter.playerVersion = c.player;
    std::unique_ptr<MotionData> data(exporter.GetMotionDataForMotionObject(t.key, -1));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->kind, c.threeD ? MotionData::kTween3D : MotionData::kTween2D);
    EXPECT_EQ(data->frameCount, 10);
    const std::vector<std::string> names = NamesOf(data->properties, -1);
    for (const std::string& name : c.present) {
      EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    }
    for (const std::string& name : c.absent) {
      EXPECT_EQ(std::find(names.begin(), names.end(), name), names.end()) << name;
    }
    if (c.colour && std::u16string(c.colour) == u"Tint_ColorXform") {
      const auto colour = std::find(names.begin(), names.end(), "tintColor");
      ASSERT_NE(colour, names.end());
      EXPECT_EQ(*(colour + 1), "tintMultiplier") << "the colour first";
    }
    EXPECT_TRUE(data->filters.empty()) << "no filters, no filter record";
  }
}

// An object inside a graphic the exporter flattened: the level's matrix
// follows the object's own; the object's own colour effect stays separate
// until the level brings colour of its own, from then on both are merged
// into one transform. In three dimensions the object's 3D matrix comes
// first and the translation is in pixels.
TEST(MotionNestedGraphics, LevelsMoveAndColourTheirContent) {
  CPicSymbol inner(false), outer(false);
  MATRIX own = Translate(400, 200);
  inner.SetMatrix(&own);
  MATRIX level{0x20000, 0, 0, 0x20000, 2000, 0};
  outer.SetMatrix(&level);
  inner.SetColorEffectAlpha(50, 0);
  ScriptExportData record;
  record.m_nesting = std::make_unique<std::vector<std::pair<CPicObj*, int>>>();
  record.m_nesting->emplace_back(&outer, 0);
  MotionExporter exporter(nullptr);

  StaticTransformData frame;
  bool combined = false;
  MATRIX m;
  exporter.Get2DStaticTransformDataForNestedGraphics(&m, &frame, combined, &inner, &record, 0);
  EXPECT_EQ(m.a, 0x20000);
  EXPECT_EQ(m.tx, 2800) << "the object's 400 twips doubled, then the level's 2000";
  EXPECT_EQ(m.ty, 400);
  EXPECT_FALSE(combined);
  ASSERT_NE(inner.GetGraphicEffect(), nullptr);
  EXPECT_EQ(frame.colorEffect, &inner.GetGraphicEffect()->GetColorEffect()) << "kept for its kind";

  SRGB red;
  red.all = 0;
  red.rgb.red = 0xFF;
  red.rgb.alpha = 0xFF;
  outer.SetColorEffectTint(100, red, 0);
  StaticTransformData merged;
  exporter.Get2DStaticTransformDataForNestedGraphics(&m, &merged, combined, &inner, &record, 0);
  EXPECT_TRUE(combined);
  EXPECT_EQ(merged.colorEffect, nullptr);
  EXPECT_EQ(merged.colorTransform.aa, 128) << "the object's alpha folded in";
  EXPECT_EQ(merged.colorTransform.ra, 0) << "the level's full tint";
  EXPECT_EQ(merged.colorTransform.rb, 255);

  // Without nesting the object alone at the frame.
  ScriptExportData alone;
  StaticTransformData single;
  bool none = false;
  exporter.Get2DStaticTransformDataForNestedGraphics(&m, &single, none, &inner, &alone, 0);
  EXPECT_EQ(m.tx, 400);
  EXPECT_EQ(m.a, 0x10000);

  CPicSymbol deep(false);
  deep.SetBehavior(2);
  Matrix3D back;
  back.move(0, 0, 100 * 20.0f);
  deep.Concat3DMatrix(back, true);
  ASSERT_TRUE(deep.HasMatrix3D());
  Matrix3D m3;
  StaticTransformData frame3;
  bool combined3 = false;
  exporter.Get3DStaticTransformDataForNestedGraphics(&m3, &frame3, combined3, &deep, &record, 0);
  EXPECT_FLOAT_EQ(m3.m[14], 100.0f) << "z in pixels; a 2D level leaves it";
  EXPECT_FLOAT_EQ(m3.m[12], 100.0f) << "the level's 2000 twips";
  EXPECT_FLOAT_EQ(m3.m[0], 2.0f);
}

// An object of fixed raw bounds.
class Boxed : public CPicObj {
 public:
  explicit Boxed(SRECT r) : box(r) {}
  void GetRawBounds(CPicBounds* bounds) override { bounds->m_rect = box; }
  SRECT box;
};

// A transformation point as fractions of the bounds; a flat side stores 0
// for its axis.
TEST(MotionTransformPoint, FractionsOfTheBoundsAndFlatSides) {
  struct Case {
    const char* what;
    SRECT box;
    double x, y;
  } cases[] = {
      {"centre", SRECT{0, 200, 0, 100}, 0.5, 0.5},
      {"no width", SRECT{0, 0, 0, 100}, 0.0, 0.5},
      {"no height", SRECT{0, 200, 50, 50}, 0.5, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Boxed shape(c.box);
    SPOINT centre{(c.box.xmin + c.box.xmax) / 2, (c.box.ymin + c.box.ymax) / 2};
    shape.SetXformCenter(&centre);
    MotionData data;
    MotionExporter::AddTransformPointToData(&shape, &data);
    EXPECT_DOUBLE_EQ(data.transformPoint[0], c.x);
    EXPECT_DOUBLE_EQ(data.transformPoint[1], c.y);
    EXPECT_EQ(data.transformPoint[2], 0.0);
  }
}

}  // namespace
}  // namespace movietest
