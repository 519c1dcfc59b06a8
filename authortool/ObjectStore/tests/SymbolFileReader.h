// Test helper: a reader handler that reads a symbol file's item into a
// document page (ReadXKSSymbol or ReadXKSComponent), collects the component
// definition's child elements and hands them over at the item's end, and
// records the CDATA text of every property (the data bindings: 8).
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ObjectStore/DocumentPage.h"
#include "XKS/XKSRecordAliases.h"
#include "XKSRecorder.h"

namespace xkstest {

class SymbolFileReader : public xkstest::XKSRecorder
{
public:
    SymbolFileReader(CDocumentPage* page, wadr::CXKSFile* file) : page(page), file(file) {}

    wadr::QELTErrorPtr startDOMComponentItem2(const wadr::CXKSDOMItem& item, const wadr::CXKItemPropsAtts& atts,
        wadr::CXKSymbolType kind, const wadr::CKSReal& l, const wadr::CKSReal& t, const wadr::CKSReal& r,
        const wadr::CKSReal& b, unsigned modified, bool pointSet, unsigned lastId, bool plyx, bool sprite,
        const wadr::CXKFixedPointPoint& point, wadr::CStr) override
    {
        calls.push_back("component2");
        page->ReadXKSComponent(file, item, atts, kind, l, t, r, b, modified, pointSet, lastId, plyx, sprite, point);
        return nullptr;
    }
    wadr::QELTErrorPtr startDOMComponentItem(const wadr::CXKSDOMItem& item, const wadr::CXKItemPropsAtts& atts,
        wadr::CXKSymbolType kind, const wadr::CKSReal& l, const wadr::CKSReal& t, const wadr::CKSReal& r,
        const wadr::CKSReal& b, unsigned modified, bool pointSet, unsigned lastId, bool plyx, bool sprite,
        const wadr::CXKFixedPointPoint& point) override
    {
        calls.push_back("component");
        page->ReadXKSComponent(file, item, atts, kind, l, t, r, b, modified, pointSet, lastId, plyx, sprite, point);
        return nullptr;
    }
    wadr::QELTErrorPtr startDOMSymbolItem2(const wadr::CXKSDOMItem& item, wadr::CXKSymbolType,
        const wadr::CKSReal& l, const wadr::CKSReal& t, const wadr::CKSReal& r, const wadr::CKSReal& b,
        unsigned modified, bool pointSet, unsigned lastId, bool plyx, bool sprite,
        const wadr::CXKFixedPointPoint& point, wadr::CStr) override
    {
        calls.push_back("symbol2");
        page->ReadXKSSymbol(item, l, t, r, b, modified, pointSet, lastId, plyx, sprite, point);
        return nullptr;
    }
    wadr::QELTErrorPtr startProperty(wadr::CXKSPropertyType p) override
    {
        property = int{p};
        return nullptr;
    }
    wadr::QELTErrorPtr appendCDATASection(wadr::CStr text, int) override
    {
        if (text)
            cdata[property] += text;
        return nullptr;
    }
    wadr::QELTErrorPtr addTask(wadr::CStr a, wadr::CStr b) override
    {
        // The reader may hand an absent attribute as null.
        tasks.emplace_back(CString::FromUtf8(a ? a : ""), CString::FromUtf8(b ? b : ""));
        return nullptr;
    }
    wadr::QELTErrorPtr endDOMComponentItem2() override { return EndComponent(); }
    wadr::QELTErrorPtr endDOMComponentItem() override { return EndComponent(); }

    wadr::QELTErrorPtr EndComponent()
    {
        page->GetPropertySymbol().ReadXKSChildElements(file, tasks, cdata[27], cdata[49], nullptr, CString());
        return nullptr;
    }

    CDocumentPage* page;
    wadr::CXKSFile* file;
    int property = 0;
    std::map<int, std::string> cdata;
    std::vector<std::pair<CString, CString>> tasks;
};

} // namespace xkstest
