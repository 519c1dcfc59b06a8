// The text of generated motion: per-instance scripts, the motion body, the
// transformation point, static placements, filters and colours.
#include <cmath>

#include "AppFramework/SketchDoc.h"
#include "Geometry/AdjustColorEffect.h"
#include "Geometry/GradientEffect.h"
#include "Geometry/GraphicEffect.h"
#include "ObjectStore/ColorEffect.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/PicUpdate.h"
#include "ObjectStore/ThreeDInstance.h"
#include "SWFExport/FrameScriptMap.h"
#include "SWFExport/MotionExporter.h"
#include "mivrel/Collections.h"

// Indexed by dimension: 0 for 2D, 1 for 3D, 2 for the universal factory. This table,
// animFactoryClassArray and kMotionClassArray must keep the same order, because one index picks
// from all three. Only entry 0 imports ks.motion.Motion, since the other two rows instantiate
// MotionBase.
const char16_t* const MotionExporter::motionScriptImportsArray[3] = {
    u"import ks.motion.AnimatorFactory;\nimport ks.motion.MotionBase;\nimport ks.motion.Motion;\nimport "
    u"kesto.filters.*;\nimport kesto.geom.Point;\n",
    u"import ks.motion.AnimatorFactory3D;\nimport ks.motion.MotionBase;\nimport kesto.filters.*;\nimport "
    u"kesto.geom.Point;\n",
    u"import ks.motion.AnimatorFactoryUniversal;\nimport ks.motion.MotionBase;\nimport kesto.filters.*;\nimport "
    u"kesto.geom.Point;\n",
};
const char16_t* const MotionExporter::animFactoryClassArray[3] = {u"AnimatorFactory", u"AnimatorFactory3D",
                                                                 u"AnimatorFactoryUniversal"};
// Opens an `if` block that it does not close, so whoever uses it must write the closing brace. The
// null test makes a second run of the script skip the building of the motion.
const char16_t MotionExporter::declareMotionBaseFormat[] = u"var @0:MotionBase;\nif(@1 == null) {\n";

namespace {

const char16_t* const kMotionClassArray[3] = {u"Motion", u"MotionBase", u"MotionBase"};

// Bit 4 or bit 8 in the kind selects row 1 of the tables: kind 4 gives 1, kind 2 gives 0. The
// result is never 2, so row 2 needs an index that comes from elsewhere.
int DimensionOfKind(int kind) { return (kind & 0xC) ? 1 : 0; }

// A 16.16 term as the script writes it: single precision times 2^-16.
CString FixedTerm(int32_t value) {
  // 65536 becomes 1 and 32768 becomes 0.5. A float carries 24 significant bits, so raw values
  // beyond 16777216 (256.0) can lose their lowest bits, and the text shows that rounded value.
  const float f = static_cast<float>(value) * 1.52587890625e-05f;
  return ScriptReal(static_cast<double>(f));
}

// There are twenty twips to a pixel, and the double divisor keeps the fraction: 30 twips become
// 1.5.
CString Pixels(int32_t twips) { return ScriptReal(twips / 20.0); }

// "0x" and six hexadecimal digits: red, green, blue.
CString ColorText(SRGB colour) {
  // Alpha is left out, so callers that need it must write it separately. Red 255, green 128, blue
  // 0 gives 0xFF8000, and the padding keeps leading zeros, as in 0x0000FF.
  CString text;
  text.Format(u"0x%06X", (unsigned(colour.rgb.red) << 16) | (unsigned(colour.rgb.green) << 8) | colour.rgb.blue);
  return text;
}

// The pointers are borrowed from the list, which must outlive the result. A null list gives an
// empty vector, and null entries are dropped, so positions here can differ from positions in the
// list.
std::vector<CGraphicEffect*> EffectsOf(const CObList* list) {
  std::vector<CGraphicEffect*> out;
  if (!list)
    return out;
  for (POSITION pos = list->GetHeadPosition(); pos;) {
    auto* object = const_cast<CObject*>(list->GetNext(pos));
    if (object)
      out.push_back(static_cast<CGraphicEffect*>(object));
  }
  return out;
}

}  // namespace

// ---------------------------------------------------------------------------
// Per-instance scripts

void MotionExporter::GetMotionScript(CPicFrame* frame, CString& out) {
  // With a null frame, or a frame that yields no motion record, `out` stays as it was.
  if (!frame)
    return;
  // The record belongs to this function and is freed on return, so nothing may keep a pointer into
  // it.
  std::unique_ptr<MotionData> data(GetMotionDataForMotionObject(frame, -1));
  if (!data)
    return;
  CString name;
  frame->GetMotionTargetInstanceName(name, true);
  GetMotionScriptForInstance(out, name, data.get(), false);
}

// Appends one complete script: imports, a guarded declaration, the motion body, the factory that
// wraps the motion, and the closing brace. `forPublish` only decides whether explanatory comments
// are added and whether overrideTargetTransform is a live call.
void MotionExporter::GetMotionScriptForInstance(CString& out, const CString& instanceName, MotionData* data,
                                                bool forPublish) {
  if (!data)
    return;
  const int d = DimensionOfKind(data->kind);
  out += motionScriptImportsArray[d];
  // A tween instance name wins over the display object's name. Tween "walk" gives the variables
  // __motion_walk and walk; with no tween name, instance "box" gives __motion_box and
  // __animFactory_box.
  const CString B = data->tweenInstanceName.IsEmpty() ? instanceName : data->tweenInstanceName;
  const CString M = CString(u"__motion_") + B;
  out += FillTemplate(declareMotionBaseFormat, {M, M});
  // The vector and array names are empty because they are used only for static placements, so this
  // path expects a record without any. Internal state is off because the transformation point is
  // set on the factory below instead of on the motion.
  GetMotionDataScript(data, M, CString(), CString(), false, forPublish, d, out);
  if (!forPublish)
    out += u"\n    // Create an AnimatorFactory instance, which will manage\n    // targets for its corresponding "
           u"Motion.\n";
  // A named tween's factory takes the bare name, without a prefix, so other script can address it
  // by that name.
  const CString F = data->tweenInstanceName.IsEmpty() ? CString(u"__animFactory_") + B : data->tweenInstanceName;
  const CString factoryClass(animFactoryClassArray[d]);
  out += FillTemplate(u"    var @0:@1 = new @2(@3);\n", {F, factoryClass, factoryClass, M});
  GetTransformPointScript(data, F, CString(), out);
  if (!forPublish)
    out += FillTemplate(u"\n    // Call the addTarget function on the AnimatorFactory\n    // instance to target a "
                        u"DisplayObject with this Motion.\n    // The second parameter is the number of times the "
                        u"animation\n    // will play - the default value of 0 means it will loop.\n    // "
                        u"@0.addTarget(<instance name goes here>, 0);\n",
                        {F});
  // Closes the null test opened by declareMotionBaseFormat; without it the script would not parse.
  out += u"}\n";
}

// Applies to the main timeline only, since the generated code sets the projection of `root`. On
// any other timeline, or without a document, the script is left unchanged.
void MotionExporter::AddPerspectiveProjection(CString& script) {
  if (!m_document || !m_frameScriptMap || !m_frameScriptMap->m_isMainTimeline)
    return;
  // The assignments sit in an ADDED_TO_STAGE handler, so they run when the object joins the stage
  // and not at the moment the script itself runs.
  CString text(u"import kesto.events.Event;\nimport kesto.geom.Point;\nfunction "
               u"__setPerspectiveProjection_(evt:Event):void {\n");
  text += FillTemplate(u"    root.transform.perspectiveProjection.fieldOfView = @0;\n",
                       {ScriptReal(m_document->GetViewAngle3D())});
  // The vanishing point is held in twips and written in pixels: (5500, 4000) becomes Point(275,
  // 200).
  const SPOINT vanishing = m_document->GetVanishingPoint();
  text += FillTemplate(u"    root.transform.perspectiveProjection.projectionCenter = new Point(@0, @1);\n",
                       {Pixels(vanishing.x), Pixels(vanishing.y)});
  text += u"}\n\naddEventListener(Event.ADDED_TO_STAGE, __setPerspectiveProjection_);\n\n";
  // Put in front, unlike the other writers here, which append, so that its imports and listener
  // precede the existing text.
  script = text + script;
}

// ---------------------------------------------------------------------------
// The motion body

void MotionExporter::GetMotionDataScript(MotionData* data, const CString& motionVar, const CString& vectorVar,
                                         const CString& arrayVar, bool withInternalState, bool forPublish,
                                         int dimensionIndex, CString& out) {
  // A null record or an index outside the three table rows writes nothing at all, not even the
  // construction of the motion.
  if (!data || dimensionIndex < 0 || dimensionIndex > 2)
    return;
  // For publishing, the prefix is plain indentation and the call runs. Otherwise the prefix ends
  // in "// ", which turns the call into a commented-out line the reader can enable.
  const CString overridePrefix =
      forPublish ? CString(u"    ")
                 : CString(u"\n    // Call overrideTargetTransform to prevent the scale, skew,\n    // or rotation "
                           u"values from being made relative to the target\n    // object's original transform.\n"
                           u"    // ");
  out += FillTemplate(u"    @0 = new @1();\n    @2.duration = @3;\n@4@5.overrideTargetTransform();\n",
                      {motionVar, CString(kMotionClassArray[dimensionIndex]), motionVar,
                       ScriptInt(data->frameCount), overridePrefix, motionVar});
  // The static text must be generated before the loops below, because doing so also adds entries
  // to data->properties and data->filters that those loops write out. The text itself is held back
  // and appended last.
  CString staticText;
  if (!data->staticTransforms.empty())
    GetStaticTransformScript(data, motionVar, vectorVar, arrayVar, staticText);
  if (!forPublish && !data->properties.empty())
    out += u"\n    // The following calls to addPropertyArray assign data values\n    // for each tweened property. "
           u"There is one value in the Array\n    // for every frame in the tween, or fewer if the last value\n"
           u"    // remains the same for the rest of the frames.\n";
  for (const PropertyData& p : data->properties)
    out += FillTemplate(u"    @0.addPropertyArray(\"@1\", [@2]);\n", {motionVar, p.name, p.values});
  for (const FilterData& f : data->filters) {
    // A span without filters has nothing to initialise, so its whole record, properties included,
    // is passed over.
    if (f.filterTypes.empty())
      continue;
    if (!forPublish)
      out += u"\n    // This call to initFilters supplies the Motion with an Array\n    // of the fully-qualified "
             u"class names of the filters in the\n    // target's DisplayObject.filters list, in the same order "
             u"and\n    // indices.\n";
    out += FillTemplate(u"    @0.initFilters([", {motionVar});
    // Built alongside the class names so that both lists have one entry per filter in the same
    // order. A drop shadow followed by a gradient glow with three colours gives the counts [0, 3].
    CString counts(u"[");
    for (size_t i = 0; i < f.filterTypes.size(); ++i) {
      if (i > 0) {
        out += u", ";
        counts += u", ";
      }
      CString name;
      GetFilterClassName(f.filterTypes[i], name);
      out += name;
      // A filter with no recorded count gets 0, which keeps the two lists equally long.
      counts += ScriptInt(i < f.gradientCounts.size() ? f.gradientCounts[i] : 0);
    }
    out += FillTemplate(u"], @0], @1, @2);\n", {counts, ScriptInt(f.startIndex), ScriptInt(f.endIndex)});
    if (!forPublish)
      out += u"\n    // The following calls to addFilterPropertyArray assign data\n    // values for each tweened "
             u"filter's properties.\n";
    // filterIndex refers to the filter's place in the initFilters list just written, so these
    // calls must follow it and use the same start and end indices.
    for (const PropertyData& p : f.properties)
      out += FillTemplate(u"    @0.addFilterPropertyArray(@1, \"@2\", [@3], @4, @5);\n",
                          {motionVar, ScriptInt(p.filterIndex), p.name, p.values, ScriptInt(f.startIndex),
                           ScriptInt(f.endIndex)});
  }
  // Used when the motion itself has to carry its starting state: the members are then set on the
  // motion variable through the motion_internal namespace, not on a factory.
  if (withInternalState) {
    GetTransformPointScript(data, motionVar, CString(u"motion_internal::"), out);
    if (data->kind == MotionData::kTween3D)
      out += FillTemplate(u"    @0.motion_internal::initialPosition = [ @1, @2, @3 ];\n",
                          {motionVar, Pixels(data->initial3DPosition.x), Pixels(data->initial3DPosition.y),
                           Pixels(data->initial3DPosition.z)});
    // Both 3D kinds are flagged, but only a 3D tween gets an initial position. A 2D tween gets an
    // initial matrix, and a static 2D record gets neither.
    if (data->kind == MotionData::kStatic3D || data->kind == MotionData::kTween3D) {
      out += FillTemplate(u"    @0.is3D = true;\n", {motionVar});
    } else if (data->kind == MotionData::kTween2D) {
      // The four scale and skew terms are 16.16 fixed point while the offsets are twips, hence the
      // two conversions: raw 65536 in `a` is a scale of 1, and 20 in `tx` is one pixel.
      const MATRIX& m = data->initialMatrix;
      out += FillTemplate(u"    @0.motion_internal::initialMatrix = new Matrix(@1, @2, @3, @4, @5, @6);\n",
                          {motionVar, FixedTerm(m.a), FixedTerm(m.b), FixedTerm(m.c), FixedTerm(m.d), Pixels(m.tx),
                           Pixels(m.ty)});
    }
    out += FillTemplate(u"    @0.motion_internal::spanStart = @1;\n", {motionVar, ScriptInt(data->startFrame)});
  }
  // Comes after the filter and property calls, although it was generated before them.
  out += staticText;
}

// Writes only what differs from zero: (0, 0.5, 0) gives the Point line alone, and (0, 0, 0) gives
// no line. `memberPrefix` lets the same code address a factory's members or the motion's internal
// ones.
void MotionExporter::GetTransformPointScript(MotionData* data, const CString& objectVar, const CString& memberPrefix,
                                             CString& out) {
  if (!data)
    return;
  const double* p = data->transformPoint;
  // A NaN compares unequal to 0 and so writes its line.
  if (!(p[0] == 0) || !(p[1] == 0))
    out += FillTemplate(u"    @0.@1transformationPoint = new Point(@2, @3);\n",
                        {objectVar, memberPrefix, ScriptReal(p[0]), ScriptReal(p[1])});
  if (!(p[2] == 0))
    out += FillTemplate(u"    @0.@1transformationPointZ = @2;\n", {objectVar, memberPrefix, ScriptReal(p[2])});
}

// The unit of the stored point depends on the branch: pixels for an object with a 3D matrix, and a
// fraction of the object's raw bounds for the rest.
void MotionExporter::AddTransformPointToData(CPicObj* object, MotionData* data) {
  if (!object || !data)
    return;
  ThreeDInstance* threeD = object->GetThreeDInstance();
  // Both conditions are needed; a 3D instance whose object has no 3D matrix is handled as 2D.
  if (threeD && object->HasMatrix3D()) {
    SPOINT3D centre{0, 0, 0};
    threeD->GetXformCenter3D(centre);
    data->transformPoint[0] = centre.x / 20.0;
    data->transformPoint[1] = centre.y / 20.0;
    data->transformPoint[2] = centre.z / 20.0;
    SPOINT3D position{0, 0, 0};
    threeD->GetCenter3D(position, true);
    // Stays in twips, unlike the transformation point above it; GetMotionDataScript converts it
    // when writing.
    data->initial3DPosition = position;
    return;
  }
  SPOINT centre{0, 0};
  object->GetXformCenter(&centre, nullptr);
  CPicBounds bounds;
  bounds.SetEmpty();
  object->GetRawBounds(&bounds);
  const SRECT& r = bounds.m_rect;
  // The sides are widened to double before subtracting, so extreme coordinates cannot overflow.
  // With xmin -200, xmax 600 and centre 0, the width is 800 and the fraction is 200 / 800 = 0.25.
  // The third component is not touched on this path.
  const double width = double(r.xmax) - double(r.xmin);
  const double height = double(r.ymax) - double(r.ymin);
  // A flat side has no fraction: 0 for that axis.
  data->transformPoint[0] = width != 0 ? (double(centre.x) - double(r.xmin)) / width : 0.0;
  data->transformPoint[1] = height != 0 ? (double(centre.y) - double(r.ymin)) / height : 0.0;
}

// ---------------------------------------------------------------------------
// Static placements

void MotionExporter::GetMatrix3DScript(const CString& vectorVar, const CString& arrayVar, CString& out,
                                       const Matrix3D& matrix) {
  // Replaces `out` instead of appending, so callers pass a scratch string. Each matrix starts with
  // a new Vector, so the values of one placement do not carry over into the next.
  out = FillTemplate(u"    @0 = new Vector.<Number>(16);\n", {vectorVar});
  for (int k = 0; k < 16; ++k)
    out += FillTemplate(u"    @0[@1] = @2;\n", {vectorVar, ScriptInt(k), ScriptReal(double(matrix.m[k]))});
  out += FillTemplate(u"    @0.push(new Matrix3D(@1));\n", {arrayVar, vectorVar});
}

// Walks the frames once and produces three things: script that fills an array with one placement
// per frame, per-frame properties appended to data->properties, and filter spans appended to
// data->filters. Because it adds to the record, a second call on the same record would add the
// properties and spans again.
void MotionExporter::GetStaticTransformScript(MotionData* data, const CString& motionVar, const CString& vectorVar,
                                              const CString& arrayVar, CString& out) {
  if (!data)
    return;
  // Frames from the map key up to but not including `end`; -1 marks a span that is still open.
  // `firstMap` and `count` select its filters as a run in filterMaps.
  struct Span {
    int end = -1;
    int firstMap = 0;
    int count = 0;
  };
  const int S = data->startFrame;
  const int N = data->frameCount;
  out += FillTemplate(u"    @0 = new Array();\n", {arrayVar});
  // Frames without a usable matrix still push an entry, since the array position is what ties a
  // matrix to its frame.
  const CString nullLine = FillTemplate(u"    @0.push(null);\n", {arrayVar});
  PropertyTypeToScriptMap general;
  std::vector<std::unique_ptr<PropertyTypeToScriptMap>> filterMaps;
  // Keyed by start frame, so the filter records come out in frame order.
  std::map<int, Span> spans;
  // Start of the latest span; it moves only when a frame with enabled filters is met.
  int s = S;
  for (int f = S; f < S + N; ++f) {
    StaticTransformData* frame = data->GetStaticTransformData(f, false);
    // A frame without placement data leaves the spans alone, so an open filter span continues
    // across it.
    if (!frame) {
      out += nullLine;
      continue;
    }
    if (frame->matrixKind == 4) {
      CString text;
      GetMatrix3DScript(vectorVar, arrayVar, text, frame->matrix3D);
      out += text;
    } else if (frame->matrixKind == 1) {
      const MATRIX& m = frame->matrix;
      out += FillTemplate(u"    @0.push(new Matrix(@1, @2, @3, @4, @5, @6));\n",
                          {arrayVar, FixedTerm(m.a), FixedTerm(m.b), FixedTerm(m.c), FixedTerm(m.d), Pixels(m.tx),
                           Pixels(m.ty)});
    } else {
      out += nullLine;
    }
    CString blend;
    GetBlendModeName(frame->blendMode, blend);
    general.AppendStringValue(u"blendMode", blend, nullptr, 0);
    general.AppendBooleanValue(u"cacheAsBitmap", frame->cacheAsBitmap, nullptr, 0);
    // An alpha of zero means no background and is written as the script literal null.
    general.AppendStringValue(u"opaqueBackground",
                              frame->opaqueBackground.rgb.alpha ? ColorText(frame->opaqueBackground) : CString(u"null"),
                              nullptr, 0);
    general.AppendBooleanValue(u"visible", frame->visible, nullptr, 0);
    // When colours are already combined, the effect is passed as a plain transform, so all eight
    // multipliers and offsets are written. Otherwise an effect is written according to its kind,
    // and the plain transform serves only when there is no effect.
    if (frame->colorEffect && data->colorsCombined)
      AddStaticTransformColorTransformScript(frame->colorEffect, nullptr, &general, f - S);
    else
      AddStaticTransformColorTransformScript(&frame->colorTransform, frame->colorEffect, &general, f - S);

    const std::vector<CGraphicEffect*> effects = EffectsOf(frame->filterList);
    const int i0 = static_cast<int>(filterMaps.size());
    int i = i0;
    for (CGraphicEffect* effect : effects) {
      // Disabled filters are not exported, so a frame that has only disabled ones counts as
      // unfiltered below.
      if (!effect->IsEnabled())
        continue;
      filterMaps.push_back(std::make_unique<PropertyTypeToScriptMap>());
      AddStaticTransformFilterScript(effect, filterMaps.back().get());
      ++i;
    }
    // An unfiltered frame ends the open span but starts none. With S = 0 and a filter on frame 3
    // only, frame 4 closes the span begun at 3, giving the range 3 to 4.
    if (effects.empty() || i == i0) {
      Span& open = spans[s];
      if (open.end < 0)
        open.end = f;
    } else {
      // Every frame with enabled filters starts its own span, even if the previous frame had the
      // same filters.
      Span& here = spans[f];
      here.firstMap = i0;
      here.count = i - i0;
      if (f != s) {
        Span& open = spans[s];
        // A span that an unfiltered frame has already closed keeps its earlier end; overwriting it
        // would stretch the filter over the gap.
        if (open.end < 0)
          open.end = f;
        s = f;
      }
    }
  }
  {
    // The last span runs to the end of the record if nothing closed it: with S = 5 and N = 10 it
    // ends at 15, which becomes index 10.
    Span& open = spans[s];
    if (open.end < 0)
      open.end = S + N;
  }
  if (data->kind == MotionData::kStatic2D)
    out += FillTemplate(u"    @0.addPropertyArray(\"@1\", @2);\n", {motionVar, CString(u"matrix"), arrayVar});
  else if (data->kind == MotionData::kStatic3D)
    out += FillTemplate(u"    @0.addPropertyArray(\"@1\", @2);\n", {motionVar, CString(u"matrix3D"), arrayVar});
  // Handed over through the record, not written here; GetMotionDataScript writes them once this
  // function returns.
  for (const auto& entry : general)
    data->properties.push_back(*entry.second);
  for (const auto& [frame, span] : spans) {
    FilterData record;
    // Indices in the script count from the start of the motion: with S = 5, frame 8 becomes 3.
    record.startIndex = frame - S;
    record.endIndex = span.end - S;
    for (int m = span.firstMap; m < span.firstMap + span.count; ++m) {
      const PropertyTypeToScriptMap& map = *filterMaps[static_cast<size_t>(m)];
      record.filterTypes.push_back(map.filterType);
      record.gradientCounts.push_back(map.gradientCount);
      for (const auto& entry : map) {
        PropertyData copy = *entry.second;
        // Converts a position in the shared filterMaps into a position within this span: map 7 in
        // a span whose first map is 6 is filter 1.
        copy.filterIndex = m - span.firstMap;
        record.properties.push_back(copy);
      }
    }
    data->filters.push_back(record);
  }
}

// The effect takes precedence: when one is given, `colorTransform` is ignored, even if the
// effect's kind is not handled and nothing is written.
void MotionExporter::AddStaticTransformColorTransformScript(const ColorTransform* colorTransform,
                                                            const ColorTransformExtended* colorEffect,
                                                            PropertyTypeToScriptMap* map, int index) {
  if (!map)
    return;
  // Multipliers are stored in 256ths, so 256 gives 1.0 and 128 gives 0.5. Offsets are written as
  // whole numbers without scaling.
  auto advanced = [&](const ColorTransform& c) {
    map->AppendDoubleValue(u"alphaMultiplier", c.aa * 0.00390625, u"1.0", index);
    map->AppendDoubleValue(u"redMultiplier", c.ra * 0.00390625, u"1.0", index);
    map->AppendDoubleValue(u"greenMultiplier", c.ga * 0.00390625, u"1.0", index);
    map->AppendDoubleValue(u"blueMultiplier", c.ba * 0.00390625, u"1.0", index);
    map->AppendIntValue(u"alphaOffset", c.ab, u"0", index);
    map->AppendIntValue(u"redOffset", c.rb, u"0", index);
    map->AppendIntValue(u"greenOffset", c.gb, u"0", index);
    map->AppendIntValue(u"blueOffset", c.bb, u"0", index);
  };
  if (colorEffect) {
    switch (colorEffect->m_kind) {
      case ColorTransformExtended::kBrightness:
        // Effect amounts are percentages, so 40 is written as 0.4; the tint and alpha cases scale
        // in the same way.
        map->AppendDoubleValue(u"brightness", colorEffect->m_percent / 100.0, u"0.0", index);
        break;
      case ColorTransformExtended::kTint:
        map->AppendDoubleValue(u"tintMultiplier", colorEffect->m_percent / 100.0, u"0.0", index);
        map->AppendColorValue(u"tintColor", &colorEffect->m_color, u"0x000000", index);
        break;
      case ColorTransformExtended::kAdvanced: advanced(*colorEffect); break;
      case ColorTransformExtended::kAlpha:
        map->AppendDoubleValue(u"alphaMultiplier", colorEffect->m_percent / 100.0, u"1.0", index);
        break;
      default: break;
    }
    return;
  }
  if (colorTransform)
    advanced(*colorTransform);
}

void MotionExporter::AddStaticTransformFilterScript(CGraphicEffect* effect, PropertyTypeToScriptMap* map) {
  if (!effect || !map)
    return;
  const int id = effect->GetEffectID();
  // Set before the class checks, so the filter keeps its place in the initFilters list even when
  // no properties can be read from it.
  map->filterType = id;
  auto* shadow = dynamic_cast<CDropShadowEffect*>(effect);
  // Alpha goes out as a property of its own, scaled from 0-255 to 0-1: 51 gives 0.2.
  auto colour = [&](const char16_t* alphaName, const char16_t* colorName, SRGB c) {
    map->AppendDoubleValue(alphaName, c.rgb.alpha / 255.0, nullptr, 0);
    map->AppendColorValue(colorName, &c, nullptr, 0);
  };
  // Reads through `shadow`, so it may run only when that cast succeeded. The drop shadow and glow
  // cases test it directly, while the bevel and gradient cases depend on their classes deriving
  // from CDropShadowEffect.
  auto common = [&](bool withAngle) {
    map->AppendFloatValue(u"blurX", shadow->GetBlurX(), nullptr, 0);
    map->AppendFloatValue(u"blurY", shadow->GetBlurY(), nullptr, 0);
    map->AppendDoubleValue(u"strength", shadow->GetStrength() / 100.0, nullptr, 0);
    if (withAngle) {
      // Radians to degrees. The divisor is pi rounded to single precision, so an angle held as a
      // float converts evenly: a single-precision quarter of pi gives 45 rather than a value
      // slightly off.
      map->AppendDoubleValue(u"angle", shadow->GetAngle() * 180.0 / 3.1415927410125732, nullptr, 0);
      map->AppendFloatValue(u"distance", shadow->GetDistance(), nullptr, 0);
    }
    map->AppendBooleanValue(u"knockout", shadow->GetKnockout(), nullptr, 0);
  };
  switch (id) {
    case kDropShadowEffectID:
      if (!shadow)
        break;
      common(true);
      map->AppendBooleanValue(u"inner", shadow->GetInner(), nullptr, 0);
      map->AppendBooleanValue(u"hideObject", shadow->GetHideObject(), nullptr, 0);
      map->AppendIntValue(u"quality", shadow->GetQuality(), nullptr, 0);
      colour(u"alpha", u"color", shadow->GetColor());
      break;
    case kBlurEffectID:
      if (!shadow)
        break;
      map->AppendFloatValue(u"blurX", shadow->GetBlurX(), nullptr, 0);
      map->AppendFloatValue(u"blurY", shadow->GetBlurY(), nullptr, 0);
      map->AppendIntValue(u"quality", shadow->GetQuality(), nullptr, 0);
      break;
    case kGlowEffectID:
      if (!shadow)
        break;
      // Glow has no direction, so angle and distance are left out.
      common(false);
      map->AppendBooleanValue(u"inner", shadow->GetInner(), nullptr, 0);
      map->AppendIntValue(u"quality", shadow->GetQuality(), nullptr, 0);
      colour(u"alpha", u"color", shadow->GetColor());
      break;
    case kBevelEffectID:
      if (auto* bevel = dynamic_cast<CBevelEffect*>(effect)) {
        common(true);
        map->AppendIntValue(u"quality", bevel->GetQuality(), nullptr, 0);
        map->AppendBitmapFilterTypeValue(u"type", bevel->GetTypeIndex(), nullptr, 0);
        colour(u"shadowAlpha", u"shadowColor", bevel->GetColor());
        colour(u"highlightAlpha", u"highlightColor", bevel->GetHighlightColor());
      }
      break;
    // Both gradient filters are read through one class; the id kept in filterType is what later
    // selects the right class name.
    case kGradientGlowEffectID:
    case kGradientBevelEffectID:
      if (auto* gradient = dynamic_cast<CGradientGlowEffect*>(effect)) {
        common(true);
        map->AppendIntValue(u"quality", gradient->GetQuality(), nullptr, 0);
        map->AppendBitmapFilterTypeValue(u"type", gradient->GetTypeIndex(), nullptr, 0);
        CString alphas, colors, ratios;
        // This count reaches the script through initFilters, so it has to match the entries in the
        // three strings filled by the same call.
        map->gradientCount = gradient->GetColorsAsStrings(alphas, colors, ratios);
        map->AppendStringValue(u"alphas", alphas, nullptr, 0);
        map->AppendStringValue(u"colors", colors, nullptr, 0);
        map->AppendStringValue(u"ratios", ratios, nullptr, 0);
      }
      break;
    case kAdjustColorEffectID:
      if (auto* adjust = dynamic_cast<CAdjustColorEffect*>(effect)) {
        map->AppendFloatValue(u"adjustColorBrightness", adjust->GetBrightness(), nullptr, 0);
        map->AppendFloatValue(u"adjustColorContrast", adjust->GetContrast(), nullptr, 0);
        map->AppendFloatValue(u"adjustColorSaturation", adjust->GetSaturation(), nullptr, 0);
        map->AppendFloatValue(u"adjustColorHue", adjust->GetHue(), nullptr, 0);
      }
      break;
    default: break;
  }
}

// The quotes are part of each name, so the text can go straight into the script's array. An id
// outside 0-7, or 5, which has no entry, leaves `out` unchanged.
void MotionExporter::GetFilterClassName(int filterId, CString& out) {
  static const char16_t* const kNames[] = {
      u"\"kesto.filters.DropShadowFilter\"", u"\"kesto.filters.BlurFilter\"",  u"\"kesto.filters.GlowFilter\"",
      u"\"kesto.filters.BevelFilter\"",      u"\"kesto.filters.GradientGlowFilter\"", nullptr,
      u"\"kesto.filters.ColorMatrixFilter\"", u"\"kesto.filters.GradientBevelFilter\""};
  if (filterId >= 0 && filterId <= 7 && kNames[filterId])
    out = CString(kNames[filterId]);
}

// Codes 1 to 14 index the table directly, and slot 0 is only a filler. For any other code `out`
// keeps what the caller put in it, so the caller should pass a fresh string.
void MotionExporter::GetBlendModeName(unsigned char blendCode, CString& out) {
  static const char16_t* const kNames[] = {
      nullptr,           u"\"normal\"", u"\"layer\"",      u"\"multiply\"", u"\"screen\"",
      u"\"lighten\"",    u"\"darken\"", u"\"difference\"", u"\"add\"",      u"\"subtract\"",
      u"\"invert\"",     u"\"alpha\"",  u"\"erase\"",      u"\"overlay\"",  u"\"hardlight\""};
  if (blendCode >= 1 && blendCode <= 14)
    out = CString(kNames[blendCode]);
}
