// riffline-look: checks screenshots and authored colours for legibility and calm.
//   riffline-look contrast [--min R] FILE.texts.json...   every text against its background (default 4.5)
//   riffline-look flat [--max S] FILE.png...               no frame with a share ≥ S of one colour (0.6)
//   riffline-look lanes [--min D] FILE.json [PALETTE]      lane colours apart under colour blindness (20)
// FILE.json is the playfield (its tile colours) or the style (its lane palette PALETTE). Prints what it
// measured; exits 1 when a check fails, 2 on bad arguments or unreadable files.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

#include "LookChecks.h"

namespace {

const char* VisionName(look::Vision v) {
    switch (v) {
        case look::Vision::Normal:
            return "normal vision";
        case look::Vision::Deuteranopia:
            return "deuteranopia";
        case look::Vision::Protanopia:
            return "protanopia";
    }
    return "";
}

// Splits "--name value" off the front of the arguments.
float Option(std::vector<std::string>& args, const char* name, float fallback) {
    if (args.size() >= 2 && args[0] == name) {
        const float v = std::stof(args[1]);
        args.erase(args.begin(), args.begin() + 2);
        return v;
    }
    return fallback;
}

int Contrast(std::vector<std::string> args) {
    const float minimum = Option(args, "--min", 4.5f);
    int failures = 0, checked = 0;
    for (const std::string& file : args) {
        for (const look::TextBox& box : look::ReadTextBoxes(file)) {
            if (box.covered) continue;
            ++checked;
            const float ratio = look::TextContrast(box);
            if (ratio < minimum) {
                ++failures;
                std::printf("%s: \"%s\" has contrast %.2f:1 (needs %.1f:1)\n", file.c_str(), box.text.c_str(),
                            ratio, minimum);
            }
        }
    }
    std::printf("contrast: %d of %d texts below %.1f:1\n", failures, checked, minimum);
    return failures == 0 ? 0 : 1;
}

int Flat(std::vector<std::string> args) {
    const float maximum = Option(args, "--max", 0.6f);
    int failures = 0;
    for (const std::string& file : args) {
        int w = 0, h = 0, n = 0;
        unsigned char* pixels = stbi_load(file.c_str(), &w, &h, &n, 4);
        if (!pixels) {
            std::fprintf(stderr, "riffline-look: cannot read %s\n", file.c_str());
            return 2;
        }
        const float share = look::LargestFlatShare(pixels, w, h);
        stbi_image_free(pixels);
        const bool fails = share >= maximum;
        failures += fails ? 1 : 0;
        std::printf("%s: %.1f %% of the frame is its most common colour%s\n", file.c_str(), share * 100,
                    fails ? " (too flat)" : "");
    }
    return failures == 0 ? 0 : 1;
}

int Lanes(std::vector<std::string> args) {
    const float minimum = Option(args, "--min", 20);
    if (args.empty()) return 2;
    std::ifstream in(args[0]);
    if (!in) {
        std::fprintf(stderr, "riffline-look: cannot read %s\n", args[0].c_str());
        return 2;
    }
    const nlohmann::json doc = nlohmann::json::parse(in);
    std::vector<look::Rgb> lanes;
    if (doc.contains("tileColors")) {
        for (const auto& t : doc["tileColors"])
            lanes.push_back({t["noteTileColor"][0], t["noteTileColor"][1], t["noteTileColor"][2]});
    } else {
        const std::string palette = args.size() > 1 ? args[1] : "standard";
        for (const auto& c : doc.at("lanes").at(palette)) lanes.push_back({c[0], c[1], c[2]});
    }
    int failures = 0;
    for (const look::LanePair& pair : look::ClosestLanePairs(lanes)) {
        const bool fails = pair.deltaE < minimum;
        failures += fails ? 1 : 0;
        std::printf("lanes, %s: closest pair %d and %d, delta E %.1f%s\n", VisionName(pair.vision),
                    pair.first + 1, pair.second + 1, pair.deltaE, fails ? " (too close)" : "");
    }
    return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        std::fprintf(stderr, "usage: riffline-look contrast|flat|lanes [options] FILE...\n");
        return 2;
    }
    const std::string command = args[0];
    args.erase(args.begin());
    try {
        if (command == "contrast") return Contrast(args);
        if (command == "flat") return Flat(args);
        if (command == "lanes") return Lanes(args);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "riffline-look: %s\n", e.what());
        return 2;
    }
    std::fprintf(stderr, "riffline-look: unknown check '%s'\n", command.c_str());
    return 2;
}
