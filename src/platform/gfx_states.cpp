// Transforms, render and stage states, materials and lights. Simple states go to
// OpenGL at once when they change; the ones that depend on each other (stages,
// lighting colours, matrices) are marked dirty and applied just before a draw.
#include <cstring>

#include "platform/gfx_internal.h"

namespace {

// Turns a blend factor of the game into OpenGL's. GFX_BLEND_ONE has no case of its own: it takes
// the default, as does a value not listed.
GLenum BlendFactor(uint32_t v)
{
    switch (v) {
    case GFX_BLEND_ZERO: return GL_ZERO;
    case GFX_BLEND_SRCCOLOR: return GL_SRC_COLOR;
    case GFX_BLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case GFX_BLEND_SRCALPHA: return GL_SRC_ALPHA;
    case GFX_BLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    default: return GL_ONE;
    }
}

// Shared meaning of the comparison codes. A value not listed, the zero of a cleared state included
// unless a case names it, compares as always, so nothing is rejected by it.
GLenum CompareFunc(uint32_t v)
{
    switch (v) {
    case GFX_CMP_NEVER: return GL_NEVER;
    case GFX_CMP_LESS: return GL_LESS;
    case GFX_CMP_EQUAL: return GL_EQUAL;
    case GFX_CMP_LESSEQUAL: return GL_LEQUAL;
    case GFX_CMP_GREATER: return GL_GREATER;
    case GFX_CMP_NOTEQUAL: return GL_NOTEQUAL;
    case GFX_CMP_GREATEREQUAL: return GL_GEQUAL;
    default: return GL_ALWAYS;
    }
}

void Toggle(GLenum cap, bool on)
{
    if (on) glEnable(cap);
    else glDisable(cap);
}

void ApplyCull(GfxDevice* d)
{
    // Reads the stored mode and not an argument, because GfxFlushStates also calls this when only
    // the render target changed and the mode did not.
    uint32_t mode = d->renderState[GFX_RS_CULLMODE];
    if (mode != GFX_CULL_CW && mode != GFX_CULL_CCW) {
        glDisable(GL_CULL_FACE);
        return;
    }
    glEnable(GL_CULL_FACE);
    // GL_BACK stays fixed and the front winding is what moves, so the choice below is the only
    // place that decides which side is dropped.
    glCullFace(GL_BACK);
    // Both judge the winding as the picture shows it, so culling clockwise keeps the
    // counter-clockwise front faces. Drawing into a render target flips y, and the
    // winding with it.
    bool cullClockwise = (mode == GFX_CULL_CW) != d->inSurface;
    // With GFX_CULL_CCW on the back buffer the test gives false, so clockwise faces are the front
    // and are kept. In a render target the same mode gives true and GL_CCW, which undoes the y
    // flip made in ApplyProjection.
    glFrontFace(cullClockwise ? GL_CCW : GL_CW);
}

// Sends one render state to OpenGL.
void ApplyRenderState(GfxDevice* d, uint32_t state)
{
    // The value must already be stored in renderState: GfxSetRenderState writes it first, and
    // GfxResetStates fills the whole array before calling here.
    const uint32_t* rs = d->renderState;
    uint32_t v = rs[state];
    switch (state) {
    case GFX_RS_ZENABLE: Toggle(GL_DEPTH_TEST, v != 0); break;
    case GFX_RS_ZWRITEENABLE: glDepthMask(v ? GL_TRUE : GL_FALSE); break;
    case GFX_RS_ALPHATESTENABLE: Toggle(GL_ALPHA_TEST, v != 0); break;
    case GFX_RS_SRCBLEND:
    case GFX_RS_DESTBLEND:
        // OpenGL takes both factors in one call, so a change of either one sends the pair from the
        // stored states.
        glBlendFunc(BlendFactor(rs[GFX_RS_SRCBLEND]), BlendFactor(rs[GFX_RS_DESTBLEND]));
        break;
    case GFX_RS_CULLMODE: ApplyCull(d); break;
    case GFX_RS_ALPHAREF:
    case GFX_RS_ALPHAFUNC:
        // Only the low byte of the reference counts, scaled to OpenGL's 0..1: 0x80 becomes 128 /
        // 255, about 0.502. Function and reference travel together, as the blend factors do.
        glAlphaFunc(CompareFunc(rs[GFX_RS_ALPHAFUNC]), (rs[GFX_RS_ALPHAREF] & 0xFF) / 255.0f);
        break;
    case GFX_RS_ALPHABLENDENABLE: Toggle(GL_BLEND, v != 0); break;
    // ApplyMaterial reads this state for the specular colour and for the separate colour switch,
    // so the work waits for the flush.
    case GFX_RS_SPECULARENABLE: d->dirty |= GFX_DIRTY_MATERIAL; break;
    case GFX_RS_TEXTUREFACTOR: d->dirty |= GFX_DIRTY_STAGES; break;
    case GFX_RS_LIGHTING:
        Toggle(GL_LIGHTING, v != 0);
        // Colour material and separate specular both depend on lighting, so ApplyMaterial has to
        // decide them again.
        d->dirty |= GFX_DIRTY_MATERIAL;
        break;
    case GFX_RS_AMBIENT: {
        GLfloat c[4];
        // The ambient state is a packed ARGB word, while OpenGL wants four floats in the order R,
        // G, B, A.
        GfxColourOf(v, c);
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, c);
        break;
    }
    case GFX_RS_NORMALIZENORMALS: Toggle(GL_NORMALIZE, v != 0); break;
    case GFX_RS_DIFFUSEMATERIALSOURCE: d->dirty |= GFX_DIRTY_MATERIAL; break;
    default: return;  // kept for reading back only
    }
    GfxCountStateChange(d);
}

const GLfloat kZeroColour[4] = {0, 0, 0, 0};

void ApplyMaterial(GfxDevice* d)
{
    const GfxMaterial& m = d->material;
    // Vertex colours replace the material's diffuse only if lighting is on, the source state asks
    // for it and the layout really has colours. GfxSetVertexFormat marks the material dirty for
    // the sake of that last condition.
    bool colourMaterial = d->renderState[GFX_RS_LIGHTING] &&
                          d->renderState[GFX_RS_DIFFUSEMATERIALSOURCE] == GFX_MCS_COLOR1 &&
                          (d->fvf & GFX_FVF_DIFFUSE);
    // Must come before the glMaterialfv calls: while colour material is on, OpenGL ignores a
    // diffuse set by hand, and the material's own diffuse would be lost.
    if (d->colourMaterialOn && !colourMaterial) glDisable(GL_COLOR_MATERIAL);
    // The address of r serves as a pointer to four floats, so the colour's members have to stay
    // adjacent in the order r, g, b, a.
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, &m.ambient.r);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, &m.diffuse.r);
    // Specular off means no specular term at all.
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR,
                 d->renderState[GFX_RS_SPECULARENABLE] ? &m.specular.r : kZeroColour);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, &m.emissive.r);
    // OpenGL accepts a shininess of 0 to 128 and rejects the call otherwise, leaving the old
    // value. A power of 200 is sent as 128, and -1 as 0.
    float power = m.power < 0 ? 0 : (m.power > 128 ? 128 : m.power);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, power);
    if (colourMaterial && !d->colourMaterialOn) {
        // The tracked property is chosen before enabling. Enabling copies the current colour into
        // the tracked property at once, and OpenGL's default would track ambient as well.
        glColorMaterial(GL_FRONT_AND_BACK, GL_DIFFUSE);
        glEnable(GL_COLOR_MATERIAL);
    }
    d->colourMaterialOn = colourMaterial;
    // The specular colour is added after texturing only when there is one: a separate
    // colour costs llvmpipe a second colour for every pixel even when it is black.
    const bool separate = d->renderState[GFX_RS_LIGHTING] && d->renderState[GFX_RS_SPECULARENABLE];
    // separateSpecularOn mirrors what OpenGL was last told, so the switch is sent only when it
    // flips.
    if (separate != d->separateSpecularOn) {
        glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, separate ? GL_SEPARATE_SPECULAR_COLOR : GL_SINGLE_COLOR);
        d->separateSpecularOn = separate;
    }
    GfxCountStateChange(d);
}

void ApplyLights(GfxDevice* d)
{
    // OpenGL transforms a light's position by the modelview matrix of the moment it is given.
    // Loading the view alone places the lights in world space, untouched by the world matrix of
    // the object being drawn.
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(&d->view.m[0][0]);
    for (int i = 0; i < kGfxLights; ++i) {
        // Lights that are off are not sent; GfxEnableLight marks the lights dirty when one is
        // switched on, so its values arrive then.
        if (!d->lightOn[i]) continue;
        const GfxLight& l = d->light[i];
        GLenum id = GL_LIGHT0 + i;
        // The game stores where the light travels, and OpenGL wants the vector towards the light,
        // hence the signs. The zero w makes it directional: a direction of (0, 0, 1) is sent as
        // (0, 0, -1, 0).
        GLfloat towards[4] = {-l.direction.x, -l.direction.y, -l.direction.z, 0.0f};
        glLightfv(id, GL_POSITION, towards);
        glLightfv(id, GL_DIFFUSE, &l.diffuse.r);
        glLightfv(id, GL_SPECULAR, &l.specular.r);
        glLightfv(id, GL_AMBIENT, &l.ambient.r);
    }
    // The view matrix loaded above has replaced world times view, so the modelview must be loaded
    // again before drawing.
    d->dirty |= GFX_DIRTY_MODELVIEW;
    GfxCountStateChange(d);
}

// The texture matrix OpenGL needs for the game's matrix m and transform flags, given
// that OpenGL's input is (s, t, 0, 1) for the vertex's own coordinates and
// (x, y, z, 1) for generated ones, and that it always divides by q.
Mat4 TextureMatrixFor(const Mat4& m, uint32_t flags, bool passthrough)
{
    // The low byte holds the number of coordinates the transform yields and GFX_TTFF_PROJECTED is
    // a separate flag. A count of 0 means no transform, whatever the matrix holds.
    uint32_t count = flags & 0xFF;
    if (count == 0) return MatIdentity();
    Mat4 g = m;
    if (passthrough) {
        // The game feeds two-component coordinates in as (u, v, 1): its third row
        // carries the translation.
        for (int j = 0; j < 4; ++j) {
            // OpenGL's input has its 1 in the fourth place, so the translation must sit in row 3.
            // A row 2 of (0.25, 0.5, 1, 0) moves to row 3, and (s, t, 0, 1) comes out as (s +
            // 0.25, t + 0.5).
            g.m[3][j] = m.m[2][j];
            g.m[2][j] = 0.0f;
        }
    }
    // Runs after the row move so that the copied column already has its final rows.
    if ((flags & GFX_TTFF_PROJECTED) && count >= 2) {
        int divisor = (int)count - 1;
        // The game divides by the last coordinate counted, OpenGL by q. With a count of 3 the
        // divisor is column 2, so column 3 becomes a copy of it and q equals the third coordinate.
        for (int i = 0; i < 4; ++i) g.m[i][3] = g.m[i][divisor];
    } else {
        // Without projection q has to come out as 1. The column (0, 0, 0, 1) picks the input's own
        // fourth component, which is 1, so OpenGL's division changes nothing.
        for (int i = 0; i < 4; ++i) g.m[i][3] = i == 3 ? 1.0f : 0.0f;
    }
    return g;
}

// Splits an operation of the game into OpenGL's combine function and the scale applied after it.
// The scale is written on each call, so a unit leaving ADDSIGNED2X goes back to 1.
GLint CombineOp(uint32_t op, GLint* scale)
{
    *scale = 1;
    switch (op) {
    case GFX_TOP_SELECTARG1:
    // GL_REPLACE reads source 0 only, so for SELECTARG2 ApplyCombiner puts the second argument
    // into source 0.
    case GFX_TOP_SELECTARG2: return GL_REPLACE;
    case GFX_TOP_ADD: return GL_ADD;
    case GFX_TOP_ADDSIGNED: return GL_ADD_SIGNED;
    // The function adds both arguments and subtracts 0.5, then the scale doubles the result: 0.5
    // and 0.6 give 0.6, then 1.2, which is clamped to 1.
    case GFX_TOP_ADDSIGNED2X: *scale = 2; return GL_ADD_SIGNED;
    default: return GL_MODULATE;
    }
}

GLint CombineSource(uint32_t arg)
{
    // The low four bits choose the source; the modifier bits above them are left to
    // CombineOperand.
    switch (arg & 0x0F) {
    case GFX_TA_DIFFUSE: return GL_PRIMARY_COLOR;
    case GFX_TA_TEXTURE: return GL_TEXTURE;
    case GFX_TA_TFACTOR: return GL_CONSTANT;
    // Reached by GFX_TA_CURRENT, the result of the stage before. On unit 0 OpenGL takes the
    // primary colour for it.
    default: return GL_PREVIOUS;
    }
}

// Argument modifiers of the game: 0x10 complements, 0x20 takes the alpha.
GLint CombineOperand(uint32_t arg, bool alpha)
{
    bool complement = (arg & 0x10) != 0;
    // The alpha half of a combiner accepts only alpha operands, so there the 0x20 bit makes no
    // difference.
    if (alpha || (arg & 0x20)) return complement ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA;
    return complement ? GL_ONE_MINUS_SRC_COLOR : GL_SRC_COLOR;
}

void SetEnv(GfxDevice* d, int unit, int slot, GLenum pname, GLint value)
{
    // The cache is checked before the unit is selected, so an unchanged value costs no OpenGL
    // call. Each slot number must stay tied to one pname, or two parameters would hide each
    // other's changes.
    if (d->unitEnv[unit][slot] == value) return;
    d->unitEnv[unit][slot] = value;
    GfxSelectUnit(d, unit);
    glTexEnvi(GL_TEXTURE_ENV, pname, value);
    GfxCountStateChange(d);
}

void ApplyCombiner(GfxDevice* d, int unit)
{
    const uint32_t* ss = d->stageState[unit];
    GLint scale;
    uint32_t cop = ss[GFX_TSS_COLOROP];
    // For SELECTARG2 the second argument goes into source 0, the one GL_REPLACE reads. Source 1
    // still gets it too, where it is ignored.
    uint32_t c1 = cop == GFX_TOP_SELECTARG2 ? ss[GFX_TSS_COLORARG2] : ss[GFX_TSS_COLORARG1];
    SetEnv(d, unit, 0, GL_COMBINE_RGB, CombineOp(cop, &scale));
    SetEnv(d, unit, 1, GL_SRC0_RGB, CombineSource(c1));
    SetEnv(d, unit, 2, GL_OPERAND0_RGB, CombineOperand(c1, false));
    SetEnv(d, unit, 3, GL_SRC1_RGB, CombineSource(ss[GFX_TSS_COLORARG2]));
    SetEnv(d, unit, 4, GL_OPERAND1_RGB, CombineOperand(ss[GFX_TSS_COLORARG2], false));
    // Has to be sent before the alpha half below, which reuses the same scale variable.
    SetEnv(d, unit, 5, GL_RGB_SCALE, scale);

    uint32_t aop = ss[GFX_TSS_ALPHAOP];
    uint32_t a1 = aop == GFX_TOP_SELECTARG2 ? ss[GFX_TSS_ALPHAARG2] : ss[GFX_TSS_ALPHAARG1];
    if (aop == GFX_TOP_DISABLE) {
        // A colour stage without an alpha operation passes the alpha on unchanged.
        aop = GFX_TOP_SELECTARG1;
        // SELECTARG1 with the current value becomes GL_REPLACE from GL_PREVIOUS, which hands on
        // the alpha of the stage before.
        a1 = GFX_TA_CURRENT;
    }
    SetEnv(d, unit, 6, GL_COMBINE_ALPHA, CombineOp(aop, &scale));
    SetEnv(d, unit, 7, GL_SRC0_ALPHA, CombineSource(a1));
    SetEnv(d, unit, 8, GL_OPERAND0_ALPHA, CombineOperand(a1, true));
    SetEnv(d, unit, 9, GL_SRC1_ALPHA, CombineSource(ss[GFX_TSS_ALPHAARG2]));
    SetEnv(d, unit, 10, GL_OPERAND1_ALPHA, CombineOperand(ss[GFX_TSS_ALPHAARG2], true));
    SetEnv(d, unit, 11, GL_ALPHA_SCALE, scale);
}

void ApplyTexgen(GfxDevice* d, int unit)
{
    // The upper 16 bits hold the generation mode and the lower ones a coordinate set, so a change
    // of set alone stops at the next line.
    uint32_t mode = d->stageState[unit][GFX_TSS_TEXCOORDINDEX] & 0xFFFF0000u;
    if (d->unitTexgen[unit] == mode) return;
    d->unitTexgen[unit] = mode;
    GfxCountStateChange(d);
    GfxSelectUnit(d, unit);
    // The planes and modes stay in OpenGL while generation is off; switching it on again sets the
    // modes below anew, and the planes date from GfxResetStates.
    if (mode == GFX_TCI_PASSTHRU) {
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
        glDisable(GL_TEXTURE_GEN_R);
        glDisable(GL_TEXTURE_GEN_Q);
        return;
    }
    // Any mode other than pass-through, position and normal is treated as a reflection vector.
    GLint glMode = mode == GFX_TCI_CAMERASPACEPOSITION ? GL_EYE_LINEAR
                   : mode == GFX_TCI_CAMERASPACENORMAL ? GL_NORMAL_MAP
                                                       : GL_REFLECTION_MAP;
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, glMode);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, glMode);
    glTexGeni(GL_R, GL_TEXTURE_GEN_MODE, glMode);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
    glEnable(GL_TEXTURE_GEN_R);
    if (glMode == GL_EYE_LINEAR) {
        // Sphere of use: q is generated only for positions, where the plane (0, 0, 0, 1) yields
        // the eye-space w. OpenGL has no normal or reflection mode for q.
        glTexGeni(GL_Q, GL_TEXTURE_GEN_MODE, GL_EYE_LINEAR);
        glEnable(GL_TEXTURE_GEN_Q);
    } else {
        // With q not generated it comes from the unit's current coordinate, which ApplyArrays sets
        // to (0, 0, 0, 1), so the input's fourth component is 1.
        glDisable(GL_TEXTURE_GEN_Q);
    }
}

void ApplyTextureMatrix(GfxDevice* d, int unit)
{
    uint32_t tci = d->stageState[unit][GFX_TSS_TEXCOORDINDEX];
    // Both the stage's matrix and its coordinate mode shape the result, which is why the cache
    // holds the finished matrix and not the game's.
    Mat4 g = TextureMatrixFor(d->texture[unit], d->stageState[unit][GFX_TSS_TEXTURETRANSFORMFLAGS],
                              (tci & 0xFFFF0000u) == GFX_TCI_PASSTHRU);
    if (std::memcmp(&g, &d->unitMatrix[unit], sizeof g) == 0) return;
    d->unitMatrix[unit] = g;
    GfxSelectUnit(d, unit);
    glMatrixMode(GL_TEXTURE);
    glLoadMatrixf(&g.m[0][0]);
    // GL_MODELVIEW is put back as the usual matrix mode, here as in ApplyProjection.
    glMatrixMode(GL_MODELVIEW);
    GfxCountStateChange(d);
}

GLint WrapMode(uint32_t v)
{
    // A value without a case repeats the texture, which is also what GFX_TADDRESS_WRAP gets.
    switch (v) {
    case GFX_TADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
    case 2: return GL_MIRRORED_REPEAT;
    case 4: return GL_CLAMP_TO_BORDER;
    default: return GL_REPEAT;
    }
}

// Filters and addressing are per stage in the game and per texture object in
// OpenGL: the bound texture takes the stage's values when they differ.
void ApplySampler(GfxDevice* d, int unit, GfxTexture* t)
{
    const uint32_t* ss = d->stageState[unit];
    GfxSamplerParams p;
    // The comparison relies on the filter codes being ordered: everything from GFX_TEXF_LINEAR up
    // counts as linear, so an anisotropic filter is linear plus the anisotropy set below.
    bool linearMin = ss[GFX_TSS_MINFILTER] >= GFX_TEXF_LINEAR;
    p.magFilter = ss[GFX_TSS_MAGFILTER] >= GFX_TEXF_LINEAR ? GL_LINEAR : GL_NEAREST;
    // A texture with a single level has nothing to choose between, so the stage's mip filter is
    // ignored for it.
    uint32_t mip = t->levels > 1 ? ss[GFX_TSS_MIPFILTER] : GFX_TEXF_NONE;
    if (mip == GFX_TEXF_NONE) p.minFilter = linearMin ? GL_LINEAR : GL_NEAREST;
    else if (mip == GFX_TEXF_POINT)
        p.minFilter = linearMin ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    else p.minFilter = linearMin ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    p.wrapS = WrapMode(ss[GFX_TSS_ADDRESSU]);
    p.wrapT = WrapMode(ss[GFX_TSS_ADDRESSV]);
    p.anisotropy = 1.0f;
    const int maxAnisotropy = GfxMaxAnisotropy(d);
    // Anisotropy needs both the stage's filter and a maximum above 1. The request is then held to
    // 1..maximum: with a maximum of 8, a request of 16 becomes 8 and one of 0 becomes 1.
    if (ss[GFX_TSS_MINFILTER] == GFX_TEXF_ANISOTROPIC && maxAnisotropy > 1) {
        uint32_t a = ss[GFX_TSS_MAXANISOTROPY];
        if (a < 1) a = 1;
        if (a > (uint32_t)maxAnisotropy) a = (uint32_t)maxAnisotropy;
        p.anisotropy = (float)a;
    }
    // A reference into the texture, so the assignment at the end records the new values with the
    // object they belong to.
    GfxSamplerParams& had = t->applied;
    if (std::memcmp(&had, &p, sizeof p) == 0) return;
    // glTexParameteri acts on whatever the active unit has bound, so t must already be bound on
    // this unit. ApplyStages binds it just before calling.
    GfxSelectUnit(d, unit);
    if (had.minFilter != p.minFilter) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, p.minFilter);
    if (had.magFilter != p.magFilter) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, p.magFilter);
    if (had.wrapS != p.wrapS) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, p.wrapS);
    if (had.wrapT != p.wrapT) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, p.wrapT);
    // The extension's parameter is sent only where the driver offers more than 1; elsewhere only
    // the cached value changes.
    if (had.anisotropy != p.anisotropy && d->driverAnisotropy > 1)
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, p.anisotropy);
    GfxCountStateChange(d);
    had = p;
}

// Each unit is selected only when something on it changes: a texture switch on the
// first stage sends the binding and nothing else.
void ApplyStages(GfxDevice* d)
{
    uint32_t factor = d->renderState[GFX_RS_TEXTUREFACTOR];
    bool cascade = true;
    for (int unit = 0; unit < kGfxStages; ++unit) {
        // A disabled colour operation ends the cascade: later stages are off too.
        cascade = cascade && d->stageState[unit][GFX_TSS_COLOROP] != GFX_TOP_DISABLE;
        if (!cascade) {
            // Only the enable goes. The unit's binding, combiner and matrix stay in the cache and
            // remain true for when the stage returns.
            if (d->unitEnabled[unit]) {
                GfxSelectUnit(d, unit);
                glDisable(GL_TEXTURE_2D);
                d->unitEnabled[unit] = false;
                GfxCountStateChange(d);
            }
            continue;
        }
        if (!d->unitEnabled[unit]) {
            GfxSelectUnit(d, unit);
            glEnable(GL_TEXTURE_2D);
            // The combiner settings of ApplyCombiner take effect only in GL_COMBINE mode.
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
            d->unitEnabled[unit] = true;
            GfxCountStateChange(d);
        }
        // An enabled stage without a texture gets the white one, since in OpenGL a unit with no
        // usable texture would drop out of the cascade and its combiner with it.
        GLuint name = GfxTextureName(d, unit);
        if (d->unitTexture[unit] != name) {
            GfxSelectUnit(d, unit);
            glBindTexture(GL_TEXTURE_2D, name);
            d->unitTexture[unit] = name;
            GfxCountStateChange(d);
        }
        if (d->boundTexture[unit]) ApplySampler(d, unit, d->boundTexture[unit]);
        // The game has one texture factor for the device and OpenGL one constant colour for each
        // unit, so every active unit keeps its own copy in step.
        if (d->unitFactor[unit] != factor) {
            GLfloat colour[4];
            GfxColourOf(factor, colour);
            GfxSelectUnit(d, unit);
            glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, colour);
            d->unitFactor[unit] = factor;
            GfxCountStateChange(d);
        }
        ApplyCombiner(d, unit);
        ApplyTexgen(d, unit);
        ApplyTextureMatrix(d, unit);
    }
    // Leaves unit 0 active whatever the loop touched last.
    GfxSelectUnit(d, 0);
}

void ApplyProjection(GfxDevice* d)
{
    // z' = 2z - w takes the game's depth 0..1 to OpenGL's -1..1.
    Mat4 depth = MatIdentity();
    // Vectors are rows here, so z' is z * 2 + w * -1. With w = 1, a depth of 0 becomes -1, 0.5
    // becomes 0 and 1 stays 1.
    depth.m[2][2] = 2.0f;
    depth.m[3][2] = -1.0f;
    Mat4 p = MatMultiply(d->projection, depth);
    // The flip comes last, in clip space, so it mirrors the finished picture whatever the
    // projection is. ApplyCull turns the winding to match.
    if (d->inSurface) p = MatMultiply(p, MatScaling(1.0f, -1.0f, 1.0f));
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(&p.m[0][0]);
    glMatrixMode(GL_MODELVIEW);
    GfxCountStateChange(d);
}

// A stage reads the vertex's own u v only when the layout has them and the stage asks
// for coordinate set 0 without generation.
bool UsesOwnTexcoords(const GfxDevice* d, int unit)
{
    // The whole state word must be 0, which tests the set number and the generation mode in one
    // go. Several units may read the same array.
    return (d->fvf & GFX_FVF_TEX1) && d->stageState[unit][GFX_TSS_TEXCOORDINDEX] == 0;
}

void ApplyArrays(GfxDevice* d)
{
    GfxVertexBuffer* vb = d->stream;
    GLuint id = vb ? vb->id : 0;
    if (d->arrayBuffer != id) {
        // The pointer calls below remember the buffer bound at the time they are made, so the
        // binding has to come first.
        glBindBuffer(GL_ARRAY_BUFFER, id);
        d->arrayBuffer = id;
    }
    uint32_t fvf = d->fvf;
    GLsizei stride = (GLsizei)d->stride;
    // With a buffer bound, OpenGL reads these pointers as byte offsets from the buffer's start, so
    // null stands for offset 0.
    const char* base = nullptr;
    glVertexPointer(3, GL_FLOAT, stride, base);
    // Parts follow each other in a fixed order: position, normal, colour, texture coordinates.
    // With all of them the normal is at 12, the colour at 24 and u v at 28; without a normal the
    // colour is at 12 and u v at 16.
    size_t offset = 12;
    bool normals = (fvf & GFX_FVF_NORMAL) != 0;
    if (normals) {
        glNormalPointer(GL_FLOAT, stride, base + offset);
        offset += 12;
    }
    // The pointers are sent on each call, but enabling is cached, as most changes of buffer keep
    // the same layout.
    if (normals != d->normalArrayOn) {
        if (normals) glEnableClientState(GL_NORMAL_ARRAY);
        else glDisableClientState(GL_NORMAL_ARRAY);
        d->normalArrayOn = normals;
    }
    // Vertices without normals get no light from the lamps, only the ambient term.
    if (!normals) glNormal3f(0.0f, 0.0f, 0.0f);
    bool colours = (fvf & GFX_FVF_DIFFUSE) != 0;
    if (colours) {
        // ARGB words are B, G, R, A in memory.
        glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, stride, base + offset);
        offset += 4;
    }
    if (colours != d->colourArrayOn) {
        if (colours) glEnableClientState(GL_COLOR_ARRAY);
        else glDisableClientState(GL_COLOR_ARRAY);
        d->colourArrayOn = colours;
    }
    // Without vertex colours the colour is white, as the game expects with lighting off.
    if (!colours) glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    for (int unit = 0; unit < kGfxStages; ++unit) {
        bool own = UsesOwnTexcoords(d, unit);
        // The client unit chosen here is separate from the one GfxSelectUnit tracks, so activeUnit
        // stays valid.
        glClientActiveTexture(GL_TEXTURE0 + unit);
        if (own) glTexCoordPointer(2, GL_FLOAT, stride, base + offset);
        if (own != d->texcoordArrayOn[unit]) {
            if (own) glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            else glDisableClientState(GL_TEXTURE_COORD_ARRAY);
            d->texcoordArrayOn[unit] = own;
        }
        // Gives a unit without an array a fixed coordinate. Its 1 at the end is the q that the
        // normal and reflection modes of ApplyTexgen rely on.
        if (!own) glMultiTexCoord4f(GL_TEXTURE0 + unit, 0.0f, 0.0f, 0.0f, 1.0f);
    }
    glClientActiveTexture(GL_TEXTURE0);
    // Remembers the layout just sent, which GfxFlushStates compares with the current one.
    d->arraysFvf = fvf;
    d->arraysStride = d->stride;
    GfxCountStateChange(d);
}

}  // namespace

void GfxColourOf(uint32_t argb, GLfloat out[4])
{
    // Unpacks an ARGB word into R, G, B, A floats of 0..1: 0x80FF0000 gives 1, 0, 0 and an alpha
    // of about 0.502.
    out[0] = ((argb >> 16) & 0xFF) / 255.0f;
    out[1] = ((argb >> 8) & 0xFF) / 255.0f;
    out[2] = (argb & 0xFF) / 255.0f;
    out[3] = (argb >> 24) / 255.0f;
}

void GfxSelectUnit(GfxDevice* device, int unit)
{
    // Holds only while activeUnit is true to OpenGL. Code that calls glActiveTexture itself must
    // set the field too, as GfxResetStates does.
    if (device->activeUnit == unit) return;
    glActiveTexture(GL_TEXTURE0 + unit);
    device->activeUnit = unit;
}

GLuint GfxTextureName(GfxDevice* device, int stage)
{
    GfxTexture* t = device->boundTexture[stage];
    // Never yields 0 for a stage with a texture object missing; whiteTexture takes its place, and
    // multiplying by white leaves the other argument as it is.
    return t ? t->id : device->whiteTexture;
}

void GfxResetStates(GfxDevice* d)
{
    uint32_t* rs = d->renderState;
    // The size is taken from the array member; rs is a mere pointer, and its size would clear only
    // the first few bytes.
    std::memset(rs, 0, sizeof d->renderState);
    rs[GFX_RS_ZENABLE] = 1;
    rs[GFX_RS_ZWRITEENABLE] = 1;
    rs[GFX_RS_SRCBLEND] = GFX_BLEND_ONE;
    rs[GFX_RS_DESTBLEND] = GFX_BLEND_ZERO;
    rs[GFX_RS_CULLMODE] = GFX_CULL_CCW;
    rs[GFX_RS_ALPHAFUNC] = GFX_CMP_ALWAYS;
    rs[GFX_RS_TEXTUREFACTOR] = 0xFFFFFFFFu;
    rs[GFX_RS_LIGHTING] = 1;
    rs[GFX_RS_DIFFUSEMATERIALSOURCE] = GFX_MCS_COLOR1;
    rs[GFX_RS_SPECULARMATERIALSOURCE] = 2;
    std::memset(d->stageState, 0, sizeof d->stageState);
    for (int s = 0; s < kGfxStages; ++s) {
        uint32_t* ss = d->stageState[s];
        // Only stage 0 starts active, multiplying texture and current colour; the disabled stage
        // after it ends the cascade.
        ss[GFX_TSS_COLOROP] = s == 0 ? GFX_TOP_MODULATE : GFX_TOP_DISABLE;
        ss[GFX_TSS_COLORARG1] = GFX_TA_TEXTURE;
        ss[GFX_TSS_COLORARG2] = GFX_TA_CURRENT;
        ss[GFX_TSS_ALPHAOP] = s == 0 ? GFX_TOP_SELECTARG1 : GFX_TOP_DISABLE;
        ss[GFX_TSS_ALPHAARG1] = GFX_TA_TEXTURE;
        ss[GFX_TSS_ALPHAARG2] = GFX_TA_CURRENT;
        // Each stage starts with the set of its own number, so at first only stage 0 passes
        // UsesOwnTexcoords.
        ss[GFX_TSS_TEXCOORDINDEX] = (uint32_t)s;
        ss[GFX_TSS_ADDRESSU] = ss[GFX_TSS_ADDRESSV] = ss[GFX_TSS_ADDRESSW] = GFX_TADDRESS_WRAP;
        ss[GFX_TSS_MAGFILTER] = ss[GFX_TSS_MINFILTER] = GFX_TEXF_POINT;
        ss[GFX_TSS_MIPFILTER] = GFX_TEXF_NONE;
        ss[GFX_TSS_MAXANISOTROPY] = 1;
        ss[GFX_TSS_TEXTURETRANSFORMFLAGS] = GFX_TTFF_DISABLE;
    }
    d->world = d->view = d->projection = MatIdentity();
    for (Mat4& t : d->texture) t = MatIdentity();
    d->material = {};
    for (int i = 0; i < kGfxLights; ++i) {
        d->light[i] = {{1, 1, 1, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 1}, 1000.0f};
        d->lightOn[i] = false;
    }
    // The pointers are dropped without releasing anything: the textures still belong to whoever
    // created them.
    for (GfxTexture*& t : d->boundTexture) t = nullptr;
    d->fvf = 0;
    d->stream = nullptr;
    d->stride = 0;
    d->indices = nullptr;
    d->baseVertex = 0;
    // Has to be cleared before the cull mode is applied further down, since ApplyCull reads it.
    d->inSurface = false;

    // OpenGL to match, from scratch.
    GfxBindBackBuffer(d);
    glDisable(GL_DITHER);
    glDepthRange(0.0, 1.0);
    // ApplyRenderState has no case for the depth comparison, so it is set here. Geometry at
    // exactly the stored depth passes and can be drawn over itself.
    glDepthFunc(GL_LEQUAL);
    Toggle(GL_MULTISAMPLE, d->samples > 0);
    glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SINGLE_COLOR);
    d->separateSpecularOn = false;
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_TRUE);
    glDisable(GL_COLOR_MATERIAL);
    d->colourMaterialOn = false;
    for (int i = 0; i < kGfxLights; ++i) glDisable(GL_LIGHT0 + i);
    glEnableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    d->normalArrayOn = d->colourArrayOn = false;
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    d->arrayBuffer = d->elementBuffer = 0;
    // No real layout has all bits set, so the remembered one cannot match.
    d->arraysFvf = d->arraysStride = ~0u;
    for (int unit = 0; unit < kGfxStages; ++unit) {
        // Calls OpenGL directly, since the value in activeUnit cannot be relied on until the reset
        // is complete.
        glActiveTexture(GL_TEXTURE0 + unit);
        glClientActiveTexture(GL_TEXTURE0 + unit);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        d->texcoordArrayOn[unit] = false;
        glDisable(GL_TEXTURE_2D);
        d->unitEnabled[unit] = false;
        glBindTexture(GL_TEXTURE_2D, 0);
        d->unitTexture[unit] = 0;
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
        // No parameter sent through SetEnv is -1, so the first ApplyCombiner on the unit sends all
        // of its slots.
        for (GLint& e : d->unitEnv[unit]) e = -1;
        const GLfloat white[4] = {1, 1, 1, 1};
        glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, white);
        d->unitFactor[unit] = 0xFFFFFFFFu;
        // Eye planes are fixed when given, through the modelview of that moment: give
        // them with the identity so that generated coordinates are camera-space ones.
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        const GLfloat planes[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
        glTexGenfv(GL_S, GL_EYE_PLANE, planes[0]);
        glTexGenfv(GL_T, GL_EYE_PLANE, planes[1]);
        glTexGenfv(GL_R, GL_EYE_PLANE, planes[2]);
        glTexGenfv(GL_Q, GL_EYE_PLANE, planes[3]);
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
        glDisable(GL_TEXTURE_GEN_R);
        glDisable(GL_TEXTURE_GEN_Q);
        d->unitTexgen[unit] = GFX_TCI_PASSTHRU;
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        // The cache gets the same identity OpenGL was just given, so ApplyTextureMatrix sends
        // nothing until a stage needs another matrix.
        d->unitMatrix[unit] = MatIdentity();
    }
    glActiveTexture(GL_TEXTURE0);
    d->activeUnit = 0;
    glClientActiveTexture(GL_TEXTURE0);
    glMatrixMode(GL_MODELVIEW);
    // A list of those states that must be sent directly. The second blend factor and the alpha
    // function go along with their partners, and the states that only mark something dirty are
    // covered by GFX_DIRTY_ALL below.
    const uint32_t all[] = {GFX_RS_ZENABLE,        GFX_RS_ZWRITEENABLE, GFX_RS_ALPHATESTENABLE,
                            GFX_RS_SRCBLEND,       GFX_RS_CULLMODE,     GFX_RS_ALPHAREF,
                            GFX_RS_ALPHABLENDENABLE, GFX_RS_LIGHTING,   GFX_RS_AMBIENT,
                            GFX_RS_NORMALIZENORMALS};
    // Goes past GfxSetRenderState, which would return early because the stored values already
    // equal the ones wanted.
    for (uint32_t s : all) ApplyRenderState(d, s);
    d->dirty = GFX_DIRTY_ALL;
    GfxApplyViewport(d, d->params.width, d->params.height);
}

void GfxFlushStates(GfxDevice* d)
{
    uint32_t dirty = d->dirty;
    if (!dirty) return;
    // Cleared before the work and not after it, so that marks made during the flush are kept. The
    // local copy decides what is done.
    d->dirty = 0;
    if (dirty & GFX_DIRTY_CULL) ApplyCull(d);
    if (dirty & GFX_DIRTY_PROJECTION) ApplyProjection(d);
    // Lights come before the modelview because ApplyLights leaves the bare view matrix loaded.
    if (dirty & GFX_DIRTY_LIGHTS) {
        ApplyLights(d);
        // The mark ApplyLights sets on the device does not reach this local copy, so it is
        // repeated here.
        dirty |= GFX_DIRTY_MODELVIEW;
    }
    if (dirty & GFX_DIRTY_MODELVIEW) {
        // Row vectors again: the world matrix is applied first and the view second.
        Mat4 mv = MatMultiply(d->world, d->view);
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixf(&mv.m[0][0]);
        GfxCountStateChange(d);
    }
    d->dirty &= ~GFX_DIRTY_MODELVIEW;  // ApplyLights marks it; it is done now
    if (dirty & GFX_DIRTY_MATERIAL) ApplyMaterial(d);
    if (dirty & GFX_DIRTY_STAGES) ApplyStages(d);
    if (dirty & (GFX_DIRTY_ARRAYS | GFX_DIRTY_STAGES)) {
        // A new buffer or layout always needs the pointers sent again; a stage change by itself
        // usually does not.
        if (dirty & GFX_DIRTY_ARRAYS || d->arraysFvf != d->fvf) ApplyArrays(d);
        else {
            // Stage changes can move a texture coordinate array between units.
            bool same = true;
            for (int unit = 0; unit < kGfxStages; ++unit)
                same = same && UsesOwnTexcoords(d, unit) == d->texcoordArrayOn[unit];
            if (!same) ApplyArrays(d);
        }
    }
}

void GfxSetTransform(GfxDevice* device, GfxTransformKind kind, const Mat4& m)
{
    // Does nothing for a null device or an unknown kind. Otherwise the matrix is copied and
    // reaches OpenGL at the next flush.
    if (!device) return;
    Mat4* slot;
    uint32_t bits;
    switch (kind) {
    case GFX_WORLD: slot = &device->world; bits = GFX_DIRTY_MODELVIEW; break;
    // A new view moves the lights as well, since OpenGL keeps their positions in eye space.
    case GFX_VIEW: slot = &device->view; bits = GFX_DIRTY_MODELVIEW | GFX_DIRTY_LIGHTS; break;
    case GFX_PROJECTION: slot = &device->projection; bits = GFX_DIRTY_PROJECTION; break;
    case GFX_TEXTURE0: slot = &device->texture[0]; bits = GFX_DIRTY_STAGES; break;
    case GFX_TEXTURE1: slot = &device->texture[1]; bits = GFX_DIRTY_STAGES; break;
    default: return;
    }
    // A bitwise comparison: equal matrices cost nothing, and values that differ only in the sign
    // of a zero merely cause one more upload.
    if (std::memcmp(slot, &m, sizeof m) == 0) return;
    *slot = m;
    device->dirty |= bits;
}

Mat4 GfxGetTransform(GfxDevice* device, GfxTransformKind kind)
{
    // Returns a copy of the matrix as the game set it, without the depth and y changes of
    // ApplyProjection. A null device or an unknown kind gives the identity.
    if (!device) return MatIdentity();
    switch (kind) {
    case GFX_WORLD: return device->world;
    case GFX_VIEW: return device->view;
    case GFX_PROJECTION: return device->projection;
    case GFX_TEXTURE0: return device->texture[0];
    case GFX_TEXTURE1: return device->texture[1];
    default: return MatIdentity();
    }
}

void GfxSetRenderState(GfxDevice* device, GfxRenderState state, uint32_t value)
{
    if (!device || state >= (uint32_t)kGfxRenderStates) return;
    // Skipping equal values is correct because GfxResetStates brought OpenGL and the array into
    // step.
    if (device->renderState[state] == value) return;
    // Stored first, as ApplyRenderState takes the value from the array.
    device->renderState[state] = value;
    ApplyRenderState(device, state);
}

uint32_t GfxGetRenderState(GfxDevice* device, GfxRenderState state)
{
    // Answers from the array and never asks OpenGL. A bad state or null device reads as 0, which
    // can also be a genuine value.
    if (!device || state >= (uint32_t)kGfxRenderStates) return 0;
    return device->renderState[state];
}

void GfxSetStageState(GfxDevice* device, int stage, GfxStageState state, uint32_t value)
{
    if (!device || stage < 0 || stage >= kGfxStages || state >= (uint32_t)kGfxStageStates) return;
    if (device->stageState[stage][state] == value) return;
    device->stageState[stage][state] = value;
    // One bit covers all stages; the caches in ApplyStages then find what really differs, so
    // several changes before a draw cost one pass.
    device->dirty |= GFX_DIRTY_STAGES;
}

uint32_t GfxGetStageState(GfxDevice* device, int stage, GfxStageState state)
{
    if (!device || stage < 0 || stage >= kGfxStages || state >= (uint32_t)kGfxStageStates) return 0;
    return device->stageState[stage][state];
}

void GfxSetMaterial(GfxDevice* device, const GfxMaterial& material)
{
    if (!device || std::memcmp(&device->material, &material, sizeof material) == 0) return;
    device->material = material;
    // Only the material is marked: the lights are sent separately and OpenGL multiplies the two
    // itself.
    device->dirty |= GFX_DIRTY_MATERIAL;
}

void GfxSetLight(GfxDevice* device, int index, const GfxLight& light)
{
    if (!device || index < 0 || index >= kGfxLights) return;
    if (std::memcmp(&device->light[index], &light, sizeof light) == 0) return;
    device->light[index] = light;
    // The light's values are stored even while it is off, and ApplyLights sends them once it is
    // on.
    device->dirty |= GFX_DIRTY_LIGHTS;
}

bool GfxGetLight(GfxDevice* device, int index, GfxLight* out)
{
    // On a bad index or null argument out is left untouched and the result is false.
    if (!device || index < 0 || index >= kGfxLights || !out) return false;
    *out = device->light[index];
    return true;
}

void GfxEnableLight(GfxDevice* device, int index, bool enable)
{
    if (!device || index < 0 || index >= kGfxLights || device->lightOn[index] == enable) return;
    device->lightOn[index] = enable;
    Toggle(GL_LIGHT0 + index, enable);
    // The switch itself goes out at once, but values stored while the light was off were never
    // sent, so turning it on asks for them. Turning it off needs nothing more.
    if (enable) device->dirty |= GFX_DIRTY_LIGHTS;
    GfxCountStateChange(device);
}

void GfxSetTexture(GfxDevice* device, int stage, GfxTexture* texture)
{
    if (!device || stage < 0 || stage >= kGfxStages || device->boundTexture[stage] == texture)
        return;
    // Only the pointer is kept, with no ownership taken. GfxReleaseTexture clears it from the
    // stages when the texture goes.
    device->boundTexture[stage] = texture;
    device->dirty |= GFX_DIRTY_STAGES;
}

void GfxSetVertexFormat(GfxDevice* device, uint32_t fvf)
{
    if (!device || device->fvf == fvf) return;
    device->fvf = fvf;
    // The layout decides whether vertex colours feed the material, so ApplyMaterial has to run
    // again along with the arrays.
    device->dirty |= GFX_DIRTY_ARRAYS | GFX_DIRTY_MATERIAL;
}

void GfxSetStreamSource(GfxDevice* device, GfxVertexBuffer* buffer, uint32_t stride)
{
    // The same buffer with another stride still counts as a change, as the stride is part of each
    // array pointer.
    if (!device || (device->stream == buffer && device->stride == stride)) return;
    device->stream = buffer;
    device->stride = stride;
    device->dirty |= GFX_DIRTY_ARRAYS;
}

void GfxSetIndices(GfxDevice* device, GfxIndexBuffer* buffer, uint32_t baseVertex)
{
    if (!device) return;
    // No dirty bit is set, because nothing in GfxFlushStates depends on the index buffer or the
    // base vertex.
    device->indices = buffer;
    device->baseVertex = baseVertex;
}
