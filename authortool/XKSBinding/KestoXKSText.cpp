// The reading handler's classic text: static, dynamic and input text
// fields, their runs of characters with the runs' attributes, and the
// field's box at its end.
#include "XKSBinding/KestoXKS.h"

#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/XKSGraphicEffects.h"
#include "XKS/XKSAttributeRecords.h"

#include <cstring>

namespace {

// A missing text and an empty one come out the same, as an empty string.
CString RunText(const char* text)
{
    return text ? CString::FromUtf8(text) : CString();
}

// The attribute group as the end event needs it: the numbers and flags;
// the texts belong to the caller and are not kept.
std::unique_ptr<wadr::CXKSDOMTextAbstract> KeptAttributes(const wadr::CXKSDOMTextAbstract& attrs)
{
    // The copy is shallow, so its text pointers still lead to the caller's memory. They are set to
    // null because the copy is used again at the end event, when those texts may be gone.
    auto kept = std::make_unique<wadr::CXKSDOMTextAbstract>(attrs);
    for (wadr::CKSReal* r : {&kept->m_top, &kept->m_left, &kept->m_width, &kept->m_height,
                             &kept->m_antiAliasSharpness, &kept->m_antiAliasThickness})
        r->m_text = nullptr;
    kept->m_element.m_name = nullptr;
    kept->m_element.m_uniqueId = nullptr;
    kept->m_stringId = nullptr;
    return kept;
}

} // namespace

// Takes ownership of the field: it is either deleted here or left on the stacks for EndTextField.
// Filters are released on both paths, so that those gathered for an earlier element are not handed
// to this field.
wadr::QELTErrorPtr CKestoXKSHandler::PushTextField(CPicText* field, bool ok, const wadr::CXKSDOMTextAbstract& attrs)
{
    // Text fields do not nest.
    if (CPicObj* top = TopObject(); top && top->IsPicText())
        ok = false;
    if (!ok) {
        delete field;
        ReleaseFilters();
        return Warning();
    }
    m_objectStack.push_back(field);
    // A set m_textAttributes also marks that a field is open: startDOMTextRun and EndTextField
    // test it.
    m_textAttributes = KeptAttributes(attrs);
    m_textRuns.clear();
    // Pushed together with the object stack; EndTextField pops both, and they must stay in step.
    m_dataOwnerStack.push_back(field);
    ReleaseFilters();
    return nullptr;
}

wadr::QELTErrorPtr CKestoXKSHandler::startDOMStaticText(const wadr::CXKSDOMTextAbstract& attrs,
                                                        const wadr::CXKAccessAttribGroup& access,
                                                        wadr::CXKSDOMStaticTextOrientation orientation,
                                                        bool selectable)
{
    auto* field = new CPicText(true);
    // The selection is corrected in a copy, since the caller's attributes are const. PushTextField
    // gets the originals.
    wadr::CXKSDOMTextAbstract read = attrs;
    read.m_element.m_selected = SelectedAllowed(attrs.m_element.m_selected);
    const bool ok = field->ReadXKSStaticText(read, static_cast<int>(orientation), access, selectable);
    QELTErrorPtr result = PushTextField(field, ok, attrs);
    // Remembered until the end event, where ReadXKS2 needs it together with the runs.
    if (ok)
        m_staticTextOrientation = static_cast<int>(orientation);
    return result;
}

wadr::QELTErrorPtr CKestoXKSHandler::startDOMDynamicText(const wadr::CXKSDOMTextAbstract& attrs,
                                                         const wadr::CXKAccessAttribGroup& access, bool selectable,
                                                         bool scrollable, bool border, CStr variableName,
                                                         bool renderAsHTML,
                                                         wadr::CXKSDynamicOrInputTextAttrsLineType lineType)
{
    auto* field = new CPicText(true);
    wadr::CXKSDOMTextAbstract read = attrs;
    read.m_element.m_selected = SelectedAllowed(attrs.m_element.m_selected);
    const bool ok = field->ReadXKSDynamicText(read, selectable, scrollable, border, variableName, renderAsHTML,
                                              static_cast<int>(lineType), access);
    return PushTextField(field, ok, attrs);
}

wadr::QELTErrorPtr CKestoXKSHandler::startDOMInputText(const wadr::CXKSDOMTextAbstract& attrs,
                                                       const wadr::CXKAccessAttribGroup& access, unsigned maxCharacters,
                                                       bool scrollable, bool border, CStr variableName,
                                                       bool renderAsHTML,
                                                       wadr::CXKSDynamicOrInputTextAttrsLineType lineType)
{
    auto* field = new CPicText(true);
    wadr::CXKSDOMTextAbstract read = attrs;
    read.m_element.m_selected = SelectedAllowed(attrs.m_element.m_selected);
    const bool ok = field->ReadXKSInputText(read, maxCharacters, scrollable, border, variableName, renderAsHTML,
                                            static_cast<int>(lineType), access);
    return PushTextField(field, ok, attrs);
}

// Completes a field in a fixed order: the runs and kept attributes are applied, the filters handed
// over, the field is added to its parent, and ReadXKS3 finishes it there.
wadr::QELTErrorPtr CKestoXKSHandler::EndTextField()
{
    CPicObj* top = TopObject();
    // Without kept attributes no field was opened by PushTextField, so a text object on top is not
    // enough.
    if (!top || !top->IsPicText() || !m_textAttributes) {
        m_textRuns.clear();
        return Warning();
    }
    auto* field = static_cast<CPicText*>(top);
    if (!field->ReadXKS2(m_textRuns, *m_textAttributes, m_staticTextOrientation)) {
        m_textRuns.clear();
        return Warning();
    }
    Filters().HandTo(field);
    m_objectStack.pop_back();
    CPicObj* parent = TopObject();
    if (parent)
        parent->AddChild(field, CPicObj::kLast);
    // Runs after AddChild, so the field already has its parent when there is one. The kept
    // attributes are still needed here and are reset further down.
    const bool ok = field->ReadXKS3(*m_textAttributes);
    if (!m_dataOwnerStack.empty())
        m_dataOwnerStack.pop_back();
    // The delete waits until ReadXKS3 and the pop of the data owner stack are done, since both
    // still involve the field.
    if (!parent)
        delete field;  // nothing to hold it (a damaged element order)
    m_textRuns.clear();
    // Closes the field: runs that arrive after this are not gathered.
    m_textAttributes.reset();
    return ok ? nullptr : Warning();
}

wadr::QELTErrorPtr CKestoXKSHandler::endDOMStaticText()
{
    return EndTextField();
}

wadr::QELTErrorPtr CKestoXKSHandler::endDOMDynamicText()
{
    return EndTextField();
}

wadr::QELTErrorPtr CKestoXKSHandler::endDOMInputText()
{
    return EndTextField();
}

wadr::QELTErrorPtr CKestoXKSHandler::startDOMTextRun()
{
    // Runs only gather while a field is open (a field that was refused
    // leaves its runs nowhere to go).
    if (m_textAttributes)
        m_textRuns.emplace_back();
    return nullptr;
}

// Nothing to close: the run stays the last in the list, and so the current one, until the next run
// starts.
wadr::QELTErrorPtr CKestoXKSHandler::endDOMTextRun()
{
    return nullptr;
}

wadr::QELTErrorPtr CKestoXKSHandler::addDOMTextAttrs(bool aliasText, wadr::CWDTextAlign alignment, bool autoKern,
                                                     bool bold, wadr::CXKDOMTextCharPosition position, CStr face,
                                                     const wadr::CKSColor& fill, const wadr::CKSReal& alpha,
                                                     const wadr::CKSReal& indent, bool italic,
                                                     const wadr::CKSReal& leftMargin,
                                                     const wadr::CKSReal& letterSpacing,
                                                     const wadr::CKSReal& lineSpacing,
                                                     const wadr::CKSReal& rightMargin, const wadr::CKSReal& size,
                                                     int smallTextSize, CStr target, CStr url, bool rotation,
                                                     bool legacyLineSpacing)
{
    // Set before the test for an open run, so the event is noted even when its attributes have
    // nowhere to go.
    m_bSawScannedEvent = true;
    if (m_textRuns.empty())
        return nullptr;
    // Attributes and characters both go to the newest run. A second attribute event for the same
    // run overwrites the first.
    TextRunItem& run = m_textRuns.back();
    TextRunAttributes& a = run.attributes;
    a.aliasText = aliasText;
    // The two numberings swap 1 and 2: an incoming 1 is stored as 2 and a 2 as 1. The 3 stays, and
    // any other value becomes 0.
    switch (static_cast<int>(alignment)) {
    case 1:
        a.alignment = 2;
        break;
    case 2:
        a.alignment = 1;
        break;
    case 3:
        a.alignment = 3;
        break;
    default:
        a.alignment = 0;
        break;
    }
    a.autoKern = autoKern;
    a.bold = bold;
    const int p = static_cast<int>(position);
    // Values other than 1 and 2 fall back to 0.
    a.characterPosition = p == 1 || p == 2 ? p : 0;
    a.face = RunText(face);
    a.fillColor = wadr::CKSColor(fill.m_red, fill.m_green, fill.m_blue);
    a.fillAlpha = alpha.toDouble();
    a.indent = indent.toDouble();
    a.italic = italic;
    a.leftMargin = leftMargin.toDouble();
    a.letterSpacing = letterSpacing.toDouble();
    a.lineSpacing = lineSpacing.toDouble();
    a.rightMargin = rightMargin.toDouble();
    a.size = size.toDouble();
    a.smallTextSize = smallTextSize;
    a.target = RunText(target);
    a.url = RunText(url);
    a.rotation = rotation;
    a.legacyLineSpacing = legacyLineSpacing;
    // Tells a run whose attributes were read from one that still holds its initial values.
    run.hasAttributes = true;
    return nullptr;
}

// Replaces the characters of the newest run and does not append to them. With no text or no open
// run, nothing changes.
void CKestoXKSHandler::SetRunCharacters(CStr text, int count)
{
    if (!text || m_textRuns.empty())
        return;
    // A count of -1 is a zero-terminated text (as writers send it).
    const size_t n = count == -1 ? std::strlen(text) : count > 0 ? static_cast<size_t>(count) : 0;
    m_textRuns.back().characters = CString::FromUtf8(std::string_view(text, n));
}
