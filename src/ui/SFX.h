// A reference to a sound embedded in a component: which sound, whether a busy source drops it, and
// which audio source plays it (the scene's SFXManager default unless the reference names its own).
//   SFX click; click.sfxToPlay = SfxLibrary::Get("click"); click.PlaySFX();
#pragma once

#include <memory>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/runtime/Object.h"
#include "ui/SFXClip.h"
#include "ui/SFXManager.h"

struct SFX {
    SFXManager::SFXType sfxType = SFXManager::SFXType::UI;
    std::shared_ptr<const SFXClip> sfxToPlay;
    bool waitToPlay = true;  // skip the sound when its source is already playing
    bool useDefault = true;  // play through the manager's default source
    engine::Ref<engine::AudioSource> audioSource;
    // Authoring aids; nothing reads them at run time.
    std::string sfxLabel = "SFX";
    bool showSettings = false;
    bool editSettings = false;
    std::shared_ptr<const SFXClip> _sfxBase;

    void PlaySFX() const;
};
