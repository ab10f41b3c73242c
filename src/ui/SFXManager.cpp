#include "ui/SFXManager.h"

#include <random>

#include "engine/app/Log.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Scene.h"
#include "ui/SFXClip.h"

namespace {

engine::Ref<SFXManager> registered;
int64_t played = 0;

float Spread(float variation) {
    static std::mt19937 random{std::random_device{}()};
    if (variation <= 0) return 0;
    return std::uniform_real_distribution<float>(-variation, variation)(random);
}

}  // namespace

SFXManager* SFXManager::Instance() {
    if (SFXManager* m = registered.Get()) return m;
    if (engine::Scene* scene = engine::SceneManager::ActiveScene())
        for (const auto& root : scene->rootObjects())
            if (auto* found = root->GetComponentInChildren<SFXManager>()) {
                registered = found;
                return found;
            }
    return nullptr;
}

void SFXManager::Awake() {
    if (!registered) registered = this;
}

void SFXManager::OnDestroy() {
    if (registered == this) registered.Reset();
}

int64_t SFXManager::PlayedCount() {
    return played;
}

void SFXManager::PlaySFX(const SFXClip* sfx, bool waitToFinish, engine::AudioSource* source) {
    if (!source)
        if (SFXManager* manager = Instance()) source = manager->defaultAudioSource.Get();
    if (!source) {
        engine::Log::Error("No audio source attached on SFXManager!");
        return;
    }
    if (source->isPlaying() && waitToFinish) return;
    if (!sfx || !sfx->clip) return;
    source->SetClip(sfx->clip);
    source->SetVolume(sfx->volume + Spread(sfx->volumeVariation));
    source->pitch = sfx->pitch + Spread(sfx->pitchVariation);
    source->SetTime(0);
    source->Play();
    ++played;
}
