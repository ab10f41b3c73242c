// Breaks the text of a label into lines that fit the label's width, for texts longer than one line
// (popup messages, hints). The label itself keeps the whole text (callers set it as usual) and is not
// drawn; the lines are child labels in the same font, size, colour and alignment, stacked around the
// label's middle. Widths are estimated per character (wide CJK characters count one em, others
// `averageEm`); Japanese breaks between any two characters, other scripts at spaces.
#pragma once

#include <string>
#include <vector>

#include "engine/runtime/Component.h"
#include "engine/runtime/Object.h"
#include "engine/ui/Text.h"

class WrappedText : public engine::Component {
public:
    engine::Ref<engine::Text> source;  // authored; none: the Text on this object
    float averageEm = 0.6f;            // estimated width of a narrow character, in font sizes
    float lineSpacing = 1.3f;          // line height, in font sizes

    void Awake() override;
    void LateUpdate() override;
    // Lays the lines out now (done each frame the text or the size changed).
    void Refresh();
    // The lines the text is broken into for `widthUnits` at `fontSize`.
    static std::vector<std::string> Break(const std::string& text, float widthUnits, float fontSize,
                                          float averageEm);
    const std::vector<engine::Ref<engine::Text>>& lines() const { return lines_; }

private:
    std::vector<engine::Ref<engine::Text>> lines_;
    std::string shown_;
    float shownWidth_ = -1;
    float shownSize_ = -1;
};
