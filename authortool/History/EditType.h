// Edit types: every kind of edit the history records, and the table that
// gives each its name key, replay script template, merge rule, History icon
// and flags. Lookups scan the table up to its end row (edit type -1).
#pragma once

#include <cstdint>

using EDIT_TYPE = int32_t;

enum : uint32_t {
    kEditFlagPhantom = 0x400,              // filed but not counted; undone with the next plain step
    kEditFlagPercentFirst = 0x2000,        // "%" after the first user argument
    kEditFlagPercentNext = 0x4000,         // "%" after the colour of a tint
    kEditFlagTwoDecimals = 0x20000,        // fractions written with 2 digits
    kEditFlagSixDecimals = 0x40000,        // fractions written with 6 digits
    kEditFlagNotRepeatable = 0x4000000,    // not offered for repeating the last edit
    kEditFlagModifiesDocument = 0x10000000,
    kEditFlagPngIcon = 0x20000000,         // the History list shows the row's icon
};

struct EditTypeInfo {
    EDIT_TYPE editType;          // -1 only in the end row
    const char* undoKey;         // "$$$/IDS_NAME=Default name"
    const char16_t* scriptFormat;
    uint32_t mergeKind;          // 0 to 16
    const char* iconName;
    uint32_t iconSize;           // 1, 2, 4 or 6
    uint32_t typeFlags;
    uint8_t needsUsageLog;       // bit 0
};

// 389 rows for the edit types 0 to 388, then the end row.
extern const EditTypeInfo gEditTypeInfo[];
inline constexpr int kEditTypeCount = 389;

// The row of an edit type, or null.
const EditTypeInfo* FindEditTypeInfo(EDIT_TYPE type);

// Edit types that code names by number.
namespace edittype {
constexpr EDIT_TYPE kNone = 0;
constexpr EDIT_TYPE kUndefined = 1;
constexpr EDIT_TYPE kUndo = 2;
constexpr EDIT_TYPE kRedo = 3;
constexpr EDIT_TYPE kRunCommand = 6;
constexpr EDIT_TYPE kRunCommandScript = 7;
constexpr EDIT_TYPE kSelectNone = 11;
constexpr EDIT_TYPE kSelectionChange = 12;
constexpr EDIT_TYPE kEditInPlace = 17;   // phantom
constexpr EDIT_TYPE kCut = 22;
constexpr EDIT_TYPE kCopy = 23;
constexpr EDIT_TYPE kEnterEditMode = 38;
constexpr EDIT_TYPE kExitEditMode = 39;
constexpr EDIT_TYPE kChangeSelection = 161;
constexpr EDIT_TYPE kModifyLibrary = 249;
// The library's edits run from Expand Library Folder(s) to Modify Library.
constexpr EDIT_TYPE kFirstLibraryEdit = 197;
constexpr EDIT_TYPE kModifyDocument = 275;
constexpr EDIT_TYPE kModifyKsaDocument = 277;
}  // namespace edittype
