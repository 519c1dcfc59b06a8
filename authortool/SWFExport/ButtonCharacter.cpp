// Button characters: the four states of a button page as DefineButton or
// DefineButton2, with the colour transforms of old players and the state
// sounds.
#include <algorithm>
#include <cmath>

#include "Library/LinkageProps.h"
#include "ObjectStore/MediaSound.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicText.h"
#include "SWFExport/MBUILDER.h"
#include "SWFExport/MovieBuild_p.h"
#include "SWFExport/MovieObjects.h"
#include "SWFExport/SRECORD.h"
#include "SWFExport/SWFBuilder.h"

namespace {

using moviebuild::StageObject;

// Defines one button character and the characters and sounds it depends on, leaving the result in
// the character's id. The first frames of the child builder become the button states, whose
// contents are defined before the button's own tag is opened. The tag then gets one record for
// each run of placements across states, followed by separate tags for colour transforms in players
// 1 and 2 and for state sounds. The passes share the state array and the rule that a placement
// with no earlier state stands for its whole run, so they must walk the states in the same order.
constexpr int kStates = 4;
// Small texts in buttons are placed on whole pixels.
constexpr bool kAllowSnapToPixel = true;

// Rounds to the nearest multiple of 20 twips, halves away from zero: 29 gives 20, 30 gives 40 and
// -30 gives -40.
int SnapToPixel(int twips) { return static_cast<int>(std::lround(twips / 20.0)) * 20; }

// Holds the context's unsupported-feature flag set while it lives, so that
// the warnings of button states neither introduce the unsupported features
// nor end in the final message.
class HeldFeatureFlag {
 public:
  // The initialisers run before the body, so the old value is saved before the flag is raised.
  // Parameter and member refer to the same bool, so setting either one raises the context's flag.
  explicit HeldFeatureFlag(bool& flag) : flag(flag), saved(flag) { flag = true; }
  ~HeldFeatureFlag() { flag = saved; }
  // A copy would write the saved value back a second time, at its own end of life.
  HeldFeatureFlag(const HeldFeatureFlag&) = delete;
  HeldFeatureFlag& operator=(const HeldFeatureFlag&) = delete;

 private:
  bool& flag;
  bool saved;
};

// A multiplier of 256 with nothing added leaves alpha as it is. With no flags set, the other
// fields are not looked at.
bool ChangesAlpha(const ColorTransform& c) { return c.flags != 0 && (c.aa != 256 || c.ab != 0); }

// The placements that begin in the state (they have no earlier state).
template <class Visit>
void ForStarting(MFrame* frame, Visit visit) {
  // A null frame visits nothing, so callers can pass the empty slots of a button with fewer than
  // four states.
  for (MObject* p = frame ? frame->firstObject : nullptr; p; p = p->next)
    if (!p->prevInTime)
      visit(p);
}

}  // namespace

int CMovieContext::DefineButtonCharacter(MCharacter* c) {
  MovieObjects& objects = GetMovieObjects();
  CMovieBuilder* child = c->childBuilder;
  if (!child || !recorder) {
    c->id = MCharacter::kNothing;
    return c->id;
  }
  CPicObj* button = StageObject(c->source);
  MFrame* states[kStates] = {};
  {
    // States are taken from the first four frames in order. A shorter timeline leaves the last
    // slots null, and frames after the fourth are ignored.
    MFrame* f = child->frameList;
    for (int s = 0; s < kStates && f; ++s, f = f->next)
      states[s] = f;
  }

  bool hasCxform = false;
  bool hasAlpha = false;
  for (MFrame* state : states)
    ForStarting(state, [&](MObject* p) {
      // Contents are defined ahead of the button's tag because its records name them by id.
      DefineCharacter(p->character, false);
      if (p->cxform.flags != 0) {
        hasCxform = true;
        hasAlpha = hasAlpha || ChangesAlpha(p->cxform);
      }
    });

  // The state sounds.
  int soundIds[kStates] = {};
  CPicFrame* soundFrames[kStates] = {};
  MSound* soundRecords[kStates] = {};
  bool anySound = false;
  if (button && (eventSetting >= 0 || (eventCompression >= 6 && eventCompression <= 17))) {
    for (int s = 0; s < kStates; ++s) {
      CPicFrame* key = objects.ButtonSound(button, s);
      CMediaSound* media = key ? key->GetSound() : nullptr;
      if (!media || !media->Loaded())
        continue;
      MSound* record = UseSound(media, key->GetSoundInPoint44(), key->GetSoundOutPoint44(), false);
      if (!record)
        continue;
      const int id = DefineSound(record);
      // The three arrays are filled together, so a non-zero id later guarantees a key frame and a
      // sound record for that state.
      if (id > 0) {
        soundIds[s] = id;
        soundFrames[s] = key;
        soundRecords[s] = record;
        anySound = true;
      }
    }
  }

  c->id = swfBuilder->NextId();
  const bool trackAsMenu = objects.TrackAsMenu(button);
  // Tag 7 is DefineButton and tag 34 is DefineButton2. The older tag has no byte for menu
  // tracking, so below player 3 that setting only causes a warning.
  recorder->StartTag(swfVersion < 3 ? 7 : 34, 1);
  recorder->PutWord(static_cast<unsigned short>(c->id));
  if (swfVersion < 3) {
    if (trackAsMenu)
      DoShowWarningString(this, 3, nullptr, c->source, CString());
    if (hasAlpha)
      DoShowWarningString(this, 2, nullptr, c->source, CString());
  } else {
    recorder->PutByte(trackAsMenu ? 1 : 0);
    recorder->PutWord(0);  // no condition actions follow the records
  }
  if (hasAlpha && !IsFeatureSupported(kFeatureAlpha))
    DoShowWarningString(this, 2, nullptr, c->source, CString());

  for (int s = 0; s < kStates; ++s) {
    ForStarting(states[s], [&](MObject* p) {
      MCharacter* ch = p->character;
      if (!ch || ch->id <= 0)
        return;
      // One record covers a run of states. A placement beginning in state 1 with two later links
      // gives 0x02 | 0x04 | 0x08 = 0x0E. Those later placements have an earlier state, so they get
      // no record of their own.
      int bits = 1 << s;
      int last = s;
      for (MObject* n = p->nextInTime; n && last + 1 < kStates; n = n->nextInTime)
        bits |= 1 << ++last;
      // Bits 0x20 and 0x10 announce a blend mode and a filter list, which only players from 8 on
      // read. The data written below must agree with these bits.
      if (swfVersion >= 8) {
        if (p->blendMode != 1 && p->blendMode != 0)
          bits |= 0x20;
        if (p->filters && p->filters->GetEnabledEffectSize() > 0)
          bits |= 0x10;
      }
      recorder->PutByte(static_cast<unsigned char>(bits));
      recorder->PutWord(static_cast<unsigned short>(ch->id));
      recorder->PutWord(p->GetAdjustedDepth(depthOffsets, true));
      if (CPicObj* source = StageObject(p->source); source && source->IsPicText() && kAllowSnapToPixel) {
        auto* text = static_cast<CPicText*>(source);
        if (text->IsSmallText()) {
          // The snapped position is stored in the placement itself, ahead of the matrix being
          // written.
          p->matrix.tx = SnapToPixel(p->matrix.tx);
          p->matrix.ty = SnapToPixel(p->matrix.ty);
        }
      }
      recorder->PutMatrix(&p->matrix);
      if (swfVersion > 2)
        recorder->PutColorTransform(&p->cxform, 1);
      // The format wants the filters after the colour transform and the blend mode last.
      if (bits & 0x10) {
        recorder->PutByte(static_cast<unsigned char>(p->filters->GetEnabledEffectSize()));
        p->filters->WriteEnabledFilters(*recorder);
      }
      if (bits & 0x20)
        recorder->PutByte(static_cast<unsigned char>(p->blendMode));

      // Placements beginning in the fourth state, the hit area, are not drawn, so no warnings are
      // given for them.
      if (s == 3)
        return;
      HeldFeatureFlag held(unsupportedFeature);
      if (p->clipPartner && !p->isClipEnd)
        DoShowWarningString(this, 59, p->frame, p->source, CString());
      // Neighbouring placements with the same source are reported once. Starting from null also
      // passes over leading placements without a source.
      CKestoObject* previous = nullptr;
      for (MObject* n = p; n; n = n->nextInTime) {
        if (n->source == previous)
          continue;
        previous = n->source;
        if (!n->visible)
          DoShowWarningString(this, 56, n->frame, n->source, CString());
        if (n->cacheAsBitmap) {
          DoShowWarningString(this, 45, n->frame, n->source, CString());
          if (n->cacheBackground.all != 0)
            DoShowWarningString(this, 58, n->frame, n->source, CString());
        }
        if (IsAS3() && ch->linkage) {
          if (ch->linkage->IsImported())
            DoShowWarningString(this, 61, n->frame, n->source, CString());
          else if (ch->linkage->IsExported() && ch->kind == MCharacter::kBitmap)
            DoShowWarningString(this, 60, n->frame, n->source, CString());
        }
      }
    });
  }
  // A zero byte ends the record list. It cannot be mistaken for a record, whose first byte has at
  // least one state bit set.
  recorder->PutByte(0);
  // The button's scripts: a size-report entry (or, in ActionScript 3
  // movies, the warning that they are ignored); no action bytes.
  WriteActions(kButtonActions, objects.InstanceActions(button), button, recorder);
  if (swfVersion < 3)
    recorder->PutByte(0);  // the empty action list
  recorder->FinishTag();

  // The transforms in tag 23 carry no index and are matched to the records by position. The walk
  // and the id test must therefore stay the same as in the record loop.
  if (swfVersion <= 2 && hasCxform) {
    recorder->StartTag(23, 1);
    recorder->PutWord(static_cast<unsigned short>(c->id));
    for (MFrame* state : states)
      ForStarting(state, [&](MObject* p) {
        if (p->character && p->character->id > 0)
          recorder->PutColorTransform(&p->cxform, 0);
      });
    recorder->FinishTag();
  }

  if (anySound) {
    recorder->StartTag(17, 1);
    recorder->PutWord(static_cast<unsigned short>(c->id));
    for (int s = 0; s < kStates; ++s) {
      // A word is written for each of the four states; a zero id has no sound settings behind it.
      recorder->PutWord(static_cast<unsigned short>(soundIds[s]));
      if (!soundIds[s])
        continue;
      CPicFrame* key = soundFrames[s];
      MSound* record = soundRecords[s];
      const int inPoint = key->GetSoundInPoint44();
      int outPoint = key->GetSoundOutPoint44();
      const CMediaSound* media = record->media;
      // An out point at or past the end of the sound is written as 0, meaning no cut. The max
      // keeps a negative value from becoming a huge unsigned one in the comparison.
      if (static_cast<uint64_t>(std::max(outPoint, 0)) >= media->sound.GetDuration44())
        outPoint = 0;
      // Points are made relative to where the defined sound begins: with a record in point of
      // 4410, a key running from 4410 to 8820 is written as 0 and 4410.
      recorder->PutSoundInfo(key->GetSoundEnvelope(), inPoint - record->inPoint,
                             outPoint ? outPoint - record->inPoint : 0, key->GetSoundLoops(), key->SyncFlags());
    }
    recorder->FinishTag();
  }
  return c->id;
}
