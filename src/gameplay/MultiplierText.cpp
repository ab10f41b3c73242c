#include "gameplay/MultiplierText.h"

#include "core/PersistIdentifier.h"
#include "core/SaveData.h"
#include "engine/render/BurstEffect.h"
#include "engine/runtime/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "gameplay/DisplayText.h"

void MultiplierText::Awake() {
    PopText::Awake();
    if (rect_) defaultPos = rect_->anchoredPosition;
}

void MultiplierText::Start() {
    if (text_) DisplayText::Set(*text_, {});
    const int vfx = SaveData::IsOpen() ? SaveData::Store().LoadInt(ToKey(PersistIdentifier::SETTING_VFX), 1) : 1;
    allowVFX = vfx != 0;
}

void MultiplierText::PopOut() {
    if (rect_) rect_->anchoredPosition = defaultPos;
    Pop();
    if (text_) DisplayText::SetInt(*text_, multiplier.value(), "X");
    if (!allowVFX) return;
    // The burst plays at the origin of the effect's own object, which the scene places by the label.
    if (engine::BurstEffect* burst = burstEffect.Get()) {
        const engine::Vector3 at = burst->transform().position();
        burst->PlayEffect(BURST_PRESET, {at.x, at.y});
    }
}
