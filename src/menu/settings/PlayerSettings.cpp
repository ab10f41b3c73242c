#include "menu/settings/PlayerSettings.h"

#include <string>

#include "core/GameManager.h"
#include "core/SaveData.h"
#include "engine/app/Application.h"
#include "engine/app/Log.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSystem.h"
#include "engine/runtime/Runtime.h"
#include "ui/Localization.h"
#include "ui/SupportedLanguages.h"

namespace {
constexpr PersistIdentifier VOLUMES[] = {PersistIdentifier::SETTING_MASTER_VOLUME,
                                         PersistIdentifier::SETTING_MUSIC_VOLUME,
                                         PersistIdentifier::SETTING_SFX_VOLUME};
}

void PlayerSettings::ApplyAtStart() {
    if (!SaveData::IsOpen()) return;
    const engine::SaveStore& save = SaveData::Store();
    for (PersistIdentifier volume : VOLUMES)
        if (save.HasKey(ToKey(volume))) ApplyVolume(volume, save.LoadFloat(ToKey(volume), 1.0f));
    const std::string_view language = ToKey(PersistIdentifier::SETTING_LANGUAGE);
    if (save.HasKey(language)) ApplyLanguageIndex(save.LoadInt(language, 0));
    ApplyFrameRateChoice(save.LoadInt(ToKey(PersistIdentifier::SETTING_FRAME_RATE), 1));
}

void PlayerSettings::ApplyVolume(PersistIdentifier setting, float volume) {
    if (!engine::Runtime::HasCurrent()) return;  // no audio before the runtime exists
    engine::AudioSystem::Get().mixer().SetFloat(ToKey(setting), engine::AudioMixer::GainToDb(volume));
}

void PlayerSettings::ApplyLanguageIndex(int32_t index) {
    const SupportedLanguages language = LanguageFromDropdownIndex(index);
    if (Localization::GetCurrentLanguage() != language) Localization::SetCurrentLanguage(language);
}

void PlayerSettings::ApplyFrameRateChoice(int32_t choice) {
    engine::Application::SetTargetFrameRate(GameManager::FrameRateForSetting(choice));
}
