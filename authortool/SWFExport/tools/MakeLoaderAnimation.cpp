// Writes the loading animation that the runtime-shared-library preloader
// movie shows while the libraries load: eight grey bars round a centre, the
// darkest turning one step each frame (eight frames, 64 × 64 pixels).
// Usage: make_loader_animation OUTPUT.swf; 0 when the movie is there.
#include <cmath>
#include <cstdio>
#include <string>

#include "SWFExport/SRECORD.h"
#include "mivrel/File.h"

namespace {

constexpr int kSize = 64 * 20;  // twips
constexpr int kBars = 8;
constexpr double kPi = 3.14159265358979323846;

int SignedBits(int value) {
  const unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
  return Recorder::CountBits(magnitude) + 1;
}

struct Point {
  int x;
  int y;
};

void PutEdge(ScriptRecorder& r, int dx, int dy) {
  int bits = SignedBits(dx) > SignedBits(dy) ? SignedBits(dx) : SignedBits(dy);
  if (bits < 2)
    bits = 2;
  r.PutBits(1, 1);  // edge
  r.PutBits(1, 1);  // straight
  r.PutBits(bits - 2, 4);
  r.PutBits(1, 1);  // general line
  r.PutBits(dx, bits);
  r.PutBits(dy, bits);
}

// DefineShape3 of character 1 round the origin: bar i points at 45° × i and
// is lighter the further it is behind bar 0.
void WriteBars(ScriptRecorder& r) {
  const SRECT bounds{-kSize / 2, kSize / 2, -kSize / 2, kSize / 2};
  r.StartTag(32, 1);
  r.PutWord(1);
  r.PutRect(&bounds);
  r.PutByte(kBars);
  for (int i = 0; i < kBars; ++i) {
    const unsigned char grey = static_cast<unsigned char>(64 + i * 22);
    const unsigned char alpha = static_cast<unsigned char>(255 - i * 24);
    const unsigned char colour[4] = {grey, grey, grey, alpha};
    r.PutByte(0);  // solid
    r.PutData(colour, 4);
  }
  r.PutByte(0);  // no line styles
  r.InitBits();
  r.PutBits(4, 4);  // fill index bits
  r.PutBits(0, 4);  // line index bits
  const double inner = 9 * 20, outer = 28 * 20, half = 3 * 20;
  for (int i = 0; i < kBars; ++i) {
    const double angle = 2 * kPi * i / kBars;
    const double ux = std::sin(angle), uy = -std::cos(angle);
    const double px = std::cos(angle), py = std::sin(angle);
    const Point corners[4] = {
        {static_cast<int>(std::lround(inner * ux - half * px)), static_cast<int>(std::lround(inner * uy - half * py))},
        {static_cast<int>(std::lround(outer * ux - half * px)), static_cast<int>(std::lround(outer * uy - half * py))},
        {static_cast<int>(std::lround(outer * ux + half * px)), static_cast<int>(std::lround(outer * uy + half * py))},
        {static_cast<int>(std::lround(inner * ux + half * px)), static_cast<int>(std::lround(inner * uy + half * py))},
    };
    // Move to the first corner with fill style 1 + i on the right.
    r.PutBits(0, 1);
    r.PutBits(0b00101, 5);
    const int bits = SignedBits(corners[0].x) > SignedBits(corners[0].y) ? SignedBits(corners[0].x)
                                                                          : SignedBits(corners[0].y);
    r.PutBits(bits, 5);
    r.PutBits(corners[0].x, bits);
    r.PutBits(corners[0].y, bits);
    r.PutBits(1 + i, 4);
    for (int k = 0; k < 4; ++k) {
      const Point& from = corners[k];
      const Point& to = corners[(k + 1) % 4];
      PutEdge(r, to.x - from.x, to.y - from.y);
    }
  }
  r.PutBits(0, 6);  // end of shape
  r.FlushBits();
  r.FinishTag();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_loader_animation OUTPUT.swf\n");
    return 2;
  }
  const std::string output = argv[1];
  const std::string partial = output + ".partial";
  try {
    const CString partialPath = CString::FromUtf8(partial);
    CFile file(partialPath.GetString(), CFile::modeCreate | CFile::modeReadWrite);
    ScriptRecorder r;
    r.Attach(&file);
    const SRECT stage{0, kSize, 0, kSize};
    r.Create(&stage, 12 << 16, 10, kSwfCompressionZlib);
    r.StartTag(69, 0);  // FileAttributes: ActionScript 3, no network access asked
    r.PutDWord(0x08);
    r.FinishTag();
    SRGB white;
    white.all = 0xFFFFFFFFu;
    r.SetBackgroundColor(white);
    WriteBars(r);
    for (int frame = 0; frame < kBars; ++frame) {
      const double angle = 2 * kPi * frame / kBars;
      const int cosine = static_cast<int>(std::lround(std::cos(angle) * 65536));
      const int sine = static_cast<int>(std::lround(std::sin(angle) * 65536));
      const MATRIX matrix{cosine, sine, -sine, cosine, kSize / 2, kSize / 2};
      if (frame > 0)
        r.RemoveObject2(1);
      r.PlaceObject2or3(1, 1, &matrix, nullptr, 0, nullptr, 0, 0, nullptr, 1, 0, nullptr, 0, true, false, nullptr,
                        nullptr);
      r.ShowFrame();
    }
    r.Close();
    file.Close();
    CFile::Rename(partialPath.GetString(), CString::FromUtf8(output).GetString());
  } catch (...) {
    std::fprintf(stderr, "make_loader_animation: cannot write %s\n", output.c_str());
    return 1;
  }
  return 0;
}
