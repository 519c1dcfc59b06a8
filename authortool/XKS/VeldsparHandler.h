// The handler vocabulary of text flows: one operation per element start,
// end and content of a flow, in document order. Every operation answers an
// error record, null for success. The text-flow writer (VeldsparWriterHandler.h)
// is its implementation in the program; a parse (CXKSFile::parseVeldsparStream)
// calls any handler.
#pragma once

#include "XKS/VeldsparRecords.h"
#include "XKS/XKSHandler.h"

namespace wadr {

class IVeldsparHandler {
public:
    virtual ~IVeldsparHandler() = default;
    virtual QELTErrorPtr handleError(xqelt::QELTError_type type, const xqelt::QELTError& error) = 0;
    virtual QELTErrorPtr preserveParser(const void* parser) = 0;
    virtual QELTErrorPtr startTextFlow(const CTessalGroupAttributes& group, const CVeldsparTextFlowAttrs& flow,
                                       const CVeldsparParagraphAttrs& paragraph, const CVeldsparTextLeafAttrs& leaf,
                                       const CWDPrivAttrs* attrs) = 0;
    virtual QELTErrorPtr endTextFlow() = 0;
    virtual QELTErrorPtr start_div(const CVeldsparTextFlowAttrs& flow, const CVeldsparParagraphAttrs& paragraph,
                                   const CVeldsparTextLeafAttrs& leaf, const CWDPrivAttrs* attrs) = 0;
    virtual QELTErrorPtr end_div() = 0;
    virtual QELTErrorPtr start_p(const CVeldsparParagraphAttrs& paragraph, const CVeldsparTextLeafAttrs& leaf,
                                 const CWDPrivAttrs* attrs, bool flag) = 0;
    virtual QELTErrorPtr end_p(bool flag) = 0;
    virtual QELTErrorPtr start_span(const CVeldsparTextLeafAttrs& leaf, const CWDPrivAttrs* attrs, bool flag) = 0;
    virtual QELTErrorPtr end_span(bool flag) = 0;
    virtual QELTErrorPtr start_a(const CVeldsparTextLeafAttrs& leaf, CStr href, CStr target,
                                 const CWDPrivAttrs* attrs) = 0;
    virtual QELTErrorPtr end_a() = 0;
    virtual QELTErrorPtr start_tcy(const CVeldsparTextLeafAttrs& leaf, const CWDPrivAttrs* attrs) = 0;
    virtual QELTErrorPtr end_tcy() = 0;
    virtual QELTErrorPtr addTextLayoutFormat(const CVeldsparTextLeafAttrs& leaf, const CWDPrivAttrs* attrs) = 0;
    virtual QELTErrorPtr start_linkNormalFormat(const CWDPrivAttrs* attrs) = 0;
    virtual QELTErrorPtr end_linkNormalFormat() = 0;
    virtual QELTErrorPtr start_linkHoverFormat(const CWDPrivAttrs* attrs) = 0;
    virtual QELTErrorPtr end_linkHoverFormat() = 0;
    virtual QELTErrorPtr start_linkActiveFormat(const CWDPrivAttrs* attrs) = 0;
    virtual QELTErrorPtr end_linkActiveFormat() = 0;
    virtual QELTErrorPtr add_br(const CWDPrivAttrs* attrs) = 0;
    virtual QELTErrorPtr add_tab(const CWDPrivAttrs* attrs) = 0;
    // The leaf record, the width as kind and value, the height likewise and
    // the image's source text.
    virtual QELTErrorPtr add_img(const CVeldsparTextLeafAttrs& leaf, CVeldsparNumberOrAuto widthKind,
                                 const CVeldsparDoublePercentUnion& width, CVeldsparNumberOrAuto heightKind,
                                 const CVeldsparDoublePercentUnion& height, CStr source,
                                 const CWDPrivAttrs* attrs) = 0;
    virtual QELTErrorPtr appendText(CStr text) = 0;
    virtual QELTErrorPtr appendCDATASection(CStr text) = 0;
    virtual QELTErrorPtr startUnknownVeldsparTag(CStr tag, const CWDPrivAttrs* attrs) = 0;
    virtual QELTErrorPtr endUnknownVeldsparTag(CStr tag) = 0;
};

}  // namespace wadr
