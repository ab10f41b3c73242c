#include "ui/WrappedText.h"

#include "engine/runtime/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace {

// Decodes one UTF-8 code point at `i` (advancing it); malformed bytes count as one narrow character.
char32_t Next(const std::string& s, size_t& i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = byte(i);
    int length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    if (i + static_cast<size_t>(length) > s.size()) length = 1;
    char32_t cp = length == 1 ? c : length == 2 ? (c & 0x1F) : length == 3 ? (c & 0x0F) : (c & 0x07);
    for (int k = 1; k < length; ++k) cp = (cp << 6) | (byte(i + static_cast<size_t>(k)) & 0x3F);
    i += static_cast<size_t>(length);
    return cp;
}

bool IsWide(char32_t cp) {
    return (cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0xA4CF) ||
           (cp >= 0xAC00 && cp <= 0xD7A3) || (cp >= 0xF900 && cp <= 0xFAFF) ||
           (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFF60) || (cp >= 0xFFE0 && cp <= 0xFFE6);
}

// Closing punctuation that must not begin a Japanese line.
bool NoBreakBefore(char32_t cp) {
    return cp == U'、' || cp == U'。' || cp == U'」' || cp == U'）' || cp == U'！' || cp == U'？' ||
           cp == U'ー' || cp == U'…' || cp == U'・' || cp == U'!' || cp == U'?' || cp == U'.' || cp == U',';
}

}  // namespace

std::vector<std::string> WrappedText::Break(const std::string& text, float widthUnits, float fontSize,
                                            float averageEm) {
    std::vector<std::string> out;
    const float limit = widthUnits / (fontSize > 0 ? fontSize : 1);
    std::string line;
    float lineWidth = 0;
    size_t lastSpace = std::string::npos;  // byte in `line` of the last space
    float widthAtSpace = 0;
    size_t i = 0;
    while (i < text.size()) {
        const size_t start = i;
        const char32_t cp = Next(text, i);
        if (cp == U'\n') {
            out.push_back(line);
            line.clear();
            lineWidth = 0;
            lastSpace = std::string::npos;
            continue;
        }
        const float w = IsWide(cp) ? 1.0f : (cp == U' ' ? averageEm * 0.55f : averageEm);
        if (lineWidth + w > limit && !line.empty() && cp != U' ') {
            if (lastSpace != std::string::npos && !IsWide(cp)) {
                out.push_back(line.substr(0, lastSpace));
                line = line.substr(lastSpace + 1);
                lineWidth -= widthAtSpace + averageEm * 0.55f;
            } else if (!NoBreakBefore(cp)) {
                out.push_back(line);
                line.clear();
                lineWidth = 0;
            }
            lastSpace = std::string::npos;
        }
        if (cp == U' ') {
            if (line.empty()) continue;
            lastSpace = line.size();
            widthAtSpace = lineWidth;
        } else if (IsWide(cp)) {
            lastSpace = std::string::npos;
        }
        line.append(text, start, i - start);
        lineWidth += w;
    }
    if (!line.empty() || out.empty()) out.push_back(line);
    return out;
}

void WrappedText::Awake() {
    if (!source) source = GetComponent<engine::Text>();
}

void WrappedText::LateUpdate() {
    engine::Text* src = source.Get();
    if (!src) return;
    auto* rect = dynamic_cast<engine::RectTransform*>(&src->gameObject().transform());
    const float width = rect ? rect->sizeDelta.x : 0;
    if (src->text == shown_ && width == shownWidth_ && src->fontSize == shownSize_) return;
    Refresh();
}

void WrappedText::Refresh() {
    engine::Text* src = source.Get();
    if (!src) return;
    auto* rect = dynamic_cast<engine::RectTransform*>(&src->gameObject().transform());
    shown_ = src->text;
    shownWidth_ = rect ? rect->sizeDelta.x : 0;
    shownSize_ = src->fontSize;
    src->SetEnabled(false);
    const std::vector<std::string> broken = Break(shown_, shownWidth_, shownSize_, averageEm);
    while (lines_.size() < broken.size()) {
        engine::GameObject* obj = engine::GameObject::Create("Line", &src->gameObject());
        auto& r = obj->ReplaceTransform<engine::RectTransform>();
        r.sizeDelta = {shownWidth_, shownSize_ * lineSpacing};
        auto* label = obj->AddComponent<engine::Text>();
        label->raycastTarget = false;
        lines_.emplace_back(label);
    }
    const float lineHeight = shownSize_ * lineSpacing;
    const float top = (static_cast<float>(broken.size()) - 1) * lineHeight / 2;
    for (size_t k = 0; k < lines_.size(); ++k) {
        engine::Text* label = lines_[k].Get();
        if (!label) continue;
        const bool used = k < broken.size();
        label->gameObject().SetActive(used);
        if (!used) continue;
        label->text = broken[k];
        label->font = src->font;
        label->fontSize = src->fontSize;
        label->color = src->color;
        label->alignment = src->alignment;
        auto& r = dynamic_cast<engine::RectTransform&>(label->gameObject().transform());
        r.sizeDelta = {shownWidth_, lineHeight};
        r.anchoredPosition = {0, top - static_cast<float>(k) * lineHeight};
    }
}
