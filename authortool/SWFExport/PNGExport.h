// Writes frames of a symbol's timeline as PNG images: each non-empty frame
// of the range is drawn into a transparent buffer of the export rectangle
// and written as its own file, numbered after the frame.
#pragma once

#include "SWFExport/Exporter.h"

class CDocumentPage;
class CPicObj;

class PNGExport : public CExporter {
 public:
  // The largest side of an image, pixels.
  static constexpr int kMaxSide = 16384;

  void LoadProfile() override;
  void WriteProfile() override;
  // The options dialog of the master dialog handler; false when cancelled.
  bool EditOptions() override;
  // False when a frame cannot be drawn or written, or the size is out of
  // range (nothing written then).
  bool ExportMovie(bool showProgress, bool* cancelled) override;

  // The image file of a frame: the output path with its number before the
  // extension, or the path itself for a timeline of fewer than two frames.
  CString FramePath(int frame) const;

  CDocumentPage* symbol = nullptr;
  // The stage instance whose matrix places the frames and whose filters
  // are drawn over them (null: the symbol).
  CPicObj* instance = nullptr;
  bool hasMatrix = false;
  MATRIX matrix{0x10000, 0, 0, 0x10000, 0, 0};
  int width = 0;
  int height = 0;
  int firstFrame = 0;
  int endFrame = 0;
  int frameCount = 0;
  // The "Size" option.
  int size = 0;
};
