/*
 * Exports a symbol as a movie, a component package or a sequence of PNG images. The package export
 * joins most of the code: it reads the publish profile, asks for a path if none is set, makes a
 * temporary component movie through ExportSWF, gathers preview, custom UI and icon files, and
 * hands their paths to the compiler. These steps talk through members, so order matters: the
 * script version must be known before the extras and the icon are handled, and ExportSWF may leave
 * a fallback class name that the package then uses. Temporary files are listed as they are made
 * and deleted at the end. The PNG export stands apart, measuring the frames itself before it
 * starts the exporter.
 */
#include "SWFExport/SymbolExport.h"

#include <memory>

#include "AppFramework/SketchDoc.h"
#include "History/Undo.h"
#include "Library/LinkageProps.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/GraphicEffectInstance.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/PicUpdate.h"
#include "ObjectStore/StagePlayer.h"
#include "ObjectStore/ThreeDInstance.h"
#include "Components/ComponentDefinition.h"
#include "Preferences/KSPreferences.h"
#include "ImageExport/PNGExport.h"
#include "SWFExport/VectorExport.h"
#include "ASCompiler/AuthASC.h"
#include "Utility/ConfigurationFolders.h"
#include "Utility/FileOperations.h"
#include "Utility/Localizer.h"
#include "Utility/MasterHandlers.h"
#include "mivrel/Exceptions.h"
#include "mivrel/File.h"
#include "nubraui/dialogs/FileDialogs.h"

namespace {

// The largest side of a sequence's images that the export takes on.
constexpr int kMaxSequenceSide = 16384;

// Everything after the last "/" (all of it without one).
CString FileNameOf(const CString& path) {
  const int slash = path.ReverseFind(u'/');
  return slash < 0 ? path : path.Mid(slash + 1);
}

// Up to and with the last "/" (all of it without one).
CString FolderOf(const CString& path) {
  // "/a/b.swf" gives "/a/", but "b.swf" gives "b.swf" itself, so a caller that needs a true folder
  // has to compare the result with the path, as ExportPNGSequence does.
  const int slash = path.ReverseFind(u'/');
  return slash < 0 ? path : path.Left(slash + 1);
}

// A name from a document made one plain file name: no folder separators,
// control characters or leading dots, so it stays inside its folder.
CString PlainFileName(const CString& name) {
  std::u16string out;
  for (char16_t c : name.Str())
    out += (c < 0x20 || c == 0x7F || c == u'/' || c == u'\\' || c == u':') ? u'_' : c;
  // An empty name becomes "_" and ".." becomes "_..", so the result is never empty and never names
  // a parent folder. "ui/Ball:1" has already become "ui_Ball_1" in the loop.
  if (out.empty() || out[0] == u'.')
    out.insert(out.begin(), u'_');
  return CString(out);
}

CString WithoutExtension(const CString& name) {
  // A dot in first place does not count as the start of an extension: ".swf" stays whole, while
  // "a.b.swf" loses only ".swf".
  const int dot = name.ReverseFind(u'.');
  return dot > 0 ? name.Left(dot) : name;
}

}  // namespace

// Keeps the bare pointer without taking a reference, so the symbol must outlive this object;
// ExportSWF holds a reference of its own while it runs.
CSymbolExport::CSymbolExport(CDocumentPage* symbol) : m_symbol(symbol) {}

CSymbolExport::~CSymbolExport() = default;

// The base name keeps its extension here: "/a/Ball.swf" gives "/a/" and "Ball.swf".
// PromptUserForPath stores the name without one.
void CSymbolExport::SetExportPath(const CString& path) {
  m_exportPath = path;
  m_exportFolder = FolderOf(path);
  m_baseName = FileNameOf(path);
}

void CSymbolExport::SetupExportPath(const CString& extension) {
  // The user is asked only when a part is missing. A cancelled dialog leaves the parts empty, and
  // the second test then empties m_exportPath, which ExportSWC takes as the sign to stop.
  // Otherwise "/a/", "Ball" and ".swc" join to "/a/Ball.swc".
  if (m_exportFolder.IsEmpty() || m_baseName.IsEmpty())
    PromptUserForPath(extension);
  if (m_exportFolder.IsEmpty() || m_baseName.IsEmpty())
    m_exportPath.Empty();
  else
    m_exportPath = m_exportFolder + m_baseName + extension;
}

void CSymbolExport::PromptUserForPath(const CString& extension) {
  using namespace nubraui::dialogs;
  FileDialogRequest request;
  request.filterIndex = kestoprocore::KSPreferences::GetProfileInt(u"Movie", u"Format", 0);
  CString initialFolder;
  if (extension == CString(u".xml")) {
    request.filters.push_back({LoadLocalizedText("$$$/IDS_XML_FILES=XML Files (*.xml)"), u"xml"});
  } else if (extension == CString(u".swc")) {
    request.filters.push_back({LoadLocalizedText("$$$/IDS_SWC_FILES=SWC Files (*.swc)"), u"swc"});
    // The user's Components folder is only the default, used when no earlier folder is stored in
    // the preferences.
    const CString components = SketchUtilities::GetConfigurationPath("$$$/private/IDS_COMPONENTS_DIR=Components",
                                                                     false, SketchUtilities::kUserConfig);
    initialFolder = kestoprocore::KSPreferences::GetProfileString(u"Open Document", u"Open SWC Dir",
                                                                  components.GetString());
  } else {
    request.filters.push_back({LoadLocalizedText("$$$/IDS_SWF_MOVIE_FILETYPE=SWF Movie (*.swf)"), u"swf"});
  }
  request.title = LoadLocalizedText("$$$/IDS_EXPORT_FILE=Export File");
  // The stored folder may have been removed since, and for the other file kinds none was looked
  // up; in both cases the request names no starting folder.
  if (!initialFolder.IsEmpty() && SketchUtilities::IsFolder(initialFolder))
    request.initialFolder = initialFolder.Str();
  const FileDialogResult result = OS_FileSaveAsDialog(request);
  // A cancelled dialog and a refusal to replace an existing file both leave the folder and name
  // members as they were.
  if (!result.chosen || result.paths.empty() ||
      !SketchUtilities::MayReplaceChosenFile(result.paths.front(), result.extensionAdded, request.title))
    return;
  const CString chosen(result.paths.front());
  m_exportFolder = FolderOf(chosen);
  // The extension is cut because SetupExportPath appends the one it was asked for; kept, it would
  // appear twice.
  m_baseName = WithoutExtension(FileNameOf(chosen));
  kestoprocore::KSPreferences::WriteProfileString(u"Open Document", u"Open SWC Dir", m_exportFolder.GetString());
}

// Exports the symbol by placing one instance of it in a temporary scene and running the movie
// exporter on that scene alone. It does not ask for a path: an empty m_exportPath returns false
// before anything is touched. An exception from the exporter becomes a false result, so the steps
// that undo the preparation still run.
bool CSymbolExport::ExportSWF(const CString& liveClass, CPicSymbol* instanceSettings, bool showProgress,
                              int suppressionReasons) {
  CSketchDoc* document = m_symbol ? m_symbol->GetSketchDoc() : nullptr;
  if (!m_symbol || !document || m_exportPath.IsEmpty())
    return false;
  // Nothing done for the export is recorded for undo.
  CUndoTransaction* const undo = CUndoTransaction::theUndo;
  CUndoTransaction::theUndo = nullptr;

  // Held until the scene and its instance are gone; the matching Release is near the end.
  m_symbol->AddRef();
  auto driver = std::make_unique<VectorExport>();
  driver->Setup(m_exportPath, document, true);
  // Loaded before the changes below, so that what this export needs is set over the profile's
  // values and not the other way round.
  driver->LoadProfile();
  m_actionScriptVersion = driver->actionScriptVersion;
  // The reasons are bits. ExportSWC passes 2 for a conversion and 4 otherwise, so only the
  // ordinary package export turns compression type 1 into 0 for its movie.
  if (suppressionReasons != 0) {
    driver->rslSuppressReasons |= static_cast<uint32_t>(suppressionReasons);
    driver->rslSuppressed = true;
    driver->exportSwc = false;
    if ((suppressionReasons & 4) && driver->compressionType == 1)
      driver->compressionType = 0;
  }

  // A scene of its own holding one instance of the symbol; the stage is the
  // instance's bounds over all its frames. The document's scene numbering
  // is left as it was.
  const uint16_t sceneNumber = document->NextSceneNumber();
  auto scene = std::make_unique<CDocumentPage>(document);
  scene->Create(document, false);
  document->NextSceneNumber() = sceneNumber;
  CPicSymbol* instance = m_symbol->MakeInstance();
  bool result = false;
  // Without an instance the export is skipped and the result stays false, but the clean-up after
  // this block still runs.
  if (instance) {
    SRECT bounds{0, 0, 0, 0};
    instance->GetFrame(&bounds, 16000);
    driver->stageBounds = bounds;
    driver->exportBounds = bounds;
    // The scene now holds the instance, which goes when the scene's contents are freed.
    scene->GetContent()->GetLayerFromIndex(0)->FindFrame(0)->AddChild(instance);
    if (driver->actionScriptVersion >= 3) {
      driver->documentClass = liveClass;
      driver->symbolExport = true;
      driver->exportSwc = false;
    }
    driver->singlePage = scene.get();

    // The export needs the symbol to have a class (an identifier below
    // ActionScript 3); one made up for it is taken away again after.
    CLinkageProps* linkage = m_symbol->GetLinkageProps();
    const bool as3 = driver->actionScriptVersion >= 3;
    const CString savedClass = linkage ? linkage->StoredClassname() : CString();
    const int savedType = linkage ? linkage->GetLinkageType() : 0;
    const unsigned char savedFlags = linkage ? linkage->GetExportType() : 0;
    bool made = false;
    if (linkage) {
      // Only an empty name is filled in. A symbol that already has a class or identifier is
      // exported under it, and made stays false so the restore leaves it alone.
      CString name = as3 ? linkage->GetClassname() : linkage->GetIdentifier();
      if (name.IsEmpty()) {
        made = true;
        name = m_symbol->GetName();
        if (!as3) {
          linkage->SetIdentifier(name);
        } else {
          // "My Ball" becomes "MyBall". If the result is still no valid identifier, the bare name
          // of a temporary file is used instead.
          name.Remove(u' ');
          if (!AuthASC::IsValidIdentifier(name))
            name = WithoutExtension(FileNameOf(SketchUtilities::GetTemporaryFilename(CString())));
          linkage->SetClassname(name);
          linkage->SetExportType(CLinkageProps::kExportForAS | CLinkageProps::kExportInFirstFrame);
          // The linkage gets its old class back before this method returns, so ExportSWC needs
          // this copy to know which class the movie holds.
          m_fallbackClassName = name;
        }
      }
      // Set even when the symbol already had a name, since a named symbol need not be exported;
      // the saved type goes back below.
      linkage->SetLinkageType(CLinkageProps::kExported);
    }

    try {
      result = driver->ExportMovie(showProgress, nullptr);
    } catch (...) {
      result = false;
    }

    if (linkage) {
      // Only a made-up name is taken back. The identifier was empty when one was made up, so
      // emptying it restores it, while flags and type are written back in either case.
      if (made && as3)
        linkage->SetClassname(savedClass);
      else if (made)
        linkage->SetIdentifier(CString());
      linkage->SetExportType(savedFlags);
      linkage->SetLinkageType(savedType);
    }
  }
  // The order follows who points at whom: the driver holds a bare pointer to the scene, and the
  // scene's instance uses the symbol. So the driver goes first, then the scene, and the symbol's
  // reference last.
  driver.reset();
  scene->FreeContents();
  scene.reset();
  m_symbol->Release();
  CUndoTransaction::theUndo = undo;
  (void)instanceSettings;
  return result;
}

const char16_t* const CSymbolExport::kDocumentNamespace = u"http://ns.kestopro.org/kesto/document";
const char16_t* const CSymbolExport::kLivePreviewParent = u"ks.livepreview.LivePreviewParent";

// Listing a file here hands it over for deletion, since ExportSWC deletes each listed path when it
// ends. Only copies made for the export belong in the list. The two vectors grow together, so one
// index fits both.
bool CSymbolExport::AddDependentFile(const CString& kind, const CString& path) {
  if (kind.IsEmpty() || path.IsEmpty() || !SketchUtilities::FileExists(path))
    return false;
  SketchUtilities::UnlockFile(path);
  m_dependentKinds.push_back(kind);
  m_dependentPaths.push_back(path);
  return true;
}

bool CSymbolExport::ExportSWFExtras(const CString& name) {
  if (!m_symbol)
    return false;
  const bool as3 = m_actionScriptVersion >= 3;
  const CString config = SketchUtilities::GetConfigurationPath(true, SketchUtilities::kUserConfig);
  CPropertySymbol& component = m_symbol->GetPropertySymbol();
  bool answer = true;
  // The first round handles the live preview, the second the custom UI, with the same steps for
  // both.
  for (int i = 0; i < 2; ++i) {
    const bool preview = i == 0;
    CSmartClipMovie& movie = preview ? component.m_livePreviewMovie : component.m_customUIMovie;
    CString& path = preview ? m_livePreviewPath : m_customUIPath;
    // Emptied before the test for a movie, so a component without one does not pass on the path of
    // the component handled before it.
    path.Empty();
    if (!movie.SwfExists())
      continue;
    // With ActionScript 3 several components can go into one package, so the symbol's name keeps
    // their files apart: "Ball" gives "LivePreview_Ball.swf". Older versions use plain
    // "LivePreview.swf".
    CString target = config + (preview ? u"LivePreview" : u"CustomUI");
    if (as3 && !name.IsEmpty())
      target += CString(u"_") + PlainFileName(name);
    target += u".swf";
    // The full path is preferred; the stored file name is tried only when there is none and such a
    // file exists. If both fail, the movie's own bytes are written out.
    CString onDisk = movie.GetFullPath();
    if (onDisk.IsEmpty() && !movie.GetFileName().IsEmpty() && SketchUtilities::FileExists(movie.GetFileName()))
      onDisk = movie.GetFileName();
    if (!onDisk.IsEmpty()) {
      if (as3) {
        // A movie on disk is used where it lies and never deleted.
        path = onDisk;
        continue;
      }
      SketchUtilities::UnlockFile(target);
      // The copy stands first in the condition so that it is made even when an earlier step has
      // already failed.
      answer = SketchUtilities::CopyFile(onDisk, target) && answer;
    } else if (preview || movie.GetSwfLength() > 0) {
      // A live preview comes here even with no bytes and then leaves an empty file, while the
      // custom UI needs at least one byte.
      CFile out;
      if (out.Open(target, CFile::modeCreate | CFile::modeReadWrite)) {
        try {
          if (movie.GetSwfLength() > 0)
            out.Write(movie.GetSwfData(), movie.GetSwfLength());
        } catch (const CException&) {
          answer = false;
        }
        out.Close();
      }
    }
    if (as3)
      path = target;
    // A target that does not exist is refused there, so it does not enter the list.
    AddDependentFile(preview ? u"livePreview" : u"customUI", target);
  }
  return answer;
}

bool CSymbolExport::ExportIcon(const CString& name) {
  if (!m_symbol)
    return false;
  // The component's own icon file when it is set and there, else the
  // built-in icon of its icon number.
  const CPropertySymbol& component = m_symbol->GetPropertySymbol();
  CString icon = component.m_customIconPath;
  if (icon.IsEmpty() || !SketchUtilities::FileExists(icon)) {
    CString id;
    id.Format(u"%d", component.m_customIconID);
    // Icon number 5 gives "Icons/icon_5.png" in the application's configuration folder.
    icon = SketchUtilities::GetConfigurationPath(false, SketchUtilities::kAppConfig) + u"Icons/icon_" + id + u".png";
  }
  // The icon is used where it lies and is not listed as dependent, because the list is deleted
  // after the export and this may be the user's own file.
  if (m_actionScriptVersion >= 3) {
    m_iconPath = icon;
    return true;
  }
  const CString file = FileNameOf(icon);
  const int dot = file.ReverseFind(u'.');
  const CString extension = dot >= 0 ? file.Mid(dot) : CString();
  // The copy takes the symbol's name and the icon's extension: symbol "Ball" with "icon_5.png"
  // gives "Ball.png". It is a temporary file and is listed for deletion below.
  const CString copy =
      SketchUtilities::GetConfigurationPath(true, SketchUtilities::kUserConfig) + PlainFileName(name + extension);
  if (!SketchUtilities::CopyFile(icon, copy))
    return false;
  SketchUtilities::UnlockFile(copy);
  return AddDependentFile(u"iconFile", copy);
}

// Picks the document class for the component movie. A symbol whose own class is already the live
// preview parent gets an empty name, so that class is not set over itself; other symbols, and
// those without linkage, get the parent class.
CString CSymbolExport::ComponentMovieClass(CDocumentPage* symbol) {
  CLinkageProps* linkage = symbol ? symbol->GetLinkageProps() : nullptr;
  if (linkage && linkage->GetClassname() == CString(kLivePreviewParent))
    return CString();
  return CString(kLivePreviewParent);
}

// Makes the same version test as ExportSWC, but shows no message, so callers can ask beforehand.
// The profile is read anew on each call, so a changed publish setting counts at once.
bool CSymbolExport::MakesPackages(CDocumentPage* symbol) {
  CSketchDoc* document = symbol ? symbol->GetSketchDoc() : nullptr;
  if (!document)
    return false;
  VectorExport profile;
  profile.Setup(CString(), document, true);
  profile.LoadProfile();
  return profile.actionScriptVersion >= 3;
}

CString CSymbolExport::PackageNeedsScript3Text() {
  return CString(LoadLocalizedText(
      "$$$/IDS_EXPORT_SWC_NEEDS_AS3=SWC files can only be made from documents that publish as ActionScript 3.0. "
      "Set the document to ActionScript 3.0 in Publish Settings to export this symbol as an SWC file."));
}

// With forConversion only this symbol is packaged, for ConvertSymbolToSWF to import again. Without
// it, the document's other visible components exported for script in the first frame go into the
// package too.
bool CSymbolExport::ExportSWC(bool forConversion) {
  CSketchDoc* document = m_symbol ? m_symbol->GetSketchDoc() : nullptr;
  if (!document)
    return false;
  bool debugging = false;
  {
    VectorExport profile;
    profile.Setup(CString(), document, true);
    profile.LoadProfile();
    m_actionScriptVersion = profile.actionScriptVersion;
    debugging = profile.debuggingPermitted;
  }
  // A package holds ActionScript 3 components: for a document of an older
  // script version none is made (no file is asked for, nothing is written)
  // and the user is told.
  if (m_actionScriptVersion < 3) {
    SketchUtilities::DisplayMessageBox(PackageNeedsScript3Text().GetString(), alertstyle::kIconStop, false);
    return false;
  }
  if (m_exportPath.IsEmpty())
    SetupExportPath(u".swc");
  // Copied because SetExportPath below turns m_exportPath to the component movie.
  const CString package = m_exportPath;
  if (package.IsEmpty())
    return false;
  AuthASC* compiler = nullptr;
  bool result = false;
  try {
    // Held until after the try block, where it is released on success and on an exception alike.
    compiler = AuthASC::GetInstance(document, debugging, true, true);
    if (!compiler)
      return false;
    compiler->swcFileName = package;
    const CString documentClass = ComponentMovieClass(m_symbol);
    // The component movie lies in the configuration folder under the
    // symbol's name, kept one plain file name.
    const CString config = SketchUtilities::GetConfigurationPath(true, SketchUtilities::kUserConfig);
    const CString name = m_symbol->GetName();
    // The name is made plain for the file only: "Ball/2" gives "Ball_2.swf", while the component
    // is still added under its real name.
    const CString movie = config + PlainFileName(name) + u".swf";
    SetExportPath(movie);
    // Neither an exception nor a false result ends the package export here; what the compiler
    // returns further down decides the outcome.
    try {
      ExportSWF(documentClass, nullptr, true, forConversion ? 2 : 4);
    } catch (const CException&) {
    }
    ExportSWFExtras(name);
    ExportIcon(name);
    {
      CLinkageProps* linkage = m_symbol->GetLinkageProps();
      // ExportSWF has already put the linkage back, so a symbol that is not exported shows no
      // class for the movie and the fallback name is used. If that is empty too, nothing is
      // compiled and the result stays false.
      const CString className = linkage && linkage->IsExported() ? linkage->GetClassname() : m_fallbackClassName;
      if (!className.IsEmpty()) {
        const CPropertySymbol& own = m_symbol->GetPropertySymbol();
        compiler->AddComponentForExport(className, name, CString(), own.m_componentToolTip, m_iconPath,
                                        m_livePreviewPath, m_customUIPath, 0);
        if (!forConversion) {
          CDocumentPage* const exported = m_symbol;
          // The exported symbol was added above and is passed over here, as are symbols in the
          // trash and those not marked as visible components.
          for (CDocumentPage* page = document->GetFirstSymbol(); page; page = page->GetNextPage()) {
            CLinkageProps* other = page->GetLinkageProps();
            if (page == exported || CSketchDoc::IsInTrash(page) || !other || !other->IsExportedForAS() ||
                !other->IsExportedInFirstFrame() || !page->GetPropertySymbol().m_visibleAsComponent)
              continue;
            // ExportSWFExtras and ExportIcon read their symbol from m_symbol, so it is switched
            // for each component and set back after the loop. They also overwrite the path
            // members, so each component has to be added before the next round.
            m_symbol = page;
            ExportSWFExtras(page->GetName());
            ExportIcon(page->GetName());
            compiler->AddComponentForExport(other->GetClassname(), page->GetName(), kDocumentNamespace,
                                            page->GetPropertySymbol().m_componentToolTip, m_iconPath,
                                            m_livePreviewPath, m_customUIPath, 0);
          }
          m_symbol = exported;
        }
        // Only a package the compiler wrote is a success.
        result = compiler->ExportSwc(movie);
      }
      // The compiler was given this movie's path, so the file can go only after ExportSwc has
      // returned.
      SketchUtilities::FileDelete(movie, true);
    }
  } catch (...) {
    result = false;
  }
  if (compiler)
    AuthASC::ReleaseInstance(compiler);
  // Done after compiling, as the package is built from these files. Emptying both lists keeps the
  // next export from deleting paths it did not make.
  for (const CString& path : m_dependentPaths)
    SketchUtilities::FileDelete(path, true);
  m_dependentKinds.clear();
  m_dependentPaths.clear();
  return result;
}

// Exports the frames from firstFrame up to but not including endFrame, counted from 0. An empty
// export path makes the call interactive: it asks for the file and later shows the options. With a
// path set, neither dialog appears.
bool CSymbolExport::ExportPNGSequence(CPicObj* instance, int firstFrame, int endFrame, const MATRIX* matrix,
                                      bool askBeforeOverwrite) {
  using kestoprocore::KSPreferences;
  const bool interactive = m_exportPath.IsEmpty();
  CString remembered = KSPreferences::GetProfileString(u"Export PNG", u"Export PNG Dir", u"");
  CString path = m_exportPath;
  if (interactive) {
    using namespace nubraui::dialogs;
    FileDialogRequest request;
    request.title = LoadLocalizedText("$$$/IDS_EXPORT_PNG_SEQUENCE=Export PNG Sequence");
    request.filters.push_back({LoadLocalizedText("$$$/IDS_EXPORT_MOVIE_PNG=PNG Sequence (*.png)"), u"png"});
    if (m_symbol)
      request.suggestedName = m_symbol->GetName().Str();
    if (!remembered.IsEmpty() && SketchUtilities::IsFolder(remembered))
      request.initialFolder = remembered.Str();
    const FileDialogResult result = OS_FileSaveAsDialog(request);
    if (!result.chosen || result.paths.empty())
      return false;
    const CString chosen(result.paths.front());
    // The extension is cut and added again, so "/a/Walk" and "/a/Walk.png" both give
    // "/a/Walk.png".
    path = FolderOf(chosen) + WithoutExtension(FileNameOf(chosen)) + CString(u".png");
  }
  CSketchDoc* document = m_symbol ? m_symbol->GetSketchDoc() : nullptr;
  if (!document || path.IsEmpty())
    return false;

  const CString folder = FolderOf(path);
  // FolderOf returns the whole path when there is no "/", so equality means there is no folder.
  // The remembered folder then stays, and it is the one tested for writing below.
  if (folder != path && SketchUtilities::IsFolder(folder))
    remembered = folder;
  if (!SketchUtilities::IsPathWriteable(remembered)) {
    const std::u16string values[1] = {path.Str()};
    // The text uses only "@0", so only the first of the ten entries is set and the rest are null.
    const std::u16string* const args[10] = {&values[0]};
    const std::u16string text = ReplacePlaceholders(
        LoadLocalizedText("$$$/IDS_EXPORT_FAIL_TO_SAVE=Unable to write to filename \"@0\".^nPlease try saving to a "
                          "different filename or to a different location."),
        args);
    SketchUtilities::DisplayMessageBox(text.c_str(), alertstyle::kIconStop, false);
    return false;
  }
  KSPreferences::WriteProfileString(u"Export PNG", u"Export PNG Dir", remembered.GetString());

  PNGExport exporter;
  exporter.Setup(path, document, true);
  exporter.singlePage = m_symbol;
  exporter.object = instance;
  MATRIX extra{0x10000, 0, 0, 0x10000, 0, 0};
  if (matrix) {
    // The exporter keeps a pointer to this local copy, which therefore has to live until
    // ExportMovie has returned.
    extra = *matrix;
    exporter.extraMatrix = &extra;
  }
  CPicPage* content = m_symbol->GetContent();
  if (!content)
    return false;

  const int n = content->GetNumFrames(true);
  if (n < 1)
    return false;
  // The range is brought inside the n frames and holds at least one. With n 10, a first of 12 and
  // an end of 5, first becomes 9 and end 10; a first of -3 with an end of 0 gives 0 and 1.
  int first = firstFrame < 0 ? 0 : firstFrame;
  if (first >= n)
    first = n - 1;
  int end = endFrame < 1 ? 1 : endFrame;
  if (end > n)
    end = n;
  if (end <= first)
    end = first + 1;
  exporter.firstFrame = first;
  exporter.endFrame = end;
  exporter.frameCount = end - first;
  exporter.sequence = true;
  // Hidden layers do not count towards the size, nor inside nested
  // symbols.
  const int invisible = document->GetPublishProfileInt(u"Vector", u"Invisible Layer", 1);
  // Written to the document's profile only while the bounds are measured; the value read above
  // goes back right after the loop over the layers.
  document->WritePublishProfileInt(u"Vector", u"Invisible Layer", 0);
  // An instance placed in 3D is drawn by the live stage as it shows it,
  // seen through the stage's perspective, and the extra matrix then maps
  // that picture: its frame is measured so. Without a live stage it is drawn
  // flat, and framed flat.
  IStagePlayer* player = instance ? document->GetStagePlayer() : nullptr;
  const bool seenIn3D = instance && instance->HasMatrix3D() && player && player->IsMovieLoaded();
  CPicBounds bounds;
  bounds.m_includeCenters = true;
  bounds.m_extra = true;
  MatrixIdentity(&bounds.m_matrix);
  if (instance)
    instance->GetMatrix(&bounds.m_matrix);
  // A flat instance is measured with the extra matrix already joined in. For a 3D one the matrix
  // has to wait until the bounds are projected, further down, and it must not be applied in both
  // places.
  if (matrix && !seenIn3D) {
    MATRIX both;
    MatrixConcat(&bounds.m_matrix, matrix, &both);
    bounds.m_matrix = both;
  }
  // The window includes its last frame, while end does not: first 3 and end 7 measure frames 3 to
  // 6.
  bounds.m_windowFirst = first;
  bounds.m_windowLast = end - 1;
  for (CPicObj* row = content->GetFirstChild(); row; row = row->GetNext()) {
    auto* layer = dynamic_cast<CPicLayer*>(row);
    if (layer && !layer->IsGuide() && !layer->IsHidden())
      layer->GetBounds(&bounds, false, true);
  }
  document->WritePublishProfileInt(u"Vector", u"Invisible Layer", invisible);
  if (instance) {
    // The projected bounds, the filters' area round them.
    if (seenIn3D && !bounds.IsEmpty()) {
      Matrix3D placed;
      instance->GetMatrix3D(&placed);
      if (ThreeDInstance::CornerBehindTheEye(player, placed, bounds.m_rect)) {
        // Reaching to or behind the eye, the instance is not drawn: nothing
        // of it lies in front to frame (its corners there have no place on
        // the stage), as when all of it lies behind.
        RectSetEmpty(&bounds.m_rect);
      } else {
        SRECT projected;
        ThreeDInstance::Project2DBounds(player, &placed, &bounds.m_rect, &projected, nullptr);
        bounds.m_rect = projected;
      }
    }
    GraphicEffectInstance* effects = instance->GetGraphicEffect();
    if (effects && effects->GetFilters())
      effects->AddGraphicEffectBbox(&bounds, nullptr);
    // Comes after the projection and the filters, because the matrix maps the finished picture on
    // the stage.
    if (seenIn3D && matrix && !bounds.IsEmpty())
      MatrixTransformRect(matrix, &bounds.m_rect, &bounds.m_rect);
  }

  exporter.exportBounds = bounds.m_rect;
  // Width and height are set after loading, so the measured size stands over a size the profile
  // may hold.
  exporter.LoadProfile();
  // Bounds are in twentieths of a pixel: -200 to 1800 is 2000 units, or 100 pixels, and a
  // remainder is dropped. The difference is taken in 64 bits because two distant 32-bit edges
  // could overflow.
  exporter.width = static_cast<int>((int64_t{bounds.m_rect.xmax} - bounds.m_rect.xmin) / 20);
  exporter.height = static_cast<int>((int64_t{bounds.m_rect.ymax} - bounds.m_rect.ymin) / 20);
  // An empty rectangle's edges give no usable difference, so both sides are set to 0.
  if (bounds.IsEmpty())
    exporter.width = exporter.height = 0;
  // Frame bounds come from documents: an image too large is refused before
  // any pixels are claimed.
  if (exporter.width > kMaxSequenceSide || exporter.height > kMaxSequenceSide) {
    SketchUtilities::DisplayMessageBox(
        "$$$/IDS_PNG_SEQUENCE_TOO_LARGE=The images would be larger than 16384 by 16384 pixels. Please reduce the "
        "symbol's dimensions.",
        alertstyle::kIconStop, false);
    return false;
  }

  bool asked = false;
  for (int frame = first; frame < end; ++frame) {
    // Empty frames are taken off the count, which then covers only frames with content.
    if (content->IsEmptyFrame(frame)) {
      --exporter.frameCount;
      continue;
    }
    // One question covers the whole sequence. After it, or when none is wanted, the loop goes on
    // only to finish counting the empty frames.
    if (!askBeforeOverwrite || asked)
      continue;
    const CString image = exporter.FramePath(frame);
    if (!SketchUtilities::FileExists(image))
      continue;
    asked = true;
    const std::u16string values[1] = {image.Str()};
    const std::u16string* const args[10] = {&values[0]};
    const std::u16string text = ReplacePlaceholders(
        LoadLocalizedText("$$$/IDS_WARN_PNG_SEQUENCE_ALREADYEXISTS=A file already exists with the same name "
                          "'@0'.^n^nDo you want to overwrite it?"),
        args);
    const std::u16string title = LoadLocalizedText("$$$/IDS_EXPORT_PNG_SEQUENCE=Export PNG Sequence");
    if (SketchUtilities::DisplayMessageBoxWithTitle(text.c_str(), title.c_str(),
                                                    alertstyle::kYesNo | alertstyle::kIconWarning,
                                                    false) != alertstyle::kAnswerYes)
      return false;
  }

  if (interactive) {
    // The options dialog works with size 0, and the stored size is put back before WriteProfile,
    // so the 0 does not reach the profile. Cancelling returns before anything is written there.
    const int storedSize = exporter.size;
    exporter.size = 0;
    const bool accepted = exporter.EditOptions();
    exporter.size = storedSize;
    if (!accepted)
      return false;
    exporter.WriteProfile();
  }
  try {
    return exporter.ExportMovie(true, nullptr);
  } catch (const CException&) {
    return false;
  }
}
