// One frame of one page as a movie of a single frame.
#include "SWFExport/VectorExport.h"

#include <memory>

#include "AppFramework/SketchDoc.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicPage.h"
#include "SWFExport/MBUILDER.h"
#include "SWFExport/SRECORD.h"
#include "ASCompiler/AuthASC.h"
#include "SWFExport/SizeReport.h"
#include "Utility/PathUtilities.h"
#include "Utility/StringUtilities.h"
#include "mivrel/Exceptions.h"
#include "mivrel/File.h"

// The movie is recorded into a ".part" file beside the output and takes the output's name only
// after the recorder and file are closed. Failure reaches the caller as the rethrown exception,
// since the only return value is true.
bool VectorExport::ExportImage(CDocumentPage* page, int frame, bool) {
  // A report path left by an earlier export would otherwise pass the test after the rename, even
  // with generateReport off.
  reportPath.Empty();
  const CString temporary = outputPath + u".part";
  // Declared outside the try block so that both the normal end and the catch block can release it;
  // it stays null below ActionScript 3 or without a document.
  AuthASC* compiler = nullptr;
  try {
    {
      CFile file(temporary, CFile::modeCreate | CFile::modeReadWrite);
      ScriptRecorder recorder;
      recorder.Attach(&file);
      // The page export takes Compression Type as the compression kind, whatever
      // Compress Movie says.
      const int rate = document ? document->GetFrameRate() : (12 << 16);
      recorder.Create(&stageBounds, rate, static_cast<unsigned char>(MovieSwfVersion() & 0xFF),
                      static_cast<SwfCompressionType>(compressionType));
      CString metadata;
      unsigned long unused = 0;
      SetupScriptRecorder(&recorder, metadata, unused);
      if (protectMovie)
        recorder.Protect(static_cast<const char*>(nullptr));
      if (actionScriptVersion >= 3 && document)
        compiler = AuthASC::GetInstance(document, false, true, true);

      CMovieContext context(document, false, true);
      context.swfVersion = swfVersion;
      context.actionScriptVersion = actionScriptVersion;
      context.as2ClassExportFrame = frame;
      context.movieFileName = outputPath;
      context.as3CompilerFlags = static_cast<int>(as3Flags);
      context.useAS3Namespace = useAS3Namespace;
      // The package name comes from the output's own name: movie.swf gives movie_ksa.
      CString title = outputPath;
      GetBaseFileName(title);
      context.timelineClassPackage =
          SketchUtilities::ConvertToIdentifier(RemoveFileExtension(title)) + u"_ksa";
      context.scriptTimeout = scriptStuckDelay;
      if (generateReport)
        SetupReport(context);
      // A missing page, or one without content, adds no frames, yet the movie is still built and
      // true returned.
      if (page && page->GetContent())
        context.AddFrames(page, frame, 1, false, false, nullptr);
      context.BuildMovie(&recorder, nullptr);
      recorder.Close();
      file.Close();
    }
    CFile::Rename(temporary, outputPath);
    // The report comes after the rename because the sizes are revalued from the file at
    // outputPath. A failure to write its text is swallowed, as the movie is already in place.
    if (!reportPath.IsEmpty()) {
      CompressionAnalyzer().RevalueCompressed(outputPath, CString());
      try {
        SizeReport::WriteTextToFile(reportPath, document);
      } catch (...) {
      }
    }
  } catch (...) {
    SizeReport::TurnOff();
    if (compiler)
      AuthASC::ReleaseInstance(compiler);
    // Failing to remove the temporary file must not replace the error being handled, which the
    // bare throw passes on.
    try {
      CFile::Remove(temporary);
    } catch (const CException&) {
    }
    throw;
  }
  SizeReport::TurnOff();
  if (compiler)
    AuthASC::ReleaseInstance(compiler);
  return true;
}
