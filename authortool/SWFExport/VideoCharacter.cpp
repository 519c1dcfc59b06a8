// Video characters (embedded video streams and bundled device video) and
// compiled clip characters.
#include "Library/LinkageProps.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaVideoStream.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/SwfPage.h"
#include "SWFExport/MBUILDER.h"
#include "ASCompiler/AuthASC.h"
#include "SWFExport/MovieBuild_p.h"
#include "SWFExport/MovieObjects.h"
#include "SWFExport/SRECORD.h"
#include "SWFExport/SWFBuilder.h"
#include "Utility/CStringZ.h"
#include "Utility/TraceHost.h"

using moviebuild::StageObject;

namespace moviebuild {

// Takes either an object on the stage or a library item. A stage object is first swapped for the
// media item it shows, so both kinds end in the same query. The result is null for a null object,
// for a stage object with no media and for an item that is not a video, so callers have to test
// it.
CMediaVideoStream* VideoStreamOf(CKestoObject* object) {
  if (!object)
    return nullptr;
  if (CPicObj* stage = StageObject(object))
    object = GetMovieObjects().VideoMedia(stage);
  return object ? object->GetCMediaVideoStreamPtr() : nullptr;
}

}  // namespace moviebuild

// Runs every check before it writes anything, then emits one definition tag and returns the
// character's id. A refused video leaves the recorder untouched. Most refusals also leave c->id as
// it came in; the frame limit is the exception and sets kNothing.
int CMovieContext::DefineVideoCharacter(MCharacter* c) {
  CMediaVideoStream* video = moviebuild::VideoStreamOf(c->source);
  if (!video || !recorder)
    return c->id;
  const bool device = video->GetIsBundledDeviceVideo();
  if (device) {
    if (!IsFeatureSupported(kFeatureDeviceVideo)) {
      DoShowWarningString(this, 46, nullptr, c->source, CString());
      return c->id;
    }
  } else {
    const uint32_t codec = video->mediaType;
    // Codecs 4 and 5 depend on one feature and codecs 1 to 3 on another. Any other number passes
    // both tests and is written as codec 0 further down.
    if ((codec == 4 || codec == 5) && !IsFeatureSupported(kFeatureVp6Codec)) {
      DoShowWarningString(this, 50, nullptr, c->source, CString());
      return c->id;
    }
    if (codec >= 1 && codec <= 3 && !IsFeatureSupported(kFeatureVideo)) {
      DoShowWarningString(this, 31, nullptr, c->source, CString());
      return c->id;
    }
    // Frame counts and numbers are 16-bit in the movie.
    if (video->CountFrames() > 0xFFFF) {
      // 65535 frames still pass. With 65536 the cast to a 16-bit word in the tag would give 0, so
      // the video is dropped with a message instead.
      CString name;
      video->GetNameForLibrary(name);
      CStringZ line;
      line.ReplaceInString(
          "$$$/IDS_WARNING_VIDEO_TOO_LONG=The embedded video '@0' has more than 65535 frames and is left out of the "
          "movie.",
          name);
      kestoprocore::trace::TraceHost::Get().AppendLine(line.Str(), true);
      BringOutputToFront();
      c->id = MCharacter::kNothing;
      return c->id;
    }
  }
  // The id is taken only after all refusals, so a video that is left out uses up no number.
  c->id = swfBuilder->NextId();
  if (device) {
    uint32_t size = 0;
    const uint8_t* data = video->GetBundledDeviceVideoData(size);
    recorder->StartTag(79, 1);
    recorder->PutWord(static_cast<unsigned short>(c->id));
    recorder->PutWord(0);
    recorder->PutWord(static_cast<unsigned short>(video->width));
    recorder->PutWord(static_cast<unsigned short>(video->height));
    // The length field is always present, and it is 0 when there is no data pointer, whatever size
    // holds. It thus agrees with the bytes that follow.
    recorder->PutDWord(data ? size : 0);
    if (data && size)
      recorder->PutData(data, static_cast<int>(size));
    recorder->FinishTag();
    return c->id;
  }
  const uint32_t codec = video->mediaType;
  // This branch writes the stream's description only: id, frame count, width, height, a zero byte
  // and the codec. No picture data goes out here.
  recorder->StartTag(60, 1);
  recorder->PutWord(static_cast<unsigned short>(c->id));
  recorder->PutWord(static_cast<unsigned short>(video->CountFrames()));
  recorder->PutWord(static_cast<unsigned short>(video->width));
  recorder->PutWord(static_cast<unsigned short>(video->height));
  recorder->PutByte(0);
  // Codec 4 is written as 4, while 7 or any other number outside 1 to 5 becomes 0.
  recorder->PutByte(static_cast<unsigned char>(codec >= 1 && codec <= 5 ? codec : 0));
  recorder->FinishTag();
  return c->id;
}

// The cases are tried in a fixed order: imported clip, movie that is not AS3, component with too
// old a script version, then the compiler. Each case settles c->id and returns, so moving one
// changes which of them wins.
int CMovieContext::DefineSwfCharacter(MCharacter* c) {
  MovieObjects& objects = GetMovieObjects();
  CPicObj* stage = StageObject(c->source);
  CKestoObject* item = stage ? objects.SwfItem(stage) : c->source;
  if (!item)
    return c->id;
  // An imported clip needs just its import tag, so this test stands ahead of the AS3 test and
  // applies to movies of either kind.
  if (c->linkage && c->linkage->IsImported()) {
    c->id = GenerateImportTag(c->linkage);
    return c->id;
  }
  if (!IsAS3())
    return c->id;
  // Used for messages only. It stays empty if the item is neither a document page nor a SWF page.
  CString itemName;
  if (item->GetCDocumentPagePtr())
    itemName = item->GetCDocumentPagePtr()->GetName();
  else if (CSwfPage* page = item->GetCSwfPagePtr())
    itemName = page->GetLabel();
  if (objects.SwfActionScriptVersion(item) < 3) {
    // The flag is raised just for the warning call and then put back. A return placed between the
    // two would leave it set for the characters that follow.
    const bool held = unsupportedFeature;
    unsupportedFeature = true;
    const CString& name = itemName;
    CStringZ line;
    line.ReplaceInString(
        "$$$/IDS_WARNING_SWC_ASVERSION=WARNING: The component '@0' requires ActionScript @1.0, which is not "
        "supported in this version of Kesto Professional.",
        name, CString(u"2"));
    DoShowWarningString(this, 52, nullptr, c->source, line);
    unsupportedFeature = held;
    return c->id;
  }
  // The compiler writes the class's tags and binds their character. A clip
  // it cannot write fails the movie like a compile error, which says which
  // clip and why: a movie without the clip is never reported written.
  const CString name = c->linkage ? c->linkage->GetClassname() : CString();
  if (!compiler || name.IsEmpty())
    return c->id;
  // Only a positive id counts as success. Zero and negative results both go on to the error report
  // below.
  if (const int id = compiler->ExportTagsForClass(name, this); id > 0) {
    c->id = id;
    return c->id;
  }
  // The compiler's own reason comes first. The two general texts are used only when it gives none,
  // and IsReady decides between them.
  CString why = compiler->ExportFailure();
  if (why.IsEmpty()) {
    CStringZ said;
    if (!compiler->IsReady())
      said.LoadString("$$$/IDS_AS3_ERROR_COMPILEDCLIP_NOCOMPILER=the ActionScript 3 compiler is not running");
    else
      said.LoadString("$$$/IDS_AS3_ERROR_COMPILEDCLIP_NOTAGS=the compiler wrote no tags for its class");
    why = said;
  }
  CStringZ text;
  text.ReplaceInString(
      "$$$/IDS_AS3_ERROR_COMPILEDCLIPTAGS=The compiled clip '@0' (class @1) cannot go into the movie: @2", itemName,
      name, why);
  CStringZ location;
  location.ReplaceInString("$$$/IDS_FILE_LOCATION_SWC_FORMAT=@0 (Compiled Clip)", itemName);
  compiler->ReportOwnError(text, location);
  c->id = -1;  // said once; its placements show nothing
  return c->id;
}
