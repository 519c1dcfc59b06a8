// What the Publish Settings dialog and the commands around it do to a
// document's publish settings: publish, the current profile's operations,
// importing and exporting a profile file, the profile name dialog's checks
// and apply step, the target runtime's own settings, and the question
// whether to reset publish targets whose folders are missing. None keeps
// state.
#pragma once

#include "Dialogs/SketchControllerValidators.h"
#include "mivrel/String.h"

class CSketchDoc;
class CSketchView;
class CPubFormatsProperties;

namespace kestopro {
class Application;
}

namespace tarvel::model {
class PublishSettingsModel;
class DuplicateProfileDialogModel;
} // namespace tarvel::model

namespace tarvel::sketch_controller {

// The longest profile name.
constexpr int kMaxProfileNameLength = 64;

bool DoPublish(CSketchView* view);
int DupePublishProfile(CSketchDoc* document, const CString& name);
int DeletePublishProfile(CSketchDoc* document, const CString& name);
bool SetCurrentPublishProfile(CSketchDoc* document, const CString& name);
// Renames the current profile; with `notify` the movie target change is
// announced.
bool SetCurrentProfileName(CSketchDoc* document, const CString& name, bool notify);
void GetCurrentPublishProfile(CSketchDoc* document, CString& name);
int GetTotalPublishProfiles(CSketchDoc* document);

// The folder profile files are exported to and imported from.
CString GetPublishProfilesFolder();
void ExportPublishProfile(model::PublishSettingsModel* model);
void ImportPublishProfile(model::PublishSettingsModel* model);
// Adds the profile of the file; a profile of the same name is replaced
// (once the user agrees, and only after the new one loaded).
void ApplyProfileImport(model::PublishSettingsModel* model, const CString& path);

bool ValidateDuplicateProfileChanges(model::DuplicateProfileDialogModel* model);
void ApplyDuplicateProfileChanges(model::DuplicateProfileDialogModel* model);

// The script that opens the target runtime's settings dialog: empty unless
// the publish object is a dotted identifier.
CString VayloSettingsScript(const CString& object, const CString& documentURI, const CString& movieURI,
                            const CString& version);
// Opens the settings dialog of the document's target player: runs its
// publish object's OpenSettingDialog with the document's and the movie's
// addresses and the object's version, once the movie's folder exists (or
// the user had the targets reset). False when nothing was run: no
// document, the reset refused, or a target without a publish object.
bool DoVayloSettingsDialog(CSketchDoc* document);

} // namespace tarvel::sketch_controller

namespace tarvel::dialogs {

// File > Publish Settings (and the Properties panel's target button) open
// the dialog, and the player version warnings can open it too; the page
// registry goes at the application's shut-down.
void InstallPublishSettingsDialog(kestopro::Application& app);

} // namespace tarvel::dialogs

namespace tarvel::alerts {

// Asks whether to reset the publish targets to the default names; on OK
// resets them, saves, reloads and completes the names and answers true.
bool WarnToResetPublishTargets(CSketchDoc* document, CPubFormatsProperties* properties, bool movieOnly);

} // namespace tarvel::alerts
