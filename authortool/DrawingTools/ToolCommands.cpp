/*
 * Runs the named tool commands by translating command ids into tool numbers. Rebuild looks up the
 * names of toolCmdInfo in the command registry and fills m_commandToTool, which the other methods
 * read. DoHandleCommand takes the number from that map, lets AdjustForFamilies swap it for a
 * sibling, then flips a mode or activates the tool. The two stroke size commands are not in the
 * map and are compared on their own.
 */
#include "DrawingTools/ToolCommands.h"

#include <memory>

#include "DrawingTools/BuiltinTools.h"
#include "DrawingTools/ToolManager.h"

namespace kestopro {

namespace {

struct ToolCmdInfo {
    int tool;
    const char16_t* name;
};

// The loop in Rebuild stops at the row with -1, so new rows go above it.
constexpr ToolCmdInfo toolCmdInfo[] = {
    {33508, u"Tool.Selection"},
    {33502, u"Tool.SubSelection"},
    {33507, u"Tool.FreeTransform"},
    {33506, u"Tool.GradientTransform"},
    {33510, u"Tool.Lasso"},
    {33501, u"Tool.Pen"},
    {33645, u"Tool.PenAddAnchor"},
    {33646, u"Tool.PenDeleteAnchor"},
    {33647, u"Tool.PenConvertAnchor"},
    {33322, u"Tool.Line"},
    {33325, u"Tool.Rectangle"},
    {33323, u"Tool.Oval"},
    {33713, u"Tool.RectanglePrimitive"},
    {33712, u"Tool.OvalPrimitive"},
    {33512, u"Tool.Pencil"},
    {33503, u"Tool.Brush"},
    {32829, u"Tool.PaintBucket"},
    {33324, u"Tool.InkBottle"},
    {33505, u"Tool.EyeDropper"},
    {33504, u"Tool.Eraser"},
    {33509, u"Tool.Hand"},
    {33511, u"Tool.Zoom"},
    {33118, u"Tool.LassoPoly"},
    {33120, u"Tool.MagicWand"},
    {50851, u"Tool.ObjectModel"},
    {33513, u"Tool.Text"},
    {51119, u"Tool.Global3D"},
    {33740, u"Tool.3DRotate"},
    {33739, u"Tool.3DTranslate"},
    {-1, nullptr},
};

// These repeat numbers from the table above; the two must be changed together or the family and
// mode tests stop matching.
constexpr int kRectangle = 33325;
constexpr int kRectanglePrimitive = 33713;
constexpr int kOval = 33323;
constexpr int kOvalPrimitive = 33712;
constexpr int kLasso = 33510;
constexpr int kPolygonLasso = 33118;
constexpr int kMagicWand = 33120;
constexpr int kObjectModel = 50851;
constexpr int kGlobal3D = 51119;

std::int32_t IdOf(const char16_t* name)
{
    return orrin::uisupport::CommandRegistry::Get().CommandIDForName(name);
}

// The stroke size commands, asked on every command update.
const orrin::uisupport::NamedCommandID& DecreaseStrokeSize()
{
    static const orrin::uisupport::NamedCommandID id(u"Tool.DecreaseStrokeSize");
    return id;
}

const orrin::uisupport::NamedCommandID& IncreaseStrokeSize()
{
    static const orrin::uisupport::NamedCommandID id(u"Tool.IncreaseStrokeSize");
    return id;
}

} // namespace

ToolCommandAttachment* ToolCommandAttachment::GetInstance()
{
    static std::unique_ptr<ToolCommandAttachment> instance(new ToolCommandAttachment);
    return instance.get();
}

ToolCommandAttachment::ToolCommandAttachment() { Rebuild(); }

void ToolCommandAttachment::Rebuild()
{
    m_commandToTool.clear();
    for (const ToolCmdInfo* row = toolCmdInfo; row->tool != -1; ++row) {
        const std::int32_t id = IdOf(row->name);
        // An id of 0 counts as no command and is left out, so command 0 finds no tool. If two
        // names share an id, emplace keeps the earlier row.
        if (id != 0)
            m_commandToTool.emplace(id, row->tool);
    }
}

bool ToolCommandAttachment::ToolIDtoCommandID(int tool, std::int32_t& command) const
{
    // The map is keyed by command, so finding a tool means walking it; the output is left
    // untouched when false is returned.
    for (const auto& [id, t] : m_commandToTool)
        if (t == tool) {
            command = id;
            return true;
        }
    return false;
}

int ToolCommandAttachment::AdjustForFamilies(int tool) const
{
    CKestoToolManager* m = CKestoToolManager::GetInstance();
    if (tool == kRectangle || tool == kOval) {
        const bool rect = tool == kRectangle;
        PENCIL* pencil = m->Pencil();
        const int plainMode = rect ? 17 : 18;
        const int primitiveMode = rect ? 21 : 20;
        const int plain = rect ? kRectangle : kOval;
        const int primitive = rect ? kRectanglePrimitive : kOvalPrimitive;
        const bool plainLast = rect ? pencil->plainRectangleLastUsed : pencil->plainOvalLastUsed;
        // With the pencil active in mode 17, Tool.Rectangle (33325) gives 33713, and in mode 21 it
        // gives 33325 again. In another mode, or with another tool active, the variant used last
        // comes back.
        if (m->ThePencilIsActive(true)) {
            if (pencil->GetMode() == plainMode)
                return primitive;
            if (pencil->GetMode() == primitiveMode)
                return plain;
        }
        return plainLast ? plain : primitive;
    }
    if (tool == kLasso) {
        // The wand is a property of the lasso tool, so an active lasso tool can stand for either.
        // Lasso without the wand gives 33118, the polygon lasso 33120, and lasso with the wand
        // 33510 again.
        const bool wand = m->Lasso()->GetToolProperty(CLassoTool::kPropMagicWand) != 0;
        if (m->TheLassoToolIsActive(true))
            return wand ? kLasso : kPolygonLasso;
        if (m->ThePolygonSelectToolIsActive(true))
            return kMagicWand;
        if (wand)
            return kMagicWand;
        return CPolygonSelectTool::polygonLassoLastUsed ? kPolygonLasso : kLasso;
    }
    return tool;
}

bool ToolCommandAttachment::DoHandleCommand(std::int32_t command)
{
    if (!GetActiveSketchView())
        return false;
    auto it = m_commandToTool.find(command);
    if (it != m_commandToTool.end()) {
        CKestoToolManager* m = CKestoToolManager::GetInstance();
        const int tool = AdjustForFamilies(it->second);
        // These two numbers are modes, not tools, so they flip a setting and do not go through
        // ActivateTool.
        if (tool == kObjectModel)
            m->SetUseObjectDrawingModel(!m->useObjectDrawingModel);
        else if (tool == kGlobal3D)
            m->SetUseGlobal3DTransform(!m->useGlobal3DTransform, true);
        else
            m->ActivateTool(tool);
        return true;
    }
    const std::int32_t decrease = DecreaseStrokeSize().Get();
    const std::int32_t increase = IncreaseStrokeSize().Get();
    // The test against 0 keeps command 0 from matching a stroke size id that is itself 0.
    if (command != 0 && (command == decrease || command == increase)) {
        // The stroke size belongs to the current tool of an existing manager.
        CToolManager* manager = CToolManager::Get();
        TOOL* current = manager ? manager->GetActiveTool() : nullptr;
        if (!current)
            return false;
        if (command == decrease)
            current->DecreaseStrokeSize();
        else
            current->IncreaseStrokeSize();
        return true;
    }
    return false;
}

bool ToolCommandAttachment::DoCommandEnabled(std::int32_t command, bool& enabled, bool&, std::u16string&)
{
    const bool ours = m_commandToTool.count(command) != 0 ||
                      (command != 0 && (command == DecreaseStrokeSize().Get() ||
                                        command == IncreaseStrokeSize().Get()));
    // The enabled flag is written only for commands in the map or for stroke size; for others it
    // keeps the caller's value. The checked state and the text are not touched.
    if (ours)
        enabled = true;
    return ours;
}

} // namespace kestopro
