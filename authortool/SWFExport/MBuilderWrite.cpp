// Frame writing (WriteFrames), frame and init actions, and the check of
// sounds exported twice.
#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/ActionContainer.h"
#include "AppFramework/SketchDoc.h"
#include "SWFExport/AuthAMF.h"
#include "Library/LinkageProps.h"
#include "SWFExport/MBUILDER.h"
#include "SWFExport/MovieBuild_p.h"
#include "SWFExport/SRECORD.h"
#include "SWFExport/SWFBuilder.h"
#include "SWFExport/MovieObjects.h"
#include "SWFExport/SizeReport.h"
#include "SWFExport/TimelineManager.h"
#include "SWFExport/FrameScriptMap.h"
#include "Utility/CStringZ.h"
#include "Utility/MasterHandlers.h"
#include "mivrel/Exceptions.h"

namespace {

using moviebuild::KeyframeStartingAt;
using moviebuild::StageObject;

// The name a placement is written with: the one the context assigned, else
// the one it was drawn with; none when empty.
CString PlacementName(const MObject* p) {
  if (p->assignedName && !p->assignedName->IsEmpty())
    return *p->assignedName;
  if (p->givenName && !p->givenName->IsEmpty())
    return *p->givenName;
  return CString();
}

// The pointer refers into the given string, so the caller must keep that string alive and
// unchanged until the placement is written.
const char16_t* NameOrNull(const CString& name) { return name.IsEmpty() ? nullptr : name.GetString(); }

bool HasActions(const CActionContainer* actions) { return actions && !actions->IsEmpty(); }

}  // namespace

// Cancelling throws instead of returning a flag, so it leaves WriteFrames from inside the frame
// loop, and the destructor of MediaScope still releases the media.
void CMovieBuilder::CheckCancel() {
  if (context && context->CancelRequested())
    AfxThrowUserCanceledException();
}

// A second round of linking, possible once CalcMovie has assigned depths. A shape, static text or
// morph shape that ends its chain is joined to an unlinked placement of the same kind at the same
// adjusted depth in the next frame, even though the characters differ. The change is then written
// as one move instead of a removal and a new placement.
void CMovieBuilder::LinkLate() {
  for (MFrame* a = frameList; a && a->next; a = a->next) {
    MObject* cursor = a->next->firstObject;
    for (MObject* s = a->firstObject; s && cursor; s = s->next) {
      if (s->nextInTime || s->clipPartner || !s->character)
        continue;
      const int kind = s->character->kind;
      if (kind != MCharacter::kShape && kind != MCharacter::kStaticText && kind != MCharacter::kMorphShape)
        continue;
      const uint16_t depth = s->GetAdjustedDepth(depthOffsets, false);
      for (MObject* b = cursor; b; b = b->next) {
        // A placement that has a predecessor already is passed over, since otherwise two chains
        // would run into one. After a match the search resumes behind it, so these links do not
        // cross each other either.
        if (!b->prevInTime && !b->clipPartner && b->character && b->character->kind == kind &&
            b->GetAdjustedDepth(depthOffsets, false) == depth) {
          s->nextInTime = b;
          b->prevInTime = s;
          cursor = b->next;
          break;
        }
      }
    }
  }
}

// Handles the keyframes that start in this frame, layer by layer, with actions before the label.
// currentPage must be set beforehand, because the duplicate warning names that page.
void CMovieBuilder::WriteFrameLabelsAndActions(MFrame* frame, std::set<CString>& labels, bool exportHidden) {
  CPicPage* content = frame->page ? frame->page->GetContent() : nullptr;
  if (!content)
    return;
  const int version = context->swfVersion;
  for (CPicObj* row = content->GetFirstChild(); row; row = row->GetNext()) {
    CPicLayer* layer = row->GetCPicLayerPtr();
    if (!layer || (layer->IsHidden() && !exportHidden))
      continue;
    CPicFrame* key = KeyframeStartingAt(layer, frame->frameNumber);
    if (!key)
      continue;
    CActionContainer* actions = &key->Actions();
    if (HasActions(actions)) {
      if (context->actionScriptVersion < 3) {
        // A DoAction without action bytes would have no end of actions:
        // it is written only when the action writer wrote something.
        recorder->StartTag(12, 1);
        const int body = recorder->GetPos();
        WriteActions(kFrameActions, actions, key, recorder);
        if (recorder->GetPos() > body)
          recorder->FinishTag();
        else
          recorder->AbandonTag();
      } else {
        WriteActions(kFrameActions, actions, key, recorder);
      }
    }
    if (key->HasLabel() && version > 2 && key->GetLabelType() != CPicFrame::kLabelComment) {
      if (key->IsBookmark())
        recorder->WriteFrameLabelAndBookmark(key->GetLabel(), version > 5);
      else
        recorder->WriteFrameLabel(key->GetLabel(), version > 5);
      // Labels of an ActionScript 3 main timeline were checked by AddFrames already, and a second
      // check would repeat the warning.
      if (!(IsAS3() && frameScriptMap && frameScriptMap->m_isMainTimeline))
        CheckAndWarnForDuplicateFrameLabels(labels, currentPage, layer, key);
    }
  }
}

// Expects p->prevInTime to be set, which WriteFrames tests before the call. The state of the
// previous placement is the starting point of the move that is written.
void CMovieBuilder::WriteContinuing(MObject* p, int frameIndex) {
  if (context->swfVersion < 3 || p->isClipEnd)
    return;
  MObject* previous = p->prevInTime;
  CPicObj* source = StageObject(p->source);
  CPicObj* before = StageObject(previous->source);
  // Two picture frames can be linked and still differ in content, and DefineCharacter is told so
  // through this flag.
  const bool changed = source && before && source->IsPicFrame() && before->IsPicFrame() &&
                       !CPicFrame::EqualForExport(source->GetCPicFramePtr(), before->GetCPicFramePtr());
  const int id = context->DefineCharacter(p->character, changed);
  if (id <= 0)
    return;
  MovieObjects& objects = GetMovieObjects();
  bool replaced = false;
  if (source && before && source->IsPicSprite() && before->IsPicSprite() && !source->IsPicFrame() &&
      !before->IsPicFrame()) {
    replaced = !objects.SpriteEqualForExport(context, source, before);
  } else if (source && before && source->IsPicSwf() && before->IsPicSwf() && !source->IsPicSprite() &&
             !before->IsPicSprite() && !source->IsPicFrame() && !before->IsPicFrame()) {
    replaced = !objects.SwfEqualForExport(context, source, before);
  }
  const uint16_t depth = p->GetAdjustedDepth(depthOffsets, false);
  // Before ActionScript 3, an instance that exports differently is replaced, not moved. Its depth
  // is freed first, and the name is written again because the new instance would otherwise have
  // none. The ratio becomes the index of the current frame.
  if (replaced && !IsAS3()) {
    const CString name = PlacementName(p);
    recorder->RemoveObject2(depth);
    recorder->PlaceObject2or3(depth, static_cast<uint16_t>(id), &p->matrix, &p->cxform, frameIndex,
                              NameOrNull(name), 0, 0, p->filters, p->blendMode, p->cacheAsBitmap, nullptr, 0,
                              p->visible, p->chainHidden, &p->cacheBackground, nullptr);
    return;
  }
  // A shared script clip is placed without matrix or color transform, so as long as it is not
  // replaced there is nothing to move.
  if (!replaced && p->character->kind == MCharacter::kSharedScriptClip)
    return;
  // When the previous character has no valid id, the current one stands in for it and the move
  // shows no change of character: 0 and 12 are passed as 12 and 12. A pair joined by LinkLate
  // passes two different ids, such as 5 and 12.
  const int previousId = previous->character ? previous->character->id : id;
  recorder->MoveObject(depth, static_cast<uint16_t>(previousId > 0 ? previousId : id), static_cast<uint16_t>(id),
                       &previous->matrix, &p->matrix, &previous->cxform, &p->cxform, previous->ratio, p->ratio,
                       previous->filters, p->filters, previous->blendMode, p->blendMode, previous->cacheAsBitmap,
                       p->cacheAsBitmap, previous->visible, p->visible, &previous->cacheBackground,
                       &p->cacheBackground);
}

// Writes the first placement of a chain. The character is defined before anything else because the
// placement refers to it by id, and without a positive id nothing is written.
void CMovieBuilder::WriteEntering(MObject* p, int frameIndex) {
  const int id = context->DefineCharacter(p->character, false);
  if (id <= 0)
    return;
  VideoEntering(p);
  const int version = context->swfVersion;
  CPicObj* source = StageObject(p->source);
  MovieObjects& objects = GetMovieObjects();
  const uint16_t depth = p->GetAdjustedDepth(depthOffsets, false);
  const bool isButton = source && source->IsPicButton();
  const bool isText = source && source->IsPicText();

  // The old placement tag has room for character, depth, matrix and color transform. Transparency
  // and the names of buttons and text are dropped with a warning, and the object is still placed.
  // Full opacity is aa 256 with ab 0, so aa 128 warns.
  if (version < 3) {
    if (p->cxform.flags != 0 && (p->cxform.aa != 256 || p->cxform.ab != 0))
      DoShowWarningString(context, 2, p->frame, nullptr, CString());
    if (p->givenName && !p->givenName->IsEmpty() && (isButton || isText))
      DoShowWarningString(context, isButton ? 32 : 33, p->frame, nullptr, CString());
    recorder->PlaceObject(static_cast<uint16_t>(id), depth, &p->matrix, &p->cxform);
    return;
  }
  // From version 3 on a clip end has no tag of its own. It serves for its depth, which the mask
  // passes on as clipDepth.
  if (p->isClipEnd)
    return;

  const bool isMask = p->clipPartner != nullptr;
  const int kind = p->character->kind;
  int ratio = p->ratio;
  // For these kinds the ratio holds the frame in which the instance enters. The same clip entering
  // in frames 0 and 5 is written with 0 and 5, which keeps the two instances apart. Shapes and
  // morphs keep the ratio they were drawn with.
  if (kind == MCharacter::kButton || kind == MCharacter::kMovieClip || kind == MCharacter::kMovieClipAlike ||
      kind == MCharacter::kSharedScriptClip || kind == MCharacter::kClassScriptClip ||
      (kind == MCharacter::kEditText && version > 5))
    ratio = frameIndex;

  CActionContainer* actions = nullptr;
  bool clipActions = false;
  if (source && source->IsPicSprite()) {
    objects.SynchronizeParameters(source);
    // Masks are placed without clip actions, so their actions are not even looked up.
    if (!isMask) {
      actions = objects.InstanceActions(source);
      clipActions = HasActions(actions);
    }
  } else if (source && source->IsPicSwf() && !isMask) {
    actions = objects.InstanceActions(source);
    clipActions = HasActions(actions);
    CString component;
    int needs = 0;
    CString componentClass;
    // The needed version is compared with the exported one: a component that needs 8 warns in a
    // version 7 movie but not in a version 8 one. The component is placed in both cases.
    if (objects.ComponentDefinition(source, component, needs, componentClass) && needs > version) {
      CString needsText;
      needsText.Format(u"%i", needs);
      CStringZ message;
      message.ReplaceInString("$$$/IDS_WARNING_SWC_SWFMINVERSION=The component '@0' requires Kesto Player @1 or later.",
                              component, needsText);
      DoShowWarningString(context, 49, p->frame, source, message);
    }
  }

  CString name = PlacementName(p);
  if (isText) {
    // Pixel snapping of small text comes with the text objects.
    if (!objects.TextIsEditable(source)) {
      name.Empty();
    } else if (!isMask && context->actionScriptVersion < 3) {
      const CString variable = objects.TextVariableName(source);
      if (!variable.IsEmpty()) {
        // A variable seen for the first time starts at 0, so three unnamed fields bound to score
        // become score1, score2 and score3. Spaces are removed from the name alone, and the count
        // stays under the variable as written.
        int& count = context->textVariableCounts[variable];
        if (name.IsEmpty()) {
          CString number;
          number.Format(u"%i", count + 1);
          name = variable + number;
          name.Remove(u' ');
          count += 1;
        } else {
          count = 1;
        }
      }
    }
  }
  // Up to version 5 just sprites keep an instance name. For buttons and text the loss is reported,
  // for other objects the name is dropped silently.
  if (!name.IsEmpty() && !(version > 5 || (source && source->IsPicSprite()))) {
    if (isButton || isText)
      DoShowWarningString(context, isButton ? 32 : 33, p->frame, nullptr, CString());
    name.Empty();
  }

  bool hasImage = false;
  CString typeName;
  if (IsAS3()) {
    // In ActionScript 3 the placement carries no actions. The flag must be cleared here, because
    // with it set the code below would write into the placement tag and finish it a second time.
    if (clipActions) {
      WriteActions(kClipActions, actions, source, recorder);
      clipActions = false;
    }
    if (const CLinkageProps* linkage = p->character->linkage) {
      if ((linkage->IsImported() || linkage->IsExported()) && source && source->IsPicBitmap())
        hasImage = true;
      if (linkage->IsImported())
        typeName = GetActionScriptTypeString(p);
    }
  }
  // Points into typeName, which therefore must not change before the placement is written. The
  // local hides the builder's member of the same name.
  const char16_t* className = NameOrNull(typeName);
  // A mask covers the depths above its own up to and including this one: at depth 3 with clipDepth
  // 7 it masks 4 to 7. Zero means that the object is no mask.
  const int clipDepth = isMask ? p->clipPartner->GetAdjustedDepth(depthOffsets, false) : 0;

  // The clip is placed twice, at depth and at depth + 2, within the three depths that CalcMovie
  // keeps free for it. The first placement alone has the name and the actions. RemoveLeaving has
  // to remove both.
  if (kind == MCharacter::kSharedScriptClip) {
    recorder->PlaceObject2or3(depth, static_cast<uint16_t>(id), nullptr, nullptr, ratio, NameOrNull(name), clipDepth,
                              clipActions, nullptr, 1, 0, className, hasImage, true, false, nullptr, nullptr);
    if (clipActions) {
      WriteActions(kClipActions, actions, source, recorder);
      recorder->FinishTag();
    }
    recorder->PlaceObject2or3(static_cast<uint16_t>(depth + 2), static_cast<uint16_t>(id), nullptr, nullptr, ratio,
                              nullptr, 0, 0, nullptr, 1, 0, className, hasImage, true, false, nullptr, nullptr);
    return;
  }
  // Persistent data the document embeds travels in the placement.
  const AuthAMF persistentData(context->document, source, version);
  // Neutral values for filters, blend mode and bitmap caching are passed for a mask, whatever the
  // placement holds.
  if (isMask) {
    recorder->PlaceObject2or3(depth, static_cast<uint16_t>(id), &p->matrix, &p->cxform, ratio, NameOrNull(name),
                              clipDepth, 0, nullptr, 1, 0, className, hasImage, p->visible, p->chainHidden, nullptr,
                              &persistentData);
    return;
  }
  recorder->PlaceObject2or3(depth, static_cast<uint16_t>(id), &p->matrix, &p->cxform, ratio, NameOrNull(name), 0,
                            clipActions, p->filters, p->blendMode, p->cacheAsBitmap, className, hasImage, p->visible,
                            p->chainHidden, &p->cacheBackground, &persistentData);
  // With clip actions the placement tag is still open at this point. The actions are appended to
  // it, and then it has to be finished here.
  if (clipActions) {
    WriteActions(kClipActions, actions, source, recorder);
    recorder->FinishTag();
  }
}

// Runs after the frame has been shown and before the next one is written, so the depths are free
// when new placements enter. A placement with a successor stays for WriteContinuing, and one whose
// character got no id was never placed.
void CMovieBuilder::RemoveLeaving(MFrame* frame) {
  for (MObject* p = frame->firstObject; p; p = p->next) {
    if (p->nextInTime || !p->character || p->character->id <= 0)
      continue;
    VideoLeaving(p);
    const uint16_t depth = p->GetAdjustedDepth(depthOffsets, false);
    // The old removal tag needs the character id as well as the depth. From version 3 on the depth
    // is enough, and clip ends are skipped because they were not placed.
    if (context->swfVersion < 3) {
      recorder->RemoveObject(static_cast<uint16_t>(p->character->id), depth);
    } else if (!p->isClipEnd) {
      recorder->RemoveObject2(depth);
      if (p->character->kind == MCharacter::kSharedScriptClip)
        recorder->RemoveObject2(static_cast<uint16_t>(depth + 2));
    }
  }
}

// Expects chains and depths from CalcMovie. Each frame is written in a fixed order: labels and
// actions, placements, init clips, sounds and video, then the tag that shows it. Removals come
// after that and so take effect in the next frame. A child timeline skips what belongs to the
// whole movie, such as the size report and the class frame.
void CMovieBuilder::WriteFrames(bool childTimeline, bool reportNames) {
  if (!context || !recorder)
    return;
  const int version = context->swfVersion;
  if (version >= 3)
    LinkLate();
  CheckCancel();

  // The stream head, and the mixer and video list of this call.
  struct MediaScope {
    CMovieBuilder* builder;
    // Runs on the normal way out and also when CheckCancel throws from the loop.
    ~MediaScope() { builder->ReleaseFrameMedia(); }
  } media{this};
  WriteStreamHead();
  CSketchDoc* doc = context->document;
  std::set<CString> labels;
  int frameIndex = 0;
  int previousEnd = 0;
  bool classFrameStored = false;
  for (MFrame* frame = frameList; frame; frame = frame->next, ++frameIndex) {
    const bool exportHidden = !doc || doc->GetPublishProfileInt(u"Vector", u"Invisible Layer", 1) != 0;
    // Tested before anything of the frame is written, so the exported symbols precede its content.
    // framesWritten counts the frames already shown, so an export frame of 0 matches before the
    // first one.
    if (IsAS3() && !childTimeline && this == context && framesWritten == context->as3ClassExportFrame)
      context->ExportFirstFrameSymbols();
    // Only placements that enter in this frame are reported, which gives one report for each
    // chain.
    if (context->actionScriptVersion < 3) {
      for (MObject* p = frame->firstObject; p; p = p->next)
        if (!p->prevInTime)
          if (CPicObj* source = StageObject(p->source))
            GetMovieObjects().PublishAccessibilityInfo(source, recorder, context);
    }
    currentPage = frame->page;
    WriteFrameLabelsAndActions(frame, labels, exportHidden);

    CheckCancel();
    {
      // The width of 0 holds the bar still while characters are defined. In frame 3 of 12 it stays
      // at 0.25.
      const double at = frameCount > 0 ? static_cast<double>(frameIndex) / frameCount : 0.0;
      kestoprocore::ui::StRelativeProgressScope still(context->progress, at, 0.0);
      for (MObject* p = frame->firstObject; p; p = p->next) {
        if (p->prevInTime)
          WriteContinuing(p, frameIndex);
        else
          WriteEntering(p, frameIndex);
      }
      // The position lies behind the placements and before the init clips. frameNumber is the
      // number within the page and can recur when several pages are joined, so the flag keeps the
      // first match.
      if (!childTimeline && !classFrameStored && frame->frameNumber == context->as2ClassExportFrame) {
        context->classFramePosition = recorder->GetPos();
        classFrameStored = true;
      }
    }

    if (!childTimeline && swfBuilder) {
      CSwfWriter& writer = swfBuilder->writer;
      writer.ExportSymbolInitClips();
      // The symbol clips are gathered in a separate writer and copied over as one block. The reset
      // afterwards keeps them from being written again in the next frame.
      if (const uint32_t length = writer.GetStreamLength()) {
        std::vector<unsigned char> bytes(length);
        writer.CopyStreamToMemory(bytes.data());
        recorder->PutData(bytes.data(), static_cast<int>(length));
      }
      writer.ResetStream();
    }

    std::sort(initClips.begin(), initClips.end(),
              [](const InitClipData& a, const InitClipData& b) { return a.order < b.order; });
    // The list is emptied before the loop, so a clip added while these are written waits for the
    // next frame and cannot invalidate the iteration. Clips with equal order have no fixed
    // sequence, as the sort is not a stable one.
    std::vector<InitClipData> pending;
    pending.swap(initClips);
    for (const InitClipData& clip : pending)
      WriteInitActions(clip.spriteId, clip.page, clip.className, clip.text, clip.deleteFrame);

    WriteFrameEventSounds(frame, exportHidden);
    WriteFrameVideo(frame);
    WriteFrameStreamBlock(frame);

    // The stop is added to each frame of the first page, in a tag of its own after the frame's
    // other actions.
    if (!childTimeline && doc && (doc->GetType() == 1 || doc->GetType() == 2) && frame->page &&
        frame->page == doc->GetFirstPage()) {
      recorder->StartTag(12, 1);
      recorder->PutByte(0x07);  // stop
      recorder->PutByte(0x00);  // end of actions
      recorder->FinishTag();
    }
    // Code and class links must come before ShowFrame to belong to this frame, and the code goes
    // first because the links name classes that it defines.
    if (IsAS3() && frameScriptMap && frameScriptMap->m_isMainTimeline && context->timelineManager) {
      context->timelineManager->ExportABCForCurrentFrame(context);
      context->timelineManager->ExportSymbolClassTagForCurrentFrame(context);
    }
    recorder->ShowFrame();
    ++framesWritten;

    if (!childTimeline) {
      // An entry covers the bytes since the previous one. Ends at 500 and 820 give entries of 500
      // bytes from 0 and 320 bytes from 500. The removals below are written after the measurement
      // and count towards the next frame, and the first entry includes whatever the recorder
      // already held.
      const int end = recorder->GetPos();
      SizeReportEntry entry(0);
      entry.m_startOffset = previousEnd;
      entry.m_bytes = end - previousEnd;
      if (reportNames) {
        entry.m_name.Format(u"%i", frameIndex + 1);
        if (frame->frameNumber == 0 && frame->page)
          entry.m_detail += frame->page->GetName();
        const int classFrame =
            context->actionScriptVersion < 3 ? context->as2ClassExportFrame : context->as3ClassExportFrame;
        if (frameIndex == classFrame) {
          CStringZ text;
          text.LoadString("$$$/IDS_PKG_FRM_LABEL= (AS 2.0 Classes Export Frame)");
          CString version;
          // The label text contains 2.0, which is exchanged for the real version, so ActionScript
          // 3 reads (AS 3.0 Classes Export Frame).
          version.Format(u"%i.0", context->actionScriptVersion);
          text.Replace(u"2.0", version.GetString());
          entry.m_detail += text;
        }
      }
      entry.Submit();
      previousEnd = end;
    }

    // Nothing is removed after the last frame, where the placements simply stay.
    if (frame->next)
      RemoveLeaving(frame);
    if (context->progress && frameCount > 0)
      context->progress->SetRelativePos(static_cast<double>(frameIndex) / frameCount);
  }
}

void CMovieBuilder::WriteActions(int kind, CActionContainer* actions, CPicObj* owner, Recorder* to) {
  SizeReportEntry entry(1);
  entry.m_name = SizeReport::GetActionsPath(owner);
  entry.m_startOffset = to ? to->GetPos() : 0;
  // Every container's code is generated (the containers keep no mode yet).
  if (!actions || !context)
    return;
  CString text;
  if (HasActions(actions))
    text = actions->GetActionText();
  if (kind == kFrameActions || context->actionScriptVersion < 3) {
    entry.m_bytes = (to ? to->GetPos() : 0) - entry.m_startOffset;
    entry.Submit();
    return;
  }
  // The warning is given once for each context, however many objects carry actions.
  if (!text.IsEmpty() && !context->objectActionsWarned) {
    context->objectActionsWarned = true;
    // The flag is raised just for the warning and then put back, so a value set earlier survives.
    const bool held = context->unsupportedFeature;
    context->unsupportedFeature = true;
    DoShowWarningString(context, 51, nullptr, nullptr, CString());
    context->unsupportedFeature = held;
  }
}

// Writes the actions that run before the first use of a sprite. Actions stored with the page take
// precedence, and the layers are read just when there are none.
void CMovieBuilder::WriteInitActions(uint16_t spriteId, CDocumentPage* page, const CString& initClassName,
                                     const CString& text, bool deleteFrame) {
  if (!page || !recorder)
    return;
  MovieObjects& objects = GetMovieObjects();
  if (const std::vector<uint8_t>* stored = objects.StoredInitActions(page); stored && !stored->empty()) {
    recorder->StartTag(59, 1);
    recorder->PutWord(spriteId);
    // The position noted is that of the first stored byte, behind the sprite id.
    objects.SetInitActionsPosition(page, recorder->GetPos());
    recorder->PutData(stored->data(), static_cast<int>(stored->size()));
    recorder->FinishTag();
  } else if (CPicPage* content = page->GetContent()) {
    // All layers share a single tag, which is opened by the first layer that has something to
    // write. The value -1 means that it has not been opened.
    int noted = -1;
    int body = 0;
    for (CPicObj* row = content->GetFirstChild(); row; row = row->GetNext()) {
      CPicLayer* layer = row->GetCPicLayerPtr();
      if (!layer)
        continue;
      CPicFrame* key = KeyframeStartingAt(layer, 0);
      CActionContainer* actions = key ? &key->Actions() : nullptr;
      // The class goes with the last row, which is therefore handled even if its keyframe has no
      // actions. It still needs a keyframe at frame 0.
      const bool carriesClass = !initClassName.IsEmpty() && row == content->GetLastChild();
      if (!key || !(HasActions(actions) || carriesClass))
        continue;
      if (noted < 0) {
        noted = recorder->GetPos();
        recorder->StartTag(59, 1);
        recorder->PutWord(spriteId);
        // Marks the start of the actions behind the sprite id. A later layer steps back one byte
        // only if something was written after this point, as it would otherwise overwrite part of
        // the id.
        body = recorder->GetPos();
      } else if (recorder->GetPos() > body) {
        // The next block overwrites the previous block's end of actions.
        recorder->SetPos(recorder->GetPos() - 1);
      }
      WriteActions(kInitActions, actions, key, recorder);
    }
    if (noted >= 0) {
      // A body of one byte can hold nothing but the end of actions. Such a tag is finished and
      // then dropped by going back to the position before its start.
      const bool empty = recorder->GetPos() - body < 2;
      recorder->FinishTag();
      if (empty)
        recorder->SetPos(noted);
    }
  }
  // This has to come last, since the code above reads the keyframe at frame 0 that may be deleted
  // here.
  if (!initClassName.IsEmpty() && deleteFrame && page->GetContent()) {
    if (CPicLayer* first = page->GetContent()->GetFirstChild() ? page->GetContent()->GetFirstChild()->GetCPicLayerPtr()
                                                               : nullptr)
      first->DeleteFrames(0, 1, true);
  }
}

// Returns true when no sound is both streamed and played by an event. The first such sound ends
// the search, so there is one warning even if several sounds are affected.
bool CMovieBuilder::CheckMultipleSoundExports() {
  bool single = true;
  for (CMediaSound* streamed : streamSounds) {
    if (std::find(eventSounds.begin(), eventSounds.end(), streamed) != eventSounds.end()) {
      const bool held = context ? context->unsupportedFeature : false;
      if (context)
        context->unsupportedFeature = true;
      DoShowWarningString(context, 48, nullptr, nullptr, CString());
      if (context)
        context->unsupportedFeature = held;
      single = false;
      break;
    }
  }
  // Both lists are emptied whatever the result, so the next call judges just the sounds collected
  // after this one.
  eventSounds.clear();
  streamSounds.clear();
  return single;
}
