// Persistent data: named, typed values that scripts and extensions attach
// to a stage object, the document or a library item, saved with the
// document in both formats.
//
// Binary record: version (i32, 1), count (i32), then per item its type code
// (u8: 0 integer, 1 integer array, 3 double, 4 double array, 5 string,
// 7 byte array), its name (string) and its value (i32; u32 count and
// values; f64; u32 count and values; string; u32 count and bytes). There is
// no per-item length: a type code that is not one of these cannot be
// skipped and ends the read with the archive exception of cause 3.
//
// Folder form: property 29 with one value per item: name, folder type (1
// integer, 3 integer array, 2 double, 4 double array, 0 string, 5 byte
// array) and the value as text ("%i"; doubles "%f" when that reads back
// exactly, else the shortest text that does; arrays joined by ","; bytes as
// two upper-case hexadecimal digits each).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "History/Undo.h"
#include "mivrel/String.h"

class CArchive;
class CLibraryItem;
class CPicObj;
class CSketchDoc;

namespace wadr {
class IXKSHandler;
}

class CPersistentDataItem
{
public:
    enum TypeCode : int32_t {
        kInteger = 0,
        kIntegerArray = 1,
        kDouble = 3,
        kDoubleArray = 4,
        kString = 5,
        kByteArray = 7,
    };

    CPersistentDataItem(int32_t type, const CString& name) : m_type(type), m_name(name) {}
    virtual ~CPersistentDataItem() = default;
    CPersistentDataItem(const CPersistentDataItem&) = delete;
    CPersistentDataItem& operator=(const CPersistentDataItem&) = delete;

    int32_t GetType() const { return m_type; }
    const CString& GetName() const { return m_name; }
    // A new item of the same kind, name and value.
    virtual CPersistentDataItem* Copy() const = 0;
    // Name and value (the type code is the set's).
    virtual void Serialize(CArchive& ar);
    // The folder form's type and value text.
    virtual int XKSType() const = 0;
    virtual std::string XKSValue() const = 0;
    virtual bool Equals(const CPersistentDataItem& other) const;

    // An empty item of a binary type code; null for an unknown one.
    static CPersistentDataItem* Create(int32_t type);
    // An item of a folder type with its value text; null for an unknown
    // type.
    static CPersistentDataItem* CreateFromXKS(const CString& name, int xksType, const char* value);
    // "%f" when it reads back exactly, else the shortest exact text.
    static std::string DoubleText(double value);

protected:
    virtual void SerializeValue(CArchive& ar) = 0;

private:
    int32_t m_type;
    CString m_name;
};

class CIntegerPersistentData : public CPersistentDataItem
{
public:
    explicit CIntegerPersistentData(const CString& name = CString(), int32_t value = 0)
        : CPersistentDataItem(kInteger, name), m_value(value)
    {
    }
    int32_t GetValue() const { return m_value; }
    CPersistentDataItem* Copy() const override { return new CIntegerPersistentData(GetName(), m_value); }
    int XKSType() const override { return 1; }
    std::string XKSValue() const override;

protected:
    void SerializeValue(CArchive& ar) override;

private:
    int32_t m_value;
};

class CDoublePersistentData : public CPersistentDataItem
{
public:
    explicit CDoublePersistentData(const CString& name = CString(), double value = 0)
        : CPersistentDataItem(kDouble, name), m_value(value)
    {
    }
    double GetValue() const { return m_value; }
    CPersistentDataItem* Copy() const override { return new CDoublePersistentData(GetName(), m_value); }
    int XKSType() const override { return 2; }
    std::string XKSValue() const override { return DoubleText(m_value); }

protected:
    void SerializeValue(CArchive& ar) override;

private:
    double m_value;
};

class CStringPersistentData : public CPersistentDataItem
{
public:
    explicit CStringPersistentData(const CString& name = CString(), const CString& value = CString())
        : CPersistentDataItem(kString, name), m_value(value)
    {
    }
    const CString& GetValue() const { return m_value; }
    CPersistentDataItem* Copy() const override { return new CStringPersistentData(GetName(), m_value); }
    int XKSType() const override { return 0; }
    std::string XKSValue() const override { return m_value.ToUtf8(); }

protected:
    void SerializeValue(CArchive& ar) override;

private:
    CString m_value;
};

// The array kinds: the item owns its values; AddData hands them over once.
template <class T, int32_t Code, int XksType>
class CArrayPersistentData : public CPersistentDataItem
{
public:
    explicit CArrayPersistentData(const CString& name = CString()) : CPersistentDataItem(Code, name) {}
    void AddData(std::vector<T> values) { m_values = std::move(values); }
    const std::vector<T>& GetData() const { return m_values; }
    size_t GetCount() const { return m_values.size(); }
    CPersistentDataItem* Copy() const override
    {
        auto* copy = new CArrayPersistentData(GetName());
        copy->m_values = m_values;
        return copy;
    }
    int XKSType() const override { return XksType; }
    std::string XKSValue() const override;

protected:
    void SerializeValue(CArchive& ar) override;

private:
    std::vector<T> m_values;
};

using CIntegerArrayPersistentData = CArrayPersistentData<int32_t, CPersistentDataItem::kIntegerArray, 3>;
using CDoubleArrayPersistentData = CArrayPersistentData<double, CPersistentDataItem::kDoubleArray, 4>;
using CByteArrayPersistentData = CArrayPersistentData<uint8_t, CPersistentDataItem::kByteArray, 5>;

class CPersistentData
{
public:
    CPersistentData() = default;
    CPersistentData(const CPersistentData&) = delete;
    CPersistentData& operator=(const CPersistentData&) = delete;

    void Clear() { m_items.clear(); }
    bool IsEmpty() const { return m_items.empty(); }
    int GetCount() const { return static_cast<int>(m_items.size()); }
    // Takes the item; one of the same name is deleted.
    void AddDataItem(CPersistentDataItem* item);
    // Without deleteItem the caller owns the item taken out.
    CPersistentDataItem* RemoveDataItem(const CString& name, bool deleteItem);
    CPersistentDataItem* GetDataItem(const CString& name) const;
    // The items in the set's order.
    std::vector<const CPersistentDataItem*> Items() const;

    void Serialize(CArchive& ar);
    // Nothing for an empty set; false after a fatal writer error.
    bool WriteXKS(wadr::IXKSHandler* handler) const;

private:
    std::map<std::u16string, std::unique_ptr<CPersistentDataItem>> m_items;
};

// The undo items of the three owners: adding an item (with the item it
// replaced, if any) and removing one.
template <class Owner>
class CAddDataUndoItemT : public CUndoItem
{
public:
    CAddDataUndoItemT(Owner* owner, const CString& name, CPersistentDataItem* previous)
        : m_owner(owner), m_name(name), m_previous(previous)
    {
    }
    ~CAddDataUndoItemT() override { delete m_previous; }
    void Apply() override;

private:
    Owner* m_owner;
    CString m_name;
    CPersistentDataItem* m_previous;
};

template <class Owner>
class CRemoveDataUndoItemT : public CUndoItem
{
public:
    CRemoveDataUndoItemT(Owner* owner, CPersistentDataItem* removed) : m_owner(owner), m_removed(removed) {}
    ~CRemoveDataUndoItemT() override { delete m_removed; }
    void Apply() override;

private:
    Owner* m_owner;
    CPersistentDataItem* m_removed;
};

using CAddDataUndoItem = CAddDataUndoItemT<CPicObj>;
using CRemoveDataUndoItem = CRemoveDataUndoItemT<CPicObj>;
using CAddDocDataUndoItem = CAddDataUndoItemT<CSketchDoc>;
using CRemoveDocDataUndoItem = CRemoveDataUndoItemT<CSketchDoc>;
using CAddLibDataUndoItem = CAddDataUndoItemT<CLibraryItem>;
using CRemoveLibDataUndoItem = CRemoveDataUndoItemT<CLibraryItem>;

// The owners' add and remove operations with undo, shared by the three
// kinds of owner: `set` is the owner's set (made on the first add, owned by
// the owner). Adding first removes an item of the same name (recording
// that), then records the addition.
template <class Owner>
void AddPersistentDataWithUndo(Owner* owner, CPersistentData*& set, CPersistentDataItem* item);
template <class Owner>
void RemovePersistentDataWithUndo(Owner* owner, CPersistentData* set, const CString& name);
