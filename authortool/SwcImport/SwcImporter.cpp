/*
 * Turns an SWC package into library items: the zip is opened, its catalog.xml is read into memory
 * and parsed, and a CSwfPage is made for each component that has a class and a name. The movies
 * are not unpacked here; an item keeps the package path and the entry names so that they can load
 * later. Import drives the rest and leaves the open package and the catalog text in the importer,
 * so HasEntry, ReadEntry and IsSwcAS3 answer for the latest Import call. Failures while opening or
 * reading a package end as false or a count of 0.
 */
#include "SwcImport/SwcImporter.h"

#include <exception>
#include <utility>

#include "AppFramework/SketchDoc.h"
#include "History/Undo.h"
#include "Library/LibraryItem.h"
#include "Library/LinkageProps.h"
#include "ObjectStore/SwfPage.h"
#include "Utility/XmlParsing.h"
#include "XmlCodeView/UCFKestoClient.h"

namespace {

// What a catalog holds: the ActionScript 3 mark, or the components of its
// "components" element.
class SwcCatalogHandler : public GenericXMLParseHandler {
public:
    struct Component {
        std::u16string className, name, icon, preview, tooltip, customUI;
        int minimumPlayerVersion = 0;
    };

    void StartElement(const std::u16string& name, const xmlparser::Attributes& attrs) override
    {
        // The root element is also called swc, so the name alone does not decide. With a root swc
        // holding versions, which holds a swc of version 1.2, only the inner one is met while
        // m_versions is 1 and can set as3.
        if (name == u"versions") {
            ++m_versions;
        } else if (name == u"swc" && m_versions > 0) {
            if (xmlparser::GetDoubleAttribute(attrs, u"version", 0) > 0)
                as3 = true;
        } else if (name == u"components") {
            ++m_components;
        } else if (name == u"component" && m_components > 0) {
            Component c;
            c.className = xmlparser::GetStringAttribute(attrs, u"className", u"");
            c.name = xmlparser::GetStringAttribute(attrs, u"name", u"");
            c.icon = xmlparser::GetStringAttribute(attrs, u"icon", u"");
            c.preview = xmlparser::GetStringAttribute(attrs, u"preview", u"");
            c.tooltip = xmlparser::GetStringAttribute(attrs, u"tooltip", u"");
            c.customUI = xmlparser::GetStringAttribute(attrs, u"customUI", u"");
            c.minimumPlayerVersion = xmlparser::GetIntAttribute(attrs, u"minimumPlayerVersion", 0);
            components.push_back(std::move(c));
        }
    }
    void EndElement(const std::u16string& name) override
    {
        // Leaving an element undoes its StartElement step, so a component that follows the end of
        // components is no longer collected.
        if (name == u"versions" && m_versions > 0)
            --m_versions;
        else if (name == u"components" && m_components > 0)
            --m_components;
    }

    bool as3 = false;
    std::vector<Component> components;

private:
    int m_versions = 0;
    int m_components = 0;
};

// Makes one component's item; null when the component lacks a class or a
// name (nothing is left in the library then).
CSwfPage* SwcImporterMakeItem(CSketchDoc* doc, const SwcCatalogHandler::Component& c, const CString& path,
                              const CSwcImporter& importer)
{
    if (c.className.empty() || c.name.empty())
        return nullptr;
    auto* item = new CSwfPage;
    // Create ties the item to the document, so a later failure has to go through Destroy to leave
    // no half-built item in the library.
    try {
        item->Create(doc, true);
        item->SetActionScriptVersion(3);
        // 9 holds unless the catalog gives a number above 0, which replaces it further down; a
        // missing attribute reads as 0.
        item->SetMinimumPlayerVersion(9);
        // The catalog writes a package separator as ':'.
        std::u16string className = c.className;
        // Only the first colon changes: lib.ui:Button becomes lib.ui.Button, while a:b:c becomes
        // a.b:c.
        if (const size_t colon = className.find(u':'); colon != std::u16string::npos)
            className[colon] = u'.';
        const CString classText(className);
        item->m_actionScriptClass = classText;
        item->SetRootSymbolID(classText);
        CLinkageProps* linkage = item->GetLinkageProps();
        linkage->SetClassname(classText);
        linkage->SetLinkageType(CLinkageProps::kExported);
        linkage->SetExportType(CLinkageProps::kExportForAS | CLinkageProps::kExportInFirstFrame);
        item->SetLabel(CString(c.name).GetString());
        // An icon name without a matching entry leaves the icon path empty. When the entry exists,
        // the path is kept whether or not the image decodes.
        if (!c.icon.empty() && importer.HasEntry(CString(c.icon).ToUtf8())) {
            item->m_customIconPath = CString(c.icon);
            importer.LoadAndSetCustomIcon(item, CString(c.icon));
        }
        // A component with a preview gets that file as its live preview, and its compiled movie
        // stays without a file name; one without a preview gets library.swf as its compiled movie.
        CSmartClipMovie& movie = c.preview.empty() ? item->m_compiledClipMovie : item->m_livePreviewMovie;
        movie.SetFileName(c.preview.empty() ? CString(u"library.swf") : CString(c.preview));
        movie.SetDeferredSwcLoad(path);
        if (!c.tooltip.empty())
            item->m_componentToolTip = CString(c.tooltip);
        if (!c.customUI.empty()) {
            item->m_customUIMovie.SetFileName(CString(c.customUI));
            item->m_customUIMovie.SetDeferredSwcLoad(path);
        }
        if (c.minimumPlayerVersion > 0)
            item->SetMinimumPlayerVersion(c.minimumPlayerVersion);
        item->SetDeferredSwcLoadAS3(path);
    } catch (...) {
        item->Destroy();
        return nullptr;
    }
    return item;
}

} // namespace

CSwcImporter::CSwcImporter(CSketchDoc* doc) : m_doc(doc)
{
    if (m_doc)
        return;
    // The hidden document is no edit of anything.
    CUndoTransaction* const open = std::exchange(CUndoTransaction::theUndo, nullptr);
    m_ownDoc = std::make_unique<CSketchDoc>(0);
    // m_doc is set only when the new document initialises; otherwise it stays null and Import
    // returns 0.
    if (m_ownDoc->OnNewDocument())
        m_doc = m_ownDoc.get();
    CUndoTransaction::theUndo = open;
}

CSwcImporter::~CSwcImporter()
{
    if (m_package) {
        // An exception leaving a destructor would end the program, so a failing close is
        // swallowed.
        try {
            m_package->closeWithoutSave();
        } catch (...) {
        }
    }
    if (m_ownDoc)
        m_ownDoc->SetModifiedFlag(false);
}

bool CSwcImporter::IsSwcFile(const CString& path)
{
    const int dot = path.ReverseFind(u'.');
    if (dot < 0)
        return false;
    // The tail includes the full stop and must be exactly four characters, so a.swc/b gives .swc/b
    // and is refused.
    const std::u16string tail = path.Mid(dot).Str();
    if (tail.size() != 4)
        return false;
    const char16_t* want = u".swc";
    for (size_t i = 0; i < 4; ++i) {
        char16_t ch = tail[i];
        if (ch >= u'A' && ch <= u'Z')
            ch = static_cast<char16_t>(ch - u'A' + u'a');
        if (ch != want[i])
            return false;
    }
    return true;
}

bool CSwcImporter::HasEntry(const std::string& name) const
{
    if (!m_package || name.empty())
        return false;
    try {
        return m_package->entryExists(name) != 0;
    } catch (...) {
        return false;
    }
}

bool CSwcImporter::LoadAndSetCustomIcon(CSwfPage* item, const CString& entry) const
{
    std::string bytes;
    // ReadEntry succeeds on an entry of zero length, so emptiness is tested separately before the
    // bytes go to the decoder.
    if (!item || !ReadEntry(entry.ToUtf8(), kMaxIconBytes, bytes) || bytes.empty())
        return false;
    return item->LoadCustomIconFromFile(entry, reinterpret_cast<const unsigned char*>(bytes.data()),
                                        static_cast<unsigned>(bytes.size()));
}

bool CSwcImporter::ReadEntry(const std::string& name, size_t limit, std::string& out) const
{
    out.clear();
    if (!HasEntry(name))
        return false;
    try {
        pkg::SPRefType<pkg::IPkgFile> file = m_package->getFile(name, true);
        // The stated size allows a refusal before anything is read, and a negative one is caught
        // before the cast to an unsigned type. An entry of exactly `limit` bytes passes.
        if (!file || file->getSize64() < 0 || static_cast<uint64_t>(file->getSize64()) > limit)
            return false;
        std::shared_ptr<pkg::IPkgStream> in = file->open(std::ios_base::in | std::ios_base::binary);
        char buffer[16384];
        for (;;) {
            in->read(buffer, sizeof buffer);
            // The byte count ends the loop: 20000 bytes can arrive as 16384, then 3616, then 0.
            const std::streamsize got = in->gcount();
            if (got <= 0)
                break;
            // The stated size is not trusted.
            if (out.size() + static_cast<size_t>(got) > limit) {
                out.clear();
                return false;
            }
            out.append(buffer, static_cast<size_t>(got));
        }
        in->close();
    } catch (...) {
        out.clear();
        return false;
    }
    return true;
}

bool CSwcImporter::IsSwcAS3() const
{
    SwcCatalogHandler handler;
    // The parse must succeed as well, since the handler may have set as3 before an error further
    // on in the text.
    return xmlparser::ParseXMLBuffer(m_catalog.data(), m_catalog.size(), handler) && handler.as3;
}

int CSwcImporter::Import(const CString& path, TVectorOfLibraryItems& items)
{
    if (!m_doc)
        return 0;
    m_path = path;
    // The earlier package and its catalog text go first, so that entry lookups and IsSwcAS3 cannot
    // answer from them if this import fails.
    if (m_package) {
        try {
            m_package->closeWithoutSave();
        } catch (...) {
        }
        m_package.reset();
    }
    m_catalog.clear();
    try {
        m_package = pkg::zip::ZipPackageFactory::getInstance()->openPackage(path.ToUtf8(), std::ios_base::in);
    } catch (...) {
        m_package.reset();
    }
    if (!m_package)
        return 0;
    if (!ReadEntry("catalog.xml", kMaxCatalogBytes, m_catalog))
        return 0;
    SwcCatalogHandler catalog;
    if (!xmlparser::ParseXMLBuffer(m_catalog.data(), m_catalog.size(), catalog))
        return 0;
    // Set before the movie is looked at, so a package refused for its movie still reports as
    // ActionScript 3.
    m_as3 = catalog.as3;
    if (m_as3) {
        // A movie compressed with LZMA cannot be used; only its first byte
        // is looked at.
        char first = 0;
        // Without a library.swf, `first` stays 0 and the import goes on.
        if (HasEntry("library.swf")) {
            try {
                auto in = m_package->getFile("library.swf", true)->open(std::ios_base::in | std::ios_base::binary);
                in->read(&first, 1);
                if (in->gcount() != 1)
                    first = 0;
                in->close();
            } catch (...) {
                first = 0;
            }
        }
        if (first == 'Z')
            return 0;
    }
    int count = 0;
    for (const SwcCatalogHandler::Component& c : catalog.components) {
        if (CSwfPage* item = SwcImporterMakeItem(m_doc, c, path, *this)) {
            items.push_back(item);
            ++count;
        }
    }
    return count;
}
