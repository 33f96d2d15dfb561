#include "autoplay_player.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "app/application.h"
#include "app/level_flow.h"
#include "game/bonuses.h"
#include "game/fish.h"
#include "game/matching.h"
#include "game/play_field.h"
#include "game/ship.h"
#include "harness/game_harness.h"
#include "platform/gfx.h"
#include "profile/settings.h"
#include "ui/gui.h"
#include "ui/map_screen.h"
#include "world/game_state.h"
#include "world/model_file.h"
#include "world/paths.h"
#include "world/scene.h"

namespace {

constexpr uint32_t MenuFrameMs = 50;      // the menus and the map are waited for in long frames
constexpr double FirePause = 0.42;        // a little over the game's fire repeat
constexpr double SwapPause = 0.32;
constexpr float AimTolerance = 1.5f;      // world units between the ship and the line wanted
constexpr float ShotRadius = BallRadius;
constexpr float ShotHeight = LaunchHeight;

struct Player {
    bool started = false;
    AutoplayOptions options;
    std::string home;
    std::string previousHome, previousData;
    bool hadHome = false, hadData = false;

    double clock = 0;          // game time of every frame the player ran
    double lastFire = -10, lastSwap = -10;
    bool leftDown = false, rightDown = false;
    float aimCorrection = 0;   // world x added where the pointer goes, learnt from the ship
    float whirlCorrection[2] = {0, 0};
    double whirlSince = -1;    // when the whirlpool aim began; -1 none

    // The level in play.
    int level = 0;
    int scoreAtStart = 0;
    int fishAtStart = 0;       // a level gone back to without loading it again keeps its count
    AutoplayResult progress = {};
    bool over = false;
};

Player player;

// --- what the player sees --------------------------------------------------------------

// A ball or pusher of a train as the player judges it.
struct Seen {
    const Ball* ball;
    const Pusher* train;
    Vec3 point;        // where it will be when a shot fired now reaches it
    float segmentSpeed;
};

constexpr int MaxSeen = MaxBalls + MaxTrains;
Seen seen[MaxSeen];
int seenCount = 0;

bool Ordinary(int colour)
{
    return colour >= 0 && colour < MaxBallColours;
}

float LaunchZ()
{
    return ship.position.z + LaunchAhead;
}

float ThrowSpeed()
{
    return ship.throwSpeed > 0 ? ship.throwSpeed : DefaultThrowSpeed;
}

// The speed of the joined stretch a node belongs to: the speed of its rear node, which
// the others are kept against.
float SegmentSpeed(const Ball* node)
{
    const Ball* rear = node;
    while (rear->prev && rear->joinedPrev && rear->state != PusherNode) rear = rear->prev;
    return rear->speed;
}

Vec3 PredictedPoint(const Pusher* train, const Ball* node, float speed)
{
    const PathBuffer& path = *train->path;
    Vec3 p = PathPointAt(path, node->position);
    for (int i = 0; i < 2; ++i) {
        const float t = std::max(0.0f, (p.z - LaunchZ()) / ThrowSpeed());
        p = PathPointAt(path, node->position + speed * t / 5000);
    }
    return p;
}

void LookAtTrains()
{
    seenCount = 0;
    for (int i = 0; i < playField.trainCount && i < MaxTrains; ++i) {
        const Pusher* train = playField.trains[i];
        if (!train || !train->path || train->finished) continue;
        for (const Ball* n = train; n && seenCount < MaxSeen; n = n->next) {
            if (n->position < 0 || n->position >= 1) continue;
            const float speed = SegmentSpeed(n);
            seen[seenCount++] = {n, train, PredictedPoint(train, n, speed), speed};
        }
    }
}

// The foremost position of any ball on the field, 0 when none.
float FrontOfTrains()
{
    float front = 0;
    for (int i = 0; i < playField.trainCount && i < MaxTrains; ++i) {
        const Pusher* train = playField.trains[i];
        if (!train) continue;
        for (const Ball* n = train->next; n; n = n->next) front = std::max(front, n->position);
    }
    return front;
}

// --- judging a shot ----------------------------------------------------------------------

struct ShotPlan {
    float x;
    int colour;
    float value;
    bool hits;
    const Ball* target;
};

// The first node a shot fired along x meets, and the z at which it touches it.
const Seen* FirstHit(float x, float* contactZ)
{
    const Seen* best = nullptr;
    float bestZ = 1e9f;
    const float z0 = LaunchZ();
    for (int i = 0; i < seenCount; ++i) {
        const Seen& s = seen[i];
        const float r = s.ball->radius + ShotRadius;
        const float dx = x - s.point.x, dy = ShotHeight - s.point.y;
        const float d2 = dx * dx + dy * dy;
        if (d2 >= r * r) continue;
        const float z = s.point.z - std::sqrt(r * r - d2);
        if (z < z0 - r || z >= bestZ) continue;
        best = &s;
        bestZ = z;
    }
    *contactZ = bestZ;
    return best;
}

// The joined stretch around an insertion, as colours with the new ball at index *at.
struct Stretch {
    int colour[MaxBalls + 1];
    bool fish[MaxBalls + 1];
    const Ball* node[MaxBalls + 1];
    int count;
    int at;
};
Stretch stretch;

void Push(Stretch* s, const Ball* b)
{
    if (s->count >= MaxBalls + 1) return;
    s->colour[s->count] = b ? b->colour : -1;
    s->fish[s->count] = b && b->fishState != 0;
    s->node[s->count] = b;
    ++s->count;
}

// Lays out the joined balls behind `behind` (inclusive, not the pusher), the new ball,
// and the joined balls from `ahead` on (inclusive).
void BuildStretch(const Ball* behind, const Ball* ahead, int colour)
{
    Stretch& s = stretch;
    s.count = 0;
    const Ball* rear = behind;
    if (rear && rear->state != PusherNode) {
        while (rear->prev && rear->joinedPrev && rear->prev->state != PusherNode) rear = rear->prev;
        for (const Ball* b = rear; b; b = b->next) {
            Push(&s, b);
            if (b == behind) break;
        }
    }
    s.at = s.count;
    Push(&s, nullptr);
    s.colour[s.at] = colour;
    for (const Ball* b = ahead; b; b = b->next) {
        Push(&s, b);
        if (!b->joinedNext) break;
    }
}

// The run the new ball makes, by the game's own counting: a joker takes whatever comes
// first on each side; a ball after that must match the one before it.
void RunAround(const Stretch& s, int at, int* from, int* to)
{
    const int c = s.colour[at];
    int i = at + 1;
    bool first = true;
    while (i < s.count && (s.colour[i] == s.colour[i - 1] || s.colour[i] == JokerColour || (c == JokerColour && first))) {
        ++i;
        first = false;
    }
    *to = i - 1;
    i = at - 1;
    first = true;
    while (i >= 0 && (s.colour[i + 1] == s.colour[i] || s.colour[i] == JokerColour || (c == JokerColour && first))) {
        --i;
        first = false;
    }
    *from = i + 1;
}

// What a shot of the colour along x would do, as a number to compare: big for runs that
// explode (more for long ones, fish, chains and balls near the end), small for a pair,
// below zero for a ball that only lengthens a train.
ShotPlan JudgeShot(float x, int colour, float danger)
{
    ShotPlan plan{x, colour, 0, false, nullptr};
    float contactZ = 0;
    const Seen* hit = FirstHit(x, &contactZ);
    if (!hit) return plan;  // into open water: the ball is only changed
    plan.hits = true;
    plan.target = hit->ball;
    const Ball* j = hit->ball;
    const PathBuffer& path = *hit->train->path;
    const float length = path.totalLength > 0 ? path.totalLength : 1;

    // Which side of the hit ball the shot goes, as the insertion decides it.
    const Vec3 p = PathPointAt(path, j->position);
    const Vec3 q = PathPointAt(path, (j->position * length - 0.13f) / length);
    const Vec3 t = Vec3Normalize(Vec3Sub(p, q));
    const Vec3 v{x - p.x, ShotHeight - p.y, contactZ - p.z};
    const float side = Vec3Dot(t, v);
    const Ball *behind, *ahead;
    if (side > 0 || j->state == PusherNode) {
        behind = j;
        ahead = j->joinedNext ? j->next : nullptr;
    } else if (j->prev && j->joinedPrev) {
        behind = j->prev;
        ahead = j;
    } else {
        behind = nullptr;
        ahead = j;
    }
    const float where = std::clamp(j->position, 0.0f, 1.0f);
    const float nearEnd = 20 + danger * 120;

    if (colour == BombColour) {
        // A bomb is worth most among many balls close to the end.
        int around = 0;
        for (int i = 0; i < seenCount; ++i)
            if (seen[i].ball->state != PusherNode && Vec3Length(Vec3Sub(seen[i].point, hit->point)) < 60) ++around;
        plan.value = 40 + around * 8 + where * nearEnd;
        return plan;
    }

    BuildStretch(behind, ahead, colour);
    int from = 0, to = 0;
    RunAround(stretch, stretch.at, &from, &to);
    const int n = to - from + 1;
    if (n >= 3) {
        int fish = 0;
        for (int i = from; i <= to; ++i) fish += stretch.fish[i] ? 1 : 0;
        // The gap closes when the balls on its two sides match, and may set off the next run.
        int chain = 0;
        if (from > 0 && to + 1 < stretch.count && stretch.colour[from - 1] == stretch.colour[to + 1] &&
            Ordinary(stretch.colour[from - 1])) {
            const int c = stretch.colour[from - 1];
            int a = from - 1, b = to + 1;
            while (a - 1 >= 0 && stretch.colour[a - 1] == c) --a;
            while (b + 1 < stretch.count && stretch.colour[b + 1] == c) ++b;
            const int joined = (from - a) + (b - to);
            if (joined >= 3) chain = joined;
        }
        plan.value = 100 + n * 10 + chain * 25 + fish * 150 + where * nearEnd;
        return plan;
    }
    if (n == 2) {
        plan.value = 10 + where * 10 + (stretch.fish[from] || stretch.fish[to] ? 5 : 0);
        return plan;
    }
    // A single ball makes the train longer: least harm far from the end.
    plan.value = -5 - where * 20;
    return plan;
}

// The best shot for one colour over every line the ship can take in [lo, hi].
ShotPlan BestShot(int colour, float lo, float hi, float danger)
{
    ShotPlan best{ship.position.x, colour, -1e9f, false, nullptr};
    for (float x = lo; x <= hi; x += 2) {
        ShotPlan plan = JudgeShot(x, colour, danger);
        // Of two equal shots the one nearer the ship comes sooner.
        plan.value -= std::fabs(x - ship.position.x) * 0.002f;
        if (plan.value > best.value) best = plan;
    }
    return best;
}

// --- acting ------------------------------------------------------------------------------

int ClampToWindow(int v, int size)
{
    return std::clamp(v, 0, std::max(0, size - 1));
}

// Points the mouse so that the aim, on the height shots fly at, comes to (x, z).
void PointAt(float x, float z)
{
    int px = 0, py = 0;
    if (!HarnessScreenPoint({x, ShotHeight, z}, &px, &py)) return;
    const Viewport viewport = GfxGetViewport(theApp.device);
    px = ClampToWindow(px, viewport.x + int(viewport.width));
    py = ClampToWindow(py, viewport.y + int(viewport.height));
    if (px != HarnessPointerX() || py != HarnessPointerY()) HarnessMoveTo(px, py);
}

// Runs one harness frame with the buttons as asked, and the player's clock.
bool Step()
{
    const bool ran = HarnessFrame();
    player.clock += double(HarnessFrameMs()) / 1000.0;
    return ran;
}

void SetButton(uint8_t button, bool down)
{
    bool& held = button == SDL_BUTTON_LEFT ? player.leftDown : player.rightDown;
    if (held == down) return;
    HarnessButton(button, down);
    held = down;
}

void ReleaseButtons()
{
    SetButton(SDL_BUTTON_LEFT, false);
    SetButton(SDL_BUTTON_RIGHT, false);
}

// Frames of the given length until done() holds.
bool WaitFor(const std::function<bool()>& done, int maxFrames, uint32_t frameMs = MenuFrameMs)
{
    const uint32_t kept = HarnessFrameMs();
    SetHarnessFrameMs(frameMs);
    bool reached = false;
    for (int i = 0; i < maxFrames && !(reached = done()); ++i)
        if (!Step()) break;
    reached = reached || done();
    SetHarnessFrameMs(kept);
    return reached;
}

bool FormShown(const char* name)
{
    return IsFormShown(name);
}

const char* CurrentFormName()
{
    const GuiForm* form = CurrentForm();
    return form ? form->name : "";
}

// A click where the menus' picker meets a point of the world: the pointer glides there
// over a few frames, as a hand moves a mouse, then the button goes down and up.
bool ClickWorldPoint(Vec3 world)
{
    int x = 0, y = 0;
    if (!HarnessScreenPoint(world, &x, &y)) return false;
    const int fromX = HarnessPointerX(), fromY = HarnessPointerY();
    constexpr int Moves = 6;
    for (int i = 1; i <= Moves; ++i) {
        HarnessMoveTo(fromX + (x - fromX) * i / Moves, fromY + (y - fromY) * i / Moves);
        Step();
    }
    HarnessButton(SDL_BUTTON_LEFT, true);
    Step();
    Step();
    HarnessButton(SDL_BUTTON_LEFT, false);
    Step();
    return true;
}

Vec3 BoxMiddle(const Model* model)
{
    const PickNode& box = model->pickRoot;
    return {(box.boxMin[0] + box.boxMax[0]) / 2, (box.boxMin[1] + box.boxMax[1]) / 2,
            (box.boxMin[2] + box.boxMax[2]) / 2};
}

bool ClickButtonOf(const char* button)
{
    GuiForm* form = CurrentForm();
    if (!form) return false;
    for (int i = 0; i < form->buttonCount; ++i) {
        const GuiButton& b = form->buttons[i];
        if (strcasecmp(b.name, button) != 0 || !b.model) continue;
        return ClickWorldPoint(Vec3TransformCoord(BoxMiddle(b.model), b.world));
    }
    return false;
}

// A point that hangs in front of the camera (the map's window and tutorial), in the world.
Vec3 FromCameraSpace(Vec3 p)
{
    Mat4 toWorld = MatIdentity();
    MatInverse(GfxGetTransform(theApp.device, GFX_VIEW), &toWorld, nullptr);
    return Vec3TransformCoord(p, toWorld);
}

bool ClickMapStart()
{
    const Model* button = mapView.models[MapButtonModel];
    if (!button) return false;
    return ClickWorldPoint(FromCameraSpace(Vec3TransformCoord(BoxMiddle(button), MapStartPlacement)));
}

bool ClickTutorialOk()
{
    const Model* button = mapView.models[MapButtonModel];
    if (!button) return false;
    const Mat4& t = mapView.tutorialPlacement;
    const Mat4 at = MatTranslation(t.m[3][0] + mapView.tutorialSlide + MapOkOffset.x, t.m[3][1] + MapOkOffset.y,
                                   t.m[3][2] + MapOkOffset.z);
    return ClickWorldPoint(FromCameraSpace(Vec3TransformCoord(BoxMiddle(button), at)));
}

bool ClickWaypoint(int w)
{
    const SceneObject* o = w >= 0 && w < WaypointCount ? mapView.waypoints[w] : nullptr;
    if (!o || !o->model) return false;
    return ClickWorldPoint(Vec3TransformCoord(BoxMiddle(o->model), MatMultiply(o->keyMatrix, mapView.mapMatrix)));
}

int WaypointOfLevel(int level)
{
    for (int w = 1; w < WaypointCount; ++w)
        if (WaypointLevels[w] == level) return w;
    return -1;
}

bool MapAtRest()
{
    return gameState == MapScreen && mapView.showing && mapView.openRate > 0 && mapView.openAmount >= 0.99f;
}

// --- the private home ----------------------------------------------------------------------

void SetOrUnset(const char* name, bool had, const std::string& value)
{
    if (had) setenv(name, value.c_str(), 1);
    else unsetenv(name);
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The install's settings template with one more player, the current one, who has come
// as far on the map as asked.
bool WriteSettings(const std::string& dataHome)
{
    std::string settings = ReadFile(std::string(player.options.gameFolder) + "/Data/Settings.xml");
    const size_t from = settings.find("<Profile>"), end = settings.find("</Profile>");
    const size_t head = settings.find("<Settings>");
    if (from == std::string::npos || end == std::string::npos || head == std::string::npos) return false;
    std::string mine = settings.substr(from, end + 10 - from);
    mine.replace(9, mine.find('\n') == std::string::npos ? 0 : mine.find('\n') - 9, "AUTOPLAY");
    const size_t level = mine.find("Level=\"");
    if (level != std::string::npos) {
        const size_t close = mine.find('"', level + 7);
        mine.replace(level + 7, close - level - 7, std::to_string(player.options.openWaypoints));
    }
    const size_t headEnd = settings.find('\n', head);
    settings.replace(head, headEnd - head, "<Settings>AUTOPLAY");
    settings.insert(settings.find("</Settings>"), "    " + mine + "\n");
    const std::string folder = dataHome + "/Korvath/Vemra";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    std::ofstream out(folder + "/Settings.xml", std::ios::binary);
    out << settings;
    return bool(out);
}

// --- the level in play -------------------------------------------------------------------

void NoteFigures()
{
    player.progress.closest = std::max(player.progress.closest, std::min(1.0f, FrontOfTrains()));
    player.progress.maxCombo = std::max(player.progress.maxCombo, ComboCount);
    player.progress.fish = std::max(player.progress.fish, fishSavedCount - player.fishAtStart);
}

// The bonuses in flight before a frame, to tell afterwards which were caught.
struct Flying {
    const Bonus* bonus;
    Vec3 position;
};
constexpr int MaxFlying = MaxBonuses;
Flying flying[MaxFlying];
int flyingCount = 0;

void NoteFlyingBonuses()
{
    flyingCount = 0;
    for (const Bonus* b = firstBonus; b && flyingCount < MaxFlying; b = b->next)
        if (!b->attached && !b->sinking) flying[flyingCount++] = {b, b->position};
}

// A bonus that flew and has gone from the list was caught (a missed one sinks first); a
// record of the pool that is back in the list far from where the old one flew is a new one.
void CountBonusesAfterFrame()
{
    for (int i = 0; i < flyingCount; ++i) {
        const Bonus* still = nullptr;
        for (const Bonus* b = firstBonus; b; b = b->next)
            if (b == flying[i].bonus) still = b;
        if (still && !still->attached && Vec3Length(Vec3Sub(still->position, flying[i].position)) < 100) {
            if (still->sinking) ++player.progress.bonusesMissed;
            continue;
        }
        ++player.progress.bonusesCaught;
    }
}

// Whether a shot fired in the last frame is on its way (or a whirlpool struck).
bool ShotLeft(int whirlpoolBefore)
{
    if (whirlpoolBefore > 0 && WhirlpoolShots < whirlpoolBefore) return true;
    const float firstFrame = LaunchZ() + ThrowSpeed() * float(HarnessFrameMs()) / 1000.0f + ShotStep;
    for (const Ball* s = playField.shots.next; s; s = s->next)
        if (s->worldPos.z <= firstFrame) return true;
    return false;
}

// Where a bonus coming down will be caught: its x, while it flies towards the ship.
bool BonusToCatch(float* x)
{
    float soonest = 1e9f;
    bool any = false;
    for (const Bonus* b = firstBonus; b; b = b->next) {
        if (b->attached || b->sinking) continue;
        if (std::fabs(b->position.x) > ShipXLimit + 30) continue;
        // The one nearest its landing first.
        const float left = b->position.z - BonusLandingZ;
        if (left < soonest) {
            soonest = left;
            *x = std::clamp(b->position.x, -ShipXLimit, ShipXLimit);
            any = true;
        }
    }
    return any;
}

// Balls within the whirlpool's reach of a point (across x and z).
int BallsAround(float x, float z)
{
    int around = 0;
    for (int i = 0; i < seenCount; ++i) {
        if (seen[i].ball->state == PusherNode) continue;
        const float dx = seen[i].point.x - x, dz = seen[i].point.z - z;
        if (dx * dx + dz * dz < 2500) ++around;
    }
    return around;
}

// The whirlpool's best place: the ball with the most others within its reach, the
// nearer the end the better.
bool WhirlpoolTarget(float* x, float* z)
{
    float best = -1;
    for (int i = 0; i < seenCount; ++i) {
        const Seen& s = seen[i];
        if (s.ball->state == PusherNode) continue;
        int around = 0;
        for (int k = 0; k < seenCount; ++k) {
            if (seen[k].ball->state == PusherNode) continue;
            const float dx = seen[k].point.x - s.point.x, dz = seen[k].point.z - s.point.z;
            if (dx * dx + dz * dz < 2000) ++around;
        }
        // Far back the aim cannot reach (the pointer's ray is cut short before it), and
        // the strike's reach ends at z -150: such balls only when there is nothing else.
        const bool reachable = s.point.z > -150 && s.point.z < 330;
        const float value = float(around) + s.ball->position * 6 + (reachable ? 100 : 0);
        if (value > best) {
            best = value;
            *x = s.point.x;
            *z = s.point.z;
        }
    }
    return best >= 0;
}

// One look and one action of play, before the frame runs.
void Play()
{
    // A won level's ending plays out by itself.
    if (levelEndTimer > 0) {
        ReleaseButtons();
        return;
    }
    if (Paused) {
        // Every level begins paused: a click starts it.
        SetButton(SDL_BUTTON_LEFT, !player.leftDown);
        return;
    }
    ReleaseButtons();
    LookAtTrains();
    const float front = FrontOfTrains();
    const float danger = std::clamp((front - 0.6f) / 0.35f, 0.0f, 1.0f);
    const bool mayFire = player.clock - player.lastFire >= FirePause;
    const bool maySwap = player.clock - player.lastSwap >= SwapPause;

    if (WhirlpoolShots > 0) {
        float x = 0, z = 0;
        if (!WhirlpoolTarget(&x, &z)) return;
        const float ex = x - AimPoint.x, ez = z - AimPoint.y;
        player.whirlCorrection[0] = std::clamp(player.whirlCorrection[0] + ex * 0.8f, -80.0f, 80.0f);
        player.whirlCorrection[1] = std::clamp(player.whirlCorrection[1] + ez * 0.8f, -80.0f, 80.0f);
        PointAt(x + player.whirlCorrection[0], z + player.whirlCorrection[1]);
        if (player.whirlSince < 0) player.whirlSince = player.clock;
        // Near enough, or as near as it gets when the aim will come no closer.
        const bool near = ex * ex + ez * ez < 225;
        const double waited = player.clock - player.whirlSince;
        const bool longWait = (waited > 1 && BallsAround(AimPoint.x, AimPoint.y) > 0) || waited > 2;
        if (mayFire && (near || longWait)) {
            SetButton(SDL_BUTTON_LEFT, true);
            player.lastFire = player.clock;
            player.whirlSince = -1;
        }
        return;
    }
    player.whirlCorrection[0] = player.whirlCorrection[1] = 0;
    player.whirlSince = -1;

    // Where the ship may go: under a bonus coming down, else anywhere.
    float lo = -ShipXLimit, hi = ShipXLimit, catchX = 0;
    if (BonusToCatch(&catchX)) {
        lo = std::max(lo, catchX - 14);
        hi = std::min(hi, catchX + 14);
    }
    const ShotPlan held = BestShot(CurrentBall, lo, hi, danger);
    ShotPlan plan = held;
    const bool canSwap = !BombLoaded && NextBall != CurrentBall;
    if (canSwap) {
        const ShotPlan other = BestShot(NextBall, lo, hi, danger);
        if (other.value > held.value + 20 && maySwap) {
            SetButton(SDL_BUTTON_RIGHT, true);
            player.lastSwap = player.clock;
            plan = other;
        }
    }

    // Where to hold the ship when the shot is not worth firing yet.
    float wantX = plan.x;
    if (lo > -ShipXLimit || hi < ShipXLimit) wantX = std::clamp(plan.x, lo, hi);
    const float aimZ = 100;
    const float error = wantX - ship.position.x;
    player.aimCorrection = std::clamp(player.aimCorrection + error * 0.8f, -60.0f, 60.0f);
    PointAt(wantX + player.aimCorrection, aimZ);
    if (!mayFire || player.rightDown) return;
    // The line the ship is on may be as good as the best one: then it fires at once.
    if (std::fabs(ship.position.x - plan.x) > AimTolerance) {
        if (ship.position.x < lo || ship.position.x > hi) return;
        const ShotPlan here = JudgeShot(ship.position.x, CurrentBall, danger);
        if (here.value < plan.value - 5) return;
        plan = here;
    }
    // A lone ball only where it costs least; into open water it just changes the ball.
    if (plan.value < -20 && danger < 0.5f) return;
    SetButton(SDL_BUTTON_LEFT, true);
    player.lastFire = player.clock;
}

}  // namespace

bool AutoplayStart(const AutoplayOptions& options)
{
    if (player.started || !options.gameFolder) return false;
    player = Player{};
    player.options = options;
    if (options.privateHome) {
        char pattern[] = "/tmp/autoplay-XXXXXX";
        if (!mkdtemp(pattern)) return false;
        player.home = pattern;
        const char* home = getenv("HOME");
        const char* data = getenv("XDG_DATA_HOME");
        player.hadHome = home != nullptr;
        player.hadData = data != nullptr;
        player.previousHome = home ? home : "";
        player.previousData = data ? data : "";
        setenv("HOME", player.home.c_str(), 1);
        setenv("XDG_DATA_HOME", (player.home + "/data").c_str(), 1);
    }
    const char* dataHome = getenv("XDG_DATA_HOME");
    std::string data = dataHome && *dataHome ? dataHome : std::string(getenv("HOME") ? getenv("HOME") : ".") + "/.local/share";
    // A settings file of the caller's own is kept; a private home gets the player's.
    const bool haveSettings = std::filesystem::exists(data + "/Korvath/Vemra/Settings.xml");
    if ((options.privateHome || !haveSettings) && !WriteSettings(data)) {
        AutoplayStop();
        return false;
    }
    HarnessOptions harness;
    harness.gameFolder = options.gameFolder;
    harness.seed = options.seed;
    harness.frameMs = options.frameMs;
    player.started = StartHarnessGame(harness);
    if (!player.started) {
        AutoplayStop();
        return false;
    }
    if (!options.render) GfxSkipDrawing(theApp.device, true);
    // A settings file that names no current player opens with the login.
    WaitFor([] { return FormShown("MainMenu") || FormShown("Login"); }, 1200);
    if (FormShown("Login")) {
        HarnessType("AUTOPLAY");
        HarnessPressKey(SDL_SCANCODE_RETURN);
    }
    if (!WaitFor([] { return FormShown("MainMenu"); }, 1200)) {
        AutoplayStop();
        return false;
    }
    return true;
}

void AutoplayStop()
{
    if (player.started) StopHarnessGame();
    player.started = false;
    if (!player.home.empty()) {
        SetOrUnset("HOME", player.hadHome, player.previousHome);
        SetOrUnset("XDG_DATA_HOME", player.hadData, player.previousData);
        std::error_code error;
        std::filesystem::remove_all(player.home, error);
        player.home.clear();
    }
}

bool AutoplayEnterLevel(int level)
{
    const int w = WaypointOfLevel(level);
    if (!player.started || w < 0) return false;
    ReleaseButtons();
    SetHarnessFrameMs(MenuFrameMs);
    bool started = false;  // Start was clicked on the map for this level
    for (int tries = 0; tries < 400; ++tries) {
        if (HarnessGameQuit()) break;
        if (gameState == Playing && currentLevel && currentLevel->levelNumber == level && !nextLevel && started) {
            SetHarnessFrameMs(player.options.frameMs);
            player.level = level;
            player.scoreAtStart = Score;
            player.fishAtStart = fishSavedCount;
            player.progress = {};
            player.over = false;
            player.aimCorrection = 0;
            return true;
        }
        if (gameState == Playing) {
            HarnessPressKey(SDL_SCANCODE_ESCAPE);
            WaitFor([] { return FormShown("IngameMenu"); }, 200);
            continue;
        }
        if (gameState == Menu && gui.visible && gui.phase == MenuShown && !gui.flipping) {
            const char* form = CurrentFormName();
            if (strcasecmp(form, "MainMenu") == 0) ClickButtonOf("Start");
            else if (strcasecmp(form, "IngameMenu") == 0) ClickButtonOf("Map");
            else if (!ClickButtonOf("OK")) HarnessPressKey(SDL_SCANCODE_ESCAPE);
            WaitFor([] { return gameState != Menu || (gui.phase == MenuShown && !gui.flipping); }, 100);
            continue;
        }
        if (MapAtRest()) {
            if (mapView.tutorialShown) {
                if (mapView.tutorialSlide > 0) Step();
                else ClickTutorialOk();
            } else if (mapView.selectedWaypoint != w) {
                if (w > unlockedWaypoint) return false;
                ClickWaypoint(w);
            } else {
                ClickMapStart();
                started = true;
            }
            Step();
            continue;
        }
        Step();
        if (started && gameState != MapScreen) {
            // On the way in: the scroll, the intro, the panel.
            WaitFor([] { return gameState == Playing || gameState == Menu || gameState == MapScreen; }, 600);
        }
    }
    SetHarnessFrameMs(player.options.frameMs);
    return false;
}

bool AutoplayFrame()
{
    if (!player.started || player.over) return false;
    if (gameState != Playing) {
        player.over = true;
        return false;
    }
    Play();
    const int whirlpool = WhirlpoolShots;
    const bool firing = player.leftDown && !Paused;
    const bool counting = !Paused && levelEndTimer == 0;
    NoteFlyingBonuses();
    if (!Step()) {
        player.over = true;
        return false;
    }
    if (counting) player.progress.seconds += double(HarnessFrameMs()) / 1000.0;
    if (firing && counting && ShotLeft(whirlpool)) ++player.progress.shots;
    if (gameState == Playing) CountBonusesAfterFrame();
    NoteFigures();
    if (gameState != Playing) {
        player.over = true;
        return false;
    }
    return true;
}

AutoplayResult AutoplayProgress()
{
    AutoplayResult r = player.progress;
    r.score = Score - player.scoreAtStart;
    return r;
}

bool AutoplayLevel(double gameSeconds, AutoplayResult* result)
{
    while (player.progress.seconds < gameSeconds && AutoplayFrame()) {
    }
    ReleaseButtons();
    const bool playing = gameState == Playing && !player.over;
    bool won = false;
    if (!playing && player.over) {
        // Which form the level ended with tells how it ended.
        WaitFor([] { return gameState == Menu && gui.phase == MenuShown && !gui.flipping; }, 400);
        won = FormShown("Statistics");
    }
    player.progress.fish = std::max(player.progress.fish, fishSavedCount - player.fishAtStart);
    bool back = false;
    if (won) {
        ClickButtonOf("OK");
        back = WaitFor([] { return MapAtRest(); }, 1200);
    } else {
        if (FormShown("LostLife")) {
            ClickButtonOf("OK");
            WaitFor([] { return gameState == Playing; }, 600);
        }
        if (gameState == Playing) {
            HarnessPressKey(SDL_SCANCODE_ESCAPE);
            WaitFor([] { return FormShown("IngameMenu"); }, 400);
        }
        if (FormShown("IngameMenu")) {
            ClickButtonOf("Map");
            back = WaitFor([] { return MapAtRest(); }, 600);
        }
    }
    player.progress.won = won;
    if (result) {
        *result = player.progress;
        result->score = Score - player.scoreAtStart;
    }
    player.over = true;
    return back;
}
