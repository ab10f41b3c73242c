// DownloadManager's flow on the frame clock: content already cached raises the event at once; content
// to fetch asks through the popup, downloads with the panel open, shows the completed text for 2 s,
// closes the panel and raises the event; a failed download leaves the panel open and raises nothing.
// The packs come from an in-memory remote provider so that the frames are the only clock.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <thread>

#include "content/DownloadManager.h"
#include "content/DownloadTestContent.h"
#include "core/GameEvent.h"
#include "core/GameEventListener.h"
#include "engine/app/Log.h"
#include "engine/catalog/ContentCatalog.h"
#include "engine/catalog/ResourceProvider.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "support/TempFolder.h"
#include "ui/Localization.h"

namespace {

namespace fs = std::filesystem;
constexpr double FRAME = 1.0 / 100;
constexpr int64_t DECLARED_SIZE = 12345678;

bool Logged(const std::string& text) {
    for (const auto& e : engine::Log::Captured())
        if (e.message.find(text) != std::string::npos) return true;
    return false;
}

class MemoryRemote : public engine::ResourceProvider {
public:
    std::optional<std::string> Fetch(const std::string& location, std::string* error) override {
        std::lock_guard lock(mutex);
        auto it = files.find(location);
        if (fail || it == files.end()) {
            *error = "no such file: " + location;
            return std::nullopt;
        }
        return it->second;
    }
    bool IsRemote() const override { return true; }
    std::mutex mutex;
    std::map<std::string, std::string> files;
    bool fail = false;
};

struct Scene {
    Scene(const fs::path& folder, bool failing) : catalog(folder / "cache") {
        engine::Log::SetEchoToStderr(false);
        engine::Log::ClearCaptured();
        Localization::SetCurrentLanguage(SupportedLanguages::English);
        remote->fail = failing;
        auto content = downloadtest::MakeContent(folder / "built", [](const downloadtest::TestPack& p) {
            return "mem://" + p.location;
        }, {1000});
        remote->files["mem://" + content.packs[0].location] = content.packs[0].bytes;
        // The catalog declares the size the popup and the panel show.
        std::string text = ReadAll(folder / "built" / "catalog.json");
        const std::string real = "\"size\": " + std::to_string(content.packs[0].bytes.size());
        text.replace(text.find(real), real.size(), "\"size\": " + std::to_string(DECLARED_SIZE));
        downloadtest::WriteFile(folder / "built" / "catalog.json", text);
        fs::remove(folder / "built" / "catalog.hash");
        catalog.RegisterProvider("mem", remote);
        std::string error;
        EXPECT_TRUE(catalog.Initialize((folder / "built").string(), &error)) << error;

        engine::AuthoringScope scope;
        engine::GameObject* root = engine::GameObject::Create("Download");
        root->ReplaceTransform<engine::RectTransform>();
        manager = root->AddComponent<DownloadManager>();
        engine::GameObject* panelObject = engine::GameObject::Create("DownloadPanel", root);
        panelObject->ReplaceTransform<engine::RectTransform>();
        panel = panelObject->AddComponent<DownloadPanel>();
        engine::GameObject* window = engine::GameObject::Create("Window", panelObject);
        window->ReplaceTransform<engine::RectTransform>();
        window->AddComponent<engine::CanvasGroup>();
        window->SetActive(false);
        panel->window = window;
        panel->downloadText = window->AddComponent<engine::Text>();
        engine::GameObject* bar = engine::GameObject::Create("Bar", window);
        bar->ReplaceTransform<engine::RectTransform>();
        panel->image = bar->AddComponent<engine::Image>();
        panel->image->type = engine::ImageType::Filled;
        panel->image->fillAmount = 0;

        manager->downloadPanel = panel;
        manager->assetLabels = {"content"};
        manager->catalog = &catalog;
        manager->downloadCompletedEvent = std::make_shared<Quillon::SO::GameEvent>("downloadCompleted");
        auto* listener = root->AddComponent<Quillon::SO::GameEventListener>();
        listener->gameEvent = manager->downloadCompletedEvent;
        listener->response.Add([this] { raisedAtFrame = frame; });
    }
    static std::string ReadAll(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void Step() {
        runtime.Step(FRAME);
        ++frame;
    }
    // Frames until `done` holds (the download runs on the catalog's worker meanwhile); false if never.
    bool StepUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 20000 && !done(); ++i) {
            Step();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return done();
    }
    bool WindowShown() const { return panel->window && panel->window->activeSelf(); }

    engine::Runtime runtime;
    std::shared_ptr<MemoryRemote> remote = std::make_shared<MemoryRemote>();
    engine::ContentCatalog catalog;
    DownloadManager* manager = nullptr;
    DownloadPanel* panel = nullptr;
    int frame = 0;
    int raisedAtFrame = -1;
};

TEST(DownloadManagerTest, ContentAlreadyCachedRaisesTheEventAtOnceWithoutPopupOrPanel) {
    testsupport::TempFolder dir;
    Scene scene(dir.path(), false);
    scene.Step();
    // A first run downloads; then a fresh manager over the same cache finds nothing.
    ASSERT_TRUE(scene.catalog.GetDownloadSize({"content"}) > 0);
    engine::CatalogHandle fetched = scene.catalog.DownloadDependencies({"content"});
    ASSERT_TRUE(scene.StepUntil([&] { return fetched.IsDone(); }));
    ASSERT_TRUE(fetched.succeeded()) << fetched.error();

    scene.manager->GetDownloadSize();
    EXPECT_EQ(scene.raisedAtFrame, scene.frame);
    EXPECT_EQ(scene.manager->popup(), nullptr);
    EXPECT_FALSE(scene.WindowShown());
    EXPECT_EQ(scene.manager->state(), DownloadManager::State::READY);
    EXPECT_TRUE(Logged("Size: 0"));
}

TEST(DownloadManagerTest, DownloadAsksThenShowsProgressThenTheCompletedTextForTwoSeconds) {
    testsupport::TempFolder dir;
    Scene scene(dir.path(), false);
    scene.Step();
    scene.manager->GetDownloadSize();
    EXPECT_TRUE(Logged("Size: " + std::to_string(DECLARED_SIZE)));
    DownloadPopupPanel* popup = scene.manager->popup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->contentText->text, "Download required: (12.35MB)");
    EXPECT_EQ(scene.raisedAtFrame, -1);
    EXPECT_FALSE(scene.WindowShown());

    popup->buttonClose->onClick.Invoke();
    EXPECT_TRUE(scene.WindowShown());
    EXPECT_FLOAT_EQ(scene.panel->downloadSizeMB, 12.345678f);
    EXPECT_EQ(scene.manager->popup(), nullptr);
    popup->buttonClose->onClick.Invoke();  // a second press while the popup fades changes nothing
    EXPECT_EQ(scene.manager->state(), DownloadManager::State::DOWNLOADING);

    ASSERT_TRUE(scene.StepUntil([&] { return scene.manager->state() == DownloadManager::State::COMPLETED; }));
    const int completedAt = scene.frame;
    EXPECT_EQ(scene.panel->downloadText->text, "Download complete!");
    ASSERT_TRUE(scene.StepUntil([&] { return scene.raisedAtFrame >= 0; }));
    const double shownSeconds = (scene.raisedAtFrame - completedAt) * FRAME;
    EXPECT_NEAR(shownSeconds, DownloadManager::COMPLETED_TEXT_SECONDS, 2.5 * FRAME);
    for (int i = 0; i < 30; ++i) scene.Step();  // the panel's fade-out
    EXPECT_FALSE(scene.WindowShown());
    EXPECT_EQ(scene.manager->state(), DownloadManager::State::READY);
    EXPECT_EQ(scene.catalog.GetDownloadSize({"content"}), 0);
}

TEST(DownloadManagerTest, FailedDownloadLeavesThePanelOpenAndRaisesNothing) {
    testsupport::TempFolder dir;
    Scene scene(dir.path(), true);
    scene.Step();
    scene.manager->GetDownloadSize();
    ASSERT_NE(scene.manager->popup(), nullptr);
    scene.manager->popup()->buttonClose->onClick.Invoke();
    ASSERT_TRUE(scene.StepUntil([&] { return scene.manager->state() == DownloadManager::State::FAILED; }));
    for (int i = 0; i < 300; ++i) scene.Step();
    EXPECT_EQ(scene.raisedAtFrame, -1);
    EXPECT_TRUE(scene.WindowShown());
    EXPECT_EQ(scene.panel->downloadText->text.rfind("Downloading new content ", 0), 0u) << scene.panel->downloadText->text;
}

TEST(DownloadManagerTest, WithoutACatalogTheSizeQueryFailsAndNothingHappens) {
    engine::Runtime runtime;
    engine::Log::SetEchoToStderr(false);
    engine::Log::ClearCaptured();
    testsupport::TempFolder dir;
    engine::ContentCatalog empty(dir.path());
    auto* manager = engine::GameObject::Create("Download")->AddComponent<DownloadManager>();
    manager->catalog = &empty;
    manager->downloadCompletedEvent = std::make_shared<Quillon::SO::GameEvent>("downloadCompleted");
    manager->GetDownloadSize();
    runtime.Step(FRAME);
    EXPECT_TRUE(Logged("Cannot get track database size"));
    EXPECT_EQ(manager->popup(), nullptr);
    EXPECT_EQ(manager->state(), DownloadManager::State::IDLE);
}

}  // namespace
