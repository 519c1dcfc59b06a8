// The movie builder's drawing interface: transforms, placements, masks,
// layer ids, the graphic symbol stack, script exporters, the per-object
// warnings and the ActionScript type of a placement.
#include "SWFExport/MBUILDER.h"
#include "ASCompiler/PlayerClasses.h"
#include "SWFExport/MovieBuild_p.h"

#include <cstdint>

#include "Geometry/GraphicEffectList.h"
#include "Geometry/ShapeFeatures.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/GraphicEffectInstance.h"
#include "SWFExport/GraphicEffectSwf.h"
#include "ASCompiler/AuthASC.h"
#include "SWFExport/MovieObjects.h"
#include "SWFExport/TimelineManager.h"
#include "SWFExport/FrameScriptMap.h"
#include "SWFExport/ScriptExporter.h"
#include "Library/LinkageProps.h"
#include "ksadocmodel/src/Visitor.h"

namespace {

using moviebuild::KeyframeStartingAt;
using moviebuild::StageObject;

// Classes of the model that are not built yet arrive as pointers of their
// own type; their first base is CPicObj at the same address (the layout rule
// of the model's class table).
template <class T>
CPicObj* AsPicObj(T* object) {
  // Only the pointer's type changes and no address is adjusted, so this holds only for classes
  // whose CPicObj base sits at offset zero.
  return reinterpret_cast<CPicObj*>(object);
}

}  // namespace

// The matrix starts as the identity, so the first Concat starts from a neutral transform.
CMovieBuilder::CMovieBuilder() : baseClassName(playerclasses::Runtime(u"display.MovieClip")) {
  MatrixIdentity(&matrix);
  cxform.Clear();
}

CMovieBuilder::~CMovieBuilder() = default;

int CMovieBuilder::ContextVersion() const { return context ? context->swfVersion : 0; }

int CMovieBuilder::ContextActionScriptVersion() const { return context ? context->actionScriptVersion : 0; }

// Both versions must qualify: a version 9 movie with ActionScript 2 is not AS3, nor is a builder
// without a context.
bool CMovieBuilder::IsAS3() const { return context && context->swfVersion >= 9 && context->actionScriptVersion >= 3; }

// Switches to a new id and returns the old one, which the caller hands to RestoreLayerID when the
// layer is done. Nested layers so get back the id of the layer around them.
int CMovieBuilder::CreateNewLayerID(CPicLayer* layer) {
  const uint32_t previous = layerId;
  const uint64_t address = reinterpret_cast<uintptr_t>(layer);
  // Mixes the layer's address with the previous id, so the same layer reached through different
  // parents normally gets different ids. From previous id 3 and address 4096 it makes 2048 + 0 + 7
  // = 2055. The arithmetic is unsigned, so large values wrap around.
  layerId = static_cast<uint32_t>(address) / 2 + static_cast<uint32_t>(address >> 33) + previous * 7 / 3;
  return static_cast<int>(previous);
}

void CMovieBuilder::Concat(const MATRIX* m) {
  if (m)
    MatrixConcat(m, &matrix, &matrix);
}

void CMovieBuilder::Concat(const ColorTransform* c) {
  if (c)
    cxform.Concat(*c);
}

// Turns one drawn object into a placement: finds or makes its character, applies the mask rules,
// copies the current transform and effects, then links the placement into the frame. An object
// turned away by a check leaves no placement, though its character may already exist.
void CMovieBuilder::DrawObject(CKestoObject* object, int ratio, const CString* name) {
  if (!object || !context)
    return;
  // Drawn before the ActionScript 3 class export frame?
  bool beforeClassFrame = false;
  if (IsAS3() && context->as3ClassExportFrame > 0) {
    if (!isChildBuilder) {
      const int start = frameScriptMap ? frameScriptMap->m_sceneFirstFrame : 0;
      // Frame numbers within the scene are shifted to movie frames before the test: scene start 10
      // and frame 2 give 12, which lies before a class frame of 15. A child builder has no such
      // position and takes the answer from its own character.
      const int frame = start + (currentFrame ? currentFrame->frameNumber : 0);
      beforeClassFrame = frame < context->as3ClassExportFrame;
    } else {
      beforeClassFrame = character && character->beforeClassFrame;
    }
  }
  MCharacter* c = context->FindCharacter(object, true, false, beforeClassFrame);
  if (!c)
    return;

  // Masks: the first object drawn while a mask is defined is the mask; masks
  // past the clip stack are ignored, and players before version 3 have none.
  const bool levelInStack = clipTop >= 0 && clipTop < kClipStackSize;
  if (clipState == 1 && (!levelInStack || clipStack[clipTop]))
    return;
  if ((clipState == 1 || clipState == 2) && context->swfVersion < 3)
    return;
  // A hidden object needs no frame, but any other is appended to currentFrame below.
  if (!drawingHidden && !currentFrame)
    return;

  MObject* p = context->objectPool.New();
  if (!p)
    return;
  p->frame = currentFrame;
  p->prev = drawingHidden || !currentFrame ? nullptr : currentFrame->lastObject;
  p->source = object;
  // emplace keeps an existing entry, so the map holds the first placement of an object however
  // often it is drawn.
  firstObjectOf.emplace(object, p);
  p->matrix = matrix;
  p->cxform = cxform;
  p->blendMode = 1;
  p->visible = true;

  CPicObj* stage = StageObject(object);
  // Effects are read only for version 8 and later and never for a flat character; otherwise the
  // defaults set above stay.
  if (!c->flat && stage && context->swfVersion > 7) {
    if (const GraphicEffectInstance* effects = stage->GetGraphicEffect()) {
      if (effects->Supports(GraphicEffectInstance::kSupportsCacheAsBitmap))
        p->cacheAsBitmap = effects->GetCacheAsBitmap();
      if (effects->Supports(GraphicEffectInstance::kSupportsBlendMode))
        p->blendMode = effects->GetBlendMode();
      if (context->swfVersion > 10) {
        if (effects->Supports(GraphicEffectInstance::kSupportsVisibility)) {
          p->visible = effects->GetVisible();
          p->chainHidden = !p->visible;
        }
        // The matte colour is taken only for a cached object that is not 32-bit, and only from
        // version 11.
        if (effects->Supports(GraphicEffectInstance::kSupportsOpaqueBackground) && p->cacheAsBitmap &&
            !effects->Get32BitsFlag())
          p->cacheBackground = effects->GetMatteColor();
      }
      if (effects->Supports(GraphicEffectInstance::kSupportsFilters) && GetEnabledEffectSize(effects->GetFilters()) > 0) {
        // The context owns the copied list and the placement only points to it, so filterLists
        // must keep its entries as long as placements exist.
        context->filterLists.push_back(std::make_unique<GraphicEffectSwfList>(effects->GetFilters()));
        p->filters = context->filterLists.back().get();
      }
    }
  }

  p->ratio = static_cast<uint16_t>(ratio);
  p->character = c;
  // Pushed at the head, so a character's placements run from newest to oldest.
  p->nextOfCharacter = c->firstObject;
  c->firstObject = p;
  p->layerId = layerId;
  p->givenName = name;

  // Closing a mask places its object a second time and ties both placements together: mask M over
  // A and B gives M, A, B, M', with M and M' as partners.
  if (clipState == 2 && levelInStack && clipStack[clipTop]) {
    clipStack[clipTop]->clipPartner = p;
    p->clipPartner = clipStack[clipTop];
    p->isClipEnd = true;
  } else if (clipState == 1 && levelInStack) {
    // Filling the slot makes the check above turn away further objects until the mask definition
    // ends.
    clipStack[clipTop] = p;
  }

  // A hidden object is kept aside in hiddenObject and never joins a frame's list.
  if (drawingHidden) {
    hiddenObject = p;
  } else {
    if (currentFrame->lastObject)
      currentFrame->lastObject->next = p;
    else
      currentFrame->firstObject = p;
    currentFrame->lastObject = p;
  }

  // The closing placement of a mask is left out, as it only repeats an object already placed.
  if (IsAS3() && frameScriptMap && name && !name->IsEmpty() && !p->isClipEnd)
    frameScriptMap->AddInstanceName(*name, p, false, nullptr);
  // Runs after the linking, because AddScriptExporterForLastObject finds the placement through
  // lastObject or hiddenObject.
  if (IsAS3() && context->compiler && context->compiler->IsAvailable() && stage && !c->flat)
    GetMovieObjects().AddScriptExporters(stage, this);
}

// Opens a mask level. The calls go in the order DefineClip, the mask object, BeginClip, the masked
// objects, EndClip. The level is counted even past the stack's 32 slots, so that each EndClip
// still matches its DefineClip.
void CMovieBuilder::DefineClip() {
  ++clipTop;
  if (clipTop < kClipStackSize)
    clipStack[clipTop] = nullptr;
  clipState = 1;
  if (context && context->swfVersion < 3)
    DoShowWarningString(context, 7, currentFrame, nullptr, CString());
}

// A level that recorded no mask object, being empty or past the stack, draws nothing here but is
// still popped.
void CMovieBuilder::EndClip() {
  if (clipTop >= 0 && clipTop < kClipStackSize && clipStack[clipTop]) {
    clipState = 2;
    // State 2 must be set before this call, since it makes DrawObject record the object as the
    // mask's end. The null name keeps it from being registered as an instance.
    DrawObject(clipStack[clipTop]->character->source, 0, nullptr);
  }
  clipState = 0;
  if (clipTop >= 0)
    --clipTop;
}

// Child builders pass the request to the context. The test against this stops a context from
// forwarding to itself.
CPicObj* CMovieBuilder::FindTempObj(CPicObj* object) {
  return context && context != this ? context->FindTempObj(object) : nullptr;
}

void CMovieBuilder::AddTempObj(CPicObj* object, CPicObj* temporary) {
  if (context && context != this)
    context->AddTempObj(object, temporary);
}

void CMovieBuilder::AddFrameScript(CPicFrame* frame) {
  if (IsAS3() && frameScriptMap)
    frameScriptMap->AddFrameScript(frameNum, frame);
}

// Gives the object whose body a child builder is recording, and null on the main timeline.
CPicObj* CMovieBuilder::GetExportAsBitmapOwnerClip() {
  if (!isChildBuilder || !character)
    return nullptr;
  return StageObject(character->source);
}

// Stores the frame number along with the symbol, so the nesting also tells at which frame each
// symbol was entered.
void CMovieBuilder::PushGraphicSymbol(CPicSymbol* symbol) {
  if (frameScriptMap)
    frameScriptMap->m_graphicNesting.emplace_back(symbol, frameNum);
}

void CMovieBuilder::PopGraphicSymbol() {
  if (frameScriptMap && !frameScriptMap->m_graphicNesting.empty())
    frameScriptMap->m_graphicNesting.pop_back();
}

bool CMovieBuilder::FlattenMovieClip() const { return context && context->hitStateMode; }

// Call it right after the object is drawn, as it acts on the latest placement. Without a script
// map it returns before touching *exporter; with one, *exporter becomes null when the factory has
// no exporter.
void CMovieBuilder::AddScriptExporterForLastObject(ScriptExporterFactory* factory, ScriptExporter** exporter,
                                                   int flags) {
  if (!frameScriptMap)
    return;
  ScriptExporter* found = frameScriptMap->GetScriptExporterForFactory(factory);
  if (exporter)
    *exporter = found;
  if (!found)
    return;
  MObject* last = drawingHidden ? hiddenObject : currentFrame ? currentFrame->lastObject : nullptr;
  // The flags are added to those already set, so repeated calls accumulate.
  if (last)
    found->AddObject(last)->m_flags |= flags;
}

void CMovieBuilder::AddScriptExporterForDocument(ScriptExporterFactory* factory) {
  if (context && context != this)
    context->AddScriptExporterForDocument(factory);
}

void CMovieBuilder::ShowWarning(int kind, CKestoObject* object) {
  DoShowWarningString(context, kind, nullptr, object, CString());
}

void CMovieBuilder::ShowWarningsIfNeeded(CPicShape* shape) {
  if (!shape || !context)
    return;
  bool enhancedFill = false;
  bool enhancedStroke = false;
  // Stroke and fill are reported separately, so one shape can raise both warnings in version 7 or
  // lower.
  GetEnhancedFillAndStroke(&shape->shape, &enhancedFill, &enhancedStroke, true);
  if (context->swfVersion <= 7 && enhancedStroke)
    ShowWarning(42, shape);
  if (context->swfVersion <= 7 && enhancedFill)
    ShowWarning(43, shape);
}

namespace {

// The defaults describe an instance without effects and raise no warning.
struct InstanceEffects {
  bool cacheAsBitmap = false;
  bool visible = true;
  bool is32Bit = true;
};

InstanceEffects EffectsOf(CPicObj* instance) {
  InstanceEffects out;
  if (const GraphicEffectInstance* effects = instance->GetGraphicEffect()) {
    out.cacheAsBitmap = effects->GetCacheAsBitmap();
    out.visible = effects->GetVisible();
    out.is32Bit = effects->Get32BitsFlag();
  }
  return out;
}

// Warns of the effects of an instance that a movie of `version` cannot show:
// a hidden instance and a cached one that is not 32-bit before version 11,
// caching as a bitmap before version 8.
void ShowInstanceEffectWarnings(CMovieBuilder* builder, int version, CPicObj* instance) {
  // The tests are independent: a cached instance that is not 32-bit raises 44 and 57 in version 7,
  // only 57 in version 9 and neither in version 11.
  const InstanceEffects e = EffectsOf(instance);
  if (version <= 10 && !e.visible)
    builder->ShowWarning(55, instance);
  if (version <= 7 && e.cacheAsBitmap)
    builder->ShowWarning(44, instance);
  if (version <= 10 && e.cacheAsBitmap && !e.is32Bit)
    builder->ShowWarning(57, instance);
}

}  // namespace

void CMovieBuilder::ShowWarningsIfNeeded(CPicSprite* sprite) {
  if (!sprite || !context)
    return;
  CPicObj* instance = AsPicObj(sprite);
  // A component with a "visible" parameter shows it its own way; no
  // component parameters are built yet.
  ShowInstanceEffectWarnings(this, context->swfVersion, instance);
  if (context->swfVersion <= 2)
    ShowWarning(1, instance);
}

void CMovieBuilder::ShowWarningsIfNeeded(CPicButton* button) {
  if (!button || !context)
    return;
  ShowInstanceEffectWarnings(this, context->swfVersion, AsPicObj(button));
}

namespace {

// Picks the class name by the kind of object visited. The result starts empty and stays so when a
// visit sets nothing.
class GetActionScriptTypeStringVisitor : public ksadocmodel::IVisitor {
 public:
  explicit GetActionScriptTypeStringVisitor(MObject* p) : placement(p) {}
  CString GetResult() const { return result; }

  void VisitCPicSwf(CPicSwf* object) override {
    CString name;
    int version = 0;
    CString className;
    // A compiled clip without a component definition leaves the result empty.
    if (GetMovieObjects().ComponentDefinition(AsPicObj(object), name, version, className))
      result = className;
  }
  void VisitCPicText(CPicText*) override { result = playerclasses::Runtime(u"text.TextField"); }
  void VisitCPicBitmap(CPicBitmap*) override { result = playerclasses::Runtime(u"display.BitmapData"); }
  void VisitCPicVideoStream(CPicVideoStream*) override { result = playerclasses::Runtime(u"media.Video"); }
  void VisitCPicASObj(CPicASObj* object) override {
    // A placement without a character gets -1, which matches neither script clip kind and so ends
    // as a movie clip.
    const int kind = placement->character ? placement->character->kind : -1;
    if (kind == MCharacter::kSharedScriptClip || kind == MCharacter::kClassScriptClip)
      result = GetMovieObjects().StageClassname(AsPicObj(object));
    else
      result = playerclasses::Runtime(u"display.MovieClip");
  }
  void VisitCPicSprite(CPicSprite*) override { result = playerclasses::Runtime(u"display.MovieClip"); }
  void VisitCPicButton(CPicButton*) override { result = playerclasses::Runtime(u"display.SimpleButton"); }
  // Symbol instances are visited as symbols: their behaviour tells buttons
  // and movie clips apart.
  void VisitCPicSymbol(CPicSymbol* object) override {
    CPicObj* instance = AsPicObj(object);
    if (instance->IsPicButton())
      result = playerclasses::Runtime(u"display.SimpleButton");
    else if (instance->IsPicSprite())
      result = playerclasses::Runtime(u"display.MovieClip");
    else
      result = playerclasses::Runtime(u"display.InteractiveObject");
  }
  void VisitDefault(ksadocmodel::IAcceptVisitor*) override { result = playerclasses::Runtime(u"display.InteractiveObject"); }

 private:
  MObject* placement;
  CString result;
};

}  // namespace

// A class name from the linkage wins when the symbol is exported for ActionScript or imported. If
// that name is empty, or there is no such linkage, the source object's kind decides; without a
// source the result is empty.
CString CMovieBuilder::GetActionScriptTypeString(MObject* placement) {
  if (!placement)
    return CString();
  if (const MCharacter* c = placement->character; c && c->linkage) {
    if ((c->linkage->GetExportType() & CLinkageProps::kExportForAS) || c->linkage->IsImported()) {
      CString name = c->linkage->GetClassname();
      if (!name.IsEmpty())
        return name;
    }
  }
  GetActionScriptTypeStringVisitor visitor(placement);
  if (placement->source)
    placement->source->Accept(visitor);
  return visitor.GetResult();
}

// Only borrows the builder, which must outlive this object.
CMovieBuilderState::CMovieBuilderState(IMovieBuilder* b)
    : builder(b), matrix(b->Mat()), cxform(b->CXform()), frame(b->FrameNum()) {}

// As a destructor this also runs when an exception or a cancel leaves the scope. The layer id and
// mask state are not saved here and need their own paired calls.
CMovieBuilderState::~CMovieBuilderState() {
  builder->SetMat(matrix);
  builder->SetCXform(cxform);
  builder->SetFrameNum(frame);
}
