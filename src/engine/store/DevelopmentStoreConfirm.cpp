/*
 * Builds the payment sheet from plain UI shapes and turns its first answer into one callback. Show
 * creates the objects, stores both callbacks and wires the buttons to Buy and Cancel, which meet
 * in Answer. Answer destroys the sheet and then calls the chosen callback; OnDestroy stands in as
 * Cancel when no answer came before. Both check and set answered_, which keeps a second callback
 * from running.
 */
#include "engine/store/DevelopmentStoreConfirm.h"

#include "engine/runtime/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiShapes.h"

namespace engine {

namespace {

// The image is both the button's face and the parent of its caption, so the two stay together.
Button* Action(const char* name, GameObject* parent, Vector2 pos, Color color, const char* caption) {
    Image* face = UiShapes::Fill(name, parent, pos, {320, 96}, color, true);
    auto* button = face->gameObject().AddComponent<Button>();
    button->targetGraphic = face;
    UiShapes::Label("Label", &face->gameObject(), {0, 0}, {320, 96}, 40, Color::White(), caption);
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
    // As large as the root, so it covers the whole canvas behind the sheet.
    UiShapes::Fill("Backdrop", root, {0, 0}, {1920, 1080}, {0, 0, 0, 0.7f}, true);
    GameObject* sheet =
        &UiShapes::Fill("Sheet", root, {0, -60}, {1000, 620}, {0.96f, 0.96f, 0.97f, 1}, true)->gameObject();
    UiShapes::Fill("Header", sheet, {0, 270}, {1000, 80}, {0.09f, 0.45f, 0.33f, 1}, false);
    UiShapes::Label("Store", sheet, {0, 270}, {960, 80}, 34, Color::White(), "Development store");
    // Sits on the root, because Answer destroys its own game object and the backdrop and sheet
    // have to go with it.
    auto* confirm = root->AddComponent<DevelopmentStoreConfirm>();
    confirm->titleText = UiShapes::Label("Title", sheet, {0, 160}, {940, 80}, 52, {0.1f, 0.1f, 0.12f, 1},
                                         product.metadata.localizedTitle);
    confirm->descriptionText =
        UiShapes::Label("Description", sheet, {0, 80}, {940, 60}, 34, {0.35f, 0.35f, 0.4f, 1},
                        product.metadata.localizedDescription);
    confirm->priceText = UiShapes::Label("Price", sheet, {0, -30}, {940, 100}, 72, {0.1f, 0.1f, 0.12f, 1},
                                         product.metadata.localizedPriceString);
    UiShapes::Label("Note", sheet, {0, -110}, {940, 50}, 26, {0.45f, 0.45f, 0.5f, 1},
                    "Test purchase: no money is charged");
    // Positions 400 apart and widths of 320 leave a gap of 80 between the two buttons.
    confirm->cancelButton = Action("CancelButton", sheet, {-200, -220}, {0.45f, 0.45f, 0.5f, 1}, "Cancel");
    confirm->buyButton = Action("BuyButton", sheet, {200, -220}, {0.09f, 0.55f, 0.38f, 1}, "Buy");
    confirm->onBuy_ = std::move(onBuy);
    confirm->onCancel_ = std::move(onCancel);
    // The listeners hold this reference rather than the raw pointer, so a click arriving after the
    // sheet is gone finds null and does nothing.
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
        // Set before the callback, so a Buy or Cancel called from within it has no effect.
        answered_ = true;
        if (onCancel_) onCancel_();
    }
}

void DevelopmentStoreConfirm::Answer(bool bought) {
    // One answer only: a double click on Buy pays once.
    if (answered_) return;
    // Must precede Destroy: OnDestroy would otherwise take the sheet for unanswered and report a
    // cancel on top of the purchase.
    answered_ = true;
    GameObject::Destroy(&gameObject());
    // Moved into a local, so the callback and what it captured outlive the component if that goes
    // away during the call.
    auto action = bought ? std::move(onBuy_) : std::move(onCancel_);
    if (action) action();
}

}  // namespace engine
