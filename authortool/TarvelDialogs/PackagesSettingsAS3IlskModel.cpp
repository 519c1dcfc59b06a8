/*
 * Holds the state behind the ActionScript 3.0 settings dialog and writes it back to the publish
 * settings and the document when the dialog is applied. The constructor copies the settings into
 * members; the Add...Entries methods then turn the path and constant strings, and the linked list
 * of library entries, into the rows the trees show. Edits go through a selected row of each list.
 * The library path is kept twice, as linked entries and as a flat row list that points at them,
 * and both must stay in the same order. ValidateAndApply checks the document class, turns the
 * source and constant rows back into strings and hands everything over at once.
 */
#include "TarvelDialogs/PackagesSettingsAS3IlskModel.h"

#include <algorithm>
#include <memory>

#include "ASCompiler/AuthASC.h"
#include "ASCompiler/paths/GlobalRSLPathInfo.h"
#include "ASCompiler/paths/LibraryPathInfo.h"
#include "AppFramework/SketchDoc.h"
#include "Alerts/OptionalDialog.h"
#include "Library/LibraryController.h"
#include "Preferences/KSPreferences.h"
#include "Publish/ExtensionPackages.h"
#include "Publish/PubSwfProperties.h"
#include "Utility/MasterHandlers.h"
#include "Utility/StringUtilities.h"
#include "mivrel/Exceptions.h"
#include "revozodod/XmlUtils.h"

namespace tarvel::model {

namespace {

// Section and key under which the number of the open tab is stored as a preference; the
// constructor reads it and a successful ValidateAndApply writes it.
constexpr char16_t kPrefsSection[] = u"VectorDefault";
constexpr char16_t kActiveTabKey[] = u"Active AS3 Tab";
// Namespace given to a constant whose name is typed or stored without one, so "DEBUG" becomes
// "CONFIG::DEBUG".
constexpr char16_t kConfigNamespace[] = u"CONFIG";

constexpr char kDefaultConstName[] = "$$$/private/IDS_AS3_CONFIG_CONST_DEFAULT_NAME=CONFIG_CONST";
constexpr char kUniqueKey[] =
    "$$$/IDS_DOCCLASS_UNIQUE=You must specify a unique class name that is not associated with any library symbols.";
constexpr char kIdentifierKey[] =
    "$$$/IDS_VALID_IDENTIFIER_ERROR=Class names must be valid identifiers. Please enter a class name that contains "
    "only alphanumeric characters or supported symbols.";
// @0 takes the place where the definition was found; @1 and @2 both take the class name, which is
// why callers pass the name twice.
constexpr char kSwcDefinitionKey[] =
    "$$$/IDS_DOCCLASS_SWC_DEFINITION=The main timeline won't support frame scripts because the compiled clip '@0' "
    "contains a definition for @1. To override the @2 definition, place a custom class file within your classpath.";
constexpr char kSwcLibPathDefinitionKey[] =
    "$$$/IDS_DOCCLASS_SWC_LIBPATH_DEFINITION=The main timeline won't support frame scripts because '@0' contains a "
    "definition for @1. To override the @2 definition, place a custom class file within your classpath.";
constexpr char kNotFoundKey[] =
    "$$$/IDS_DOCCLASS_NOTFOUND_ERROR=A definition for the document class could not be found in the classpath, so "
    "one will be automatically generated in the SWF file upon export.";

// Compares the tail without regard to case, so "UI.SWC" counts as an SWC. The length test comes
// first so that a text shorter than the suffix is refused before Right is asked for more
// characters than there are.
bool EndsWithNoCase(const CString& text, const char16_t* suffix)
{
    const CString end(suffix);
    return text.GetLength() >= end.GetLength() && text.Right(end.GetLength()).CompareNoCase(end) == 0;
}

bool IsSwcPath(const CString& path) { return EndsWithNoCase(path, u".swc"); }
bool IsXveFile(const CString& path) { return EndsWithNoCase(path, u".xve"); }

// Takes its text by value, so the caller's string keeps its blanks.
CString Trimmed(CString text)
{
    text.Trim();
    return text;
}

CString Localised(const char* key)
{
    CStringZ text;
    text.LoadString(key);
    return text;
}

// Looks up the global runtime shared library definition of an SWC path; null when there is no list
// or the lookup yields nothing. SetEntry compares the returned pointers to tell whether an edit
// moved the entry to another definition.
GlobalRSLPathInfo* GlobalDefinitionFor(const CString& path)
{
    GlobalRSLPathInfoList* list = GlobalRSLPathInfoList::GetSingleton();
    return list ? list->GetRSLPathInfoForSWCPath(path.GetString(), true, nullptr) : nullptr;
}

// The XML entities of the reserved characters back to the characters;
// anything else (an unknown entity too) stays as it is.
CString DecodeReservedCharacters(const CString& text)
{
    static const struct {
        const char16_t* entity;
        char16_t ch;
    } kEntities[] = {{u"&amp;", u'&'}, {u"&lt;", u'<'}, {u"&gt;", u'>'}, {u"&quot;", u'"'}, {u"&apos;", u'\''}};
    const std::u16string& in = text.Str();
    std::u16string out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        // One pass from left to right, never looking again at what it has written: "&amp;lt;"
        // becomes "&lt;" and not "<". Decoding twice would change values that contain entity text
        // of their own.
        bool replaced = false;
        if (in[i] == u'&')
            for (const auto& e : kEntities) {
                const std::u16string_view entity(e.entity);
                if (in.compare(i, entity.size(), entity) == 0) {
                    out.push_back(e.ch);
                    // Skips the entity except for its last character, which the loop's own
                    // increment passes over.
                    i += entity.size() - 1;
                    replaced = true;
                    break;
                }
            }
        if (!replaced)
            out.push_back(in[i]);
    }
    return CString(out.c_str());
}

// Whether a constant's full name is "namespace::name" of two identifiers.
bool IsQualifiedConstName(const CString& name)
{
    // Both sides of the first "::" must be non-empty. In "::x" p is 0 and fails p > 0; in "a::" p
    // is 1 and p + 2 equals the length 3, which fails the second test.
    const int p = name.Find(u"::");
    return p > 0 && p + 2 < name.GetLength() && AuthASC::IsValidIdentifier(name.Left(p)) &&
           AuthASC::IsValidIdentifier(name.Mid(p + 2));
}

// Position of a row by pointer comparison, or -1. The item is not dereferenced, so the search
// itself needs nothing but the pointer value.
template <class T>
int IndexOf(const std::vector<T*>& list, const T* item)
{
    auto it = std::find(list.begin(), list.end(), item);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

// Deletes the selected row of a list and moves the selection to the row
// that followed it, the new last row, or none.
template <class T>
bool DeleteSelected(std::vector<T*>& list, T*& selected)
{
    // No selection, or one that is not on the list, changes nothing and answers false.
    const int index = selected ? IndexOf(list, selected) : -1;
    if (index < 0)
        return false;
    // The list owns its rows, so the row is freed before its slot is erased. Of three rows,
    // deleting index 2 leaves two and selects min(2, 1) = 1, the new last row; deleting index 0
    // selects the row that moved into slot 0.
    delete list[index];
    list.erase(list.begin() + index);
    if (list.empty())
        selected = nullptr;
    else
        selected = list[std::min<size_t>(index, list.size() - 1)];
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
// The model as a whole

PackagesSettingsAS3IlskModel::PackagesSettingsAS3IlskModel(CPubSwfProperties* properties, CSketchDoc* document)
    : DialogModel(document), m_swfProperties(properties)
{
    // Without properties the members keep their initial values. Only the strings are taken here;
    // the rows are built later by AddSourcePathEntries, AddLibPathEntries and
    // AddConfigConstEntries.
    if (properties) {
        m_documentClass = properties->documentClass;
        m_strictMode = (properties->as3Flags & 0x2) != 0;
        m_warningsMode = (properties->as3Flags & 0x4) != 0;
        m_autoDeclare = (properties->as3Flags & 0x1000) != 0;
        // Dialect 0 stands for the AS3 namespace option being on and 1 for off; ValidateAndApply
        // maps it back the same way.
        m_dialect = properties->useAS3Namespace ? 0 : 1;
        m_exportFrame = properties->as3ExportFrame;
        m_sourcePathStr = properties->as3PackagePaths;
        m_configConstStr = properties->as3ConfigConst;
        // The model works on its own list of entries, so that edits which are never applied leave
        // the list of the properties alone.
        m_libPathInfo = LibraryPathInfo::CopyLinkedList(properties->libraryPaths);
        m_defaultLibraryLinkage = properties->defaultLibraryLinkage;
        m_rslPreloaderMethod = properties->rslPreloaderMethod;
        m_rslPreloaderSWF = properties->rslPreloaderSWF;
    }
    m_ownsLibPathInfo = true;
    m_activeTab = static_cast<uint8_t>(kestoprocore::KSPreferences::GetProfileInt(kPrefsSection, kActiveTabKey, 0));
}

PackagesSettingsAS3IlskModel::~PackagesSettingsAS3IlskModel()
{
    // The three row lists own their rows. The library entries are freed apart from them, since
    // several rows point at the same entry, and only while this model still owns the list.
    for (SourcePathItem* row : m_sourcePathList)
        delete row;
    for (LibPathItem* row : m_libPathList)
        delete row;
    for (ConfigConstItem* row : m_configConstList)
        delete row;
    if (m_ownsLibPathInfo)
        LibraryPathInfo::DeleteLinkedList(m_libPathInfo);
}

// Applies all settings or, when the class name is refused, none of them. The source path and
// constant strings are rebuilt from the rows, so the rows must have been built before this runs:
// empty lists are written as empty strings.
bool PackagesSettingsAS3IlskModel::ValidateAndApply()
{
    if (!ValidateClassIdentifier()) {
        m_classNameRejected = true;
        return false;
    }
    try {
        // The result of the look-up is not used: a missing definition may show a warning, but it
        // does not hold back the apply. The look-up gets a copy of the class name because it takes
        // the name by non-const reference.
        CString location;
        bool inSWC = false;
        CString className = m_documentClass;
        FindClassDefinition(className, location, inSWC, false);
        GetSourcePathData(m_sourcePathStr);
        GetConfigConstData(m_configConstStr);
    } catch (CException* e) {
        delete e;
    } catch (CException&) {
    }
    if (m_swfProperties) {
        CPubSwfProperties& p = *m_swfProperties;
        p.as3PackagePaths = m_sourcePathStr;
        // A list of an earlier apply of this model is the same list.
        if (p.ownsLibraryPaths && p.libraryPaths != m_libPathInfo)
            LibraryPathInfo::DeleteLinkedList(p.libraryPaths);
        p.libraryPaths = m_libPathInfo;
        p.ownsLibraryPaths = true;
        // The properties now own the list, so the destructor must not free it. The model keeps its
        // pointer, because ApplyExtensionIDs below still walks the entries.
        m_ownsLibPathInfo = false;
        p.as3ConfigConst = m_configConstStr;
        p.documentClass = m_documentClass;
        // Same bits as the constructor reads: strict mode and automatic declaration without
        // warnings give 0x2 | 0x1000 = 0x1002.
        p.as3Flags = (m_strictMode ? 0x2 : 0) | (m_warningsMode ? 0x4 : 0) | (m_autoDeclare ? 0x1000 : 0);
        p.useAS3Namespace = m_dialect == 0;
        // Frames count from 1, so 0 or a negative number is stored as 1.
        p.as3ExportFrame = std::max(m_exportFrame, 1);
        p.defaultLibraryLinkage = m_defaultLibraryLinkage;
        p.rslPreloaderMethod = m_rslPreloaderMethod;
        p.rslPreloaderSWF = m_rslPreloaderSWF;
    }
    // The document keeps the class name in its publish profile too. This goes through the
    // document's ordinary write, unlike the temporary one of StSwitchDocSourceClasspath.
    if (m_document)
        m_document->WritePublishProfileString(u"Vector", u"DocumentClass", m_documentClass);
    ApplyExtensionIDs();
    // Reached only after a successful check, so a refused OK does not change the remembered tab.
    kestoprocore::KSPreferences::WriteProfileInt(kPrefsSection, kActiveTabKey, m_activeTab);
    return true;
}

// ---------------------------------------------------------------------------
// Document class

bool PackagesSettingsAS3IlskModel::ValidateClassIdentifier()
{
    if (!m_document)
        return false;
    // Names with characters outside ASCII are brought to composed form first, and the member
    // itself is changed, so the later checks, the look-up and the stored setting all see the same
    // spelling.
    if (std::any_of(m_documentClass.Str().begin(), m_documentClass.Str().end(), [](char16_t c) { return c > 127; }))
        m_documentClass = SketchUtilities::ToComposedChars(m_documentClass);
    if (m_documentClass.IsEmpty())
        return true;
    TVectorOfLibraryItems items;
    if (CLibraryController* library = m_document->GetLibraryController())
        items = library->GetItems();
    CString name = m_documentClass;
    if (!TVectorOfLibraryItems::LinkageIDIsOK(name, items, false, nullptr, true)) {
        SketchUtilities::DisplayMessageBox(kUniqueKey, 0, false);
        return false;
    }
    if (!AuthASC::IsValidIdentifier(m_documentClass)) {
        SketchUtilities::DisplayMessageBox(kIdentifierKey, 0, false);
        return false;
    }
    return true;
}

bool PackagesSettingsAS3IlskModel::FindClassDef(CString& className, CString& location, bool& inSWC,
                                                bool& compiledClip)
{
    // The look-up must see the source path as it stands in the dialog, not the one last saved, so
    // the rows are joined and put into the document for as long as this method runs.
    CString sourcePath;
    GetSourcePathData(sourcePath);
    StSwitchDocSourceClasspath switched(m_document, sourcePath);
    inSWC = false;
    bool found = false;
    AuthASC* compiler = AuthASC::GetInstance(m_document, false, false, true);
    if (!compiler)
        return false;
    // Gives the compiler back on each way out, an exception included. It is declared after the
    // path switch, and locals are destroyed in reverse order, so the compiler is released before
    // the document's old path returns.
    struct Release {
        AuthASC* compiler;
        ~Release() { AuthASC::ReleaseInstance(compiler); }
    } release{compiler};
    // A definition inside an SWC does not count as found. The method then answers false with inSWC
    // set and the location filled in, which lets FindClassDefinition choose its text; with no
    // definition at all inSWC stays false.
    if (compiler->ClassDefinitionExists(className, false, false, true)) {
        compiler->GetClassDefinitionLocation(className, location, inSWC, false, false, &compiledClip);
        found = !inSWC;
    }
    return found;
}

// Looks the class up and tells the user when no source definition exists. With showAlways a
// message appears on each call and the answer is true; otherwise a warning dialog appears, and the
// answer is false only when that dialog returns 2.
bool PackagesSettingsAS3IlskModel::FindClassDefinition(CString& className, CString& location, bool& inSWC,
                                                       bool showAlways)
{
    bool compiledClip = false;
    if (FindClassDef(className, location, inSWC, compiledClip))
        return true;
    if (showAlways) {
        CStringZ text;
        if (inSWC)
            text.ReplaceInString(kSwcDefinitionKey, location, className, className);
        else
            text.LoadString(kNotFoundKey);
        SketchUtilities::DisplayMessageBox(text.GetString(), 0, false);
        return true;
    }
    // The same name is not warned about twice in a row. Only the latest name is remembered: after
    // warnings for A and then B, another look-up of A warns again.
    if (className == m_lastWarnedClass)
        return true;
    m_lastWarnedClass = className;
    CStringZ title, text;
    if (inSWC && compiledClip) {
        title.LoadString("$$$/IDS_CLASS_SWC_DEFINITION_TITLE=ActionScript Class Compiled Clip Warning");
        text.ReplaceInString(kSwcDefinitionKey, location, className, className);
    } else if (inSWC) {
        title.LoadString("$$$/IDS_CLASS_SWC_LIBPATH_DEFINITION_TITLE=ActionScript Class SWC Warning");
        text.ReplaceInString(kSwcLibPathDefinitionKey, location, className, className);
    } else {
        title.LoadString("$$$/IDS_CLASS_NOTFOUND_TITLE=ActionScript Class Warning");
        text.LoadString(kNotFoundKey);
    }
    TarvelWarningDialog warning(title.GetString(), text.GetString(), nullptr, nullptr, 1048, false,
                              false, false, u"", false);
    return warning.DoModal() != 2;
}

StSwitchDocSourceClasspath::StSwitchDocSourceClasspath(CSketchDoc* document, const CString& sourcePath)
    : m_document(document)
{
    // Without a document both the constructor and the destructor do nothing.
    if (!m_document)
        return;
    // The old value is read before it is overwritten, because the destructor needs it to put the
    // path back.
    CPublishProfilesDocument& store = *m_document;
    m_savedPath = store.GetPublishProfileString(u"Vector", u"AS3 Package Paths", u"");
    // The store's own write: a look-up changes nothing the user made.
    store.CPublishProfilesDocument::WritePublishProfileString(u"Vector", u"AS3 Package Paths", sourcePath);
}

StSwitchDocSourceClasspath::~StSwitchDocSourceClasspath()
{
    // Runs when the look-up's scope ends, by return or by exception, and uses the same qualified
    // call as the constructor, which bypasses any override in the document class.
    if (m_document)
        m_document->CPublishProfilesDocument::WritePublishProfileString(u"Vector", u"AS3 Package Paths",
                                                                        m_savedPath);
}

// ---------------------------------------------------------------------------
// Source path

void PackagesSettingsAS3IlskModel::AddSourcePathEntries()
{
    // Splits the stored path at ";" and drops blank pieces: "./; ;src" gives the two rows "./" and
    // "src". Rows are appended to those already present, so a second call would double them.
    const std::u16string& text = m_sourcePathStr.Str();
    size_t start = 0;
    // The "<=" lets an empty last piece be looked at; once the end is reached, start becomes size
    // + 1 and the loop stops. An empty text therefore takes one turn and adds no row.
    while (start <= text.size()) {
        size_t end = text.find(u';', start);
        if (end == std::u16string::npos)
            end = text.size();
        CString piece = Trimmed(CString(text.substr(start, end - start).c_str()));
        if (!piece.IsEmpty())
            m_sourcePathList.push_back(new SourcePathItem(piece));
        start = end + 1;
    }
}

bool PackagesSettingsAS3IlskModel::AddSourcePathItem(const CString& path)
{
    m_sourcePathList.push_back(new SourcePathItem(path));
    return true;
}

bool PackagesSettingsAS3IlskModel::ModifySourcePathItem(const CString& path)
{
    if (!m_selSourcePathItem)
        return false;
    m_selSourcePathItem->mLabel = path;
    return true;
}

bool PackagesSettingsAS3IlskModel::DeleteSourcePathItem()
{
    return DeleteSelected(m_sourcePathList, m_selSourcePathItem);
}

void PackagesSettingsAS3IlskModel::UpdateSelectedItem(controls::ItemTreeNode* node)
{
    // A null node keeps the present selection, while a node of another type clears it, because the
    // cast then yields null. UpdateSelLibPathItem and UpdateSelConfigItem follow the same rule.
    if (node)
        m_selSourcePathItem = dynamic_cast<SourcePathItem*>(node);
}

bool PackagesSettingsAS3IlskModel::MoveUpSelection()
{
    const int index = m_selSourcePathItem ? IndexOf(m_sourcePathList, m_selSourcePathItem) : -1;
    if (index <= 0)
        return false;
    // Only the pointers in the list change places. The selection points at the row and not at its
    // position, so it moves along with it.
    std::swap(m_sourcePathList[index], m_sourcePathList[index - 1]);
    return true;
}

bool PackagesSettingsAS3IlskModel::MoveDownSelection()
{
    const int index = m_selSourcePathItem ? IndexOf(m_sourcePathList, m_selSourcePathItem) : -1;
    // The last row has no neighbour below; without this test the swap would reach past the end of
    // the list.
    if (index < 0 || index + 1 >= static_cast<int>(m_sourcePathList.size()))
        return false;
    std::swap(m_sourcePathList[index], m_sourcePathList[index + 1]);
    return true;
}

void PackagesSettingsAS3IlskModel::GetSourcePathData(CString& out) const
{
    // The reverse of AddSourcePathEntries. The separator is written only before a further path, so
    // the result has no leading or trailing ";", and rows left blank by the user disappear.
    out.Empty();
    for (const SourcePathItem* row : m_sourcePathList) {
        const CString path = Trimmed(row->mLabel);
        if (path.IsEmpty())
            continue;
        if (!out.IsEmpty())
            out += u";";
        out += path;
    }
}

// ---------------------------------------------------------------------------
// Library path

CString PackagesSettingsAS3IlskModel::FormatLabel(const LibraryPathInfo* entry)
{
    if (!entry)
        return CString();
    // A folder shows its whole path; a file shows its name first: "C:/libs/ui.swc" becomes "ui.swc
    // - C:/libs", and a bare "ui.swc" becomes "ui.swc - .". Only "/" is taken as a separator.
    const CString& path = entry->swcPath;
    if (entry->isFolder)
        return path;
    const int slash = path.ReverseFind(u'/');
    if (slash < 0)
        return path + u" - .";
    return path.Mid(slash + 1) + u" - " + path.Left(slash);
}

// Like the other Format methods, answers false when the entry has no such row; AddEntry then
// leaves the row out.
bool PackagesSettingsAS3IlskModel::FormatFeatureName(const LibraryPathInfo* entry, CStringZ& text)
{
    if (!entry || entry->isFolder || !GlobalRSLPathInfoList::GetSingleton())
        return false;
    const GlobalRSLPathInfo* definition = GlobalDefinitionFor(entry->swcPath);
    if (!definition || definition->featureName.IsEmpty())
        return false;
    text.ReplaceInString("$$$/LibraryPath/FeatureNameFormat=Feature: @0", definition->featureName);
    return true;
}

bool PackagesSettingsAS3IlskModel::FormatLinkType(const LibraryPathInfo* entry, CStringZ& text)
{
    if (!entry || IsXveFile(entry->swcPath))
        return false;
    CString name;
    // 0, 1 and 2 are the link types used throughout this model; 2, the runtime shared library, is
    // the only one for which real URLs are shown.
    switch (entry->linkType) {
    case 0: name = Localised("$$$/LibraryPath/LinkType/Merge=Merged into code"); break;
    case 1: name = Localised("$$$/LibraryPath/LinkType/External=External"); break;
    case 2: name = Localised("$$$/LibraryPath/LinkType/RSL=Runtime shared library"); break;
    default: break;
    }
    if (entry->usesDefaultLinkage) {
        CStringZ wrapped;
        wrapped.ReplaceInString("$$$/LibraryPath/LinkType/UsesDefaultFormat=Uses default (@0)", name);
        name = wrapped;
    }
    text.ReplaceInString("$$$/LibraryPath/LinkType/LinkTypeFormat=Link Type: @0", name);
    return true;
}

// AddEntry calls this with n = 0, 1, 2 and so on until it answers false, so it must fail for some
// n. Another link type gives one "(n/a)" pair, a shared library without URLs one "(None)" pair,
// and one with two URLs gives pairs for n = 0 and 1 and stops at 2.
bool PackagesSettingsAS3IlskModel::FormatRSLAndPolicyURL(const LibraryPathInfo* entry, int n, CStringZ& rslText,
                                                         CStringZ& policyText)
{
    if (!entry || entry->isFolder || IsXveFile(entry->swcPath))
        return false;
    constexpr char kRSLFormat[] = "$$$/LibraryPath/RSL/RSLFormat=RSL URL: @0";
    constexpr char kPolicyFormat[] = "$$$/LibraryPath/RSL/PolicyFileFormat=Policy File URL: @0";
    if (entry->linkType != 2) {
        if (n != 0)
            return false;
        const CString na = Localised("$$$/LibraryPath/RSL/NotApplicable=(n/a)");
        rslText.ReplaceInString(kRSLFormat, na);
        policyText.ReplaceInString(kPolicyFormat, na);
        return true;
    }
    if (n < 0)
        return false;
    const CString none = Localised("$$$/LibraryPath/RSL/None=(None)");
    if (n == 0 && entry->GetURLsCount() == 0) {
        rslText.ReplaceInString(kRSLFormat, none);
        policyText.ReplaceInString(kPolicyFormat, none);
        return true;
    }
    if (n >= entry->GetURLsCount())
        return false;
    // The two vectors are parallel: index n in one belongs to index n in the other, so they have
    // to be filled and cleared together, as SetEntry does.
    const CString& url = entry->rslURLs[n];
    const CString& policy = entry->policyFileURLs[n];
    rslText.ReplaceInString(n == 0 ? kRSLFormat : "$$$/LibraryPath/RSL/RSLFailoverFormat=Failover RSL URL: @0",
                            url.IsEmpty() ? none : url);
    policyText.ReplaceInString(kPolicyFormat, policy.IsEmpty() ? none : policy);
    return true;
}

bool PackagesSettingsAS3IlskModel::FormatXVEMetaInfo(LibraryPathInfo* entry, CStringZ& idText, CStringZ& targetText)
{
    CString id, targets;
    if (!entry || !GetXVEMetaInfo(entry, id, targets, m_document)) {
        idText.LoadString("$$$/LibraryPath/XVE/XVEError=Invalid Native Extension (XVE) file.");
        return false;
    }
    idText.ReplaceInString("$$$/LibraryPath/XVE/ExtensionID=Extension ID: @0", id);
    targetText.ReplaceInString("$$$/LibraryPath/XVE/SupportedTarget=Supported Target: @0", targets);
    // The id reaches the document with the apply (ApplyExtensionIDs).
    return true;
}

// Builds the rows of one entry: a top row, then its details. With insert set they go to the end,
// whatever the index; otherwise they replace the run of rows at `index`. Answers the position of
// the top row, or -1 for null or for a file that is neither SWC nor XVE. The linked list is not
// touched; callers keep it in step.
int PackagesSettingsAS3IlskModel::AddEntry(LibraryPathInfo* entry, int index, bool insert, int)
{
    if (!entry)
        return -1;
    AS3DialogItemType topType;
    if (entry->isFolder)
        topType = kAS3ItemFolder;
    else if (IsSwcPath(entry->swcPath))
        topType = kAS3ItemSWC;
    else if (IsXveFile(entry->swcPath)) {
        topType = kAS3ItemXVE;
        // An extension is linked externally, whatever its entry held before.
        entry->linkType = 1;
    } else
        return -1;

    // Rows of one entry stand next to each other and share its mLibPathInfo. The replacement
    // below, DumpItemAndChildren and the move methods all find an entry's rows by this rule.
    int result = static_cast<int>(m_libPathList.size());
    size_t insertAt = m_libPathList.size();
    if (!insert && index >= 0 && index < static_cast<int>(m_libPathList.size())) {
        // Replace the run at `index`.
        LibraryPathInfo* old = m_libPathList[index]->mLibPathInfo;
        size_t end = static_cast<size_t>(index);
        while (end < m_libPathList.size() && m_libPathList[end]->mLibPathInfo == old) {
            // The selection is dropped before its row is freed, so that it never points at a
            // deleted row. Callers have to expect a null selection after a replacement.
            if (m_libPathList[end] == m_selLibPathItem)
                m_selLibPathItem = nullptr;
            delete m_libPathList[end];
            ++end;
        }
        m_libPathList.erase(m_libPathList.begin() + index, m_libPathList.begin() + static_cast<long>(end));
        insertAt = static_cast<size_t>(index);
        result = index;
    }

    std::vector<LibPathItem*> rows;
    auto make = [&](const CString& label, LibPathItem* parent, AS3DialogItemType type) {
        auto* row = new LibPathItem;
        row->mLabel = label;
        row->mParent = parent;
        row->mLibPathInfo = entry;
        row->mType = type;
        rows.push_back(row);
        return row;
    };
    LibPathItem* top = make(FormatLabel(entry), nullptr, topType);
    CStringZ text, second;
    if (FormatFeatureName(entry, text))
        make(text, top, kAS3ItemFeature);
    if (FormatLinkType(entry, text))
        make(text, top, kAS3ItemLinkType);
    // URLs nest. For two URLs, the first URL and its policy row hang under the top row, while the
    // failover URL and its policy row hang under the first URL's row.
    LibPathItem* parent = top;
    for (int n = 0; FormatRSLAndPolicyURL(entry, n, text, second); ++n) {
        LibPathItem* rsl = make(text, parent, n == 0 ? kAS3ItemRSLURL : kAS3ItemFailoverRSLURL);
        make(second, parent, kAS3ItemPolicyFileURL);
        parent = rsl;
    }
    if (!entry->isFolder && IsXveFile(entry->swcPath)) {
        if (FormatXVEMetaInfo(entry, text, second)) {
            make(text, top, kAS3ItemExtensionID);
            make(second, top, kAS3ItemSupportedTarget);
        } else {
            // On failure FormatXVEMetaInfo has put the error message into the first text and left
            // the second alone, so only one row is made.
            make(text, top, kAS3ItemError);
        }
    }
    m_libPathList.insert(m_libPathList.begin() + static_cast<long>(insertAt), rows.begin(), rows.end());
    return result;
}

void PackagesSettingsAS3IlskModel::AddLibPathEntries()
{
    // The position is taken while the old rows still exist; the rows are then freed and built anew
    // from the entries, so the old pointer could no longer be used to find the selection.
    const int selected = m_selLibPathItem ? IndexOf(m_libPathList, m_selLibPathItem) : -1;
    for (LibPathItem* row : m_libPathList)
        delete row;
    m_libPathList.clear();
    m_selLibPathItem = nullptr;
    for (LibraryPathInfo* entry = m_libPathInfo; entry; entry = entry->next)
        AddEntry(entry, -1, true, -1);
    if (selected >= 0 && selected < static_cast<int>(m_libPathList.size()))
        m_selLibPathItem = m_libPathList[selected];
}

// Appends a new entry to the linked list and its rows to the row list, so both keep the same
// order. A path ending in neither .swc nor .xve is taken as a folder, which is why the row builder
// does not refuse an entry made here.
int PackagesSettingsAS3IlskModel::AddEntry(CString path)
{
    path.Trim();
    auto* entry = new LibraryPathInfo(path);
    entry->isFolder = !IsSwcPath(path) && !IsXveFile(path);
    entry->usesDefaultLinkage = false;
    entry->linkType = IsXveFile(path) ? 1 : 0;
    if (!m_libPathInfo) {
        m_libPathInfo = entry;
    } else {
        LibraryPathInfo* last = m_libPathInfo;
        while (last->next)
            last = last->next;
        last->next = entry;
        entry->prev = last;
    }
    return AddEntry(entry, -1, true, -1);
}

void PackagesSettingsAS3IlskModel::UpdateSelLibPathItem(controls::ItemTreeNode* node)
{
    if (node)
        m_selLibPathItem = dynamic_cast<LibPathItem*>(node);
}

// Only remembers the path; the document is changed by ApplyExtensionIDs. Callers must call this
// while the entry still holds its old path.
void PackagesSettingsAS3IlskModel::NoteExtensionRemoved(const LibraryPathInfo* entry)
{
    if (entry && !entry->isFolder && IsXveFile(entry->swcPath))
        m_removedExtensionPaths.push_back(entry->swcPath);
}

// Gives the selected row's entry a new path. `index` is used only where the rows are rebuilt and
// must then be the start of the entry's run. What else changes depends on whether the old and new
// paths are folders or files.
bool PackagesSettingsAS3IlskModel::SetEntry(int index, CString path)
{
    LibraryPathInfo* entry = m_selLibPathItem ? m_selLibPathItem->mLibPathInfo : nullptr;
    if (!entry)
        return false;
    // The row shows the text as it was typed, while the entry stores it without surrounding
    // blanks.
    const CString label = path;
    path.Trim();
    const CString oldPath = entry->swcPath;
    const bool wasFolder = entry->isFolder;
    // Must come before swcPath is overwritten. A path that is edited but left the same is noted
    // too; ApplyExtensionIDs later skips it because it is still on the list.
    if (!wasFolder)
        NoteExtensionRemoved(entry);
    entry->swcPath = path;
    entry->isFolder = IsSwcPath(path) ? false : !IsXveFile(path);
    if (wasFolder && entry->isFolder) {
        // Folder to folder: nothing more.
    } else if (entry->isFolder) {
        // A folder has no shared library URLs, so type 2 falls back to 1, external, and the URLs
        // go.
        if (entry->linkType == 2)
            entry->linkType = 1;
        entry->rslURLs.clear();
        entry->policyFileURLs.clear();
        AddEntry(entry, index, false, -1);
    } else {
        const GlobalRSLPathInfo* before = wasFolder ? nullptr : GlobalDefinitionFor(oldPath);
        const GlobalRSLPathInfo* after = GlobalDefinitionFor(path);
        // Compares definitions and not paths: a file moved within the same definition, or one
        // without a definition before and after, keeps its linkage and URLs.
        if (before != after) {
            entry->rslURLs.clear();
            entry->policyFileURLs.clear();
            if (before) {
                entry->usesDefaultLinkage = false;
                if (entry->linkType == 2)
                    entry->linkType = 1;
            }
            // A file with a global definition follows the default linkage and takes its URLs from
            // that definition, replacing those cleared above.
            if (after) {
                entry->usesDefaultLinkage = true;
                entry->linkType = LibraryPathInfo::GetDefaultLinkTypeForPublishProfileValue(m_defaultLibraryLinkage);
                for (int i = 0; i < after->GetURLsCount(); ++i)
                    entry->AddURLs(after->rslURLs[i].GetString(), after->policyFileURLs[i].GetString());
            }
        } else if (wasFolder) {
            AddEntry(entry, index, false, -1);
        }
    }
    // Null when AddEntry replaced the run that held the selected row; the rebuilt top row then
    // already has its label.
    if (m_selLibPathItem)
        m_selLibPathItem->mLabel = label;
    return true;
}

// Removes an entry from both lists and frees it. `index` must be that of a top row, since rows
// before it are left as they are while the entry they would point at is freed.
void PackagesSettingsAS3IlskModel::DeleteEntry(int index)
{
    if (index < 0 || index >= static_cast<int>(m_libPathList.size()))
        return;
    LibraryPathInfo* entry = m_libPathList[index]->mLibPathInfo;
    if (entry) {
        if (entry->prev)
            entry->prev->next = entry->next;
        if (entry->next)
            entry->next->prev = entry->prev;
        // If the first entry goes, the head of the list moves on. This has to happen before the
        // entry's links are cleared, or the rest of the list would be lost.
        if (m_libPathInfo == entry)
            m_libPathInfo = entry->next;
        entry->prev = entry->next = nullptr;
        // Has to run before the entry is deleted, because it reads the path from it.
        NoteExtensionRemoved(entry);
    }
    size_t end = static_cast<size_t>(index);
    // The row at `index` goes in any case; the rows after it go up to the next one without a
    // parent, which is the top row of the next entry.
    do {
        delete m_libPathList[end];
        ++end;
    } while (end < m_libPathList.size() && m_libPathList[end]->mParent);
    m_libPathList.erase(m_libPathList.begin() + index, m_libPathList.begin() + static_cast<long>(end));
    delete entry;
    // Selects the next entry's top row, which has moved to `index`. If the last entry was deleted,
    // the search goes backwards past child rows: with rows A, A1, B, B1 and B deleted, it starts
    // at 1, passes A1 and selects A.
    if (index < static_cast<int>(m_libPathList.size())) {
        m_selLibPathItem = m_libPathList[index];
    } else if (index > 0) {
        m_selLibPathItem = m_libPathList.front();
        for (int i = std::min(index, static_cast<int>(m_libPathList.size())) - 1; i >= 0; --i)
            if (!m_libPathList[i]->mParent) {
                m_selLibPathItem = m_libPathList[i];
                break;
            }
    } else {
        m_selLibPathItem = nullptr;
    }
}

// Takes a row and the following rows of the same entry out of the list and adds them to `out`.
// Nothing is freed, so the caller must insert them again. The row must be the entry's top row for
// the whole run to come along.
bool PackagesSettingsAS3IlskModel::DumpItemAndChildren(LibPathItem* row, std::vector<LibPathItem*>& out)
{
    const int index = row ? IndexOf(m_libPathList, row) : -1;
    if (index < 0)
        return false;
    size_t end = static_cast<size_t>(index);
    while (end < m_libPathList.size() && m_libPathList[end]->mLibPathInfo == row->mLibPathInfo)
        ++end;
    out.insert(out.end(), m_libPathList.begin() + index, m_libPathList.begin() + static_cast<long>(end));
    m_libPathList.erase(m_libPathList.begin() + index, m_libPathList.begin() + static_cast<long>(end));
    return true;
}

void PackagesSettingsAS3IlskModel::MoveUpEntry()
{
    // Changes the links first and the rows after, so that both lists show the new order. The first
    // entry has no predecessor and stays where it is.
    LibraryPathInfo* entry = m_selLibPathItem ? m_selLibPathItem->mLibPathInfo : nullptr;
    LibraryPathInfo* previous = entry ? entry->prev : nullptr;
    if (!previous)
        return;
    // Relink: ... before, previous, entry, after ...  ->  ... before, entry, previous, after ...
    LibraryPathInfo* before = previous->prev;
    LibraryPathInfo* after = entry->next;
    if (before)
        before->next = entry;
    else
        m_libPathInfo = entry;
    entry->prev = before;
    entry->next = previous;
    previous->prev = entry;
    previous->next = after;
    if (after)
        after->prev = previous;

    // The previous entry's first row is looked for before the rows are taken out. This works
    // because that run lies ahead of the moved one, so removing the rows does not shift the
    // position.
    int target = -1;
    for (size_t i = 0; i < m_libPathList.size(); ++i)
        if (m_libPathList[i]->mLibPathInfo == previous) {
            target = static_cast<int>(i);
            break;
        }
    std::vector<LibPathItem*> rows;
    if (target < 0 || !DumpItemAndChildren(m_selLibPathItem, rows))
        return;
    m_libPathList.insert(m_libPathList.begin() + target, rows.begin(), rows.end());
}

void PackagesSettingsAS3IlskModel::MoveDownEntry()
{
    LibraryPathInfo* entry = m_selLibPathItem ? m_selLibPathItem->mLibPathInfo : nullptr;
    LibraryPathInfo* following = entry ? entry->next : nullptr;
    if (!following)
        return;
    // An entry can be on the linked list without rows, as AddEntry refuses files of an unknown
    // extension. There would be no place to put the moved rows then, so neither list is changed.
    const bool followingHasRows = std::any_of(m_libPathList.begin(), m_libPathList.end(),
                                              [&](const LibPathItem* row) { return row->mLibPathInfo == following; });
    if (!followingHasRows)
        return;
    LibraryPathInfo* before = entry->prev;
    LibraryPathInfo* after = following->next;
    if (before)
        before->next = following;
    else
        m_libPathInfo = following;
    following->prev = before;
    following->next = entry;
    entry->prev = following;
    entry->next = after;
    if (after)
        after->prev = entry;

    std::vector<LibPathItem*> rows;
    if (!DumpItemAndChildren(m_selLibPathItem, rows))
        return;
    // Searched after the removal, since positions have shifted. With rows A, A1, B, B1 and A moved
    // down, B and B1 are left at 0 and 1, last is 1, and the rows go in at 2: B, B1, A, A1.
    size_t last = 0;
    for (size_t i = 0; i < m_libPathList.size(); ++i)
        if (m_libPathList[i]->mLibPathInfo == following)
            last = i;
    m_libPathList.insert(m_libPathList.begin() + static_cast<long>(last + 1), rows.begin(), rows.end());
}

// Brings the document's extension ids in line with the library path. Removals come first, so an id
// that a removed file shares with one still listed is added again by the second loop.
void PackagesSettingsAS3IlskModel::ApplyExtensionIDs()
{
    if (!m_document)
        return;
    auto onList = [this](const CString& path) {
        for (LibraryPathInfo* entry = m_libPathInfo; entry; entry = entry->next)
            if (!entry->isFolder && entry->swcPath == path)
                return true;
        return false;
    };
    for (const CString& path : m_removedExtensionPaths)
        if (!onList(path)) {
            LibraryPathInfo removed(path);
            RemoveExtensionIDFromDocument(m_document, &removed);
        }
    // Emptied so that another apply of the same model does not repeat the removals.
    m_removedExtensionPaths.clear();
    for (LibraryPathInfo* entry = m_libPathInfo; entry; entry = entry->next) {
        CString id, targets;
        if (!entry->isFolder && IsXveFile(entry->swcPath) && GetXVEMetaInfo(entry, id, targets, m_document))
            AddExtensionIDToDocument(m_document, entry, id);
    }
}

// ---------------------------------------------------------------------------
// Configuration constants

int PackagesSettingsAS3IlskModel::DecodeNameValuePair(const CString& text, CString& name, CString& value, int start)
{
    name.Empty();
    value.Empty();
    if (start < 0 || start > text.GetLength())
        return -1;
    const int e = text.Find(u'=', start);
    // After "=" there must be room for two quotes, hence e + 3; the shortest value is "" and is
    // accepted as empty.
    if (e <= 0 || text.GetLength() < e + 3 || text.GetAt(e + 1) != u'"')
        return -1;
    name = text.Mid(start, e - start);
    if (!IsQualifiedConstName(name)) {
        name.Empty();
        return -1;
    }
    // The first quote ends the value. This relies on quotes within a value being stored as
    // entities, which are decoded only after the value has been cut out.
    const int q = text.Find(u'"', e + 2);
    if (q < 0) {
        name.Empty();
        return -1;
    }
    if (q > e + 2)
        value = DecodeReservedCharacters(text.Mid(e + 2, q - (e + 2)));
    // In CONFIG::A="1";CONFIG::B="2" the first value ends at q = 12 and the answer is 14, the
    // start of the next name. If the text ends with the ";" at 13, the answer is 13, and
    // AddConfigConstEntries treats that last ";" as the end.
    if (q + 1 < text.GetLength() && text.GetAt(q + 1) == u';' && q + 2 < text.GetLength())
        return q + 2;
    return q + 1;
}

void PackagesSettingsAS3IlskModel::AddConfigConstEntries()
{
    // Rebuilds the rows from the stored string. Old rows, the selection and the unread remainder
    // are all dropped first, so calling it again does not double anything.
    for (ConfigConstItem* row : m_configConstList)
        delete row;
    m_configConstList.clear();
    m_selConfigConstItem = nullptr;
    m_configConstRest.Empty();
    CString name, value;
    int position = 0;
    const int length = m_configConstStr.GetLength();
    while (position < length) {
        const int next = DecodeNameValuePair(m_configConstStr, name, value, position);
        if (next < 0) {
            // Kept as it stands and written after the rows.
            m_configConstRest = m_configConstStr.Mid(position);
            break;
        }
        m_configConstList.push_back(new ConfigConstItem(name, value));
        // A last constant's own ";" is no further text.
        position = (next + 1 == length && m_configConstStr.GetAt(next) == u';') ? length : next;
    }
}

bool PackagesSettingsAS3IlskModel::AddConfigConstItem(const CString&, const CString& value)
{
    // The name argument is not used: a new constant starts out with the default name in the CONFIG
    // namespace. It goes right after the selected row and becomes the selection; with none
    // selected it goes to the end and the selection stays empty.
    auto* row = new ConfigConstItem(CString(kConfigNamespace) + u"::" + Localised(kDefaultConstName), value);
    const int selected = m_selConfigConstItem ? IndexOf(m_configConstList, m_selConfigConstItem) : -1;
    if (selected >= 0) {
        m_configConstList.insert(m_configConstList.begin() + selected + 1, row);
        m_selConfigConstItem = row;
    } else {
        m_configConstList.push_back(row);
    }
    return true;
}

bool PackagesSettingsAS3IlskModel::DeleteConfigConstItem()
{
    return DeleteSelected(m_configConstList, m_selConfigConstItem);
}

bool PackagesSettingsAS3IlskModel::ModifyConfigConstName(CString name)
{
    if (!m_selConfigConstItem)
        return false;
    // A bare identifier gets the CONFIG namespace, so "DEBUG" becomes "CONFIG::DEBUG"; a name with
    // "::" must be valid on both sides.
    bool valid;
    if (name.Find(u"::") < 0) {
        valid = AuthASC::IsValidIdentifier(name);
        if (valid)
            name = CString(kConfigNamespace) + u"::" + name;
    } else {
        valid = IsQualifiedConstName(name);
    }
    // A refused name is replaced by the row's present one, or by the default name if the row has
    // none. The method still answers true: false only means that no row is selected.
    if (!valid)
        name = m_selConfigConstItem->mName.IsEmpty()
                   ? CString(kConfigNamespace) + u"::" + Localised(kDefaultConstName)
                   : m_selConfigConstItem->mName;
    m_selConfigConstItem->mName = name;
    return true;
}

bool PackagesSettingsAS3IlskModel::ModifyConfigConstValue(CString value)
{
    if (!m_selConfigConstItem)
        return false;
    m_selConfigConstItem->mValue = value;
    return true;
}

void PackagesSettingsAS3IlskModel::UpdateSelConfigItem(controls::ItemTreeNode* node)
{
    if (node)
        m_selConfigConstItem = dynamic_cast<ConfigConstItem*>(node);
}

void PackagesSettingsAS3IlskModel::EncodeNameValuePair(CString& out, const CString& name, const CString& value)
{
    // Completes the namespace: "::A" and "A" both come out as CONFIG::A, while a name with a
    // namespace of its own is written as it is.
    if (name.Find(u"::") == 0)
        out += kConfigNamespace;
    else if (name.Find(u"::") < 0)
        out += CString(kConfigNamespace) + u"::";
    out += name;
    out += u"=\"";
    // Encoding the value matters for reading it back, since DecodeNameValuePair stops at the first
    // quote it meets.
    out += CString(revozodod::xml::utils::EncodeReservedCharacters(value.Str()).c_str());
    out += u"\";";
}

void PackagesSettingsAS3IlskModel::GetConfigConstData(CString& out) const
{
    // Each pair ends with ";", so the remainder that AddConfigConstEntries could not read can
    // follow directly. Text in an unknown form thus survives a round trip through the dialog.
    out.Empty();
    for (const ConfigConstItem* row : m_configConstList)
        EncodeNameValuePair(out, row->mName, row->mValue);
    out += m_configConstRest;
}

void PackagesSettingsAS3IlskModel::SaveConfigConstData()
{
    // Brings the stored string up to date with the rows, so that a later AddConfigConstEntries
    // rebuilds the same constants and does not lose edits.
    GetConfigConstData(m_configConstStr);
}

} // namespace tarvel::model
