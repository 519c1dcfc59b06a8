/*
 * Builds drawing content from lines of text by calling the importer modules gathered in a
 * BoxModules. AcquireBoxModules must have returned true before ImportBoxText runs, because the
 * module pointers are used without a test. ImportBoxText makes one Reader, lets Start fetch the
 * import's target and then passes it the lines in order until one fails. Line picks a method by
 * the first word, and the small parsing functions take the rest apart. Lines act on later ones
 * through the Reader's fields, which hold the current frame, keyframe and last object. Content
 * made before a failing line is not taken back here.
 */
#include "BoxReader.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace boxreader {
namespace {

// Bounds every coordinate and size, so the largest edge is (1000000 + 1000000) * 20 = 40000000,
// which fits in 32 bits.
constexpr long kMostPixels = 1000000;

template <class Module>
bool Acquire(ZNXMAC* access, const char* name, Module*& module)
{
    // The module comes back as a void pointer and is cast to the type of the field passed in.
    // Nothing checks that `name` and that type belong together, so the pairs in AcquireBoxModules
    // must be kept right by hand.
    void* found = nullptr;
    if (access->ZNXAcquireModule(name, kZNXModuleVersion6, &found) != 0 || !found)
        return false;
    module = static_cast<Module*>(found);
    return true;
}

// The next word of `rest` (up to a blank), taken off it.
std::string Word(std::string& rest)
{
    // With " 10 20" the word is "10" and `rest` becomes " 20"; the blank left in front is skipped
    // by the next call. An empty result means that no word was left, which callers use both to
    // find missing arguments and to refuse surplus ones.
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
    // A carriage return is cut only at the end. Blanks inside the text stay, so labels, scripts
    // and names may hold several words.
    const size_t end = text.find_last_not_of(" \t\r");
    return text.substr(start, end - start + 1);
}

bool Number(const std::string& word, long& out)
{
    // Twelve characters are ample for the permitted range, and longer words are refused before
    // they are converted.
    if (word.empty() || word.size() > 12)
        return false;
    char* end = nullptr;
    const long value = std::strtol(word.c_str(), &end, 10);
    // `*end` must be the terminator, so "12px" and "abc" both fail. `out` is written only on
    // success.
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
        // Each digit shifts the earlier ones up by four bits: "#FF8000" ends as 0xFF8000, which
        // the shifts below split into 255, 128 and 0. The narrowing casts keep the low byte of
        // each, and the colour is always opaque.
        value = value * 16 + static_cast<unsigned>(digit);
    }
    out = ZNXColor{static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 8),
                   static_cast<unsigned char>(value), 255};
    return true;
}

// The double a filter property takes, or the 32-bit flag, colour or word.
enum class PropertyKind { Number, Flag, Colour, Word };
// Decides what the untyped pointer given to SetFilterProperty must point to. Letter case is
// ignored, and a property not listed here counts as a number, so a new property of another type
// has to be added to one of the lists.
PropertyKind KindOf(const std::string& property)
{
    std::string lower;
    for (char c : property)
        lower.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c));
    if (lower == "knockout" || lower == "inner" || lower == "hideobject")
        return PropertyKind::Flag;
    if (lower == "color" || lower == "shadowcolor" || lower == "highlightcolor")
        return PropertyKind::Colour;
    if (lower == "quality" || lower == "type")
        return PropertyKind::Word;
    return PropertyKind::Number;
}

// Keeps image files directly in the import's folder: "photo.png" passes, while "sub/photo.png" and
// ".." do not.
bool PlainFileName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos;
}

// Only the letters of `text` are folded to lower case, so `tail` must be given in lower case;
// "A.PNG" then matches ".png".
bool EndsWith(const std::string& text, const char* tail)
{
    const size_t length = std::strlen(tail);
    if (text.size() < length)
        return false;
    for (size_t i = 0; i < length; ++i) {
        char c = text[text.size() - length + i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
        if (c != tail[i])
            return false;
    }
    return true;
}

class Reader {
public:
    Reader(const BoxModules& modules, const char* folder) : m(modules), base(folder ? folder : "") {}

    // Must succeed before the first call of Line, since it sets the page and frames that the
    // commands work on.
    bool Start()
    {
        ZNXPlugInTarget target{};
        if (m.movie->GetPlugInTarget(target) != 0)
            return false;
        page = target.page;
        // Shapes, text, bitmaps and instances go into the group when the import targets one.
        // Labels and scripts cannot follow them there and stay with the frame, hence the two
        // fields.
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
        // Comes after the test for blank lines and comments, so those do not advance the dialog.
        // The "progress" line that opens the dialog does not count itself either, as `progressing`
        // is still false here.
        if (progressing)
            m.dialog->StepProgressDialog();
        if (command == "layer")
            return Layer(Trimmed(rest));
        if (command == "rect")
            return Rect(rest);
        if (command == "symbol")
            return Symbol(Trimmed(rest));
        // Without a keyframe the line fails before the module is called.
        if (command == "label")
            return keyframe && m.frame->AssignFrameLabel(keyframe, Trimmed(rest).c_str(), true) == 0;
        if (command == "script")
            return keyframe &&
                   m.frame->SetActionScript(keyframe, Trimmed(rest).c_str(), ZNXFrameModule::kZNXKeepText) == 0;
        if (command == "text")
            return Text(rest);
        if (command == "bitmap")
            return Bitmap(Trimmed(rest));
        if (command == "instance")
            return Instance(rest);
        if (command == "filter")
            return Filter(rest);
        // `last` is null until a text or an instance has been made, so a "blend" line ahead of
        // both fails. Rectangles and bitmaps do not set it.
        if (command == "blend")
            return last && m.graphics->SetBlendMode(last, Trimmed(rest).c_str()) == 0;
        if (command == "progress")
            return Progress(Trimmed(rest));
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
        // Changed only after the layer has been made and named and its first frame found. From
        // here on new content leaves the target group, if there was one, and goes to this layer.
        // `last` is kept, so a filter still reaches an object on the earlier layer.
        frame = keyframe = first;
        return true;
    }

    bool Rect(std::string rest)
    {
        long x = 0, y = 0, w = 0, h = 0;
        ZNXColor colour{};
        // `||` works from left to right, and each Word takes the next word off `rest`, so the
        // order of these tests is the order of the arguments. The last Word must come back empty,
        // which refuses a line with anything after the colour.
        if (!Number(Word(rest), x) || !Number(Word(rest), y) || !Number(Word(rest), w) || !Number(Word(rest), h) ||
            !Colour(Word(rest), colour) || !Word(rest).empty() || !frame)
            return false;
        ZNXShapeModule::ZNXShapeDescription* description = m.shape->InitShapeDescription();
        ZNXShapeModule::ZNXLineStyle* line = m.shape->InitLineStyle();
        ZNXShapeModule::ZNXFillStyle* fill = m.shape->InitFillStyle();
        description->SetRectangle();
        // Pixels times 20, given as edges and not as a size: "10 20 30 40" becomes 200, 400, 800,
        // 1200.
        description->SetBounds(ZNXRect{x * 20, y * 20, (x + w) * 20, (y + h) * 20});
        fill->SetSolidFill(colour);
        void* shape = nullptr;
        const int status = m.shape->CreateShape(shape, frame, ZNXShapeModule::kZNXAfterLast, description, line, fill);
        // The three descriptions are released before the status is looked at, so a failed
        // CreateShape does not leak them.
        m.shape->DestroyShapeDescription(description);
        m.shape->DestroyLineStyle(line);
        m.shape->DestroyFillStyle(fill);
        return status == 0;
    }

    bool Symbol(const std::string& path)
    {
        const size_t slash = path.find('/');
        // Both sides of the first slash must have text: "Shapes/Box" gives "Shapes" and "Box",
        // while "/Box", "Shapes/" and "Box" fail.
        if (slash == std::string::npos || slash == 0 || slash + 1 >= path.size())
            return false;
        const std::string folderName = path.substr(0, slash);
        const std::string name = path.substr(slash + 1);
        void* folder = nullptr;
        // The folder is created only when it cannot be selected, so several symbols can share one
        // folder.
        if (m.library->SelectFolder(folder, folderName.c_str()) != 0 &&
            m.library->CreateFolder(folder, folderName.c_str(), nullptr) != 0)
            return false;
        void* item = nullptr;
        return m.library->CreateItem(item, name.c_str(), ZNXLibraryModule::kZNXMovieClip, folder) == 0;
    }

    // Moves without turning or scaling; x and y are pixels and are multiplied by 20 like the
    // bounds in Rect, so (10, 5) moves by (200, 100).
    static ZNXMatrix Translation(long x, long y) { return ZNXMatrix{0x10000, 0, 0, 0x10000, x * 20, y * 20}; }

    bool Text(std::string rest)
    {
        long x = 0, y = 0;
        if (!Number(Word(rest), x) || !Number(Word(rest), y) || !frame)
            return false;
        const std::string words = Trimmed(rest);
        ZNXTextModule::ZNXTextOptions* options = m.text->InitTextOptions();
        ZNXTextModule::ZNXParagraphOptions* paragraph = m.text->InitParagraphOptions();
        ZNXTextModule::ZNXCharacterOptions* character = m.text->InitCharacterOptions();
        options->SetStatic(false, true);
        character->SetFontHeight(480);
        character->SetColor(ZNXColor{0, 0, 0, 255});
        void* field = nullptr;
        ZNXMatrix place = Translation(x, y);
        // `&&` stops at the first failure, and `done` carries the result past the three Destroy
        // calls below, which therefore run in every case.
        bool done = m.text->CreateText(field, frame, options) == 0 && m.text->ApplyTransformation(field, place) == 0;
        // The module reads UTF-8 here, whatever the parameter's type.
        done = done && m.text->AddWideCharacters(field, reinterpret_cast<const char16_t*>(words.c_str()),
                                                 static_cast<unsigned long>(words.size()), paragraph,
                                                 character) == 0;
        m.text->DestroyTextOptions(options);
        m.text->DestroyParagraphOptions(paragraph);
        m.text->DestroyCharacterOptions(character);
        // Set only for a finished field, so a filter or blend mode never goes to one that was left
        // half made.
        if (done)
            last = field;
        return done;
    }

    bool Bitmap(const std::string& name)
    {
        // An empty `base` means the caller gave no folder, and then no bitmap can be loaded.
        // Otherwise folder and name are joined as they are, so `base` must end in a slash.
        if (!PlainFileName(name) || base.empty() || !frame)
            return false;
        const ZNXBitmapModule::_fileFormat format =
            EndsWith(name, ".png")                             ? ZNXBitmapModule::kZNXPNG
            : EndsWith(name, ".gif")                           ? ZNXBitmapModule::kZNXGIF
            : EndsWith(name, ".jpg") || EndsWith(name, ".jpeg") ? ZNXBitmapModule::kZNXJPEG
                                                               : static_cast<ZNXBitmapModule::_fileFormat>(-1);
        void* placed = nullptr;
        return m.bitmap->LoadBitmapFromFile(placed, frame, (base + name).c_str(), format, true) == 0;
    }

    bool Instance(std::string rest)
    {
        const std::string path = Word(rest);
        long x = 0, y = 0;
        if (path.empty() || !Number(Word(rest), x) || !Number(Word(rest), y) || !frame)
            return false;
        std::string name = Trimmed(rest);
        void* item = nullptr;
        const size_t slash = path.rfind('/');
        // A bare name is looked up without a folder. Otherwise the last slash divides folder and
        // item, and the folder has to be found before the item can be looked up in it.
        if (slash == std::string::npos) {
            if (m.library->SelectItem(item, path.c_str()) != 0)
                return false;
        } else {
            void* folder = nullptr;
            if (m.library->SelectFolder(folder, path.substr(0, slash).c_str()) != 0 ||
                m.library->SelectItemInFolder(item, folder, path.substr(slash + 1).c_str()) != 0)
                return false;
        }
        void* made = nullptr;
        ZNXMatrix place = Translation(x, y);
        if (m.instance->CreateItemInstance(made, frame, item) != 0 ||
            m.instance->ApplyTransformation(made, place) != 0)
            return false;
        bool valid = true;
        if (m.instance->ValidateInstanceName(name.c_str(), valid) != 0)
            return false;
        if (!valid) {
            // The repair writes into the buffer of `name` itself, so the old name has to be copied
            // first for the trace line.
            const std::string was = name;
            if (m.instance->FixBadInstanceName(name.data()) != 0)
                return false;
            m.utils->OutputWindowAddLine(("instance name " + was + " repaired to " + name).c_str());
        }
        // An instance without a name is allowed and simply gets none. `last` is set after this, so
        // it moves on only when the whole line has worked.
        if (!name.empty() && m.instance->AssignInstanceName(made, name.c_str()) != 0)
            return false;
        last = made;
        return true;
    }

    bool Filter(std::string rest)
    {
        const std::string name = Word(rest);
        const std::string property = Word(rest);
        const std::string value = Word(rest);
        // AddFilter stands last in the chain, so it runs only once the line's shape is known to be
        // right. The value is parsed later, so a bad value fails the line with the filter already
        // added.
        if (!last || name.empty() || property.empty() || !Word(rest).empty() ||
            m.graphics->AddFilter(last, name.c_str(), 0xFFFFFFFFul) != 0)
            return false;
        if (property == "-")
            return true;
        const unsigned long lastFilter = 0xFFFFFFFFul;
        switch (KindOf(property)) {
        case PropertyKind::Flag: {
            long flag = 0;
            if (!Number(value, flag))
                return false;
            // Any number other than 0 counts as true and is stored as 1. The variable must have 32
            // bits because SetFilterProperty gets only its address; for the same reason the other
            // cases each pass their own type.
            int32_t word = flag != 0;
            return m.graphics->SetFilterProperty(last, lastFilter, property.c_str(), &word) == 0;
        }
        case PropertyKind::Colour: {
            ZNXColor colour{};
            return Colour(value, colour) &&
                   m.graphics->SetFilterProperty(last, lastFilter, property.c_str(), &colour) == 0;
        }
        case PropertyKind::Word: {
            // Widened character by character, and u16string keeps a terminator after the text,
            // which the module needs because no length is passed.
            std::u16string word(value.begin(), value.end());
            return m.graphics->SetFilterProperty(last, lastFilter, property.c_str(), word.data()) == 0;
        }
        case PropertyKind::Number:
            break;
        }
        char* end = nullptr;
        double number = std::strtod(value.c_str(), &end);
        // Written as a negated range so that NaN, which fails every comparison, is refused along
        // with infinity and numbers too large.
        if (value.empty() || !end || *end != 0 || !(number > -1e6 && number < 1e6))
            return false;
        return m.graphics->SetFilterProperty(last, lastFilter, property.c_str(), &number) == 0;
    }

    bool Progress(const std::string& count)
    {
        long steps = 0;
        // The upper limit is what the unsigned short below can hold; a larger count would wrap
        // round in the cast.
        if (!Number(count, steps) || steps < 1 || steps > 65535)
            return false;
        if (m.dialog->StartProgressDialog(0, static_cast<unsigned short>(steps), 1) != 0)
            return false;
        progressing = true;
        return true;
    }

    // A reference, not a copy: the BoxModules must outlive the Reader, which ImportBoxText ensures
    // by keeping the Reader local.
    const BoxModules& m;
    std::string base;     // where image files are
    void* last = nullptr; // the last text or instance, which filters and blend modes go to
    bool progressing = false;
    void* page = nullptr;
    void* frame = nullptr;    // where rectangles go
    void* keyframe = nullptr; // what labels and scripts go to
};

} // namespace
} // namespace boxreader

bool AcquireBoxModules(ZNXMAC* access, BoxModules& modules)
{
    using boxreader::Acquire;
    // Stops at the first module that cannot be had, leaving the fields after it unset, so
    // `modules` may be used only after true.
    return access && Acquire(access, "ZNXShapeModule", modules.shape) &&
           Acquire(access, "ZNXLibraryModule", modules.library) && Acquire(access, "ZNXMovieModule", modules.movie) &&
           Acquire(access, "ZNXLayerModule", modules.layer) && Acquire(access, "ZNXFrameModule", modules.frame) &&
           Acquire(access, "ZNXTextModule", modules.text) && Acquire(access, "ZNXBitmapModule", modules.bitmap) &&
           Acquire(access, "ZNXItemInstanceModule", modules.instance) &&
           Acquire(access, "ZNXGraphicsModule", modules.graphics) && Acquire(access, "ZNXDialogModule", modules.dialog) &&
           Acquire(access, "ZNXUtilsModule", modules.utils);
}

int ImportBoxText(const BoxModules& modules, const char* text, unsigned long length, const char* folder)
{
    boxreader::Reader reader(modules, folder);
    // A target that cannot be fetched is reported as 1, the same value as a failure on the first
    // line.
    if (!reader.Start())
        return 1;
    std::string all(text ? text : "", text ? length : 0);
    int number = 0;
    size_t at = 0;
    // `<=` lets the empty piece after a final line break through, and also an empty text; both are
    // read as a blank line and succeed. For "a\n" the second pass starts at 2, the size of the
    // text, and finds no further break.
    while (at <= all.size()) {
        const size_t end = all.find('\n', at);
        const std::string line = all.substr(at, end == std::string::npos ? std::string::npos : end - at);
        ++number;
        // Zero bytes are refused because the commands hand their text on as C strings, which would
        // end at the first one.
        if (line.find('\0') != std::string::npos || !reader.Line(line))
            return number;
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    return 0;
}
