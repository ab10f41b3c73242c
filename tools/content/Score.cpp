#include "Score.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <sstream>

namespace content {

namespace {

struct Pattern {
    Part part;
    std::vector<std::string> steps;
};

struct Use {
    std::string pattern;
    int transpose = 0;
    bool autoBass = false;
};

struct Section {
    int repeats = 1;
    std::map<Part, Use> parts;
};

int DrumKey(char c) {
    switch (std::tolower(static_cast<unsigned char>(c))) {
        case 'k': return 36;  // bass drum
        case 's': return 38;  // snare
        case 'h': return 42;  // closed hi-hat
        case 'o': return 46;  // open hi-hat
        case 'c': return 49;  // crash
        case 'r': return 51;  // ride
        case 'n': return 52;  // china
        case 'b': return 53;  // ride bell
        case 't': return 48;  // high tom
        case 'm': return 45;  // mid tom
        case 'f': return 41;  // floor tom
        default: return -1;
    }
}

std::optional<Part> PartNamed(const std::string& name) {
    if (name == "drums") return Part::DRUMS;
    if (name == "guitar") return Part::GUITAR;
    if (name == "bass") return Part::BASS;
    if (name == "lead") return Part::LEAD;
    return std::nullopt;
}

std::string Rest(std::istringstream& in) {
    std::string rest;
    std::getline(in, rest);
    size_t start = rest.find_first_not_of(" \t");
    return start == std::string::npos ? "" : rest.substr(start);
}

// A pitched step: "." rest, "~" hold, "N" note, "N^" power chord, "N!" accent, "x" or "xN" muted chug.
struct Step {
    enum Kind { REST, HOLD, NOTE } kind = REST;
    int offset = 0;
    bool chord = false, muted = false, accent = false;
};

std::optional<Step> ParseStep(const std::string& token) {
    Step s;
    if (token == ".") return s;
    if (token == "~") {
        s.kind = Step::HOLD;
        return s;
    }
    s.kind = Step::NOTE;
    std::string t = token;
    if (!t.empty() && t[0] == 'x') {
        s.muted = true;
        t = t.substr(1);
        if (t.empty()) t = "0";
    }
    while (!t.empty() && (t.back() == '^' || t.back() == '!')) {
        (t.back() == '^' ? s.chord : s.accent) = true;
        t.pop_back();
    }
    if (t.empty()) return std::nullopt;
    size_t used = 0;
    try {
        s.offset = std::stoi(t, &used);
    } catch (...) {
        return std::nullopt;
    }
    if (used != t.size()) return std::nullopt;
    return s;
}

}  // namespace

std::optional<Score> ParseScore(const std::string& identifier, const std::string& text, std::string* error) {
    Score score;
    score.identifier = identifier;
    std::map<std::string, Pattern> patterns;
    std::map<std::string, Section> sections;
    std::vector<std::string> order;
    std::string excerptSection;
    int lineNumber = 0;
    auto fail = [&](const std::string& why) -> std::optional<Score> {
        if (error) *error = "line " + std::to_string(lineNumber) + ": " + why;
        return std::nullopt;
    };

    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        ++lineNumber;
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream in(line);
        std::string word;
        if (!(in >> word)) continue;
        auto number = [&](int& out) {
            if (!(in >> out)) return false;
            return true;
        };
        if (word == "title") {
            score.title = Rest(in);
        } else if (word == "artist") {
            score.artist = Rest(in);
        } else if (word == "description") {
            score.description = Rest(in);
        } else if (word == "link") {
            score.link = Rest(in);
        } else if (word == "debug") {
            score.isDebug = true;
        } else if (word == "difficulty" || word == "level" || word == "bpm" || word == "root" || word == "grid" ||
                   word == "guitar_program" || word == "bass_program" || word == "lead_program") {
            int value = 0;
            if (!number(value)) return fail("'" + word + "' needs a whole number");
            if (word == "difficulty") score.difficulty = value;
            if (word == "level") score.level = value;
            if (word == "bpm") score.bpm = value;
            if (word == "root") score.root = value;
            if (word == "grid") score.grid = value;
            if (word == "guitar_program") score.guitarProgram = value;
            if (word == "bass_program") score.bassProgram = value;
            if (word == "lead_program") score.leadProgram = value;
        } else if (word == "excerpt") {
            in >> excerptSection;
        } else if (word == "pattern") {
            std::string partName, name, token;
            in >> partName >> name;
            auto part = PartNamed(partName);
            if (!part) return fail("unknown part '" + partName + "' (drums, guitar, bass or lead)");
            if (name.empty()) return fail("a pattern needs a name");
            Pattern p{*part, {}};
            while (in >> token) {
                if (token == "|") continue;  // bar lines are for the reader
                if (*part == Part::DRUMS) {
                    if (token != ".")
                        for (char c : token)
                            if (DrumKey(c) < 0) return fail("unknown drum '" + std::string(1, c) + "'");
                } else if (!ParseStep(token)) {
                    return fail("bad step '" + token + "'");
                }
                p.steps.push_back(token);
            }
            if (p.steps.empty()) return fail("pattern '" + name + "' has no steps");
            patterns[partName + ":" + name] = std::move(p);
        } else if (word == "section") {
            std::string name, use;
            Section s;
            if (!(in >> name) || !number(s.repeats) || s.repeats < 1) return fail("section needs a name and repeats");
            while (in >> use) {
                auto eq = use.find('=');
                if (eq == std::string::npos) return fail("expected part=pattern, got '" + use + "'");
                auto part = PartNamed(use.substr(0, eq));
                if (!part) return fail("unknown part in '" + use + "'");
                std::string ref = use.substr(eq + 1);
                Use u;
                if (auto plus = ref.find_first_of("+-"); plus != std::string::npos && plus > 0) {
                    u.transpose = std::atoi(ref.c_str() + plus);
                    ref = ref.substr(0, plus);
                }
                if (*part == Part::BASS && ref == "auto") {
                    u.autoBass = true;
                } else if (!patterns.count(use.substr(0, eq) + ":" + ref)) {
                    return fail("no " + use.substr(0, eq) + " pattern '" + ref + "'");
                }
                u.pattern = use.substr(0, eq) + ":" + ref;
                s.parts[*part] = u;
            }
            // A guitar part without an explicit bass line gets the bass doubling it.
            if (s.parts.count(Part::GUITAR) && !s.parts.count(Part::BASS)) s.parts[Part::BASS] = Use{"", 0, true};
            sections[name] = std::move(s);
        } else if (word == "play") {
            std::string name;
            while (in >> name) {
                if (!sections.count(name)) return fail("no section '" + name + "'");
                order.push_back(name);
            }
        } else {
            return fail("unknown keyword '" + word + "'");
        }
    }
    lineNumber = 0;
    if (score.bpm < 40 || score.bpm > 300) return fail("bpm must lie in 40..300");
    if (score.grid < 1 || score.grid > 8) return fail("grid must lie in 1..8");
    if (score.difficulty < 1 || score.difficulty > 10) return fail("difficulty must lie in 1..10");
    if (order.empty()) return fail("no 'play' line: the score plays nothing");

    const double stepSeconds = 60.0 / score.bpm / score.grid;
    long stepAt = 0;
    bool excerptFound = excerptSection.empty();
    for (const auto& name : order) {
        const Section& s = sections[name];
        if (!excerptFound && name == excerptSection) {
            score.excerptStartSeconds = score.leadInSeconds + stepAt * stepSeconds;
            excerptFound = true;
        }
        size_t longest = 1;
        for (const auto& [part, use] : s.parts)
            if (!use.autoBass) longest = std::max(longest, patterns[use.pattern].steps.size());
        const long length = static_cast<long>(longest) * s.repeats;
        for (const auto& [part, use] : s.parts) {
            const Pattern* p = nullptr;
            int transpose = use.transpose;
            int octave = 0;
            if (use.autoBass) {
                auto g = s.parts.find(Part::GUITAR);
                if (g == s.parts.end()) continue;
                p = &patterns[g->second.pattern];
                transpose = g->second.transpose;
                octave = -12;
            } else {
                p = &patterns[use.pattern];
            }
            const long n = static_cast<long>(p->steps.size());
            for (long i = 0; i < length; ++i) {
                const std::string& token = p->steps[i % n];
                double start = score.leadInSeconds + (stepAt + i) * stepSeconds;
                if (part == Part::DRUMS) {
                    if (token == ".") continue;
                    for (char c : token) {
                        ScoreNote d;
                        d.part = Part::DRUMS;
                        d.startSeconds = start;
                        d.lengthSeconds = stepSeconds;
                        d.key = DrumKey(c);
                        d.accent = std::isupper(static_cast<unsigned char>(c));
                        d.velocity = d.accent ? 124 : 100;
                        score.notes.push_back(d);
                    }
                    continue;
                }
                Step step = *ParseStep(token);
                if (step.kind != Step::NOTE) continue;
                long holds = 0;
                while (i + holds + 1 < length && p->steps[(i + holds + 1) % n] == "~") ++holds;
                ScoreNote note;
                note.part = part == Part::BASS && use.autoBass ? Part::BASS : part;
                note.startSeconds = start;
                note.lengthSeconds = (holds + 1) * stepSeconds * (step.muted ? 0.55 : 0.95);
                note.key = score.root + step.offset + transpose + octave;
                note.chord = step.chord && part != Part::BASS;
                note.muted = step.muted;
                note.accent = step.accent;
                note.velocity = step.muted ? 96 : (step.accent ? 124 : 110);
                if (note.key < 20 || note.key > 100) return fail("a note of section '" + name + "' is out of range");
                score.notes.push_back(note);
            }
        }
        stepAt += length;
    }
    if (!excerptFound) return fail("excerpt section '" + excerptSection + "' is never played");
    std::stable_sort(score.notes.begin(), score.notes.end(),
                     [](const ScoreNote& a, const ScoreNote& b) { return a.startSeconds < b.startSeconds; });
    for (const auto& n : score.notes) score.lengthSeconds = std::max(score.lengthSeconds, n.startSeconds + n.lengthSeconds);
    return score;
}

}  // namespace content
