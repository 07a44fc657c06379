// The game scene's three layouts.
//
// classic: the 1024 x 768 space as it always was, fitted to the screen's width: the HUD
//   band along the top, the board's view down to the bottom edge (more rows on a taller
//   screen, fewer and larger on a wider one);
// tall: the 15 columns across the width at one cell per 64 units, a HUD along the top
//   (pause, lives, score and best), the dealt word in a rack of double-size tiles under
//   the board, OK with its fuse and countdown along the bottom;
// wide: the board on the left at up to 1.25 times the size, everything else in a column
//   on the right: pause and lives, score and best, the countdown and its fuse, OK.
// The board's world stays the grid's (64 units a cell); the layouts move the camera over
// it and place the HUD in that world.
#include "content/game/GamePlacement.h"

#include <algorithm>
#include <string>
#include <vector>

#include "board/Board.h"
#include "board/Pause.h"
#include "board/SparkPath.h"
#include "content/game/GameArt.h"
#include "glue/Gen.h"
#include "platform/camera.h"
#include "platform/lines.h"
#include "platform/physics.h"
#include "platform/renderer.h"
#include "platform/text.h"

namespace content {
namespace {

// Everything a layout decides, in the board's world units (y up).
struct Placement {
    Board::BoardView view;
    eng::Vec2 okAt{824, 704};
    eng::Vec2 okSize{112, 64};
    eng::Vec2 countAt{960, 704};
    float countSize = 26;
    float sparkSize = 40;
    // The fuse's path, y measured from the camera's y.
    std::array<eng::Vec3, 6> path{{{250, 364, 40},
                                   {400, 364, 40},
                                   {550, 364, 40},
                                   {700, 364, 40},
                                   {750, 364, 40},
                                   {776, 344, 40}}};
    eng::Vec2 livesAt{150, 748};
    eng::Vec2 heartSize{40, 36};
    eng::Vec2 livesValueAt{196, 748};
    float livesSize = 32;
    eng::Vec2 pauseAt{36, 732};
    float pauseSize = 56;
    float pausedWordSize = 96;
    float pausedHintSize = 30;
    eng::Vec2 trackAt{1004, 356};
    float trackLength = 632;
    std::array<float, 3> panelY{610, 500, 390};
    float panelScale = 1;
    float panelZ = 20;
    // Where the panels rest when they fade in in place rather than slide in (each
    // panelRise below where it waits unseen); unused while panelRise is 0.
    std::array<eng::Vec2, 3> panelAt{};
    float panelRise = 0;
    bool hudCorner = false;    // the running score in the top right corner
    eng::Vec2 cornerAt{0, 0};  // how far the corner's lines move from their classic place
    std::array<float, 3> controlsX{292, 512, 732};
    float controlsScale = 1;
    // The bands over the board outside its area (world rectangles; none when empty).
    std::array<eng::Rect, 2> bands{};
    bool hud = false;
    eng::Vec2 hudAt{0, 0};
    float hudScale = 1;
    std::vector<eng::Rect> hudAreas{{8, 704, 56, 56},
                                    {128, 728, 120, 40},
                                    {230, 708, 566, 60},
                                    {824 - 56, 704 - 32, 112, 64},
                                    {912, 688, 96, 32}};
};

// The world point of a reference point (x from the left, y up from the bottom).
eng::Vec2 World(const Board::BoardView& v, float x, float yUp) {
    return {v.origin.x + x / v.zoom, v.origin.y + yUp / v.zoom};
}

Placement Classic() {
    Placement p;
    Board::BoardView& v = p.view;
    const SafeArea s = Gen::Safe;
    // The 1024 x 768 picture across the screen's width at one scale, the HUD band along
    // the screen's top: a taller screen shows more of the board under it, a wider one
    // fewer rows a little larger. The board runs to the bottom edge (and under an inset
    // there, as in the other shapes); the HUD keeps inside the insets.
    v.zoom = Gen::RefW / Gen::NHR;
    v.origin = {0, -s.bottom / v.zoom};
    const float top = (Gen::RefH - s.bottom) / v.zoom;  // the screen's top edge
    // How far the HUD band (the top 96 units of the classic space) moves up or down, and
    // its items in from the sides.
    const float dy = (Gen::RefH - s.top - s.bottom) / v.zoom - Gen::NVR;
    const float dl = s.left / v.zoom, dr = -s.right / v.zoom;
    v.area = {0, 0, 1024, top};
    v.wordframeY += dy;
    v.capTop += dy;
    v.gameOverAt.y += dy / 2;
    p.okAt = p.okAt + eng::Vec2{dr, dy};
    p.countAt = p.countAt + eng::Vec2{dr, dy};
    for (eng::Vec3& at : p.path) at.y += dy - (v.origin.y + Gen::RefH / v.zoom / 2 - 384);
    p.livesAt = p.livesAt + eng::Vec2{dl, dy};
    p.livesValueAt = p.livesValueAt + eng::Vec2{dl, dy};
    p.pauseAt = p.pauseAt + eng::Vec2{dl, dy};
    p.trackAt.y += dy / 2;
    p.trackLength += dy;
    p.cornerAt = {dr, dy};
    for (std::size_t i = 0; i < p.hudAreas.size(); ++i) {
        p.hudAreas[i].x += i < 2 ? dl : i < 3 ? 0 : dr;
        p.hudAreas[i].y += dy;
    }
    // Off the grid while a turn is scored: the panels side by side in the top band, over
    // the frame, OK and the countdown (all idle then); the score over the corner's.
    p.panelScale = 0.9f;
    p.panelAt = {eng::Vec2{915 + dr, 718 + dy}, eng::Vec2{705, 718 + dy}, eng::Vec2{495, 718 + dy}};
    p.panelRise = 24;
    p.hudCorner = true;
    return p;
}

Placement Tall() {
    Placement p;
    Board::BoardView& v = p.view;
    const float W = Gen::RefW, H = Gen::RefH;
    const SafeArea s = Gen::Safe;
    const float bottomBand = 150;  // OK, its fuse and the countdown
    const float rackBand = 220;    // the dealt word
    const float hudBand = 160;     // pause, lives, score and best
    const float rackY = s.bottom + bottomBand + 40;
    const float areaBottom = s.bottom + bottomBand + rackBand;
    const float areaTop = H - s.top - hudBand;
    v.zoom = 1;
    // The grid's bottom edge rests a little above the rack.
    v.origin = {0, 32 - (areaBottom + 8)};
    v.area = {0, areaBottom + v.origin.y, 1024, areaTop - areaBottom};
    v.stripX = 960;
    v.frameMidX = 512;
    v.wordframeY = rackY + v.origin.y;
    v.dealtScale = 2;
    v.lift = 100;
    v.capBottom = 0;
    v.capTop = std::min(0.0f, v.area.yMax() - 2048 - 16);
    const float hudY = H - s.top - hudBand / 2 + v.origin.y;
    // The score over the HUD's own score and best (it alone stays out at game over), the
    // words in the middle, the bonus over pause and lives; all in front of the HUD.
    v.panelOnX = 512 + 320;
    v.winOnX = 512;
    v.bonusOnX = 512 - 320;
    p.panelZ = 15;
    v.panelOffX = W + 240;
    v.controlsOnY = rackY + 64 + v.origin.y;
    v.controlsOffY = v.origin.y - 140;
    v.gameOverAt = {512, v.area.y + v.area.height / 2, 10};
    v.explosionAt = {512, v.area.y + 300, -20};

    const float okY = s.bottom + bottomBand / 2 + v.origin.y;
    p.okSize = {220, 120};
    p.okAt = {W - s.right - 24 - p.okSize.x / 2, okY};
    p.countAt = {p.okAt.x - p.okSize.x / 2 - 100, okY};
    p.countSize = 48;
    p.sparkSize = 56;
    const float camY = v.origin.y + H / 2;
    const float x0 = s.left + 60, x1 = p.countAt.x - 110;
    for (int i = 0; i < 6; ++i)
        p.path[static_cast<std::size_t>(i)] = {x0 + (x1 - x0) * static_cast<float>(i) / 5,
                                               okY - camY, 40};
    p.pauseSize = 120;
    p.pauseAt = {s.left + 24 + p.pauseSize / 2, hudY};
    p.heartSize = {60, 54};
    p.livesAt = {p.pauseAt.x + 130, hudY};
    p.livesValueAt = {p.livesAt.x + 44, hudY};
    p.livesSize = 52;
    p.pausedWordSize = 160;
    p.pausedHintSize = 40;
    p.trackAt = {1008, v.area.y + v.area.height / 2};
    p.trackLength = v.area.height - 24;
    p.panelY = {hudY, hudY, hudY};
    p.panelScale = 1.35f;
    // Side by side, each fades in where it rests: slid in from the right they would
    // pass over each other (the score stops first, the bonus comes in last).
    p.panelAt = {eng::Vec2{v.panelOnX, hudY}, eng::Vec2{v.winOnX, hudY},
                 eng::Vec2{v.bonusOnX, hudY}};
    p.panelRise = 16;
    // Replay on the right, under OK's corner: a tap meant for OK as the game ends starts
    // a new game at worst, never leaves it.
    p.controlsX = {512 + 340, 512, 512 - 340};
    p.controlsScale = 1.65f;
    p.hud = true;
    p.hudAt = {W - s.right - 24 - 200, hudY};
    p.hudScale = 1;
    p.hudAreas.clear();
    const float viewTop = v.origin.y + H, viewBottom = v.origin.y;
    p.bands = {eng::Rect{-16, v.area.yMax(), W + 32, viewTop - v.area.yMax() + 16},
               eng::Rect{-16, viewBottom - 16, W + 32, v.area.y - viewBottom + 16}};
    return p;
}

Placement Wide() {
    Placement p;
    Board::BoardView& v = p.view;
    const float W = Gen::RefW, H = Gen::RefH;
    const SafeArea s = Gen::Safe;
    // The board at up to 1.25 times the size, leaving the HUD's column at least 290
    // units; it may run under a notch on the left, the HUD keeps clear of the right.
    const float column = 290;
    v.zoom = std::clamp((W - s.right - column - 16) / 1024, 1.0f, 1.25f);
    v.origin = {0, -s.bottom / v.zoom};
    v.area = {0, 0, 1024, (H - s.top - s.bottom) / v.zoom};
    v.stripX = 900;
    v.frameMidX = 512;
    v.wordframeY = v.area.yMax() - 96;
    v.dealtScale = 1;
    v.lift = 60;
    v.capBottom = 0;
    v.capTop = v.area.yMax() - 2048 - 110;
    // The column right of the board, in reference units from the screen's left.
    const float colLeft = 1024 * v.zoom + 8;
    const float colRight = W - s.right - 8;
    const float colMid = (colLeft + colRight) / 2;
    const float top = H - s.top;
    auto at = [&](float x, float yUp) { return World(v, x, yUp); };
    v.panelOnX = at(colMid, 0).x;
    v.winOnX = v.panelOnX;
    v.bonusOnX = v.panelOnX;
    v.panelOffX = at(W + 200, 0).x;
    v.controlsOnY = v.origin.y + 80;
    v.controlsOffY = v.origin.y - 80;
    v.gameOverAt = {512, v.area.y + v.area.height / 2, 10};
    v.explosionAt = {512, v.area.y + 200, -20};

    p.pauseSize = 88;  // 110 reference units
    p.pauseAt = at(colLeft + 62, top - 70);
    p.heartSize = {40, 36};
    p.livesAt = at(colLeft + 160, top - 70);
    p.livesValueAt = {p.livesAt.x + 30, p.livesAt.y};
    p.livesSize = 32;
    p.hud = true;
    p.hudScale = std::min(0.65f, (colRight - colLeft) / v.zoom / 440);
    p.hudAt = at(colMid, top - 200);
    p.okSize = {152, 88};
    p.okAt = at(colMid, s.bottom + 80);
    p.countAt = at(colMid, s.bottom + 190);
    p.countSize = 30;
    p.sparkSize = 40;
    const float camY = v.origin.y + H / v.zoom / 2;
    const eng::Vec2 pathTop = at(colMid, top - 290), pathEnd = at(colMid, s.bottom + 240);
    for (int i = 0; i < 6; ++i) {
        const float f = static_cast<float>(i) / 5;
        p.path[static_cast<std::size_t>(i)] = {pathTop.x,
                                               pathTop.y + (pathEnd.y - pathTop.y) * f - camY, 40};
    }
    p.trackAt = {1004, v.area.y + v.area.height / 2};
    p.trackLength = v.area.height - 136;
    // The score panel exactly over the HUD's score and best (it alone stays out at game
    // over), the others below it; all in front of the HUD.
    p.panelScale = 440 * p.hudScale / 224;
    const float step = 88 * p.panelScale + 8;
    p.panelY = {p.hudAt.y, p.hudAt.y - step, p.hudAt.y - 2 * step};
    p.panelZ = 15;
    p.hudAreas.clear();
    return p;
}

void SetQuad(eng::GameObject* o, eng::Vec2 size) {
    if (!o) return;
    if (auto* q = o->GetComponent<eng::Quad>()) q->size = size;
    if (auto* box = o->GetComponent<eng::BoxCollider>()) box->size = {size.x, size.y, 20};
}

void SetLabel(eng::GameObject* o, float size) {
    if (!o) return;
    if (auto* t = o->GetComponent<eng::TextLabel>()) t->size = size;
}

void Move(eng::GameObject* o, eng::Vec2 xy) {
    if (!o) return;
    const eng::Vec3 p = o->transform().position();
    o->transform().SetPosition({xy.x, xy.y, p.z});
}

void Show(eng::GameObject* o, bool shown) {
    if (!o) return;
    for (const auto& c : o->components())
        if (auto* r = dynamic_cast<eng::Renderer*>(c.get())) r->enabled = shown;
    for (eng::Transform* child : o->transform().children()) Show(&child->gameObject(), shown);
}

}  // namespace

void PlaceGame(GameParts& g) {
    const Placement p = Gen::shape == ScreenShape::TALL   ? Tall()
                        : Gen::shape == ScreenShape::WIDE ? Wide()
                                                          : Classic();
    const Board::BoardView& v = p.view;
    // The classic tile's value is a tenth of a phone cell's width: too small to read.
    UseCompactTiles(Gen::shape != ScreenShape::CLASSIC);
    const float viewW = Gen::RefW / v.zoom, viewH = Gen::RefH / v.zoom;
    const eng::Vec2 mid{v.origin.x + viewW / 2, v.origin.y + viewH / 2};

    if (eng::GameObject* cam = g.camera.get()) {
        Move(cam, mid);
        if (auto* c = cam->GetComponent<eng::Camera>()) {
            c->orthographicSize = viewH / 2;
            c->aspectOverride = Gen::RefW / Gen::RefH;
        }
    }

    Move(g.ok.get(), p.okAt);
    SetQuad(g.ok.get(), p.okSize);
    Move(g.countDown.get(), p.countAt);
    SetLabel(g.countDown.get(), p.countSize);
    SetQuad(g.spark.get(), {p.sparkSize, p.sparkSize});
    std::vector<eng::Vec3> path(p.path.begin(), p.path.end());
    for (std::size_t i = 0; i < g.path.size(); ++i)
        if (eng::GameObject* o = g.path[i].get()) o->transform().SetPosition(p.path[i]);
    // The fuse's line is made on its first frame; a later layout moves its points.
    if (eng::Line* line = SparkPath::line.get()) line->points = path;

    Move(g.lives.get(), p.livesAt);
    SetQuad(g.lives.get(), p.heartSize);
    Move(g.livesValue.get(), p.livesValueAt);
    SetLabel(g.livesValue.get(), p.livesSize);

    // The paused display first: its children follow it, then take their own places.
    Move(g.paused.get(), mid);
    Move(g.pauseButton.get(), p.pauseAt);
    SetQuad(g.pauseButton.get(), {p.pauseSize, p.pauseSize});
    Move(g.resume.get(), p.pauseAt);
    SetQuad(g.resume.get(), {p.pauseSize, p.pauseSize});
    Move(g.overlay.get(), mid);
    SetQuad(g.overlay.get(), {viewW, viewH});
    Move(g.pausedWord.get(), {mid.x, mid.y + 36 * p.pausedWordSize / 96});
    SetLabel(g.pausedWord.get(), p.pausedWordSize);
    Move(g.pausedHint.get(), {mid.x, mid.y - 48 * p.pausedHintSize / 30});
    SetLabel(g.pausedHint.get(), p.pausedHintSize);
    if (Pause* pause = g.pause.get()) {
        // The button's rectangle in reference units, y down.
        const float half = p.pauseSize / 2;
        pause->PauseButton.guiRect = {(p.pauseAt.x - half - v.origin.x) * v.zoom,
                                      Gen::RefH - (p.pauseAt.y + half - v.origin.y) * v.zoom,
                                      p.pauseSize * v.zoom, p.pauseSize * v.zoom};
    }

    Move(g.track.get(), p.trackAt);
    if (eng::GameObject* track = g.track.get())
        if (auto* q = track->GetComponent<eng::Quad>()) q->size.y = p.trackLength;
    Move(g.thumb.get(), p.trackAt);

    const std::array<float, 3> shownX{v.panelOnX, v.winOnX, v.bonusOnX};
    const bool placedApart = p.panelRise > 0;
    for (std::size_t i = 0; i < g.panels.size(); ++i)
        if (eng::GameObject* panel = g.panels[i].get()) {
            panel->transform().localScale = {p.panelScale, p.panelScale, 1};
            if (auto* face = panel->GetComponent<PanelFace>()) {
                face->awayX = v.panelOffX;
                face->shownX = shownX[i];
                face->fade = placedApart;
                face->covers = i != 0        ? eng::Ref<eng::GameObject>()
                               : p.hudCorner ? g.corner
                               : p.hud       ? g.hud
                                             : eng::Ref<eng::GameObject>();
                if (placedApart) {
                    face->shown = {p.panelAt[i].x, p.panelAt[i].y, p.panelZ};
                    face->away = {p.panelAt[i].x, p.panelAt[i].y + p.panelRise, p.panelZ};
                } else {
                    face->shown = {shownX[i], p.panelY[i], p.panelZ};
                    face->away = {v.panelOffX, p.panelY[i], p.panelZ};
                }
            }
        }

    if (eng::GameObject* controls = g.controls.get()) {
        controls->transform().localScale = {p.controlsScale, p.controlsScale, 1};
        for (std::size_t i = 0; i < g.controlButtons.size(); ++i)
            if (eng::GameObject* b = g.controlButtons[i].get()) {
                const eng::Vec3 at = b->transform().localPosition;
                b->transform().localPosition = {(p.controlsX[i] - 512) / p.controlsScale, at.y,
                                                at.z};
            }
    }

    if (eng::GameObject* hud = g.hud.get()) {
        Move(hud, p.hud ? p.hudAt : eng::Vec2{-2000, -2000});
        hud->transform().localScale = {p.hudScale, p.hudScale, 1};
        Show(hud, p.hud);
    }
    if (eng::GameObject* corner = g.corner.get()) {
        Move(corner, p.hudCorner ? p.cornerAt : eng::Vec2{-2000, -2000});
        Show(corner, p.hudCorner);
    }

    for (std::size_t i = 0; i < g.bands.size(); ++i)
        if (eng::GameObject* band = g.bands[i].get()) {
            const eng::Rect r = p.bands[i];
            const bool shown = r.width > 0 && r.height > 0;
            Show(band, shown);
            if (shown) {
                Move(band, {r.x + r.width / 2, r.y + r.height / 2});
                SetQuad(band, {r.width, r.height});
            }
        }

    if (Board* board = g.board.get()) {
        board->HudAreas = p.hudAreas;
        board->SetView(v);
    }
    // After the board: a turn ends a slide in progress in the new place.
    for (const auto& panel : g.panels)
        if (auto* face = panel ? panel->GetComponent<PanelFace>() : nullptr) face->Follow();
}

void PanelFace::Follow() {
    const float x = slide ? slide->transform().position().x : awayX;
    const float span = awayX - shownX;
    const float t = span == 0 ? 1 : std::clamp((awayX - x) / span, 0.0f, 1.0f);
    // A fade takes the first part of the slide in (the last of the slide away), so the
    // panel is whole for most of it whatever the slide's length.
    const float f = fade ? std::min(1.0f, t / kFadeShare) : t;
    eng::Transform& at = gameObject().transform();
    at.SetPosition(away + (shown - away) * f);
    // Unseen (and undrawn) while away, where it fades.
    const bool drawn = !fade || f > 0;
    if (drawn != drawn_) Show(&gameObject(), drawn);
    drawn_ = drawn;
    // What it stands for goes once the panel is whole and in, and comes back as it goes.
    if (covers) Show(covers.get(), f < 1);
    if (!fade && !faded_) return;
    faded_ = fade;
    const float alpha = fade ? f : 1;
    if (auto* q = gameObject().GetComponent<eng::Quad>()) q->color.a = alpha;
    for (eng::Transform* child : at.children())
        if (auto* label = child->gameObject().GetComponent<eng::TextLabel>())
            label->color.a = alpha;
}

}  // namespace content
