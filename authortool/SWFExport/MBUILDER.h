// The movie builders of a SWF export.
//
// CMovieBuilder records one timeline through the IMovieBuilder interface
// that every document object draws itself into: the page draws its layers,
// a layer its keyframe, a keyframe its objects, and each object that becomes
// a placement ends in DrawObject. The builder keeps what it is told as export
// frames of placements (MObject.h), links and numbers them (CalcMovie) and
// writes them as SWF tags (WriteFrames).
//
// CMovieContext is the state of one export and the builder of the main
// timeline. It owns the record pools, the characters with the one character
// id counter (CSwfBuilder), the child builders of movie clip and button
// bodies, the warnings written so far and the settings the export driver
// copies into it; BuildMovie turns the frames collected with AddFrames into
// the movie body.
//
// All of it runs on the main thread within one export. Failures leave as the
// class library's exceptions; a cancel as CUserCanceledException.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "ObjectStore/DrawContext.h"
#include "SWFExport/MObject.h"
#include "SWFExport/SRECORD.h"
#include "ASCompiler/AuthASCMovie.h"
#include "ASCompilerShared/AsRecorder.h"
#include "ksacompiler/messaging/CompilerMessages.h"
#include "mivrel/String.h"
#include "playerengine/Geometry.h"

class AuthASC;
class CActionContainer;
class CAuthorSound;
class CDocumentPage;
class CMediaVideoStream;
class CMovieContext;
class CPicText;
class CTextStyle;
class MFont;
class CFontElem;
class CPicLayer;
class CPicMorphShape;
class CSketchDoc;
class CSwf;
class CSwfBuilder;
class FrameScriptMap;
class Recorder;
class ScriptRecorder;
class TimelineManager;
namespace kestoprocore::ui {
class ProgressIndicator;
}

class CMovieBuilder : public IMovieBuilder {
 public:
  static constexpr int kClipStackSize = 32;
  // On (the default), linking consecutive frames looks for a placement's
  // successor only when the next frame holds a placement of a character
  // that could continue it; off, every placement walks the next frame.
  static void SetSuccessorPrefilter(bool on) { s_successorPrefilter = on; }
  // Kinds of scripts handed to WriteActions.
  enum ActionKind : int { kFrameActions = 1, kButtonActions = 2, kClipActions = 3, kInitActions = 4 };

  // An init-action block waiting for the frame writer.
  struct InitClipData {
    uint16_t spriteId;
    CDocumentPage* page;
    int order;
    CString className;
    CString text;
    bool deleteFrame;
  };

  CMovieBuilder();
  ~CMovieBuilder() override;
  CMovieBuilder(const CMovieBuilder&) = delete;
  CMovieBuilder& operator=(const CMovieBuilder&) = delete;

  // IMovieBuilder.
  int FrameNum() const override { return frameNum; }
  int CreateNewLayerID(CPicLayer* layer) override;
  void RestoreLayerID(int id) override { layerId = static_cast<uint32_t>(id); }
  void DefineClip() override;
  void BeginClip() override { clipState = 0; }
  void EndClip() override;
  MATRIX Mat() const override { return matrix; }
  ColorTransform CXform() const override { return cxform; }
  void SetMat(const MATRIX& m) override { matrix = m; }
  void SetCXform(const ColorTransform& c) override { cxform = c; }
  int ContextVersion() const override;
  int ContextActionScriptVersion() const override;
  bool DrawingHiddenObject() const override { return drawingHidden; }
  void Concat(const MATRIX* m) override;
  void Concat(const ColorTransform* c) override;
  void DrawObject(CKestoObject* object, int ratio, const CString* name) override;
  CPicObj* FindTempObj(CPicObj* object) override;
  void AddTempObj(CPicObj* object, CPicObj* temporary) override;
  void SetFrameNum(int frame) override { frameNum = frame; }
  void AddFrameScript(CPicFrame* frame) override;
  CPicObj* GetExportAsBitmapOwnerClip() override;
  void PushGraphicSymbol(CPicSymbol* symbol) override;
  void PopGraphicSymbol() override;
  bool FlattenMovieClip() const override;
  bool DefineClipIsOpen() const override { return clipState == 1; }
  void AddScriptExporterForLastObject(ScriptExporterFactory* factory, ScriptExporter** exporter,
                                      int flags = 0) override;
  void AddScriptExporterForDocument(ScriptExporterFactory* factory) override;
  void ShowWarningsIfNeeded(CPicShape* shape) override;
  void ShowWarningsIfNeeded(CPicSprite* sprite) override;
  void ShowWarningsIfNeeded(CPicButton* button) override;

  // Collects `count` frames of the page from `start` (see MBuilderCalc.cpp).
  void AddFrames(CDocumentPage* page, int start, int count, bool isButton, bool forceFirstFrame, bool* cancelled);
  // Links, connects and numbers the collected frames.
  void CalcMovie(bool isButton);
  void CreateMObjectXnListFor(MObject* placement, CPicObj* source);
  // True (after a warning line) when the frame's label is already in the set.
  bool CheckAndWarnForDuplicateFrameLabels(std::set<CString>& labels, CDocumentPage* page, CPicLayer* layer,
                                           CPicFrame* frame);
  // The localised text of the key to the Output panel and a message box.
  void DisplayMessage(const char* key);

  // Writes the timeline (see MBuilderWrite.cpp). `childTimeline` for a
  // movie clip body; `reportNames` names the frames in the size report.
  void WriteFrames(bool childTimeline, bool reportNames);
  // Writes no action bytes: records the script in the size report and tells
  // once per export that scripts on instances of an ActionScript 3 movie are
  // ignored.
  void WriteActions(int kind, CActionContainer* actions, CPicObj* owner, Recorder* to);
  void WriteInitActions(uint16_t spriteId, CDocumentPage* page, const CString& initClassName, const CString& text,
                        bool deleteFrame);

  // Sound and video of the timeline (see MovieSounds.cpp): the frame's
  // keyframe sounds while frames are collected; while they are written the
  // stream head, the stream sounds starting `mp3Lead` frames ahead, the
  // StartSound tags, the stream block and the VideoFrame tags of a frame.
  void CollectFrameSound(CPicLayer* layer, CPicFrame* key, int frameInPage);
  int StreamFormatOf(const CAuthorSound& sound) const;
  void WriteStreamHead();
  void AddStreamingSound(MFrame* frame);
  void WriteFrameEventSounds(MFrame* frame, bool exportHidden);
  void WriteFrameStreamBlock(MFrame* frame);
  void VideoEntering(MObject* p);
  void VideoLeaving(MObject* p);
  void WriteFrameVideo(MFrame* frame);
  void ReleaseFrameMedia();

  // False (after warning 48) when a sound is both streamed and an event
  // sound in this export; empties both lists.
  bool CheckMultipleSoundExports();

  void ShowWarning(int kind, CKestoObject* object);
  // The ActionScript class name of what a placement shows.
  static CString GetActionScriptTypeString(MObject* placement);

  // The builder's record of its timeline.
  CMovieBuilder* nextChild = nullptr;
  MCharacter* character = nullptr;
  CMovieContext* context = nullptr;
  ScriptRecorder* recorder = nullptr;
  AscDebugRecorder* debugRecorder = nullptr;
  CDocumentPage* currentPage = nullptr;
  MATRIX matrix;
  ColorTransform cxform;
  uint32_t layerId = 0;
  int frameNum = 0;
  int frameCount = 0;
  int mp3Lead = 0;
  MFrame* frameList = nullptr;
  MFrame* lastFrame = nullptr;
  MFrame* currentFrame = nullptr;
  int streamSoundFormat = -1;
  bool hasVideo = false;
  std::vector<CMediaSound*> eventSounds;
  std::vector<CMediaSound*> streamSounds;
  int clipState = 0;  // 0 normal, 1 defining a mask, 2 closing one
  int clipTop = -1;   // innermost open mask level; levels past the stack are ignored
  MObject* clipStack[kClipStackSize] = {};
  std::vector<InitClipData> initClips;
  int initOrder = -1;
  FrameScriptMap* frameScriptMap = nullptr;
  CString className;
  CString baseClassName;
  int clipNumber = 0;
  int framesWritten = 0;
  bool drawingHidden = false;
  bool isChildBuilder = false;
  CSwf* swf = nullptr;
  CSwfBuilder* swfBuilder = nullptr;
  MObject* hiddenObject = nullptr;
  std::vector<uint16_t> depthOffsets;
  std::map<CKestoObject*, MObject*> firstObjectOf;
  int textFindTime = 0;
  int textDefineTime = 0;

  // The mixer of the stream and the videos of one WriteFrames call.
  class StreamMixer;
  struct StreamMixerDeleter {
    void operator()(StreamMixer* mixer) const;
  };
  std::unique_ptr<StreamMixer, StreamMixerDeleter> mixer;
  struct VideoEntry {
    MCharacter* character;
    CMediaVideoStream* stream;
    int32_t uses;
    int32_t nextFrame;
  };
  std::vector<VideoEntry> videos;

 protected:
  bool IsAS3() const;
  // The context's test for a user cancel; raises CUserCanceledException.
  void CheckCancel();

 private:
  void LinkFrames(bool isButton, std::vector<MObject*>& chainStarts, std::vector<MObject*>& components);
  void Bookkeep(MObject* s, bool isButton, std::vector<MObject*>& chainStarts, std::vector<MObject*>& components);
  bool IsSuccessor(MObject* s, MObject* b, bool isButton);
  static inline bool s_successorPrefilter = true;
  void LinkLate();
  void WriteFrameLabelsAndActions(MFrame* frame, std::set<CString>& labels, bool exportHidden);
  void WriteContinuing(MObject* p, int frameIndex);
  void WriteEntering(MObject* p, int frameIndex);
  void RemoveLeaving(MFrame* frame);
};

// Saves a builder's transform, colour transform and frame number, and puts
// them back when it ends.
class CMovieBuilderState {
 public:
  explicit CMovieBuilderState(IMovieBuilder* builder);
  ~CMovieBuilderState();
  CMovieBuilderState(const CMovieBuilderState&) = delete;
  CMovieBuilderState& operator=(const CMovieBuilderState&) = delete;

 private:
  IMovieBuilder* builder;
  MATRIX matrix;
  ColorTransform cxform;
  int frame;
};

class CMovieContext : public CMovieBuilder,
                      public AuthASCMovie,
                      public orrin::messaging::Listener<const ksacompiler::messaging::CompilerErrorMessage&> {
 public:
  // Ids of the features a target player may lack.
  enum Feature : int {
    kFeatureDebugger = 1,
    kFeatureInputText = 2,
    kFeatureStreamingSound = 3,
    kFeatureSpeechCodec = 4,
    kFeatureMp3Codec = 5,
    kFeatureVideo = 6,
    kFeatureAlpha = 7,
    kFeatureDeviceVideo = 8,
    kFeatureVp6Codec = 9,
    kFeatureDefineFont4ForDeviceText = 10,
    kFeatureDefineFont4ForEmbeddedFonts = 11,
  };
  struct MFeature {
    int id;
    const char16_t* name;
    int version;  // lowest SWF version that has it; 999 none
  };
  static const MFeature s_features[];
  // True exactly while BuildMovie runs.
  static bool s_inBuildMovie;

  explicit CMovieContext(CSketchDoc* doc, bool unused = false, bool compilerCreation = false);
  ~CMovieContext() override;
  // Takes the ActionScript 3 driver when the movie's versions ask for it
  // and it is not taken yet; frames and the build call it.
  void TakeActionScript3Compiler();

  void ListenToMessage(const ksacompiler::messaging::CompilerErrorMessage& message) override;
  CPicObj* FindTempObj(CPicObj* object) override;
  void AddTempObj(CPicObj* object, CPicObj* temporary) override;
  void AddScriptExporterForDocument(ScriptExporterFactory* factory) override;

  // Writes the movie body from the frames collected (see MovieContext.cpp).
  // An ActionScript 3 compile that reports errors ends the export: it
  // raises CUserException and writes no more.
  void BuildMovie(ScriptRecorder* to, AscDebugRecorder* debug);

  // The compile driver's view of the movie (ActionScript 3).
  uint16_t NextCharacterId() const override;
  void SetNextCharacterId(uint16_t id) override;
  void WriteTagBytes(const uint8_t* bytes, int length) override;
  void AddSymbolClassMapping(int characterId, const CString& className) override;
  // The linked library symbol of the class joins the movie (exported in the
  // first frame) with its class record; the units of the records added
  // since the last call (see MovieLinkage.cpp).
  void GetPlugsForLinkedLibrarySymbol(const CString& className, std::vector<AuthCompilerPlug*>& units) override;
  bool HasLinkedLibrarySymbol(const CString& className) const override;
  bool LinkedLibrarySymbolHasPackage(const CString& package) const override;
  void AddSizeReportEntry(int kind, const CString& text, int32_t size) override;
  // The compiled code's SWF metadata rewrites the header being written.
  void SetStageAndFrameRate(int32_t widthTwips, int32_t heightTwips, int32_t frameRate16) override;
  void SetFrameRate(int32_t frameRate16) override;
  void SetBackgroundColor(uint32_t argb) override;
  void SetScriptTimeLimit(int32_t seconds) override;
  void SetScriptRecursionLimit(int32_t depth) override;
  // A class record of a library item linked to a class, added to the
  // timeline manager.
  FrameScriptMap* AddClassRecord(const CString& className, const CString& baseClass, bool exportInFirstFrame,
                                 bool beforeClassFrame, int symbolType, int width, int height,
                                 bool linkedToClass = true);

  // Characters (see MovieCharacters.cpp).
  MCharacter* FindCharacter(CKestoObject* object, bool create, bool exportInFirstFrame, bool beforeClassFrame);
  int DefineCharacter(MCharacter* c, bool force);
  void BuildChildMovie(MCharacter* c, bool isButton);
  int DefineHitTestShape(MCharacter* c);
  // Shape characters (see ShapeCharacter.cpp): a shape with all its parts
  // as DefineShape to DefineShape4, a shape tween as DefineMorphShape or
  // DefineMorphShape2. Each gives the character its id and writes one tag.
  int DefineShapeCharacter(MCharacter* c);
  int DefineMorphShapeCharacter(MCharacter* c);
  int DefineMovieClipCharacter(MCharacter* c);
  // A button page's four states as DefineButton (before SWF 3) or
  // DefineButton2, with DefineButtonCxform and DefineButtonSound where
  // needed (see ButtonCharacter.cpp).
  int DefineButtonCharacter(MCharacter* c);
  // An embedded video as DefineVideoStream, a bundled device video as its
  // own tag; no id when the player lacks the codec (see VideoCharacter.cpp).
  int DefineVideoCharacter(MCharacter* c);
  // A compiled clip: imported through its linkage, or written by the hosted
  // compiler in ActionScript 3 movies.
  int DefineSwfCharacter(MCharacter* c);
  // A bitmap item as a JPEG or lossless bitmap tag by its compression
  // setting (see BitmapCharacter.cpp); id -1 when its pixels are not loaded.
  int DefineBitmapCharacter(MCharacter* c);
  // Gives the bitmap fills the edges of `shape` use (and bitmap line fills)
  // the ids of their items' characters, defining them first, and their
  // smoothing bit from the items; unused bitmap fills keep 0xFFFF.
  void ResolveBitmapFills(SHAPE* shape);
  void ResolveBitmapFill(SHAPE_FILL* fill);
  // Defines the bitmaps the fills and line fills of a shape tween show,
  // before its tag is begun; the recorder then names them through
  // ResolveMorphBitmapFill (which writes nothing more).
  void DefineMorphBitmaps(CPicMorphShape* morph);
  static void ResolveMorphBitmapFill(void* context, SHAPE_FILL* fill);
  // Before the frames are written: shapes stacked directly on each other
  // with one placement become one character of several parts, and
  // characters of equal content share one definition.
  void Optimize();

  // Linkage: the names exported, the imports written, the first-frame
  // definitions.
  void AddLibraryItemsWithLinkage();
  int GenerateExportTag(CLinkageProps* linkage, int id);
  int GenerateImportTag(CLinkageProps* linkage);
  void ExportFirstFrameSymbols();

  // Event sounds.
  MSound* UseSound(CMediaSound* sound, int inPoint, int outPoint, bool create);
  int DefineSound(MSound* s);
  // With the size report on: the stream and event sound lines, and an
  // entry for each event sound and each video defined.
  void ReportSounds();
  // Size report entries: one per export font, and one per text character
  // (its tag from `start`).
  void ReportFonts();
  void ReportText(MCharacter* c, CPicText* text, int start);

  // Export fonts (see ExportFont.cpp): the font of a text style (made on
  // first need), the codes of a text's ranges and character sets, and the
  // font tags, written once per font.
  MFont* FindMFontClassic(CTextStyle* style, bool device, bool warn);
  // The export font of a font library item, made on first need.
  MFont* FindMFontSymbol(CFontElem* item);
  // A font item's embedding ranges (once per font) and included characters.
  void AddSharedFontEmbedCharsToMFont(MFont* font, CFontElem* item, const CString& fontName);
  void AddGlyphRangesFromText(CPicText* text, MFont* font, unsigned int textFlags);
  void CollectEmbeddedRanges(MFont* font, const CString& rangeIds);
  // The codes 0 to 255 the font's face has (an exported font item that
  // names no characters).
  void CollectEmbeddedCharacters(MFont* font);
  // At the end of the build, when a text's font should have been embedded:
  // the Output panel line, unless the warning is switched off.
  void WarnNeedToEmbed();
  int GetTagIfImportingOrAlreadyExported(MFont* font);
  int FontFlags(const MFont* font) const;
  void DefineFont2_3(MFont* font, bool allowEmpty);
  // DefineFont4: the face's compact font format data for the font's codes.
  void DefineFont4(MFont* font);
  void DefineFont(MFont* font);
  void DefineFontName(const MFont* font, ScriptRecorder* to);
  void WriteExportTag(MFont* font);
  // Text characters (see TextCharacter.cpp): the first pass chooses static
  // or edit text and fills the fonts; the second writes the fonts and the
  // text's tags.
  void FindTextCharacter(MCharacter* c);
  int DefineTextCharacter(MCharacter* c);
  void DefineFontsForText(MCharacter* c, bool forEditText, bool& hasAlpha, int& maxGlyphIndex, int& maxAdvance);
  // As above for static text, with the alpha dropped (and a warning given)
  // where the player has none.
  void DefineFontsForStaticText(MCharacter* c, bool& hasAlpha, int& maxGlyphIndex, int& maxAdvance);
  int DefineStaticText(MCharacter* c, CPicText* text);
  int DefineVerticalText(MCharacter* c, CPicText* text);
  int DefineEditText(MCharacter* c, CPicText* text);

  // A generated instance name for a placement (see InstanceName.cpp).
  CString SetTemporaryInstanceName(MObject* placement, bool& created, bool assignedField);

  // Warnings (see MovieWarnings.cpp).
  bool IsFeatureSupported(int feature);
  // The Output panel comes to the front unless a compiler error came first.
  void BringOutputToFront();

  bool CancelRequested();

  // Settings the export driver copies in.
  int swfVersion = 3;
  int actionScriptVersion = 1;
  bool sizeReport = false;
  bool hitStateMode = false;
  std::shared_ptr<kestoprocore::ui::ProgressIndicator> progress;
  bool unsupportedFeature = false;
  bool outlineFailed = false;
  std::map<int, const MFeature*> featureMap;
  CSketchDoc* document;
  std::map<CString, int> exportedNames;
  int scriptTimeout = 15;
  int maxRecursionDepth = 256;
  MCharacter* characters = nullptr;
  MSound* sounds = nullptr;
  CMovieBuilder* childBuilders = nullptr;
  std::map<CPicObj*, std::unique_ptr<CPicObj>> temporaryObjects;
  bool stereoEnvelope = false;
  int eventSoundFormat = -1;
  int streamSetting = 1;
  int streamCompression = 7;
  int eventSetting = 1;
  int eventCompression = 7;
  bool overrideSounds = false;
  bool omitTraceActions = false;
  bool debuggingPermitted = false;
  CString debuggingPassword;
  bool bodyCompressed = false;
  int classFramePosition = 0;
  std::map<CString, int> textVariableCounts;
  std::set<CString> warningLines;
  // The ActionScript 3 driver: taken once the movie is known to be
  // version 9 or more and ActionScript 3 (TakeActionScript3Compiler), never
  // for older script versions, whose scripts go through the document-bound
  // compiler.
  AuthASC* compiler = nullptr;
  CString outputFolder;
  CString timelineClassPackage;
  int childClipCounter = 0;
  int as2ClassExportFrame = 1;
  int as3ClassExportFrame = 0;
  int as3CompilerFlags = 0;
  bool useAS3Namespace = false;
  TimelineManager* timelineManager = nullptr;
  bool objectActionsWarned = false;
  CString movieFileName;
  bool stageTextMode = false;
  bool symbolExport = false;
  // The main timeline's class is the document class of the profile: a class
  // generated for it, none being found, is worth a word.
  bool documentClassFromProfile = false;
  bool needToEmbedWarning = false;
  bool htmlSubSuperWarning = false;
  // The export fonts, newest first (owned).
  MFont* fonts = nullptr;
  // The (font item, export font) pairs whose ranges were collected.
  std::set<std::pair<const CFontElem*, const MFont*>> embedElemPerFont;
  RecordPool<MCharacter> characterPool{2048};
  RecordPool<MFrame> framePool{256};
  RecordPool<MObject> objectPool{2048};
  RecordPool<MSound> soundPool{256};
  RecordPool<MConnection> connectionPool{64};
  MCharacter* sharedScriptCharacter = nullptr;
  int temporaryNameCounter = 0;
  std::vector<std::unique_ptr<CString>> temporaryNames;
  std::set<CString> frameLabels;
  std::set<CString> importedLibraries;
  std::map<CKestoObject*, MCharacter*> characterOf;
  // The button instances made for linked buttons of the library, and the
  // class records of linked items kept without a timeline manager.
  std::vector<std::unique_ptr<CPicSymbol>> exportButtons;
  std::vector<std::unique_ptr<FrameScriptMap>> ownedClassRecords;
  // The ActionScript 3 compile ran and reported errors, or a compiler's
  // tags failed.
  bool compileFailed = false;
  // The driver is made for the movie being built, not only looked up.
  bool createsCompiler = false;
  bool compilerError = false;
  // The page added last by the driver (the document's first page makes
  // document types 1 and 2 start with an empty frame).
  CDocumentPage* lastAddedPage = nullptr;

 private:
  std::unique_ptr<CSwf> ownedSwf;
  std::unique_ptr<CSwfBuilder> ownedSwfBuilder;
  bool listening = false;

  MCharacter* NewCharacter(CKestoObject* source, bool beforeClassFrame, bool flat);
  void SetUpNewCharacter(MCharacter* c, CKestoObject* object, bool exportInFirstFrame);
  int DefineScriptClip(MCharacter* c);
  void CheckDuplicateLinkage();
  void ReportEnd();

 public:
  // The filter lists of the placements collected (copies of the objects'
  // lists), alive as long as the placements.
  std::vector<std::unique_ptr<SwfFilterList>> filterLists;
};

// Appends the size report's text of a sound format: rate, channels and the
// compression of `kind`; "None" for a negative format.
void PrintSoundFormat(CString& out, int format, int kind);

// Writes one warning line (with the introduction before the first of an
// export); an empty message selects the kind's own text.
void DoShowWarningString(CMovieContext* context, int kind, MFrame* frame, CKestoObject* object,
                         const CString& message);
