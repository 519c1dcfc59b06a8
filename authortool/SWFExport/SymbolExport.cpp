#include "SWFExport/SymbolExport.h"

#include <memory>

#include "AppFramework/SketchDoc.h"
#include "History/Undo.h"
#include "Library/LinkageProps.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/standin/ComponentDefinition.h"
#include "Preferences/KSPreferences.h"
#include "SWFExport/VectorExport.h"
#include "SWFExport/standin/AuthASC.h"
#include "Utility/ConfigurationFolders.h"
#include "Utility/FileOperations.h"
#include "Utility/Localizer.h"
#include "mivrel/Exceptions.h"
#include "mivrel/File.h"
#include "nubraui/dialogs/FileDialogs.h"

namespace {

// Everything after the last "/" (all of it without one).
CString FileNameOf(const CString& path) {
  const int slash = path.ReverseFind(u'/');
  return slash < 0 ? path : path.Mid(slash + 1);
}

// Up to and with the last "/" (all of it without one).
CString FolderOf(const CString& path) {
  const int slash = path.ReverseFind(u'/');
  return slash < 0 ? path : path.Left(slash + 1);
}

// A name from a document made one plain file name: no folder separators,
// control characters or leading dots, so it stays inside its folder.
CString PlainFileName(const CString& name) {
  std::u16string out;
  for (char16_t c : name.Str())
    out += (c < 0x20 || c == 0x7F || c == u'/' || c == u'\\' || c == u':') ? u'_' : c;
  if (out.empty() || out[0] == u'.')
    out.insert(out.begin(), u'_');
  return CString(out);
}

CString WithoutExtension(const CString& name) {
  const int dot = name.ReverseFind(u'.');
  return dot > 0 ? name.Left(dot) : name;
}

}  // namespace

CSymbolExport::CSymbolExport(CDocumentPage* symbol) : m_symbol(symbol) {}

CSymbolExport::~CSymbolExport() = default;

void CSymbolExport::SetExportPath(const CString& path) {
  m_exportPath = path;
  m_exportFolder = FolderOf(path);
  m_baseName = FileNameOf(path);
}

void CSymbolExport::SetupExportPath(const CString& extension) {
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
    const CString components = SketchUtilities::GetConfigurationPath("$$$/private/IDS_COMPONENTS_DIR=Components",
                                                                     false, SketchUtilities::kUserConfig);
    initialFolder = kestoprocore::KSPreferences::GetProfileString(u"Open Document", u"Open SWC Dir",
                                                                  components.GetString());
  } else {
    request.filters.push_back({LoadLocalizedText("$$$/IDS_SWF_MOVIE_FILETYPE=SWF Movie (*.swf)"), u"swf"});
  }
  request.title = LoadLocalizedText("$$$/IDS_EXPORT_FILE=Export File");
  if (!initialFolder.IsEmpty() && SketchUtilities::IsFolder(initialFolder))
    request.initialFolder = initialFolder.Str();
  const FileDialogResult result = OS_FileSaveAsDialog(request);
  if (!result.chosen || result.paths.empty())
    return;
  const CString chosen(result.paths.front());
  m_exportFolder = FolderOf(chosen);
  m_baseName = WithoutExtension(FileNameOf(chosen));
  kestoprocore::KSPreferences::WriteProfileString(u"Open Document", u"Open SWC Dir", m_exportFolder.GetString());
}

bool CSymbolExport::ExportSWF(const CString& liveClass, CPicSymbol* instanceSettings, bool showProgress,
                              int suppressionReasons) {
  CSketchDoc* document = m_symbol ? m_symbol->GetSketchDoc() : nullptr;
  if (!m_symbol || !document || m_exportPath.IsEmpty())
    return false;
  // Nothing done for the export is recorded for undo.
  CUndoTransaction* const undo = CUndoTransaction::theUndo;
  CUndoTransaction::theUndo = nullptr;

  m_symbol->AddRef();
  auto driver = std::make_unique<VectorExport>();
  driver->Setup(m_exportPath, document, true);
  driver->LoadProfile();
  m_actionScriptVersion = driver->actionScriptVersion;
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
  if (instance) {
    // Instances are made plain; the export shows the clip or button as such.
    const int type = m_symbol->GetSymbolType();
    if (type == CDocumentPage::kButton || type == CDocumentPage::kMovieClip)
      instance->SetBehavior(type);
    SRECT bounds{0, 0, 0, 0};
    instance->GetFrame(&bounds, 16000);
    driver->stageBounds = bounds;
    driver->exportBounds = bounds;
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
      CString name = as3 ? linkage->GetClassname() : linkage->GetIdentifier();
      if (name.IsEmpty()) {
        made = true;
        name = m_symbol->GetName();
        if (!as3) {
          linkage->SetIdentifier(name);
        } else {
          name.Remove(u' ');
          if (!AuthASC::IsValidIdentifier(name))
            name = WithoutExtension(FileNameOf(SketchUtilities::GetTemporaryFilename(CString())));
          linkage->SetClassname(name);
          linkage->SetExportType(CLinkageProps::kExportForAS | CLinkageProps::kExportInFirstFrame);
          m_fallbackClassName = name;
        }
      }
      linkage->SetLinkageType(CLinkageProps::kExported);
    }

    try {
      result = driver->ExportMovie(showProgress, nullptr);
    } catch (...) {
      result = false;
    }

    if (linkage) {
      if (made && as3)
        linkage->SetClassname(savedClass);
      else if (made)
        linkage->SetIdentifier(CString());
      linkage->SetExportType(savedFlags);
      linkage->SetLinkageType(savedType);
    }
  }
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
  for (int i = 0; i < 2; ++i) {
    const bool preview = i == 0;
    CSmartClipMovie& movie = preview ? component.m_livePreviewMovie : component.m_customUIMovie;
    CString& path = preview ? m_livePreviewPath : m_customUIPath;
    path.Empty();
    if (!movie.SwfExists())
      continue;
    CString target = config + (preview ? u"LivePreview" : u"CustomUI");
    if (as3 && !name.IsEmpty())
      target += CString(u"_") + PlainFileName(name);
    target += u".swf";
    if (!movie.m_fileName.IsEmpty() && SketchUtilities::FileExists(movie.m_fileName)) {
      if (as3) {
        // A movie on disk is used where it lies and never deleted.
        path = movie.m_fileName;
        continue;
      }
      SketchUtilities::UnlockFile(target);
      answer = SketchUtilities::CopyFile(movie.m_fileName, target) && answer;
    } else if (preview || !movie.m_bytes.empty()) {
      CFile out;
      if (out.Open(target, CFile::modeCreate | CFile::modeReadWrite)) {
        try {
          out.Write(movie.m_bytes.data(), static_cast<unsigned>(movie.m_bytes.size()));
        } catch (const CException&) {
          answer = false;
        }
        out.Close();
      }
    }
    if (as3)
      path = target;
    AddDependentFile(preview ? u"livePreview" : u"customUI", target);
  }
  return answer;
}

bool CSymbolExport::ExportIcon(const CString& name) {
  if (!m_symbol)
    return false;
  CString id;
  id.Format(u"%d", m_symbol->GetPropertySymbol().m_customIconID);
  const CString icon =
      SketchUtilities::GetConfigurationPath(false, SketchUtilities::kAppConfig) + u"Icons/icon_" + id + u".png";
  if (m_actionScriptVersion >= 3) {
    m_iconPath = icon;
    return true;
  }
  const CString copy = SketchUtilities::GetConfigurationPath(true, SketchUtilities::kUserConfig) +
                       PlainFileName(name) + u".png";
  if (!SketchUtilities::CopyFile(icon, copy))
    return false;
  SketchUtilities::UnlockFile(copy);
  return AddDependentFile(u"iconFile", copy);
}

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
  if (m_exportPath.IsEmpty())
    SetupExportPath(u".swc");
  const CString package = m_exportPath;
  if (package.IsEmpty())
    return false;
  const bool as3 = m_actionScriptVersion >= 3;
  AuthASC* compiler = nullptr;
  bool result = false;
  try {
    CString documentClass;
    if (as3) {
      compiler = AuthASC::GetInstance(document, debugging, true, true);
      if (!compiler)
        return false;
      compiler->swcOutputPath = package;
      CLinkageProps* linkage = m_symbol->GetLinkageProps();
      if (!(linkage && linkage->GetClassname() == CString(kLivePreviewParent)))
        documentClass = kLivePreviewParent;
    }
    // The component movie lies in the configuration folder under the
    // symbol's name, kept one plain file name.
    const CString config = SketchUtilities::GetConfigurationPath(true, SketchUtilities::kUserConfig);
    const CString name = m_symbol->GetName();
    const CString movie = config + PlainFileName(as3 ? name : WithoutExtension(FileNameOf(package))) + u".swf";
    SetExportPath(movie);
    try {
      ExportSWF(documentClass, nullptr, true, forConversion ? 2 : 4);
    } catch (const CException&) {
    }
    if (!as3)
      AddDependentFile(u"implementation", movie);
    ExportSWFExtras(name);
    ExportIcon(name);
    if (as3) {
      CLinkageProps* linkage = m_symbol->GetLinkageProps();
      const CString className = linkage && linkage->IsExported() ? linkage->GetClassname() : m_fallbackClassName;
      if (!className.IsEmpty()) {
        const CPropertySymbol& own = m_symbol->GetPropertySymbol();
        compiler->AddComponentForExport(className, name, CString(), own.m_componentToolTip, m_iconPath,
                                        m_livePreviewPath, m_customUIPath, 0);
        if (!forConversion) {
          CDocumentPage* const exported = m_symbol;
          for (CDocumentPage* page = document->GetFirstSymbol(); page; page = page->GetNextPage()) {
            CLinkageProps* other = page->GetLinkageProps();
            if (page == exported || CSketchDoc::IsInTrash(page) || !other || !other->IsExportedForAS() ||
                !other->IsExportedInFirstFrame() || !page->GetPropertySymbol().m_visibleAsComponent)
              continue;
            m_symbol = page;
            ExportSWFExtras(page->GetName());
            ExportIcon(page->GetName());
            compiler->AddComponentForExport(other->GetClassname(), page->GetName(), kDocumentNamespace,
                                            page->GetPropertySymbol().m_componentToolTip, m_iconPath,
                                            m_livePreviewPath, m_customUIPath, 0);
          }
          m_symbol = exported;
        }
        compiler->ExportSwc(movie);
      }
      result = SketchUtilities::FileDelete(movie, true);
    }
  } catch (...) {
    result = false;
  }
  if (compiler)
    AuthASC::ReleaseInstance(compiler);
  for (const CString& path : m_dependentPaths)
    result = SketchUtilities::FileDelete(path, true);
  m_dependentKinds.clear();
  m_dependentPaths.clear();
  return result;
}
