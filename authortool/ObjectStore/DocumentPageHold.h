// Holds a page's content read for a scope: a page a document reads when it
// is first used (a folder document's symbol no stage shows, a binary
// document's page) has its content and its own settings only while held.
#pragma once

#include "ObjectStore/DocumentPage.h"

class CDocumentPageHold {
public:
    // A null page holds nothing.
    explicit CDocumentPageHold(CDocumentPage* page) : m_page(page)
    {
        if (m_page)
            m_page->AddRef();
    }
    ~CDocumentPageHold()
    {
        if (m_page)
            m_page->Release();
    }
    CDocumentPageHold(const CDocumentPageHold&) = delete;
    CDocumentPageHold& operator=(const CDocumentPageHold&) = delete;

private:
    CDocumentPage* m_page;
};
