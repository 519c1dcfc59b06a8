// The movie-level tags that follow the header, the size report switch, the
// SWF history record, the clean-up after a cancel or a failure, and the
// reading of whole files.
#include "SWFExport/VectorExport.h"

#include <sha2.h>

#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "AppFramework/SketchDoc.h"
#include "ObjectStore/DocumentPage.h"
#include "SWFExport/MBUILDER.h"
#include "SWFExport/SRECORD.h"
#include "SWFExport/SizeReport.h"
#include "Utility/Hashing.h"
#include "Utility/PathUtilities.h"
#include "mivrel/Exceptions.h"
#include "mivrel/File.h"
#include "revozodod/UTF.h"

namespace {

// The MD5-crypt string of a password with a fresh salt; the password's
// bytes are wiped from the temporary copy before it goes.
std::string CryptOf(const CString& password) {
  // The conversion yields a copy of its own, so the wipe below touches only that copy and leaves
  // the caller's password as it was.
  std::string utf8 = revozodod::utility::UTF16to8(password.View());
  std::string crypted = MD5Crypt(utf8.c_str());
  std::fill(utf8.begin(), utf8.end(), '\0');
  return crypted;
}

}  // namespace

// Copies the picture and outline settings to the recorder before the first tags go out, then hands
// the document's metadata text back through `metadata` for the caller to write. Without a document
// the background is a default colour and the metadata is empty.
void VectorExport::SetupScriptRecorder(ScriptRecorder* recorder, CString& metadata, unsigned long& unused) {
  recorder->jpegQuality = quality;
  recorder->jpegDeblocking = deblockingFilter;
  recorder->outlineOnly = exportOutlines;
  recorder->outlineColor = exportOutlineColor;

  // Each setting adds its own bit. With network use on, ActionScript 3 and acceleration 2, the
  // value is 1 + 8 + 64 = 73; an acceleration other than 1 or 2 adds nothing.
  unsigned flags = useNetwork ? 1 : 0;
  if (actionScriptVersion > 2)
    flags |= 8;
  if (hardwareAcceleration == 2)
    flags |= 64;
  else if (hardwareAcceleration == 1)
    flags |= 32;
  // From version 8 on the tag is written even when no bit is set; below that only network use or
  // acceleration calls for it.
  if (hardwareAcceleration == 1 || hardwareAcceleration == 2 || useNetwork || swfVersion > 7) {
    recorder->StartTag(69, 0);
    recorder->PutDWord(flags);
    recorder->FinishTag();
  }
  recorder->SetBackgroundColor(document ? document->GetBackgroundColor() : SRGB{});
  metadata = document ? document->GetMetadataXML() : CString();
  unused = 0;
}

void VectorExport::WriteTelemetry(ScriptRecorder* recorder) {
  if (!enableTelemetry)
    return;
  if (telemetryPassword.IsEmpty()) {
    // A null pointer asks for telemetry without a password; with one, the recorder gets the hash
    // and never the text.
    recorder->EnableTelementy(nullptr);
    return;
  }
  std::string utf8 = revozodod::utility::UTF16to8(telemetryPassword.View());
  // Raw hash bytes, not text: zeros may occur anywhere and no terminator follows, so a reader has
  // to count the bytes. The array is local, so the pointer passed below ends with this call.
  uint8_t digest[SHA256_DIGEST_LENGTH];
  SHA2_CTX context;
  SHA256Init(&context);
  SHA256Update(&context, reinterpret_cast<const uint8_t*>(utf8.data()), utf8.size());
  SHA256Final(digest, &context);
  std::fill(utf8.begin(), utf8.end(), '\0');
  recorder->EnableTelementy(reinterpret_cast<const char*>(digest));
}

// Protection and the debugging permission are independent, and a movie may get both tags. The tag
// for debugging is also written for a debug session when the movie itself doesn't permit
// debugging.
void VectorExport::SetupDebug(ScriptRecorder* recorder, AscDebugRecorder*, signed char) {
  const bool wide = swfVersion > 5;
  if (protectMovie) {
    if (debuggingPassword.IsEmpty()) {
      // The cast picks the narrow overload, since a bare nullptr names no string type; null stands
      // for protection without a password.
      recorder->Protect(static_cast<const char*>(nullptr));
    } else {
      const CString crypted = CString::FromUtf8(CryptOf(debuggingPassword));
      recorder->Protect(crypted.GetString(), wide);
    }
  }
  if (debuggingPermitted || debugSession) {
    const CString crypted = CString::FromUtf8(CryptOf(debuggingPermitted ? debuggingPassword : CString()));
    recorder->StartTag(64, 0);
    recorder->PutWord(debugSession ? 0x1975 : 0);
    recorder->PutString(crypted.GetString(), wide);
    recorder->FinishTag();
  }
}

CString VectorExport::ReportPathFor(const CString& output) {
  const int dot = output.ReverseFind(u'.');
  // A dot counts as the start of an extension only after the last slash: "/out/movie.swf" gives
  // "/out/movie Report.txt", while "/v1.2/movie" keeps its whole path and gives "/v1.2/movie
  // Report.txt".
  const int slash = output.ReverseFind(u'/');
  CString base = (dot > 0 && dot > slash) ? output.Left(dot) : output;
  return base + u" Report.txt";
}

CString VectorExport::SwcPathFor(const CString& output) {
  const int n = output.GetLength();
  // Only this ending is exchanged; another one stays, so "movie.exe" becomes "movie.exe.swc".
  if (n >= 4 && output.Right(4) == CString(u".swf"))
    return output.Left(n - 4) + u".swc";
  return output + u".swc";
}

CString VectorExport::SetupReport(CMovieContext& context) {
  // GetBaseFileName edits its argument in place, so it works on a copy and `outputPath` stays
  // whole for the report path below.
  CString name = outputPath;
  GetBaseFileName(name);
  SizeReport::TurnOn(name);
  reportPath = ReportPathFor(outputPath);
  context.sizeReport = true;
  return reportPath;
}

// Takes over both buffers, which must come from new[] (as LoadBytesFromFile's do) or be null; the
// caller must not use them afterwards. Exceptions from closing the recorder and from removing
// files are swallowed, so that one failed step doesn't stop the later ones.
void VectorExport::CleanUp(bool deleteOutput, ScriptRecorder* recorder, CFile* file, const CString& tempPath,
                           unsigned char* buffer1, unsigned char* buffer2) {
  delete[] buffer1;
  delete[] buffer2;
  ReleasePages();
  SizeReport::TurnOff();
  if (recorder) {
    try {
      recorder->Close();
    } catch (...) {
    }
  }
  // The file is let go before the removals below, because Windows refuses to delete a file that is
  // still open.
  if (file)
    file->Abort();
  if (!tempPath.IsEmpty()) {
    try {
      CFile::Remove(tempPath);
    } catch (const CException&) {
    }
  }
  // The movie is written into a temporary sibling: deleting "the output"
  // deletes that, never the file a previous export left at the path.
  if (deleteOutput && !temporaryPath.IsEmpty()) {
    try {
      CFile::Remove(temporaryPath);
    } catch (const CException&) {
    }
  }
}

void VectorExport::RecordSWFHistoryEntry(CFile* file, bool debugData, bool debugAS3) {
  if (singlePage || !file || !document)
    return;
  // Buffered bytes must reach the file before its length and time are read, or the history would
  // record a movie that is still growing.
  file->Flush();
  const uint32_t size = static_cast<uint32_t>(file->GetLength());
  CFileStatus status;
  // Stays 0 when the file's status can't be read; the entry is added all the same.
  int64_t time = 0;
  if (file->GetStatus(status))
    time = status.m_mtime.GetTime();
  document->AddSWFHistoryEntry(size, time, debugData || debugAS3, vayloLaunch, debugSession);
  if (SizeReport::PublishSizeReportXMLEnabled()) {
    SizeReportEntry entry(12);
    entry.m_detail = u"fileSize";
    entry.m_value = size;
    entry.m_bytes = size;
    entry.Submit();
  }
}

// Returns a buffer the caller frees with delete[]. Failures leave by exception, never as null, and
// `length` may already be set by then.
unsigned char* VectorExport::LoadBytesFromFile(const CString& path, int& length) {
  length = 0;
  CFile file;
  if (!file.Open(path, CFile::modeRead))
    AfxThrowFileException(0, -1, path.GetString());
  const uint64_t size = file.GetLength();
  // An empty file counts as a failure, and a larger one than 2147483647 bytes wouldn't fit the int
  // length.
  if (size == 0 || size > 0x7FFFFFFF)
    AfxThrowFileException(0, -1, path.GetString());
  length = static_cast<int>(size);
  // The plain form of new would throw std::bad_alloc; this one gives null, which is turned into
  // the CMemoryException that the library's handlers expect. The unique_ptr frees the buffer if
  // the read throws.
  std::unique_ptr<unsigned char[]> bytes(new (std::nothrow) unsigned char[size]);
  if (!bytes)
    throw CMemoryException();
  if (file.Read(bytes.get(), size) != size)
    AfxThrowFileException(0, -1, path.GetString());
  file.Close();
  return bytes.release();
}

void VectorExport::SetupSWCExport(bool exportSwcFlag, const CString& path) {
  exportSwc = exportSwcFlag;
  swcPath = path;
}
