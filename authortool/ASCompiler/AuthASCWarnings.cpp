// What a publish found out and did not settle by itself, told through the
// master dialog handler after the export: metadata that needs the component
// SDK, libraries missing from the library path (both may update and save
// the document's settings when the user agrees), libraries a preloader loop
// forces to load first, and the compiler running out of memory.
#include "AppFramework/SketchDoc.h"
#include "ASCompiler/AuthASC.h"
#include "ASCompiler/paths/GlobalRSLPathInfo.h"
#include "Publish/PubSwfProperties.h"
#include "Utility/CStringZ.h"
#include "Utility/ConfigurationFolders.h"
#include "Utility/DialogHandler.h"
#include "Utility/FileOperations.h"
#include "ksacompiler/messaging/CompilerMessages.h"
#include "revozodod/FileSupport.h"

namespace {

bool EndsWithSwcNoCase(const CString& path) {
  // The length is tested before Right(4), so a shorter path is simply not a SWC.
  return path.GetLength() >= 4 && path.Right(4).CompareNoCase(u".swc") == 0;
}

// The list is taken by reference because an empty one gets the entry as its new head. The entry
// must be a single unlinked node: its prev is set here, its next is left as it is.
void AppendEntryToList(LibraryPathInfo*& list, LibraryPathInfo* entry) {
  LibraryPathInfo* tail = list;
  while (tail && tail->next)
    tail = tail->next;
  entry->prev = tail;
  if (tail)
    tail->next = entry;
  else
    list = entry;
}

CString Localized(const char* key) {
  CStringZ text;
  text.LoadString(key);
  return text;
}

}  // namespace

// Asks whether the framework paths the metadata needs should be added to the document, and on
// agreement edits and saves its publish settings. Nothing is shown without metadata text or a
// document.
void AuthASC::ShowPlyxWarningDialog() {
  if (plyxMetadataText.IsEmpty() || !document)
    return;
  CString paths;
  CString kind;
  SketchUtilities::GetPlyxFrameworksPath(paths, kind);
  // The library path is the fallback for any kind other than the two tested below. The mode later
  // decides the link type of the entries.
  enum { kSource, kExternal, kLibrary } mode = kLibrary;
  const char* label = "$$$/IDS_LIBRARY_PATH=library path";
  const char* update = "$$$/IDS_LIBRARY_PATH_UPDATE=library path";
  if (kind.Str() == u"source-path") {
    mode = kSource;
    label = "$$$/IDS_SOURCE_PATH=source path";
    update = "$$$/IDS_SOURCE_PATH_UPDATE=source path";
  } else if (kind.Str() == u"external-library-path") {
    mode = kExternal;
    label = "$$$/IDS_EXTERNAL_LIBRARY_PATH=external library path";
    update = "$$$/IDS_EXTERNAL_LIBRARY_PATH_UPDATE=external library path";
  }
  // Only the result 1 counts as agreement. With any other the settings are not even loaded.
  if (kestoprocore::ui::GetMasterKestoDialogHandler()->DoPlyxSDKWarningIlskDialog(plyxMetadataText, Localized(label),
                                                                                 Localized(update), paths) != 1)
    return;
  CPubSwfProperties settings;
  settings.Init(document);
  settings.Load();
  if (mode == kSource) {
    // The source path is a text, not a linked list, so it takes this shorter way and is saved only
    // if the helper reports a change.
    if (AddPathsToClassPath(settings.as3PackagePaths, paths))
      settings.Save();
    return;
  }
  // Called before the list is searched, because the entries found are edited in place and new ones
  // are linked into it.
  settings.OwnLibraryPaths();
  bool changed = false;
  const std::u16string& all = paths.Str();
  for (size_t start = 0; start <= all.size();) {
    size_t end = all.find(u';', start);
    if (end == std::u16string::npos)
      end = all.size();
    const CString path(all.substr(start, end - start));
    start = end + 1;
    if (path.IsEmpty())
      continue;
    // The paths must match exactly, case included. A path given twice is found here the second
    // time, since the first pass has already appended it.
    LibraryPathInfo* existing = settings.libraryPaths;
    while (existing && existing->swcPath.Str() != path.Str())
      existing = existing->next;
    if (existing) {
      // External mode changes only merged entries (0 becomes 1), so a runtime shared library (2)
      // keeps its type and still stays out of the movie's code. Library mode wants the code merged
      // in, so both 1 and 2 become 0.
      if (mode == kExternal && existing->linkType == 0) {
        existing->linkType = 1;
        changed = true;
      } else if (mode == kLibrary && existing->linkType != 0) {
        existing->linkType = 0;
        changed = true;
      }
      continue;
    }
    auto* entry = new LibraryPathInfo(path);
    // The kind is judged by the name alone: "libs/x.swc" is a file, "libs" a folder. The disk is
    // not consulted.
    entry->isFolder = !EndsWithSwcNoCase(path);
    // The link type is set for this entry by the mode and is not to follow the document's default
    // linkage.
    entry->usesDefaultLinkage = false;
    entry->linkType = mode == kExternal ? 1 : 0;
    AppendEntryToList(settings.libraryPaths, entry);
    changed = true;
  }
  if (changed)
    settings.Save();
}

// Asks about each missing library in turn and adds the accepted ones to the document's library
// path. The settings are loaded once before the questions and saved once after them, and only if
// something was accepted.
void AuthASC::ShowMissingLibraryWarningDialogs() {
  if (missingLibraries.empty() || !document)
    return;
  CPubSwfProperties settings;
  settings.Init(document);
  settings.Load();
  bool changed = false;
  for (const auto& [library, flag] : missingLibraries) {
    if (!library)
      continue;
    CStringZ text;
    // The descriptive name is preferred, then the feature name. With neither, the message names
    // only the library file.
    if (!library->descriptiveName.IsEmpty())
      text.ReplaceInString("$$$/IDS_WARNING_MISSING_LIBRARY_FEATURE_NAME=You have used used the feature @0 that "
                           "requires @1 in the library path. Please add it to the library path.",
                           library->descriptiveName, library->swcPath);
    else if (!library->featureName.IsEmpty())
      text.ReplaceInString("$$$/IDS_WARNING_MISSING_LIBRARY_FEATURE_NAME=You have used used the feature @0 that "
                           "requires @1 in the library path. Please add it to the library path.",
                           library->featureName, library->swcPath);
    else
      text.ReplaceInString("$$$/IDS_WARNING_MISSING_LIBRARY=You have used used a feature that requires @0 in the "
                           "library path. Please add it to the library path.",
                           library->swcPath);
    // A refusal skips this library alone; the remaining ones are still asked about.
    if (kestoprocore::ui::GetMasterKestoDialogHandler()->DoMissingLibraryPathsAlert(text) != 1)
      continue;
    settings.OwnLibraryPaths();
    auto* entry = new LibraryPathInfo(library->swcPath);
    entry->isFolder = false;
    entry->usesDefaultLinkage = true;
    // Unlike the framework paths above, these entries follow the document's default linkage, so
    // the link type is derived from that setting.
    entry->linkType = LibraryPathInfo::GetDefaultLinkTypeForPublishProfileValue(settings.defaultLibraryLinkage);
    // The policy list may be shorter than the URL list; a URL without a policy file gets an empty
    // one.
    for (size_t i = 0; i < library->rslURLs.size(); ++i)
      entry->AddURLs(library->rslURLs[i].GetString(),
                     i < library->policyFileURLs.size() ? library->policyFileURLs[i].GetString() : u"");
    AppendEntryToList(settings.libraryPaths, entry);
    changed = true;
  }
  if (changed)
    settings.Save();
}

void AuthASC::ShowPreloaderWarningDialog(unsigned char) {
  CString lines;
  // The names run parallel to the libraries but may be fewer. A library without a name gets the
  // plain line with its path only.
  for (size_t i = 0; i < preloadedLibraries.size(); ++i) {
    const CString& name = i < preloadedLibraryNames.size() ? preloadedLibraryNames[i] : CString();
    CStringZ line;
    if (!name.IsEmpty())
      line.ReplaceInString("$$$/LibraryPath/RSL/PreloadWrapWarning/RSLPathWithFeature=@0 for @1^n",
                           preloadedLibraries[i], name);
    else
      line.ReplaceInString("$$$/LibraryPath/RSL/PreloadWrapWarning/RSLPathPlain=@0^n", preloadedLibraries[i]);
    lines += line;
  }
  CStringZ list;
  // The heading belongs to the list, so without any libraries the list stays empty and the "@0" at
  // the end of the message becomes nothing.
  if (!lines.IsEmpty())
    list.ReplaceInString("$$$/LibraryPath/RSL/PreloadWrapWarning/RSLList=^n^nThe Runtime Shared Libraries being "
                         "preloaded are:^n^n@0",
                         lines);
  CStringZ text;
  text.ReplaceInString(
      "$$$/LibraryPath/RSL/PreloadWrapWarning=Your content will not stream. Runtime Shared Library (RSL) preloading "
      "will require all of your content to download before the first frame will play.^n^nTo prevent this you can "
      "change the Runtime Shared Library Library Settings in the Advanced ActionScript 3.0 Settings dialog which can "
      "be raised from the Publish Settings dialog.@0",
      CString(list));
  const CString title =
      Localized("$$$/IDS_AS3_ERROR_RSLWRAPNOSTREAM_TITLE=Runtime Shared Library Preloading Warning");
  kestoprocore::ui::GetMasterKestoDialogHandler()->DoTarvelWarningDialog(title, text, CString(), CString(), 0, false,
                                                                         false, false, CString(), false);
}

// Explains how to raise the compiler's memory limit in the user's jvm.ini and offers to open that
// file.
void AuthASC::ShowOutOfMemoryWarningDialog() {
  const CString title =
      Localized("$$$/IDS_AS3_ERROR_OUTOFMEMORY_TITLE=Java Virtual Machine Out of Memory Warning");
  const CString file = SketchUtilities::GetConfigurationPath("$$$/private/IDS_ACTIONSCRIPT3_DIR=ActionScript 3.0",
                                                             false, SketchUtilities::kUserConfig) +
                       u"jvm.ini";
  CStringZ text;
  text.ReplaceInString(
      "$$$/IDS_AS3_WARNING_OUTOFMEMORY=The Java Virtual Machine used for ActionScript 3.0 compilation ran out of "
      "memory. This can happen when publishing content that contains a lot of ActionScript. You can increase the "
      "maximum memory allocated by editing the file @0. The maximum memory is specified by a line "
      "like:^n^n-Xmx128m^n^nThis example specifies 128 megabytes, which is the default value. You must quit and "
      "restart Kesto Professional for the changes to take effect.",
      file);
  const CString checkbox = Localized("$$$/IDS_AS3_WARNING_OUTOFMEMORY_CHECKBOX=Open jvm.ini in editor");
  const int result = kestoprocore::ui::GetMasterKestoDialogHandler()->DoTarvelWarningDialog(
      title, text, CString(), CString(), 0, false, false, true, checkbox, true);
  // The file is opened only when the bit 2 is set in the dialog's result, and only if it exists;
  // the message above names its path either way.
  if (!(result & 2) || !SketchUtilities::FileExists(file))
    return;
  revozodod::filesupport::File opened(file.Str());
  ksacompiler::messaging::OpenDocumentMessage message;
  // The message points at a local object, so the pointer is valid only until this method returns.
  // A receiver that needs the file for longer must keep its own copy.
  message.file = &opened;
  ksacompiler::messaging::GetOpenDocumentMessageBroadcaster().BroadcastMessage(message);
}
