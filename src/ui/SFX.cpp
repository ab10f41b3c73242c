#include "ui/SFX.h"

void SFX::PlaySFX() const {
    if (useDefault || !audioSource)
        SFXManager::PlaySFX(sfxToPlay.get(), waitToPlay, nullptr);
    else
        SFXManager::PlaySFX(sfxToPlay.get(), waitToPlay, audioSource.Get());
}
