// The menu's one music player: plays the default music (the excerpt of "through_the_mist") on a fresh
// arrival, a selected track's excerpt in the track list, and stops and releases what it plays.
#pragma once

#include <memory>
#include <vector>

#include "engine/catalog/AssetHandle.h"
#include "engine/runtime/Component.h"

namespace engine {
class AudioClip;
class AudioSource;
}  // namespace engine

class BackgroundMusicManager : public engine::Component {
public:
    static BackgroundMusicManager* Instance() { return instance_; }

    engine::AudioSource* audioSource = nullptr;  // authored: loop, volume and mixer group

    // Plays the clip from its start, unless the player's clip has exactly the same length (it counts as
    // already playing and keeps its position).
    void PlayClip(std::shared_ptr<const engine::AudioClip> clip);
    // As PlayClip, keeping the load that produced the clip so ReleaseAndSetNull can release it.
    void PlayClip(const engine::AssetHandle& loaded);
    // Loads the default music by address and plays it when it arrives; a failed load stays silent.
    void PlayDefaultClip();
    // Stops the player, releases the clip's load, and clears the clip.
    void ReleaseAndSetNull();

    const std::shared_ptr<const engine::AudioClip>& defaultClip() const { return defaultClip_; }

    void Awake() override;
    void OnDestroy() override;

private:
    static BackgroundMusicManager* instance_;
    std::shared_ptr<const engine::AudioClip> defaultClip_;
    engine::AssetHandle defaultLoad_;
    std::vector<engine::AssetHandle> loads_;  // loads whose clips may be playing
};
