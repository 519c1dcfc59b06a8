#include "TestMovie/standin/FramePlayer.h"

#include "SWFExport/SwfMovie.h"
#include "SWFExport/SwfReader.h"
#include "orrin/Timers.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <fstream>
#include <memory>
#include <vector>

namespace FramePlayer {

// The first frame: each placed shape's fill regions in stage twips.
struct MovieFrame {
    struct Segment {
        double x0, y0, x1, y1;
    };
    // x' = a x + c y + tx, y' = b x + d y + ty.
    struct Affine {
        double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
        Affine Then(const Affine& outer) const
        {
            return {outer.a * a + outer.c * b, outer.b * a + outer.d * b, outer.a * c + outer.c * d,
                    outer.b * c + outer.d * d, outer.a * tx + outer.c * ty + outer.tx, outer.b * tx + outer.d * ty + outer.ty};
        }
        bool Inverse(Affine& out) const
        {
            const double det = a * d - b * c;
            if (std::fabs(det) < 1e-12)
                return false;
            out = {d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
            return true;
        }
    };
    struct Region {
        std::uint32_t colour = 0;  // 0xAARRGGBB, straight alpha
        std::vector<Segment> segments;
        double strokeWidth = 0;    // twips; 0 for a fill
        int gradient = 0;          // 1 linear, 2 radial; 0 a plain colour
        GRADIENT stops{};
        Affine toGradient;         // stage twips to the gradient square (-16384..16384)
    };
    std::vector<Region> regions;  // in drawing order
    double originX = 0, originY = 0;
};

namespace {

constexpr std::uint8_t kShowFrame = 1;
constexpr std::uint8_t kSetBackgroundColor = 9;
constexpr std::uint8_t kPlaceObject2 = 26;
constexpr std::uint8_t kDefineSprite = 39;
constexpr std::uint8_t kRemoveObject2 = 28;

using Segment = MovieFrame::Segment;
using Region = MovieFrame::Region;

std::uint32_t ColourOf(const CSwfTagDefineShape::FillStyle& style)
{
    const CSwfTagDefineShape::FillStyle* plain = &style;
    if (style.type == 0x00)
        return (std::uint32_t(plain->alpha) << 24) | (std::uint32_t(plain->red) << 16) |
               (std::uint32_t(plain->green) << 8) | plain->blue;
    if ((style.type == 0x10 || style.type == 0x12 || style.type == 0x13) && style.gradient.count > 0) {
        // A gradient in the mean of its colours.
        const int count = std::min<int>(style.gradient.count, 16);
        std::uint32_t sum[4] = {};
        for (int i = 0; i < count; ++i) {
            const GRADIENT::Record& record = style.gradient.records[i];
            sum[0] += style.gradient.hasAlpha ? record.alpha : 255;
            sum[1] += record.red;
            sum[2] += record.green;
            sum[3] += record.blue;
        }
        return ((sum[0] / count) << 24) | ((sum[1] / count) << 16) | ((sum[2] / count) << 8) | (sum[3] / count);
    }
    return 0;  // bitmap fills are not drawn
}

// A shape's fill regions in its own twips.
std::vector<Region> DecodeShape(const CSwf& swf, const CSwfTagDefineShape& shape, std::size_t& edgeBudget)
{
    std::vector<Region> regions;
    const CSwfTagDefineShape::StyleNode* node = shape.m_styles.get();
    if (!node)
        return regions;
    CSwfParser p(const_cast<unsigned char*>(swf.m_data.data()), static_cast<uint32_t>(swf.m_data.size()));
    std::size_t base = 0, lineBase = 0;
    std::vector<Region> strokes;
    int fillBits = 0, lineBits = 0;
    auto startNode = [&] {
        p.SetPos(node->bitsPosition);
        p.InitBits();
        fillBits = static_cast<int>(p.GetBits(4));
        lineBits = static_cast<int>(p.GetBits(4));
        base = regions.size();
        for (const auto& style : node->fillStyles) {
            Region region{ColourOf(style), {}, 0};
            if ((style.type == 0x10 || style.type == 0x12 || style.type == 0x13) && style.gradient.count > 0) {
                region.gradient = style.type == 0x10 ? 1 : 2;
                region.stops = style.gradient;
                const MATRIX& m = style.matrix;
                // For now gradient to shape; the frame inverts it with the placement.
                region.toGradient = {m.a / 65536.0, m.b / 65536.0, m.c / 65536.0, m.d / 65536.0, double(m.tx), double(m.ty)};
            }
            regions.push_back(std::move(region));
        }
        lineBase = strokes.size();
        for (const auto& style : node->lineStyles)
            strokes.push_back({ColourOf(style), {}, std::max(20.0, double(style.width)), 0, {}, {}});
    };
    startNode();
    std::uint32_t fill0 = 0, fill1 = 0, line = 0;
    double x = 0, y = 0;
    auto add = [&](double x1, double y1) {
        for (std::uint32_t fill : {fill0, fill1})
            if (fill > 0 && fill <= node->fillStyles.size() && fill0 != fill1 && edgeBudget > 0) {
                regions[base + fill - 1].segments.push_back({x, y, x1, y1});
                --edgeBudget;
            }
        if (line > 0 && line <= node->lineStyles.size() && edgeBudget > 0) {
            strokes[lineBase + line - 1].segments.push_back({x, y, x1, y1});
            --edgeBudget;
        }
        x = x1;
        y = y1;
    };
    for (std::size_t records = 0; records < kMaxEdges * 4 && !p.Overrun(); ++records) {
        if (p.GetBits(1)) {
            const bool straight = p.GetBits(1) != 0;
            const int n = static_cast<int>(p.GetBits(4)) + 2;
            if (straight) {
                double dx = 0, dy = 0;
                if (p.GetBits(1)) {
                    dx = p.GetSBits(n);
                    dy = p.GetSBits(n);
                } else if (p.GetBits(1)) {
                    dy = p.GetSBits(n);
                } else {
                    dx = p.GetSBits(n);
                }
                add(x + dx, y + dy);
            } else {
                const double cx = x + p.GetSBits(n), cy = y + p.GetSBits(n);
                const double ax = cx + p.GetSBits(n), ay = cy + p.GetSBits(n);
                const double sx = x, sy = y;
                constexpr int kSteps = 8;
                for (int i = 1; i <= kSteps; ++i) {
                    const double t = double(i) / kSteps, u = 1 - t;
                    add(u * u * sx + 2 * u * t * cx + t * t * ax, u * u * sy + 2 * u * t * cy + t * t * ay);
                }
            }
            continue;
        }
        const std::uint32_t flags = p.GetBits(5);
        if (flags == 0)
            break;
        if (flags & 0x01) {
            const int n = static_cast<int>(p.GetBits(5));
            x = p.GetSBits(n);
            y = p.GetSBits(n);
        }
        if (flags & 0x02)
            fill0 = p.GetBits(fillBits);
        if (flags & 0x04)
            fill1 = p.GetBits(fillBits);
        if (flags & 0x08)
            line = p.GetBits(lineBits);
        if (flags & 0x10) {
            node = node->next.get();
            if (!node)
                break;
            startNode();
            fill0 = fill1 = line = 0;
        }
    }
    // Strokes over the fills.
    for (Region& stroke : strokes)
        regions.push_back(std::move(stroke));
    return regions;
}

// What a display list entry of the first frame shows.
struct Placement {
    std::uint16_t id = 0;
    MovieFrame::Affine matrix;
    CXFORM colour{};
    bool hasColour = false;
};

// The display list of a timeline at a frame (0 the first): placements,
// moves and removals up to that frame's ShowFrame, by depth.
std::map<std::uint16_t, Placement> FramePlacements(const std::vector<const CSwfTag*>& timeline, int frameIndex)
{
    std::map<std::uint16_t, Placement> placed;
    int frame = 0;
    for (const CSwfTag* tag : timeline) {
        if (tag->m_code == kShowFrame) {
            if (frame++ >= frameIndex)
                break;
            continue;
        }
        if (tag->m_code == kRemoveObject2 && tag->m_data && tag->m_dataLen >= 2) {
            placed.erase(static_cast<std::uint16_t>(tag->m_data[0] | (tag->m_data[1] << 8)));
            continue;
        }
        if (tag->m_code != kPlaceObject2)
            continue;
        // With a character the reader keeps flags and depth apart; a move
        // keeps its whole body.
        std::uint8_t flags = 0;
        std::uint16_t depth = 0;
        const unsigned char* data = tag->m_data;
        std::uint32_t length = tag->m_dataLen;
        Placement* entry = nullptr;
        if (const auto* place = dynamic_cast<const CSwfTagPlaceObject2*>(tag)) {
            flags = place->m_placeFlags;
            depth = place->m_depth;
            Placement& target = placed[depth];
            if (!(flags & 0x01))
                target = Placement{};
            target.id = place->m_id;
            entry = &target;
        } else {
            if (!data || length < 3)
                continue;
            flags = data[0];
            depth = static_cast<std::uint16_t>(data[1] | (data[2] << 8));
            data += 3;
            length -= 3;
            auto it = placed.find(depth);
            if (!(flags & 0x01) || it == placed.end())
                continue;  // a move of nothing
            entry = &it->second;
        }
        if (data && length > 0 && (flags & 0x0C)) {
            CSwfParser p(const_cast<unsigned char*>(data), length);
            if (flags & 0x04) {
                MATRIX m{0x10000, 0, 0, 0x10000, 0, 0};
                p.GetMatrix(&m);
                entry->matrix = {m.a / 65536.0, m.b / 65536.0, m.c / 65536.0, m.d / 65536.0, double(m.tx), double(m.ty)};
            }
            if (flags & 0x08) {
                p.GetColorTransform(&entry->colour, true);
                entry->hasColour = true;
            }
            if (p.Overrun()) {
                placed.erase(depth);
                continue;
            }
        }
    }
    return placed;
}

std::uint32_t Transformed(std::uint32_t colour, const CXFORM& cx)
{
    auto channel = [](int value, int mult, int add) { return std::clamp(value * mult / 256 + add, 0, 255); };
    const int a = channel(int(colour >> 24), cx.aa, cx.ab), r = channel(int((colour >> 16) & 0xFF), cx.ra, cx.rb),
              g = channel(int((colour >> 8) & 0xFF), cx.ga, cx.gb), b = channel(int(colour & 0xFF), cx.ba, cx.bb);
    return (std::uint32_t(a) << 24) | (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | std::uint32_t(b);
}

// Adds a character's first frame, drawn through the transform and the
// colour transforms (outermost last); sprites at most 8 deep.
struct FrameBuilder {
    const CSwf& swf;
    const std::map<std::uint16_t, std::vector<const CSwfTag*>>& sprites;
    MovieFrame& frame;
    std::size_t budget = kMaxEdges;

    void Add(std::uint16_t id, const MovieFrame::Affine& transform, const std::vector<CXFORM>& colours, int nesting)
    {
        auto it = swf.m_tagsByID.find(id);
        if (it == swf.m_tagsByID.end())
            return;
        if (auto sprite = sprites.find(id); sprite != sprites.end()) {
            if (nesting >= 8)
                return;
            for (const auto& [depth, entry] : FramePlacements(sprite->second, 0)) {
                std::vector<CXFORM> inner = colours;
                if (entry.hasColour)
                    inner.insert(inner.begin(), entry.colour);
                Add(entry.id, entry.matrix.Then(transform), inner, nesting + 1);
            }
            return;
        }
        const auto* shape = dynamic_cast<const CSwfTagDefineShape*>(it->second);
        if (!shape)
            return;
        const MovieFrame::Affine& m = transform;
        const double widthScale = std::sqrt(std::fabs(m.a * m.d - m.b * m.c));
        for (Region& region : DecodeShape(swf, *shape, budget)) {
            region.strokeWidth *= widthScale;
            if (region.gradient && !region.toGradient.Then(m).Inverse(region.toGradient))
                region.gradient = 0;
            for (const CXFORM& cx : colours) {
                region.colour = Transformed(region.colour, cx);
                for (int i = 0; i < std::min<int>(region.stops.count, 16); ++i) {
                    GRADIENT::Record& r = region.stops.records[i];
                    const std::uint32_t c = Transformed(
                        (std::uint32_t(region.stops.hasAlpha ? r.alpha : 255) << 24) | (std::uint32_t(r.red) << 16) |
                            (std::uint32_t(r.green) << 8) | r.blue,
                        cx);
                    r.alpha = static_cast<std::uint8_t>(c >> 24);
                    r.red = static_cast<std::uint8_t>(c >> 16);
                    r.green = static_cast<std::uint8_t>(c >> 8);
                    r.blue = static_cast<std::uint8_t>(c);
                }
                region.stops.hasAlpha = 1;
            }
            for (Segment& s : region.segments) {
                const Segment in = s;
                s = {m.a * in.x0 + m.c * in.y0 + m.tx, m.b * in.x0 + m.d * in.y0 + m.ty, m.a * in.x1 + m.c * in.y1 + m.tx,
                     m.b * in.x1 + m.d * in.y1 + m.ty};
            }
            if ((region.colour >> 24) != 0 && !region.segments.empty())
                frame.regions.push_back(std::move(region));
        }
    }
};

// The shapes a frame of the movie shows, by depth, in stage twips.
std::shared_ptr<const MovieFrame> BuildFrame(const CSwf& swf, int frameIndex)
{
    auto frame = std::make_shared<MovieFrame>();
    frame->originX = swf.m_frameRect.xmin;
    frame->originY = swf.m_frameRect.ymin;
    // A sprite's own tags follow it in the tag list; its timeline is the
    // list of the tags it holds.
    std::map<std::uint16_t, std::vector<const CSwfTag*>> sprites;
    std::set<const CSwfTag*> nested;
    for (const auto& tag : swf.m_tags)
        if (tag && tag->m_code == kDefineSprite)
            if (const auto* sprite = dynamic_cast<const CSwfTagWithID*>(tag.get())) {
                auto& timeline = sprites[sprite->m_id];
                for (const CSwfTag* inner : sprite->m_dependencies)
                    if (inner && inner->m_code != kDefineSprite && !inner->m_definesCharacter) {
                        timeline.push_back(inner);
                        nested.insert(inner);
                    }
            }
    std::vector<const CSwfTag*> root;
    for (const auto& tag : swf.m_tags)
        if (tag && !nested.count(tag.get()))
            root.push_back(tag.get());
    FrameBuilder builder{swf, sprites, *frame};
    for (const auto& [depth, entry] : FramePlacements(root, frameIndex))
        builder.Add(entry.id, entry.matrix, entry.hasColour ? std::vector<CXFORM>{entry.colour} : std::vector<CXFORM>{}, 0);
    return frame;
}

struct Player {
    PlayerInstance* host = nullptr;
    QXBitmap bitmap;
    bool hasBitmap = false;
    bool loaded = false;
    bool looping = true;
    MovieInfo movie;
    std::unique_ptr<orrin::uisupport::Timer> clock;  // runs while the movie plays
};

Player* Of(QXPlayerHandle handle)
{
    return static_cast<Player*>(handle);
}

// Draws the stage into the bitmap and has the host redraw it.
void Render(Player& player)
{
    if (!player.hasBitmap || !player.bitmap.bits || player.bitmap.width <= 0 || player.bitmap.height <= 0)
        return;
    MovieInfo blank;
    if (player.host)
        player.movie.pixelScale = player.host->GetScaleFactor();
    DrawFrame(player.loaded ? player.movie : blank, static_cast<std::uint32_t*>(player.bitmap.bits),
              player.bitmap.width, player.bitmap.height, player.bitmap.rowBytes);
    if (player.host)
        player.host->InvalidateRect(0, 0, player.bitmap.width - 1, player.bitmap.height - 1);
}

int SetBitmap(QXPlayerHandle handle, const QXBitmap* bitmap)
{
    Player& player = *Of(handle);
    player.hasBitmap = bitmap != nullptr;
    if (bitmap)
        player.bitmap = *bitmap;
    Render(player);
    return 0;
}

int Play(QXPlayerHandle handle);
int StopPlay(QXPlayerHandle handle);

int LoadMovie(QXPlayerHandle handle, int level, const char* url, bool play)
{
    Player& player = *Of(handle);
    if (level != 0 || !url)
        return 0;
    std::ifstream in(url, std::ios::binary);
    if (!in)
        return 0;
    std::vector<std::uint8_t> bytes(kMaxMovieBytes + 1);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    const auto length = static_cast<std::size_t>(in.gcount());
    if (length > kMaxMovieBytes)
        return 0;
    MovieInfo movie;
    if (!ReadMovie(bytes.data(), length, movie))
        return 0;
    StopPlay(handle);
    movie.scaleMode = player.movie.scaleMode;
    player.movie = movie;
    player.loaded = true;
    Render(player);
    if (play)
        Play(handle);
    return 1;
}

int GetMovieBounds(QXPlayerHandle handle, std::int32_t* width, std::int32_t* height)
{
    Player& player = *Of(handle);
    *width = player.loaded ? player.movie.width : 0;
    *height = player.loaded ? player.movie.height : 0;
    return player.loaded ? 0 : -1;
}

void Tick(Player& player);

int Play(QXPlayerHandle handle)
{
    Player& player = *Of(handle);
    if (!player.loaded || player.movie.frameCount < 2)
        return 0;
    if (!player.clock)
        player.clock = std::make_unique<orrin::uisupport::Timer>([&player] { Tick(player); });
    const std::int32_t rate = std::clamp<std::int32_t>(player.movie.frameRate, 1, 120);
    if (!player.clock->IsRunning())
        player.clock->Start(static_cast<std::uint32_t>(1000 / rate), true);
    return 0;
}

int StopPlay(QXPlayerHandle handle)
{
    if (Player& player = *Of(handle); player.clock)
        player.clock->Stop();
    return 0;
}

bool IsPlaying(QXPlayerHandle handle)
{
    return Of(handle)->clock && Of(handle)->clock->IsRunning();
}

void SetLoop(QXPlayerHandle handle, bool loop)
{
    Of(handle)->looping = loop;
}

bool GetLoop(QXPlayerHandle handle)
{
    return Of(handle)->looping;
}

// The next frame at the movie's rate; at the end the first again, or the
// movie stops when it does not loop.
void Tick(Player& player)
{
    const std::int32_t next = player.movie.currentFrame + 1;
    if (next >= player.movie.frameCount) {
        if (!player.looping) {
            player.clock->Stop();
            return;
        }
        GoToFrame(player.movie, 0);
    } else {
        GoToFrame(player.movie, next);
    }
    Render(player);
}

int GotoFrame(QXPlayerHandle handle, std::int32_t frame)
{
    Player& player = *Of(handle);
    if (!player.loaded)
        return -1;
    GoToFrame(player.movie, frame);
    Render(player);
    return 0;
}

std::int32_t CurrentFrame(QXPlayerHandle handle)
{
    return Of(handle)->movie.currentFrame;
}

std::int32_t TotalFrames(QXPlayerHandle handle)
{
    return Of(handle)->loaded ? Of(handle)->movie.frameCount : 0;
}

int ZoomBy(QXPlayerHandle handle, std::int32_t factor)
{
    Player& player = *Of(handle);
    Zoom(player.movie, factor);
    Render(player);
    return 0;
}

int Zoom100(QXPlayerHandle handle)
{
    Player& player = *Of(handle);
    player.movie.zoomWidth = player.movie.zoomHeight = 0;
    player.movie.scaleMode = 3;
    Render(player);
    return 0;
}

int Home(QXPlayerHandle handle)
{
    Player& player = *Of(handle);
    player.movie.zoomWidth = player.movie.zoomHeight = 0;
    player.movie.scaleMode = 0;
    Render(player);
    return 0;
}

bool ZoomRectEmpty(QXPlayerHandle handle)
{
    return Of(handle)->movie.zoomWidth <= 0;
}

int ScaleMode(QXPlayerHandle handle)
{
    return Of(handle)->movie.scaleMode;
}

void Destroy(QXPlayerHandle handle)
{
    delete Of(handle);
}

PlayerEntryTable MakeEntries()
{
    PlayerEntryTable table;
    table.setBitmap = &SetBitmap;
    table.loadMovie = &LoadMovie;
    table.getMovieBounds = &GetMovieBounds;
    table.gotoFrame = &GotoFrame;
    table.getCurrentFrame = &CurrentFrame;
    table.getTotalFrames = &TotalFrames;
    table.play = &Play;
    table.stopPlay = &StopPlay;
    table.isPlaying = &IsPlaying;
    table.setLoop = &SetLoop;
    table.getLoop = &GetLoop;
    table.zoom = &ZoomBy;
    table.zoom100 = &Zoom100;
    table.home = &Home;
    table.zoomRectEmpty = &ZoomRectEmpty;
    table.getScaleMode = &ScaleMode;
    table.destroy = &Destroy;
    return table;
}

const PlayerEntryTable kEntries = MakeEntries();

QXPlayerHandle Create(const std::string&, PlayerInstance& host)
{
    auto* player = new Player;
    player->host = &host;
    return player;
}

} // namespace

bool ReadMovie(const std::uint8_t* bytes, std::size_t length, MovieInfo& info)
{
    if (!bytes || length < 8)
        return false;
    CSwfReader reader;
    std::unique_ptr<CSwf> swf;
    try {
        swf = reader.Read(bytes, length, true);
    } catch (...) {
        return false;
    }
    // An uncompressed movie shorter than its header says is damaged.
    if (!swf || (bytes[0] == 'F' && length < swf->m_length))
        return false;
    const SRECT& frame = swf->m_frameRect;
    const std::int64_t width = (std::int64_t(frame.xmax) - frame.xmin) / 20;
    const std::int64_t height = (std::int64_t(frame.ymax) - frame.ymin) / 20;
    if (width < 0 || height < 0 || width > 16384 || height > 16384)
        return false;
    info.width = static_cast<std::int32_t>(width);
    info.height = static_cast<std::int32_t>(height);
    info.frameCount = std::max<std::int32_t>(1, swf->m_frameCount);
    info.frameRate = swf->m_frameRate;
    info.currentFrame = 0;
    info.frame = BuildFrame(*swf, 0);
    for (const auto& tag : swf->m_tags)
        if (tag && tag->m_code == kSetBackgroundColor && tag->m_data && tag->m_dataLen >= 3) {
            info.background = 0xFF000000u | (std::uint32_t(tag->m_data[0]) << 16) |
                              (std::uint32_t(tag->m_data[1]) << 8) | tag->m_data[2];
            break;
        }
    info.movie = std::move(swf);
    return true;
}

void Zoom(MovieInfo& info, std::int32_t factor)
{
    if (!info.frame || info.width <= 0 || info.height <= 0 || factor <= 0)
        return;
    if (info.zoomWidth <= 0 || info.zoomHeight <= 0) {
        info.zoomX = info.frame->originX;
        info.zoomY = info.frame->originY;
        info.zoomWidth = info.width * 20.0;
        info.zoomHeight = info.height * 20.0;
    }
    const double f = factor / 65536.0;
    const double cx = info.zoomX + info.zoomWidth / 2, cy = info.zoomY + info.zoomHeight / 2;
    // At least a pixel of the stage, at most 64 stages.
    info.zoomWidth = std::clamp(info.zoomWidth * f, 20.0, info.width * 20.0 * 64);
    info.zoomHeight = std::clamp(info.zoomHeight * f, 20.0, info.height * 20.0 * 64);
    info.zoomX = cx - info.zoomWidth / 2;
    info.zoomY = cy - info.zoomHeight / 2;
}

void GoToFrame(MovieInfo& info, std::int32_t frame)
{
    if (!info.movie)
        return;
    info.currentFrame = std::clamp<std::int32_t>(frame, 0, std::max(0, info.frameCount - 1));
    info.frame = BuildFrame(*info.movie, info.currentFrame);
}

namespace {

// Where the stage lies in the bitmap: pixels per twip and the stage's
// origin in twips.
struct StageMapping {
    double sx = 1, sy = 1, originX = 0, originY = 0;
    std::int32_t width = 0, height = 0;
    std::uint8_t* pixels = nullptr;
    std::size_t rowBytes = 0;
    std::uint32_t* Row(std::int32_t y) const { return reinterpret_cast<std::uint32_t*>(pixels + y * rowBytes); }
};

// The gradient's colour at t (0 to 1, padded beyond), between its stops.
std::uint32_t GradientColour(const GRADIENT& stops, double t)
{
    const int count = std::min<int>(stops.count, 16);
    const double ratio = std::clamp(t, 0.0, 1.0) * 255;
    // Gradients of shapes without alpha are opaque.
    auto alphaOf = [&](const GRADIENT::Record& r) { return stops.hasAlpha ? r.alpha : std::uint8_t(255); };
    auto pack = [&](const GRADIENT::Record& r) {
        return (std::uint32_t(alphaOf(r)) << 24) | (std::uint32_t(r.red) << 16) | (std::uint32_t(r.green) << 8) | r.blue;
    };
    if (ratio <= stops.records[0].ratio)
        return pack(stops.records[0]);
    for (int i = 1; i < count; ++i) {
        const GRADIENT::Record& low = stops.records[i - 1];
        const GRADIENT::Record& high = stops.records[i];
        if (ratio > high.ratio)
            continue;
        const double span = high.ratio - low.ratio;
        const double f = span > 0 ? (ratio - low.ratio) / span : 1;
        auto mix = [&](std::uint8_t from, std::uint8_t to) {
            return static_cast<std::uint32_t>(std::lround(from + (to - from) * f));
        };
        return (mix(alphaOf(low), alphaOf(high)) << 24) | (mix(low.red, high.red) << 16) | (mix(low.green, high.green) << 8) |
               mix(low.blue, high.blue);
    }
    return pack(stops.records[count - 1]);
}

// Fills a region by the even-odd rule at the pixels' centres.
void FillRegion(const Region& region, const StageMapping& map, std::vector<double>& crossings)
{
    if ((region.colour >> 24) == 0 || region.segments.empty())
        return;
    double top = 1e300, bottom = -1e300;
    for (const Segment& s : region.segments) {
        top = std::min({top, (s.y0 - map.originY) * map.sy, (s.y1 - map.originY) * map.sy});
        bottom = std::max({bottom, (s.y0 - map.originY) * map.sy, (s.y1 - map.originY) * map.sy});
    }
    const auto firstRow = static_cast<std::int32_t>(std::max(0.0, std::floor(top)));
    const auto lastRow = static_cast<std::int32_t>(std::min<double>(map.height - 1, std::ceil(bottom)));
    for (std::int32_t y = firstRow; y <= lastRow; ++y) {
        const double yc = (y + 0.5) / map.sy + map.originY;
        crossings.clear();
        for (const Segment& s : region.segments) {
            if ((s.y0 <= yc) == (s.y1 <= yc))
                continue;
            const double t = (yc - s.y0) / (s.y1 - s.y0);
            crossings.push_back((s.x0 + t * (s.x1 - s.x0) - map.originX) * map.sx);
        }
        std::sort(crossings.begin(), crossings.end());
        std::uint32_t* row = map.Row(y);
        for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
            const auto from = static_cast<std::int64_t>(std::max(0.0, std::ceil(crossings[i] - 0.5)));
            const auto to = static_cast<std::int64_t>(std::min<double>(map.width, std::ceil(crossings[i + 1] - 0.5)));
            for (std::int64_t x = from; x < to; ++x) {
                std::uint32_t colour = region.colour;
                if (region.gradient) {
                    const double px = (x + 0.5) / map.sx + map.originX;
                    const MovieFrame::Affine& g = region.toGradient;
                    const double gx = g.a * px + g.c * yc + g.tx, gy = g.b * px + g.d * yc + g.ty;
                    const double t = region.gradient == 1 ? (gx + 16384) / 32768 : std::hypot(gx, gy) / 16384;
                    colour = GradientColour(region.stops, t);
                }
                const std::uint32_t alpha = colour >> 24;
                const std::uint32_t premultiplied = (alpha << 24) | ((((colour >> 16) & 0xFF) * alpha / 255) << 16) |
                                                    ((((colour >> 8) & 0xFF) * alpha / 255) << 8) |
                                                    ((colour & 0xFF) * alpha / 255);
                if (alpha == 255) {
                    row[x] = premultiplied;
                    continue;
                }
                // Premultiplied over.
                const std::uint32_t under = row[x], keep = 255 - alpha;
                auto channel = [&](int shift) {
                    return ((premultiplied >> shift) & 0xFF) + (((under >> shift) & 0xFF) * keep) / 255;
                };
                row[x] = (channel(24) << 24) | (channel(16) << 16) | (channel(8) << 8) | channel(0);
            }
        }
    }
}

// A stroke as one quad per segment, with square ends, at least a pixel wide.
void StrokeRegion(const Region& stroke, const StageMapping& map, std::vector<double>& crossings)
{
    const double half = std::max(stroke.strokeWidth, 1.0 / std::min(map.sx, map.sy)) / 2;
    Region quad{stroke.colour, {}, 0};
    for (const Segment& s : stroke.segments) {
        const double dx = s.x1 - s.x0, dy = s.y1 - s.y0, length = std::hypot(dx, dy);
        if (length <= 0)
            continue;
        const double ux = dx / length * half, uy = dy / length * half;
        const double ax = s.x0 - ux, ay = s.y0 - uy, bx = s.x1 + ux, by = s.y1 + uy;
        const double nx = -uy, ny = ux;
        quad.segments = {{ax + nx, ay + ny, bx + nx, by + ny}, {bx + nx, by + ny, bx - nx, by - ny},
                         {bx - nx, by - ny, ax - nx, ay - ny}, {ax - nx, ay - ny, ax + nx, ay + ny}};
        FillRegion(quad, map, crossings);
    }
}

} // namespace

void DrawFrame(const MovieInfo& movie, std::uint32_t* pixels, std::int32_t width, std::int32_t height,
               std::int32_t rowBytes)
{
    if (!pixels || width <= 0 || height <= 0 || rowBytes < width * 4)
        return;
    StageMapping map;
    map.width = width;
    map.height = height;
    map.pixels = reinterpret_cast<std::uint8_t*>(pixels);
    map.rowBytes = static_cast<std::size_t>(rowBytes);
    for (std::int32_t y = 0; y < height; ++y)
        std::fill(map.Row(y), map.Row(y) + width, movie.background | 0xFF000000u);
    if (!movie.frame || movie.width <= 0 || movie.height <= 0)
        return;
    // The visible part of the stage, centred in the bitmap.
    const bool zoomed = movie.zoomWidth > 0 && movie.zoomHeight > 0;
    const double vx = zoomed ? movie.zoomX : movie.frame->originX, vy = zoomed ? movie.zoomY : movie.frame->originY;
    const double vw = zoomed ? movie.zoomWidth : movie.width * 20.0, vh = zoomed ? movie.zoomHeight : movie.height * 20.0;
    const double scale = !zoomed && movie.scaleMode == 3 ? std::max(movie.pixelScale, 0.01) / 20
                                                          : std::min(width / vw, height / vh);
    map.sx = map.sy = scale;
    map.originX = vx + vw / 2 - (width / 2.0) / scale;
    map.originY = vy + vh / 2 - (height / 2.0) / scale;
    std::vector<double> crossings;
    for (const Region& region : movie.frame->regions) {
        if (region.strokeWidth > 0)
            StrokeRegion(region, map, crossings);
        else
            FillRegion(region, map, crossings);
    }
}

void Install()
{
    PlayerHosting::InstallPlayerLibrary(&kEntries, &Create);
}

} // namespace FramePlayer
