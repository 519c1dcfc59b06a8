// Small shared services of the script classes: the regular-expression
// search of find and replace, letter-encoded text, times as hexadecimal
// text, string and point arrays from script arrays, and the accessibility
// properties of a record.
#pragma once

#include <vector>

#include <jsapi.h>

#include "mivrel/String.h"
#include "playerengine/Geometry.h"

class CAccessibleInfo;
class CActionTextContainer;
class CDocumentPage;
class CTime;

namespace JSUtility {

// The first match of `pattern` ("/source/flags", as a script literal) in
// `text` at or after `start` (-1: from 0): its start, with its length in
// `matchLength`; -1 when there is none (an empty match counts as none, as
// does a search the runaway check stops), -2 when the pattern does not
// compile or names an unknown flag. `stopped` (when given) tells whether
// the search itself failed (the runaway check stopped it, or the engine ran
// out of room) rather than finding nothing; `emptyAt` (when given) is the
// index of the empty match that made the answer -1, else -1.
int DoRegExp(JSContext* cx, const CString& text, const CString& pattern, int start, unsigned long& matchLength,
             bool* stopped = nullptr, int* emptyAt = nullptr);

// Letter-encoded text: four letters "A".."P" a UTF-16 unit, highest nibble
// first, after an optional leading apostrophe; an incomplete group at the
// end is dropped and a zero unit ends the text. An empty input leaves
// `decoded` as it was.
void DecodeBuffer(const CString& encoded, CString& decoded);

// The time's seconds as eight lower-case hexadecimal digits.
void CTimeToHexString(const CTime& time, CString& text);

// Appends the texts of the array's first 5120 elements; false (and
// `strings` emptied) when the length is no integer above 0 or an element
// has no text.
bool JSObjectToStringArray(JSContext* cx, JS::HandleObject array, std::vector<CString>& strings);
// The points (pixels to twips) of the array's first 5120 elements; an
// element that is no point stays at 0, 0. Empty when the length is no
// integer above 0.
std::vector<SPOINT> JSObjectToPointArray(JSContext* cx, JS::HandleObject array);

// The container's script text as a new string (the live text of an open
// editor taken in first).
bool ActionScriptToJSVal(JSContext* cx, CActionTextContainer& container, JS::MutableHandleValue out);
// Sets the container's text from the value's text and tells open editors;
// false when the value has no text.
bool JSValToActionScript(JSContext* cx, JS::HandleValue value, CActionTextContainer& container);

// Accessibility properties by id: 0 "accName", 1 "description",
// 2 "shortcut", 3 "tabIndex", 4 "silent", 5 "forceSimple", 6 "autoLabel".
// The ids each kind of record offers: 0 a symbol instance (movie clip
// 0..5, button 0..4), 2 a compiled clip (0..5), 3 a text field (input
// 0..4, dynamic 1, 3, 4), 4 the document (0, 1, 4, 5, 6).
enum AccessibilityKind { kAccessibleMovieClip = 0, kAccessibleButton = 1, kAccessibleCompiledClip = 2,
                         kAccessibleInputText = 3, kAccessibleDynamicText = 5, kAccessibleDocument = 4 };
bool AccessibilityIdOffered(int kind, int id);
// The record's property as a script value; false for an id outside 0..6.
bool GetAccessibilityProperty(JSContext* cx, const CAccessibleInfo& record, int id, JS::MutableHandleValue out);
// Changes one property as one undoable step on `page` (none when nothing
// changes). While the record is silent only "silent" changes; a value
// without text changes nothing. False for an id outside 0..6 or no page.
bool SetAccessibilityProperty(JSContext* cx, CAccessibleInfo& record, CDocumentPage* page, int id,
                              JS::HandleValue value);

}  // namespace JSUtility
