// An HTML template from untrusted bytes: its header as the template list
// reads it, and the page the writer makes of it.
#include <string>

#include "Publish/HtmlTemplates.h"
#include "Publish/PublishHtml.h"
#include "mivrel/File.h"
#include "testing/FuzzScratch.h"
#include "testing/FuzzTarget.h"

KESTO_FUZZ_TARGET(kesto_Publish_html_template_fuzzer)(const uint8_t* data, size_t size)
{
    kesto::fuzz::ScratchFolder("html-template");
    {
        CMemFile file;
        file.Write(data, size);
        file.SeekToBegin();
        CHtmlTemplate record;
        ReadHtmlTemplateHeader(file, record);
    }
    CMemFile file;
    file.Write(data, size);
    file.SeekToBegin();
    CPublishHtml page(nullptr, CString(u"/o/m.swf"), CString(u"/o/m.html"));
    page.m_movieURL = u"m.swf";
    page.m_movieName = u"a/m";
    page.m_movieText = u"text -- with dashes\n";
    std::string written;
    CString processor;
    page.ExpandTemplate(file, written, processor);
    return 0;
}
