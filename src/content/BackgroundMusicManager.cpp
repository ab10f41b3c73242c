#include "content/BackgroundMusicManager.h"

#include <algorithm>

#include "content/ContentIds.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/catalog/AssetResolver.h"

BackgroundMusicManager* BackgroundMusicManager::instance_ = nullptr;

void BackgroundMusicManager::Awake() {
    if (!instance_) instance_ = this;
}

void BackgroundMusicManager::OnDestroy() {
    for (auto& load : loads_) load.Release();
    loads_.clear();
    defaultLoad_.Release();
    if (instance_ == this) instance_ = nullptr;
}

void BackgroundMusicManager::PlayClip(std::shared_ptr<const engine::AudioClip> clip) {
    if (!audioSource || !clip) return;
    const auto& current = audioSource->clip();
    if (current && current->length() == clip->length()) return;
    audioSource->SetClip(std::move(clip));
    audioSource->Play();
}

void BackgroundMusicManager::PlayClip(const engine::AssetHandle& loaded) {
    if (!loaded.clip()) return;
    loads_.push_back(loaded);
    PlayClip(loaded.clip());
}

void BackgroundMusicManager::PlayDefaultClip() {
    if (!engine::AssetResolver::HasCurrent()) return;
    defaultLoad_ = engine::AssetResolver::Current().LoadClip(
        ContentIds::Excerpt(ContentIds::DEFAULT_MUSIC_TRACK), [this](const engine::AssetHandle& h) {
            if (!h.succeeded()) return;
            defaultClip_ = h.clip();
            loads_.push_back(h);
            if (Instance()) Instance()->PlayClip(defaultClip_);
        });
}

void BackgroundMusicManager::ReleaseAndSetNull() {
    if (!audioSource) return;
    audioSource->Stop();
    if (const auto& clip = audioSource->clip()) {
        // One release, for the load that produced the playing clip.
        auto it = std::find_if(loads_.begin(), loads_.end(), [&](const engine::AssetHandle& h) { return h.clip() == clip; });
        if (it != loads_.end()) {
            if (engine::AssetResolver::HasCurrent()) engine::AssetResolver::Current().Release(*it);
            else it->Release();
            loads_.erase(it);
        }
        if (defaultClip_ == clip) defaultClip_.reset();
    }
    audioSource->SetClip(nullptr);
}
