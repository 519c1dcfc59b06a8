// TransactionDescriptor: what one undo step is. Its edit type selects a row
// of the edit-type table, which gives the step's names, the template of the
// script that replays it, its merge rule, icon and flags; the arguments the
// editing code supplies fill the template and make the user-readable text.
#pragma once

#include "History/EditType.h"
#include "mivrel/String.h"
#include "playerengine/Geometry.h"

#include <cstddef>
#include <cstdint>

class CFile;
class CDocumentPage;

using RedrawState = int32_t;

// A point with depth, in twips.
struct DescriptorPoint3 {
    int32_t x;
    int32_t y;
    int32_t z;
};

// One argument of SetArguments; the placeholder it fills decides how it is
// read (a number given for a string placeholder is written as its decimal).
class DescriptorArg
{
public:
    enum Kind { kInteger, kDouble, kText, kPoint, kPoint3, kRect };

    DescriptorArg(bool v) : m_kind(kInteger), m_int(v ? 1 : 0) {}
    DescriptorArg(int v) : m_kind(kInteger), m_int(v) {}
    DescriptorArg(long v) : m_kind(kInteger), m_int(v) {}
    DescriptorArg(long long v) : m_kind(kInteger), m_int(v) {}
    DescriptorArg(unsigned v) : m_kind(kInteger), m_int(v) {}
    DescriptorArg(unsigned long v) : m_kind(kInteger), m_int(static_cast<long long>(v)) {}
    DescriptorArg(double v) : m_kind(kDouble), m_double(v) {}
    DescriptorArg(const CString& v) : m_kind(kText), m_text(v) {}
    DescriptorArg(const char16_t* v) : m_kind(kText), m_text(v ? v : u"") {}
    DescriptorArg(const char* utf8) : m_kind(kText), m_text(utf8 ? utf8 : "") {}
    DescriptorArg(const SPOINT& v) : m_kind(kPoint), m_point(v) {}
    DescriptorArg(const DescriptorPoint3& v) : m_kind(kPoint3), m_point3(v) {}
    DescriptorArg(const SRECT& v) : m_kind(kRect), m_rect(v) {}
    // A colour goes in as it stands in memory, 0xAARRGGBB, which is how a
    // colour placeholder reads its number (never the stored order, red in
    // the low byte).
    DescriptorArg(const SRGB& v) : m_kind(kInteger), m_int(v.all) {}

    Kind GetKind() const { return m_kind; }
    long long AsInteger() const;
    double AsDouble() const;
    CString AsText() const;
    SPOINT AsPoint() const;
    DescriptorPoint3 AsPoint3() const;
    SRECT AsRect() const;

private:
    Kind m_kind;
    long long m_int = 0;
    double m_double = 0;
    CString m_text;
    SPOINT m_point = {0, 0};
    DescriptorPoint3 m_point3 = {0, 0, 0};
    SRECT m_rect = {0, 0, 0, 0};
};

// One target of GetArguments; a null pointer takes no value.
class DescriptorOut
{
public:
    enum Kind { kNone, kBool, kInteger, kDouble, kText, kPoint };

    DescriptorOut(std::nullptr_t) {}
    DescriptorOut(signed char* p) : m_kind(p ? kBool : kNone), m_bool(p) {}
    DescriptorOut(int32_t* p) : m_kind(p ? kInteger : kNone), m_int(p) {}
    DescriptorOut(double* p) : m_kind(p ? kDouble : kNone), m_double(p) {}
    DescriptorOut(CString* p) : m_kind(p ? kText : kNone), m_text(p) {}
    DescriptorOut(SPOINT* p) : m_kind(p ? kPoint : kNone), m_point(p) {}

    Kind m_kind = kNone;
    signed char* m_bool = nullptr;
    int32_t* m_int = nullptr;
    double* m_double = nullptr;
    CString* m_text = nullptr;
    SPOINT* m_point = nullptr;
};

// What the text-style descriptors read of a text style (the text objects
// fill it from their style).
struct TextStyleValues {
    uint16_t size = 0;               // twips
    CString fontName;
    uint32_t color = 0xFF000000;     // 0xAARRGGBB
    bool bold = false;
    bool italic = false;
    int16_t letterSpacing = 0;
    bool autoKern = false;
    int characterPosition = 0;       // 0 normal, 1 superscript, 2 subscript
    CString url;
    CString target;
    int alignment = 0;               // 0 left, 1 right, 2 center, 3 justify
    int rotation = 0;
    int orientationMode = 0;
    bool orientationDirection = false;
    int16_t indent = 0;
    int16_t leftMargin = 0;
    int16_t rightMargin = 0;
    int16_t lineSpacing = 0;
    bool aliasText = false;
};

// What the library-item descriptors read of an item's linkage.
struct LinkageValues {
    bool exported = false;
    bool imported = false;
    uint32_t exportType = 0;         // 0x1 script, 0x2 runtime sharing, 0x4 first frame
    CString className;
    CString url;
};

// A symbol's page as the symbol descriptors read it.
struct SymbolPageValues {
    int symbolType = 0;              // 0 graphic, 1 button, 2 movie clip, 5 ikcontainer
    int regPoint = -1;
    bool scale9 = false;
    LinkageValues linkage;
    CString sourceFilePath;          // empty: no source
    CString sourceLibraryName;
    bool sourceAutoUpdate = false;
    // The file path of the page's document; empty without a document.
    CString documentPath;
};

// A sound item's settings as the sound settings model computes them.
struct SoundSettingsValues {
    int compression = 0;             // index into the compression names
    int adpcmBits = 0;
    bool stereoToMono = false;
    int sampleRate = 0;
    int mp3BitRate = 0;
    int mp3Quality = 0;
    int documentMp3 = 0;
};

class TransactionDescriptor
{
public:
    static constexpr uint32_t kModifiesDocument = kEditFlagModifiesDocument;

    TransactionDescriptor();
    explicit TransactionDescriptor(EDIT_TYPE type);
    TransactionDescriptor(const TransactionDescriptor&) = default;
    TransactionDescriptor& operator=(const TransactionDescriptor&) = default;
    ~TransactionDescriptor() = default;

    void SetType(EDIT_TYPE type);
    EDIT_TYPE GetEditType() const { return m_editType; }

    // Fills the template with up to `count` arguments.
    template <class... Args>
    TransactionDescriptor& SetArguments(int count, const Args&... args)
    {
        const DescriptorArg list[] = {DescriptorArg(args)..., DescriptorArg(0)};
        return SetArgumentList(count, list, sizeof...(Args));
    }
    TransactionDescriptor& SetArgumentList(int count, const DescriptorArg* args, size_t supplied);

    // Reads up to `count` arguments back from the script; returns how many
    // placeholders it visited.
    template <class... Outs>
    int GetArguments(int count, Outs... outs) const
    {
        const DescriptorOut list[] = {DescriptorOut(outs)..., DescriptorOut(nullptr)};
        return GetArgumentList(count, list, sizeof...(Outs));
    }
    int GetArgumentList(int count, const DescriptorOut* outs, size_t supplied) const;

    void SetJavascript(const CString& script) { m_javascript = script; }
    // A name of the step's own in place of its type's (a script's step).
    void SetUndoString(const CString& name)
    {
        m_undoString = name;
        m_nonLocUndoString = name;
    }
    CString GetStringForSCOORD(int32_t twips) const;

    const CString& GetUndoString() const { return m_undoString; }
    const CString& GetNonLocUndoString() const { return m_nonLocUndoString; }
    const CString& GetJavascript() const { return m_javascript; }
    const CString& GetUserArgs() const { return m_userArgs; }
    const CString& GetScriptArgs() const { return m_scriptArgs; }
    void GetUserString(CString& out) const;

    uint32_t GetFlags() const;
    bool IsPhantomEdit() const;
    bool IsRepeatable() const;
    bool IsPngIcon() const;
    const char* GetIconName() const;
    uint32_t GetIconSize() const;
    bool GetNeedsPemblyLogging() const;
    bool ModifiesDocument() const { return (GetFlags() & kEditFlagModifiesDocument) != 0; }

    void Seal() { m_sealed = true; }
    bool IsSealed() const { return m_sealed; }
    void SetHasBeenUndone(bool undone = true) { m_hasBeenUndone = undone; }
    bool HasBeenUndone() const { return m_hasBeenUndone; }
    void SetRedrawState(RedrawState state) { m_redrawState = state; }
    RedrawState GetRedrawState() const { return m_redrawState; }

    // True when the step has a script that may be replayed: it is not empty
    // and did not come from outside this session (see ReadClipFile).
    bool CanExecute(CDocumentPage* page = nullptr) const;
    // A step read from the clipboard that this session did not write (with
    // a script or without one) counts as coming from outside; its script,
    // or one pasted beside it, runs only after the user agreed, which
    // AcceptOutsideScript records.
    bool IsScriptFromOutside() const { return m_scriptFromOutside; }
    void AcceptOutsideScript() { m_scriptFromOutside = false; }

    bool IsSameType(const TransactionDescriptor& other) const { return m_editType == other.m_editType; }
    bool IsMergeable(const TransactionDescriptor& other) const { return m_editType == other.m_editType; }
    // Called on the newer step with the older one: true when they must stay
    // apart although their types are equal.
    bool MergeException(const TransactionDescriptor& older) const;
    // Called on the older step: folds the newer one into it.
    void Merge(const TransactionDescriptor* newer);
    void Merge(const TransactionDescriptor& newer) { Merge(&newer); }

    // The clip record: name, user arguments, script, seal and edit type.
    void WriteClipFile(CFile& file) const;
    // Reads one record; a record that ends early or states more than the
    // file holds raises CArchiveException(endOfFile) and leaves the
    // descriptor as it was.
    void ReadClipFile(CFile& file);

    static TransactionDescriptor GetRunCommandDescriptor(const CString& path);
    static CString ConvertStrokeTypeToString(int strokeType);
    static int ConvertStringToStrokeType(const CString& name);

    // Text style changes (mask bits as the text style's Apply takes them).
    static TransactionDescriptor* GetApplyStyleDescriptor(const TextStyleValues& style, int32_t mask);
    static void UpdateApplyStyleDescriptor(const TextStyleValues& style, int32_t mask,
                                           TransactionDescriptor& descriptor);

    // Library item properties.
    static void UpdateBitmapPropertiesDescriptor(bool smoothing, int compressionChoice, int quality,
                                                 TransactionDescriptor& descriptor);
    static void UpdateSoundPropertiesDescriptor(const SoundSettingsValues& sound,
                                                TransactionDescriptor& descriptor);
    static void UpdateLinkagePropertiesDescriptor(const LinkageValues& linkage,
                                                  TransactionDescriptor& descriptor);
    static void UpdateSymbolPropertiesDescriptor(const SymbolPageValues* page,
                                                 TransactionDescriptor& descriptor);
    static void UpdateCreateSymbolDescriptor(const SymbolPageValues& page, TransactionDescriptor& descriptor);
    static void UpdateConvertToSymbolDescriptor(const SymbolPageValues& page,
                                                TransactionDescriptor& descriptor);
    static bool StringToSymbolType(const CString& name, int* type);
    static bool StringToSymbolRegPoint(const CString& name, int* regPoint);

    // Script parsing over `text` from `pos`, which moves past what was read.
    static bool GetIntFromJS(const CString& text, int& pos, int32_t* value);
    static bool GetDoubleFromJS(const CString& text, int& pos, double* value);
    static bool GetBoolFromJS(const CString& text, int& pos, signed char* value);
    static bool GetSPOINTFromJS(const CString& text, int& pos, SPOINT* value);

    // The script literal of a string: between apostrophes, with every unit
    // a script string cannot hold raw escaped.
    static CString QuoteScriptString(const CString& text);
    // The escapes of QuoteScriptString, without the apostrophes.
    static CString EscapeQuotes(const CString& text);

    friend bool operator==(const TransactionDescriptor& a, const TransactionDescriptor& b);

private:
    const EditTypeInfo* Row() const;
    CString NumberText(double value) const;

    mutable const EditTypeInfo* m_row = nullptr;
    CString m_undoString;
    CString m_nonLocUndoString;
    CString m_userArgs;
    CString m_scriptArgs;
    CString m_javascript;
    bool m_sealed = false;
    bool m_hasBeenUndone = false;
    RedrawState m_redrawState = 2;
    EDIT_TYPE m_editType = 0;
    bool m_scriptFromOutside = false;
};

bool operator==(const TransactionDescriptor& a, const TransactionDescriptor& b);
inline bool operator!=(const TransactionDescriptor& a, const TransactionDescriptor& b) { return !(a == b); }
