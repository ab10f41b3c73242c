/*
 * Copies a shared integer into its own object's label on enabling, with no update per frame.
 */
#include "gameplay/PrecisionCountText.h"

#include "engine/ui/Text.h"
#include "gameplay/DisplayText.h"

void PrecisionCountText::Awake() { text_ = GetComponent<engine::Text>(); }

void PrecisionCountText::OnEnable() {
    if (text_) DisplayText::SetInt(*text_, precision.value());
}
