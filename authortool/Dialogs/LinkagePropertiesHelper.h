// The rules a library item's linkage is checked by before it is stored:
// whether a class and a base class name are acceptable, whether the class
// path or a compiled library defines them, whether a linkage identifier is
// unique, and which message (or warning with a don't-show-again box) the
// user gets for each problem. The helper lives for one check; the answers
// are kept in the model, so a second check or OK after a check asks the
// class path again only for a changed name.
#pragma once

#include "mivrel/String.h"

class CDocumentPage;
class CLibraryItem;
class CSketchDoc;

namespace tarvel::model {
class LinkagePropertiesModel;
}

namespace tarvel {

class LinkagePropertiesHelper {
public:
    // Error codes of the checks.
    enum : int {
        kClassInCompiledClip = 4591,
        kClassInLibraryPath = 4592,
        kNoUniqueClass = 4771,
        kClassNotIdentifier = 4772,
        kClassNotFound = 4841,
        kBaseNotIdentifier = 5121,
        kBaseNotFound = 5212,
        kClassSupersedesBase = 5213,
        kBaseIsNative = 5214,
    };
    // Results of RaiseAS3LinkageError: go on after kAccepted and
    // kConfirmed, stop after kRefused and kCancelled.
    enum : int { kAccepted = 0, kRefused = 1, kConfirmed = 2, kCancelled = 3 };

    explicit LinkagePropertiesHelper(model::LinkagePropertiesModel* model) : m_model(model) {}

    // A name beyond ASCII in its composed form (a letter and a combining
    // mark become the precomposed letter).
    static void ConvertToUnicodeChars(CString& name);
    // Whether the player defines the name's package (empty counts as native).
    static bool IsNativeClassname(const CString& name);
    // 0, or why the class name cannot be stored (empty, taken by another
    // item when exporting, the document class, no identifier).
    static int ValidateClassname(CString& name, CSketchDoc* doc, CDocumentPage* page, CLibraryItem* item,
                                 int linkageType);
    // The kind of the definition found (0 none); `error` the code it
    // implies.
    static int FindClassDefinition(CSketchDoc* doc, CString& name, CString& location, bool& inSWC,
                                   bool& inCompiledClip, bool isBaseClass, bool searchOption, int& error);
    static int ValidateBaseClass(CSketchDoc* doc, CString& className, CString& baseClass, CString& classLocation,
                                 int& classError, int& classKind, bool& classInSWC, bool& classInCompiledClip,
                                 bool& importForRuntimeSharing, bool alsoFindClass);
    static int RaiseAS3LinkageError(int code, bool explicitCheck, const char16_t* location, bool reportNotFound,
                                    CString& className, CString& warnedClassName, CString& defaultBaseClass,
                                    unsigned& focusRequests);

    bool CheckClassname(CString& location, bool& inSWC, bool& inCompiledClip, bool reportNotFound);
    bool CheckBaseClass(CString& location, bool& inSWC, bool& inCompiledClip, bool reportNotFound);
    bool ValidateAS3ExportOrImport();
    bool ValidateLinkageID();
    int GetASVersion() const;
    int GetPlayerVersion() const;

private:
    // Empties the model's answers when the document's class path is not
    // the one they were found on.
    void RefreshCache();
    int Raise(int code, bool explicitCheck, const char16_t* location, bool reportNotFound);
    model::LinkagePropertiesModel* m_model;
};

} // namespace tarvel
