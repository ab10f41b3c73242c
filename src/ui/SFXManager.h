// The scene's player of short sounds: owns the default audio source (routed to the "SFX" mixer group by
// the scene) and the authored lists of interface and game sounds. Sounds are played through it:
//   SFXManager::PlaySFX(clip.get(), /*waitToFinish=*/true, nullptr);
// Instance() is the registered manager or, when none is alive, the first one found in the loaded scenes.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/runtime/Component.h"
#include "engine/runtime/Object.h"

struct SFXClip;

class SFXManager : public engine::Component {
public:
    enum class SFXType { UI = 0, Game = 1 };

    // Authored.
    engine::Ref<engine::AudioSource> defaultAudioSource;
    std::vector<std::shared_ptr<const SFXClip>> uiSFX, gameSFX;

    static SFXManager* Instance();
    // Plays `sfx` on `source` (none: the manager's default source). With `waitToFinish`, a source that is
    // still playing keeps its sound and this one is dropped; otherwise the new sound replaces it.
    static void PlaySFX(const SFXClip* sfx, bool waitToFinish, engine::AudioSource* source);

    // Sounds started since the program began (tests count clicks with it).
    static int64_t PlayedCount();

    void Awake() override;
    void OnDestroy() override;
};
