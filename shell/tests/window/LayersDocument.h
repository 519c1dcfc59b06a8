// A document folder of many layers, each one keyframe of three filled
// boxes of distinct colours on a 1280 by 800 stage, made from the Shapes
// example's own files (its settings, its document attributes) with the
// layers replaced: for the window's speed runs and the drag's redraws.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace kestotest {

// The box k of layer l, in pixels: a fixed scatter over the stage.
struct LayersBox {
    int x, y, w, h;
    uint32_t rgb;
};

inline LayersBox NextLayersBox(uint32_t& seed)
{
    auto next = [&seed](uint32_t range) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>((seed >> 8) % range);
    };
    LayersBox b{};
    b.x = next(1240);
    b.y = next(760);
    b.w = 10 + next(60);
    b.h = 10 + next(60);
    b.rgb = static_cast<uint32_t>(next(0xFFFFFF));
    return b;
}

// The scatter's first seed.
constexpr uint32_t kLayersSeed = 777;

// The box `index` of the document (three a layer, bottom layer first).
inline LayersBox LayersBoxAt(int index)
{
    uint32_t seed = kLayersSeed;
    LayersBox b{};
    for (int i = 0; i <= index; ++i)
        b = NextLayersBox(seed);
    return b;
}

// The document of `layers` layers in `folder` (made afresh from the
// example under `examples`); the path of its document file.
inline std::filesystem::path MakeLayersDocument(const std::filesystem::path& examples,
                                                const std::filesystem::path& folder, int layers)
{
    namespace fs = std::filesystem;
    auto readAll = [](const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    };
    const fs::path source = examples / "Shapes";
    fs::copy(source, folder, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    std::string xml = readAll(source / "DOMDocument.xml");
    const std::string size = "width=\"550\" height=\"400\"";
    if (const size_t at = xml.find(size); at != std::string::npos)
        xml.replace(at, size.size(), "width=\"1280\" height=\"800\"");
    const size_t open = xml.find("<layers>") + 8;
    const size_t close = xml.find("</layers>");
    const std::string layersText = xml.substr(open, close - open);
    const size_t layerAt = layersText.find("<DOMLayer name=\"Boxes\"");
    const size_t framesAt = layersText.find("<frames>", layerAt) + 8;
    std::string layerHead = layersText.substr(layerAt, framesAt - layerAt);
    const size_t frameAt = layersText.find("<DOMFrame index=\"0\"", framesAt);
    const size_t elementsAt = layersText.find("<elements>", frameAt) + 10;
    std::string frameHead = layersText.substr(frameAt, elementsAt - frameAt);
    auto replace = [](std::string& s, const std::string& from, const std::string& to) {
        if (const size_t at = s.find(from); at != std::string::npos)
            s.replace(at, from.size(), to);
    };
    replace(frameHead, "duration=\"12\"", "duration=\"1\"");
    replace(layerHead, "layerFlag5=\"true\"", "layerFlag5=\"false\"");
    replace(layerHead, "layerFlag7=\"true\"", "layerFlag7=\"false\"");

    std::string out;
    out.reserve(static_cast<size_t>(layers) * 3200);
    uint32_t seed = kLayersSeed;
    constexpr long long kUnit = 5120;  // shape units per pixel
    char edge[256];
    for (int l = 0; l < layers; ++l) {
        std::string head = layerHead;
        replace(head, "name=\"Boxes\"", "name=\"Layer " + std::to_string(l + 1) + "\"");
        out += head;
        out += frameHead;
        for (int k = 0; k < 3; ++k) {
            const LayersBox b = NextLayersBox(seed);
            char colour[8];
            std::snprintf(colour, sizeof colour, "%06X", b.rgb);
            out += "<DOMShape locked=\"false\" selected=\"false\" secondLock=\"false\" cacheAsBitmap=\"false\" "
                   "elementValue=\"0\" isDrawingObject=\"false\" notGroup=\"false\"><property14><FillStyle "
                   "index=\"1\"><SolidColor color=\"#";
            out += colour;
            out += "\" alpha=\"1\"/></FillStyle></property14><property9><Edge fillStyle0=\"1\" fillStyle1=\"0\">";
            const long long x0 = b.x * kUnit, y0 = b.y * kUnit, x1 = (b.x + b.w) * kUnit, y1 = (b.y + b.h) * kUnit;
            const long long pts[5][2] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}};
            for (int i = 0; i < 4; ++i) {
                std::snprintf(edge, sizeof edge,
                              "<EdgeAnchorPoint x=\"%lld\" y=\"%lld\"/><LineEdge x=\"%lld\" y=\"%lld\" "
                              "straight=\"false\" selection=\"0\"/>",
                              pts[i][0], pts[i][1], pts[i + 1][0], pts[i + 1][1]);
                out += edge;
            }
            out += "</Edge></property9></DOMShape>";
        }
        out += "</elements></DOMFrame></frames></DOMLayer>";
    }
    xml.replace(open, close - open, out);
    std::ofstream(folder / "DOMDocument.xml", std::ios::binary) << xml;
    return folder / "Shapes.xks";
}

} // namespace kestotest
