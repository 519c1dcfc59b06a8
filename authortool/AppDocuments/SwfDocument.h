// A SWF movie opened as a file (or shown for another application): it is
// played in a test-movie tab, cannot be edited or saved, can be read again
// from its file, and when another application asked for it, closing it
// brings that application back to the front.
#pragma once

#include "AppDocuments/Documents.h"

#include <functional>
#include <string>

namespace kestopro {

class SwfDocument;

// The tab that plays a movie; it belongs to the panel host.
class SwfMovieTab {
public:
    virtual ~SwfMovieTab() = default;
    virtual void OpenMovie(const revozodod::filesupport::File& file) = 0;
    virtual void SetDocument(SwfDocument* document) = 0;
    // The player view of the tab (null while none plays).
    virtual void* GetPlayerView() const = 0;
    // Brings the tab to the front of its panel.
    virtual void Focus() = 0;
};

class SwfDocument : public BaseDocument {
public:
    explicit SwfDocument(std::optional<revozodod::filesupport::File> file = std::nullopt);
    // Only forgets the tab.
    ~SwfDocument() override;

    bool IsSwfDocument() const override { return true; }
    // Takes the file and plays it: in the document's tab, or in a new one.
    virtual void Read(const revozodod::filesupport::File& file);
    // Reads the document's own file again (nothing without a file).
    void ReloadSwf();
    // Focuses the movie's tab.
    void BringDocumentToFocus() override;
    // A requesting application comes back to the front.
    void OnCloseDocument() override;
    void* GetKestoPlayerView() const { return m_tab ? m_tab->GetPlayerView() : nullptr; }
    void SetSourceLindqvarApp(const std::u16string& name) { m_sourceApp = name; }
    const std::u16string& GetSourceApp() const { return m_sourceApp; }
    SwfMovieTab* GetTab() const { return m_tab; }

    // Opens a new test-movie tab for a file (the panel host installs it;
    // none: the movie is not shown).
    using TabOpener = std::function<SwfMovieTab*(const revozodod::filesupport::File&)>;
    static void SetTabOpener(TabOpener opener);
    // Brings another application to the front (none installed: nothing).
    using AppActivator = std::function<void(const std::u16string&)>;
    static void SetAppActivator(AppActivator activator);

    // A movie cannot be saved.
    bool Write(const revozodod::filesupport::File&) override { return false; }

private:
    SwfMovieTab* m_tab = nullptr;
    std::u16string m_sourceApp;
};

} // namespace kestopro
