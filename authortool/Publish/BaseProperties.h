// The publish settings sections of a document. A section is a short-lived
// working copy of one part of the settings of the document's current
// publish profile: construct it, attach it with Init (which takes the
// user's defaults from the preferences), fill it with Load, read or change
// its fields, write it back with Save; SaveDefault makes its values the
// user's defaults. The profile XML writes and reads a section through its
// variables: every value travels as text, integers and flags in their
// decimal form.
//
// A section never owns its document and must not outlive it. Names (of
// keys and variables) are compared exactly, letter case included; a name a
// section does not know gives 0 or nothing, never an exception.
#pragma once

#include <list>

#include "mivrel/String.h"

class CSketchDoc;

class CBaseProperties {
public:
    virtual ~CBaseProperties() = default;

    virtual void Init(CSketchDoc* document) = 0;
    virtual void Load() = 0;
    virtual void Save() = 0;
    virtual void SaveDefault() = 0;
    // 1 for a name the section knows (or accepts and ignores), 0 otherwise;
    // `extraText` and `extraFlag` are not used (callers pass null and 0).
    virtual int SetVariable(const CString& name, const CString& value, const char16_t* extraText,
                            int extraFlag) = 0;
    // Appends the section's variable names, in the order of its profile XML.
    virtual void GetVariablesList(std::list<CString>& names) = 0;
    // Empties `value` and `markup` first; 1 with the value's text for a
    // known name (`markup` 1 when the text is XML to insert as it stands).
    virtual int GetVariable(const CString& name, CString& value, signed char& markup) = 0;
    // The section's element name in the profile XML.
    virtual CString GetSectionNameID() = 0;

    // The integer a variable's text holds: leading blanks, a sign and
    // decimal digits (clamped to the int range); 0 when it holds none.
    static int VariableInt(const CString& text);
};

// Replaces `text` by the decimal form of `value` ("%i").
void ConvertIntegerToString(int value, CString& text);

// Completes an output file name with its extension: an empty path is
// returned as it is; otherwise the path is trimmed (in place) and gets "."
// (unless it ends in one or the extension begins with one) and the
// extension, unless it already ends in the extension as given or wholly
// in upper case. Answers the path.
CString AddFileExtension(CString& path, const CString& extension);
