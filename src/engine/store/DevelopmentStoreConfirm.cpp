#include "engine/store/DevelopmentStoreConfirm.h"

#include "engine/runtime/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine {

namespace {

GameObject* Rect(const char* name, GameObject* parent, Vector2 pos, Vector2 size) {
    GameObject* obj = GameObject::Create(name, parent);
    auto& rect = obj->ReplaceTransform<RectTransform>();
    rect.anchoredPosition = pos;
    rect.sizeDelta = size;
    return obj;
}

Image* Fill(const char* name, GameObject* parent, Vector2 pos, Vector2 size, Color color, bool blocks) {
    auto* image = Rect(name, parent, pos, size)->AddComponent<Image>();
    image->color = color;
    image->raycastTarget = blocks;
    return image;
}

Text* Label(const char* name, GameObject* parent, Vector2 pos, Vector2 size, float fontSize, Color color,
            std::string text) {
    auto* label = Rect(name, parent, pos, size)->AddComponent<Text>();
    label->text = std::move(text);
    label->fontSize = fontSize;
    label->color = color;
    label->raycastTarget = false;
    return label;
}

Button* Action(const char* name, GameObject* parent, Vector2 pos, Color color, const char* caption) {
    Image* face = Fill(name, parent, pos, {320, 96}, color, true);
    auto* button = face->gameObject().AddComponent<Button>();
    button->targetGraphic = face;
    Label("Label", &face->gameObject(), {0, 0}, {320, 96}, 40, Color::White(), caption);
    return button;
}

}  // namespace

DevelopmentStoreConfirm* DevelopmentStoreConfirm::Show(const Product& product, std::function<void()> onBuy,
                                                       std::function<void()> onCancel) {
    GameObject* root = GameObject::Create("DevelopmentStoreConfirm");
    root->ReplaceTransform<RectTransform>().sizeDelta = {1920, 1080};
    auto* canvas = root->AddComponent<Canvas>();
    canvas->sortingOrder = SORTING_ORDER;
    canvas->scaleMode = CanvasScaleMode::Fit;
    Fill("Backdrop", root, {0, 0}, {1920, 1080}, {0, 0, 0, 0.7f}, true);
    GameObject* sheet =
        &Fill("Sheet", root, {0, -60}, {1000, 620}, {0.96f, 0.96f, 0.97f, 1}, true)->gameObject();
    Fill("Header", sheet, {0, 270}, {1000, 80}, {0.09f, 0.45f, 0.33f, 1}, false);
    Label("Store", sheet, {0, 270}, {960, 80}, 34, Color::White(), "Development store");
    auto* confirm = root->AddComponent<DevelopmentStoreConfirm>();
    confirm->titleText = Label("Title", sheet, {0, 160}, {940, 80}, 52, {0.1f, 0.1f, 0.12f, 1},
                               product.metadata.localizedTitle);
    confirm->descriptionText = Label("Description", sheet, {0, 80}, {940, 60}, 34, {0.35f, 0.35f, 0.4f, 1},
                                     product.metadata.localizedDescription);
    confirm->priceText = Label("Price", sheet, {0, -30}, {940, 100}, 72, {0.1f, 0.1f, 0.12f, 1},
                               product.metadata.localizedPriceString);
    Label("Note", sheet, {0, -110}, {940, 50}, 26, {0.45f, 0.45f, 0.5f, 1},
          "Test purchase: no money is charged");
    confirm->cancelButton = Action("CancelButton", sheet, {-200, -220}, {0.45f, 0.45f, 0.5f, 1}, "Cancel");
    confirm->buyButton = Action("BuyButton", sheet, {200, -220}, {0.09f, 0.55f, 0.38f, 1}, "Buy");
    confirm->onBuy_ = std::move(onBuy);
    confirm->onCancel_ = std::move(onCancel);
    Ref<DevelopmentStoreConfirm> self(confirm);
    confirm->buyButton->onClick.AddListener([self] {
        if (DevelopmentStoreConfirm* c = self.Get()) c->Buy();
    });
    confirm->cancelButton->onClick.AddListener([self] {
        if (DevelopmentStoreConfirm* c = self.Get()) c->Cancel();
    });
    return confirm;
}

void DevelopmentStoreConfirm::Buy() {
    Answer(true);
}

void DevelopmentStoreConfirm::Cancel() {
    Answer(false);
}

void DevelopmentStoreConfirm::OnDestroy() {
    // A sheet taken down with its scene is a purchase the player never paid.
    if (!answered_) {
        answered_ = true;
        if (onCancel_) onCancel_();
    }
}

void DevelopmentStoreConfirm::Answer(bool bought) {
    // One answer only: a double click on Buy pays once.
    if (answered_) return;
    answered_ = true;
    GameObject::Destroy(&gameObject());
    auto action = bought ? std::move(onBuy_) : std::move(onCancel_);
    if (action) action();
}

}  // namespace engine
