/*
 * Plays a movie in a tab that the panel host owns, through two callbacks set for the whole
 * program. Read stores the file, then reuses the tab or has the opener make one, and focuses it.
 * Closing passes the requesting application's name to the activator.
 */
#include "AppDocuments/SwfDocument.h"

#include <utility>

namespace kestopro {

using revozodod::filesupport::File;

namespace {

SwfDocument::TabOpener& Opener()
{
    static SwfDocument::TabOpener opener;
    return opener;
}

SwfDocument::AppActivator& Activator()
{
    static SwfDocument::AppActivator activator;
    return activator;
}

} // namespace

void SwfDocument::SetTabOpener(TabOpener opener)
{
    Opener() = std::move(opener);
}

void SwfDocument::SetAppActivator(AppActivator activator)
{
    Activator() = std::move(activator);
}

SwfDocument::SwfDocument(std::optional<File> file) : BaseDocument(std::move(file), std::u16string()) {}

SwfDocument::~SwfDocument()
{
    m_tab = nullptr;
}

void SwfDocument::Read(const File& file)
{
    SetFile(file);
    if (m_tab)
        m_tab->OpenMovie(file);
    else if (Opener())
        m_tab = Opener()(file);
    if (m_tab)
        m_tab->SetDocument(this);
    BringDocumentToFocus();
}

void SwfDocument::ReloadSwf()
{
    // Copied first, since Read hands its argument to SetFile, which may overwrite the file this
    // reference points at.
    if (const std::optional<File>& file = GetFile(); file && !file->FullPath().empty())
        Read(File(*file));
}

void SwfDocument::BringDocumentToFocus()
{
    BaseDocument::BringDocumentToFocus();
    if (m_tab)
        m_tab->Focus();
}

void SwfDocument::OnCloseDocument()
{
    // Cleared after use, so a second close activates nothing.
    if (!m_sourceApp.empty()) {
        if (Activator())
            Activator()(m_sourceApp);
        m_sourceApp.clear();
    }
}

} // namespace kestopro
