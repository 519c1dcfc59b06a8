// Builds movies of documents that the input describes (layers, keyframes,
// masks, nested masks, clips of symbols with names, movie clip and button
// instances, keyframe sounds with their points and sync modes, embedded
// video, script-class components, moving shapes, sound settings, versions
// and document types) and checks that every movie
// reads back: the SWF reader takes it, and its frame count is the number of
// ShowFrame tags. A build may stop with the user-cancel exception (too many
// characters or depths), never otherwise.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaSound.h"
#include "ObjectStore/MediaVideoStream.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/PicVideoStream.h"
#include "playerengine/AuthorSound.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicText.h"
#include "AppFramework/MediaDocument.h"
#include "AppFramework/SketchDoc.h"
#include "SWFExport/MBUILDER.h"
#include "SWFExport/SRECORD.h"
#include "SwfReader/SwfReader.h"
#include "SWFExport/MovieObjects.h"
#include "Utility/MasterHandlers.h"
#include "Utility/TraceHost.h"
#include "mivrel/Exceptions.h"
#include "mivrel/File.h"
#include "testing/FuzzTarget.h"

namespace {

// Each call to Next uses up one byte and returns it modulo the limit, so no result exceeds 255
// however large the limit is. Past the end it returns 0, so a short or empty input still describes
// a complete document and the loops that count down from it end. The limit must be positive. The
// bytes are borrowed from the caller.
class Input {
 public:
  Input(const uint8_t* d, size_t n) : data(d), size(n) {}
  int Next(int limit) { return at < size ? data[at++] % limit : 0; }

 private:
  const uint8_t* data;
  size_t size;
  size_t at = 0;
};

// A shape placed per frame: moving or still, named or not.
class Shape : public CPicShape {
 public:
  Shape(int step, bool named, int size) : step(step), named(named), size(size) {}
  void DrawMovie(IMovieBuilder* builder) override {
    CMovieBuilderState keep(builder);
    // The shape moves sideways by step for each frame: step 5 puts it at 15 in frame 3, and step 0
    // leaves it still. 0x10000 is 1.0 in 16.16 fixed point.
    const MATRIX m{0x10000, 0, 0, 0x10000, step * builder->FrameNum(), 0};
    builder->Concat(&m);
    builder->DrawObject(this, 0, named ? &name : nullptr);
  }
  void GetBounds(CPicBounds* bounds, bool, bool) override {
    // Size 100 gives -100 to 100 across and -50 to 100 down, added for the whole frame range. The
    // sideways movement is applied only in DrawMovie.
    const SRECT r{-size, size, -size / 2, size};
    bounds->Add(&r, -kLastFrame, kLastFrame);
  }
  int step;
  bool named;
  int size;
  CString name{u"shape"};
};

// Places the page without a name (0), always as "a" (1), or as "a" in odd frames and "b" in even
// ones (2), so one instance can change its name while it stays on the stage. The page is borrowed.
class Clip : public CPicObj {
 public:
  Clip(CDocumentPage* p, int naming) : page(p), naming(naming) {}
  void DrawMovie(IMovieBuilder* builder) override {
    const CString* n = naming == 0 ? nullptr : naming == 1 ? &a : (builder->FrameNum() % 2 ? &a : &b);
    builder->DrawObject(page, 0, n);
  }
  CDocumentPage* page;
  int naming;
  CString a{u"a"};
  CString b{u"b"};
};

// Returning true from IsPicASObj marks it as a script object; its class name comes from
// Objects::StageClassname.
class Component : public CPicObj {
 public:
  bool IsPicASObj() const override { return true; }
  void DrawMovie(IMovieBuilder* builder) override { builder->DrawObject(this, 0, nullptr); }
};

// Holds levels + 1 shapes: all but the last are masks, the last is the masked content. With 2
// levels the calls are DefineClip, shape 0, BeginClip, DefineClip, shape 1, BeginClip, shape 2,
// EndClip, EndClip. With 0 levels one plain shape is drawn.
class Masks : public CPicObj {
 public:
  explicit Masks(int levels) {
    for (int i = 0; i <= levels; ++i)
      shapes.push_back(std::make_unique<Shape>(i, false, 100 + i));
  }
  void DrawMovie(IMovieBuilder* builder) override { DrawLevel(builder, 0); }
  // The recursion ends at the last shape, which the constructor ensures exists. Each BeginClip is
  // closed only after the deeper levels have returned, so the pairs stay nested.
  void DrawLevel(IMovieBuilder* builder, size_t level) {
    if (level + 1 == shapes.size()) {
      shapes[level]->DrawMovie(builder);
      return;
    }
    builder->DefineClip();
    shapes[level]->DrawMovie(builder);
    builder->BeginClip();
    DrawLevel(builder, level + 1);
    builder->EndClip();
  }
  std::vector<std::unique_ptr<Shape>> shapes;
};

// Gives the export fixed answers about components; only the need for the motion runtime varies
// with the input.
class Objects : public MovieObjects {
 public:
  bool RequiresMotionRuntime(CPicObj*) override { return motion; }
  CString StageClassname(CPicObj*) override { return u"fl.Component"; }
  bool ASObjEqualForExport(CPicObj*, CPicObj*) override { return true; }
  bool motion = true;
};

class Quiet : public kestoprocore::trace::TraceHandler {
 public:
  void HandleAppendString(const std::u16string&) override {}
};

// The media the input's keyframes and instances use.
struct Media {
  // Points at a page on the stack of Build. The sounds and videos are heap objects that Build
  // deletes at its end.
  CDocumentPage* button = nullptr;
  std::vector<CMediaSound*> sounds;
  std::vector<CMediaVideoStream*> videos;
};

CMediaSound* MakeSound(Input& in, CSketchDoc& doc) {
  auto* sound = new CMediaSound;
  sound->Create(&doc, true);
  static const uint16_t kFormats[] = {0x00, 0x02, 0x03, 0x06, 0x0B, 0x0E, 0x0F};
  // Format and sample count are set before SizeBytes is called, since the data length follows from
  // them. The count runs from 0 to 3,750 in steps of 250, so an empty sound is possible too.
  sound->sound.format = kFormats[in.Next(7)];
  sound->sound.nSamples = static_cast<uint32_t>(in.Next(16) * 250);
  sound->sound.dataLen = static_cast<uint32_t>(sound->sound.SizeBytes());
  sound->sound.samples = CSampleBuffer::Create(sound->sound.dataLen);
  const int seed = in.Next(256);
  for (uint32_t i = 0; i < sound->sound.dataLen; ++i)
    sound->sound.Data()[i] = static_cast<uint8_t>(i * 37 + seed);
  // Taking one off makes -1 possible here and in the options: the compression runs from -1 to 19,
  // the options from -1 to 15.
  sound->exportCompression = in.Next(21) - 1;
  sound->exportOptions = in.Next(17) - 1;
  return sound;
}

CMediaVideoStream* MakeVideo(Input& in, CSketchDoc& doc) {
  static const uint32_t kCodecs[] = {CMediaVideoStream::kSpark, CMediaVideoStream::kScreenVideo,
                                     CMediaVideoStream::kVP6, CMediaVideoStream::kVP6Alpha,
                                     CMediaVideoStream::kOtherCodec};
  auto* video = new CMediaVideoStream(kCodecs[in.Next(5)]);
  video->Create(&doc, true);
  for (int f = in.Next(8); f > 0; --f) {
    // A frame has 0 to 3 bytes. An empty one is attached as a null pointer with length 0.
    std::vector<uint8_t> frame(static_cast<size_t>(in.Next(4)), static_cast<uint8_t>(f));
    video->Attach(CMediaVideoStream::kVideoList, frame.empty() ? nullptr : frame.data(),
                  static_cast<int32_t>(frame.size()), 1, CMediaVideoStream::kKeyFrame);
  }
  video->SetIsBundledDeviceVideo(in.Next(6) == 0);
  return video;
}

// Gives the layer 1 to 3 keyframes, each 1 to 4 frames long with up to 3 random objects. Clips
// need a symbol and depth 0; the layers of the symbol and the button are filled with a null symbol
// and depth 1, so no page can come to contain itself. Without media a keyframe gets no instances,
// sounds or video.
void Fill(Input& in, CPicLayer* layer, CDocumentPage* symbol, int depth, Media* media = nullptr) {
  const int keyframes = 1 + in.Next(3);
  for (int k = 0; k < keyframes; ++k) {
    CPicFrame* key = layer->Create();
    key->SetDuration(1 + in.Next(4));
    if (in.Next(4) == 0)
      key->SetLabel(in.Next(2) ? u"a" : u"b", in.Next(3) == 0 ? CPicFrame::kLabelComment : CPicFrame::kLabelName);
    const int objects = in.Next(4);
    for (int o = 0; o < objects; ++o) {
      // Value 4 has no case of its own and falls to the default, a still shape. Value 1 adds
      // nothing when clips are not allowed.
      switch (in.Next(6)) {
        case 0: key->AddChild(new Shape(in.Next(50), in.Next(2) != 0, 1 + in.Next(5000))); break;
        case 1:
          if (symbol && depth == 0)
            key->AddChild(new Clip(symbol, in.Next(3)));
          break;
        case 2: key->AddChild(new Component); break;
        case 3: key->AddChild(new Masks(in.Next(40))); break;
        case 5: {
          // A text field of any kind, flags, orientation, ranges and content.
          auto* text = new CPicText(0);
          text->SetTextType(in.Next(3));
          text->editFlags = static_cast<uint32_t>(in.Next(256)) | static_cast<uint32_t>(in.Next(256)) << 8 |
                            static_cast<uint32_t>(in.Next(4)) << 16;
          std::u16string chars;
          // Up to 11 characters: about one in four is a carriage return, which breaks the text
          // into paragraphs, and the others lie between 0x20 and 0xE7.
          for (int n = in.Next(12); n > 0; --n)
            chars.push_back(static_cast<char16_t>(in.Next(4) == 0 ? 13 : 0x20 + in.Next(200)));
          text->InsertValidWideChars(chars.c_str(), int(chars.size()), text->glyphs[0].styleIndex);
          for (CTextStyle& style : text->styles) {
            style.orientation = static_cast<uint8_t>(in.Next(2));
            style.aliasText = static_cast<uint8_t>(in.Next(2));
            style.antiAlias.mode = static_cast<uint8_t>(in.Next(3));
            style.color.rgb.alpha = static_cast<uint8_t>(in.Next(2) ? 255 : 128);
            style.url = in.Next(4) == 0 ? u"http://a" : u"";
          }
          text->uniGlyphRanges = in.Next(3) == 0 ? u"1|3" : u"";
          text->maxLength = static_cast<uint16_t>(in.Next(3));
          text->InvalChars(0, 0xffff);
          key->AddChild(text);
          break;
        }
        default: key->AddChild(new Shape(0, false, 300)); break;
      }
    }
    if (!media)
      continue;
    // Instances of kinds, a sound and a video on some keyframes.
    if (in.Next(3) == 0) {
      CDocumentPage* page = in.Next(2) && media->button ? media->button : symbol;
      if (page) {
        auto* instance = new CPicSymbol(false);
        instance->Attach(page);
        // The button page always gets behavior 1, while the symbol gets any value from 0 to 2.
        instance->SetBehavior(page == media->button ? 1 : in.Next(3));
        instance->SetInstanceName(in.Next(2) ? u"n" : u"");
        instance->SetTrackAsMenu(in.Next(2) != 0);
        key->AddChild(instance);
      }
    }
    if (!media->sounds.empty() && in.Next(2) == 0) {
      key->SetSound(media->sounds[static_cast<size_t>(in.Next(static_cast<int>(media->sounds.size())))]);
      key->SetSoundSyncMode(in.Next(4));
      // The in point runs from -4000 to 12,000 and the out point from -3000 to 18,000 or the whole
      // sound. Points before the start, past the end and in reversed order all occur.
      key->SetSoundInPoint44(in.Next(5) * 4000 - 4000);
      key->SetSoundOutPoint44(in.Next(2) ? CSoundFrameData::kWholeSound : in.Next(8) * 3000 - 3000);
      key->SetSoundLoops(1 + in.Next(3));
    }
    if (!media->videos.empty() && in.Next(3) == 0) {
      auto* video = new CPicVideoStream();
      video->SetVideoStream(media->videos[static_cast<size_t>(in.Next(static_cast<int>(media->videos.size())))]);
      key->AddChild(video);
    }
  }
}

// Reads the settings, builds symbol, button, media and scene, exports the movie and checks the
// bytes. The input is used up in the order of the Next calls, so adding or moving one changes what
// the later bytes mean and saved inputs then describe other documents.
void Build(const uint8_t* data, size_t size) {
  Input in(data, size);
  Objects objects;
  objects.motion = in.Next(2) != 0;
  // The handler is a local object, so the previous one is kept and put back at the end; otherwise
  // a pointer to a dead object would stay installed.
  MovieObjects* previousObjects = InstallMovieObjects(&objects);
  const int version = 1 + in.Next(13);
  const int actionScript = 1 + in.Next(3);
  CSketchDoc doc(in.Next(3));
  doc.SetInvisibleLayerSetting(in.Next(2));

  CDocumentPage symbol(&doc);
  symbol.SetSymbolNumber(1);
  symbol.SetSymbolType(CDocumentPage::kMovieClip);
  symbol.SetContent(new CPicPage);
  for (int l = 1 + in.Next(3); l > 0; --l) {
    auto* layer = new CPicLayer;
    symbol.GetContent()->AddChild(layer, CPicObj::kLast);
    Fill(in, layer, nullptr, 1);
  }

  Media media;
  CDocumentPage button(&doc);
  button.SetSymbolNumber(2);
  button.SetSymbolType(CDocumentPage::kButton);
  button.SetContent(new CPicPage);
  for (int l = 1 + in.Next(2); l > 0; --l) {
    auto* layer = new CPicLayer;
    button.GetContent()->AddChild(layer, CPicObj::kLast);
    Fill(in, layer, nullptr, 1);
  }
  media.button = &button;
  for (int n = in.Next(3); n > 0; --n)
    media.sounds.push_back(MakeSound(in, doc));
  for (int n = in.Next(3); n > 0; --n)
    media.videos.push_back(MakeVideo(in, doc));
  if (!media.sounds.empty()) {
    // Sounds on the button's states.
    CPicLayer* layer = button.GetContent()->GetFirstChild()->GetCPicLayerPtr();
    // The loop works as an if: key is set to null after the first pass, so only the keyframe at
    // frame 0 gets the sound, and a null layer gives no pass.
    for (CPicFrame* key = layer ? layer->FindFrame(0) : nullptr; key; key = nullptr)
      key->SetSound(media.sounds.front());
  }

  CDocumentPage scene(&doc);
  scene.SetContent(new CPicPage);
  doc.SetFirstPage(&scene);
  // Remembers the latest mask layer, so several later layers can attach to the same one. A layer
  // that asks for a mask before there is one stays an ordinary layer.
  CPicLayer* lastMask = nullptr;
  for (int l = 1 + in.Next(6); l > 0; --l) {
    auto* layer = new CPicLayer;
    scene.GetContent()->AddChild(layer, CPicObj::kFirst);
    switch (in.Next(5)) {
      case 0:
        layer->SetClipLayer(true);
        lastMask = layer;
        break;
      case 1:
        if (lastMask)
          layer->AttachMask(lastMask);
        break;
      case 2: layer->SetHidden(true, false); break;
      default: break;
    }
    Fill(in, layer, &symbol, 0, &media);
  }

  CMemFile file;
  // Recorder and context live inside the try block and are gone before the handler empties the
  // file. The zero length then skips the checks below, while any other exception leaves Build and
  // counts as a failure.
  try {
    ScriptRecorder recorder;
    recorder.Attach(&file);
    const SRECT stage{0, 11000, 0, 8000};
    recorder.Create(&stage, 12 << 16, static_cast<unsigned char>(version), kSwfCompressionNone);
    CMovieContext context(&doc);
    context.swfVersion = version;
    context.actionScriptVersion = actionScript;
    context.eventSetting = in.Next(9) - 1;
    context.eventCompression = in.Next(21) - 1;
    context.streamSetting = in.Next(9) - 1;
    context.streamCompression = in.Next(21) - 1;
    context.overrideSounds = in.Next(2) != 0;
    context.AddFrames(&scene, 0, scene.GetContent()->GetNumFrames(false), false, false, nullptr);
    context.BuildMovie(&recorder, nullptr);
    recorder.Close();
  } catch (const CUserCanceledException&) {
    file.SetLength(0);
  }
  if (file.GetLength() > 0) {
    CSwfReader reader;
    std::unique_ptr<CSwf> swf = reader.Read(file.GetData(), static_cast<size_t>(file.GetLength()), true);
    if (!swf || swf->m_tags.empty())
      std::abort();
    // The movie's own ShowFrame tags, walked from the first tag on.
    const uint8_t* bytes = file.GetData();
    const size_t length = static_cast<size_t>(file.GetLength());
    // The stage rectangle starts at byte 8 with a 5-bit field width, followed by four fields of
    // that width. A width of 15 makes 65 bits, rounded up to 9 bytes; 4 more for frame rate and
    // frame count put the first tag at byte 21.
    const size_t rectBits = 5 + 4 * (bytes[8] >> 3);
    size_t at = 8 + (rectBits + 7) / 8 + 4;
    int shown = 0;
    while (at + 2 <= length) {
      // The upper ten bits are the tag code and the lower six the length, with 0x3F announcing a
      // 32-bit length. A ShowFrame is 0x0040: code 1, length 0. Tags inside a sprite are skipped
      // with its body, so their frames are not counted.
      const unsigned header = bytes[at] | (bytes[at + 1] << 8);
      at += 2;
      size_t body = header & 0x3F;
      if (body == 0x3F) {
        if (at + 4 > length)
          std::abort();
        body = bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (static_cast<size_t>(bytes[at + 3]) << 24);
        at += 4;
      }
      if (at + body > length)
        std::abort();
      // The End tag stops the walk just after its header, so any byte that follows it makes the
      // length test below fail.
      if ((header >> 6) == 0)
        break;
      shown += (header >> 6) == 1 ? 1 : 0;
      at += body;
    }
    if (at != length || swf->m_frameCount != shown)
      std::abort();
  }
  // The scene is emptied first because its clips and instances refer to the symbol and button
  // pages.
  scene.FreeContents();
  button.FreeContents();
  symbol.FreeContents();
  // The media items go after the keyframes and instances that use them.
  doc.MediaState().firstMedia = nullptr;
  // The head of the document's media list has just been cleared, so the document, which is
  // destroyed when Build returns, no longer leads to the items deleted here.
  for (CMediaSound* sound : media.sounds)
    delete sound;
  for (CMediaVideoStream* video : media.videos)
    delete video;
  InstallMovieObjects(previousObjects);
}

}  // namespace

KESTO_FUZZ_TARGET(kesto_SWFExport_movie_fuzzer)(const uint8_t* data, size_t size) {
  // The handler stays installed after the call returns, so it has to be static.
  static Quiet quiet;
  kestoprocore::trace::InstallMasterTraceHandler(&quiet);
  Build(data, size);
  return 0;
}
