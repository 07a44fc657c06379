#include "content/highscores/HighScoresArt.h"

#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "content/kit/Art.h"
#include "content/kit/ArtKit.h"
#include "content/kit/Sounds.h"

namespace content {
namespace {

using namespace kit;

// Boxes are painted 64 pixels square with their corners inside the outer 24 pixels, the
// part a nine-slice keeps unstretched.
constexpr int kBoxSize = 64;

eng::TextureRef ToTexture(const Canvas& c, std::string name) {
    auto t = std::make_shared<eng::Texture>();
    t->name = std::move(name);
    c.WriteTo(*t);
    t->version = 1;
    return t;
}

// A rounded box with a vertical gradient, a thin light edge and a gloss along its top.
eng::TextureRef RoundedBox(std::string name, Color top, Color bottom, Color edge, float radius) {
    Canvas c(kBoxSize, kBoxSize);
    const float half = kBoxSize / 2.0f;
    c.Fill(
        c.All(),
        [&](float x, float y) { return paint::RoundRectSdf(x, y, half, half, half, half, radius); },
        edge);
    c.Fill(
        c.All(),
        [&](float x, float y) {
            return paint::RoundRectSdf(x, y, half, half, half - 2, half - 2, radius - 2);
        },
        [&](float, float y) { return Mix(top, bottom, std::clamp(y / kBoxSize, 0.0f, 1.0f)); });
    c.Fill(
        c.All(),
        [&](float x, float y) {
            return paint::RoundRectSdf(x, y, half, 10, half - 6, 5, std::min(5.0f, radius - 4));
        },
        WithAlpha(pal::kWhite, 0.12f), 2);
    return ToTexture(c, std::move(name));
}

void AddFace(eng::SpriteCollection& atlas, std::string name, eng::TextureRef texture) {
    atlas.faces.push_back({std::move(name), std::move(texture), {64, 64}, {0.5f, 0.5f}});
}

// Two triangles a-b-c and a-c-d with the quad's own normal on all four corners; the
// winding is turned so that the front faces away from `inside`.
void AddQuad(eng::Mesh& m, eng::Vec3 a, eng::Vec3 b, eng::Vec3 c, eng::Vec3 d, eng::Vec3 inside,
             eng::Vec2 uv0 = {}, eng::Vec2 uv1 = {}) {
    eng::Vec3 n = eng::Vec3::Cross(b - a, c - a).Normalized();
    const eng::Vec3 centre = (a + b + c + d) * 0.25f;
    if (eng::Vec3::Dot(n, centre - inside) < 0) {
        std::swap(b, d);
        n = -n;
    }
    const int base = static_cast<int>(m.vertices.size());
    for (const eng::Vec3& p : {a, b, c, d}) {
        m.vertices.push_back(p);
        m.normals.push_back(n);
    }
    m.uv.insert(m.uv.end(), {uv0, {uv0.x, uv1.y}, uv1, {uv1.x, uv0.y}});
    m.triangles.insert(m.triangles.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

eng::MeshRef Finish(eng::Mesh& m, std::string name) {
    m.name = std::move(name);
    m.RecalculateBounds();
    ++m.version;
    return std::make_shared<eng::Mesh>(std::move(m));
}

// Smooth, seamless bumps over longitude and latitude that make the lands.
float LandHeight(float lon, float lat) {
    struct Wave {
        float kLon, kLat, phaseLon, phaseLat, weight;
    };
    static constexpr Wave kWaves[] = {{1, 2, 0.3f, 0.5f, 1.0f},  {2, 3, 1.7f, 0.2f, 0.7f},
                                      {3, 1, 2.9f, 1.1f, 0.5f},  {5, 4, 0.8f, 2.3f, 0.35f},
                                      {7, 6, 4.1f, 0.7f, 0.22f}, {11, 9, 2.2f, 3.1f, 0.12f}};
    float h = 0;
    for (const Wave& w : kWaves)
        h += w.weight * std::sin(w.kLon * lon + w.phaseLon) * std::sin(w.kLat * lat + w.phaseLat);
    return h;
}

std::vector<float> Tone(float startHz, float endHz, float seconds, float gain, float noise,
                        float decay) {
    const auto n = static_cast<std::size_t>(seconds * eng::AudioClip::kSampleRate);
    std::vector<float> out(n);
    float phase = 0;
    std::uint32_t seed = 0x2545F491u;
    float lowpass = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const float u = static_cast<float>(i) / static_cast<float>(n);
        phase += 2 * std::numbers::pi_v<float> * (startHz + (endHz - startHz) * u) /
                 eng::AudioClip::kSampleRate;
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        const float white = static_cast<float>(seed) / 2147483648.0f - 1.0f;
        lowpass += (white - lowpass) * 0.25f;
        const float attack = std::min(1.0f, static_cast<float>(i) / 120.0f);
        const float env = attack * std::exp(-decay * u);
        out[i] = gain * env * ((1 - noise) * std::sin(phase) + noise * lowpass);
    }
    return out;
}

void MixInto(std::vector<float>& into, const std::vector<float>& add, float atSeconds) {
    const auto at = static_cast<std::size_t>(atSeconds * eng::AudioClip::kSampleRate);
    if (into.size() < at + add.size()) into.resize(at + add.size(), 0);
    for (std::size_t i = 0; i < add.size(); ++i) into[at + i] += add[i];
}

// The plain candy bars under the buttons' captions, which the scene writes over them.
Canvas PlainButton(Candy candy) {
    float faceCy = 0;
    return CandyButton(192, 72, candy, false, faceCy);
}

const NamedPicture kPictures[] = {
    {"button-Replay", [] { return PlainButton(kGreenCandy); }},
    {"button-Scores", [] { return PlainButton(kSkyCandy); }},
    {"button-Menu", [] { return PlainButton(kTealCandy); }},
};

}  // namespace

const PictureSet kHighScoresPictures{kPictures};

eng::SpriteCollectionRef HighScoresAtlas() {
    static const eng::SpriteCollectionRef atlas = [] {
        auto a = std::make_shared<eng::SpriteCollection>();
        a->name = "highscores";
        AddFace(
            *a, "ScoreBox",
            RoundedBox("ScoreBox", WithAlpha(pal::kNightHigh, 0.85f),
                       WithAlpha(pal::kNightDeep, 0.9f), WithAlpha(pal::kPanelEdge, 0.45f), 14));
        AddFace(*a, "HighlightHighest",
                RoundedBox("HighlightHighest", Shade(pal::kOrange, -0.1f), pal::kOrangeDeep,
                           pal::kGold, 14));
        AddFace(*a, "HighlightPleaseWait",
                RoundedBox("HighlightPleaseWait", pal::kSky, pal::kSkyDeep, Shade(pal::kSky, -0.4f),
                           14));
        AddFace(*a, "Panel",
                RoundedBox("Panel", WithAlpha(pal::kPanelTop, 0.92f),
                           WithAlpha(pal::kPanelBottom, 0.95f), pal::kPanelEdge, 20));
        AddFace(*a, "ButtonMenu", Picture("button-menu"));
        AddFace(*a, "ButtonNext", Picture("button-Menu"));
        AddFace(*a, "ButtonLocal", Picture("button-Replay"));
        AddFace(*a, "ButtonGlobal", Picture("button-Scores"));
        AddFace(*a, "ButtonPlatform", Picture("button-Scores"));
        return a;
    }();
    return atlas;
}

eng::MeshRef KeyCapMesh(float w, float h, float d) {
    // Keys of one size share their mesh, across visits of the screen too.
    static std::map<std::array<float, 3>, eng::MeshRef> cache;
    eng::MeshRef& cached = cache[{w, h, d}];
    if (cached) return cached;
    eng::Mesh m;
    const float x = w / 2, z = d / 2;
    const float inset = std::min(w, d) * 0.14f;
    const float tx = x - inset, tz = z - inset;
    const eng::Vec3 inside{0, h / 2, 0};
    const eng::Vec3 f[4] = {{-x, 0, -z}, {x, 0, -z}, {x, 0, z}, {-x, 0, z}};
    const eng::Vec3 t[4] = {{-tx, h, -tz}, {tx, h, -tz}, {tx, h, tz}, {-tx, h, tz}};
    AddQuad(m, t[0], t[1], t[2], t[3], inside, {0, 0}, {1, 1});
    for (int i = 0; i < 4; ++i) AddQuad(m, f[i], f[(i + 1) % 4], t[(i + 1) % 4], t[i], inside);
    AddQuad(m, f[0], f[1], f[2], f[3], inside);
    cached = Finish(m, "keycap");
    return cached;
}

eng::MeshRef BoxMesh(float w, float h, float d) {
    eng::Mesh m;
    const float x = w / 2, y = h / 2, z = d / 2;
    const eng::Vec3 o{};
    AddQuad(m, {-x, y, -z}, {x, y, -z}, {x, y, z}, {-x, y, z}, o);
    AddQuad(m, {-x, -y, -z}, {x, -y, -z}, {x, -y, z}, {-x, -y, z}, o);
    AddQuad(m, {-x, -y, -z}, {x, -y, -z}, {x, y, -z}, {-x, y, -z}, o);
    AddQuad(m, {-x, -y, z}, {x, -y, z}, {x, y, z}, {-x, y, z}, o);
    AddQuad(m, {-x, -y, -z}, {-x, -y, z}, {-x, y, z}, {-x, y, -z}, o);
    AddQuad(m, {x, -y, -z}, {x, -y, z}, {x, y, z}, {x, y, -z}, o);
    return Finish(m, "box");
}

eng::MeshRef SphereMesh(int segments, int rings) {
    static std::map<std::pair<int, int>, eng::MeshRef> cache;
    eng::MeshRef& cached = cache[{segments, rings}];
    if (cached) return cached;
    eng::Mesh m;
    constexpr float kPi = std::numbers::pi_v<float>;
    for (int r = 0; r <= rings; ++r) {
        const float lat = kPi * static_cast<float>(r) / static_cast<float>(rings);
        for (int s = 0; s <= segments; ++s) {
            const float lon = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
            const eng::Vec3 p{std::cos(lon) * std::sin(lat), std::cos(lat),
                              std::sin(lon) * std::sin(lat)};
            m.vertices.push_back(p);
            m.normals.push_back(p);
            m.uv.push_back({static_cast<float>(s) / static_cast<float>(segments),
                            1 - static_cast<float>(r) / static_cast<float>(rings)});
        }
    }
    const int row = segments + 1;
    auto tri = [&](int a, int b, int c) {
        const eng::Vec3 pa = m.vertices[static_cast<std::size_t>(a)];
        const eng::Vec3 n = eng::Vec3::Cross(m.vertices[static_cast<std::size_t>(b)] - pa,
                                             m.vertices[static_cast<std::size_t>(c)] - pa);
        if (eng::Vec3::Dot(n, pa + m.vertices[static_cast<std::size_t>(b)] +
                                  m.vertices[static_cast<std::size_t>(c)]) < 0)
            std::swap(b, c);
        m.triangles.insert(m.triangles.end(), {a, b, c});
    };
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            const int v = r * row + s;
            if (r > 0) tri(v, v + 1, v + row);
            if (r < rings - 1) tri(v + 1, v + row + 1, v + row);
        }
    cached = Finish(m, "sphere");
    return cached;
}

eng::TextureRef GlobeTexture() {
    static const eng::TextureRef texture = [] {
        constexpr int kW = 256, kH = 128;
        constexpr float kPi = std::numbers::pi_v<float>;
        Canvas c(kW, kH);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const float lon = 2 * kPi * (static_cast<float>(x) + 0.5f) / kW;
                const float lat = kPi * (static_cast<float>(y) + 0.5f) / kH;  // 0 at the north
                const float polar = std::abs(lat - kPi / 2) / (kPi / 2);
                const float height = LandHeight(lon, lat);
                Color colour = Mix(pal::kSky, pal::kSkyDeep, std::clamp(0.6f - height, 0.0f, 1.0f));
                if (height > 0.45f) {
                    const float inland = std::clamp((height - 0.45f) * 2.5f, 0.0f, 1.0f);
                    colour = Mix(Shade(pal::kGreen, -0.15f), pal::kGreenDeep, inland);
                    if (polar < 0.35f && height > 0.9f) colour = Mix(colour, pal::kOrange, 0.45f);
                }
                if (polar > 0.88f)
                    colour = Mix(colour, pal::kWhite, std::min(0.8f, (polar - 0.88f) * 12));
                c.Blend(x, y, colour, 1);
            }
        auto t = ToTexture(c, "globe");
        t->keepPixels = false;
        return t;
    }();
    return texture;
}

eng::MaterialRef ColourMaterial(std::string_view name, eng::Color colour) {
    return eng::MakeMaterial(std::string(name), {}, colour);
}

eng::AudioClipRef HighScoresSound(std::string_view name) {
    static std::map<std::string, eng::AudioClipRef, std::less<>> cache;
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    auto clip = std::make_shared<eng::AudioClip>();
    clip->name = std::string(name);
    std::vector<float> wave;
    if (name == "keyclick") {
        // A key's tock: short, but with body enough to be heard as well as the rest.
        wave = Tone(2400, 1800, 0.06f, 0.35f, 0.35f, 2.5f);
    } else if (name == "keyboardon") {
        wave = Tone(180, 520, 0.35f, 0.25f, 0.55f, 2.5f);
        MixInto(wave, Tone(660, 880, 0.18f, 0.2f, 0, 4), 0.22f);
    } else if (name == "keyboardoff") {
        wave = Tone(520, 160, 0.35f, 0.25f, 0.55f, 2.5f);
        MixInto(wave, Tone(784, 784, 0.2f, 0.25f, 0, 4), 0.0f);
        MixInto(wave, Tone(1046, 1046, 0.3f, 0.25f, 0, 4), 0.09f);
    } else if (name == "pressedmenu") {
        wave = Tone(1100, 800, 0.08f, 0.45f, 0.12f, 2.5f);
    } else {
        wave.assign(eng::AudioClip::kSampleRate / 100, 0.0f);
    }
    MasterEffect(wave);
    clip->SetSamples(wave);
    cache.emplace(std::string(name), clip);
    return clip;
}

}  // namespace content
