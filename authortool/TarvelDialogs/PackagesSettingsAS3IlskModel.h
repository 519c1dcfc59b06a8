// The model of a document's ActionScript 3 settings: the document class,
// export frame, compiler options and dialect, the source path, the library
// path (entries with their link types, runtime shared library URLs and
// native extensions) and the configuration constants, copied from the
// movie's publish settings when the model is made and written back only by
// ValidateAndApply (the dialog's OK). The three lists are shown as rows of
// item trees; the model owns every row.
//
// Nothing reaches the document before OK: the document class, the native
// extension ids (and their unpacked folders) are written by the apply; the
// class look-up's switch of the source path is undone before it returns
// and leaves the document unmodified.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Dialogs/AS3DialogItems.h"
#include "Dialogs/DialogModel.h"
#include "Dialogs/ItemTreeNode.h"
#include "Utility/CStringZ.h"
#include "mivrel/String.h"

class CPubSwfProperties;
class CSketchDoc;
class LibraryPathInfo;

namespace tarvel::model {

// One folder of the source path.
class SourcePathItem : public controls::ItemTreeNode {
public:
    explicit SourcePathItem(CString label = CString()) : mLabel(std::move(label)) {}
    std::u16string GetLabel(unsigned) const override { return mLabel.Str(); }
    CString mLabel;
};

// One row of the library path tree: an entry's top row (no parent) or one
// of the rows that describe it.
class LibPathItem : public controls::ItemTreeNode {
public:
    std::u16string GetLabel(unsigned) const override { return mLabel.Str(); }
    CString mLabel;
    LibPathItem* mParent = nullptr;            // not owned
    LibraryPathInfo* mLibPathInfo = nullptr;   // not owned: the model's entry list holds it
    AS3DialogItemType mType = kAS3ItemFolder;
};

// One configuration constant: its namespace and name ("CONFIG::name") and
// its value as typed (not encoded).
class ConfigConstItem : public controls::ItemTreeNode {
public:
    ConfigConstItem(CString name = CString(), CString value = CString())
        : mName(std::move(name)), mValue(std::move(value))
    {
    }
    std::u16string GetLabel(unsigned column) const override { return column == 1 ? mValue.Str() : mName.Str(); }
    CString mName;
    CString mValue;
};

class PackagesSettingsAS3IlskModel : public DialogModel {
public:
    PackagesSettingsAS3IlskModel(CPubSwfProperties* properties, CSketchDoc* document);
    ~PackagesSettingsAS3IlskModel() override;

    // The dialog's OK: checks the class name (false, with
    // m_classNameRejected, when it fails), warns once per class name when
    // no source file defines it (the answer does not stop the apply), then
    // writes every setting into the properties, the class name into the
    // document's profile, and the native extension ids into the document.
    bool ValidateAndApply() override;

    // ----- Document class.
    // False without a document, when a library symbol uses the name as its
    // linkage class, or when it is no identifier (dotted names pass); each
    // failure shows its message. An empty name is valid.
    bool ValidateClassIdentifier();
    // Looks the class up and tells what was found: with `showAlways` (the
    // check button) one alert unless a source file defines it; else (the
    // apply) one warning per class name, false when the user cancels it.
    bool FindClassDefinition(CString& className, CString& location, bool& inSWC, bool showAlways);
    // True when a source file on the edited source path defines the class.
    bool FindClassDef(CString& className, CString& location, bool& inSWC, bool& compiledClip);

    // ----- Source path.
    void AddSourcePathEntries();
    bool AddSourcePathItem(const CString& path);
    bool ModifySourcePathItem(const CString& path);
    bool DeleteSourcePathItem();
    void UpdateSelectedItem(controls::ItemTreeNode* node);
    bool MoveUpSelection();
    bool MoveDownSelection();
    void GetSourcePathData(CString& out) const;

    // ----- Library path.
    void AddLibPathEntries();
    // The rows of one entry: appended (index < 0, insert) or replacing the
    // run at `index` (insert false); the index of the top row, -1 for a path
    // that is neither a folder nor an ".swc" or ".xve" file.
    int AddEntry(LibraryPathInfo* entry, int index, bool insert, int position);
    // A new entry for a path at the end of the list.
    int AddEntry(CString path);
    static CString FormatLabel(const LibraryPathInfo* entry);
    static bool FormatFeatureName(const LibraryPathInfo* entry, CStringZ& text);
    static bool FormatLinkType(const LibraryPathInfo* entry, CStringZ& text);
    static bool FormatRSLAndPolicyURL(const LibraryPathInfo* entry, int n, CStringZ& rslText, CStringZ& policyText);
    bool FormatXVEMetaInfo(LibraryPathInfo* entry, CStringZ& idText, CStringZ& targetText);
    void UpdateSelLibPathItem(controls::ItemTreeNode* node);
    bool SetEntry(int index, CString path);
    void DeleteEntry(int index);
    void MoveUpEntry();
    void MoveDownEntry();
    bool DumpItemAndChildren(LibPathItem* row, std::vector<LibPathItem*>& out);

    // ----- Configuration constants.
    // Rows from m_configConstStr (the list emptied first); reading stops at
    // the first malformed constant, and the text from there on is kept in
    // m_configConstRest and written after the rows.
    void AddConfigConstEntries();
    // One constant from `start`: the position of the next, or -1.
    static int DecodeNameValuePair(const CString& text, CString& name, CString& value, int start);
    bool AddConfigConstItem(const CString& name, const CString& value);
    bool DeleteConfigConstItem();
    bool ModifyConfigConstName(CString name);
    bool ModifyConfigConstValue(CString value);
    void UpdateSelConfigItem(controls::ItemTreeNode* node);
    void GetConfigConstData(CString& out) const;
    static void EncodeNameValuePair(CString& out, const CString& name, const CString& value);
    void SaveConfigConstData();

    // The members, in the settings' order.
    CString m_documentClass;
    CString m_lastWarnedClass;
    int32_t m_exportFrame = 1;
    bool m_strictMode = false;
    bool m_warningsMode = false;
    bool m_autoDeclare = false;
    int32_t m_dialect = 0;
    float m_sourcePathColumnWidth = 350.0f;
    float m_libPathColumnWidth = 330.0f;
    bool m_classNameRejected = false;
    std::vector<SourcePathItem*> m_sourcePathList;
    SourcePathItem* m_selSourcePathItem = nullptr;
    CString m_sourcePathStr;
    std::vector<LibPathItem*> m_libPathList;
    LibPathItem* m_selLibPathItem = nullptr;
    LibraryPathInfo* m_libPathInfo = nullptr;
    int32_t m_defaultLibraryLinkage = 0;
    int32_t m_rslPreloaderMethod = 0;
    CString m_rslPreloaderSWF;
    std::vector<bool> m_libPathOpenRows;
    std::vector<ConfigConstItem*> m_configConstList;
    ConfigConstItem* m_selConfigConstItem = nullptr;
    CString m_configConstStr;
    // What followed the first malformed constant of m_configConstStr.
    CString m_configConstRest;
    CPubSwfProperties* m_swfProperties = nullptr;
    bool m_ownsLibPathInfo = true;
    uint8_t m_activeTab = 0;
    // Native extension packages taken off the list while the dialog is
    // open; the apply removes their ids from the document.
    std::vector<CString> m_removedExtensionPaths;

private:
    void NoteExtensionRemoved(const LibraryPathInfo* entry);
    void ApplyExtensionIDs();
};

// While it lives, the document's current profile has `sourcePath` as its
// source path ("Vector"/"AS3 Package Paths"); the old one comes back when it
// goes. Neither change marks the document modified. Without a document it
// does nothing.
class StSwitchDocSourceClasspath {
public:
    StSwitchDocSourceClasspath(CSketchDoc* document, const CString& sourcePath);
    virtual ~StSwitchDocSourceClasspath();
    StSwitchDocSourceClasspath(const StSwitchDocSourceClasspath&) = delete;
    StSwitchDocSourceClasspath& operator=(const StSwitchDocSourceClasspath&) = delete;

private:
    CString m_savedPath;
    CSketchDoc* m_document;
};

} // namespace tarvel::model
