// Feeds arbitrary pen commands (glyph outlines are outside input) to the
// distance-field generator and the zone detection. Layout of the bytes: the
// level (one byte, taken modulo 6), the path's box (four floats), then
// records of an operation byte and four floats (end point, control point).
// A field, when one is made, must be whole: its size below 16 MiB and equal
// to its header's, and every point query finite.
#include "Dodidov/source/ADF.h"
#include "testing/FuzzTarget.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

KESTO_FUZZ_TARGET(kesto_Dodidov_pencommands_fuzzer)(const uint8_t* data, size_t size)
{
    if (size < 17)
        return 0;
    ADFGenAttrs attrs;
    attrs.maxLevel = data[0] % 6;
    ADFPath path;
    float box[4];
    std::memcpy(box, data + 1, sizeof box);
    path.xMin = box[0];
    path.yMin = box[1];
    path.xMax = box[2];
    path.yMax = box[3];
    path.charCode = 'n';
    std::vector<ADFPenCmd> cmds;
    for (size_t at = 17; at + 17 <= size && cmds.size() < 512; at += 17) {
        ADFPenCmd c;
        c.op = data[at] % 3;
        float v[4];
        std::memcpy(v, data + at + 1, sizeof v);
        c.x = v[0];
        c.y = v[1];
        c.cx = v[2];
        c.cy = v[3];
        cmds.push_back(c);
    }
    path.cmds = cmds.data();
    path.cmdCount = unsigned(cmds.size());
    ADFGlyph* field = ADFGenerateADF(0, &path, &attrs);
    if (field) {
        const uint32_t bytes = ADFGetADFSize(0, field);
        if (bytes >= kADFMaxSize || bytes != ADFHeader(field)->size || ADFHeader(field)->magic != kADFMagic)
            std::abort();
        for (int i = 0; i <= 8; ++i)
            for (int j = 0; j <= 8; ++j) {
                const float p[2] = {float(i) / 8, float(j) / 8};
                if (!std::isfinite(ADFReconstructDistAbs(field, p)))
                    std::abort();
            }
        ADFDestroyADF(0, field);
    }
    ADFAlgnZoneDetector* detector = ADFInitAlgnZoneDetection(0, nullptr, 0, nullptr);
    ADFDetectAlgnZones(0, detector, &path);
    ADFTermAlgnZoneDetection(0, detector);
    return 0;
}
