#include "game/matching.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "audio/sound_bank.h"
#include "game/bonuses.h"
#include "game/fish.h"
#include "game/play_field.h"
#include "game/ranks.h"
#include "game/train_drawing.h"
#include "world/asset_store.h"
#include "world/model_file.h"
#include "world/particles.h"
#include "world/paths.h"
#include "world/text.h"

int SkillBonus = 0;    // level lifetime; see ResetLevelScoring
int ComboCount = 0;    // ended only by its timer
float ComboTimer = 0;

void ResetLevelScoring()
{
    SkillBonus = 0;
}

namespace {

constexpr float MaxInsertGap = 26;    // world units behind a segment's rear ball
constexpr float DirectionReach = 0.13f;  // world units behind the hit ball that give the path's way
constexpr uint32_t ScoreColour = 0xdd8888eeu;

// The way the path runs at fraction u, from a point a little behind it. Where that gives
// no direction (a path that doubles back on itself, or no path at all) the segment the
// point lies on is used, then any segment with a length.
Vec3 PathDirectionAt(const PathBuffer& path, float u)
{
    const float length = path.totalLength;
    const Vec3 here = PathPointAt(path, u);
    const Vec3 behind = PathPointAt(path, length > 0 ? (u * length - DirectionReach) / length : u);
    const Vec3 d = Vec3Sub(here, behind);
    // Along a proper path the two points lie about the reach apart.
    if (Vec3Length(d) > 0.1f * DirectionReach) return Vec3Normalize(d);
    if (path.count >= 2) {
        const float s = u * length;
        int i = int(std::upper_bound(path.arcLength + 1, path.arcLength + path.count, s) - path.arcLength);
        i = std::clamp(i, 1, path.count - 1);
        for (int k = 0; k < path.count - 1; ++k)
            for (int j : {i - k, i + k}) {
                if (j < 1 || j >= path.count) continue;
                const Vec3 segment = Vec3Sub(path.points[j], path.points[j - 1]);
                if (Vec3Length(segment) > 1e-6f) return Vec3Normalize(segment);
            }
    }
    return {1, 0, 0};
}

void LinkAfter(Ball* before, Ball* ball)
{
    Ball* after = before->next;
    ball->prev = before;
    ball->next = after;
    before->next = ball;
    if (after) after->prev = ball;
}

void UnlinkShot(Ball* shot)
{
    for (Ball* node = &playField.shots; node->next; node = node->next)
        if (node->next == shot) {
            node->next = shot->next;
            if (shot->next) shot->next->prev = node;
            break;
        }
    shot->prev = shot->next = nullptr;
}

const char* ExplosionSound(int combo)
{
    switch (combo) {
    case 1: return "Sound\\Balls_Explode_3.ogg";
    case 2: return "Sound\\Balls_Explode_1.ogg";
    case 3: return "Sound\\Balls_Explode_4.ogg";
    default: return "Sound\\Balls_Explode_2.ogg";
    }
}

// The run of b's colour, counted both ways. A joker extends any run; a landed joker takes
// the colour of each neighbour. Balls already marked by another run this frame stop the
// count, so that no ball is paid twice. first and last are the run's ends.
int MeasureRun(Pusher* train, Ball* b, Ball** first, Ball** last)
{
    int n = 1;
    *first = *last = b;
    bool firstStep = true;
    for (Ball* c = b->next; c && c->joinedPrev && !c->exploding; c = c->next) {
        if (!(c->colour == c->prev->colour || c->colour == JokerColour || (b->colour == JokerColour && firstStep)))
            break;
        ++n;
        firstStep = false;
        *last = c;
    }
    firstStep = true;
    for (Ball* c = b->prev; c && c != train && c->joinedNext && !c->exploding; c = c->prev) {
        if (!(c->next->colour == c->colour || c->colour == JokerColour || (b->colour == JokerColour && firstStep)))
            break;
        ++n;
        firstStep = false;
        *first = c;
    }
    return n;
}

void ExplodeRun(Ball* b, Ball* first, Ball* last, int n)
{
    AddLevelProgress(n);
    if (ComboTimer >= 0 || ComboCount == 0) {
        ++ComboCount;
        ComboTimer = 3 - 0.1f * float(ComboCount);
    }
    if (ComboCount == 3 || ComboCount == 6 || ComboCount == 9)
        if (Bonus* bonus = DropBonus(-1, b)) LaunchBonus(bonus);
    PlaySound(ExplosionSound(ComboCount), 1);
    char text[32];
    const Vec3 at = b->worldPos;
    if (ComboCount > 2) {
        std::snprintf(text, sizeof text, "COMBO x%d", ComboCount);
        AddPopupText(&LevelPopups, "text_font.gfd", text, ScoreColour, at.x, at.y, at.z, 0, 0.7f, 1.33f);
    }
    const int points = ComboCount * n * n * 20;
    std::snprintf(text, sizeof text, "%d", points);
    AddPopupText(&LevelPopups, "text_font.gfd", text, ScoreColour, at.x, at.y + 15, at.z, 0, 0.7f, 1.33f);
    Score += points;
    for (Ball* c = first;; c = c->next) {
        c->exploding = 1;
        c->chainLevel = b->chainLevel;
        if (c == last) break;
    }
}

// Takes one marked ball out of its train. The balls on either side are knocked back when
// a chain is running, and the ball in front carries the chain one level deeper.
void RemoveExploded(Ball* x)
{
    Ball* r = x->prev;
    Ball* s = x->next;
    if (!r->exploding && x->joinedPrev) r->speed = -250.0f * float(x->chainLevel);
    r->next = s;
    r->joinedNext = 0;
    if (s) {
        if (!s->exploding) {
            s->chainLevel = x->chainLevel + 1;
            if (x->chainLevel > 0 && x->joinedNext) s->speed = -150.0f * float(x->chainLevel);
        }
        s->prev = r;
        s->joinedPrev = 0;
    }
    if (x->fishState != 0) {
        AddFishLevelProgress();
        RescueFish(x);
        if (Bonus* bonus = DropBonus(BonusWhirlpool, x)) LaunchBonus(bonus);
    }
    StartExplosion(x->worldPos, x->colour, ExplosionNormal);
    FreeBall(x);
}

}  // namespace

void InsertShot(Ball* shot, Ball* hit, Pusher* train)
{
    if (!shot || !hit || !train || !train->path) return;
    const PathBuffer& path = *train->path;
    const float length = path.totalLength;
    if (!(length > 0)) return;

    // How far ahead of the hit ball, along the path, the shot first touched it.
    const Vec3 p = PathPointAt(path, hit->position);
    const Vec3 t = PathDirectionAt(path, hit->position);
    const float reach = hit->radius + shot->radius;
    const float dx = shot->worldPos.x - hit->worldPos.x, dy = shot->worldPos.y - hit->worldPos.y;
    const float h = std::sqrt(std::fabs(reach * reach - dx * dx - dy * dy));
    const Vec3 v = {shot->worldPos.x - p.x, shot->worldPos.y - p.y, hit->worldPos.z - h - p.z};
    const float s = Vec3Dot(t, v);
    const float gap = std::min(std::fabs(s), MaxInsertGap);

    UnlinkShot(shot);
    if (shot->trailEmitter >= 0) StopEmitter(&particleList, shot->trailEmitter);
    shot->trailEmitter = -1;
    Vec3 puff = Vec3Scale(Vec3Add(hit->worldPos, shot->worldPos), 0.5f);
    puff.z -= 13;
    AddGameplayEmitter(EffectInsertionPuff, puff, nullptr);

    Ball* k = hit->prev;
    if (s > 0 || hit == train) {
        // Right after the hit ball.
        if (hit->next) hit->next->joinedPrev = 0;
        LinkAfter(hit, shot);
        shot->joinedPrev = 1;
        shot->joinedNext = 0;
        hit->joinedNext = 1;
        shot->position = hit->position + (hit->radius + shot->radius + 0.1f) / length;
    } else if (k && hit->joinedPrev) {
        // Between the hit ball and the one it touches behind.
        hit->joinedPrev = 0;
        LinkAfter(k, shot);
        shot->joinedPrev = 1;
        shot->joinedNext = 0;
        k->joinedNext = 1;
        shot->position = k->position + (k->radius + shot->radius + 0.1f) / length;
    } else {
        // Behind the rear ball of a segment, where it struck, and joined to it.
        LinkAfter(k, shot);
        shot->joinedNext = 1;
        shot->joinedPrev = 0;
        hit->joinedPrev = 1;
        k->joinedNext = 0;
        shot->position = (hit->position * length - gap) / length;
    }
    shot->insertProgress = 0;
    shot->startPos = shot->worldPos;
    shot->state = Inserting;
    shot->speed = 0;
    shot->targetSpeed = 0;
    shot->chainLevel = 0;
    shot->exploding = 0;
}

void MatchAndExplode(Pusher* train)
{
    if (!train) return;
    bool marked = false;
    for (Ball* b = train->next; b; b = b->next) {
        if (b->state != Landed || b->exploding) continue;
        Ball *first, *last;
        const int n = MeasureRun(train, b, &first, &last);
        if (n < 3) {
            b->state = Resting;
            continue;
        }
        ExplodeRun(b, first, last, n);
        marked = true;
    }
    if (!marked) return;
    // Removal once every run is marked: the list is not changed under the loop above.
    Ball* x = train->next;
    while (x) {
        Ball* next = x->next;
        if (x->exploding) RemoveExploded(x);
        x = next;
    }
}

void StartExplosion(Vec3 at, int32_t colour, int32_t style)
{
    if (Ball* entry = NewBall()) {
        entry->worldPos = at;
        entry->colour = colour;
        entry->insertProgress = 0;
        entry->explosionStyle = style == ExplosionWhirlpool ? ExplosionWhirlpool : ExplosionNormal;
        Ball* tail = &playField.explosions;
        while (tail->next) tail = tail->next;
        LinkAfter(tail, entry);
    }
    AddGameplayEmitter(EffectExplosionSparks, at, nullptr);
    AddGameplayEmitter(EffectExplosionColour, at, LoadTexture(ParticleTextureOf(colour)));
}

void UpdateComboTimer(float dt)
{
    ComboTimer -= dt;
    if (ComboTimer < 0) {
        if (ComboCount > 1) SkillBonus += 250 * ComboCount;
        ComboCount = 0;
    }
}

void AdvanceExplosions(float dt)
{
    Ball* entry = playField.explosions.next;
    while (entry) {
        Ball* next = entry->next;
        entry->insertProgress += 30 * dt;
        const Model* model = entry->explosionStyle < 50 ? playField.blowModelWhirl : playField.blowModel;
        // A missing model has no frames: its animation is over at once.
        const uint32_t frames = model ? model->frameCount : 0;
        if (!model || std::trunc(entry->insertProgress) > float(frames)) {
            entry->prev->next = next;
            if (next) next->prev = entry->prev;
            FreeBall(entry);
        }
        entry = next;
    }
}
