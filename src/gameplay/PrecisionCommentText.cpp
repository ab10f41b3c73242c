#include "gameplay/PrecisionCommentText.h"

#include "engine/ui/Text.h"
#include "gameplay/DisplayText.h"

void PrecisionCommentText::Start() {
    if (text_) DisplayText::Set(*text_, {});
}

int PrecisionCommentText::CommentFor(const GameRuleSetting& rules, float precisionOffset) {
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
}

void PrecisionCommentText::NoComment() {
    if (text_) DisplayText::Set(*text_, {});
}
