/*
 * Turns the placements of a timeline into ActionScript that replays their motion. ExportAllScripts
 * follows chains of placements from their heads, gathers tween spans and runs of untweened frames
 * in motionRecords, and has GetMotionScriptForAll write them out as text. Tween records come from
 * GetMotionDataForMotionObject; untweened frames get their transform from a 2D or a 3D walk over
 * the nested levels, and both walks share the colour and filter logic. scriptedTweenNames and
 * scriptCountByName carry over from chain to chain, so that a named tween is written once and
 * variable names stay distinct.
 */
#include "SWFExport/MotionExporter.h"

#include <cstring>

#include "ASCompiler/AuthASC.h"
#include "ObjectStore/BetweenInfo.h"
#include "ObjectStore/ColorEffect.h"
#include "ObjectStore/GraphicEffectInstance.h"
#include "ObjectStore/PicASObj.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/ThreeDInstance.h"
#include "SWFExport/FrameScriptMap.h"
#include "SWFExport/MBUILDER.h"
#include "SWFExport/MObject.h"
#include "Utility/CStringZ.h"
#include "Utility/TraceHost.h"

MotionExporterFactory MotionExporterFactory::s_singleton;

MotionExporter::~MotionExporter() = default;

namespace {

// Null for a placement whose source is missing or is not a CPicObj, so callers must test the
// result.
CPicObj* MotionDocumentObjectOf(MObject* placement) {
  if (!placement || !placement->source || !placement->source->IsPicObj())
    return nullptr;
  return placement->source->GetCPicObjPtr();
}

int MotionFrameIndexOf(MObject* placement) {
  return placement && placement->frame ? placement->frame->frameNumber : 0;
}

bool IsKind12(MObject* placement) {
  return placement && placement->character && placement->character->kind == MCharacter::kSharedScriptClip;
}

struct MotionProperty {
  const char16_t* id;
  const char16_t* name;
};

// Describes how one filter kind is exported. A colour entry maps one property id to two script
// names, alpha first and colour second, because one document colour becomes two value lists.
// `gradient` is null for kinds without a gradient.
struct FilterProperties {
  int kind;
  std::vector<MotionProperty> plain;
  std::vector<std::pair<const char16_t*, std::pair<const char16_t*, const char16_t*>>> colours;
  const char16_t* gradient;
};

// The table is built once, on the first call. A filter kind without a row, such as 5, still gets
// its entry in filterTypes but contributes no properties.
const std::vector<FilterProperties>& FilterTable() {
  static const std::vector<FilterProperties> table = {
      {0,
       {{u"DropShadow_BlurX", u"blurX"}, {u"DropShadow_BlurY", u"blurY"}, {u"DropShadow_Strength", u"strength"},
        {u"DropShadow_Angle", u"angle"}, {u"DropShadow_Distance", u"distance"}, {u"DropShadow_Knockout", u"knockout"},
        {u"DropShadow_InnerShadow", u"inner"}, {u"DropShadow_HideObject", u"hideObject"},
        {u"DropShadow_Quality", u"quality"}},
       {{u"DropShadow_Color", {u"alpha", u"color"}}},
       nullptr},
      {1, {{u"Blur_BlurX", u"blurX"}, {u"Blur_BlurY", u"blurY"}, {u"Blur_Quality", u"quality"}}, {}, nullptr},
      {2,
       {{u"Glow_BlurX", u"blurX"}, {u"Glow_BlurY", u"blurY"}, {u"Glow_Strength", u"strength"},
        {u"Glow_Knockout", u"knockout"}, {u"Glow_InnerGlow", u"inner"}, {u"Glow_Quality", u"quality"}},
       {{u"Glow_Color", {u"alpha", u"color"}}},
       nullptr},
      {3,
       {{u"Bevel_BlurX", u"blurX"}, {u"Bevel_BlurY", u"blurY"}, {u"Bevel_Strength", u"strength"},
        {u"Bevel_Angle", u"angle"}, {u"Bevel_Distance", u"distance"}, {u"Bevel_Knockout", u"knockout"},
        {u"Bevel_Type", u"type"}, {u"Bevel_Quality", u"quality"}},
       {{u"Bevel_ShadowColor", {u"shadowAlpha", u"shadowColor"}},
        {u"Bevel_HilightColor", {u"highlightAlpha", u"highlightColor"}}},
       nullptr},
      {4,
       {{u"GradientGlow_BlurX", u"blurX"}, {u"GradientGlow_BlurY", u"blurY"},
        {u"GradientGlow_Strength", u"strength"}, {u"GradientGlow_Angle", u"angle"},
        {u"GradientGlow_Distance", u"distance"}, {u"GradientGlow_Knockout", u"knockout"},
        {u"GradientGlow_Type", u"type"}, {u"GradientGlow_Quality", u"quality"}},
       {},
       u"GradientGlow_Gradient"},
      {6,
       {{u"AdjColor_Brightness", u"adjustColorBrightness"}, {u"AdjColor_Contrast", u"adjustColorContrast"},
        {u"AdjColor_Saturation", u"adjustColorSaturation"}, {u"AdjColor_Hue", u"adjustColorHue"}},
       {},
       nullptr},
      {7,
       {{u"GradientBevel_BlurX", u"blurX"}, {u"GradientBevel_BlurY", u"blurY"},
        {u"GradientBevel_Strength", u"strength"}, {u"GradientBevel_Angle", u"angle"},
        {u"GradientBevel_Distance", u"distance"}, {u"GradientBevel_Knockout", u"knockout"},
        {u"GradientBevel_Type", u"type"}, {u"GradientBevel_Quality", u"quality"}},
       {},
       u"GradientBevel_Gradient"},
  };
  return table;
}

// The in-between state a level shows at frame `f`, or null.
CBetweenInfo* InBetweenOf(CPicObj* object, int f) {
  CPicFrame* span = object ? object->GetFrameFromPicObj() : nullptr;
  if (!span)
    return nullptr;
  // Frames between the keys have a computed state only in a classic tween or a motion object; in
  // other spans the object's own state holds for the whole span.
  if (span->GetSpanType() != CPicFrame::kClassicTween && !span->IsMotionObject(true))
    return nullptr;
  // The first frame of the span shows the object itself, so it has no in-between state. For a span
  // that starts at 10 and lasts 5 frames, frames 11 to 14 give one, while 10 and 15 give null.
  const int d = f - span->FrameNum();
  if (d > 0 && d < span->GetDuration())
    return span->GetBetweenInfo(static_cast<unsigned>(d), 0);
  return nullptr;
}

bool HasColour(const GraphicEffectInstance* effects) {
  return effects && effects->GetColorEffect().m_kind != ColorTransformExtended::kNone;
}

bool HasFilters(const GraphicEffectInstance* effects) {
  return effects && effects->GetFilters() && effects->GetFilters()->GetCount() > 0;
}

// The levels of a nested object, innermost first, each with the frame it
// shows.
std::vector<std::pair<CPicObj*, int>> LevelsOf(CPicObj* object, ScriptExportData* exportData, int frame) {
  // The nesting list runs from the outermost object inwards, and each entry pairs an object with
  // the frame shown inside it. An object's own frame therefore stands in the entry before it. With
  // two entries, the object uses entry 1's frame, entry 1's object uses entry 0's frame, and entry
  // 0's object uses `frame`.
  std::vector<std::pair<CPicObj*, int>> levels;
  const auto* nesting = exportData && exportData->m_nesting ? exportData->m_nesting.get() : nullptr;
  const size_t c = nesting ? nesting->size() : 0;
  levels.emplace_back(object, c ? (*nesting)[c - 1].second : frame);
  for (size_t j = c; j-- > 0;)
    levels.emplace_back((*nesting)[j].first, j >= 1 ? (*nesting)[j - 1].second : frame);
  return levels;
}

// Colour of one level, shared by the 2D and 3D walks.
void CombineLevelColour(size_t level, CPicObj* o, CBetweenInfo* between, StaticTransformData* frameData,
                        bool& colorsCombined, ColorTransform& accumulated) {
  // Moves a colour effect held by pointer into the accumulated transform and clears the pointer,
  // so that it is not counted twice. From then on colours are merged by value.
  auto foldHeld = [&]() {
    colorsCombined = true;
    if (frameData->colorEffect) {
      accumulated.Concat(*frameData->colorEffect);
      frameData->colorEffect = nullptr;
    }
  };
  if (between) {
    // Filters are taken from the innermost level only; those of the enclosing levels are not
    // collected.
    if (level == 0)
      frameData->filterList = between->GetFilters();
    if (!colorsCombined)
      foldHeld();
    // The walk goes from the inside out, so the product must start with this level's transform and
    // then take in what the inner levels gathered. The copy keeps the in-between state itself
    // unchanged.
    ColorTransform copy = between->m_colorTransform;
    copy.Concat(accumulated);
    accumulated = copy;
    return;
  }
  const GraphicEffectInstance* effects = o->GetGraphicEffect();
  if (!effects)
    return;
  if (level == 0) {
    if (HasFilters(effects))
      frameData->filterList = effects->GetFilters();
  } else if (HasColour(effects) && !colorsCombined) {
    // A coloured outer level cannot be expressed by the one held pointer, so merging starts here,
    // even if the inner levels had no colour.
    foldHeld();
  }
  if (!HasColour(effects))
    return;
  // colorsCombined belongs to the whole record and is not reset per frame. Once one frame has
  // needed merging, later frames of the record merge even a single effect.
  if (colorsCombined) {
    ColorTransform merged;
    merged.Clear();
    merged.Concat(effects->GetColorEffect());
    merged.Concat(accumulated);
    accumulated = merged;
  } else {
    // Reached only for the innermost level, as a coloured outer level has already switched to
    // merging. The effect is referenced, not copied, so it must outlive the frame data.
    frameData->colorEffect = &effects->GetColorEffect();
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Motion records of tweens

MotionData* MotionExporter::GetMotionDataForMotionObject(CPicFrame* span, int startFrame) {
  // Builds the record of a whole span at once, since the span supplies the value list of a
  // property for all its frames. Returns null for a null span; otherwise the caller owns the
  // result. The unique_ptr holds the record until the release at the end.
  if (!span)
    return nullptr;
  auto data = std::make_unique<MotionData>();
  data->kind = span->Has3DMotionProperties() ? MotionData::kTween3D : MotionData::kTween2D;
  data->startFrame = startFrame;
  data->frameCount = static_cast<int>(span->GetTotalMotionObjectFrames());
  if (const char16_t* name = span->HasTweenInstanceName() ? span->GetTweenInstanceName() : nullptr)
    data->tweenInstanceName = CString(name);
  if (CPicObj* target = span->GetKeyObject()) {
    // A 3D record keeps the identity matrix that its constructor set.
    if (data->kind == MotionData::kTween2D)
      target->GetMatrix(&data->initialMatrix);
    AddTransformPointToData(target, data.get());
    GetSceneName(data->sceneName, target, nullptr);
  }
  const bool threeD = data->kind == MotionData::kTween3D;
  const MotionProperty common[] = {{u"Motion_X", u"x"},   {u"Motion_Y", u"y"},     {u"Scale_X", u"scaleX"},
                                   {u"Scale_Y", u"scaleY"}, {u"Skew_X", u"skewX"}, {u"Skew_Y", u"skewY"}};
  for (const MotionProperty& p : common)
    data->AddProperty(span, CString(p.id), CString(p.name), -1, nullptr);
  if (threeD) {
    const MotionProperty rows[] = {{u"Motion_Z", u"z"},
                                   {u"Rotation_X", u"rotationX"},
                                   {u"Rotation_Y", u"rotationY"},
                                   {u"Rotation_Z", u"rotationZ"}};
    for (const MotionProperty& p : rows)
      data->AddProperty(span, CString(p.id), CString(p.name), -1, nullptr);
  } else {
    // The same rotation property is exported under another script name in 2D, where it is the only
    // rotation.
    data->AddProperty(span, CString(u"Rotation_Z"), CString(u"rotationConcat"), -1, nullptr);
  }
  const unsigned char blend = span->MotionGetBlendMode();
  // 255 stands for no blend mode, in which case the property is left out altogether.
  if (blend != 255) {
    CString name;
    GetBlendModeName(blend, name);
    data->AddProperty(u"blendMode", name, -1, nullptr);
  }
  data->AddProperty(u"cacheAsBitmap", CString(span->MotionGetCacheAsBitmap() ? u"true" : u"false"), -1, nullptr);
  // The unsigned compare lets through version 11 and up, and also 0, the value used when there is
  // no context: 10 gives 9 and fails, 11 gives 10 and passes, and 0 wraps to a huge number and
  // passes.
  if (static_cast<unsigned>(playerVersion - 1) >= 10u) {
    const auto background = static_cast<uint32_t>(span->MotionGetCacheAsBitmapOpaqueBackground());
    CString text(u"null");
    // The test is for a nonzero alpha byte. 0xFF336699 is written as 0x336699, while 0x00336699
    // stays null.
    if (background >= 0x1000000u)
      text.Format(u"0x%06X", background & 0xFFFFFFu);
    data->AddProperty(u"opaqueBackground", text, -1, nullptr);
    data->AddProperty(u"visible", CString(span->MotionGetVisible() ? u"true" : u"false"), -1, nullptr);
  }
  // The colour mode decides which properties exist at all; modes outside 1 to 4 add none.
  switch (span->MotionGetColorTransformMode()) {
    case 1: data->AddProperty(span, CString(u"Brightness_Amount"), CString(u"brightness"), -1, nullptr); break;
    case 2:
      data->AddProperty(span, CString(u"Tint_Color"), CString(u"tintColor"), -1, nullptr);
      data->AddProperty(span, CString(u"Tint_Amount"), CString(u"tintMultiplier"), -1, nullptr);
      break;
    case 3: data->AddProperty(span, CString(u"Alpha_Amount"), CString(u"alphaMultiplier"), -1, nullptr); break;
    case 4: {
      const MotionProperty rows[] = {{u"AdvClr_R_Pct", u"redMultiplier"},   {u"AdvClr_R_Offset", u"redOffset"},
                                     {u"AdvClr_G_Pct", u"greenMultiplier"}, {u"AdvClr_G_Offset", u"greenOffset"},
                                     {u"AdvClr_B_Pct", u"blueMultiplier"},  {u"AdvClr_B_Offset", u"blueOffset"},
                                     {u"AdvClr_A_Pct", u"alphaMultiplier"}, {u"AdvClr_A_Offset", u"alphaOffset"}};
      for (const MotionProperty& p : rows)
        data->AddProperty(span, CString(p.id), CString(p.name), -1, nullptr);
      break;
    }
    default: break;
  }
  const int n = span->MotionGetNumberOfFilters();
  if (n >= 1) {
    data->filters.emplace_back();
    FilterData& filters = data->filters.back();
    for (int i = 0; i < n; ++i) {
      // filterTypes and gradientCounts must keep one entry per filter, in filter order. The count
      // is therefore pushed as 0 first and overwritten only if the filter has a gradient.
      const int kind = span->MotionGetFilterType(i);
      filters.filterTypes.push_back(kind);
      filters.gradientCounts.push_back(0);
      for (const FilterProperties& row : FilterTable()) {
        if (row.kind != kind)
          continue;
        // The properties of all filters share one vector; the index i stored in each record tells
        // which filter it belongs to.
        for (const MotionProperty& p : row.plain)
          data->AddProperty(span, CString(p.id), CString(p.name), i, &filters.properties);
        for (const auto& [id, names] : row.colours) {
          CString alphas, colours;
          span->MotionGetFilterColorValues(i, CString(id), alphas, colours);
          data->AddProperty(names.first, alphas, i, &filters.properties);
          data->AddProperty(names.second, colours, i, &filters.properties);
        }
        if (row.gradient) {
          CString alphas, colours, ratios;
          int count = 0;
          span->MotionGetFilterGradientValues(i, CString(row.gradient), alphas, colours, ratios, count);
          data->AddProperty(u"alphas", alphas, i, &filters.properties);
          data->AddProperty(u"colors", colours, i, &filters.properties);
          data->AddProperty(u"ratios", ratios, i, &filters.properties);
          filters.gradientCounts.back() = count;
        }
      }
    }
  }
  return data.release();
}

void MotionExporter::Get2DStaticTransformDataForNestedGraphics(MATRIX* matrix, StaticTransformData* frameData,
                                                               bool& colorsCombined, CPicObj* object,
                                                               ScriptExportData* exportData, int frame) {
  if (!matrix || !frameData || !object)
    return;
  // Both results are reset before the walk, because the levels are folded into them one by one. A
  // null argument returns earlier and leaves the outputs as they were.
  MatrixIdentity(matrix);
  frameData->colorTransform.Clear();
  ColorTransform accumulated = frameData->colorTransform;
  const auto levels = LevelsOf(object, exportData, frame);
  for (size_t level = 0; level < levels.size(); ++level) {
    CPicObj* o = levels[level].first;
    if (!o)
      continue;
    CBetweenInfo* between = InBetweenOf(o, levels[level].second);
    MATRIX own;
    o->GetMatrix(&own);
    // In an in-between frame the tween's matrix is combined with the object's own before the level
    // joins the total, so each level counts once with its complete placement.
    if (between)
      MatrixConcat(&own, &between->m_matrix, &own);
    CombineLevelColour(level, o, between, frameData, colorsCombined, accumulated);
    MatrixConcat(matrix, &own, matrix);
  }
  // The colour is gathered in a local and stored only after the last level; until then frameData
  // holds the cleared transform.
  frameData->colorTransform = accumulated;
}

void MotionExporter::Get3DStaticTransformDataForNestedGraphics(Matrix3D* matrix, StaticTransformData* frameData,
                                                               bool& colorsCombined, CPicObj* object,
                                                               ScriptExportData* exportData, int frame) {
  if (!matrix || !frameData || !object)
    return;
  GraphicEffectInstance* effects = object->GetGraphicEffect();
  // An object exported as a bitmap starts from a default matrix instead of its adjusted 3D one.
  if (effects && effects->GetExportAsBitmap())
    *matrix = Matrix3D();
  else
    object->GetAdjustedMatrix3D(matrix, true);
  frameData->colorTransform.Clear();
  ColorTransform accumulated = frameData->colorTransform;
  const auto levels = LevelsOf(object, exportData, frame);
  for (size_t level = 0; level < levels.size(); ++level) {
    CPicObj* o = levels[level].first;
    if (!o)
      continue;
    CBetweenInfo* between = InBetweenOf(o, levels[level].second);
    CombineLevelColour(level, o, between, frameData, colorsCombined, accumulated);
    // The innermost level is already in the matrix from the start value above, so it must not be
    // multiplied in again. An in-between state replaces that start value outright.
    if (level == 0) {
      if (between)
        *matrix = between->m_matrix3D;
      continue;
    }
    MATRIX own;
    o->GetMatrix(&own);
    if (between)
      MatrixConcat(&own, &between->m_matrix, &own);
    // Enclosing levels contribute their 2D matrix, widened to 3D so that it can be multiplied with
    // the inner one.
    const Matrix3D widened(own);
    Matrix3D::mulInPlace(*matrix, *matrix, widened);
  }
  frameData->colorTransform = accumulated;
  // Translation is turned from twips into pixels, 20 to 1, so 400 becomes 20. This has to wait
  // until all levels are multiplied in, since their matrices are in twips.
  matrix->m[12] /= 20.0f;
  matrix->m[13] /= 20.0f;
  matrix->m[14] /= 20.0f;
}

// ---------------------------------------------------------------------------
// The export pass

void MotionExporter::ExportAllScripts(CMovieContext* context) {
  FrameScriptMap* map = m_frameScriptMap;
  if (!map)
    return;
  // A button differs from other symbols throughout this pass: each placement is exported on its
  // own as one state, whereas elsewhere the whole chain becomes one script.
  const bool button = map->m_symbolType == kSymbolTypeButton;
  CString script;
  bool warn3D = false;
  bool warnScriptBacked = false;
  playerVersion = context ? context->swfVersion : 0;

  for (size_t r = 0; r < m_exportData.size(); ++r) {
    ScriptExportData* R = m_exportData[r].get();
    if (!R->m_object)
      continue;
    // Has to be read before the loop below sets the flag on this very entry.
    const bool wasProcessed = (R->m_flags & ScriptExportData::kProcessed) != 0;
    if (!button && wasProcessed)
      continue;
    MObject* head = R->m_object;
    while (head->prevInTime)
      head = head->prevInTime;
    bool flagged = false;
    // Marks the data of the whole chain, so that a non-button chain is handled once however many
    // entries it has. One placement with the export flag is enough to export the chain.
    for (MObject* p = head; p; p = p->nextInTime) {
      if (ScriptExportData* d = FindData(p)) {
        d->m_flags |= ScriptExportData::kProcessed;
        flagged = flagged || (d->m_flags & kScriptExportDataFlagExport);
      }
    }
    if (!flagged)
      continue;
    MObject* P0 = button ? R->m_object : head;
    // On the first visit to a button's chain, its placements are numbered from the head's frame
    // onwards. Placements without data use up a number too, so the numbers follow the position in
    // the chain. Later visits reuse the stored numbers.
    if (button && !wasProcessed) {
      int number = MotionFrameIndexOf(head);
      for (MObject* p = head; p; p = p->nextInTime, ++number) {
        if (ScriptExportData* d = FindData(p))
          d->m_sceneFrameOffset = number;
      }
    }
    motionRecords.clear();
    const int base = MotionFrameIndexOf(P0);
    // `covered` counts the frames from base that are dealt with, and `kinds` collects the kind
    // bits of the records as a mask, for example 1 | 8 = 9 for a static 2D run and a 3D tween.
    int covered = 0;
    int kinds = 0;
    bool scriptBacked = false;
    bool named = false;
    // Points at the open run of untweened frames inside motionRecords. It stays valid when that
    // vector grows, as the records are held through unique_ptr.
    MotionData* untweened = nullptr;
    MATRIX last2D{};
    Matrix3D last3D;
    for (MObject* P = P0; P; P = P->nextInTime) {
      ScriptExportData* D = FindData(P);
      if (button && !D)
        continue;
      CPicObj* O = MotionDocumentObjectOf(P);
      const int f = button ? D->m_sceneFrameOffset : MotionFrameIndexOf(P);
      // A tween record covers its whole span in one go, so the placements of its remaining frames
      // are passed over. With base 5 and a span of 10 frames, the next placement looked at is at
      // frame 15.
      if (f < base + covered)
        continue;
      bool untweenedPath = true;
      if (O && O->BelongsToMotionObject()) {
        CPicFrame* S = O->GetFrameFromPicObj();
        MotionData* M = nullptr;
        // Nested and button tweens are scripted separately under their tween instance name. Their
        // placement still goes on to the untweened path below, so that the instance also gets its
        // static state.
        const bool byName = (D && D->m_nesting) || button;
        if (byName) {
          if (S && S->HasTweenInstanceName()) {
            const CString N(S->GetTweenInstanceName());
            if (!scriptedTweenNames.count(N)) {
              M = GetMotionDataForMotionObject(S, -1);
              if (M) {
                M->scriptedByName = true;
                // False means recorded but not yet written. The entry keeps a second placement of
                // the same span from making another record, and the last step for this chain turns
                // it to true.
                scriptedTweenNames[N] = false;
              }
            }
          }
        } else {
          M = GetMotionDataForMotionObject(S, base + covered);
        }
        if (M) {
          if (IsKind12(P))
            scriptBacked = true;
          kinds |= M->kind;
          if (!M->tweenInstanceName.IsEmpty())
            named = true;
          motionRecords.emplace_back(M);
          if (!byName) {
            covered += M->frameCount;
            // Closes the open run, so that untweened frames after the tween start a record with
            // their own start frame.
            untweened = nullptr;
            untweenedPath = false;
          }
        } else if (!byName) {
          // Without a record for the span, the placement is skipped and adds nothing to `covered`.
          untweenedPath = false;
        }
      }
      if (!untweenedPath) {
        if (button)
          break;
        continue;
      }
      ThreeDInstance* threeD = O ? O->GetThreeDInstance() : nullptr;
      if (!threeD && !IsKind12(P)) {
        // A placement that needs no motion record still counts as a covered frame, which keeps the
        // start of a later tween, base + covered, in step.
        ++covered;
        if (button)
          break;
        continue;
      }
      if (IsKind12(P))
        scriptBacked = true;
      const int k = O && O->HasMatrix3D() ? MotionData::kStatic3D : MotionData::kStatic2D;
      bool firstOfRecord = false;
      // A record holds frames of one kind, so a change between 2D and 3D opens a new one.
      if (!untweened || untweened->kind != k) {
        auto record = std::make_unique<MotionData>();
        record->kind = k;
        record->startFrame = f;
        // An object without neighbours keeps zIndex at -1.
        if (button && D && (D->m_object->prev || D->m_object->next))
          record->zIndex = GetDisplayObjectZIndex(D->m_object);
        GetSceneName(record->sceneName, O, D);
        kinds |= k;
        untweened = record.get();
        motionRecords.push_back(std::move(record));
        firstOfRecord = true;
      }
      StaticTransformData* frameData = untweened->GetStaticTransformData(f, true);
      if (O) {
        if (k == MotionData::kStatic3D) {
          Matrix3D m;
          Get3DStaticTransformDataForNestedGraphics(&m, frameData, untweened->colorsCombined, O, D, f);
          // A matrix is stored only when it differs from the last one stored; otherwise matrixKind
          // stays 0. Of three frames with equal matrices, the first gets kind 4 and the other two
          // 0. The first frame of a record is stored regardless, as its record has nothing earlier
          // to refer to.
          if (firstOfRecord || std::memcmp(m.m, last3D.m, sizeof m.m) != 0) {
            frameData->matrix3D = m;
            frameData->matrixKind = 4;
            last3D = m;
          }
        } else {
          MATRIX m;
          Get2DStaticTransformDataForNestedGraphics(&m, frameData, untweened->colorsCombined, O, D, f);
          if (firstOfRecord || !MatrixEqual(&m, &last2D)) {
            frameData->matrix = m;
            frameData->matrixKind = 1;
            last2D = m;
          }
        }
      }
      frameData->blendMode = static_cast<uint8_t>(P->blendMode & 0xFF);
      frameData->cacheAsBitmap = P->cacheAsBitmap;
      frameData->opaqueBackground = P->cacheBackground;
      frameData->visible = P->visible;
      ++untweened->frameCount;
      ++covered;
      if (button)
        break;
    }

    // 0xC covers the two 3D kinds, 4 and 8. A chain with 2D records alone gets no script here
    // unless it is script backed; its named tweens are still handled further down.
    if ((kinds & 0xC) || scriptBacked) {
      bool temporary = false;
      CString name = context ? context->SetTemporaryInstanceName(head, temporary, false)
                             : (head->givenName ? *head->givenName : CString());
      // A name the variables cannot carry is replaced by a temporary one.
      if (!temporary && !AuthASC::IsValidIdentifier(name) && context) {
        CStringZ warning;
        warning.ReplaceInString("$$$/IDS_WARN_MOTION_NAME=WARNING: The instance name \"@0\" is not a valid "
                                "identifier; the instance is renamed for its motion during export.",
                                name);
        kestoprocore::trace::TraceHost::Get().AppendLine(warning.Str(), true);
        head->givenName = nullptr;
        name = context->SetTemporaryInstanceName(head, temporary, false);
      }
      if (!temporary && !button) {
        // The range includes both ends, hence the -1: base 4, 10 covered frames and offset 0 give
        // 4 to 13. Buttons skip this test.
        const int first = base + R->m_sceneFrameOffset;
        const int lastFrame = base + covered + R->m_sceneFrameOffset - 1;
        if (map->HandleDuplicateInstanceName(context, name, first, lastFrame, head)) {
          temporary = true;
          if (kinds & 0xC)
            warn3D = true;
          if (scriptBacked)
            warnScriptBacked = true;
        }
      }
      // Only temporary names are registered with the map.
      if (temporary)
        map->AddInstanceName(name, head, true, nullptr);
      // A script-backed instance needs two names, one for the target and one for the wrapper
      // around it. The second name is requested with true as the last argument and registered as a
      // MovieClip if it is temporary.
      if (scriptBacked && context) {
        bool secondTemporary = false;
        const CString second = context->SetTemporaryInstanceName(head, secondTemporary, true);
        if (secondTemporary)
          map->AddInstanceName(second, head, true, u"kesto.display.MovieClip");
        // The target is made under the object's own runtime class, inside
        // its wrapper.
        CPicObj* object = MotionDocumentObjectOf(head);
        if (object && object->IsPicASObj()) {
          const CString runtimeClass = static_cast<CPicASObj*>(object)->GetRuntimeClassname();
          GetMotionScriptForAll(script, name, kinds, &second, &runtimeClass);
        } else {
          GetMotionScriptForAll(script, name, kinds, nullptr, nullptr);
        }
      } else {
        GetMotionScriptForAll(script, name, kinds, nullptr, nullptr);
      }
    }
    if (named) {
      for (const auto& record : motionRecords) {
        if (record->tweenInstanceName.IsEmpty())
          continue;
        // The reference creates a false entry for tweens recorded without byName, so both sorts
        // pass through the same check. An invalid name is marked done as well, which limits its
        // warning to one.
        bool& done = scriptedTweenNames[record->tweenInstanceName];
        if (done)
          continue;
        if (!AuthASC::IsValidIdentifier(record->tweenInstanceName)) {
          CStringZ warning;
          warning.ReplaceInString("$$$/IDS_WARN_TWEEN_NAME=WARNING: The tween instance name \"@0\" is not a valid "
                                  "identifier; its motion is not exported.",
                                  record->tweenInstanceName);
          kestoprocore::trace::TraceHost::Get().AppendLine(warning.Str(), true);
          done = true;
          continue;
        }
        GetMotionScriptForInstance(script, CString(), record.get(), true);
        done = true;
      }
    }
  }
  if ((warn3D || warnScriptBacked) && context) {
    // unsupportedFeature is raised only while the warnings are shown and then gets its former
    // value back.
    const bool held = context->unsupportedFeature;
    context->unsupportedFeature = true;
    if (warn3D)
      context->ShowWarning(53, nullptr);
    if (warnScriptBacked)
      context->ShowWarning(54, nullptr);
    context->unsupportedFeature = held;
  }
  // Added once, after all chains, to the script they share. An empty script is not handed to the
  // map.
  AddPerspectiveProjection(script);
  if (!script.IsEmpty())
    map->AddConstructorScript(PlayerNamesInText(script), false);
}

void MotionExporter::GetMotionScriptForAll(CString& script, const CString& instanceName, int kinds,
                                           const CString* wrapperName, const CString* runtimeClassName) {
  // Picks the row of the import and factory class arrays: 0 for 2D only, 1 for 3D only, 2 for
  // both. Kinds 2 gives 0, 12 gives 1, and 9 gives 2.
  const int d = ((kinds & 0xC) && (kinds & 3)) ? 2 : !(kinds & 3) ? 1 : 0;
  script += motionScriptImportsArray[d];
  script += u"import ks.motion.motion_internal;\n";
  if (kinds & MotionData::kStatic3D)
    script += u"import kesto.geom.Matrix3D;\n";
  if (kinds & (MotionData::kStatic2D | MotionData::kTween2D))
    script += u"import kesto.geom.Matrix;\n";
  // The counter keeps variables apart when a name is scripted more than once. The first script for
  // "clip" uses __motion_clipaf1, the second __motion_clipaf2.
  int& count = scriptCountByName[instanceName];
  ++count;
  const CString X = instanceName + CString(u"af") + ScriptInt(count);
  const CString M = CString(u"__motion_") + X;
  const CString F = CString(u"__animFactory_") + X;
  const CString A = CString(u"__animArray_") + X;
  const CString factoryClass(animFactoryClassArray[d]);
  script += FillTemplate(u"var @0:@1;\nvar @2:Array;\n", {F, factoryClass, A});
  // These names stay empty when there are no static records, and the matching variables are then
  // not declared.
  CString V, W;
  if (kinds & MotionData::kStatic3D) {
    V = FillTemplate(u"__@0_mat3DVec__", {M});
    script += FillTemplate(u"var @0:Vector.<Number>;\n", {V});
  }
  if (kinds & (MotionData::kStatic2D | MotionData::kStatic3D)) {
    W = FillTemplate(u"__@0_matArray__", {M});
    script += FillTemplate(u"var @0:Array;\n", {W});
  }
  script += FillTemplate(declareMotionBaseFormat, {M, F});
  script += FillTemplate(u"    @0 = new Array();\n", {A});
  // All records are written to the same motion variable, so each one must be pushed to the array
  // before the script of the next one follows.
  const CString push = FillTemplate(u"    @0.push(@1);\n", {A, M});
  for (const auto& record : motionRecords) {
    // These get a script of their own under the tween's name and must not appear in the instance's
    // array.
    if (record->scriptedByName)
      continue;
    GetMotionDataScript(record.get(), M, V, W, true, true, d, script);
    script += push;
  }
  script += FillTemplate(u"    @0 = new @1(null, @2);\n", {F, factoryClass, A});
  // A button passes the start frame and depth of its first record. Other symbols keep 0 and -1,
  // and set the scene name if that record has one.
  int start = 0;
  int depth = -1;
  if (!motionRecords.empty()) {
    const MotionData& R0 = *motionRecords.front();
    if (m_frameScriptMap && m_frameScriptMap->m_symbolType == kSymbolTypeButton) {
      start = R0.startFrame;
      depth = R0.zIndex;
    } else if (!R0.sceneName.IsEmpty()) {
      script += FillTemplate(u"    @0.sceneName = \"@1\";\n", {F, R0.sceneName});
    }
  }
  // The long form needs both names. It imports the runtime class first, because the addTargetInfo
  // call passes that class as its last argument.
  if (wrapperName && runtimeClassName)
    script += FillTemplate(u"    import @0;\n    @1.addTargetInfo(this, \"@2\", 0, true, @3, true, null, @4, \"@5\", "
                           u"@6);\n",
                           {*runtimeClassName, F, instanceName, ScriptInt(start), ScriptInt(depth), *wrapperName,
                            *runtimeClassName});
  else
    script += FillTemplate(u"    @0.addTargetInfo(this, \"@1\", 0, true, @2, true, null, @3);\n",
                           {F, instanceName, ScriptInt(start), ScriptInt(depth)});
  // Closes the block that holds the indented statements above.
  script += u"}\n";
}
