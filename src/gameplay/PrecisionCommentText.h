// The comment on each hit's precision: empty at the start; PopOut (bound to tileActivatedEvent) pops
// and shows the perfect text when the last hit's offset is within the rules' perfect limit, the good
// text within the good limit, the fair text otherwise, with "early" or "late" beside a good or fair
// hit (from the sign of its timing); NoComment empties both.
#pragma once

#include <string>

#include "core/GameRuleSetting.h"
#include "core/ValueReference.h"
#include "engine/runtime/Math.h"
#include "engine/runtime/Object.h"
#include "gameplay/PopText.h"

namespace engine {
class Text;
}

class PrecisionCommentText : public PopText {
public:
    // Authored.
    GameRuleSetting gameRuleSetting;
    Quillon::SO::FloatReference lastPrecision;
    std::string perfectText = "Perfect!";
    std::string goodText = "Good!";
    std::string fairText = "Fair!";
    // The label's colour for each comment; a clear colour leaves the authored label colour.
    engine::Color perfectColor = engine::Color::Clear();
    engine::Color goodColor = engine::Color::Clear();
    engine::Color fairColor = engine::Color::Clear();
    engine::Ref<engine::Text> timingText;  // optional: the label beside the comment
    std::string earlyText = "early";
    std::string lateText = "late";

    void Start() override;
    void PopOut();
    void NoComment();
    // The comment for an offset under `rules`: 0 perfect, 1 good, 2 fair.
    static int CommentFor(const GameRuleSetting& rules, float precisionOffset);
    // The word beside a comment: "" for a perfect hit, else early (offset < 0) or late.
    const std::string& TimingWordFor(int comment, double offsetSeconds) const;
};
