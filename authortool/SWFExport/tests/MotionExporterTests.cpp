// The motion exporter's records and texts: property maps, static
// placements, filters and colours, the combined and per-instance scripts and
// the perspective set-up.
#include <gtest/gtest.h>

#include "Geometry/GraphicEffect.h"
#include "MovieTestSupport.h"
#include "ObjectStore/ColorEffect.h"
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

}  // namespace
}  // namespace movietest
