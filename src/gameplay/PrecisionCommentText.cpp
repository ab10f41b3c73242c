/*
 * Shows a word for the last hit's precision and, when a second label is set, whether the hit came
 * early or late. PopOut takes the precision from a shared value and the sign from the conductor's
 * newest hit timing, so both must be written before it is called.
 */
#include "gameplay/PrecisionCommentText.h"

#include "engine/ui/Text.h"
#include "gameplay/Conductor.h"
#include "gameplay/DisplayText.h"

void PrecisionCommentText::Start() {
    if (text_) DisplayText::Set(*text_, {});
    if (engine::Text* side = timingText.Get()) DisplayText::Set(*side, {});
}

int PrecisionCommentText::CommentFor(const GameRuleSetting& rules, float precisionOffset) {
    // The limits are inclusive, so an offset equal to perfectLimit is still perfect.
    if (precisionOffset <= rules.perfectLimit) return 0;
    if (precisionOffset <= rules.goodLimit) return 1;
    return 2;
}

void PrecisionCommentText::PopOut() {
    Pop();
    if (!text_) return;
    const int comment = CommentFor(gameRuleSetting, lastPrecision.value());
    const std::string& words = comment == 0 ? perfectText : comment == 1 ? goodText : fairText;
    const engine::Color color = comment == 0 ? perfectColor : comment == 1 ? goodColor : fairColor;
    DisplayText::Set(*text_, words);
    if (color.a > 0) text_->color = color;
    if (engine::Text* side = timingText.Get()) {
        const auto* c = Vellum::Music::Conductor::Instance();
        // With no recorded timing the offset is 0, which gives a good or fair hit the late word.
        const double offset = c && !c->HitTimings().empty() ? c->HitTimings().back().offsetSeconds : 0;
        DisplayText::Set(*side, TimingWordFor(comment, offset));
        if (color.a > 0) side->color = color;
    }
}

const std::string& PrecisionCommentText::TimingWordFor(int comment, double offsetSeconds) const {
    // Static because the method returns a reference, which must outlive the call.
    static const std::string none;
    if (comment == 0) return none;
    return offsetSeconds < 0 ? earlyText : lateText;
}

void PrecisionCommentText::NoComment() {
    if (text_) DisplayText::Set(*text_, {});
    if (engine::Text* side = timingText.Get()) DisplayText::Set(*side, {});
}
