#include "ui/map_drawing.h"

#include <cmath>
#include <cstring>

#include "platform/gfx.h"
#include "platform/plain_text.h"
#include "platform/system.h"
#include "ui/map_screen.h"
#include "world/asset_store.h"
#include "world/game_state.h"
#include "world/model_file.h"
#include "world/renderer.h"

namespace {

constexpr float kPi = 3.14159265358979f;

// The caustics' projection onto texture coordinates, repeating 3.5 times as densely as on
// a level's floor: the chart is small and seen from afar.
constexpr Mat4 kMapCausticBias = {{{3.5f, 0, 0, 0}, {0, 3.5f, 0, 0}, {0, 0, 0, 0}, {0.5f, 0.5f, 1, 1}}};

// The map's rays hang between the camera and the chart, so near that at the full
// strength of the game's ray picture they would wash the chart out: they shine fainter.
constexpr float kRayStrength = 0.4f;

// The waypoints' colours by state.
constexpr GfxColor kReachedColour{0.4f, 0.6f, 0.7f, 0.99f};
constexpr GfxColor kOpenColour{0.66f, 0.66f, 0.66f, 0.99f};
constexpr GfxColor kLockedColour{0.85f, 0.6f, 0.5f, 0.4f};
constexpr GfxColor kSelectedColour{0.97f, 0.7f, 0.3f, 1};

GfxMaterial Material(GfxColor colour)
{
    GfxMaterial m = {};
    m.diffuse = m.ambient = colour;
    return m;
}

bool HasLevel(int w)
{
    return w > 0 && w < WaypointCount && WaypointLevels[w] != 0;
}

Mat4 WaypointWorld(const SceneObject* o)
{
    return MatMultiply(o->keyMatrix, mapView.mapMatrix);
}

// A placement relative to the camera, moved along its own axes.
Mat4 Moved(const Mat4& placement, float x, float y, float z)
{
    Mat4 m = placement;
    m.m[3][0] += x;
    m.m[3][1] += y;
    m.m[3][2] += z;
    return m;
}

void DrawFishLists(GfxDevice* d)
{
    GfxMaterial m = Material({0.9f, 0.9f, 0.9f, 1});
    m.specular = {0.8f, 0.8f, 1, 1};
    m.power = 80;
    GfxSetMaterial(d, m);
    GfxEnableLight(d, 0, true);
    GfxEnableLight(d, 1, true);
    GfxSetRenderState(d, GFX_RS_SPECULARENABLE, 1);
    for (int i = 0; i < MapFishLists; ++i)
        if (unlockedWaypoint > MapFishListFrom[i]) DrawFish(&mapView.fish[i]);
    GfxSetRenderState(d, GFX_RS_SPECULARENABLE, 0);
    // The chart is lit by the main light alone.
    GfxEnableLight(d, 1, false);
}

void SetCaustics(GfxDevice* d)
{
    GfxSetTexture(d, 1, causticTextures[unsigned(mapView.causticFrame) % 32]);
    GfxSetTransform(d, GFX_TEXTURE1, MapCausticTextureMatrix(GfxGetTransform(d, GFX_VIEW)));
    GfxSetStageState(d, 1, GFX_TSS_TEXCOORDINDEX, 1 | GFX_TCI_CAMERASPACEPOSITION);
    GfxSetStageState(d, 1, GFX_TSS_TEXTURETRANSFORMFLAGS, GFX_TTFF_COUNT3 | GFX_TTFF_PROJECTED);
    GfxSetStageState(d, 1, GFX_TSS_ADDRESSU, GFX_TADDRESS_WRAP);
    GfxSetStageState(d, 1, GFX_TSS_ADDRESSV, GFX_TADDRESS_WRAP);
    GfxSetStageState(d, 1, GFX_TSS_COLORARG1, GFX_TA_CURRENT);
    GfxSetStageState(d, 1, GFX_TSS_COLORARG2, GFX_TA_TEXTURE);
    GfxSetStageState(d, 1, GFX_TSS_COLOROP, causticTextures[unsigned(mapView.causticFrame) % 32] ? GFX_TOP_ADD : GFX_TOP_DISABLE);
}

void ClearCaustics(GfxDevice* d)
{
    GfxSetTexture(d, 1, nullptr);
    GfxSetStageState(d, 1, GFX_TSS_COLOROP, GFX_TOP_DISABLE);
    GfxSetStageState(d, 1, GFX_TSS_TEXCOORDINDEX, 1);
    GfxSetStageState(d, 1, GFX_TSS_TEXTURETRANSFORMFLAGS, GFX_TTFF_DISABLE);
}

void DrawMiniScene(GfxDevice* d)
{
    GfxDrawStates chart = GfxPresetOpaqueTextured;
    chart.colorArg2 = GFX_TA_DIFFUSE;
    // Captions: their texture alone, cut out and blended by its alpha.
    GfxDrawStates caption = chart;
    caption.colorOp = GFX_TOP_SELECTARG1;
    caption.alphaBlend = 1;
    caption.srcBlend = GFX_BLEND_SRCALPHA;
    caption.destBlend = GFX_BLEND_INVSRCALPHA;
    caption.alphaTest = 1;
    caption.alphaFunc = GFX_CMP_GREATEREQUAL;
    caption.alphaRef = 16;

    GfxApplyDrawStates(d, chart);
    GfxSetMaterial(d, Material({0.99f, 0.99f, 0.99f, 1}));
    GfxSetRenderState(d, GFX_RS_AMBIENT, 0xFFBBBBBB);
    GfxSetVertexFormat(d, GFX_FVF_MESH);
    if (anisotropyAvailable) {
        GfxSetStageState(d, 0, GFX_TSS_MAXANISOTROPY, 2);
        GfxSetStageState(d, 0, GFX_TSS_MINFILTER, GFX_TEXF_ANISOTROPIC);
    }
    // Captions bob with a period of about 3.3 s, in a wave across the chart.
    const float t = float(PlatformTicks() % 1000000u);
    for (SceneObject* o = mapView.miniScene.first; o; o = o->next) {
        if (!o->model || SameTextIgnoringCase(o->modelName, "CheckPoint")) continue;
        const bool isCaption = std::strstr(o->name, "aption") != nullptr;
        const bool isChart = SameTextIgnoringCase(o->name, "MiniMap");
        if (isCaption) GfxApplyDrawStates(d, caption);
        if (isChart) SetCaustics(d);
        Mat4 world = WaypointWorld(o);
        if (isCaption) world.m[3][1] += 3 * std::sin(t * 2 * kPi * 0.0003f + world.m[3][0] + world.m[3][2]);
        GfxSetTexture(d, 0, o->texture);
        DrawModel(d, world, o->model, 0, false);
        if (isCaption || SameTextIgnoringCase(o->name, "MiniBack")) GfxApplyDrawStates(d, chart);
        if (isChart) ClearCaustics(d);
    }
}

// The window with Start and Menu and their texts, or the tutorial with its OK button.
void DrawWindow(GfxDevice* d, const Mat4& toWorld)
{
    GfxDrawStates window = GfxPresetOpaqueTextured;
    window.colorArg2 = GFX_TA_DIFFUSE;
    window.alphaBlend = 1;
    window.srcBlend = GFX_BLEND_SRCALPHA;
    window.destBlend = GFX_BLEND_INVSRCALPHA;
    window.cullMode = GFX_CULL_NONE;
    GfxApplyDrawStates(d, window);
    GfxSetRenderState(d, GFX_RS_AMBIENT, 0xFFCCCCCC);
    GfxSetVertexFormat(d, GFX_FVF_MESH);
    const bool tutorial = mapView.tutorialShown;
    if (tutorial) {
        const Mat4 at = Moved(mapView.tutorialPlacement, mapView.tutorialSlide, 0, 0);
        GfxSetTexture(d, 0, mapView.tutorialPicture);
        DrawModel(d, MatMultiply(at, toWorld), mapView.models[TutorModel], 0, true);
        GfxSetTexture(d, 0, mapView.windowTexture);
        DrawModel(d, MatMultiply(at, toWorld), mapView.models[TutorWinModel], 0, true);
        const Mat4 button = Moved(at, MapOkOffset.x, MapOkOffset.y, MapOkOffset.z);
        DrawModel(d, MatMultiply(button, toWorld), mapView.models[MapButtonModel], 0, true);
        GfxSetTransform(d, GFX_WORLD,
                        MatMultiply(Moved(button, MapOkTextOffset.x, MapOkTextOffset.y, MapOkTextOffset.z), toWorld));
        DrawText(&mapView.texts[MapOkText], 0, 0, 0, false, true);
        GfxApplyDrawStates(d, window);
        GfxSetVertexFormat(d, GFX_FVF_MESH);
    }
    GfxSetTexture(d, 0, mapView.windowTexture);
    if (tutorial) return;
    DrawModel(d, MatMultiply(MapWindowPlacement, toWorld), mapView.models[MapWindowModel], 0, true);
    window.alphaBlend = 0;
    GfxApplyDrawStates(d, window);
    const Mat4 buttons[2] = {MapStartPlacement, MapMenuPlacement};
    for (int b = 0; b < 2; ++b) {
        const float s = mapView.buttonScale[b];
        DrawModel(d, MatMultiply(MatMultiply(MatScaling(s, s, s), buttons[b]), toWorld), mapView.models[MapButtonModel],
                  0, true);
    }
    GfxSetRenderState(d, GFX_RS_AMBIENT, 0xFF888888);
    // Each text at its placement: upright, facing the camera.
    for (int i = MapTitleText; i <= MapHint2Text; ++i) {
        GfxSetTransform(d, GFX_WORLD, MatMultiply(MatTranslation(MapTextAt[i].x, MapTextAt[i].y, MapTextAt[i].z), toWorld));
        DrawText(&mapView.texts[i], 0, 0, 0, false, true);
    }
}

// The markers coloured by state, the selected one on top with its turning ripple.
void DrawWaypoints(GfxDevice* d)
{
    GfxDrawStates marker = GfxPresetOpaqueTextured;
    marker.colorOp = GFX_TOP_SELECTARG1;
    marker.colorArg1 = GFX_TA_DIFFUSE;
    // Their see-through comes from the material: locked markers are faint.
    marker.alphaArg1 = GFX_TA_DIFFUSE;
    marker.alphaBlend = 1;
    marker.srcBlend = GFX_BLEND_SRCALPHA;
    marker.destBlend = GFX_BLEND_INVSRCALPHA;
    GfxApplyDrawStates(d, marker);
    GfxSetTexture(d, 0, nullptr);
    GfxSetVertexFormat(d, GFX_FVF_MESH);
    GfxSetRenderState(d, GFX_RS_SPECULARENABLE, 1);

    const int reached = int(std::floor(mapView.trailPosition));
    const int count = mapView.waypointCount < WaypointCount ? mapView.waypointCount : WaypointCount;
    const GfxColor* current = nullptr;
    for (int k = 0; k < count; ++k) {
        const SceneObject* o = mapView.waypoints[k];
        if (!o || !HasLevel(k)) continue;
        const GfxColor* colour = k <= reached ? &kReachedColour : k <= unlockedWaypoint ? &kOpenColour : &kLockedColour;
        if (colour != current) {
            GfxMaterial m = Material(*colour);
            m.specular = kReachedColour;
            m.power = 80;
            GfxSetMaterial(d, m);
            current = colour;
        }
        DrawModel(d, WaypointWorld(o), o->model, 0, false);
    }
    const int w = mapView.selectedWaypoint;
    const SceneObject* selected = w >= 0 && w < count ? mapView.waypoints[w] : nullptr;
    if (selected && HasLevel(w)) {
        GfxMaterial m = Material(kSelectedColour);
        m.specular = kReachedColour;
        m.power = 80;
        GfxSetMaterial(d, m);
        const Mat4 world = WaypointWorld(selected);
        DrawModel(d, world, selected->model, 0, false);
        // The ripple turns at 10 radians a second, starting again every 3.14 s.
        GfxDrawStates ripple = marker;
        ripple.zWrite = 0;
        ripple.colorArg1 = GFX_TA_TEXTURE;
        ripple.srcBlend = GFX_BLEND_ONE;
        ripple.destBlend = GFX_BLEND_ONE;
        GfxApplyDrawStates(d, ripple);
        GfxSetTexture(d, 0, mapView.rippleTexture);
        const float angle = float(PlatformTicks() % 3140) / 100;
        DrawModel(d, MatMultiply(MatRotationY(angle), world), mapView.models[MapSelEffectModel], 0, false);
        GfxApplyDrawStates(d, marker);
    }
    GfxSetRenderState(d, GFX_RS_SPECULARENABLE, 0);
}

void DrawTrail(GfxDevice* d)
{
    if (!mapView.trailBuffer || mapView.trailVertexCount < 3) return;
    GfxDrawStates trail = GfxPresetOpaqueTextured;
    trail.mipFilter = GFX_TEXF_NONE;
    trail.colorOp = GFX_TOP_SELECTARG1;
    trail.alphaBlend = 1;
    trail.srcBlend = GFX_BLEND_SRCALPHA;
    trail.destBlend = GFX_BLEND_INVSRCALPHA;
    trail.cullMode = GFX_CULL_NONE;
    GfxApplyDrawStates(d, trail);
    GfxSetTexture(d, 0, mapView.trailTexture);
    GfxSetTransform(d, GFX_WORLD, mapView.mapMatrix);
    GfxSetVertexFormat(d, GFX_FVF_MESH);
    GfxSetStreamSource(d, mapView.trailBuffer, sizeof(GfxMeshVertex));
    GfxDrawPrimitive(d, GFX_TRIANGLE_LIST, 0, uint32_t(mapView.trailVertexCount / 3));
}

void DrawEffects(GfxDevice* d, float dt)
{
    GfxApplyDrawStates(d, GfxPresetOpaqueTextured);
    GfxSetRenderState(d, GFX_RS_AMBIENT, 0xFFAAAAAA);
    UpdateRays(&mapView.rays, dt);
    DrawRays(&mapView.rays, kRayStrength * sceneBrightnessPhase);
    UpdatePopupTexts(&MapPopups, dt);
    DrawPopupTexts(&MapPopups);
    if (anisotropyAvailable) GfxSetStageState(d, 0, GFX_TSS_MINFILTER, GFX_TEXF_LINEAR);
    UpdateEmitters(&mapView.emitters, dt);
    DrawEmitters(&mapView.emitters);
}

// A surface over the whole view in the sea's colour, opaque when the map half open, where
// the picture behind it changes from the game's scene to the map's.
void DrawFadeOverlay(GfxDevice* d, const Mat4& toWorld)
{
    if (mapView.openAmount > 0.98f || !mapView.fadeModel) return;
    GfxSetMaterial(d, Material({0.2f, 0.48f, 0.67f, std::sin(mapView.openAmount * kPi)}));
    GfxSetRenderState(d, GFX_RS_AMBIENT, 0xFFAAAAAA);
    GfxSetTexture(d, 0, nullptr);
    GfxDrawStates fade = GfxPresetOpaqueTextured;
    fade.alphaBlend = 1;
    fade.srcBlend = GFX_BLEND_SRCALPHA;
    fade.destBlend = GFX_BLEND_INVSRCALPHA;
    fade.colorOp = GFX_TOP_SELECTARG1;
    fade.colorArg1 = GFX_TA_DIFFUSE;
    fade.alphaArg1 = GFX_TA_DIFFUSE;
    fade.zEnable = 0;
    GfxApplyDrawStates(d, fade);
    // Lit by the ambient light alone, so that it has one colour on both sides of the
    // switch, whether the scene behind it uses the second light or not.
    GfxEnableLight(d, 0, false);
    GfxEnableLight(d, 1, false);
    Mat4 world = toWorld;
    world.m[3][2] += 18;
    DrawModel(d, world, mapView.fadeModel, 0, false);
    GfxEnableLight(d, 0, true);
}

}  // namespace

Mat4 MapCausticTextureMatrix(const Mat4& view)
{
    Mat4 toWorld;
    if (!MatInverse(view, &toWorld, nullptr)) toWorld = MatIdentity();
    const Mat4 projector = MatMultiply(MatLookAtLH({0, 300, 0}, {0, 0, 0}, {0, 0, 1}), MatOrthoLH(300, 300, 270, 300));
    return MatMultiply(MatMultiply(toWorld, projector), kMapCausticBias);
}

void DrawMapScreen(float dt)
{
    GfxDevice* d = Assets.device;
    if (!d) return;
    Mat4 toWorld;
    if (!MatInverse(GfxGetTransform(d, GFX_VIEW), &toWorld, nullptr)) toWorld = MatIdentity();
    if (mapView.showing) {
        DrawFishLists(d);
        DrawMiniScene(d);
        DrawWindow(d, toWorld);
        DrawWaypoints(d);
        DrawTrail(d);
        DrawEffects(d, dt);
    }
    GfxSetVertexFormat(d, GFX_FVF_MESH);
    DrawFadeOverlay(d, toWorld);
    // The game's scene, the menus and the next level are lit by both lights.
    GfxEnableLight(d, 0, true);
    GfxEnableLight(d, 1, true);
    GfxApplyDrawStates(d, GfxPresetOpaqueTextured);
    GfxSetRenderState(d, GFX_RS_AMBIENT, GfxFrameAmbient);
}
