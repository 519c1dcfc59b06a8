// The script class "Document": the object through which a script reads and
// changes one open drawing document. It stores nothing of its own: every
// property and method finds its document and stage view again through the
// object's window (JSUtility::JSObjectToSketchDoc). 41 properties and 187
// methods, in the order of its two tables; a method whose work is not
// built here reports "The function name() is currently unavailable." and
// fails.
#pragma once

#include <functional>
#include <map>

#include <jsapi.h>

#include "JavaScript/Utility/JSClassBinding.h"
#include "mivrel/String.h"

class CSketchDoc;
class CSketchView;

namespace JSObjDocument {

// 42 and 188 rows, the closing rows included.
constexpr int propsNum = 42;
constexpr int methodsNum = 188;
extern const JSPropertyExtraSpec s_props_extra[propsNum];
extern const JSFunctionExtraSpec s_methods_extra[methodsNum];
const ScriptClassSpec& Spec();
const JSClass* Class();

// Registers the class on the window (entered); the prototype, or null.
JSObject* InitClass(JSContext* cx, JS::HandleObject window, JS::HandleObject parentProto);
// A new Document object for the window, or null.
JSObject* CreateInstance(JSContext* cx, JS::HandleObject window);

// While on (it is from the start), reads that list a frame's elements first
// lift the selected parts of drawings on the stage into drawing objects of
// their own.
inline bool m_doShapeMerge = true;

// What shows a document's XML panel: runs the dialog described by the file
// at `path` and fills `values` (control name to value); the dialog's result:
// kXmlPanelAccepted when closed with its accept button, kXmlPanelNoControls
// when not one control could be made. The XML dialogs' script methods
// install it;
// without one, xmlPanel shows nothing and answers nothing.
constexpr int kXmlPanelAccepted = 1;
constexpr int kXmlPanelNoControls = 3;
using XmlPanelRunner = std::function<int(const CString& path, std::map<CString, CString>& values, CSketchDoc* doc)>;
void InstallXmlPanelRunner(XmlPanelRunner runner);
// Runs the installed XML panel (0 without one).
int RunXmlPanel(const CString& path, std::map<CString, CString>& values, CSketchDoc* doc);
// The result object of an XML panel run: one string property per value, in
// the order of the names, then "dismiss" ("accept" or "cancel"); null when
// the engine fails.
JSObject* NewXmlPanelResult(JSContext* cx, const std::map<CString, CString>& values, bool accepted);

// Whether new artwork can go into the view's destination; otherwise false
// with the reason (empty without a view).
bool ValidDestParent(CSketchView* view, CString& message);

}  // namespace JSObjDocument
