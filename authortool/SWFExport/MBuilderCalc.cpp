// Frame collection (AddFrames) and movie calculation (CalcMovie): which
// placements of consecutive frames are one display object, the connection
// lists of connected objects, and the depth of every placement.
#include <algorithm>
#include <unordered_set>
#include <vector>

#include "Library/LinkageProps.h"
#include "ObjectStore/Connection.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaVideoStream.h"
#include "playerengine/AuthorSound.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "AppFramework/SketchDoc.h"
#include "SWFExport/MBUILDER.h"
#include "ASCompiler/PlayerClasses.h"
#include "SWFExport/MovieBuild_p.h"
#include "SWFExport/SRECORD.h"
#include "SWFExport/MovieObjects.h"
#include "SWFExport/TimelineManager.h"
#include "SWFExport/FrameScriptMap.h"
#include "Utility/CStringZ.h"
#include "Utility/MasterHandlers.h"
#include "Utility/StringUtilities.h"
#include "Utility/TraceHost.h"
#include "mivrel/Exceptions.h"

namespace {

using moviebuild::KeyframeStartingAt;
using moviebuild::StageObject;

// A zero flags value in either transform decides alone: two zeros are equal, and zero against
// nonzero differs even if all multipliers match. With both nonzero the eight numbers are compared
// and the flags themselves are not.
bool CxformEqual(const ColorTransform& a, const ColorTransform& b) {
  if (a.flags == 0 || b.flags == 0)
    return a.flags == b.flags;
  return a.aa == b.aa && a.ab == b.ab && a.ra == b.ra && a.rb == b.rb && a.ga == b.ga && a.gb == b.gb &&
         a.ba == b.ba && a.bb == b.bb;
}

// Two null lists are equal. When one is null, the list that exists does the comparison, so IsEqual
// is never called through a null pointer but can be handed one.
bool FiltersEqual(const SwfFilterList* a, const SwfFilterList* b) {
  if (!a && !b)
    return true;
  return a ? a->IsEqual(b) : b->IsEqual(a);
}

bool HasName(const CString* name) { return name && !name->IsEmpty(); }

// The links the object starts: target object and kind.
std::vector<std::pair<CKestoObject*, int>> ConnectionsOf(CPicObj* object) {
  // A link whose acceptor is null or has no owner is left out, so the result can be empty even for
  // an object that has an initiator. A null object gives an empty list.
  std::vector<std::pair<CKestoObject*, int>> out;
  if (const ConnectionInitiator* initiator = object ? object->GetConnectionInitiator() : nullptr)
    for (const ConnectionInitiator::XnInfo& link : initiator->Connections())
      if (link.acceptor && link.acceptor->GetOwner())
        out.emplace_back(link.acceptor->GetOwner(), link.kind);
  return out;
}

// True even when none of the links has a usable target. IsSuccessor needs this form because it
// goes on to compare the raw connection counts.
bool HasConnectionInitiator(CPicObj* object) { return object && object->GetConnectionInitiator(); }

}  // namespace

void CMovieBuilder::DisplayMessage(const char* key) {
  CStringZ text;
  text.LoadString(key);
  kestoprocore::trace::TraceHost::Get().AppendLine(text.Str(), true);
  if (context)
    context->BringOutputToFront();
  SketchUtilities::DisplayMessageBox(text.GetString(), 0, false);
}

// The insert into the set is also the test: the first use of a label records it and returns false,
// and each further use warns and returns true. The caller's set fixes the range in which labels
// must be unique: AddFrames passes the one kept in the context, WriteFrames one that lives for a
// single call.
bool CMovieBuilder::CheckAndWarnForDuplicateFrameLabels(std::set<CString>& labels, CDocumentPage* page,
                                                        CPicLayer* layer, CPicFrame* frame) {
  const CString& label = frame->GetLabel();
  if (labels.insert(label).second)
    return false;
  CStringZ kind;
  kind.LoadString(page && page->IsSymbol() ? "$$$/IDS_SYMBOLWARN=Symbol" : "$$$/IDS_SCENEWARN=Scene");
  // Frame numbers count from 0 inside the builder, so frame 0 is reported as 1.
  CString frameText;
  frameText.Format(u"%i", frame->FrameNum() + 1);
  CStringZ text;
  text.ReplaceInString("$$$/IDS_WARNDUPLICATELABEL=WARNING: Duplicate label, @0=@1, Layer=@2, Frame=@3, Label=@4",
                       kind, page ? page->GetName() : CString(), layer ? layer->GetName() : CString(), frameText,
                       label);
  kestoprocore::trace::TraceHost::Get().AppendLine(text.Str(), true);
  if (context)
    context->BringOutputToFront();
  return true;
}

// Appends count frames of the page, from start on, to the builder's frame list. lastFrame and
// frameCount carry over between calls, so several pages form one continuous list. An early return,
// on cancel or when the pool gives no frame, leaves the frames linked so far in the list.
void CMovieBuilder::AddFrames(CDocumentPage* page, int start, int count, bool isButton, bool forceFirstFrame,
                              bool* cancelled) {
  if (!page || !page->GetContent() || !context)
    return;
  if (this == context)
    context->TakeActionScript3Compiler();
  CPicPage* content = page->GetContent();
  CSketchDoc* doc = page->GetSketchDoc();
  // Without a document hidden layers are exported, the same as with the default of the setting.
  const bool exportHidden = !doc || doc->GetPublishProfileInt(u"Vector", u"Invisible Layer", 1) != 0;

  if (IsAS3() && frameScriptMap) {
    if (!isButton) {
      // The scene is added before the total grows, so it gets its first frame in the joined
      // timeline: after a page of 10 frames, the next one starts at 10. Buttons do not advance
      // these totals.
      if (frameScriptMap->m_isMainTimeline && context->timelineManager)
        context->timelineManager->AddScene(frameScriptMap->m_totalFrames, page->GetName());
      frameScriptMap->m_sceneFirstFrame = frameScriptMap->m_totalFrames;
      frameScriptMap->m_totalFrames += count;
    }
    // The names are set once for each map, so when several pages share a map the first page
    // decides them.
    if (!frameScriptMap->NamesSet()) {
      CString cls, base, display;
      bool explicitClass = false;
      bool firstFrame = false;
      CLinkageProps* linkage = page->GetLinkageProps();
      if (frameScriptMap->m_isMainTimeline) {
        explicitClass = !className.IsEmpty();
        cls = explicitClass ? className : context->timelineClassPackage + u".MainTimeline";
        base = baseClassName;
        display = page->GetName();
        firstFrame = true;
      } else {
        if (!isButton) {
          CStringZ name;
          name.ReplaceInString("$$$/IDS_AS3_SYMBOL_NAME_FMT=Symbol '@0'", page->GetName());
          display = name;
        }
        // An exported symbol brings its own class, and the builder's className and baseClassName
        // are overwritten with it.
        if (linkage && linkage->IsExportedForAS()) {
          className = linkage->GetClassname();
          baseClassName = linkage->GetBaseClassname();
          cls = className;
          base = baseClassName;
          explicitClass = true;
          firstFrame = forceFirstFrame || linkage->IsExportedInFirstFrame();
        } else {
          // Other symbols get a generated class name. With package pkg, a page name that converts
          // to Ball and clipNumber 7, the result is pkg.Ball_7. The number tells apart pages whose
          // names convert to the same identifier.
          CString identifier = SketchUtilities::ConvertToIdentifier(page->GetName());
          if (identifier.IsEmpty())
            identifier = u"Timeline";
          CString number;
          number.Format(u"%i", clipNumber);
          cls = context->timelineClassPackage + u"." + identifier + u"_" + number;
          base = GetSymbolTypeToString(isButton ? kSymbolTypeButton : kSymbolTypeMovieClip);
        }
      }
      const bool before = !frameScriptMap->m_isMainTimeline && character && character->beforeClassFrame;
      frameScriptMap->SetNames(cls, base, page, display, context->compiler, false, explicitClass, firstFrame, before,
                               isButton ? kSymbolTypeButton : kSymbolTypeMovieClip, 0, 0);
      if (frameScriptMap->m_isMainTimeline && explicitClass && context->documentClassFromProfile &&
          context->compiler && !frameScriptMap->m_classProvided) {
        CStringZ text;
        text.LoadString("$$$/IDS_DOCCLASS_NOTFOUND_ERROR=A definition for the document class could not be found in "
                        "the classpath, so one will be automatically generated in the SWF file upon export.");
        kestoprocore::trace::TraceHost::Get().AppendLine(text.Str(), true);
      }
    }
  }

  currentPage = page;
  frameNum = start;
  for (int f = start; f < start + count; ++f, ++frameNum, ++frameCount) {
    MFrame* frame = context->framePool.New();
    if (!frame)
      return;
    frame->page = page;
    frame->frameNumber = f;
    // The frame is put at the tail of the list and made current before DrawMovie runs, since its
    // placements are read from frame->firstObject afterwards.
    if (lastFrame)
      lastFrame->next = frame;
    else
      frameList = frame;
    lastFrame = frame;
    currentFrame = frame;

    {
      // Each frame owns an equal share of the progress range. With start 0 and count 4, frame 2
      // gets the offset 0.5 and the width 0.25.
      kestoprocore::ui::StRelativeProgressScope scope(context->progress, static_cast<double>(f - start) / count,
                                                      1.0 / count);
      content->DrawMovie(this);
    }

    for (CPicObj* row = content->GetFirstChild(); row; row = row->GetNext()) {
      if (context->CancelRequested()) {
        if (cancelled)
          *cancelled = true;
        return;
      }
      CPicLayer* layer = row->GetCPicLayerPtr();
      if (!layer || (layer->IsHidden() && !exportHidden))
        continue;
      // A layer counts here just in the frame where one of its keyframes starts, so a label or
      // sound on a keyframe that spans ten frames is collected once.
      CPicFrame* key = KeyframeStartingAt(layer, f);
      if (!key)
        continue;
      // The duplicate check returns true for a repeated label, so the timeline manager receives
      // the first use alone. It stands before the timelineManager test so that the warning appears
      // without a manager too.
      if (IsAS3() && frameScriptMap && frameScriptMap->m_isMainTimeline && key->HasLabel() &&
          key->GetLabelType() != CPicFrame::kLabelComment &&
          !CheckAndWarnForDuplicateFrameLabels(context->frameLabels, page, layer, key) && context->timelineManager)
        context->timelineManager->AddFrameLabel(f, key->GetLabel());
      CollectFrameSound(layer, key, f);
    }
    if (context->swfVersion > 5) {
      // The sound tracks of embedded video join the stream.
      for (MObject* p = frame->firstObject; p; p = p->next)
        if (CMediaVideoStream* video = moviebuild::VideoStreamOf(StageObject(p->source)))
          if (CAuthorSound* sound = video->Sound(); sound && sound->Loaded())
            streamSoundFormat = moviebuild::MaxSoundFormat(streamSoundFormat, StreamFormatOf(*sound));
    }
    if (context->progress)
      context->progress->SetRelativePos(static_cast<double>(f - start) / count);
  }
}

// Works on the list that AddFrames has filled. Chains are linked first and cut where connections
// differ, then depths are assigned, and the shift for components comes last. That shift copies a
// depth along nextInTime, so it needs the chains in their final form.
void CMovieBuilder::CalcMovie(bool isButton) {
  std::vector<MObject*> chainStarts;
  std::vector<MObject*> components;
  LinkFrames(isButton, chainStarts, components);

  // Connections: every chain start gets its list; a chain is cut where the
  // next member's object connects differently (pairs compared once a pass).
  ConnectionInitiator::MatchMemo matched;
  for (MObject* start : chainStarts) {
    // The walk goes on past a cut. In a chain A, B, C where B connects differently, A gets a list,
    // the link to B is cut, and B, now without a predecessor, gets its own list before it is
    // compared with C.
    for (MObject* m = start; m;) {
      if (!m->prevInTime)
        CreateMObjectXnListFor(m, StageObject(m->source));
      MObject* n = m->nextInTime;
      if (n && n->source != m->source &&
          !GetMovieObjects().XnsEqualForExport(StageObject(m->source), StageObject(n->source), firstObjectOf,
                                               matched)) {
        m->nextInTime = nullptr;
        n->prevInTime = nullptr;
      }
      m = n;
    }
  }
  firstObjectOf.clear();

  for (MFrame* frame = frameList; frame; frame = frame->next) {
    if (!frame->firstObject)
      continue;
    // Depths start at 1 in each frame. SetMinDepth reports failure through static flags rather
    // than a result, so both are tested right after the call, and either one ends the export by an
    // exception once the message has been shown.
    frame->firstObject->SetMinDepth(1);
    if (MObject::s_RanOutOfStack) {
      DisplayMessage(
          "$$$/IDS_RANOUTOFSTACKSPACE=Couldn't complete the operation because there was not enough stack space. ");
      AfxThrowUserCanceledException();
    }
    if (MObject::s_depthOverflow) {
      DisplayMessage(
          "$$$/IDS_MBUILD_TOO_MANY_DEPTHS=Couldn't complete the operation because a frame holds more objects "
          "than a movie can place.");
      AfxThrowUserCanceledException();
    }
  }

  // Every script-class component sharing one clip takes three depths:
  // everything above it moves up by 3.
  depthOffsets.clear();
  if (!isButton && !components.empty()) {
    // The loop below needs ascending depths, because it fills depthOffsets from one component's
    // depth up to the next.
    std::stable_sort(components.begin(), components.end(), MObject::PicASObjListSortFn);
    int offset = 0;
    int previous = 1;
    // The entry at index d - 1 is the shift for old depth d. Components at depths 2 and 5 give 0,
    // 3, 3, 3, 6: the first stays at 2, the second moves to 8, and a plain placement at depth 3
    // moves by 3. For two components at the same depth the inner loop adds nothing the second
    // time, and the second component lands 3 higher.
    for (MObject* p : components) {
      const int r = p->depth;
      for (int i = previous; i < r; ++i)
        depthOffsets.push_back(static_cast<uint16_t>(offset));
      // The whole chain takes the depth of its start, so a component that continues stays at one
      // depth. The sum is limited before it is narrowed to 16 bits and so cannot wrap around.
      for (MObject* m = p; m; m = m->nextInTime)
        m->depth = static_cast<uint16_t>(std::min(r + offset, MObject::kMaxDepth));
      offset += 3;
      previous = r;
    }
    depthOffsets.push_back(static_cast<uint16_t>(offset));
  }
}

// Registers a chain once, at its first member. Since prevInTime decides this, a frame's placements
// may be passed in only after the links from the frame before it have been made, which the frame
// order in LinkFrames ensures.
void CMovieBuilder::Bookkeep(MObject* s, bool isButton, std::vector<MObject*>& chainStarts,
                             std::vector<MObject*>& components) {
  if (s->prevInTime || s->isClipEnd)
    return;
  CPicObj* stage = StageObject(s->source);
  if (!stage)
    return;
  if (!ConnectionsOf(stage).empty())
    chainStarts.push_back(s);
  if (!isButton && s->character && s->character->kind == MCharacter::kSharedScriptClip)
    components.push_back(s);
}

// Tells whether b, in the later frame, continues s. The test is not symmetric: a class clip may
// follow a shared script clip although their characters differ, but not the other way round.
bool CMovieBuilder::IsSuccessor(MObject* s, MObject* b, bool isButton) {
  const int version = context->swfVersion;
  const MCharacter* sc = s->character;
  const MCharacter* bc = b->character;
  if (sc != bc && !(sc && bc && sc->kind == MCharacter::kSharedScriptClip && bc->kind == MCharacter::kClassScriptClip))
    return false;
  // WriteContinuing writes nothing below version 3, so there a placement that changes in any way
  // must end its chain and be placed anew. From version 3 on, outside buttons, changes can be
  // written as a move and the same layer is enough.
  if (version < 3 || isButton) {
    if (!MatrixEqual(&s->matrix, &b->matrix) || !CxformEqual(s->cxform, b->cxform) || s->ratio != b->ratio ||
        s->blendMode != b->blendMode || !FiltersEqual(s->filters, b->filters))
      return false;
  } else if (s->layerId != b->layerId) {
    return false;
  }
  if (version >= 6) {
    // Two different names end the chain, while a name that disappears does not. An unnamed
    // placement followed by a named one continues in ActionScript 2 but ends in ActionScript 3.
    if (HasName(s->givenName) && HasName(b->givenName) && *s->givenName != *b->givenName)
      return false;
    if (!HasName(s->givenName) && HasName(b->givenName) && context->actionScriptVersion >= 3)
      return false;
  }
  // A mask can be continued by a mask alone. The layer is tested again because the branch for old
  // versions and buttons above does not compare it.
  if (s->clipPartner && (!b->clipPartner || s->layerId != b->layerId))
    return false;
  CPicObj* ss = StageObject(s->source);
  CPicObj* bs = StageObject(b->source);
  MovieObjects& objects = GetMovieObjects();
  if ((version < 9 || context->actionScriptVersion < 3) && ss && bs && ss->IsPicSwf() && bs->IsPicSwf()) {
    if (!objects.SwfEqualForExport(context, ss, bs) || !MatrixEqual(&s->matrix, &b->matrix) ||
        !CxformEqual(s->cxform, b->cxform) || s->ratio != b->ratio)
      return false;
  }
  if (ss && ss->IsPicASObj()) {
    if (!bs || !bs->IsPicASObj())
      return false;
    if (ss != bs && !objects.ASObjEqualForExport(ss, bs))
      return false;
  }
  // Comparing counts is a cheap first test. CalcMovie compares the links themselves and cuts the
  // chain where they differ.
  if (HasConnectionInitiator(ss)) {
    if (!HasConnectionInitiator(bs) ||
        ss->GetConnectionInitiator()->Connections().size() != bs->GetConnectionInitiator()->Connections().size())
      return false;
  }
  return true;
}

// Pairs each frame with the next one, and the cursor moves forward only, so links never cross. If
// one frame holds A, B and the next B, A, then A is linked, the cursor reaches the end, and B ends
// its chain and starts a new one.
void CMovieBuilder::LinkFrames(bool isButton, std::vector<MObject*>& chainStarts, std::vector<MObject*>& components) {
  // The characters of the next frame's placements: a successor has the
  // placement's own character, or is a class clip after the shared clip.
  std::unordered_set<const MCharacter*> nextCharacters;
  bool nextHasClassClip = false;
  auto noteNext = [&](const MCharacter* c) {
    nextCharacters.insert(c);
    nextHasClassClip = nextHasClassClip || (c && c->kind == MCharacter::kClassScriptClip);
  };
  for (MFrame* a = frameList; a; a = a->next) {
    MFrame* b = a->next;
    MObject* s = a->firstObject;
    MObject* cursor = b ? b->firstObject : nullptr;
    // The set saves scanning the next frame for a character that does not occur there. It must
    // cover at least the characters present, or a valid successor would be missed.
    const bool prefilter = s_successorPrefilter && b;
    if (prefilter) {
      nextCharacters.clear();
      nextHasClassClip = false;
      for (const MObject* m = b->firstObject; m; m = m->next)
        noteNext(m->character);
    }
    while (s && cursor) {
      // A clip end is linked together with its mask. The cursor then jumps behind the matching
      // clip end, so that placements after the mask are not compared with masked ones.
      if (s->isClipEnd) {
        if (s->nextInTime)
          cursor = s->nextInTime->next;
        s = s->next;
        continue;
      }
      Bookkeep(s, isButton, chainStarts, components);
      MObject* found = nullptr;
      const bool mayContinue =
          !prefilter || nextCharacters.count(s->character) != 0 ||
          (nextHasClassClip && s->character && s->character->kind == MCharacter::kSharedScriptClip);
      // The search stops at a clip end, which keeps a masked placement inside its mask, and it
      // steps over a mask that does not match together with all it covers.
      for (MObject* candidate = mayContinue ? cursor : nullptr; candidate && !candidate->isClipEnd;) {
        if (IsSuccessor(s, candidate, isButton)) {
          found = candidate;
          break;
        }
        candidate = candidate->clipPartner ? candidate->clipPartner->next : candidate->next;
      }
      if (!found) {
        if (s->clipPartner) {
          // The masked placements of a mask that ends here are not linked.
          for (MObject* m = s->next; m && m != s->clipPartner; m = m->next)
            Bookkeep(m, isButton, chainStarts, components);
          s = s->clipPartner->next;
        } else {
          s = s->next;
        }
        continue;
      }
      s->nextInTime = found;
      found->prevInTime = s;
      // The clip end branch above relies on this link when the walk reaches the end of the mask.
      if (s->clipPartner && found->clipPartner) {
        s->clipPartner->nextInTime = found->clipPartner;
        found->clipPartner->prevInTime = s->clipPartner;
      }
      CPicObj* ss = StageObject(s->source);
      if (ss && ss->IsPicASObj()) {
        // The successor takes over the chain's character, so the following frame is compared with
        // that one. The set was gathered before this change and therefore has to learn the
        // character as well.
        found->character = s->character;
        if (prefilter)
          noteNext(s->character);
      }
      cursor = found->next;
      // One hidden member hides its whole chain. If frame 3 is the first hidden one, frames 2 and
      // 1 are marked from here, and frame 4 gets the mark when it is linked. Walking back may stop
      // at a marked member because those before it are marked already.
      if (found->chainHidden) {
        for (MObject* m = s; m && !m->chainHidden; m = m->prevInTime)
          m->chainHidden = true;
      } else if (s->chainHidden) {
        found->chainHidden = true;
      }
      s = s->next;
    }
    // What is left of this frame, and the whole of the last frame.
    for (; s; s = s->next)
      Bookkeep(s, isButton, chainStarts, components);
  }
}

// Gives the placement one record for each usable link. A target that has no placement yet is drawn
// with drawingHidden set, and the result is picked up from hiddenObject.
void CMovieBuilder::CreateMObjectXnListFor(MObject* placement, CPicObj* source) {
  if (!placement || !source || !context)
    return;
  for (const auto& [target, type] : ConnectionsOf(source)) {
    MObject* q = nullptr;
    if (auto it = firstObjectOf.find(target); it != firstObjectOf.end()) {
      q = it->second;
    } else {
      // Cleared before and after the draw, so that a target that yields no placement is skipped
      // instead of being given the one from an earlier draw.
      hiddenObject = nullptr;
      drawingHidden = true;
      DrawObject(target, 0, nullptr);
      drawingHidden = false;
      q = hiddenObject;
      hiddenObject = nullptr;
      if (!q)
        continue;
      // The hidden placement belongs to the frame of the placement that refers to it. Its own
      // connections are built here because it was not there when LinkFrames gathered the chain
      // starts.
      q->frame = placement->frame;
      CPicObj* targetStage = StageObject(target);
      if (!ConnectionsOf(targetStage).empty())
        CreateMObjectXnListFor(q, targetStage);
    }
    MConnection* record = context->connectionPool.New();
    if (!record)
      continue;
    record->target = q;
    record->type = type;
    // Records are put in front, so links A, B of the initiator end up as B, A in the list.
    record->next = placement->connections;
    placement->connections = record;
  }
}
