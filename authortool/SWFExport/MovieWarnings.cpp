// Export warnings and the features of target players.
#include "Library/LibraryItem.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/MediaElem.h"
#include "SWFExport/MBUILDER.h"
#include "AppFramework/DocumentServices.h"
#include "Utility/CStringZ.h"
#include "Utility/TraceHost.h"

// Decides whether the target player has a feature and writes export warnings to the output panel,
// each distinct line once per movie context. IsFeatureSupported asks the document's player first
// and falls back on the versions in this table. DoShowWarningString puts a one-time introduction
// ahead of the first warning, then joins the frame's location, the object's location and the
// warning text into one line. The context carries the state between calls: the feature map, the
// introduction flag and the set of lines already written. The row with a null name ends the table
// and must stay last.
const CMovieContext::MFeature CMovieContext::s_features[] = {
    {kFeatureInputText, u"inputText", 4},
    {kFeatureStreamingSound, u"streamingSound", 0},
    {kFeatureSpeechCodec, u"speechCodec", 6},
    {kFeatureMp3Codec, u"mp3Codec", 4},
    {kFeatureVideo, u"video", 6},
    {kFeatureAlpha, u"alpha", 3},
    {kFeatureDebugger, u"debugger", 0},
    {kFeatureDeviceVideo, u"deviceVideo", 999},
    {kFeatureVp6Codec, u"vp6Codec", 8},
    {kFeatureDefineFont4ForDeviceText, u"useDefineFont4ForDeviceText", 999},
    {kFeatureDefineFont4ForEmbeddedFonts, u"useDefineFont4ForEmbeddedFonts", 999},
    {0, nullptr, 0},
};

namespace {

// The text of each warning kind; null for kinds without one.
const char* WarningKey(int kind, bool customPlayer) {
  // Each result holds a resource key and, after the equals sign, its default text. The numbers are
  // the ones callers pass to DoShowWarningString, so they must not be renumbered; gaps such as 11
  // and 15 reach the default case and are reported by number.
  switch (kind) {
    case 1: return "$$$/IDS_SPRITEWARN=Movie Clip";
    case 2: return "$$$/IDS_ALPHAWARN=Alpha Transparency";
    case 3: return "$$$/IDS_TRACKASMENUWARN=Track as Menu on Button";
    case 4: return "$$$/IDS_MOUSEWARN=on (mouse event) action";
    case 5: return "$$$/IDS_ONSPRITEWARN=onClipEvent action";
    case 6: return "$$$/IDS_TARGETWARN=tellTarget action";
    case 7: return "$$$/IDS_CLIPWARN=Mask Layer";
    case 8: return "$$$/IDS_EXPRESSIONWARN=Action Expression";
    case 9: return "$$$/IDS_WITHWARN=with action";
    case 10: return "$$$/IDS_IFWARN=if statement";
    case 12: return "$$$/IDS_DOWHILEWARN=do while loop";
    case 13: return "$$$/IDS_FORINWARN=for in loop";
    case 14: return "$$$/IDS_FORWARN=for loop";
    case 16: return "$$$/IDS_BREAKWARN=break action";
    case 17: return "$$$/IDS_CONTINUEWARN=continue action";
    case 18: return "$$$/IDS_SETVARIABLEWARN=set variable action";
    case 19: return "$$$/IDS_SETPROPERTYWARN=setProperty action";
    case 20: return "$$$/IDS_DRAGWARN=startDrag/stopDrag action";
    case 21: return "$$$/IDS_DUPLICATEWARN=duplicateMovieClip/removeMovieClip action";
    case 22: return "$$$/IDS_WARNTEXTFIELD=Text Field";
    case 23: return "$$$/IDS_LOADMOVIEWARN=loadMovie/unloadMovie/loadVariables action";
    case 24: return "$$$/IDS_KEYPRESSWARN=on keyPress action";
    case 25: return "$$$/IDS_DELETEWARN=delete action";
    case 26: return "$$$/IDS_TRACEWARN=trace action";
    case 27: return "$$$/IDS_VARWARN=var action";
    case 28: return "$$$/IDS_FUNCTIONWARN=Function Declaration";
    case 29: return "$$$/IDS_RETURNWARN=return action";
    case 30: return "$$$/IDS_HTML_TEXTFIELD_WARN=HTML text field";
    case 31: return "$$$/IDS_WARNING_VIDEOSTREAM=Embedded Video";
    case 32: return "$$$/IDS_WARNING5_BUTTON_NAME=Kesto YARREL Button Instance Name";
    case 33: return "$$$/IDS_WARNING5_TEXTFIELD_NAME=Kesto YARREL Text Field Instance Name";
    case 34: return "$$$/IDS_WARNING_ACCESS_NOT_SUPPORTED=Accessibility information is not supported in SWF versions less than 6.";
    case 35:
      // With a named player the text speaks of that player through @0; otherwise it speaks of the
      // SWF version that is needed.
      return customPlayer ? "$$$/IDS_CUSTOM_SPEECHCODEC_NOT_SUPPORTED=Speech sound codec not supported in the @0 player."
                          : "$$$/IDS_WARNING_SPEECHCODEC_NOT_SUPPORTED=Speech sound codec not supported in SWF versions less than 6.";
    case 36:
      return customPlayer ? "$$$/IDS_CUSTOM_MP3CODEC_NOT_SUPPORTED=MP3 sound codec not supported in the @0 player."
                          : "$$$/IDS_WARNING_MP3CODEC_NOT_SUPPORTED=MP3 sound codec not supported in SWF versions less than 4.";
    case 39: return "$$$/IDS_WARNINPUTTEXT=Input Text Fields not supported in the @0 player.";
    // The caller puts the player's name in place of @0, here and in the other texts that name the
    // player.
    case 40: return "$$$/IDS_WARNSTREAMINGSOUND=Streaming sound not supported in the @0 player.";
    case 41: return "$$$/IDS_WARNDEBUGGER=ActionScript debugging not supported in the @0 player.";
    case 42: return "$$$/IDS_WARNING_STROKE=Enhanced stroke is not supported in this player";
    case 43: return "$$$/IDS_WARNING_FILL_NOT_SUPPORTED=Enhanced fill not supported in current player version";
    case 44: return "$$$/IDS_WARN_CACHE_AS_BITMAP=Runtime bitmap caching not supported in current player version";
    case 45: return "$$$/IDS_WARN_CACHE_AS_BITMAP_IN_BUTTON=Runtime bitmap caching is not supported in buttons.";
    case 46: return "$$$/IDS_WARNING_NO_BUNDLE_VIDEO=Bundling video source is not supported in the current player";
    case 47: return "$$$/IDS_WARNING_NO_VIDEO=Video is not supported in the current player";
    case 48: return "$$$/IDS_MULTIPLE_SOUND_WARN=SWF contains multiple copies of a sound item";
    case 49: return "$$$/IDS_WARNING_SWC_SWFMINVERSION_OLD=The component '@0' requires Kesto Player @1 or later.";
    case 50: return "$$$/IDS_WARNING_VP6=VP6 Codec requires Kesto Player 8 or higher";
    case 51:
      return "$$$/IDS_WARN_AS3_OBJECT_ACTIONS=WARNING: Actions on button or MovieClip instances are not supported in "
             "ActionScript 3.0. All scripts on object instances will be ignored.";
    case 52:
      return "$$$/IDS_WARNING_SWC_ASVERSION=WARNING: The component '@0' requires ActionScript @1.0, which is not "
             "supported in this version of Kesto Professional.";
    case 53:
      return "$$$/IDS_WARN_DUPEINSTANCENAME=WARNING: Multiple 3D objects on the same frame have the same instance "
             "name. 3D instance names must be unique. All but one of the instances will be renamed during export.";
    case 54:
      return "$$$/IDS_WARN_DUPEVELDSPARINSTANCENAME=WARNING: Multiple Veldspar objects have the same instance name. "
             "Veldspar instance names must be unique. All but one of the instances will be renamed during export.";
    case 55: return "$$$/IDS_WARN_INVISIBLE=Making instances invisible is not supported in current player version";
    case 56: return "$$$/IDS_WARN_INVISIBLE_IN_BUTTON=Making instances invisible is not supported in buttons";
    case 57:
      return "$$$/IDS_WARN_OPAQUE_BACKGROUND=Opaque background for cache as bitmap is not supported in current "
             "player version";
    case 58:
      return "$$$/IDS_WARN_OPAQUE_BACKGROUND_IN_BUTTON=Opaque background for cache as bitmap is not supported in "
             "buttons";
    case 59: return "$$$/IDS_WARN_MASK_IN_BUTTON=Mask layers are not supported in buttons";
    case 60:
      return "$$$/IDS_WARN_EXPORT_IMAGE_RSL_AS3_IN_BUTTON=Images exported for runtime sharing are not supported in "
             "buttons";
    case 61:
      return "$$$/IDS_WARN_IMPORT_RSL_AS3_IN_BUTTON=Symbols imported for runtime sharing are not supported in "
             "buttons";
    default: return nullptr;
  }
}

CString PageKind(const CDocumentPage* page) {
  CStringZ kind;
  // A null page is described as a scene.
  kind.LoadString(page && page->IsSymbol() ? "$$$/IDS_SYMBOLWARN=Symbol" : "$$$/IDS_SCENEWARN=Scene");
  return kind;
}

// Where the object lives, as the start of its warning line.
CString ObjectLocation(CKestoObject* object) {
  // No object gives no location, so the warning line goes on directly with its text.
  if (!object)
    return CString();
  CStringZ text;
  if (object->IsPicObj()) {
    CPicObj* stage = object->GetCPicObjPtr();
    CDocumentPage* page = stage->OwnerPage();
    CPicFrame* frame = nullptr;
    CPicLayer* layer = nullptr;
    // The climb starts at the object itself, so a keyframe passed in, as the sound warnings do,
    // reports its own frame and layer. It runs up to the root without stopping, so the outermost
    // frame and layer win when there are several.
    for (CPicObj* o = stage; o; o = o->GetParent()) {
      if (o->IsPicFrame())
        frame = o->GetCPicFramePtr();
      if (o->IsPicLayer())
        layer = o->GetCPicLayerPtr();
    }
    CString frameText;
    // Frames are counted from 0 inside and from 1 in messages, so frame 4 is shown as 5; -1 shows
    // that the object lies in no frame.
    frameText.Format(u"%i", frame ? frame->FrameNum() + 1 : -1);
    text.ReplaceInString("$$$/IDS_PICOBJWARN=@0=@1, layer=@2, frame=@3:", PageKind(page),
                         page ? page->GetName() : CString(), layer ? layer->GetName() : CString(u"?"), frameText);
  } else if (object->IsMediaElem()) {
    // Among media items, only bitmaps are named; the others get one fixed text.
    if (object->GetCMediaBitsPtr()) {
      CString name;
      if (CLibraryItem* item = static_cast<CLibraryItem*>(object->GetCMediaElemPtr()))
        item->GetNameForLibrary(name);
      text.ReplaceInString("$$$/IDS_WARNBITMAP=Bitmap=@0: ", name);
    } else {
      text.LoadString("$$$/IDS_WARNMEDIA=Replaces an instance with another symbol");
    }
  } else {
    text.LoadString("$$$/IDS_WARNUNKNOWN=Unknown:");
  }
  return text;
}

}  // namespace

// A caller may pass neither frame nor object, as the stream head does, and the line then holds the
// text alone. A non-empty message takes the place of the kind's own text, and the kind is then not
// looked up.
void DoShowWarningString(CMovieContext* context, int kind, MFrame* frame, CKestoObject* object,
                         const CString& message) {
  if (!context)
    return;
  auto& trace = kestoprocore::trace::TraceHost::Get();
  CString player;
  documentservices::ExternalPlayerName(context->document, player);
  // Happens on each call, even when the line turns out to be a repeat and nothing is written.
  context->BringOutputToFront();
  // The flag lives in the context, so the introduction is written once for the movie and always
  // before the first warning line.
  if (!context->unsupportedFeature) {
    CStringZ intro;
    if (player.IsEmpty()) {
      CString version;
      version.Format(u"%u", static_cast<unsigned>(context->swfVersion));
      intro.ReplaceInString(
          "$$$/IDS_WARNINTRO=WARNING: This movie uses features that are not supported in the Kesto @0 player",
          version);
    } else {
      intro.ReplaceInString("$$$/IDS_WARNINTROCUSTOM=WARNING: This movie uses features that are not supported in "
                            "the @0 player",
                            player);
    }
    context->unsupportedFeature = true;
    trace.AppendLine(intro.Str(), true);
  }
  // The frame location belongs to the line: a repeated warning writes
  // nothing, not a location without its text.
  CString where;
  if (frame && frame->page) {
    CString number;
    // Shown counting from 1, as in ObjectLocation, so both locations in a line agree.
    number.Format(u"%i", frame->frameNumber + 1);
    CStringZ location;
    location.ReplaceInString("$$$/IDS_WARNFRAME=@0=@1, frame=@2:", PageKind(frame->page), frame->page->GetName(),
                             number);
    where = location;
  }
  CString text = message;
  if (text.IsEmpty()) {
    CStringZ own;
    // The player's name is empty for a standard player, and this is what selects between the two
    // wordings of the codec warnings.
    if (const char* key = WarningKey(kind, !player.IsEmpty()))
      own.ReplaceInString(key, player);
    else
      own.ReplaceInString("$$$/IDS_WARNNUMBER=Unsupported feature @0", kind);
    text = own;
  }
  const CString line = where + ObjectLocation(object) + text;
  // The set compares whole lines, locations included. The same warning raised twice for one object
  // in frame 5 is written once, but in frame 6 it makes a new line.
  if (context->warningLines.insert(line).second)
    trace.AppendLine(line.Str(), true);
}

bool CMovieContext::IsFeatureSupported(int feature) {
  // The map is filled on the first question and points into the static table, so the entries need
  // no cleanup.
  if (featureMap.empty())
    for (const MFeature* f = s_features; f->name; ++f)
      featureMap[f->id] = f;
  auto it = featureMap.find(feature);
  // An id that is not in the table counts as unsupported.
  if (it == featureMap.end())
    return false;
  // The document's player answers by feature name: 0 is a firm no and 1 a firm yes. Any other
  // value leaves the question to the version test below.
  const int answer = documentservices::CurrentPlayerFeatureSupport(document, CString(it->second->name));
  if (answer == 0)
    return false;
  if (answer == 1)
    return true;
  // At SWF version 7 the speech codec (6) passes and VP6 (8) does not. A table version of 0 always
  // passes, while 999 is higher than any real version, so such a feature needs a firm yes from the
  // player.
  return swfVersion >= it->second->version;
}
