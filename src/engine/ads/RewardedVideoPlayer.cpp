#include "engine/ads/RewardedVideoPlayer.h"

#include <cmath>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/runtime/GameObject.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiShapes.h"

namespace engine {

namespace {

constexpr int BAR_COUNT = 24;
constexpr float BAR_WIDTH = 56, BAR_GAP = 16, BAR_FLOOR = -200;
constexpr double PI = 3.14159265358979323846;

// A hue wheel position as a bright colour (the bars sweep through reds and oranges into violet).
Color Glow(double phase) {
    const float r = static_cast<float>(0.75 + 0.25 * std::sin(phase));
    const float g = static_cast<float>(0.25 + 0.2 * std::sin(phase + 2.1));
    const float b = static_cast<float>(0.3 + 0.3 * std::sin(phase + 4.2));
    return {r, g, b, 1};
}

}  // namespace

std::shared_ptr<const AudioClip> RewardedVideoPlayer::MakeRiff(double seconds) {
    constexpr int RATE = 48000;
    const auto frames = static_cast<int64_t>(seconds * RATE);
    std::vector<float> data(static_cast<std::size_t>(frames) * 2);
    const double beat = 60.0 / 150;  // 150 bpm, palm-muted eighths with a kick on every beat
    const double roots[] = {82.41, 82.41, 98.0, 73.42};  // E, E, G, D: one bar each
    for (int64_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / RATE;
        const double root = roots[static_cast<int>(t / (4 * beat)) % 4];
        const double eighth = std::fmod(t, beat / 2);
        const double mute = std::exp(-eighth * 18);
        // Root and fifth as sawtooths, clipped softly: a power chord through a distortion pedal.
        const double saw = std::fmod(t * root, 1.0) * 2 - 1 + std::fmod(t * root * 1.5, 1.0) * 2 - 1;
        const double guitar = std::tanh(saw * 3) * mute * 0.22;
        const double sinceBeat = std::fmod(t, beat);
        const double kick = std::sin(2 * PI * (50 + 90 * std::exp(-sinceBeat * 30)) * sinceBeat) *
                            std::exp(-sinceBeat * 12) * 0.35;
        const double fade = std::min(1.0, std::min(t, seconds - t) * 8);  // no click at either end
        const auto sample = static_cast<float>((guitar + kick) * std::max(0.0, fade));
        data[static_cast<std::size_t>(i) * 2] = sample;
        data[static_cast<std::size_t>(i) * 2 + 1] = sample;
    }
    return AudioClip::Create("rewarded_video_riff", RATE, 2, std::move(data));
}

RewardedVideoPlayer* RewardedVideoPlayer::Show(double seconds, std::function<void(AdShowResult)> onFinished) {
    GameObject* root = GameObject::Create("RewardedVideo");
    root->ReplaceTransform<RectTransform>().sizeDelta = {1920, 1080};
    auto* canvas = root->AddComponent<Canvas>();
    canvas->sortingOrder = SORTING_ORDER;
    canvas->scaleMode = CanvasScaleMode::Fit;
    UiShapes::Fill("Screen", root, {0, 0}, {1920, 1080}, {0.04f, 0.02f, 0.05f, 1}, true);
    auto* player = root->AddComponent<RewardedVideoPlayer>();
    const float left = -(BAR_COUNT * (BAR_WIDTH + BAR_GAP) - BAR_GAP) / 2 + BAR_WIDTH / 2;
    for (int i = 0; i < BAR_COUNT; ++i) {
        Image* bar =
            UiShapes::Fill("Bar", root, {left + static_cast<float>(i) * (BAR_WIDTH + BAR_GAP), BAR_FLOOR},
                           {BAR_WIDTH, 40}, Glow(i * 0.3));
        dynamic_cast<RectTransform&>(bar->gameObject().transform()).pivot = {0.5f, 0};
        player->bars_.emplace_back(&bar->gameObject());
        player->barImages_.emplace_back(bar);
    }
    UiShapes::Label("Title", root, {0, 330}, {1600, 140}, 120, Color::White(), "RIFFLINE");
    UiShapes::Label("Tagline", root, {0, 220}, {1600, 70}, 48, {1, 0.75f, 0.3f, 1},
                    "Louder riffs. Free gems.");
    UiShapes::Fill("ProgressBack", root, {0, -470}, {1920, 12}, {0.2f, 0.2f, 0.2f, 1});
    Image* line = UiShapes::Fill("Progress", root, {0, -470}, {1920, 12}, {1, 0.45f, 0.1f, 1});
    line->type = ImageType::Filled;
    line->fillAmount = 0;
    player->progress = line;
    player->countdownText =
        UiShapes::Label("Countdown", root, {-760, 470}, {360, 80}, 40, {0.85f, 0.85f, 0.85f, 1}, "");
    Image* closeFace =
        UiShapes::Fill("CloseButton", root, {880, 470}, {100, 100}, {0.15f, 0.15f, 0.15f, 0.9f}, true);
    auto* close = closeFace->gameObject().AddComponent<Button>();
    close->targetGraphic = closeFace;
    UiShapes::Label("Label", &closeFace->gameObject(), {0, 0}, {100, 100}, 64, Color::White(), "\u00d7");
    player->closeButton = close;
    Ref<RewardedVideoPlayer> self(player);
    close->onClick.AddListener([self] {
        if (RewardedVideoPlayer* p = self.Get()) p->Close();
    });
    auto* source = root->AddComponent<AudioSource>();
    source->SetOutputGroup("SFX");
    source->SetClip(MakeRiff(seconds));
    source->Play();
    player->sound = source;
    player->seconds_ = seconds;
    player->onFinished_ = std::move(onFinished);
    player->Refresh();  // the first frame already shows the countdown
    return player;
}

void RewardedVideoPlayer::Update() {
    if (answered_) return;
    elapsed_ += Time::deltaTime();
    Refresh();
    if (elapsed_ >= seconds_) Finish(AdShowResult::Finished);
}

void RewardedVideoPlayer::Refresh() {
    const double left = std::max(0.0, seconds_ - elapsed_);
    if (Text* t = countdownText.Get())
        t->text = "Reward in " + std::to_string(static_cast<int>(std::ceil(left)));
    if (Image* p = progress.Get())
        p->fillAmount = static_cast<float>(seconds_ > 0 ? std::min(1.0, elapsed_ / seconds_) : 1);
    for (std::size_t i = 0; i < bars_.size(); ++i) {
        const double phase = elapsed_ * 7 + static_cast<double>(i) * 0.55;
        const double height = 60 + 300 * std::abs(std::sin(phase) * std::sin(phase * 0.37 + 1.3));
        if (GameObject* bar = bars_[i].Get())
            dynamic_cast<RectTransform&>(bar->transform()).sizeDelta.y = static_cast<float>(height);
        if (Image* img = barImages_[i].Get()) img->color = Glow(elapsed_ * 2 + static_cast<double>(i) * 0.3);
    }
}

void RewardedVideoPlayer::Close() {
    Finish(AdShowResult::Skipped);
}

void RewardedVideoPlayer::OnDestroy() {
    if (!answered_) {
        answered_ = true;
        if (onFinished_) onFinished_(AdShowResult::Skipped);
    }
}

void RewardedVideoPlayer::Finish(AdShowResult result) {
    if (answered_) return;
    answered_ = true;
    if (AudioSource* s = sound.Get()) s->Stop();
    GameObject::Destroy(&gameObject());
    auto done = std::move(onFinished_);
    if (done) done(result);
}

}  // namespace engine
