#include "platform/gl/GlRenderer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/lines.h"
#include "platform/log.h"
#include "platform/sprites.h"
#include "platform/text.h"
#include "platform/ui.h"

namespace eng::gl {
namespace {

// One dialect for GL ES 3.0 and WebGL 2.
constexpr const char* kVertexShader = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uMatrix;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uMatrix * vec4(aPosition, 1.0);
}
)";

constexpr const char* kFragmentShader = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    fragColor = texture(uTexture, vUv) * vColor;
}
)";

// Line heights the glyph atlases are baked at; a label uses the first one at least as
// tall as it shows on screen, so text is never magnified much.
constexpr std::array<int, 13> kBuckets = {12, 16, 20, 24, 32, 40, 48, 64, 80, 96, 128, 160, 200};
constexpr int kMaxAtlasSize = 2048;
// Frames a picture made on demand keeps its texture after it was last drawn. A tile's face
// during a deal's count-up shows for one frame, so these are few.
constexpr std::uint64_t kOnDemandIdleFrames = 2;

unsigned Compile(GLenum kind, const char* source, std::string* error) {
    const GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        std::array<char, 1024> log{};
        glGetShaderInfoLog(s, static_cast<GLsizei>(log.size()), nullptr, log.data());
        if (error) *error = std::string("shader: ") + log.data();
        glDeleteShader(s);
        return 0;
    }
    return s;
}

unsigned MakeSampler(GLint wrap, GLint minFilter) {
    GLuint s = 0;
    glGenSamplers(1, &s);
    glSamplerParameteri(s, GL_TEXTURE_WRAP_S, wrap);
    glSamplerParameteri(s, GL_TEXTURE_WRAP_T, wrap);
    glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, minFilter);
    glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    return s;
}

// A white rounded rectangle, stretched by nine slices under GUI boxes without a picture.
TextureRef MakeRoundedBox() {
    constexpr int kSize = 64;
    constexpr float kRadius = 24;
    auto t = std::make_shared<Texture>();
    t->name = "gui-rounded-box";
    t->width = t->height = kSize;
    t->rgba.resize(std::size_t{kSize} * kSize * 4);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
            const float cx = std::clamp(px, kRadius, kSize - kRadius);
            const float cy = std::clamp(py, kRadius, kSize - kRadius);
            const float d = std::hypot(px - cx, py - cy);
            const float a = std::clamp(kRadius - d + 0.5f, 0.0f, 1.0f);
            std::uint8_t* p =
                &t->rgba[(static_cast<std::size_t>(y) * kSize + static_cast<std::size_t>(x)) * 4];
            p[0] = p[1] = p[2] = 255;
            p[3] = static_cast<std::uint8_t>(a * 255);
        }
    t->version = 1;
    return t;
}

float ColumnLength(const Mat4& m, int column) {
    const auto& c = m.m[static_cast<std::size_t>(column)];
    return std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
}

// Where a renderer sits for back-to-front order: its object's origin, except for strokes
// and meshes, whose points carry their own depth (a frame drawn at z 150 from an object
// at the origin).
Vec3 DrawCentre(const Renderer& r) {
    const Transform& t = r.transform();
    if (auto* l = dynamic_cast<const Line*>(&r); l && !l->points.empty()) {
        Vec3 lo = l->points.front(), hi = lo;
        for (const Vec3& p : l->points) {
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        }
        return t.TransformPoint((lo + hi) * 0.5f);
    }
    if (auto* m = dynamic_cast<const MeshRenderer*>(&r); m && m->mesh && !m->mesh->vertices.empty())
        return t.TransformPoint((m->mesh->boundsMin + m->mesh->boundsMax) * 0.5f);
    return t.position();
}

// The scene's one light: a soft ambient part and a key light from the upper left, in
// front of the scene.
Color Lit(Color c, Vec3 normal) {
    static const Vec3 kToLight = Vec3{-0.45f, 0.7f, -0.55f}.Normalized();
    const float diffuse = std::max(0.0f, Vec3::Dot(normal.Normalized(), kToLight));
    const float k = 0.42f + 0.68f * diffuse;
    return {std::min(1.0f, c.r * k), std::min(1.0f, c.g * k), std::min(1.0f, c.b * k), c.a};
}

}  // namespace

GlRenderer::~GlRenderer() {
    for (auto& [key, entry] : textures_) glDeleteTextures(1, &entry.id);
    for (auto& a : atlases_) glDeleteTextures(1, &a->id);
    if (white_) glDeleteTextures(1, &white_);
    const GLuint samplers[] = {samplerClamp_, samplerRepeat_};
    glDeleteSamplers(2, samplers);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (program_) glDeleteProgram(program_);
}

bool GlRenderer::Init(std::string* error) {
    const GLuint vs = Compile(GL_VERTEX_SHADER, kVertexShader, error);
    if (!vs) return false;
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, kFragmentShader, error);
    if (!fs) {
        glDeleteShader(vs);
        return false;
    }
    program_ = glCreateProgram();
    glAttachShader(program_, vs);
    glAttachShader(program_, fs);
    glLinkProgram(program_);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (!ok) {
        std::array<char, 1024> log{};
        glGetProgramInfoLog(program_, static_cast<GLsizei>(log.size()), nullptr, log.data());
        if (error) *error = std::string("shader link: ") + log.data();
        return false;
    }
    matrixLocation_ = glGetUniformLocation(program_, "uMatrix");
    glUseProgram(program_);
    glUniform1i(glGetUniformLocation(program_, "uTexture"), 0);

    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const auto stride = static_cast<GLsizei>(sizeof(Vertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    // GL takes an attribute's offset into the bound buffer in a pointer's place.
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(  // NOLINT(performance-no-int-to-ptr)
                              offsetof(Vertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(  // NOLINT(performance-no-int-to-ptr)
                              offsetof(Vertex, r)));

    // No mipmaps: the pictures are painted for the reference screen and drawn near their
    // own size, and building mip levels on every upload doubled the start-up time under
    // a software driver.
    samplerClamp_ = MakeSampler(GL_CLAMP_TO_EDGE, GL_LINEAR);
    samplerRepeat_ = MakeSampler(GL_REPEAT, GL_LINEAR);

    const std::uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);

    roundedBox_ = MakeRoundedBox();
    font_ = Font::Default();
    // Bold labels use the bundled bold cut of the same face, when it is there.
    if (const std::string bold = Files::FindAsset("fonts/DejaVuSans-Bold.ttf"); !bold.empty())
        boldFont_ = Font::Load(bold);
    if (!boldFont_) boldFont_ = font_;

    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    vertices_.reserve(16384);
    batches_.reserve(256);
    if (glGetError() != GL_NO_ERROR) {
        if (error) *error = "GL error during set-up";
        return false;
    }
    return true;
}

bool GlRenderer::Uploaded(const TextureRef& t) const {
    auto it = textures_.find(t.get());
    return it != textures_.end() && it->second.owner.lock() == t &&
           it->second.version == t->version;
}

bool GlRenderer::HasPixels(const TextureRef& t) const {
    if (!t || t->width <= 0 || t->height <= 0) return false;
    return t->rgba.size() ==
               static_cast<std::size_t>(t->width) * static_cast<std::size_t>(t->height) * 4 ||
           t->fill || Uploaded(t);
}

// An atlas reads as white with its coverage as alpha, so one shader draws text and
// pictures alike. OpenGL ES keeps it as one byte a texel and swizzles it to that when
// sampled; WebGL 2 has no swizzle, so the page keeps white texels with the coverage.
#ifdef __EMSCRIPTEN__
constexpr std::size_t kAtlasTexelBytes = 4;
#else
constexpr std::size_t kAtlasTexelBytes = 1;
#endif

std::size_t GlRenderer::textureBytes() const {
    std::size_t total = 0;
    for (const auto& [key, e] : textures_)
        if (!e.owner.expired()) total += e.bytes;
    for (const auto& a : atlases_) total += a->coverage.size() * kAtlasTexelBytes;
    return total;
}

unsigned GlRenderer::TextureFor(const TextureRef& t) {
    if (t && Uploaded(t)) {
        TextureEntry& e = textures_.find(t.get())->second;
        e.lastDrawn = frames_;
        return e.id;
    }
    if (!HasPixels(t)) return white_;
    if (t->rgba.empty() && t->fill) t->fill(*t);
    if (t->rgba.size() !=
        static_cast<std::size_t>(t->width) * static_cast<std::size_t>(t->height) * 4)
        return white_;
    auto [it, fresh] = textures_.try_emplace(t.get());
    TextureEntry& e = it->second;
    if (!e.id) glGenTextures(1, &e.id);
    glBindTexture(GL_TEXTURE_2D, e.id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width, t->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 t->rgba.data());
    e.owner = t;
    e.version = t->version;
    e.bytes = t->rgba.size();
    e.onDemand = static_cast<bool>(t->fill);
    e.lastDrawn = frames_;
    if (!t->keepPixels) {
        t->rgba.clear();
        t->rgba.shrink_to_fit();
    }
    return e.id;
}

GlRenderer::Atlas& GlRenderer::AtlasFor(float pixels, bool bold) {
    int want = kBuckets.back();
    for (int b : kBuckets)
        if (static_cast<float>(b) >= pixels) {
            want = b;
            break;
        }
    const Font* font = bold ? boldFont_.get() : font_.get();
    for (auto& a : atlases_)
        if (a->pixels == want && a->font == font) return *a;
    auto a = std::make_unique<Atlas>();
    a->pixels = want;
    a->font = font;
    if (font) {
        a->ascent = font->Ascent(static_cast<float>(want));
        a->descent = font->Descent(static_cast<float>(want));
    }
    // Room for a few dozen glyphs to begin with; most labels use far fewer.
    int side = 64;
    while (side < want * 4) side *= 2;
    a->width = a->height = side;
    a->coverage.assign(static_cast<std::size_t>(side) * static_cast<std::size_t>(side), 0);
    glGenTextures(1, &a->id);
    UploadAtlas(*a);
    atlases_.push_back(std::move(a));
    return *atlases_.back();
}

void GlRenderer::UploadCoverage(const Atlas& atlas, int x, int y, int width, int height,
                                const std::uint8_t* coverage, bool whole) {
    glBindTexture(GL_TEXTURE_2D, atlas.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const std::uint8_t* texels = coverage;
    GLenum format = GL_RED;
    if constexpr (kAtlasTexelBytes != 1) {
        const std::size_t n = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
        scratch_.resize(n * 4);
        for (std::size_t i = 0; i < n; ++i) {
            scratch_[i * 4] = scratch_[i * 4 + 1] = scratch_[i * 4 + 2] = 255;
            scratch_[i * 4 + 3] = coverage[i];
        }
        texels = scratch_.data();
        format = GL_RGBA;
    }
    if (whole) {
        glTexImage2D(GL_TEXTURE_2D, 0, format == GL_RED ? GL_R8 : GL_RGBA8, width, height, 0,
                     format, GL_UNSIGNED_BYTE, texels);
        if constexpr (kAtlasTexelBytes == 1) {
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, GL_ONE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, GL_ONE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, GL_ONE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_RED);
        }
    } else {
        glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, format, GL_UNSIGNED_BYTE, texels);
    }
    if (whole) {
        scratch_.clear();
        scratch_.shrink_to_fit();
    }
}

void GlRenderer::UploadAtlas(Atlas& atlas) {
    UploadCoverage(atlas, 0, 0, atlas.width, atlas.height, atlas.coverage.data(), true);
}

bool GlRenderer::GrowAtlas(Atlas& atlas) {
    const bool wider = atlas.width <= atlas.height;
    const int w = wider ? atlas.width * 2 : atlas.width;
    const int h = wider ? atlas.height : atlas.height * 2;
    if (w > kMaxAtlasSize || h > kMaxAtlasSize) return false;
    std::vector<std::uint8_t> grown(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    for (int y = 0; y < atlas.height; ++y)
        std::copy_n(
            &atlas.coverage[static_cast<std::size_t>(y) * static_cast<std::size_t>(atlas.width)],
            atlas.width, &grown[static_cast<std::size_t>(y) * static_cast<std::size_t>(w)]);
    atlas.coverage = std::move(grown);
    atlas.width = w;
    atlas.height = h;
    UploadAtlas(atlas);
    atlasGrew_ = true;
    return true;
}

const GlRenderer::Glyph* GlRenderer::GlyphFor(Atlas& atlas, char32_t cp) {
    if (auto it = atlas.glyphs.find(cp); it != atlas.glyphs.end()) return &it->second;
    if (!atlas.font || atlas.full) return nullptr;
    const GlyphBitmap bmp = atlas.font->Rasterize(cp, static_cast<float>(atlas.pixels));
    Glyph g;
    g.width = bmp.width;
    g.height = bmp.height;
    g.offsetX = bmp.offsetX;
    g.offsetY = bmp.offsetY;
    g.advance = bmp.advance;
    if (bmp.width > 0 && bmp.height > 0) {
        for (;;) {
            if (atlas.penX + bmp.width + 1 > atlas.width && atlas.penX > 1) {
                atlas.penX = 1;
                atlas.penY += atlas.rowHeight + 1;
                atlas.rowHeight = 0;
            }
            if (atlas.penX + bmp.width + 1 <= atlas.width &&
                atlas.penY + bmp.height + 1 <= atlas.height)
                break;
            if (!GrowAtlas(atlas)) {
                LogConsole::Warning("glyph atlas of " + std::to_string(atlas.pixels) +
                                    " px is full; further glyphs are not drawn");
                atlas.full = true;
                return nullptr;
            }
        }
        for (int y = 0; y < bmp.height; ++y)
            std::copy_n(
                &bmp.coverage[static_cast<std::size_t>(y) * static_cast<std::size_t>(bmp.width)],
                bmp.width,
                &atlas.coverage[(static_cast<std::size_t>(atlas.penY) +
                                 static_cast<std::size_t>(y)) *
                                    static_cast<std::size_t>(atlas.width) +
                                static_cast<std::size_t>(atlas.penX)]);
        UploadCoverage(atlas, atlas.penX, atlas.penY, bmp.width, bmp.height, bmp.coverage.data(),
                       false);
        g.x = atlas.penX;
        g.y = atlas.penY;
        atlas.penX += bmp.width + 1;
        atlas.rowHeight = std::max(atlas.rowHeight, bmp.height);
    }
    return &atlas.glyphs.emplace(cp, g).first->second;
}

float GlRenderer::MeasureLine(Atlas& atlas, std::string_view line, float scale) {
    float w = 0;
    char32_t prev = 0;
    for (std::size_t i = 0; i < line.size();) {
        const char32_t cp = NextCodepoint(line, i);
        if (prev) w += atlas.font->Kerning(prev, cp, static_cast<float>(atlas.pixels));
        if (const Glyph* g = GlyphFor(atlas, cp)) w += g->advance;
        prev = cp;
    }
    return w * scale;
}

void GlRenderer::Use(unsigned texture, Wrap wrap) {
    const unsigned sampler = wrap == Wrap::Repeat ? samplerRepeat_ : samplerClamp_;
    if (!batches_.empty()) {
        Batch& last = batches_.back();
        if (last.texture == texture && last.sampler == sampler) return;
        last.count = vertices_.size() - last.first;
        if (last.count == 0) {
            last = {texture, sampler, vertices_.size(), 0};
            return;
        }
    }
    batches_.push_back({texture, sampler, vertices_.size(), 0});
}

void GlRenderer::Flush(const Mat4& clip) {
    if (!batches_.empty()) batches_.back().count = vertices_.size() - batches_.back().first;
    if (!vertices_.empty() && !unseen_) {
        const std::size_t bytes = vertices_.size() * sizeof(Vertex);
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        if (bytes > vboBytes_) {
            vboBytes_ = bytes + bytes / 2;
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vboBytes_), nullptr,
                         GL_STREAM_DRAW);
        }
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices_.data());
        glUniformMatrix4fv(matrixLocation_, 1, GL_FALSE, &clip.m[0][0]);
        for (const Batch& b : batches_) {
            if (b.count == 0) continue;
            glBindTexture(GL_TEXTURE_2D, b.texture);
            glBindSampler(0, b.sampler);
            glDrawArrays(GL_TRIANGLES, static_cast<GLint>(b.first), static_cast<GLsizei>(b.count));
            ++drawCalls_;
        }
    }
    vertices_.clear();
    batches_.clear();
}

void GlRenderer::Prepare(const TextureRef& texture, bool repeated) {
    if (texture) prepared_.emplace_back(texture, repeated);
}

void GlRenderer::DrawPrepared() {
    // Software drivers build the code for a draw state when it is first drawn with: a
    // triangle of no area goes through all of that and covers no pixel.
    for (const auto& [weak, repeated] : prepared_) {
        const TextureRef t = weak.lock();
        if (!t) continue;
        Use(TextureFor(t), repeated ? Wrap::Repeat : Wrap::Clamp);
        for (int i = 0; i < 3; ++i) vertices_.push_back(Vertex{});
    }
    prepared_.clear();
    // Plain colour, drawn with the white texture.
    Use(white_, Wrap::Clamp);
    for (int i = 0; i < 3; ++i) vertices_.push_back(Vertex{});
    const std::size_t calls = drawCalls_;
    Flush(Mat4{});
    drawCalls_ = calls;
}

void GlRenderer::RenderUnseen(const Engine& engine, const PixelBox& box, int gameWidth,
                              int gameHeight, int drawableWidth, int drawableHeight) {
    unseen_ = true;
    Render(engine, box, gameWidth, gameHeight, drawableWidth, drawableHeight);
    unseen_ = false;
}

void GlRenderer::Render(const Engine& engine, int width, int height) {
    Render(engine, PixelBox{0, 0, width, height}, width, height);
}

void GlRenderer::Render(const Engine& engine, const PixelBox& box, int drawableWidth,
                        int drawableHeight) {
    Render(engine, box, box.width, box.height, drawableWidth, drawableHeight);
}

void GlRenderer::Render(const Engine& engine, const PixelBox& box, int width, int height,
                        int drawableWidth, int drawableHeight) {
    drawCalls_ = 0;
    ++frames_;
    const bool boxed = box != PixelBox{0, 0, drawableWidth, drawableHeight};
    if (boxed) {
        // The bars first; then every clear of the frame stays inside the box.
        glViewport(0, 0, drawableWidth, drawableHeight);
        glClearColor(backdrop_.r, backdrop_.g, backdrop_.b, backdrop_.a);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_SCISSOR_TEST);
        glScissor(box.x, box.y, box.width, box.height);
    }
    glViewport(box.x, box.y, box.width, box.height);
    glUseProgram(program_);
    glBindVertexArray(vao_);
    glActiveTexture(GL_TEXTURE0);
    if (!prepared_.empty() && !unseen_) DrawPrepared();

    // Text laid out before an atlas grew points at the old texture size; such a frame
    // (rare: only while new glyphs still arrive) is drawn again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        atlasGrew_ = false;
        DrawFrame(engine, width, height);
        if (!atlasGrew_) break;
    }
    if (boxed) glDisable(GL_SCISSOR_TEST);

    // Pictures made on demand that were not drawn lately give their memory back; they fill
    // their pixels again when next drawn.
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.onDemand && frames_ - it->second.lastDrawn > kOnDemandIdleFrames) {
            glDeleteTextures(1, &it->second.id);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
    // Forget textures whose pictures are gone, now and then rather than every frame.
    if (frames_ % 600 == 0)
        for (auto it = textures_.begin(); it != textures_.end();) {
            if (it->second.owner.expired()) {
                glDeleteTextures(1, &it->second.id);
                it = textures_.erase(it);
            } else {
                ++it;
            }
        }
}

void GlRenderer::DrawFrame(const Engine& engine, int width, int height) {
    cameras_.clear();
    for (const auto& o : engine.objects()) {
        if (o->destroyed() || !o->activeInHierarchy()) continue;
        for (const auto& c : o->components())
            if (auto* cam = dynamic_cast<const Camera*>(c.get()); cam && cam->enabled)
                cameras_.push_back(cam);
    }
    std::stable_sort(cameras_.begin(), cameras_.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    if (cameras_.empty() || !cameras_.front()->clearColor) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    for (const Camera* cam : cameras_) DrawCamera(engine, *cam, width, height);
    DrawCanvases(engine, width, height);
    DrawGui(width, height);
}

void GlRenderer::DrawCamera(const Engine& engine, const Camera& camera, int width, int height) {
    (void)width;
    if (camera.clearColor) {
        const Color c = camera.backgroundColor;
        glClearColor(c.r, c.g, c.b, c.a);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    const Transform& ct = camera.transform();
    const Vec3 camPos = ct.position();
    const Vec3 forward = ct.rotation().Rotate({0, 0, 1});

    items_.clear();
    std::size_t sequence = 0;
    for (const auto& o : engine.objects()) {
        if (o->destroyed() || !o->activeInHierarchy()) continue;
        for (const auto& c : o->components()) {
            auto* r = dynamic_cast<const Renderer*>(c.get());
            if (!r || !r->enabled) continue;
            // Widgets are drawn over every camera, on their canvas.
            if (dynamic_cast<const ui::Widget*>(r)) continue;
            if (r->renderLayer < 0 || r->renderLayer > 31 ||
                !(camera.cullingMask & (1u << static_cast<unsigned>(r->renderLayer))))
                continue;
            const float depth = Vec3::Dot(DrawCentre(*r) - camPos, forward) + r->depthBias;
            items_.push_back({depth, r->sortingOrder, sequence++, r});
        }
    }
    std::sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
        if (a.depth != b.depth) return a.depth > b.depth;
        if (a.order != b.order) return a.order < b.order;
        return a.sequence < b.sequence;
    });
    viewClip_ = ViewProjection(camera);
    for (const Item& it : items_) EmitRenderer(*it.renderer, camera, height);
    Flush(viewClip_);
}

void GlRenderer::EmitRenderer(const Renderer& r, const Camera& camera, int height) {
    const Transform& t = r.transform();
    const Mat4 m = t.localToWorld();
    const Material* mat = r.material.get();
    const Color matColor = mat ? mat->color : Color{};
    const Vec2 scale = mat ? mat->mainTextureScale : Vec2{1, 1};
    const Vec2 offset = mat ? mat->mainTextureOffset : Vec2{};
    const bool plainUv = scale == Vec2{1, 1} && offset == Vec2{};

    // Texture rows are stored top row first, so t = 1 - v.
    auto rect = [&](Vec2 size, Vec2 pivot, Color c, bool materialUv) {
        const float x0 = -pivot.x * size.x, y0 = -pivot.y * size.y;
        const Vec2 s = materialUv ? scale : Vec2{1, 1};
        const Vec2 o = materialUv ? offset : Vec2{};
        AppendRect(vertices_, m, x0, y0, x0 + size.x, y0 + size.y, o.x, 1 - o.y, s.x + o.x,
                   1 - (s.y + o.y), c);
    };

    // A picture wholly outside the view (a control waiting below the screen to slide in)
    // is neither drawn nor made.
    auto outside = [&](Vec2 size, Vec2 pivot) {
        const float x0 = -pivot.x * size.x, y0 = -pivot.y * size.y;
        return OutsideView(viewClip_ * m, x0, y0, x0 + size.x, y0 + size.y);
    };

    if (auto* q = dynamic_cast<const Quad*>(&r)) {
        // A faded-out overlay covers the whole screen and shows nothing: skip its pixels.
        if ((q->color * matColor).a <= 0 || outside(q->size, q->pivot)) return;
        const TextureRef tex = mat ? mat->mainTexture : nullptr;
        Use(TextureFor(tex), plainUv ? Wrap::Clamp : Wrap::Repeat);
        rect(q->size, q->pivot, q->color * matColor, true);
    } else if (auto* s = dynamic_cast<const Sprite*>(&r)) {
        const SpriteFace* f = s->face();
        if (!f || outside(f->size, f->pivot)) return;
        Use(TextureFor(f->texture), Wrap::Clamp);
        rect(f->size, f->pivot, s->color * matColor, false);
    } else if (auto* l = dynamic_cast<const Line*>(&r)) {
        if (!l->drawn() || l->points.size() < 2) return;
        const TextureRef tex = mat ? mat->mainTexture : nullptr;
        Use(TextureFor(tex), Wrap::Repeat);
        // Points are in the line object's space; the stroke's width stays in world units.
        strokePoints_.clear();
        for (const Vec3& p : l->points) strokePoints_.push_back(m.MultiplyPoint(p));
        AppendStroke(vertices_, strokePoints_, l->width, l->type, l->joins, l->textureScale,
                     offset.x, l->color * matColor);
    } else if (auto* mr = dynamic_cast<const MeshRenderer*>(&r)) {
        const Mesh* mesh = mr->mesh.get();
        const Color c = mr->color * matColor;
        if (!mesh || c.a <= 0) return;  // a clear plane shows nothing: skip its pixels
        const TextureRef tex = mat ? mat->mainTexture : nullptr;
        Use(TextureFor(tex), plainUv ? Wrap::Clamp : Wrap::Repeat);
        const bool hasUv = mesh->uv.size() == mesh->vertices.size();
        const bool lit = mr->lit && mesh->normals.size() == mesh->vertices.size();
        const Vec3 eye = camera.transform().position();
        const Vec3 toViewer = -camera.transform().rotation().Rotate({0, 0, 1});
        const std::size_t n = mesh->triangles.size() / 3 * 3;
        for (std::size_t t = 0; t < n; t += 3) {
            std::size_t idx[3];
            bool valid = true;
            for (int k = 0; k < 3; ++k) {
                const int index = mesh->triangles[t + static_cast<std::size_t>(k)];
                valid =
                    valid && index >= 0 && static_cast<std::size_t>(index) < mesh->vertices.size();
                idx[k] = static_cast<std::size_t>(std::max(index, 0));
            }
            if (!valid) continue;
            const Vec3 p[3] = {m.MultiplyPoint(mesh->vertices[idx[0]]),
                               m.MultiplyPoint(mesh->vertices[idx[1]]),
                               m.MultiplyPoint(mesh->vertices[idx[2]])};
            if (mr->backFaceCulling) {
                const Vec3 facing = Vec3::Cross(p[1] - p[0], p[2] - p[0]);
                const Vec3 view = camera.orthographic ? toViewer : eye - p[0];
                if (Vec3::Dot(facing, view) <= 0) continue;
            }
            for (int k = 0; k < 3; ++k) {
                const std::size_t i = idx[k];
                const Vec2 uv = hasUv ? mesh->uv[i] : Vec2{};
                Color vc = c;
                if (lit) vc = Lit(c, m.MultiplyVector(mesh->normals[i]));
                vertices_.push_back({p[k].x, p[k].y, p[k].z, uv.x * scale.x + offset.x,
                                     1 - (uv.y * scale.y + offset.y), vc.r, vc.g, vc.b, vc.a});
            }
        }
    } else if (auto* label = dynamic_cast<const TextLabel*>(&r)) {
        if (label->shownText().empty()) return;
        // Bake the glyphs at the height the label has on screen.
        float pixelsPerUnit = 1;
        const float viewHeight =
            camera.orthographic
                ? camera.orthographicSize * 2
                : 2 * std::tan(camera.fieldOfView * kDeg2Rad / 2) *
                      std::max(Vec3::Dot(t.position() - camera.transform().position(),
                                         camera.transform().rotation().Rotate({0, 0, 1})),
                               camera.nearClipPlane);
        if (viewHeight > 0) pixelsPerUnit = static_cast<float>(height) / viewHeight;
        const float pixels = label->size * ColumnLength(m, 1) * pixelsPerUnit;
        EmitText(m, label->shownText(), label->size, pixels, label->anchor, {0, 0}, false,
                 label->bold, label->color * matColor);
    }
}

void GlRenderer::EmitText(const Mat4& m, std::string_view text, float lineHeight, float pixelHeight,
                          TextAnchor anchor, Vec2 at, bool yDown, bool bold, Color color) {
    if (!font_) {
        if (!fontWarned_) LogConsole::Warning("no font found; text is not drawn");
        fontWarned_ = true;
        return;
    }
    if (lineHeight <= 0 || pixelHeight <= 0) return;
    Atlas& atlas = AtlasFor(pixelHeight, bold);
    const float k = lineHeight / static_cast<float>(atlas.pixels);
    int lines = 1;
    for (char ch : text) lines += ch == '\n';
    Use(atlas.id, Wrap::Clamp);
    const float dir = yDown ? -1.0f : 1.0f;

    int lineNo = 0;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        const float w = MeasureLine(atlas, line, k);
        const Vec2 o = TextOrigin(anchor, w, lineHeight, atlas.ascent * k, lines);
        float pen = at.x + o.x;
        const float baseline = at.y + dir * (o.y - lineHeight * static_cast<float>(lineNo));
        char32_t prev = 0;
        for (std::size_t i = 0; i < line.size();) {
            const char32_t cp = NextCodepoint(line, i);
            if (prev) pen += atlas.font->Kerning(prev, cp, static_cast<float>(atlas.pixels)) * k;
            prev = cp;
            const Glyph* g = GlyphFor(atlas, cp);
            if (!g) continue;
            if (g->width > 0) {
                const float x0 = pen + static_cast<float>(g->offsetX) * k;
                const float x1 = x0 + static_cast<float>(g->width) * k;
                const float top = baseline - dir * static_cast<float>(g->offsetY) * k;
                const float bottom = top - dir * static_cast<float>(g->height) * k;
                const float sx = 1.0f / static_cast<float>(atlas.width);
                const float sy = 1.0f / static_cast<float>(atlas.height);
                AppendRect(vertices_, m, x0, bottom, x1, top, static_cast<float>(g->x) * sx,
                           static_cast<float>(g->y + g->height) * sy,
                           static_cast<float>(g->x + g->width) * sx, static_cast<float>(g->y) * sy,
                           color);
            }
            pen += g->advance * k;
        }
        ++lineNo;
        if (end == text.size()) break;
        start = end + 1;
    }
}

void GlRenderer::EmitNineSlice(const Mat4& m, const Rect& r, float corner, Color c) {
    const float cw = std::min(corner, r.width / 2), ch = std::min(corner, r.height / 2);
    const float xs[4] = {r.x, r.x + cw, r.xMax() - cw, r.xMax()};
    const float ys[4] = {r.y, r.y + ch, r.yMax() - ch, r.yMax()};
    constexpr float us[4] = {0, 24.0f / 64, 40.0f / 64, 1};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            AppendRect(vertices_, m, xs[i], ys[j], xs[i + 1], ys[j + 1], us[i], us[j], us[i + 1],
                       us[j + 1], c);
}

void GlRenderer::DrawCanvases(const Engine& engine, int width, int height) {
    widgets_.clear();
    std::size_t sequence = 0;
    for (const auto& o : engine.objects()) {
        if (o->destroyed() || !o->activeInHierarchy()) continue;
        for (const auto& c : o->components())
            if (auto* w = dynamic_cast<const ui::Widget*>(c.get()); w && w->enabled)
                widgets_.push_back({0, w->sortingOrder, sequence++, w});
    }
    if (widgets_.empty()) return;
    // Tree order (creation order), then sorting order: a row's backgrounds under its labels.
    std::stable_sort(widgets_.begin(), widgets_.end(),
                     [](const Item& a, const Item& b) { return a.order < b.order; });
    for (const Item& it : widgets_) {
        const auto& w = static_cast<const ui::Widget&>(*it.renderer);
        const ui::Canvas* canvas = w.canvas();
        if (!canvas || canvas->referenceSize.x <= 0 || canvas->referenceSize.y <= 0) continue;
        const Mat4 m = Mat4::Scale({static_cast<float>(width) / canvas->referenceSize.x,
                                    static_cast<float>(height) / canvas->referenceSize.y, 1}) *
                       canvas->transform().worldToLocal() * w.transform().localToWorld();
        const float x0 = -w.pivot.x * w.size.x, y0 = -w.pivot.y * w.size.y;
        const float x1 = x0 + w.size.x, y1 = y0 + w.size.y;
        if (auto* image = dynamic_cast<const ui::Image*>(&w)) {
            const SpriteFace* face = image->face();
            if (!face || !HasPixels(face->texture) || w.color.a <= 0) continue;
            Use(TextureFor(face->texture), Wrap::Clamp);
            if (image->sliceCorner <= 0) {
                AppendRect(vertices_, m, x0, y0, x1, y1, 0, 1, 1, 0, w.color);
                continue;
            }
            // Nine slices; texture rows are stored top row first, the canvas's y grows up.
            const float cw = std::min(image->sliceCorner, w.size.x / 2);
            const float ch = std::min(image->sliceCorner, w.size.y / 2);
            const float xs[4] = {x0, x0 + cw, x1 - cw, x1};
            const float ys[4] = {y0, y0 + ch, y1 - ch, y1};
            constexpr float us[4] = {0, 24.0f / 64, 40.0f / 64, 1};
            constexpr float ts[4] = {1, 40.0f / 64, 24.0f / 64, 0};
            for (int j = 0; j < 3; ++j)
                for (int i = 0; i < 3; ++i)
                    AppendRect(vertices_, m, xs[i], ys[j], xs[i + 1], ys[j + 1], us[i], ts[j],
                               us[i + 1], ts[j + 1], w.color);
        } else if (auto* label = dynamic_cast<const ui::Label*>(&w)) {
            const std::string& text = label->shownText();
            if (text.empty() || w.color.a <= 0) continue;
            const float pixels = label->fontSize * ColumnLength(m, 1);
            TextAnchor anchor = TextAnchor::MiddleCenter;
            float at = (x0 + x1) / 2;
            if (label->align == ui::TextAlign::Left) {
                anchor = TextAnchor::MiddleLeft;
                at = x0 + label->padding;
            } else if (label->align == ui::TextAlign::Right) {
                anchor = TextAnchor::MiddleRight;
                at = x1 - label->padding;
            }
            EmitText(m, text, label->fontSize, pixels, anchor, {at, (y0 + y1) / 2}, false,
                     label->bold, w.color);
        }
    }
    Flush(Mat4::Ortho(0, static_cast<float>(std::max(width, 1)), 0,
                      static_cast<float>(std::max(height, 1)), -1, 1));
}

void GlRenderer::DrawGui(int width, int height) {
    const auto& list = Gui::drawList();
    if (list.empty()) return;
    guiOrder_.resize(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) guiOrder_[i] = i;
    // Lower depths in front, so they draw last; equal depths keep their call order.
    std::stable_sort(guiOrder_.begin(), guiOrder_.end(),
                     [&](std::size_t a, std::size_t b) { return list[a].depth > list[b].depth; });
    for (std::size_t index : guiOrder_) {
        const GuiDrawCommand& cmd = list[index];
        const Rect& r = cmd.rect;
        switch (cmd.kind) {
            case GuiDrawCommand::Kind::Texture:
                // Nothing to stretch: a picture without pixels draws nothing.
                if (!HasPixels(cmd.texture) || cmd.color.a <= 0) break;
                Use(TextureFor(cmd.texture), Wrap::Clamp);
                AppendRect(vertices_, cmd.matrix, r.x, r.y, r.xMax(), r.yMax(), 0, 0, 1, 1,
                           cmd.color);
                break;
            case GuiDrawCommand::Kind::Box:
            case GuiDrawCommand::Kind::Label: {
                if (HasPixels(cmd.style.background)) {
                    Use(TextureFor(cmd.style.background), Wrap::Clamp);
                    AppendRect(vertices_, cmd.matrix, r.x, r.y, r.xMax(), r.yMax(), 0, 0, 1, 1,
                               cmd.color);
                } else if (cmd.kind == GuiDrawCommand::Kind::Box) {
                    Use(TextureFor(roundedBox_), Wrap::Clamp);
                    EmitNineSlice(cmd.matrix, r, 10, Color{0.05f, 0.07f, 0.15f, 0.6f} * cmd.color);
                }
                if (cmd.text.empty()) break;
                const float size = cmd.style.fontSize;
                const float pixels = size * ColumnLength(cmd.matrix, 1);
                const bool centred = cmd.style.centred;
                const Vec2 at = centred ? r.center() : Vec2{r.x + 4, r.y};
                EmitText(cmd.matrix, cmd.text, size, pixels,
                         centred ? TextAnchor::MiddleCenter : TextAnchor::UpperLeft, at, true,
                         false, cmd.style.textColor * cmd.color);
                break;
            }
        }
    }
    Flush(ScreenPixelsToClip(width, height));
}

void GlRenderer::ReadPixels(int width, int height, std::vector<std::uint8_t>& rgba) const {
    const auto w = static_cast<std::size_t>(std::max(width, 0));
    const auto h = static_cast<std::size_t>(std::max(height, 0));
    rgba.resize(w * h * 4);
    if (rgba.empty()) return;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // GL reads bottom row first.
    const std::size_t row = w * 4;
    std::vector<std::uint8_t> tmp(row);
    for (std::size_t y = 0; y < h / 2; ++y) {
        std::uint8_t* a = &rgba[y * row];
        std::uint8_t* b = &rgba[(h - 1 - y) * row];
        std::copy(a, a + row, tmp.begin());
        std::copy(b, b + row, a);
        std::copy(tmp.begin(), tmp.end(), b);
    }
}

}  // namespace eng::gl
