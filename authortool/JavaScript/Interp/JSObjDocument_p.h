// The Document class's natives and property cases kept in files of their
// own, one file a group: transactions and persistent data
// (JSObjDocumentData.cpp), selection and element editing
// (JSObjDocumentSelection.cpp), hit test, XML panels, edit modes and the
// clipboard (JSObjDocumentEditing.cpp), the view, identity and
// accessibility properties (JSObjDocumentProperties.cpp) and the publish
// settings (JSObjDocumentPublish.cpp). JSObjDocument.cpp's tables name
// them.
#pragma once

#include <vector>

#include <jsapi.h>

#include "JavaScript/Utility/JSClassBinding.h"
#include "mivrel/String.h"

class CPicObj;
class CSketchDoc;
class CSketchView;

namespace JSObjDocument {

// ----- Transactions and persistent data.
bool BeginTransaction(ScriptCall& call);
bool EndTransaction(ScriptCall& call);
bool AddDataToSelection(ScriptCall& call);
bool RemoveDataFromSelection(ScriptCall& call);
bool AddDataToDocument(ScriptCall& call);
bool RemoveDataFromDocument(ScriptCall& call);
bool DocumentHasData(ScriptCall& call);
bool GetDataFromDocument(ScriptCall& call);
bool GetDocumentDataNames(ScriptCall& call);
bool GetDocumentDataType(ScriptCall& call);

// ----- Selection and element editing.
bool DuplicateSelection(ScriptCall& call);
bool MoveSelectedBezierPointsBy(ScriptCall& call);
bool MoveSelectionBy(ScriptCall& call);
bool GetElementProperty(ScriptCall& call);
bool SetElementProperty(ScriptCall& call);
bool AddItem(ScriptCall& call);
bool SelectNone(ScriptCall& call);
bool GetSelectionRect(ScriptCall& call);
bool SetSelectionRect(ScriptCall& call);
bool MouseClick(ScriptCall& call);
bool MouseDblClk(ScriptCall& call);

// ----- Hit test, XML panels, edit modes and the clipboard.
bool HitTest(ScriptCall& call);
bool XmlPanel(ScriptCall& call);
bool EnterEditMode(ScriptCall& call);
bool ExitEditMode(ScriptCall& call);
bool ClipPaste(ScriptCall& call);

// ----- Saving, closing, testing and debugging (JSObjDocumentFile.cpp).
bool Save(ScriptCall& call);
bool SaveAndCompact(ScriptCall& call);
bool Revert(ScriptCall& call);
bool IsModified(ScriptCall& call);
bool Close(ScriptCall& call);
bool TestMovie(ScriptCall& call);
bool DebugMovie(ScriptCall& call);
bool DebugVayloMovie(ScriptCall& call);
bool SetDebugForSwf(ScriptCall& call);
bool GetDebugForSwf(ScriptCall& call);
bool GetTelemetryForSwf(ScriptCall& call);
bool UpdateConnectedDevices(ScriptCall& call);
bool GetSelectedDevice(ScriptCall& call);

// ----- Export and import (JSObjDocumentExport.cpp).
bool ExportSWF(ScriptCall& call);
bool ExportSWFPrivate(ScriptCall& call);
bool ImportSWF(ScriptCall& call);
bool ExportPNG(ScriptCall& call);
bool EditWithBexley(ScriptCall& call);
bool ImportFile(ScriptCall& call);
bool SetEncoderPresetList(ScriptCall& call);
bool GetSizeReportXML(ScriptCall& call);
bool ConvertSelectionToBitmap(ScriptCall& call);
bool ExportInstanceToPNGSequence(ScriptCall& call);
bool ExportInstanceToLibrary(ScriptCall& call);
bool ExportVideo(ScriptCall& call);

// ----- Metadata, mobile settings, player version, swatch themes
// (JSObjDocumentSettings.cpp).
bool GetMetadata(ScriptCall& call);
bool SetMetadata(ScriptCall& call);
bool GetMobileSettings(ScriptCall& call);
bool SetMobileSettings(ScriptCall& call);
bool GetPlayerVersion(ScriptCall& call);
bool SetPlayerVersion(ScriptCall& call);
bool SetSwatchTavrinTheme(ScriptCall& call);

// ----- Publish profiles (JSObjDocumentProfiles.cpp).
bool AddNewPublishProfile(ScriptCall& call);
bool DeletePublishProfile(ScriptCall& call);
bool RenamePublishProfile(ScriptCall& call);
bool DuplicatePublishProfile(ScriptCall& call);
bool ImportPublishProfile(ScriptCall& call);
bool ExportPublishProfile(ScriptCall& call);
bool ExportPublishProfileString(ScriptCall& call);
bool ImportPublishProfileString(ScriptCall& call);
bool GetSWFPathFromProfile(ScriptCall& call);
bool SetPublishDocumentData(ScriptCall& call);
bool GetPublishDocumentData(ScriptCall& call);
bool AssVersion(ScriptCall& call);

// Settings, theme and profile texts a script hands in are parsed only up to
// 4 MiB (in UTF-16 units, 2 Mi).
constexpr size_t kMaxSettingsXmlUnits = 2 * 1024 * 1024;
// The colours of a theme text: one opaque solid colour for each non-empty
// "hexColor" element in document order, the first element's marked as
// starting the set; `hadColors` when there was any such element. False when
// the text does not parse.
bool ThemeColorSet(const CString& xml, class CColorList& set, bool& hadColors);

// ----- Property cases. Each answers whether it handled the tiny id
// (`handled`) and, when it did, the hook's result.
bool GetViewProperty(ScriptCall& call, CSketchDoc* doc, int tinyid, JS::MutableHandleValue value, bool& handled);
bool SetViewProperty(ScriptCall& call, CSketchDoc* doc, int tinyid, JS::HandleValue value, bool& handled);
bool GetPublishProperty(ScriptCall& call, CSketchDoc* doc, int tinyid, JS::MutableHandleValue value, bool& handled);
bool SetPublishProperty(ScriptCall& call, CSketchDoc* doc, int tinyid, JS::HandleValue value, bool& handled);

// The selected elements of the Document's stage view (selected drawing
// parts first lifted into drawing objects while m_doShapeMerge is on):
// each frame's own drawing when parts of it are selected, then the frame's
// selected objects. True when it found any.
bool GetSelectedPicObjs(JSContext* cx, JSObject* document, std::vector<CPicObj*>& out);

// Reads the XML panel's file argument: the local path of an existing file
// named by a file URI, else the report and false.
bool xmlPanel_Impl(JSContext* cx, const JS::CallArgs& args, const char16_t* methodName, CString& path);

// Script transactions still open when the outermost run ends are closed,
// innermost first, so that a script that forgot its endTransaction leaves
// no step open behind it.
void CloseScriptTransactions();

}  // namespace JSObjDocument
