// Stand-in for the undo subsystem's transaction descriptor: what an edit is
// called in the history and whether it changes the document. The undo
// subsystem replaces this header's content; callers keep including it.
#pragma once

#include <cstdint>

// Edit types the page transactions use by number.
namespace edittype {
constexpr int kNone = 0;
constexpr int kUndefined = 1;
constexpr int kUndo = 2;
constexpr int kRedo = 3;
constexpr int kSelectionChange = 12;
constexpr int kModifyLibrary = 249;
constexpr int kModifyDocument = 275;
}  // namespace edittype

class TransactionDescriptor
{
public:
    // The descriptor's flag that says the edit modifies the document.
    static constexpr uint32_t kModifiesDocument = 0x10000000;

    TransactionDescriptor() = default;
    // An edit of a type; every edit type but none, undo, redo and a
    // selection change modifies the document.
    explicit TransactionDescriptor(int editType) { SetType(editType); }

    int GetEditType() const { return m_editType; }
    uint32_t GetFlags() const { return m_flags; }
    bool ModifiesDocument() const { return (m_flags & kModifiesDocument) != 0; }
    void SetType(int editType)
    {
        m_editType = editType;
        const bool quiet = editType == edittype::kNone || editType == edittype::kUndo ||
                           editType == edittype::kRedo || editType == edittype::kSelectionChange;
        m_flags = quiet ? 0 : kModifiesDocument;
    }

    // A selection change leaves no trace of its own in the document.
    bool IsPhantomEdit() const { return m_editType == edittype::kSelectionChange; }
    // Repeated edits of one type merge until the descriptor is sealed.
    bool IsSameType(const TransactionDescriptor& other) const
    {
        return !m_sealed && m_editType == other.m_editType;
    }
    bool IsMergeable(const TransactionDescriptor& other) const { return false; }
    bool MergeException(const TransactionDescriptor& other) const { return false; }
    void Merge(const TransactionDescriptor& other) { m_flags |= other.m_flags; }
    void Seal() { m_sealed = true; }
    bool IsSealed() const { return m_sealed; }
    void SetHasBeenUndone() { m_undone = true; }
    bool HasBeenUndone() const { return m_undone; }

    bool operator==(const TransactionDescriptor& other) const
    {
        return m_editType == other.m_editType && m_flags == other.m_flags;
    }

private:
    int m_editType = edittype::kNone;
    uint32_t m_flags = 0;
    bool m_sealed = false;
    bool m_undone = false;
};
