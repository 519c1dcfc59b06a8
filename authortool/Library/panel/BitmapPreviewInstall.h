// Shows bitmaps in the Bitmap Properties dialog on the application's player:
// the layout's preview control is a player preview that loads the bitmap's
// movie from memory.
#pragma once

namespace tarvel {

void InstallBitmapPropertiesPreview();

} // namespace tarvel
