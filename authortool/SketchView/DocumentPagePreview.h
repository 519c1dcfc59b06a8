// The off-screen preview of a document page for library and template
// thumbnails: the page fitted into the area of a host (anything with a
// local rectangle), drawn into its own buffer and copied onto a drawing
// surface.
//
//   preview.SetPage(page);
//   preview.UpdateExtents(&client, &content);   // or UpdateExtents(&client)
//   preview.UpdateBuffer();
//   preview.CopyToDrawbot(drawbot, rect);
#pragma once

#include <memory>

#include "StageView/StageView.h"
#include "nubraui/drawbot/Drawbot.h"

namespace tarvel {

// The sub-view a preview renders into, as the preview sees it.
class PreviewHost
{
public:
    virtual ~PreviewHost() = default;
    // The host's area in its own coordinates (view pixels).
    virtual nubraui::drawbot::RectT<float> GetLocalRect() const = 0;
};

class CDocumentPagePreview : public CStageView
{
public:
    CDocumentPagePreview(std::shared_ptr<PreviewHost> host, int pasteboardMode, bool symbolMode);

    // The host's local rectangle, truncated (device pixels at the screen
    // scale factor).
    SRECT GetScreenRect() override;
    void SPV_GetClientRect(StageDeviceRect& out) override;
    bool IsThumbnailPreview() override { return true; }
    void SetActiveFrame(int frame) { m_activeFrame = frame < 0 ? 0 : frame; }

    // In fit mode the page object's bounds at the active frame (a square of
    // 1440 twips around the origin when empty) mapped into `client`
    // keeping the aspect; then the pixel sizes.
    void UpdateExtents(const SRECT* client);
    // `content` (from the origin; the square when empty) mapped into the
    // largest rectangle of its aspect centred in `client`.
    void UpdateExtents(const SRECT* client, const SRECT* content);
    // Copies the buffer onto the surface at the rectangle's whole-pixel
    // corner.
    void CopyToDrawbot(nubraui::drawbot::Drawbot* drawbot, const nubraui::drawbot::RectT<float>& rect);

private:
    void ComputePixelSizes();

    std::shared_ptr<PreviewHost> m_host;
};

} // namespace tarvel
