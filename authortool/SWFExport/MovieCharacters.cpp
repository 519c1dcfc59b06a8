// The character table: finding the character of a document object (shared
// between objects that export alike), defining it once, and building the
// bodies of clips and buttons.
#include <algorithm>
#include <memory>

#include "Library/LibraryItem.h"
#include "Library/LinkageProps.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/GraphicEffectInstance.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/MediaElem.h"
#include "ObjectStore/PicBitmap.h"
#include "SWFExport/MBUILDER.h"
#include "SWFExport/MovieBuild_p.h"
#include "SWFExport/SRECORD.h"
#include "SWFExport/SWFBuilder.h"
#include "SWFExport/MovieObjects.h"
#include "SWFExport/SizeReport.h"
#include "SWFExport/TimelineManager.h"
#include "SWFExport/FrameScriptMap.h"
#include "Utility/CSMemFile.h"

namespace {

using moviebuild::KeyframeStartingAt;
using moviebuild::StageObject;

// The bitmap item a bitmap instance shows, or null.
CKestoObject* BitmapItemOf(CPicObj* instance) {
  CPicBitmap* bitmap = instance ? instance->GetCPicBitmapPtr() : nullptr;
  return bitmap ? bitmap->GetBits() : nullptr;
}

bool ExportsAsBitmap(CPicObj* instance) {
  const GraphicEffectInstance* effects = instance->GetGraphicEffect();
  return effects && effects->ExportsAsBitmap();
}

// The linkage of a library item given as a model object, or null.
CLinkageProps* LinkageOf(CKestoObject* item) {
  if (!item)
    return nullptr;
  if (CDocumentPage* page = item->GetCDocumentPagePtr())
    return page->GetLinkageProps();
  // A null media pointer stays null through the cast, so this one test covers both a failed lookup
  // and an item without a library entry.
  if (item->IsMediaElem())
    if (CLibraryItem* library = static_cast<CLibraryItem*>(item->GetCMediaElemPtr()))
      return library->GetLinkageProps();
  return nullptr;
}

// Keeps the hit-state mode on while it lives.
class HitState {
 public:
  // FindCharacter reads this flag to decide on flat characters. Since the destructor clears it,
  // the mode also ends when an exception leaves the scope.
  explicit HitState(bool& mode) : flag(mode) { flag = true; }
  ~HitState() { flag = false; }
  HitState(const HitState&) = delete;
  HitState& operator=(const HitState&) = delete;

 private:
  bool& flag;
};

// Records a clip body into memory through a sprite recorder that traces to
// the export's id source.
class SpriteBody {
 public:
  // The body goes to memory first because the DefineSprite tag carries an id ahead of it, and
  // because definition tags needed by its frames cannot stand inside a sprite. Version and frame
  // rate follow the movie.
  SpriteBody(CSwfBuilder* trace, const ScriptRecorder& movie) {
    sprite.Attach(&memory);
    sprite.dumpTarget = trace;
    sprite.dumpTags = movie.dumpTags;
    sprite.CreateSprite(static_cast<unsigned char>(movie.version), movie.frameRate);
  }
  ScriptRecorder& Recorder() { return sprite; }
  // Ends the body and writes it as DefineSprite with the id.
  void WriteDefineSprite(ScriptRecorder& movie, uint16_t id) {
    // The body must be closed before its buffer and length are read, so call this once, after the
    // last frame is recorded.
    sprite.Close();
    movie.StartTag(39, 1);
    movie.PutWord(id);
    movie.PutData(memory.GetBuffer(), static_cast<int>(memory.GetLength()));
    movie.FinishTag();
  }

 private:
  CSMemFile memory;
  ScriptRecorder sprite;
};

}  // namespace

// Enters the character in the linked list and in the map by source before SetUpNewCharacter runs.
// A lookup of the same object while its body is being built then finds this unfinished entry
// instead of building it again without end. Returns null when the pool gives no character.
MCharacter* CMovieContext::NewCharacter(CKestoObject* source, bool beforeClassFrame, bool flat) {
  MCharacter* c = characterPool.New();
  if (!c)
    return nullptr;
  c->next = characters;
  characters = c;
  c->source = source;
  c->depthCount = 1;
  c->beforeClassFrame = beforeClassFrame;
  c->flat = flat;
  characterOf[source] = c;
  return c;
}

// Chooses the kind and linkage from what the source object is, and builds the frames of clips and
// buttons that belong to this movie. The flat test comes first because the source of a flat
// character is a sprite or script object, which would otherwise match a later branch.
void CMovieContext::SetUpNewCharacter(MCharacter* c, CKestoObject* object, bool exportInFirstFrame) {
  MovieObjects& objects = GetMovieObjects();
  CPicObj* stage = StageObject(object);
  if (c->flat) {
    c->kind = MCharacter::kShape;
  } else if (stage && stage->IsPicShape()) {
    c->kind = MCharacter::kShape;
    // A shape inside a graphic symbol borrows that symbol's linkage. DefineCharacter takes care
    // not to list the shape under the symbol's name.
    if (CDocumentPage* owner = stage->OwnerPage(); owner && owner->GetSymbolType() == CDocumentPage::kGraphic &&
                                                    owner->IsSymbol())
      c->linkage = owner->GetLinkageProps();
  } else if (object->IsPicMorphShape()) {
    c->kind = MCharacter::kMorphShape;
  } else if ((stage && stage->IsPicSwf()) || object->GetCSwfPagePtr()) {
    c->kind = MCharacter::kMovieClip;
    CKestoObject* item = stage ? objects.SwfItem(stage) : object;
    if (IsAS3() && item) {
      CLinkageProps* linkage = LinkageOf(item);
      // In a script-3 movie, an item of script version 3 or later takes its linkage only when
      // imported, while an older one gets a frame script map of its own, named after its root
      // symbol.
      if (objects.SwfActionScriptVersion(item) >= 3) {
        if (linkage && linkage->IsImported())
          c->linkage = linkage;
      } else if (timelineManager) {
        auto map = std::make_unique<FrameScriptMap>();
        map->SetNames(objects.SwfRootSymbolID(item), CString(), nullptr, CString(), compiler, true, true,
                      exportInFirstFrame || (linkage && linkage->IsExportedInFirstFrame()), c->beforeClassFrame, 1,
                      0, 0);
        c->frameScriptMap = map.get();
        timelineManager->Add(map.release());
      }
    }
  } else if (stage && stage->IsPicText()) {
    // Static and edit texts are told apart by the text characters.
    c->kind = MCharacter::kStaticText;
    FindTextCharacter(c);
  } else if (stage && stage->IsPicButton()) {
    c->kind = MCharacter::kButton;
    CDocumentPage* page = objects.LibraryPage(stage);
    c->linkage = page ? page->GetLinkageProps() : nullptr;
    if (c->linkage && !c->linkage->IsImported())
      BuildChildMovie(c, true);
  } else if (object->GetCMediaBitsPtr()) {
    c->kind = MCharacter::kBitmap;
    c->linkage = LinkageOf(object);
  } else if ((stage && stage->IsPicSprite()) || object->GetCDocumentPagePtr()) {
    c->kind = MCharacter::kMovieClip;
    CDocumentPage* page = stage ? objects.LibraryPage(stage) : object->GetCDocumentPagePtr();
    CLinkageProps* linkage = page ? page->GetLinkageProps() : nullptr;
    // No frames are built for an imported clip. A placed instance takes the linkage instead, which
    // normally leads DefineCharacter to write an import tag.
    if (linkage && linkage->IsImported()) {
      if (stage)
        c->linkage = linkage;
    } else {
      BuildChildMovie(c, false);
    }
  } else if (stage && stage->IsPicVideoStream()) {
    c->kind = MCharacter::kVideo;
  } else if (object->GetCMediaVideoStreamPtr()) {
    if (objects.IsBundledDeviceVideo(object))
      c->kind = MCharacter::kVideo;
  } else if (stage && stage->IsPicASObj()) {
    // One shared clip serves the script objects that need the motion runtime or come before the
    // class frame, so it is remembered in the context. The others are told apart by stage class
    // name.
    if (objects.RequiresMotionRuntime(stage) || c->beforeClassFrame) {
      c->kind = MCharacter::kSharedScriptClip;
      sharedScriptCharacter = c;
    } else {
      c->kind = MCharacter::kClassScriptClip;
    }
  }
}

// Looks for a character that can stand for the object and makes a new one only if none fits. The
// create flag holds back characters made for the object itself; where the search moves on to a
// library item it passes true, so the item's character can still be made. A null object gives
// null.
MCharacter* CMovieContext::FindCharacter(CKestoObject* object, bool create, bool exportInFirstFrame,
                                         bool beforeClassFrame) {
  if (!object)
    return nullptr;
  MovieObjects& objects = GetMovieObjects();
  auto marked = [beforeClassFrame](MCharacter* c) {
    if (c && beforeClassFrame)
      c->beforeClassFrame = true;
    return c;
  };
  auto cached = [this, object]() -> MCharacter* {
    auto it = characterOf.find(object);
    return it == characterOf.end() ? nullptr : it->second;
  };
  // A flat character is later written by DefineHitTestShape as the rectangle of the object's
  // bounds, whatever the object contains.
  auto fresh = [&](bool flat) -> MCharacter* {
    if (!create)
      return nullptr;
    MCharacter* c = NewCharacter(object, beforeClassFrame, flat);
    if (c)
      SetUpNewCharacter(c, object, exportInFirstFrame);
    return c;
  };

  if (CPicObj* stage = StageObject(object)) {
    // Instances of symbols and bitmaps exported for scripts are the
    // library item's own character.
    if (!hitStateMode && stage->IsPicSymbol() && !stage->IsPicButton() && !ExportsAsBitmap(stage)) {
      // With the page as the source, plain instances of an exported symbol share one character and
      // one id, which the export name can point to. Buttons, instances exported as bitmaps and
      // lookups in a hit state go to the branches below.
      CDocumentPage* page = objects.LibraryPage(stage);
      if (page && page->GetLinkageProps()->IsExported())
        if (MCharacter* c = FindCharacter(page, true, false, beforeClassFrame))
          return c;
    }
    if (stage->IsPicBitmap()) {
      CKestoObject* item = BitmapItemOf(stage);
      if (CLinkageProps* linkage = LinkageOf(item); linkage && linkage->IsExportedForAS())
        if (MCharacter* c = FindCharacter(item, true, false, beforeClassFrame))
          return c;
    }
    // There is no search here: in a hit state each lookup of a sprite or script object that may
    // create gets a new flat character.
    if (hitStateMode && (stage->IsPicSprite() || stage->IsPicASObj()))
      return fresh(true);
    if (stage->IsPicButton()) {
      if (MCharacter* c = cached())
        return marked(c);
      for (MCharacter* c = characters; c; c = c->next) {
        CPicObj* other = StageObject(c->source);
        if (c->kind == MCharacter::kButton && other && other->IsPicButton() &&
            objects.ButtonsEqualForExport(stage, other))
          return marked(c);
      }
      return marked(fresh(false));
    }
    if (stage->IsPicSprite()) {
      if (MCharacter* c = cached())
        return marked(c);
      // An instance exported as a bitmap matches only its own entry, so the content comparison is
      // passed over.
      if (!ExportsAsBitmap(stage)) {
        for (MCharacter* c = characters; c; c = c->next) {
          CPicObj* other = StageObject(c->source);
          if (c->kind == MCharacter::kMovieClip && other && other->IsPicSprite() &&
              objects.SpritePagesEqualForExport(this, stage, other))
            return marked(c);
        }
      }
      return marked(fresh(false));
    }
    if (stage->IsPicSwf()) {
      if (MCharacter* c = cached())
        return marked(c);
      for (MCharacter* c = characters; c; c = c->next) {
        CPicObj* other = StageObject(c->source);
        if (!other || !other->IsPicSwf())
          continue;
        const bool equal = IsAS3() ? objects.SwfEqualForExport(this, stage, other)
                                   : objects.SwfPagesEqualForExport(this, stage, other);
        if (equal)
          return marked(c);
      }
      CKestoObject* item = objects.SwfItem(stage);
      if (CLinkageProps* linkage = LinkageOf(item); linkage && linkage->IsExported())
        if (MCharacter* c = FindCharacter(item, true, false, beforeClassFrame))
          return c;
      return marked(fresh(false));
    }
    if (stage->IsPicVideoStream()) {
      // Placed videos are matched by the media they show, so two instances of one item share a
      // character.
      CKestoObject* media = objects.VideoMedia(stage);
      for (MCharacter* c = characters; c; c = c->next) {
        CPicObj* other = StageObject(c->source);
        if (other && other->IsPicVideoStream() && objects.VideoMedia(other) == media)
          return marked(c);
      }
      return marked(fresh(false));
    }
    if (stage->IsPicBitmap()) {
      CKestoObject* item = BitmapItemOf(stage);
      for (MCharacter* c = characters; c; c = c->next)
        if (item && c->source == item)
          return marked(c);
      // Bitmaps get no character per instance; the item is the source. A missing item comes back
      // as null from the first test of this call.
      return FindCharacter(item, true, false, beforeClassFrame);
    }
    if (stage->IsPicASObj()) {
      if (objects.RequiresMotionRuntime(stage) || beforeClassFrame) {
        if (sharedScriptCharacter)
          return sharedScriptCharacter;
        return fresh(false);
      }
      // Outside the shared case, equal class names are enough to share a clip, because the name is
      // what DefineScriptClip binds to the id.
      const CString stageClass = objects.StageClassname(stage);
      for (MCharacter* c = characters; c; c = c->next) {
        CPicObj* other = StageObject(c->source);
        if (c->kind == MCharacter::kClassScriptClip && other && objects.StageClassname(other) == stageClass)
          return c;
      }
      return fresh(false);
    }
    if (MCharacter* c = cached())
      return marked(c);
    return marked(fresh(false));
  }

  if (object->GetCMediaVideoStreamPtr()) {
    for (MCharacter* c = characters; c; c = c->next) {
      CPicObj* other = StageObject(c->source);
      if (c->source == object || (other && other->IsPicVideoStream() && objects.VideoMedia(other) == object))
        return marked(c);
    }
  }
  if (MCharacter* c = cached())
    return marked(c);
  return marked(fresh(false));
}

// Makes the child builder that holds the frames of a clip or button and calculates them;
// DefineMovieClipCharacter later writes a clip through it. If no page with content is found, the
// character has no child builder, and that method then defines nothing.
void CMovieContext::BuildChildMovie(MCharacter* c, bool isButton) {
  MovieObjects& objects = GetMovieObjects();
  CDocumentPage* page = nullptr;
  CPicObj* stage = StageObject(c->source);
  if (stage && stage->IsPicSymbol())
    page = objects.LibraryPage(stage);
  else if (stage && stage->IsPicSwf())
    page = objects.SwfRootPage(objects.SwfItem(stage));
  else if (c->source)
    page = c->source->GetCDocumentPagePtr();
  if (!page || !page->GetContent())
    return;

  auto owned = std::make_unique<CMovieBuilder>();
  CMovieBuilder* child = owned.get();
  c->childBuilder = child;
  child->context = this;
  child->swf = swf;
  child->swfBuilder = swfBuilder;
  child->clipNumber = ++childClipCounter;
  if (IsAS3() && timelineManager) {
    auto map = std::make_unique<FrameScriptMap>();
    child->frameScriptMap = map.get();
    c->frameScriptMap = map.get();
    timelineManager->Add(map.release());
  }
  child->character = c;
  child->isChildBuilder = true;
  child->nextChild = childBuilders;
  // From here on the list owns the child, and the context's destructor deletes it. The character's
  // pointer to it is only borrowed.
  childBuilders = owned.release();

  const int last = page->GetContent()->GetNumFrames(false) - 1;
  if (isButton) {
    for (int state = 0; state < 4; ++state) {
      // A button has four states, and a page with fewer frames repeats its last one: with two
      // frames the states use frames 0, 1, 1 and 1.
      const int frame = std::min(state, last);
      if (state == 3) {
        // The fourth state is the hit area, so the mode is on for this one call and lookups made
        // during it give flat characters for clips.
        HitState hit(hitStateMode);
        child->AddFrames(page, frame, 1, true, false, nullptr);
      } else {
        child->AddFrames(page, frame, 1, true, false, nullptr);
      }
    }
  } else {
    child->AddFrames(page, 0, last + 1, false, false, nullptr);
  }
  child->CalcMovie(isButton);

  int highest = 0;
  for (MFrame* frame = child->frameList; frame; frame = frame->next)
    for (MObject* p = frame->firstObject; p; p = p->next)
      highest = std::max<int>(highest, p->GetAdjustedDepth(depthOffsets, false));
  // The count is one above the highest depth in use, so a highest depth of 4 gives 5. It is capped
  // at kMaxDepth and does not fall below the count already held.
  c->depthCount = static_cast<uint16_t>(std::max<int>(c->depthCount, std::min(highest + 1, MObject::kMaxDepth)));
}

// Gives the character its id and writes its definition; later calls return the stored id unless
// force is set. An id of 0 means not defined yet. Imports and names already exported take their id
// from elsewhere, so they must return before the branches that write a body.
int CMovieContext::DefineCharacter(MCharacter* c, bool force) {
  if (!c)
    return MCharacter::kNothing;
  if (c->id != 0 && !force)
    return c->id;
  if (c->linkage && c->linkage->IsImported() && !stageTextMode) {
    c->id = GenerateImportTag(c->linkage);
    return c->id;
  }
  if (c->linkage && c->linkage->IsExported() && swfVersion >= 8) {
    const CString name =
        swfVersion < 9 || actionScriptVersion < 3 ? c->linkage->GetIdentifier() : c->linkage->GetClassname();
    // Characters with the same export name end up with one id: if the name was recorded with id 7,
    // this character becomes 7 and nothing more is written.
    if (auto it = exportedNames.find(name); it != exportedNames.end() && it->second >= 1) {
      c->id = it->second;
      return c->id;
    }
  }

  CPicObj* stage = StageObject(c->source);
  if (c->flat) {
    DefineHitTestShape(c);
  } else if (stage && stage->IsPicShape()) {
    DefineShapeCharacter(c);
  } else if (stage && stage->IsPicButton()) {
    DefineButtonCharacter(c);
  } else if ((stage && stage->IsPicSprite()) || (!stage && c->source && c->source->GetCDocumentPagePtr())) {
    DefineMovieClipCharacter(c);
  } else if (stage && stage->IsPicASObj()) {
    DefineScriptClip(c);
  } else if (c->source && c->source->IsPicMorphShape()) {
    DefineMorphShapeCharacter(c);
  } else if (!stage && c->source && c->source->GetCMediaBitsPtr()) {
    DefineBitmapCharacter(c);
  } else if (c->kind == MCharacter::kVideo) {
    DefineVideoCharacter(c);
  } else if ((stage && stage->IsPicSwf()) || (c->source && c->source->GetCSwfPagePtr())) {
    DefineSwfCharacter(c);
  } else if (stage && stage->IsPicText()) {
    DefineTextCharacter(c);
  } else {
    c->id = MCharacter::kNothing;
  }

  const int id = c->id;
  if (id == MCharacter::kNothing)
    return id;
  if (IsAS3()) {
    // A negative m_characterId means the class is not bound yet, so a forced second definition
    // adds no second mapping.
    if (FrameScriptMap* map = c->frameScriptMap; map && map->BindsClass() && map->m_characterId < 0 && id > 0) {
      map->m_characterId = id;
      if (timelineManager)
        timelineManager->AddSymbolClassMapping(id, map->m_className);
    }
  }
  // Script-3 movies list only what they share at run time.
  const bool listed = c->linkage && (IsAS3() ? c->linkage->IsExportedAndShared() : c->linkage->IsExported());
  // A shape carries its symbol's linkage, and listing it would give the symbol's export name to
  // the shape's id.
  if (listed && !(stage && stage->IsPicShape()) && id > 0)
    GenerateExportTag(c->linkage, id);
  return id;
}

// Writes a DefineShape tag with a red rectangle the size of the object's bounds in place of its
// real content. Only the area matters, as a button's hit state is not drawn. The shape data is
// packed in bits, so the order and width of the fields must stay as the SWF format sets them.
int CMovieContext::DefineHitTestShape(MCharacter* c) {
  CPicObj* stage = StageObject(c->source);
  if (!stage || !recorder) {
    c->id = MCharacter::kNothing;
    return c->id;
  }
  CPicBounds bounds;
  stage->GetBounds(&bounds, false, true);
  SRECT r = bounds.m_rect;
  // Empty bounds become a rectangle at the origin, whose sides have no length, so the edge loop
  // writes nothing for them.
  if (RectIsEmpty(&r))
    r = SRECT{0, 0, 0, 0};
  c->id = swfBuilder->NextId();

  const int start = recorder->GetPos();
  recorder->StartTag(2, 1);
  recorder->PutWord(static_cast<unsigned short>(c->id));
  recorder->PutRect(&r);
  SRGB red{};
  red.rgb.red = 255;
  recorder->PutByte(1);  // one fill style: solid red
  recorder->PutByte(0);
  recorder->PutColor(red, 0);
  recorder->PutByte(1);  // one line style: 1 pixel, red
  recorder->PutWord(20);
  recorder->PutColor(red, 0);
  recorder->InitBits();
  recorder->PutBits(1, 4);  // fill index bits
  recorder->PutBits(1, 4);  // line index bits
  // Style change: fill style 1 and a move to the far corner.
  recorder->PutBits(0x05, 6);
  const uint32_t far = std::max(r.xmax < 0 ? 0u - static_cast<uint32_t>(r.xmax) : static_cast<uint32_t>(r.xmax),
                                r.ymax < 0 ? 0u - static_cast<uint32_t>(r.ymax) : static_cast<uint32_t>(r.ymax));
  // One extra bit holds the sign: for a corner at 300, 200 the larger value needs 9 bits, so both
  // coordinates are written in 10. The width itself is stored in 5 bits, hence the limit of 31.
  const int moveBits = std::min(Recorder::CountBits(far) + 1, 31);
  recorder->PutBits(moveBits, 5);
  recorder->PutBits(r.xmax, moveBits);
  recorder->PutBits(r.ymax, moveBits);
  recorder->PutBits(1, 1);
  // Straight edges around the rectangle. A straight edge carries at most 17
  // bits of delta; longer sides are written in pieces.
  auto edge = [this](bool vertical, int64_t delta) {
    constexpr int64_t kLongest = 0xFFFF;
    while (delta != 0) {
      // A delta of 65535 needs 16 bits and a sign, and 17 - 2 = 15 is the most the four-bit width
      // field holds. A side of 100000 twips goes out as 65535 and 34465.
      const int64_t piece = std::clamp(delta, -kLongest, kLongest);
      const uint32_t magnitude = static_cast<uint32_t>(piece < 0 ? -piece : piece);
      const int bits = std::max(Recorder::CountBits(magnitude) + 1, 2);
      recorder->PutBits(0x3, 2);  // edge, straight
      recorder->PutBits(bits - 2, 4);
      recorder->PutBits(0, 1);  // not a general line
      recorder->PutBits(vertical ? 1 : 0, 1);
      recorder->PutBits(static_cast<int>(piece), bits);
      delta -= piece;
    }
  };
  // The path starts at xmax, ymax and runs left, up, right and down, back to its start.
  // Subtracting in 64 bits keeps extreme bounds from overflowing.
  edge(false, static_cast<int64_t>(r.xmin) - r.xmax);
  edge(true, static_cast<int64_t>(r.ymin) - r.ymax);
  edge(false, static_cast<int64_t>(r.xmax) - r.xmin);
  edge(true, static_cast<int64_t>(r.ymax) - r.ymin);
  recorder->PutBits(0, 6);  // end of shape
  recorder->FlushBits();
  recorder->FinishTag();
  if (CDocumentPage* owner = stage->OwnerPage()) {
    SizeReportEntry entry(2);
    entry.m_name = owner->GetName();
    entry.m_startOffset = start;
    entry.m_bytes = recorder->GetPos() - start;
    entry.Submit();
  }
  return c->id;
}

// Records the child builder's frames into memory and writes them as a sprite, followed by the
// scaling grid if the page has one. A page with stored init actions gets a sprite without its
// frames.
int CMovieContext::DefineMovieClipCharacter(MCharacter* c) {
  MovieObjects& objects = GetMovieObjects();
  CDocumentPage* page = c->source ? c->source->GetCDocumentPagePtr() : nullptr;
  if (!page)
    if (CPicObj* stage = StageObject(c->source))
      page = objects.LibraryPage(stage);
  const std::vector<uint8_t>* stored = page ? objects.StoredInitActions(page) : nullptr;
  const bool emptyClip = stored && !stored->empty();
  CMovieBuilder* child = c->childBuilder;
  if (!child || !recorder) {
    c->id = MCharacter::kNothing;
    return c->id;
  }
  // A clip that shows itself, inside its own body, is not placed there.
  if (child->recorder) {
    // The child has a recorder only while its frames are being written, so a nested call for the
    // same clip ends here. The id is left alone because the outer call still sets it.
    return MCharacter::kNothing;
  }
  SpriteBody body(swfBuilder, *recorder);
  if (!emptyClip) {
    child->recorder = &body.Recorder();
    try {
      child->WriteFrames(true, false);
    } catch (...) {
      // The recorder belongs to the local body. Left in the child, it would dangle and make later
      // calls take the clip for one still being written.
      child->recorder = nullptr;
      throw;
    }
    child->recorder = nullptr;
  }
  c->id = swfBuilder->NextId();
  body.WriteDefineSprite(*recorder, static_cast<uint16_t>(c->id));

  if (page && page->GetContent() && page->GetScale9() && swfVersion >= 8) {
    // The grid as the shapes inside kept it (inside their boxes).
    SRECT grid;
    page->GetContent()->GetClampedScale9Rect(grid);
    recorder->StartTag(78, 0);
    recorder->PutWord(static_cast<unsigned short>(c->id));
    recorder->PutRect(&grid);
    recorder->FinishTag();
  }
  // The value -2 marks a clip whose frames were left out for stored actions. A clip with any order
  // but -1 is queued on initClips.
  if (emptyClip)
    child->initOrder = -2;
  if (child->initOrder != -1)
    initClips.push_back(InitClipData{static_cast<uint16_t>(c->id), page, child->initOrder, CString(), CString(), false});
  return c->id;
}

// Writes a sprite of one empty frame. A class clip has its stage class bound to the new id, while
// the shared clip is written once and other shared characters copy its id.
int CMovieContext::DefineScriptClip(MCharacter* c) {
  if (!recorder) {
    c->id = MCharacter::kNothing;
    return c->id;
  }
  if (c->kind == MCharacter::kSharedScriptClip && sharedScriptCharacter && sharedScriptCharacter->id > 0) {
    c->id = sharedScriptCharacter->id;
    return c->id;
  }
  SpriteBody body(swfBuilder, *recorder);
  body.Recorder().ShowFrame();
  c->id = swfBuilder->NextId();
  body.WriteDefineSprite(*recorder, static_cast<uint16_t>(c->id));
  if (c->kind == MCharacter::kClassScriptClip) {
    if (timelineManager)
      timelineManager->AddSymbolClassMapping(c->id, GetMovieObjects().StageClassname(StageObject(c->source)));
  } else {
    sharedScriptCharacter = c;
  }
  return c->id;
}
