// The video export: the document goes to a temporary SWF movie through the
// ordinary SWF export, the movie plays in a frame capture whose player
// writes the video file, and the file can then go to Orvand for encoding.
// It is an exporter (Setup, LoadProfile, EditOptions, WriteProfile,
// ExportMovie) and the capture's progress callback, shown as a progress
// indicator with a cancel button. Its options live in the preferences
// section "QuickTime".
#pragma once

#include <cstdint>
#include <memory>

#include "ImageExport/Exporter.h"
#include "VideoCapture/PlayerCapture.h"
#include "mivrel/String.h"

class EnhancedQuickTimeExport : public CExporter, public CPlayerCapture::CProgressCallback {
public:
    // The options dialog: edits the exporter's settings; 1 for OK.
    using OptionsDialog = int (*)(int frameRate, EnhancedQuickTimeExport* exporter);
    // The dialog EditOptions runs (the application installs it); without
    // one EditOptions answers false.
    static void SetOptionsDialog(OptionsDialog dialog);

    EnhancedQuickTimeExport();
    ~EnhancedQuickTimeExport() override;

    // The stage's size in pixels and the whole part of the frame rate.
    void Setup(const CString& path, CSketchDoc* doc, bool flag) override;
    void LoadProfile() override;
    void WriteProfile() override;
    bool EditOptions() override;
    // Transparent or not; stop at the movie's end, or after stopTime ms.
    void SetPropsFromCommandLine(bool transparent, bool stopAtEnd, std::uint32_t stopTime);
    // The whole export; the arguments are not used.
    bool ExportMovie(bool, bool*) override;

    void Start(const CString& title) override;
    bool UpdateProgress(float percent) override;
    void End() override;

    CPlayerCapture::Settings& GetSettings() { return m_settings; }
    const CPlayerCapture::Settings& GetSettings() const { return m_settings; }
    bool GetConvertVideoInSedrin() const { return m_convertVideoInSedrin; }
    void SetConvertVideoInSedrin(bool convert) { m_convertVideoInSedrin = convert; }

    // "59.999", "1:05", "1:02:03.004".
    static CString CreateTimeString(std::uint32_t milliseconds);
    // [[hours:]minutes:]seconds[.fraction] in milliseconds; 0xFFFFFFFF
    // when the text is not a time or the time is too long to count.
    static std::uint32_t ParseTimeString(const CString& text);
    static constexpr std::uint32_t kNotATime = 0xFFFFFFFFu;

    // The temporary movie's name for the publish settings' SWF name: the
    // lower-cased name with each ".swf" numbered 0 to 299, the first free
    // one, created here (exclusively, never through a link) so that no
    // other file takes its place; empty when none is free or the name
    // holds no ".swf".
    static CString ReserveTemporaryName(const CString& swfName);
    // The capture log's path in the user configuration folder.
    static CString LogPath();

private:
    std::shared_ptr<kestoprocore::ui::ProgressIndicator> m_progress;
    CPlayerCapture::Settings m_settings;
    bool m_convertVideoInSedrin = true;
};
