#include "BoxReader.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace boxreader {
namespace {

constexpr long kMostPixels = 1000000;

template <class Module>
bool Acquire(ZNXMAC* access, const char* name, Module*& module)
{
    void* found = nullptr;
    if (access->ZNXAcquireModule(name, kZNXModuleVersion6, &found) != 0 || !found)
        return false;
    module = static_cast<Module*>(found);
    return true;
}

// The next word of `rest` (up to a blank), taken off it.
std::string Word(std::string& rest)
{
    const size_t start = rest.find_first_not_of(" \t");
    if (start == std::string::npos) {
        rest.clear();
        return {};
    }
    const size_t end = rest.find_first_of(" \t", start);
    std::string word = rest.substr(start, end == std::string::npos ? std::string::npos : end - start);
    rest = end == std::string::npos ? std::string() : rest.substr(end);
    return word;
}

std::string Trimmed(const std::string& text)
{
    const size_t start = text.find_first_not_of(" \t");
    if (start == std::string::npos)
        return {};
    const size_t end = text.find_last_not_of(" \t\r");
    return text.substr(start, end - start + 1);
}

bool Number(const std::string& word, long& out)
{
    if (word.empty() || word.size() > 12)
        return false;
    char* end = nullptr;
    const long value = std::strtol(word.c_str(), &end, 10);
    if (!end || *end != 0 || value < -kMostPixels || value > kMostPixels)
        return false;
    out = value;
    return true;
}

bool Colour(const std::string& word, ZNXColor& out)
{
    if (word.size() != 7 || word[0] != '#')
        return false;
    unsigned value = 0;
    for (size_t i = 1; i < 7; ++i) {
        const char c = word[i];
        const int digit = c >= '0' && c <= '9' ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
        if (digit < 0)
            return false;
        value = value * 16 + static_cast<unsigned>(digit);
    }
    out = ZNXColor{static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 8),
                   static_cast<unsigned char>(value), 255};
    return true;
}

class Reader {
public:
    explicit Reader(const BoxModules& modules) : m(modules) {}

    bool Start()
    {
        ZNXPlugInTarget target{};
        if (m.movie->GetPlugInTarget(target) != 0)
            return false;
        page = target.page;
        frame = target.importToGroup && target.group ? target.group : target.frame;
        keyframe = target.frame;
        return true;
    }

    bool Line(const std::string& line)
    {
        std::string rest = line;
        const std::string command = Word(rest);
        if (command.empty() || command[0] == '#')
            return true;
        if (command == "layer")
            return Layer(Trimmed(rest));
        if (command == "rect")
            return Rect(rest);
        if (command == "symbol")
            return Symbol(Trimmed(rest));
        if (command == "label")
            return keyframe && m.frame->AssignFrameLabel(keyframe, Trimmed(rest).c_str(), true) == 0;
        if (command == "script")
            return keyframe &&
                   m.frame->SetActionScript(keyframe, Trimmed(rest).c_str(), ZNXFrameModule::kZNXKeepText) == 0;
        return false;
    }

private:
    bool Layer(const std::string& name)
    {
        void* layer = nullptr;
        if (m.layer->CreateLayer(layer, page, true, 0) != 0 || m.layer->SetLayerName(layer, name.c_str()) != 0)
            return false;
        void* first = nullptr;
        if (m.frame->GetFrame(first, layer, 0) != 0)
            return false;
        frame = keyframe = first;
        return true;
    }

    bool Rect(std::string rest)
    {
        long x = 0, y = 0, w = 0, h = 0;
        ZNXColor colour{};
        if (!Number(Word(rest), x) || !Number(Word(rest), y) || !Number(Word(rest), w) || !Number(Word(rest), h) ||
            !Colour(Word(rest), colour) || !Word(rest).empty() || !frame)
            return false;
        ZNXShapeModule::ZNXShapeDescription* description = m.shape->InitShapeDescription();
        ZNXShapeModule::ZNXLineStyle* line = m.shape->InitLineStyle();
        ZNXShapeModule::ZNXFillStyle* fill = m.shape->InitFillStyle();
        description->SetRectangle();
        description->SetBounds(ZNXRect{x * 20, y * 20, (x + w) * 20, (y + h) * 20});
        fill->SetSolidFill(colour);
        void* shape = nullptr;
        const int status = m.shape->CreateShape(shape, frame, ZNXShapeModule::kZNXAfterLast, description, line, fill);
        m.shape->DestroyShapeDescription(description);
        m.shape->DestroyLineStyle(line);
        m.shape->DestroyFillStyle(fill);
        return status == 0;
    }

    bool Symbol(const std::string& path)
    {
        const size_t slash = path.find('/');
        if (slash == std::string::npos || slash == 0 || slash + 1 >= path.size())
            return false;
        const std::string folderName = path.substr(0, slash);
        const std::string name = path.substr(slash + 1);
        void* folder = nullptr;
        if (m.library->SelectFolder(folder, folderName.c_str()) != 0 &&
            m.library->CreateFolder(folder, folderName.c_str(), nullptr) != 0)
            return false;
        void* item = nullptr;
        return m.library->CreateItem(item, name.c_str(), ZNXLibraryModule::kZNXMovieClip, folder) == 0;
    }

    const BoxModules& m;
    void* page = nullptr;
    void* frame = nullptr;    // where rectangles go
    void* keyframe = nullptr; // what labels and scripts go to
};

} // namespace
} // namespace boxreader

bool AcquireBoxModules(ZNXMAC* access, BoxModules& modules)
{
    using boxreader::Acquire;
    return access && Acquire(access, "ZNXShapeModule", modules.shape) &&
           Acquire(access, "ZNXLibraryModule", modules.library) && Acquire(access, "ZNXMovieModule", modules.movie) &&
           Acquire(access, "ZNXLayerModule", modules.layer) && Acquire(access, "ZNXFrameModule", modules.frame);
}

int ImportBoxText(const BoxModules& modules, const char* text, unsigned long length)
{
    boxreader::Reader reader(modules);
    if (!reader.Start())
        return 1;
    std::string all(text ? text : "", text ? length : 0);
    int number = 0;
    size_t at = 0;
    while (at <= all.size()) {
        const size_t end = all.find('\n', at);
        const std::string line = all.substr(at, end == std::string::npos ? std::string::npos : end - at);
        ++number;
        if (line.find('\0') != std::string::npos || !reader.Line(line))
            return number;
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    return 0;
}
