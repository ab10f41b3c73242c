#include "LookChecks.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <unordered_map>

namespace look {
namespace {

float ToLinear(float c) {
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

float ToGamma(float c) {
    c = std::clamp(c, 0.0f, 1.0f);
    return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1 / 2.4f) - 0.055f;
}

std::array<float, 3> ToLab(const Rgb& c) {
    const float r = ToLinear(c[0]), g = ToLinear(c[1]), b = ToLinear(c[2]);
    const float x = (0.4124f * r + 0.3576f * g + 0.1805f * b) / 0.95047f;
    const float y = 0.2126f * r + 0.7152f * g + 0.0722f * b;
    const float z = (0.0193f * r + 0.1192f * g + 0.9505f * b) / 1.08883f;
    auto f = [](float t) { return t > 0.008856f ? std::cbrt(t) : 7.787f * t + 16.0f / 116.0f; };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

Rgb FromJson(const nlohmann::json& j, float scale) {
    return {j.at(0).get<float>() / scale, j.at(1).get<float>() / scale, j.at(2).get<float>() / scale};
}

}  // namespace

float Luminance(const Rgb& c) {
    return 0.2126f * ToLinear(c[0]) + 0.7152f * ToLinear(c[1]) + 0.0722f * ToLinear(c[2]);
}

float ContrastRatio(const Rgb& a, const Rgb& b) {
    const float la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

Rgb Over(const Rgb& top, float alpha, const Rgb& below) {
    alpha = std::clamp(alpha, 0.0f, 1.0f);
    return {top[0] * alpha + below[0] * (1 - alpha), top[1] * alpha + below[1] * (1 - alpha),
            top[2] * alpha + below[2] * (1 - alpha)};
}

Rgb Simulate(const Rgb& c, Vision vision) {
    // Severity 1.0 matrices of the model, applied to linear RGB.
    static constexpr float DEUTERANOPIA[3][3] = {{0.367322f, 0.860646f, -0.227968f},
                                                 {0.280085f, 0.672501f, 0.047413f},
                                                 {-0.011820f, 0.042940f, 0.968881f}};
    static constexpr float PROTANOPIA[3][3] = {{0.152286f, 1.052583f, -0.204868f},
                                               {0.114503f, 0.786281f, 0.099216f},
                                               {-0.003882f, -0.048116f, 1.051998f}};
    if (vision == Vision::Normal) return c;
    const auto& m = vision == Vision::Deuteranopia ? DEUTERANOPIA : PROTANOPIA;
    const float r = ToLinear(c[0]), g = ToLinear(c[1]), b = ToLinear(c[2]);
    Rgb out{};
    for (int i = 0; i < 3; ++i) out[i] = ToGamma(m[i][0] * r + m[i][1] * g + m[i][2] * b);
    return out;
}

float DeltaE(const Rgb& a, const Rgb& b) {
    const auto la = ToLab(a), lb = ToLab(b);
    return std::sqrt((la[0] - lb[0]) * (la[0] - lb[0]) + (la[1] - lb[1]) * (la[1] - lb[1]) +
                     (la[2] - lb[2]) * (la[2] - lb[2]));
}

std::vector<LanePair> ClosestLanePairs(const std::vector<Rgb>& lanes) {
    std::vector<LanePair> closest;
    for (Vision v : {Vision::Normal, Vision::Deuteranopia, Vision::Protanopia}) {
        LanePair best{0, 0, v, 1e9f};
        for (size_t i = 0; i < lanes.size(); ++i)
            for (size_t j = i + 1; j < lanes.size(); ++j) {
                const float d = DeltaE(Simulate(lanes[i], v), Simulate(lanes[j], v));
                if (d < best.deltaE) best = {static_cast<int>(i), static_cast<int>(j), v, d};
            }
        if (lanes.size() > 1) closest.push_back(best);
    }
    return closest;
}

float LargestFlatShare(const unsigned char* rgba, int width, int height) {
    if (width <= 0 || height <= 0) return 0;
    std::unordered_map<uint32_t, int> counts;
    int most = 0;
    const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
    for (size_t i = 0; i < n; ++i) {
        const unsigned char* p = rgba + i * 4;
        const uint32_t key = static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
        most = std::max(most, ++counts[key]);
    }
    return static_cast<float>(most) / static_cast<float>(n);
}

float TextContrast(const TextBox& box) {
    float worst = 21;
    for (const Rgb& below : {box.backgroundDarkest, box.backgroundLightest})
        worst = std::min(worst, ContrastRatio(Over(box.color, box.alpha, below), below));
    return worst;
}

std::vector<TextBox> ReadTextBoxes(const std::string& file) {
    std::ifstream in(file);
    if (!in) throw std::runtime_error("cannot read " + file);
    const nlohmann::json doc = nlohmann::json::parse(in);
    std::vector<TextBox> boxes;
    for (const nlohmann::json& t : doc.at("texts")) {
        TextBox box;
        box.text = t.at("text").get<std::string>();
        box.color = FromJson(t.at("color"), 1);
        box.alpha = t.at("color").size() > 3 ? t.at("color")[3].get<float>() : 1.0f;
        box.covered = t.value("covered", false);
        box.backgroundDarkest = FromJson(t.at("backgroundDarkest"), 255);
        box.backgroundLightest = FromJson(t.at("backgroundLightest"), 255);
        boxes.push_back(box);
    }
    return boxes;
}

}  // namespace look
