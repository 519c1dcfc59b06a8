/*
 * Checks the class, base class and identifier entered for a library symbol and tells the user what
 * stands in the way. Rule functions turn a name into an error code, FindClassDefinition asks the
 * AuthASC service whether and where a class is defined, and RaiseAS3LinkageError turns a code into
 * a message and a verdict to go on or stop. The member checks run these steps over the model,
 * which holds the names, the last answers and the focus requests. The checks that reuse those
 * answers call RefreshCache first, because an answer holds just for the class path it was found
 * on.
 */
#include "Dialogs/LinkagePropertiesHelper.h"

#include "ASCompiler/AuthASC.h"
#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocLibrary.h"
#include "Dialogs/LinkagePropertiesModel.h"
#include "Alerts/OptionalDialog.h"
#include "Library/LibraryController.h"
#include "Library/LibraryItem.h"
#include "ObjectStore/DocumentPage.h"
#include "Utility/CStringZ.h"
#include "Utility/MasterHandlers.h"
#include "Utility/StringUtilities.h"

namespace tarvel {

namespace {

using model::LinkagePropertiesModel;

// A title key has two uses in ShowWarning: it is loaded as the caption and it is the key under
// which the don't-show-again state is asked for. Changing it therefore also changes which stored
// choice is consulted.
constexpr const char* kCompiledClipTitle = "$$$/IDS_CLASS_SWC_DEFINITION_TITLE=ActionScript Class Compiled Clip Warning";
// RaiseAS3LinkageError fills @0 with the location of the definition and both @1 and @2 with the
// class name, here and in the library path text. A reworded text has to keep that order.
constexpr const char* kCompiledClipText =
    "$$$/IDS_CLASS_SWC_DEFINITION=This symbol won't support frame scripts because the compiled clip '@0' contains a "
    "definition for @1. To override the @2 definition, place a custom class file within your classpath.";
constexpr const char* kLibraryPathTitle = "$$$/IDS_CLASS_SWC_LIBPATH_DEFINITION_TITLE=ActionScript Class SWC Warning";
constexpr const char* kLibraryPathText =
    "$$$/IDS_CLASS_SWC_LIBPATH_DEFINITION=This symbol won't support frame scripts because '@0' contains a definition "
    "for @1. To override the @2 definition, place a custom class file within your classpath.";
constexpr const char* kNoClassText =
    "$$$/IDS_LINKAGE_NO_CLASS=Please enter a unique class name that is not associated with other library symbols.";
constexpr const char* kClassIdentifierText =
    "$$$/IDS_VALID_IDENTIFIER_ERROR=Class names must be valid identifiers. Please enter a class name that contains "
    "only alphanumeric characters or supported symbols.";
constexpr const char* kNotFoundTitle = "$$$/IDS_CLASS_NOTFOUND_TITLE=ActionScript Class Warning";
// This text has no placeholders, so it is loaded directly and not sent through ReplaceInString
// like the SWC texts.
constexpr const char* kNotFoundText =
    "$$$/IDS_CLASS_NOTFOUND_TEXT=A definition for this class could not be found in the classpath, so one will be "
    "automatically generated in the SWF file upon export.";
constexpr const char* kBaseIdentifierText =
    "$$$/IDS_VALID_BASECLASS_ERROR=The base class name must be a valid identifier. Please enter a class name that "
    "contains only alphanumeric characters or supported symbols.";
constexpr const char* kBaseNotFoundText =
    "$$$/IDS_BASECLASS_NOTFOUND_ERROR=A definition for the base class could not be found in the classpath. Please "
    "enter the name of a class that is defined in the classpath, or enter the default base class '@0'.";
// @0 is the name in the Class field, not the base class: it is the class's own definition that
// makes the base class pointless.
constexpr const char* kSupersedesText =
    "$$$/IDS_CLASS_SUPERCEDES_BASE_ERROR_LONG=The Base class field will not be used because you have provided your "
    "own implementation for '@0'. If you wish to use the Base class field, please enter a name in the Class field "
    "that does not have an implementation file. Otherwise, leave the Base class field blank.";
constexpr const char* kNativeText =
    "$$$/IDS_BASECLASS_NATIVE_ERROR=The base class specified is a native class and will be defined in the player at "
    "runtime. It cannot be edited.";
constexpr const char* kNoIdentifierText =
    "$$$/IDS_LINKAGE_NO_ID=You must specify a unique identifier to export or import this symbol.";

// Button style of the class warnings: OK and Cancel.
constexpr unsigned kWarningStyle = 1048;
// Kinds of definitions that matter to the linkage: a component base class
// and the player's sprite.
constexpr int kComponentKind = 2;
constexpr int kSpriteKind = 4;

void ShowText(const CString& text)
{
    SketchUtilities::DisplayMessageBox(text.GetString(), 0, false);
}

CString Loaded(const char* key)
{
    CStringZ text;
    text.LoadString(key);
    return text;
}

// The warning with a don't-show-again box, answered as the rules want:
// cancelled 3, confirmed 0 when the user chose not to see it again (2
// otherwise), anything else 1.
int ShowWarning(const char* titleKey, const CString& text)
{
    const CString title = Loaded(titleKey);
    TarvelWarningDialog dialog(title.GetString(), text.GetString(), nullptr, nullptr, kWarningStyle, false, false,
                               false, nullptr, false);
    const int answer = dialog.DoModal();
    // The dialog's 2 is a cancel and its 1 an OK. Any other way of ending it counts as refused, so
    // a caller stops unless the user agreed.
    if (answer == 2)
        return LinkagePropertiesHelper::kCancelled;
    if (answer == 1)
        return TarvelWarningDialog::GetDontShowMeAgainState(titleKey) ? LinkagePropertiesHelper::kAccepted
                                                                       : LinkagePropertiesHelper::kConfirmed;
    return LinkagePropertiesHelper::kRefused;
}

// The class path a document's answers depend on: its source and library
// paths.
CString ClassPathOf(CSketchDoc* doc)
{
    // Without a document the path is empty, which compares equal from one check to the next, so
    // RefreshCache keeps the cached answers.
    if (!doc)
        return CString();
    CString path = doc->GetPublishProfileString(u"Vector", u"AS3 Package Paths", u"");
    // The separators keep the three settings apart in the joined string. Moving the entry "a" from
    // the source paths to the library paths changes "a\n\n" into "\na\n"; without the line breaks
    // both would read "a" and the move would go unnoticed.
    path += u"\n";
    path += doc->GetPublishProfileString(u"Vector", u"AS3 Library Paths", u"");
    path += u"\n";
    path += doc->GetPublishProfileString(u"Vector", u"AS3 External Library Paths", u"");
    return path;
}

} // namespace

// Works in place and leaves plain ASCII names untouched. The checks call it before they compare a
// name with the last one checked, so the same name typed in two Unicode forms does not count as a
// change.
void LinkagePropertiesHelper::ConvertToUnicodeChars(CString& name)
{
    if (SketchUtilities::IsPlainASCII(name.GetString()))
        return;
    name = SketchUtilities::ToComposedChars(name);
}

bool LinkagePropertiesHelper::IsNativeClassname(const CString& name)
{
    // The answer for an empty name matters to callers: ValidateBaseClass then skips the search for
    // a superseding class, and ValidateAS3ExportOrImport treats the base as one that need not be
    // kept.
    if (name.IsEmpty())
        return true;
    const std::u16string& text = name.Str();
    const size_t dot = text.rfind(u'.');
    // The last part of the name is swapped for a star, giving the form of a package import:
    // "kesto.display.Sprite" is cut after its last dot to "kesto.display." and becomes
    // "kesto.display.*", which is then looked up among the implicit imports.
    std::u16string package = dot == std::u16string::npos ? text : text.substr(0, dot + 1);
    package += u'*';
    return AuthASC::FindImplicitImport(CString(package));
}

int LinkagePropertiesHelper::ValidateClassname(CString& name, CSketchDoc* doc, CDocumentPage* page,
                                               CLibraryItem* item, int linkageType)
{
    // An empty list that outlives the call, so that the reference below has something to bind to
    // when there is no library to compare with.
    static const TVectorOfLibraryItems none;
    // Names are compared with the library's items just for an export. For another linkage type, or
    // without a document, the uniqueness test runs over the empty list.
    const CLibraryController* library =
        linkageType == LinkagePropertiesModel::kExport && doc ? LibraryOf(*doc).GetLibraryController() : nullptr;
    const TVectorOfLibraryItems& items = library ? library->GetItems() : none;
    if (name.IsEmpty())
        return kNoUniqueClass;
    // The item being edited goes into the uniqueness test together with the name. The page is
    // preferred when both are given.
    CLibraryItem* self = page ? static_cast<CLibraryItem*>(page) : item;
    if (!TVectorOfLibraryItems::LinkageIDIsOK(name, items, false, self, true))
        return kNoUniqueClass;
    if (doc) {
        // The document class already owns its name. With a document class "Main", a symbol class
        // "Main" is refused as not unique, while "main" passes this test because the comparison is
        // exact.
        const CString documentClass = doc->GetPublishProfileString(u"Vector", u"DocumentClass", u"");
        if (!documentClass.IsEmpty() && documentClass.Str() == name.Str())
            return kNoUniqueClass;
    }
    // The syntax is judged last, so a name that is both taken and malformed is reported as not
    // unique.
    return AuthASC::IsValidIdentifier(name) ? 0 : kClassNotIdentifier;
}

// Looks a class up through the document's AuthASC service. The flags and the error are reset
// first, but `location` is written just when a definition is found, so a caller that needs an
// empty one must pass it in empty. Without a document or a service the result is 0 with no error,
// which means "not known" rather than "not found".
int LinkagePropertiesHelper::FindClassDefinition(CSketchDoc* doc, CString& name, CString& location, bool& inSWC,
                                                 bool& inCompiledClip, bool isBaseClass, bool searchOption,
                                                 int& error)
{
    inSWC = false;
    inCompiledClip = false;
    error = 0;
    // A name that is no identifier is never handed to the class path.
    if (!name.IsEmpty() && !AuthASC::IsValidIdentifier(name))
        return 0;
    // The instance taken here is handed back by ReleaseInstance at the end. The early returns
    // stand before this point or deal with a null service, and a new return further down would
    // have to release it first.
    AuthASC* service = doc ? AuthASC::GetInstance(doc, false, false, true) : nullptr;
    if (!service)
        return 0;
    int kind = 0;
    if (!name.IsEmpty() && service->ClassDefinitionExists(name, false, searchOption, true)) {
        CString found;
        kind = service->GetClassDefinitionLocation(name, found, inSWC, false, searchOption, &inCompiledClip);
        location = found;
    }
    // For a base class the one problem is a missing definition, and an empty name is no problem
    // since the field may stay blank. A base class inside an SWC is usable, so it yields no code
    // even though `inSWC` is set.
    if (isBaseClass) {
        if (kind == 0 && !name.IsEmpty())
            error = kBaseNotFound;
    } else if (kind == 0) {
        // An empty class name also ends here, because it was not looked up and its kind stayed 0.
        error = kClassNotFound;
    } else if (inSWC) {
        // These codes come with a kind other than 0: the class exists, but in a compiled library.
        // The caller has to look at both the kind and the error.
        error = inCompiledClip ? kClassInCompiledClip : kClassInLibraryPath;
    }
    AuthASC::ReleaseInstance(service);
    return kind;
}

// Judges the base class against the class. With `alsoFindClass` the class is looked up as well and
// its answers are written through the reference parameters, which lets callers pass the model's
// cache fields. `classError` must then already hold the result of ValidateClassname.
int LinkagePropertiesHelper::ValidateBaseClass(CSketchDoc* doc, CString& className, CString& baseClass,
                                               CString& classLocation, int& classError, int& classKind,
                                               bool& classInSWC, bool& classInCompiledClip,
                                               bool& importForRuntimeSharing, bool alsoFindClass)
{
    if (alsoFindClass) {
        // A class name that was already refused is not searched for. Its kind is set to 0, so a
        // kind left from an earlier name cannot make the class look defined below.
        if (classError != 0)
            classKind = 0;
        else
            classKind = FindClassDefinition(doc, className, classLocation, classInSWC, classInCompiledClip, false,
                                            importForRuntimeSharing, classError);
    }
    if (!baseClass.IsEmpty() && !AuthASC::IsValidIdentifier(baseClass))
        return kBaseNotIdentifier;
    // An empty base class counts as native, so a blank field passes the superseding test even when
    // the class has its own definition.
    const bool native = IsNativeClassname(baseClass);
    if (!native) {
        int found = classKind;
        if (!alsoFindClass) {
            // The search writes into locals here, because the caller did not ask for class answers
            // and its own must stay as they are.
            CString location;
            bool inSWC = false;
            bool inCompiledClip = false;
            int error = 0;
            found = FindClassDefinition(doc, className, location, inSWC, inCompiledClip, false, true, error);
        }
        // A class that has a definition states its own base class there, so a custom name in the
        // Base class field would have no effect.
        if (found != 0)
            return kClassSupersedesBase;
    }
    // A native base is reported just when the class was looked up too. Other callers get 0 for it,
    // so a player class is acceptable as a base on their path.
    if (alsoFindClass && native && !baseClass.IsEmpty())
        return kBaseIsNative;
    return 0;
}

// Turns an error code into a message and a verdict. `explicitCheck` means the user asked for the
// check, which gets a plain message; otherwise the two SWC cases and the missing class open a
// warning the user can cancel. `warnedClassName` carries the last name warned about from call to
// call. An unknown code is refused without a message.
int LinkagePropertiesHelper::RaiseAS3LinkageError(int code, bool explicitCheck, const char16_t* location,
                                                  bool reportNotFound, CString& className, CString& warnedClassName,
                                                  CString& defaultBaseClass, unsigned& focusRequests)
{
    focusRequests = 0;
    switch (code) {
    case kClassInCompiledClip:
    case kClassInLibraryPath: {
        const bool clip = code == kClassInCompiledClip;
        CStringZ text;
        text.ReplaceInString(clip ? kCompiledClipText : kLibraryPathText, CString(location ? location : u""),
                             className, className);
        // A class inside an SWC is still usable, so an explicit check informs and accepts. The
        // name is not remembered, and a later OK can still raise the warning.
        if (explicitCheck) {
            ShowText(text);
            return kAccepted;
        }
        if (warnedClassName.Str() == className.Str())
            return kAccepted;
        // Stored before the dialog is answered, so the same name is accepted without a question
        // next time even if this warning is cancelled. A different name is warned about again.
        warnedClassName = className;
        return ShowWarning(clip ? kCompiledClipTitle : kLibraryPathTitle, text);
    }
    case kNoUniqueClass:
    case kClassNotIdentifier:
        ShowText(Loaded(code == kNoUniqueClass ? kNoClassText : kClassIdentifierText));
        focusRequests = LinkagePropertiesModel::kFocusClass;
        return kRefused;
    case kBaseNotIdentifier:
    case kBaseIsNative:
        ShowText(Loaded(code == kBaseNotIdentifier ? kBaseIdentifierText : kNativeText));
        focusRequests = LinkagePropertiesModel::kFocusBaseClass;
        return kRefused;
    case kClassSupersedesBase: {
        CStringZ text;
        text.ReplaceInString(kSupersedesText, className);
        ShowText(text);
        focusRequests = LinkagePropertiesModel::kFocusBaseClass;
        return kRefused;
    }
    case kClassNotFound:
        // The code itself does not stop the linkage: a class without a definition gets one on
        // export, as the message says. With reporting off it is simply accepted.
        if (!reportNotFound)
            return kAccepted;
        if (explicitCheck) {
            // Told now, the same class is not warned about again on OK.
            warnedClassName = className;
            ShowText(Loaded(kNotFoundText));
            return kRefused;
        }
        if (warnedClassName.Str() == className.Str())
            return kAccepted;
        warnedClassName = className;
        return ShowWarning(kNotFoundTitle, Loaded(kNotFoundText));
    case kBaseNotFound:
        // A missing base class is refused even when nothing is shown, because none is generated
        // for it. ValidateAS3ExportOrImport lets it through itself while an edit is pending.
        if (reportNotFound) {
            CStringZ text;
            text.ReplaceInString(kBaseNotFoundText, defaultBaseClass);
            ShowText(text);
            focusRequests = LinkagePropertiesModel::kFocusBaseClass;
        }
        return kRefused;
    default:
        return kRefused;
    }
}

int LinkagePropertiesHelper::Raise(int code, bool explicitCheck, const char16_t* location, bool reportNotFound)
{
    unsigned focus = 0;
    const int result = RaiseAS3LinkageError(code, explicitCheck, location, reportNotFound, m_model->className,
                                            m_model->warnedClassName, m_model->defaultBaseClass, focus);
    // Added to the requests already there, since one validation can raise a class problem and then
    // a base class problem.
    m_model->focusRequests |= focus;
    return result;
}

// Must run before a cached answer is read. It compares the path strings and does not look at the
// class files, so a file added to an unchanged path does not empty the cache.
void LinkagePropertiesHelper::RefreshCache()
{
    LinkagePropertiesModel& m = *m_model;
    const CString path = ClassPathOf(m.GetDocument());
    // The first call has no earlier path to compare with. It records the current one and leaves
    // the model's answers alone.
    if (!m.classPathKnown) {
        m.classPathKnown = true;
        m.checkedClassPath = path;
        return;
    }
    if (path.Str() == m.checkedClassPath.Str())
        return;
    m.checkedClassPath = path;
    // The last checked names are the keys of the cache: with the class name empty, the checks ask
    // the class path again. The answers are cleared along with them, so no location or kind from
    // the old path stays behind.
    m.lastCheckedClass.Empty();
    m.lastCheckedBase.Empty();
    m.classLocation.Empty();
    m.baseLocation.Empty();
    m.classInSWC = m.classInCompiledClip = m.baseInSWC = m.baseInCompiledClip = false;
    m.classError = m.classKind = m.baseError = m.baseKind = 0;
    // A class found missing on the old path is worth a new warning.
    m.warnedClassName.Empty();
}

// Answers an explicit check of the class name. True means a definition exists, also when a message
// about an SWC was shown. The out parameters are filled from the cache or from a new search; after
// a name error they keep the caller's values.
bool LinkagePropertiesHelper::CheckClassname(CString& location, bool& inSWC, bool& inCompiledClip,
                                             bool reportNotFound)
{
    LinkagePropertiesModel& m = *m_model;
    RefreshCache();
    ConvertToUnicodeChars(m.className);
    // An unchanged name is not searched for again, but its message is repeated, because the user
    // asked again and expects an answer.
    if (!m.lastCheckedClass.IsEmpty() && m.lastCheckedClass.Str() == m.className.Str()) {
        if (m.classError != 0)
            Raise(m.classError, true, m.classLocation.GetString(), reportNotFound);
        location = m.classLocation;
        inSWC = m.classInSWC;
        inCompiledClip = m.classInCompiledClip;
        return m.classKind != 0;
    }
    m.lastCheckedClass = m.className;
    // The base class verdict depends on the class too, through kClassSupersedesBase, so a newly
    // checked class makes the stored base class answer worthless.
    m.lastCheckedBase.Empty();
    m.classError = ValidateClassname(m.className, m.GetDocument(), m.GetPage(), m.GetLibraryItem(), m.linkageType);
    if (m.classError != 0) {
        m.classKind = 0;
        Raise(m.classError, false, nullptr, reportNotFound);
        return false;
    }
    m.classKind = FindClassDefinition(m.GetDocument(), m.className, location, inSWC, inCompiledClip, false,
                                      m.importForRuntimeSharing, m.classError);
    m.classLocation = location;
    m.classInSWC = inSWC;
    m.classInCompiledClip = inCompiledClip;
    if (m.classError != 0)
        Raise(m.classError, true, location.GetString(), reportNotFound);
    return m.classKind != 0;
}

// Answers an explicit check of the base class. The class has to be judged first, since a class
// with its own definition rules the base class out. The stored answer is reused just when both
// names are unchanged.
bool LinkagePropertiesHelper::CheckBaseClass(CString& location, bool& inSWC, bool& inCompiledClip,
                                             bool reportNotFound)
{
    LinkagePropertiesModel& m = *m_model;
    RefreshCache();
    ConvertToUnicodeChars(m.className);
    ConvertToUnicodeChars(m.baseClass);
    if (!m.lastCheckedClass.IsEmpty() && m.lastCheckedClass.Str() == m.className.Str() &&
        m.lastCheckedBase.Str() == m.baseClass.Str()) {
        if (m.baseError != 0)
            Raise(m.baseError, true, nullptr, reportNotFound);
        location = m.baseLocation;
        inSWC = m.baseInSWC;
        inCompiledClip = m.baseInCompiledClip;
        return m.baseKind != 0;
    }
    m.lastCheckedClass = m.className;
    m.lastCheckedBase = m.baseClass;
    // ValidateBaseClass reads this result to decide whether to search for the class, so the two
    // calls must stay in this order.
    m.classError = ValidateClassname(m.className, m.GetDocument(), m.GetPage(), m.GetLibraryItem(), m.linkageType);
    m.baseError = ValidateBaseClass(m.GetDocument(), m.className, m.baseClass, m.classLocation, m.classError,
                                    m.classKind, m.classInSWC, m.classInCompiledClip, m.importForRuntimeSharing, true);
    // A base class that breaks a rule is not searched for. A native one ends here as well, with
    // the message that it cannot be edited.
    if (m.baseError != 0) {
        m.baseKind = 0;
        Raise(m.baseError, true, nullptr, reportNotFound);
        return false;
    }
    // The base class search uses its own out parameters and error field, so the class answers
    // stored just before survive it.
    m.baseKind = FindClassDefinition(m.GetDocument(), m.baseClass, location, inSWC, inCompiledClip, true, true,
                                     m.baseError);
    if (m.baseError != 0)
        Raise(m.baseError, true, nullptr, reportNotFound);
    m.baseLocation = location;
    m.baseInSWC = inSWC;
    m.baseInCompiledClip = inCompiledClip;
    return m.baseKind != 0;
}

// The check made before an ActionScript 3 linkage is stored. It settles the names first, then
// searches for both definitions, and lets the user's answers decide whether to go on. On success
// it also updates the component and sprite flags and drops a base class that need not be stored,
// so the model can change even though the user did not touch it.
bool LinkagePropertiesHelper::ValidateAS3ExportOrImport()
{
    LinkagePropertiesModel& m = *m_model;
    RefreshCache();
    ConvertToUnicodeChars(m.className);
    ConvertToUnicodeChars(m.baseClass);
    CSketchDoc* doc = m.GetDocument();
    // An empty name does not count as cached even if the last checked name is empty too. It goes
    // through ValidateClassname and is refused with kNoUniqueClass.
    const bool classCached = !m.lastCheckedClass.IsEmpty() && m.lastCheckedClass.Str() == m.className.Str();
    const bool baseCached =
        classCached && !m.lastCheckedBase.IsEmpty() && m.lastCheckedBase.Str() == m.baseClass.Str();
    int classError = classCached
                         ? m.classError
                         : ValidateClassname(m.className, doc, m.GetPage(), m.GetLibraryItem(), m.linkageType);
    // Just the errors of the name itself stop here. A cached kClassNotFound or an SWC code is held
    // back until the definition step below, where the user may accept it.
    if (classError == kNoUniqueClass || classError == kClassNotIdentifier) {
        Raise(classError, false, nullptr, true);
        return false;
    }
    // A compiled clip brings its classes with it, and a symbol imported at run time gets them from
    // another movie, so their base class is not judged.
    const bool judgeBase = !m.isCompiledClip && !m.importForRuntimeSharing;
    if (judgeBase) {
        int baseError = 0;
        if (baseCached) {
            baseError = m.baseError;
        } else {
            // ValidateBaseClass searches for the class itself in this mode and needs a current
            // name error to start from. Without the mode it leaves the model's class answers
            // untouched.
            if (m.checkClassWithBase)
                m.classError =
                    ValidateClassname(m.className, doc, m.GetPage(), m.GetLibraryItem(), m.linkageType);
            baseError = ValidateBaseClass(doc, m.className, m.baseClass, m.classLocation, m.classError, m.classKind,
                                          m.classInSWC, m.classInCompiledClip, m.importForRuntimeSharing,
                                          m.checkClassWithBase);
        }
        // A native base class is an error just when the class is checked along with it. Otherwise
        // names such as "kesto.display.MovieClip" must get through, since they are ordinary
        // defaults.
        if (baseError == kBaseNotIdentifier || baseError == kClassSupersedesBase ||
            (baseError == kBaseIsNative && m.checkClassWithBase)) {
            Raise(baseError, false, nullptr, true);
            return false;
        }
    }
    // The class definition.
    int classKind = 0;
    CString location;
    // The cache is used here just when it holds a problem to raise. A class cached without one is
    // searched for again.
    if (classCached && m.classError != 0) {
        classError = m.classError;
        classKind = m.classKind;
        location = m.classLocation;
    } else {
        bool inSWC = false;
        bool inCompiledClip = false;
        classKind = FindClassDefinition(doc, m.className, location, inSWC, inCompiledClip, false,
                                        m.importForRuntimeSharing, classError);
    }
    int classVerdict = kAccepted;
    // While an edit is pending, a missing definition is not reported: the user is about to open or
    // create the class.
    if (classError != 0)
        classVerdict = Raise(classError, false, location.GetString(), !m.editActionPending);
    // The base class definition.
    int baseVerdict = kAccepted;
    int baseKind = 0;
    if (judgeBase) {
        int baseError = 0;
        bool baseInCompiledClip = false;
        if (baseCached) {
            baseError = m.baseError;
            baseKind = m.baseKind;
            baseInCompiledClip = m.baseInCompiledClip;
        } else {
            CString baseLocation;
            bool inSWC = false;
            baseKind = FindClassDefinition(doc, m.baseClass, baseLocation, inSWC, baseInCompiledClip, true, true,
                                           baseError);
        }
        // The native code can still arrive from the cache after an explicit check. It was
        // tolerated above, so it must not turn into a refusal here.
        if (baseError != 0 && baseError != kBaseIsNative)
            baseVerdict = Raise(baseError, baseInCompiledClip, nullptr, !m.editActionPending);
    }
    // With an edit pending, a kind of 0 is enough to go on. A missing base class shows why: it
    // comes back as kRefused without a message, and yet the edit may continue.
    const auto goesOn = [&](int verdict, int kind) {
        return verdict == kAccepted || verdict == kConfirmed || (m.editActionPending && kind == 0);
    };
    // Both problems have been raised by now, so the user can see a class message and a base class
    // message before either verdict stops the linkage.
    if (!goesOn(classVerdict, classKind) || !goesOn(baseVerdict, baseKind))
        return false;
    // An import whose class has no definition here gives no evidence about its kind, so the flags
    // loaded from the item are kept.
    if (!(m.importForRuntimeSharing && classKind == 0)) {
        // Either class may supply the kind. A class of kind 0 with a base of kind 4 makes a sprite
        // subclass; if one of the two is of kind 2, the item is a component and the sprite flag is
        // left as it was.
        m.isPlyxComponent = classKind == kComponentKind || baseKind == kComponentKind;
        if (!m.isPlyxComponent)
            m.isSpriteSubclass = classKind == kSpriteKind || baseKind == kSpriteKind;
    }
    // A native base class is normally not stored. The sprite class is kept for a movie clip
    // because it differs from the clip's default, "kesto.display.MovieClip", and dropping it would
    // lose the user's choice.
    const bool keepBase =
        judgeBase && ((m.symbolType == LinkagePropertiesModel::kClipKind && m.baseClass.Str() == u"kesto.display.Sprite") ||
                      !IsNativeClassname(m.baseClass));
    // An import or a compiled clip ends up here whatever its base class is. The change bit is set
    // because the field is emptied without the user's doing.
    if (!keepBase) {
        m.baseClass.Empty();
        m.changedValues |= LinkagePropertiesModel::kBaseClassValue;
    }
    return true;
}

// The check for linkages that do not take the ActionScript 3 path. A refusal shows one general
// message for a missing and for a taken identifier.
bool LinkagePropertiesHelper::ValidateLinkageID()
{
    LinkagePropertiesModel& m = *m_model;
    const CLibraryController* library =
        m.GetDocument() ? LibraryOf(*m.GetDocument()).GetLibraryController() : nullptr;
    CLibraryItem* self = m.GetPage() ? static_cast<CLibraryItem*>(m.GetPage()) : m.GetLibraryItem();
    // Without a document there is no library to compare with, and a null list is passed. The last
    // argument tells whether the script and player versions use identifiers at all.
    if (TVectorOfLibraryItems::LinkageIdentifierAccepted(m.linkageType, m.identifier,
            library ? &library->GetItems() : nullptr, self, false, m.IsIdentifierEnabledForVersions()))
        return true;
    ShowText(Loaded(kNoIdentifierText));
    m.focusRequests |= LinkagePropertiesModel::kFocusIdentifier;
    return false;
}

// Reads the document's setting each time and does not use the version stored in the model, unlike
// the model's ScriptVersion.
int LinkagePropertiesHelper::GetASVersion() const
{
    return LinkagePropertiesModel::ScriptVersionOf(m_model->GetDocument());
}

int LinkagePropertiesHelper::GetPlayerVersion() const
{
    return LinkagePropertiesModel::PlayerVersionOf(m_model->GetDocument());
}

} // namespace tarvel
