// The drawing document of the reading handler's tests (XKSBindingTestSupport.h
// names it without including the document's header).
#pragma once

#include "AppFramework/SketchDoc.h"

namespace xksbind {

// A drawing document that counts its page reads and frees what it holds
// (a document built by a test owns nothing by itself).
class TestDoc : public CSketchDoc {
public:
    explicit TestDoc(int type = 0);
    ~TestDoc() override;
    void ReadPage(CDocumentPage* page) override;

    int pageReads = 0;
};

}  // namespace xksbind
