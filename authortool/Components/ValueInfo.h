// ValueInfo: the typed value of one component parameter.
//
// A value has one of 21 types. Single types keep their text in element 0
// (numbers, booleans and colours normalised when set); Array, Object, List
// and Video Cue Points keep elements (names for Object and the cue points,
// a selected element for List); a Collection keeps its item definition
// (class, item class, identifying attribute, the item attributes) and a
// table of items, one text per attribute; a Video Skin keeps the skin's
// file name and the location of its live-preview file; a Video Preview
// keeps its elements and the preview image bytes of a binary record, shared
// by every copy of the value and written into a temporary file.
//
// Forms of a value: its text inside parameter XML (ToXMLString,
// FromXMLString), its binary record (Serialize). Indexes given to the
// element, item and attribute operations are the caller's to keep below the
// counts it read; one outside them reads as empty and changes nothing.
#pragma once

#include <cstdint>
#include <deque>
#include <string_view>
#include <string>
#include <vector>

#include "Components/FArray.h"
#include "Components/ItemTextTable.h"
#include "ObjectStore/KsaVersion.h"
#include "mivrel/String.h"

class CArchive;
class CQXAFunctionArg;

class ValueInfo
{
public:
    enum ValueType : int32_t {
        kValueTypeUnknown = 0,
        kValueTypeDefault = 1,
        kValueTypeArray = 2,
        kValueTypeObject = 3,
        kValueTypeList = 4,
        kValueTypeString = 5,
        kValueTypeNumber = 6,
        kValueTypeBoolean = 7,
        kValueTypeFontName = 8,
        kValueTypeColor = 9,
        kValueTypeWebServiceURL = 10,
        kValueTypeWebServiceOperation = 11,
        kValueTypeCollectionItem = 12,
        kValueTypeCollection = 13,
        kValueTypeCategory = 14,
        kValueTypeClass = 15,
        kValueTypeVideoCuePoints = 16,
        kValueTypeVideoSkin = 17,
        kValueTypeVideoContentPath = 18,
        kValueTypeVideoPreview = 19,
        kValueTypeLast = 20,
    };
    static constexpr int kValueTypeCount = 21;

    // One element, or one item attribute of a Collection (name, default
    // value, type, choices separated by commas).
    struct SubValue
    {
        SubValue() = default;
        SubValue(const CString& name_, const CString& value_, ValueType type_)
            : name(name_), value(value_), type(type_)
        {
        }
        SubValue(const CString& name_, const CString& value_, ValueType type_, const CString& enumeration_)
            : name(name_), value(value_), type(type_), enumeration(enumeration_)
        {
        }

        // The element as a player value of ExternalInterface XML, by its
        // kind (ValueInfoExternal.cpp).
        CString GetExternalInterfaceXML() const;

        CString name;
        CString value;
        ValueType type = kValueTypeDefault;
        CString enumeration;
    };
    using SubValueArray = components::FArray<SubValue>;
    using StringArray = components::FArray<CString>;
    // The items of a Collection: a text per item attribute, all in one
    // block.
    using ItemArray = components::ItemTextTable;

    // The preview image of a Video Preview value, shared by its copies; freed
    // with the temporary file written from it when the last one lets go.
    struct BinaryData
    {
        uint8_t* bytes = nullptr;
        uint32_t size = 0;
        int32_t refCount = 1;
        // The files the block's values wrote the bytes into, the last one
        // the value's path element.
        std::vector<CString> files;
    };

    ValueInfo() = default;
    // Copies share the binary block.
    ValueInfo(const ValueInfo& other);
    ValueInfo& operator=(const ValueInfo& other);
    // A move hands the block over; the source is left an empty Default.
    ValueInfo(ValueInfo&& other) noexcept;
    ValueInfo& operator=(ValueInfo&& other) noexcept;
    ~ValueInfo();

    // ----- Type and clearing
    // Clear, then the type.
    void SetType(ValueType type);
    // Releases the binary block, empties the elements and items, type
    // Default, index 0. The item attributes and collection fields stay.
    void Clear();
    // Array, Object, List, Collection, Video Cue Points, Video Skin, Video
    // Preview.
    bool IsMultipleValue() const;
    // Object only.
    bool HasNames() const;

    // ----- Single text
    // Empty for Array, Object, Collection and Video Cue Points; a List's
    // selected element (the localised empty text without a selection);
    // element 0 of any other type.
    CString GetValue() const;
    // By type: a List selects the first element equal to the text; Array,
    // Object, Collection and Video Cue Points keep what they hold; any other
    // type holds the text (a Number that is no number becomes "0", a Boolean
    // other than "true" or "false" becomes "false", a Color becomes
    // "#rrggbb" or "#000000").
    void SetValue(const CString& text);
    // The one-line text shown for the value: "[a,b]" for an Array, "{n: v}"
    // for an Object, "[{attribute:text,...}]" for a Collection, the cue
    // points as "[{name,hh:mm:ss.mmm,kind}]", a List's selected element, a
    // skin's name; the localised placeholders for a missing choice, cue
    // point list or skin. Nothing is escaped.
    CString ToString() const;
    // A Boolean whose text is "true" in any letter case.
    bool GetBoolean() const;
    // Boolean values only.
    void SetBoolean(signed char on);

    // ----- Elements
    int GetCount() const { return m_values.m_count; }
    CString GetValue(int index) const;
    CString GetName(int index) const;
    ValueType GetType(int index) const;
    // Object and Video Cue Points only.
    void AddValue(const CString& name, const CString& value, ValueType type);
    // Array and List only.
    void AddValue(const CString& value, ValueType type);
    // Object and Video Cue Points only; the index becomes `index`.
    void SetValue(int index, const CString& name, const CString& value, ValueType type);
    // Array and List only; an Array's index becomes `index`, a List's
    // selection stays.
    void SetValue(int index, const CString& value, ValueType type);
    // Array and List: keeps the elements whose names are empty or decimal
    // digits (their names emptied) and drops the others; the index is kept
    // within the new count.
    void CleanArrayItems();

    // ----- Collections
    // String, Number and Boolean attributes only.
    void AddCollectionItemAttribute(const CString& name, const CString& defaultValue, ValueType type,
                                    const CString& enumeration, bool atFront);
    int GetCollectionItemAttributeCount() const { return m_itemAttributes.m_count; }
    CString GetCollectionItemAttributeName(int attribute) const;
    ValueType GetCollectionItemAttributeType(int attribute) const;
    CString GetCollectionItemAttributeDefaultValue(int attribute) const;
    // The attribute's choices: its enumeration cut at commas, each trimmed,
    // empty ones skipped.
    StringArray GetCollectionItemAttributeEnumeration(int attribute) const;
    // An item holding every attribute's default value.
    void AddCollectionItem();
    int GetCollectionItemCount() const { return m_items.Count(); }
    CString GetCollectionItemValue(int item, int attribute) const;
    CString GetCollectionItemAttributeValue(int item, int attribute) const;
    void SetCollectionItemValue(int item, int attribute, const CString& text);

    // ----- Comparison and type names
    // Same type, index, element names and values, item and attribute counts
    // and item texts; element types, collection fields, attribute
    // definitions and binary blocks are not compared.
    bool IsEqual(const ValueInfo& other) const;
    // The tables' texts; a number outside the enumeration gives "???".
    static CString GetTypeName(ValueType type);
    static CString GetPlayer8XmlTypeName(ValueType type);
    // The type of an exact type name; "int" and "uint" give Number, any
    // other text Unknown.
    static ValueType GetValueType(const CString& name);

    // ----- Text inside parameter XML (ValueInfoXML.cpp)
    // The "defaultValue" text (a List's also opens its "enumeration").
    CString ToXMLString(bool encode) const;
    // ToXMLString's text in UTF-8, appended (a Collection's written
    // straight into it).
    void AppendXMLString(std::string& utf8, bool encode) const;
    // Appends defaultValue="..." type="..."; returns true.
    bool ExportXML(CString& xml, bool encode);
    // Fills the value from text of the type; `index` becomes its index.
    void FromXMLString(const CString& text, ValueType type, int index, bool decodeComma);
    // As FromXMLString of a Collection, from the bytes of the XML attribute
    // value that holds the text, as written and checked by
    // components::PlainXmlReader (in one pass, for long texts).
    void FromXMLCollection(std::string_view raw, int index, bool decodeComma);

    // ----- ExternalInterface XML (ValueInfoExternal.cpp): what live-preview
    // and custom panel movies are sent, and the values they send back.
    // Texts inside are escaped.
    // The value as one player value; empty when it has nothing to send.
    CString GetExternalInterfaceXML() const;
    // Takes a value a movie returned (null: nothing), by this value's type;
    // a returned node of the wrong kind changes nothing. Texts go through
    // SetValue's normalisation.
    void SetViaExternalInterface(const CQXAFunctionArg* arg);
    // Supplies a Collection's item attributes from its item class when it
    // has none (installed by the component manager; null: none supplied).
    static bool (*s_fetchCollectionDefinition)(ValueInfo& value);

    // ----- Binary record (ValueInfoRecord.cpp)
    // Schema u8, type u16, (Video Skin from schema 8: marker u16), element
    // count i32, index i32, (from 1: has names i32), the elements (name when
    // named, value, from 6 the type u16); Collections from 4: class, item
    // class, (from 5: identifier), attribute count and attributes (name,
    // type u16, default, choices), item count and texts; from 8 the binary
    // size u32 and bytes. A schema above 8 or a count beyond the data raises
    // the archive exception of cause 3. Storing for document version 5 (which
    // keeps no texts in this record) raises it too, without writing a text.
    void Serialize(CArchive& ar);
    static void SerializeCString(CArchive& ar, int schema, CString& text);
    // Writes the binary block into the file and makes it the value's path
    // element (element 2, or a new last element); false, with no file left at
    // the path, without bytes or when writing fails.
    bool WriteBinaryDataToFile(const CString& path);
    bool HasBinaryData() const { return m_binaryData != nullptr; }

    // ----- Video skins (VideoSkinPath.cpp)
    // The file URI of the skin's live-preview file in the "VUDUvavaror Skins"
    // folder of the user configuration, else of the application
    // configuration; empty when neither holds it, or for a name that is
    // empty, "." or "..", or holds a separator.
    static CString FindVideoSkinLivePreviewPath(const CString& skinName, int unused = 0);
    // Element 1 takes the path (appended when there is none).
    void SetVideoSkinLivePreviewPath(const CString& path);

    static const char16_t* const s_typeNames[kValueTypeCount];
    static const char16_t* const s_Player8XmlTypeNames[kValueTypeCount];
    static const KsaSchemaTable verArray;
    static constexpr uint8_t m_UnicodeKSAVersion = 3;

    ValueType m_valueType = kValueTypeDefault;
    int32_t m_listIndex = 0;
    SubValueArray m_values;
    CString m_collectionClass;
    CString m_collectionItem;
    CString m_identifier;
    SubValueArray m_itemAttributes;
    ItemArray m_items;
    BinaryData* m_binaryData = nullptr;

private:
    // Lets go of the binary block; the last holder frees it and deletes its
    // temporary file.
    void ReleaseBinaryData();
    bool ValidElement(int index) const { return index >= 0 && index < m_values.m_count; }
    bool ValidAttribute(int attribute) const { return attribute >= 0 && attribute < m_itemAttributes.m_count; }
    bool ValidItemText(int item, int attribute) const;
};

// The comma inside an element as text with encoding writes it ("&amp;#2C",
// which the XML parser hands back as "&#2C"), and as the readers with comma
// decoding turn back into a comma ("&#2C").
extern const char16_t writeCommaToXML[];
// The string player value of a video content path, resolved for the player
// beside the movie being previewed.
CString GetVideoContentFullPathForExternalInterfaceXML(const CString& path);
extern const char16_t readCommaFromXML[];

// Escapes a text for parameter XML in place: the reserved characters as
// entity references, a carriage return before a line feed and the control
// characters XML cannot carry dropped, and with `commas` every comma as
// writeCommaToXML.
void encode_XML_helper(CString& text, bool commas);
// Takes the first text off the queue; empty when the queue is.
CString popFirstQueueString(std::deque<CString>& queue);
