// The Document's settings without a property of their own: the mobile
// settings text, the target player version, the retired metadata pair, and
// colour sets from encoded colour themes for the swatches.
#include <string>

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocSwatches.h"
#include "SketchView/SketchView.h"
#include "ColorManagement/ColorList.h"
#include "ColorManagement/manager/ColorManager.h"
#include "History/EditType.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "JavaScript/Interp/JSObjDocument.h"
#include "JavaScript/Interp/JSObjDocument_p.h"
#include "JavaScript/Utility/JSArgs.h"
#include "JavaScript/Utility/JSScriptUtilities.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "ObjectStore/DocumentPage.h"
#include "Utility/XmlReader.h"
#include "mivrel/Exceptions.h"

namespace JSObjDocument {

namespace {

using JSUtility::ReadArgs;

// "Modify KSA Document".
constexpr EDIT_TYPE kEditModifyDocument = 274;

CSketchDoc* SettingsDocumentOf(ScriptCall& call)
{
    return JSUtility::JSObjectToSketchDoc(call.cx, call.obj);
}

// The parsed form of a settings text, or false: texts beyond the cap are
// not parsed at all (the reader refuses external entities and the network).
bool ParseSettingsXml(const CString& text, CXmlReader& reader)
{
    return text.GetLength() <= static_cast<int>(kMaxSettingsXmlUnits) && reader.Initialize(false, nullptr) &&
           reader.LoadXmlBuffer(text.GetString());
}

bool SetString(ScriptCall& call, const CString& text)
{
    JSString* str = JSUtility::NewString(call.cx, text);
    if (!str)
        return false;
    call.args.rval().setString(str);
    return true;
}

// A document change as one "Modify KSA Document" step with the document's
// own undo item. `change` answers whether it was made; a refused change is
// rolled back and leaves the modified flag as it was. Class-library
// exceptions abort the step and are consumed.
template <class Change>
bool DocumentSettingStep(CSketchDoc* doc, Change change)
{
    const bool wasModified = doc->IsModified();
    // Inside an edit already open (a script run as one command) a refusal
    // must not abort: an abort there cancels the whole open edit, with
    // every change the script made before.
    const bool joinsOpenEdit = CUndoTransaction::theUndo != nullptr;
    bool made = false;
    TransactionBlock block(doc->GetUndoContext());
    block.BeginTransaction(CDocumentPage::kTransEdit, TransactionDescriptor(kEditModifyDocument));
    try {
        doc->SaveUndo();
        doc->SetModifiedFlag(true, true);
        made = change();
        if (!made) {
            if (!joinsOpenEdit)
                block.AbortTransaction(nullptr);
            doc->SetModifiedFlag(wasModified, true);
        }
    } catch (CException* e) {
        block.AbortTransaction(e);
        made = false;
    } catch (CException& e) {
        block.AbortTransaction(&e);
        made = false;
    }
    block.EndTransaction();
    return made;
}

}  // namespace

bool GetMetadata(ScriptCall& call)
{
    if (!SettingsDocumentOf(call))
        return false;
    JSUtility::NotifyDeprecated(call.cx, CString(call.name));
    return SetString(call, CString());
}

bool SetMetadata(ScriptCall& call)
{
    if (!SettingsDocumentOf(call))
        return false;
    JSUtility::NotifyDeprecated(call.cx, CString(call.name));
    return true;
}

bool GetMobileSettings(ScriptCall& call)
{
    CSketchDoc* doc = SettingsDocumentOf(call);
    if (!doc)
        return false;
    return SetString(call, doc->GetMobileSettings());
}

bool SetMobileSettings(ScriptCall& call)
{
    CSketchDoc* doc = SettingsDocumentOf(call);
    if (!doc)
        return false;
    CString text;
    if (!ReadArgs(call.cx, call.args, call.name, u"%S", text))
        return false;
    call.args.rval().setBoolean(false);
    if (text.IsEmpty())
        return true;
    CXmlReader reader;
    std::u16string formatted;
    if (!ParseSettingsXml(text, reader) || !reader.GetFormattedXml(formatted))
        return true;
    DocumentSettingStep(doc, [&] {
        doc->SetMobileSettings(CString(formatted));
        return true;
    });
    call.args.rval().setBoolean(true);
    return true;
}

bool GetPlayerVersion(ScriptCall& call)
{
    CSketchDoc* doc = SettingsDocumentOf(call);
    if (!doc)
        return false;
    return SetString(call, doc->GetPlayerVersionID());
}

bool SetPlayerVersion(ScriptCall& call)
{
    CSketchDoc* doc = SettingsDocumentOf(call);
    if (!doc)
        return false;
    CString id;
    if (!ReadArgs(call.cx, call.args, call.name, u"%S", id))
        return false;
    // A refused id leaves no step and no modified mark behind.
    call.args.rval().setBoolean(DocumentSettingStep(doc, [&] { return doc->SetPlayerVersionID(id); }));
    return true;
}

bool ThemeColorSet(const CString& xml, CColorList& set, bool& hadColors)
{
    CXmlReader reader;
    hadColors = false;
    if (!ParseSettingsXml(xml, reader))
        return false;
    const unsigned count = reader.GetTotalElements(u"hexColor");
    hadColors = count > 0;
    for (unsigned i = 0; i < count; ++i) {
        const std::u16string digits = reader.GetElementContent(u"hexColor", i);
        if (digits.empty())
            continue;
        uint32_t value = 0;
        for (char16_t c : digits) {
            int nibble = -1;
            if (c >= u'0' && c <= u'9')
                nibble = c - u'0';
            else if (c >= u'a' && c <= u'f')
                nibble = c - u'a' + 10;
            else if (c >= u'A' && c <= u'F')
                nibble = c - u'A' + 10;
            if (nibble < 0)
                break;
            value = (value << 4) | static_cast<uint32_t>(nibble);
        }
        value |= 0xFF000000u;
        auto* colour = new CColorDef;
        SRGB rgb;
        rgb.all = value;
        colour->SetRGB(rgb);
        colour->startsSet = i == 0 ? 1 : 0;
        if (!set.AddColor(colour))
            delete colour;
    }
    return true;
}

bool SetSwatchTavrinTheme(ScriptCall& call)
{
    CString encoded;
    if (!ReadArgs(call.cx, call.args, call.name, u"%S", encoded))
        return false;
    CString decoded;
    JSUtility::DecodeBuffer(encoded, decoded);
    if (decoded.IsEmpty())
        return true;
    try {
        CColorList set;
        bool hadColors = false;
        if (!ThemeColorSet(decoded, set, hadColors) || !hadColors)
            return true;
        CSketchView* view = JSUtility::GetActiveSketchView(call.cx, call.obj);
        CSketchDoc* doc = view ? view->GetDocument() : nullptr;
        if (doc && SwatchesOf(*doc).GetColorList()) {
            doc->SetModifiedFlag(true, true);
            SwatchesOf(*doc).GetColorList()->AddColorList(&set);
            theColorManager.m_colorListChangedBroadcaster.BroadcastMessage(ColorListChangedMessage{false});
        }
    } catch (...) {
    }
    return true;
}

}  // namespace JSObjDocument
