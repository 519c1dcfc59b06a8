// What every native of the script classes leans on: the argument reader
// (JSArgs.h), the document and stage view behind a script object, the
// deprecation notice, and the conversions of colours, transformation
// corners, points, matrices, rectangles and single properties between
// script values and the model. The conversions report nothing: they answer
// false and leave the message to their caller. Main thread only, inside a
// native call, in the caller's realm.
#pragma once

#include <vector>

#include <jsapi.h>

#include "mivrel/String.h"
#include "playerengine/Geometry.h"

class CSketchDoc;
class CSketchView;

namespace jsslots {
// Reserved slots of the host's script objects: the model object (the scope
// for a window) and the window the object was made for.
constexpr uint32_t kPrivateSlot = 0;
constexpr uint32_t kWindowSlot = 1;
}  // namespace jsslots

namespace JSUtility {

// ----- Messages (the host's error reporter collects them for the run).

// Reports the text as the running script's error; the text is taken as it
// stands ("%" has no meaning). The run's message shows it as it is, without
// the name of the engine's error kind before it.
void ReportText(JSContext* cx, const CString& text);
// Whether a message (UTF-8) is the one a native reported last.
bool IsNativeReport(const char* message);
// "Wrong number of arguments passed to function "name"."
void ReportWrongArgumentCount(JSContext* cx, const char16_t* function);
// "name: Argument number n is invalid."
void ReportInvalidArgument(JSContext* cx, const char16_t* function, int number);
// "Invalid JavaScript object. ..."
void ReportInvalidObject(JSContext* cx);
// A localised key with its "@0".. placeholders filled.
CString FormatText(const char* key, const CString& p0 = CString(), const CString& p1 = CString());

// ----- Document and stage view of a script object.

// The stage views the script objects act on are the application's
// (AppMessages/ApplicationViews.h): the view in front and the view showing a
// document. A command for a script object's document while another one is in
// front goes through JSInterp::stForceActiveSketchView.

// The document the call on `obj` acts on: the document of the object's
// scope; for an object of the scope of no document the document in front;
// for an object that belongs to no window, the document of the innermost
// running script's global. Null when none.
CSketchDoc* JSObjectToSketchDoc(JSContext* cx, JSObject* obj);
// The stage view showing that document, or null.
CSketchView* GetSketchView(JSContext* cx, JSObject* obj);
CSketchView* GetSketchView(CSketchDoc* doc);
// The stage view in front, else the view of the object's document.
CSketchView* GetActiveSketchView(JSContext* cx, JSObject* obj);
// The window (scope global) an object belongs to: its window slot for the
// host's objects, else its own global; null when that is no "Window".
JSObject* WindowOfObject(JSObject* obj);
// Writes "The 'name' JS API has been deprecated." to the Output panel,
// every time.
void NotifyDeprecated(JSContext* cx, const CString& apiName);

// ----- Colours.

bool JSValToSRGB(JSContext* cx, JS::HandleValue value, SRGB& out);
bool SRGBToJSVal(JSContext* cx, const SRGB& color, JS::MutableHandleValue out);
// "#RRGGBB", with "AA" after it unless alpha is 255.
CString SRGBToCString(SRGB color);
// The toolkit colour (0 to 1 a channel) made opaque.
CString ColorRGBAToCString(float red, float green, float blue);

// ----- Transformation corners ("bottom left" 0 .. "left center" 7).

int TransformCornerToRectCorner(const CString& name);
CString RectCornerToTransformCorner(int corner);

// ----- Pixels and twips, 16.16 terms.

// Pixels times 20, truncated toward zero; false when the result does not
// fit a coordinate.
bool PixelsToTwips(double pixels, SCOORD& twips);
// Twips / 20, rounded to three decimals, halves away from zero.
double TwipsToPixels(SCOORD twips);
bool NumberToFixed(double value, SFIXED& fixed);
double FixedToNumber(SFIXED fixed);

// ----- Geometry.

bool JSObjToSPOINT(JSContext* cx, JS::HandleObject obj, SPOINT& out);
bool SPOINTToJSObj(JSContext* cx, const SPOINT& point, JS::MutableHandleObject out);
bool JSObjToSPOINT3D(JSContext* cx, JS::HandleObject obj, SPOINT3D& out);
bool JSObjToMATRIX(JSContext* cx, JS::HandleObject obj, MATRIX& out);
bool MATRIXToJSObj(JSContext* cx, const MATRIX& matrix, JS::MutableHandleObject out);
// Fails outside -2880..2880 pixels for left and top and 0..2880 for the
// width and height.
bool JSObjToSRECT(JSContext* cx, JS::HandleObject obj, SRECT& out);
bool SRECTToJSObj(JSContext* cx, const SRECT& rect, JS::MutableHandleObject out);

// ----- Single properties of a script object.

bool JSGetDoubleProperty(JSContext* cx, JS::HandleObject obj, const CString& name, double& out);
bool JSGetIntProperty(JSContext* cx, JS::HandleObject obj, const CString& name, int& out);
// A null value gives true and a null object.
bool JSGetObjectProperty(JSContext* cx, JS::HandleObject obj, const CString& name, JS::MutableHandleObject out);
// Any value as text; an absent property reads "undefined". False only when
// the property cannot be read.
bool JSGetStringProperty(JSContext* cx, JS::HandleObject obj, const CString& name, CString& out);
// A string's code units as bytes, two a unit, low byte first; false (and
// empty) for an unreadable, empty or non-string value.
bool JSGetByteProperty(JSContext* cx, JS::HandleObject obj, const CString& name, std::vector<uint8_t>& out);
bool JSSetDoubleProperty(JSContext* cx, JS::HandleObject obj, const CString& name, double value);
bool JSSetIntProperty(JSContext* cx, JS::HandleObject obj, const CString& name, int value);
bool JSSetObjectProperty(JSContext* cx, JS::HandleObject obj, const CString& name, JSObject* value);
bool JSSetStringProperty(JSContext* cx, JS::HandleObject obj, const CString& name, const CString& value);
// The bytes taken in pairs as code units (an odd count padded with 0).
bool JSSetByteProperty(JSContext* cx, JS::HandleObject obj, const CString& name, const uint8_t* bytes, int count);
// Any value as text; the text is set only on success.
bool JSValToCString(JSContext* cx, JS::HandleValue value, CString& out);

// ----- Numbers.

// A whole number the engine's integer form holds: no fraction, not -0,
// from -1073741823 to 1073741823.
bool IsScriptInteger(const JS::Value& value, int& out);

// ----- Strings and arrays.

JSString* NewString(JSContext* cx, const CString& text);
// A new script array of the texts, in order; null when the engine fails.
JSObject* StringArrayToJSObject(JSContext* cx, const std::vector<CString>& texts);

// ----- Value-name tables: null-ended lists whose positions are the values.

bool StringArray_IndexToString(const char16_t* const* table, int index, CString& out);
int StringArray_StringToIndex(const char16_t* const* table, const CString& text);

}  // namespace JSUtility
