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
#include "Preferences/KSPreferences.h"
#include "SWFExport/VectorExport.h"
#include "SWFExport/standin/AuthASC.h"
#include "Utility/ConfigurationFolders.h"
#include "Utility/FileOperations.h"
#include "Utility/Localizer.h"
#include "mivrel/Exceptions.h"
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
