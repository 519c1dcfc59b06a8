// Sounds in the movie: the records of event sounds and their definitions,
// the format texts of the size report, and a timeline's sound output while
// its frames are written (stream head, StartSound, stream blocks) together
// with the frames of embedded video.
#include <algorithm>
#include <cstring>
#include <memory>

#include "AppFramework/SketchDoc.h"
#include "SoundCompressors/SoundCompressors.h"
#include "Library/LinkageProps.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaSound.h"
#include "ObjectStore/MediaVideoStream.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicVideoStream.h"
#include "SWFExport/MBUILDER.h"
#include "SWFExport/MovieBuild_p.h"
#include "SWFExport/MovieObjects.h"
#include "SWFExport/SRECORD.h"
#include "SWFExport/SWFBuilder.h"
#include "SWFExport/SizeReport.h"
#include "SWFExport/TimelineManager.h"
#include "SWFExport/FrameScriptMap.h"
#include "Utility/CStringZ.h"
#include "Utility/MasterHandlers.h"
#include "playerengine/AuthorSound.h"

using moviebuild::StageObject;

namespace moviebuild {

// Frames are first scanned by CollectFrameSound, which opens a record per event sound and raises
// the shared stream and event formats to the best any sound needs. WriteStreamHead must follow
// that scan, since it fixes the stream format and builds the mixer the later calls depend on.
// Then, frame by frame, event sounds are defined on first use and started by id, while stream
// blocks are mixed from keyframe sounds and the audio of placed videos. Video audio channels are
// held on the first object of a placement chain until VideoLeaving, a restart or ReleaseFrameMedia
// releases them. ReportSounds relies on the ids and sizes that DefineSound leaves in the records.
int MaxSoundFormat(int a, int b) {
  // A negative format means "no sound yet", so the other operand wins unchanged; this lets callers
  // start at -1 and accumulate.
  if (a < 0)
    return b;
  if (b < 0)
    return a;
  // The rate is a two-bit number, so it is compared as a whole, while the stereo and 16-bit flags
  // are merged bit by bit. For example 5 and 10 give flags 3 and rate 8, so 11.
  const int rate = std::max(a & soundformat::kRateMask, b & soundformat::kRateMask);
  return ((a | b) & (soundformat::kStereo | soundformat::k16Bit)) | rate;
}

int MinSoundFormat(int a, int b) {
  // A negative operand sets no limit here either: the other format is returned, and -1 when both
  // are negative.
  if (a < 0 || b < 0)
    return std::max(a, b) < 0 ? -1 : std::max(a, b);
  const int rate = std::min(a & soundformat::kRateMask, b & soundformat::kRateMask);
  return ((a & b) & (soundformat::kStereo | soundformat::k16Bit)) | rate;
}

std::vector<int16_t> DecodeForMix(const CAuthorSound& sound, uint16_t mixFormat, int inPoint44, int outPoint44);

}  // namespace moviebuild

using moviebuild::MaxSoundFormat;
using moviebuild::MinSoundFormat;

// Appends to the text instead of replacing it, so a caller can write a heading first. A kind
// outside 0 to 19 adds no codec text after the rate and channel count.
void PrintSoundFormat(CString& out, int format, int kind) {
  if (format < 0) {
    out += u"None";
    return;
  }
  static const char16_t* const kRates[] = {u" 5KHz", u"11KHz", u"22KHz", u"44KHz"};
  // The rate bits sit above the two flag bits, so shifting by 2 gives an index from 0 to 3; format
  // 11 gives index 2, 22KHz.
  out += kRates[(format & soundformat::kRateMask) >> 2];
  out += (format & soundformat::kStereo) ? u" Stereo" : u" Mono";
  CString text;
  if (kind >= 6 && kind <= 17) {
    text.Format(u" %i kbps MP3", CMp3Comp::kBitRates[kind - 6] / 1000);
  } else if (kind >= 0 && kind <= 5) {
    text.Format(u" %i bit ADPCM", kind);
  } else if (kind == 18) {
    text = u" Nellymoser";
  } else if (kind == 19) {
    text = u" 8KHz Nellymoser";
  }
  out += text;
}

// ---------------------------------------------------------------------------
// Event sound records

MSound* CMovieContext::UseSound(CMediaSound* sound, int inPoint, int outPoint, bool create) {
  // A sound item has one record however many frames play it. A later use widens the record's range
  // to cover both, so the single definition holds all the samples any frame needs: uses of 1000 to
  // 5000 and 3000 to 9000 leave 1000 to 9000. With create false this is a lookup that returns null
  // for a sound no frame was collected for.
  if (!sound)
    return nullptr;
  for (MSound* s = sounds; s; s = s->next) {
    if (s->media == sound) {
      s->inPoint = std::min(s->inPoint, inPoint);
      s->outPoint = std::max(s->outPoint, outPoint);
      return s;
    }
  }
  if (!create)
    return nullptr;
  MSound* s = soundPool.New();
  if (!s)
    return nullptr;
  s->media = sound;
  s->inPoint = inPoint;
  s->outPoint = outPoint;
  // Format and codec fall back to the publish settings independently, so a sound may keep its own
  // codec and still take the movie's format. The override setting replaces both.
  const bool exportFormat = overrideSounds || sound->exportOptions < 0;
  const bool exportKind = overrideSounds || sound->exportCompression < 0;
  s->format = exportFormat ? eventSetting : sound->exportOptions;
  s->kind = exportKind ? eventCompression : sound->exportCompression;
  if (s->kind >= 6 && s->kind <= 17) {
    // For MP3 kinds the format field is no sound format but a packed pair of encoder arguments:
    // half the value, and whether its low bit is clear. A publish setting is raised by one to
    // reach this packing, so 3 is stored as 4 and passed on as 2 and true. The sound's own options
    // are taken as they stand.
    if (exportFormat)
      s->format += 1;
    if (sound->Loaded()) {
      CAuthorSound result;
      CAuthorSound layout = sound->sound;
      // A compressed source is described to the trial encoder as 16-bit uncompressed at the same
      // rate and channel count, on a copy, so the media item keeps its real format.
      if (layout.Compressed())
        layout.format = static_cast<uint16_t>((layout.format & (soundformat::kStereo | soundformat::kRateMask)) |
                                              soundformat::k16Bit);
      // The trial shows which format the encoder really puts out, and that is what the stream head
      // has to announce. A zero result leaves the event format alone.
      CMp3Comp trial(&result, &layout, s->kind - 6, s->format / 2, !(s->format & 1));
      if (result.format)
        eventSoundFormat = MaxSoundFormat(eventSoundFormat, result.format & 0x0F);
    }
  } else {
    if (exportFormat)
      s->format = (s->format & 1) | (s->format * 2) | 2;
    // Holds the format down to what the source has, so nothing is converted upwards: 11 against a
    // source of 5 gives 5. The mask drops the source's compression bits.
    s->format = MinSoundFormat(s->format, sound->sound.format & 0x0F);
    eventSoundFormat = MaxSoundFormat(eventSoundFormat, s->format);
  }
  s->next = sounds;
  sounds = s;
  return s;
}

// Writes the definition on the first call and returns the stored id afterwards. Callers must treat
// a result of zero or less as "nothing to start".
int CMovieContext::DefineSound(MSound* s) {
  if (!s)
    return MCharacter::kNothing;
  if (s->id == 0) {
    CMediaSound* media = s->media;
    if (!media || !media->Loaded() || media->sound.nSamples == 0 || !recorder) {
      s->id = MCharacter::kNothing;
      return s->id;
    }
    // Listed before the import and export shortcuts below, so a sound that writes no samples of
    // its own is still counted as used, once per item.
    if (std::find(eventSounds.begin(), eventSounds.end(), media) == eventSounds.end())
      eventSounds.push_back(media);
    // An imported sound gets its id from the import tag, and no sample data is written.
    if (s->linkage && s->linkage->IsImported()) {
      s->id = GenerateImportTag(s->linkage);
      return s->id;
    }
    if (s->linkage && s->linkage->IsExported()) {
      const CString name =
          swfVersion < 9 || actionScriptVersion < 3 ? s->linkage->GetIdentifier() : s->linkage->GetClassname();
      // When the name already stands for a character in this movie, that id is reused and the
      // samples are not written a second time. Names are identifiers before SWF 9 or ActionScript
      // 3, and class names from there on.
      if (auto it = exportedNames.find(name); it != exportedNames.end() && it->second > 0) {
        s->id = it->second;
        return s->id;
      }
    }
    s->id = swfBuilder->NextId();
    CAuthorSound copy = media->sound;
    // Trimming cuts whole sample blocks, which only uncompressed data allows; a compressed sound
    // goes to the recorder at full length.
    if (!copy.Compressed()) {
      // The used part only. Points come from documents: they are held
      // inside the sound, the in point never after the out point.
      const int shift = copy.RateShift();
      const int64_t length = copy.nSamples;
      // Points count 44KHz samples, and the shift brings them to the sound's own rate. With a
      // shift of 1, points 44100 and 88200 become 22050 and 44100, leaving 22050 samples, or 88200
      // bytes at 4 bytes a block.
      const int64_t first = std::clamp<int64_t>(int64_t{std::max(s->inPoint, 0)} >> shift, 0, length);
      const int64_t end = std::clamp<int64_t>(int64_t{std::max(s->outPoint, 0)} >> shift, first, length);
      if (first > 0 || end < length) {
        const size_t block = static_cast<size_t>(copy.BytesPerBlock());
        const size_t bytes = static_cast<size_t>(end - first) * block;
        std::shared_ptr<CSampleBuffer> part = CSampleBuffer::Create(bytes);
        // If the buffer cannot be had, the untrimmed sound is written instead.
        if (part) {
          if (bytes)
            std::memcpy(part->Data(), copy.Data() + static_cast<size_t>(first) * block, bytes);
          // Only the local copy is pointed at the new buffer; the media item keeps its full
          // samples. Buffer, sample count and byte length have to change together.
          copy.samples = part;
          copy.nSamples = static_cast<uint32_t>(end - first);
          copy.dataLen = static_cast<uint32_t>(bytes);
        }
      }
    }
    const int start = recorder->GetPos();
    // Encoding reports its progress, and a cancel ends the export.
    recorder->soundProgress = [](void* context, double done) {
      auto* self = static_cast<CMovieContext*>(context);
      if (self->progress)
        self->progress->SetRelativePos(done);
      return self->CancelRequested();
    };
    // The callback casts this pointer back to the context, so it must be set before encoding
    // starts; both fields are cleared right after, so the recorder keeps no pointer to the
    // context.
    recorder->soundProgressContext = this;
    recorder->DefineSound(static_cast<unsigned short>(s->id), &copy, s->format, s->kind,
                          media->useImportedMP3Quality && !overrideSounds);
    recorder->soundProgress = nullptr;
    recorder->soundProgressContext = nullptr;
    s->size = recorder->GetPos() - start;
    // A compiled class without a character yet (negative id) is bound to this sound, and the first
    // binding stays.
    if (IsAS3() && s->classMap && s->classMap->m_hasCompiledClass && s->classMap->m_characterId < 0) {
      s->classMap->m_characterId = s->id;
      if (timelineManager)
        timelineManager->AddSymbolClassMapping(s->id, s->classMap->m_className);
    }
  }
  if (s->id == MCharacter::kNothing)
    return s->id;
  // Stands outside the first-use branch, so a sound defined by an earlier call reaches it as well.
  if (s->linkage && s->linkage->IsExported())
    GenerateExportTag(s->linkage, s->id);
  return s->id;
}

void CMovieContext::ReportSounds() {
  if (!sizeReport)
    return;
  CString lines;
  if (streamSoundFormat >= 0) {
    CStringZ head;
    head.LoadString("$$$/IDS_STREAM_SOUND=^nStream Sound: ");
    lines += head.GetString();
    PrintSoundFormat(lines, streamSoundFormat, streamCompression);
    lines += u"\n";
  }
  if (sounds) {
    CStringZ head;
    head.LoadString("$$$/IDS_EVENT_SOUNDS=^nEvent Sounds: ");
    lines += head.GetString();
    PrintSoundFormat(lines, eventSoundFormat, eventCompression);
    lines += u"\n";
  }
  if (!lines.IsEmpty())
    SizeReport::AddSoundReport(lines);
  for (MSound* s = sounds; s; s = s->next) {
    // Records that never received a usable id put nothing into the movie and are left out.
    if (!s->media || s->id <= 0)
      continue;
    SizeReportEntry entry(8);
    s->media->GetNameForLibrary(entry.m_name);
    entry.m_bytes = s->size;
    int format = s->format;
    if (s->kind >= 6 && s->kind <= 17 && s->media->Loaded()) {
      CAuthorSound result;
      CAuthorSound layout = s->media->sound;
      if (layout.Compressed())
        layout.format = static_cast<uint16_t>((layout.format & (soundformat::kStereo | soundformat::kRateMask)) |
                                              soundformat::k16Bit);
      // An MP3 record holds packed encoder arguments, which would print as a wrong rate, so the
      // trial of UseSound is repeated to get the real output format. A failed trial prints as
      // "None".
      CMp3Comp trial(&result, &layout, s->kind - 6, s->format >> 1, !(s->format & 1));
      format = result.format ? result.format & 0x0F : -1;
    }
    PrintSoundFormat(entry.m_detail, format, s->kind);
    if (SizeReport::PublishSizeReportXMLEnabled() && s->linkage && s->linkage->IsExported()) {
      entry.m_linkageIdentifier = s->linkage->GetIdentifier();
      entry.m_linkageClass = s->linkage->GetClassname();
      entry.m_linkageBaseClass = s->linkage->GetBaseClassname();
    }
    entry.Submit();
  }
  for (MCharacter* c = characters; c; c = c->next) {
    CMediaVideoStream* video = c->kind == MCharacter::kVideo ? moviebuild::VideoStreamOf(c->source) : nullptr;
    if (!video || c->id <= 0)
      continue;
    SizeReportEntry entry(6);
    video->GetNameForLibrary(entry.m_name);
    entry.m_bytes = video->UsedSize(CMediaVideoStream::kVideoList);
    if (SizeReport::PublishSizeReportXMLEnabled() && c->linkage && !c->linkage->IsNoLinkage()) {
      entry.m_linkageIdentifier = c->linkage->GetIdentifier();
      entry.m_linkageClass = c->linkage->GetClassname();
      entry.m_linkageBaseClass = c->linkage->GetBaseClassname();
    }
    entry.Submit();
  }
}

// ---------------------------------------------------------------------------
// Collecting a frame's sounds

void CMovieBuilder::CollectFrameSound(CPicLayer* layer, CPicFrame* key, int frameInPage) {
  // Gathers what the whole timeline needs before anything is written. A stream sound only raises
  // the stream format, while an event sound gets a record, which WriteFrameEventSounds later
  // depends on finding.
  if (!key || !key->HasSound() || layer->IsGuide() || !context)
    return;
  CMediaSound* media = key->GetSound();
  if (!media || !media->Loaded())
    return;
  const int mode = key->GetSoundSyncMode();
  if (mode == CSoundFrameData::kStream) {
    if (context->swfVersion > 3 && (context->streamSetting >= 0 ||
                                    (context->streamCompression >= 6 && context->streamCompression <= 17)))
      streamSoundFormat = MaxSoundFormat(streamSoundFormat, StreamFormatOf(media->sound));
    return;
  }
  // A stop needs no samples, so it opens no record. It is still written later if some other frame
  // plays the same sound.
  if (mode == CSoundFrameData::kStop)
    return;
  // With event sounds switched off no record is made, so the later lookup finds none and the frame
  // starts nothing.
  if (context->eventSetting < 0 && context->eventCompression <= 5)
    return;
  if (const SoundEnvelope* envelope = key->GetSoundEnvelope(); envelope && envelope->Count() > 0)
    for (int i = 0; i < envelope->Count(); ++i)
      if (envelope->points[i].level0 != envelope->points[i].level1)
        context->stereoEnvelope = true;
  MSound* s = context->UseSound(media, key->GetSoundInPoint44(), key->GetSoundOutPoint44(), true);
  if (s && !s->beforeClassFrame && IsAS3() && context->as3ClassExportFrame > 0) {
    // A child timeline takes the answer from its own character, since its frame numbers do not
    // count on the main timeline. Otherwise the scene's offset is added: a scene starting at 10
    // and frame 3 give 13, which lies before an export frame of 15. The flag is set by the
    // earliest need and is not cleared again here.
    const bool before = isChildBuilder ? character && character->beforeClassFrame
                                       : (frameScriptMap ? frameScriptMap->m_sceneFirstFrame : 0) + frameInPage <
                                             context->as3ClassExportFrame;
    if (before)
      s->beforeClassFrame = true;
  }
}

// Finds the format one sound would have in the stream, with the same packing and expansion of
// settings as UseSound, so that CollectFrameSound can take the maximum over all stream sounds.
int CMovieBuilder::StreamFormatOf(const CAuthorSound& sound) const {
  const int setting = context->streamSetting;
  const int kind = context->streamCompression;
  int format = 0;
  if (kind >= 6 && kind <= 17) {
    CAuthorSound result;
    CAuthorSound layout = sound;
    if (layout.Compressed())
      layout.format = static_cast<uint16_t>((layout.format & (soundformat::kStereo | soundformat::kRateMask)) |
                                            soundformat::k16Bit);
    CMp3Comp trial(&result, &layout, kind - 6, (setting + 1) / 2, !((setting + 1) & 1));
    format = result.format;
  } else {
    format = MinSoundFormat((setting * 2) | (setting & 1) | 2, sound.format & 0x0F);
  }
  return format & 0x0F;
}

// ---------------------------------------------------------------------------
// The frame mixer of a timeline's stream

class CMovieBuilder::StreamMixer {
 public:
  // One playing sound, already decoded to the mix format. The position counts single values, not
  // stereo pairs. The owner is the key for early removal and is null for keyframe sounds.
  struct Channel {
    std::vector<int16_t> samples;  // the mix format, interleaved
    size_t position = 0;
    CAuthorSoundChannel* owner = nullptr;
  };
  uint16_t format = 0;  // uncompressed, 16-bit
  int frameSamples = 0;
  std::vector<Channel> channels;
  std::vector<int16_t> mixed;
  std::vector<uint8_t> out;

  int Channels() const { return (format & soundformat::kStereo) ? 2 : 1; }
  void Add(const CAuthorSound& sound, int inPoint44, int outPoint44, CAuthorSoundChannel* owner) {
    Channel c;
    c.samples = moviebuild::DecodeForMix(sound, format, inPoint44, outPoint44);
    c.owner = owner;
    if (!c.samples.empty())
      channels.push_back(std::move(c));
  }
  void Remove(CAuthorSoundChannel* owner) {
    channels.erase(std::remove_if(channels.begin(), channels.end(),
                                  [owner](const Channel& c) { return owner && c.owner == owner; }),
                   channels.end());
  }
  // Mixes one frame; false when it is silent.
  bool Mix(uint16_t outFormat) {
    // Must run for each frame of sound even if the result is dropped, because this is what moves
    // the channels forward.
    const size_t count = static_cast<size_t>(frameSamples) * Channels();
    mixed.assign(count, 0);
    bool audible = false;
    for (Channel& c : channels) {
      for (size_t i = 0; i < count && c.position < c.samples.size(); ++i, ++c.position) {
        const int v = mixed[i] + c.samples[c.position];
        // Sums saturate instead of wrapping round: 30000 + 10000 becomes 32767, not a negative
        // value.
        mixed[i] = static_cast<int16_t>(std::clamp(v, -32768, 32767));
        audible = audible || c.samples[c.position] != 0;
      }
    }
    // Finished channels are dropped after mixing, so a sound ending inside the frame is still
    // heard up to its last sample.
    channels.erase(std::remove_if(channels.begin(), channels.end(),
                                  [](const Channel& c) { return c.position >= c.samples.size(); }),
                   channels.end());
    const int outBlock = ((outFormat & soundformat::kStereo) ? 2 : 1) * ((outFormat & soundformat::k16Bit) ? 2 : 1);
    // The conversion below works in place, so the buffer has to hold the larger of the two
    // layouts. For 1000 samples, 16-bit stereo takes 4000 bytes even when the mono output needs
    // 2000.
    out.assign(std::max(count * 2, static_cast<size_t>(frameSamples) * outBlock) + 16, 0);
    std::memcpy(out.data(), mixed.data(), count * 2);
    if ((outFormat & 0x0F) != format)
      ConvertSound(format, static_cast<uint16_t>(outFormat & 0x0F), out.data(), frameSamples << (3 - ((format >> 2) & 3)));
    out.resize(static_cast<size_t>(frameSamples) * outBlock);
    return audible;
  }
};

// The mixer type is complete only in this source, so the owning pointer needs its delete here.
void CMovieBuilder::StreamMixerDeleter::operator()(StreamMixer* mixer) const { delete mixer; }

void CMovieBuilder::WriteStreamHead() {
  // Starts each timeline with no sounds left over from an earlier one. While the mixer is null,
  // stream blocks and video audio are skipped.
  mixer.reset();
  if (!context || !recorder)
    return;
  const int eventFormat = context->eventSoundFormat;
  if (streamSoundFormat < 0) {
    // Without stream sound a head is still written if there are event sounds, to announce their
    // format.
    if (eventFormat >= 0)
      recorder->SetSoundStream(eventFormat, nullptr, 0, 0);
    return;
  }
  if (!context->IsFeatureSupported(CMovieContext::kFeatureStreamingSound))
    DoShowWarningString(context, 40, nullptr, nullptr, CString());
  const int kind = context->streamCompression;
  int mixFormat = streamSoundFormat;
  int mp3Value = 0;
  if (kind >= 6 && kind <= 17) {
    if (!context->IsFeatureSupported(CMovieContext::kFeatureMp3Codec))
      DoShowWarningString(context, 36, nullptr, nullptr, CString());
    mp3Value = context->streamSetting + 1;
  } else if (kind == 18 || kind == 19) {
    if (!context->IsFeatureSupported(CMovieContext::kFeatureSpeechCodec)) {
      DoShowWarningString(context, 35, nullptr, nullptr, CString());
      // The codec cannot play in the target, so the format is cleared and WriteFrameStreamBlock
      // writes nothing for this timeline. The MP3 check above warns and carries on.
      streamSoundFormat = -1;
      return;
    }
    // Kind 18 keeps the rate but forces 16-bit mono, so 11 becomes 10; kind 19 uses one fixed
    // format whatever the sources are.
    mixFormat = kind == 18 ? ((streamSoundFormat & ~3) | 2) : 14;
    streamSoundFormat = mixFormat;
  }
  CAuthorSound format;
  format.format = static_cast<uint16_t>(mixFormat & 0x0F);
  recorder->SetSoundStream(MaxSoundFormat(streamSoundFormat, eventFormat), &format, kind, mp3Value);
  mixer.reset(new StreamMixer());
  mixer->format = static_cast<uint16_t>((mixFormat & (soundformat::kStereo | soundformat::kRateMask)) |
                                        soundformat::k16Bit);
  // Read after SetSoundStream, because the recorder's stream sound tells how many samples one
  // frame takes.
  mixer->frameSamples = recorder->streamSound ? static_cast<int>(recorder->streamSound->nSamples) : 0;
}

void CMovieBuilder::AddStreamingSound(MFrame* frame) {
  if (!mixer || !context)
    return;
  MFrame* ahead = frame;
  // Blocks that hold several frames of sound put the mixer ahead of the picture, so the keyframes
  // to start are looked up that far ahead: with a lead of 2, frame 10 starts the sounds of frame
  // 12. Past the last frame nothing new starts.
  for (int i = 0; i < mp3Lead && ahead; ++i)
    ahead = ahead->next;
  if (!ahead || !ahead->page || !ahead->page->GetContent())
    return;
  CSketchDoc* doc = context->document;
  const bool exportHidden = !doc || doc->GetPublishProfileInt(u"Vector", u"Invisible Layer", 1) != 0;
  for (CPicObj* row = ahead->page->GetContent()->GetFirstChild(); row; row = row->GetNext()) {
    CPicLayer* layer = row->GetCPicLayerPtr();
    if (!layer || (layer->IsHidden() && !exportHidden))
      continue;
    // A sound is added just at the frame where its keyframe begins; on the keyframe's other frames
    // it is already in the mixer.
    CPicFrame* key = moviebuild::KeyframeStartingAt(layer, ahead->frameNumber);
    if (!key || !key->HasSound() || key->GetSoundSyncMode() != CSoundFrameData::kStream)
      continue;
    CMediaSound* media = key->GetSound();
    if (!media || !media->Loaded())
      continue;
    context->streamSounds.push_back(media);
    mixer->Add(media->sound, key->GetSoundInPoint44(), key->GetSoundOutPoint44(), nullptr);
  }
}

void CMovieBuilder::WriteFrameStreamBlock(MFrame* frame) {
  // The most frames of sound one stream block takes.
  constexpr int kMostPasses = 64;
  if (streamSoundFormat < 0 || !mixer || !recorder || !recorder->streamSound)
    return;
  const int kind = recorder->streamSetting;
  const uint16_t outFormat = recorder->streamSound->format;
  // These kinds take exactly one frame of sound per movie frame, so there is no lead, and a silent
  // frame writes no block.
  if (kind >= 0 && kind <= 5) {
    AddStreamingSound(frame);
    if (mixer->Mix(outFormat))
      recorder->WriteSoundBlock(mixer->out.data());
    return;
  }
  const bool mp3 = kind >= 6 && kind <= 17;
  if (!mp3 && context->swfVersion <= 5)
    return;
  const bool needs = mp3 ? recorder->QueryMp3NeedsData() : recorder->QueryFramedNeedsData();
  if (!needs) {
    if (recorder->streamStartFrame >= 0) {
      if (mp3)
        recorder->WriteMp3EmptyBlock();
      else
        recorder->WriteFramedEmptyBlock();
    }
    // The encoder still has enough sound for this frame, so nothing is mixed and the picture
    // catches up by one. If frame 10 took three frames of sound, the lead is 2 and falls to 0 over
    // frames 11 and 12.
    if (mp3Lead > 0)
      --mp3Lead;
    return;
  }
  bool audibleSeen = false;
  for (int pass = 0;; ++pass) {
    if (pass > 0)
      ++mp3Lead;
    AddStreamingSound(frame);
    const bool audible = mixer->Mix(outFormat);
    audibleSeen = audibleSeen || audible;
    // Silence at the start of a block is passed as null. Once sound was heard in this block, MP3
    // gets the silent frames as data too, while the framed codecs get null for each silent one.
    void* buffer = audibleSeen && (mp3 || audible) ? mixer->out.data() : nullptr;
    if (buffer && recorder->streamStartFrame < 0)
      recorder->streamStartFrame = recorder->frameCount;
    if (pass == 0) {
      // The stream has not begun and this frame is silent, so it is skipped; the stream starts at
      // the first audible frame.
      if (recorder->streamStartFrame < 0)
        return;
      if (mp3)
        recorder->WriteMp3StartBlock(buffer == nullptr);
      else
        recorder->WriteFramedStartSoundBlock();
    }
    const bool more = mp3 ? recorder->WriteMp3SoundBlock(buffer) : recorder->WriteFramedSoundBlock(buffer, kind == 19);
    if (!more)
      break;
    if (pass >= kMostPasses) {
      // A block that keeps asking for sound is closed here.
      if (!mp3)
        recorder->FinishTag();
      break;
    }
  }
  if (mp3)
    recorder->WriteMp3EndBlock();
}

// ---------------------------------------------------------------------------
// Event sounds of a frame

void CMovieBuilder::WriteFrameEventSounds(MFrame* frame, bool exportHidden) {
  if (!context || !recorder || !frame->page || !frame->page->GetContent())
    return;
  // The event format is still negative if no event sound was collected for the movie.
  if (context->swfVersion <= 3 || context->eventSoundFormat < 0)
    return;
  for (CPicObj* row = frame->page->GetContent()->GetFirstChild(); row; row = row->GetNext()) {
    CPicLayer* layer = row->GetCPicLayerPtr();
    if (!layer || layer->IsGuide() || (layer->IsHidden() && !exportHidden))
      continue;
    CPicFrame* key = moviebuild::KeyframeStartingAt(layer, frame->frameNumber);
    if (!key || !key->HasSound() || key->GetSoundSyncMode() == CSoundFrameData::kStream)
      continue;
    // Lookup only: it yields null when no frame was collected as playing the sound, as for a stop
    // of a sound that is never started.
    MSound* s = context->UseSound(key->GetSound(), key->GetSoundInPoint44(), key->GetSoundOutPoint44(), false);
    if (!s)
      continue;
    if (s->kind > 17 && !context->IsFeatureSupported(CMovieContext::kFeatureSpeechCodec)) {
      DoShowWarningString(context, 35, frame, key, CString());
      continue;
    }
    if (s->kind > 5 && s->kind <= 17 && !context->IsFeatureSupported(CMovieContext::kFeatureMp3Codec))
      DoShowWarningString(context, 36, frame, key, CString());
    // The definition has to stand in the movie before the tag that starts it, and it writes tags
    // of its own, so it must come before StartTag below.
    if (context->DefineSound(s) <= 0)
      continue;
    const bool byClass = context->swfVersion >= 9 && context->actionScriptVersion >= 3 && s->linkage &&
                         s->linkage->IsImported();
    if (byClass) {
      // Tag 89 (StartSound2) names the sound by class, used for imported ActionScript 3 sounds;
      // tag 15 (StartSound) uses the character id.
      recorder->StartTag(89, 1);
      recorder->PutString(s->linkage->GetClassname().GetString());
    } else {
      recorder->StartTag(15, 1);
      recorder->PutWord(static_cast<unsigned short>(s->id));
    }
    const int inPoint = key->GetSoundInPoint44();
    int outPoint = key->GetSoundOutPoint44();
    // An out point at or beyond the end of the sound is the same as none, and 0 stands for that
    // below.
    if (outPoint < 0 || static_cast<uint64_t>(outPoint) >= s->media->sound.GetDuration44())
      outPoint = 0;
    // The points are given relative to the record's in point, where a trimmed definition begins: a
    // frame entering at 30000 in a record starting at 10000 is written as 20000.
    recorder->PutSoundInfo(key->GetSoundEnvelope(), std::max(inPoint - s->inPoint, 0),
                           outPoint ? std::max(outPoint - s->inPoint, 0) : 0, key->GetSoundLoops(),
                           key->SyncFlags());
    recorder->FinishTag();
  }
}

// ---------------------------------------------------------------------------
// Embedded video

void CMovieBuilder::VideoEntering(MObject* p) {
  if (!context || context->swfVersion <= 5 || !p->character || p->character->kind != MCharacter::kVideo)
    return;
  CPicObj* source = StageObject(p->source);
  CMediaVideoStream* stream = source ? moviebuild::VideoStreamOf(source) : nullptr;
  if (!stream)
    return;
  if (mixer) {
    if (CAuthorSoundChannel* channel = stream->SoundChannel()) {
      // The channel is kept on the object until it is released by VideoLeaving, a restart in
      // WriteFrameVideo or ReleaseFrameMedia.
      p->videoChannel = channel;
      mixer->Add(channel->Sound(), 0, INT32_MAX, channel);
    }
  }
  // One entry per character: several placements share one set of video frames, so the picture data
  // is not written once per instance.
  for (VideoEntry& entry : videos) {
    if (entry.character == p->character) {
      ++entry.uses;
      return;
    }
  }
  videos.push_back(VideoEntry{p->character, stream, 1, 0});
}

void CMovieBuilder::VideoLeaving(MObject* p) {
  // The channel lives on the chain's first object, whichever placement is leaving. The mixer must
  // let go of it before the release, as the pointer is its key for removal.
  MObject* first = p->FirstInChain();
  if (!first || !first->videoChannel)
    return;
  if (mixer)
    mixer->Remove(first->videoChannel);
  first->videoChannel->Release();
  first->videoChannel = nullptr;
}

void CMovieBuilder::WriteFrameVideo(MFrame* frame) {
  if (!context || context->swfVersion <= 5 || !recorder)
    return;
  for (MObject* p = frame->firstObject; p; p = p->next) {
    MObject* first = p->FirstInChain();
    // A later placement of a video whose ratio is back at 0 shows the first picture again, so its
    // sound is restarted too: the old channel is taken out and a fresh one is added from the
    // beginning.
    if (!p->prevInTime || !p->character || p->character->kind != MCharacter::kVideo || p->ratio != 0 || !first ||
        !first->videoChannel || !mixer)
      continue;
    CMediaVideoStream* stream = moviebuild::VideoStreamOf(p->source);
    if (!stream)
      continue;
    mixer->Remove(first->videoChannel);
    first->videoChannel->Release();
    first->videoChannel = stream->SoundChannel();
    if (first->videoChannel)
      mixer->Add(first->videoChannel->Sound(), 0, INT32_MAX, first->videoChannel);
  }
  for (VideoEntry& entry : videos) {
    // A video without a usable character id does not advance, so its first frame is not lost while
    // it waits to be defined.
    if (entry.nextFrame >= entry.stream->CountFrames() || entry.character->id <= 0)
      continue;
    // Advances before the checks below, so an unusable frame is passed over and the following ones
    // keep their own numbers.
    const int index = entry.nextFrame++;
    const std::vector<CMediaVideoStream::Node>& nodes = entry.stream->Nodes(CMediaVideoStream::kVideoList);
    if (index < 0 || static_cast<size_t>(index) >= nodes.size())
      continue;
    const CMediaVideoStream::Node& node = nodes[static_cast<size_t>(index)];
    const uint8_t* data = entry.stream->Data(CMediaVideoStream::kVideoList);
    const uint32_t used = entry.stream->UsedSize(CMediaVideoStream::kVideoList);
    // The offset is compared first so that the unsigned subtraction cannot wrap. With 100 bytes
    // used, offset 90 and length 20, only 10 bytes remain and the frame is skipped.
    if (!data || node.length <= 0 || node.offset > used || static_cast<uint32_t>(node.length) > used - node.offset)
      continue;
    // VP6 frames are stored with one leading byte the movie leaves out.
    const bool vp6 = entry.stream->mediaType == 4 || entry.stream->mediaType == 5;
    const int skip = vp6 ? 1 : 0;
    if (node.length - skip <= 0)
      continue;
    hasVideo = true;
    // Tag 61 (VideoFrame) carries the stream's character id, the frame number and the picture
    // data.
    recorder->StartTag(61, 1);
    recorder->PutWord(static_cast<unsigned short>(entry.character->id));
    recorder->PutWord(static_cast<unsigned short>(index));
    recorder->PutData(data + node.offset + skip, node.length - skip);
    recorder->FinishTag();
  }
}

void CMovieBuilder::ReleaseFrameMedia() {
  for (MFrame* frame = frameList; frame; frame = frame->next)
    for (MObject* p = frame->firstObject; p; p = p->next)
      if (p->videoChannel) {
        // Clearing the pointer after the release keeps a later VideoLeaving or second call from
        // releasing the channel again.
        p->videoChannel->Release();
        p->videoChannel = nullptr;
      }
  mixer.reset();
  videos.clear();
}
