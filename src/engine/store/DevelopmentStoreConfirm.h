// The development store's payment sheet: a dialog over everything naming the product and its price in
// the player's currency, with Buy and Cancel, like a platform store's confirm step. It answers once:
// Buy, Cancel, or (when its scene goes away first) Cancel.
//   DevelopmentStoreConfirm::Show(product, [] { … paid … }, [] { … cancelled … });
#pragma once

#include <functional>

#include "engine/runtime/Component.h"
#include "engine/runtime/Object.h"
#include "engine/store/Product.h"

namespace engine {

class Button;
class Text;

class DevelopmentStoreConfirm : public Component {
public:
    static constexpr int SORTING_ORDER = 100;  // above every screen and popup of the game

    Ref<Text> titleText, descriptionText, priceText;
    Ref<Button> buyButton, cancelButton;

    // Builds the dialog as a root of the active scene.
    static DevelopmentStoreConfirm* Show(const Product& product, std::function<void()> onBuy,
                                         std::function<void()> onCancel);

    void Buy();
    void Cancel();
    void OnDestroy() override;

private:
    void Answer(bool bought);

    std::function<void()> onBuy_, onCancel_;
    bool answered_ = false;
};

}  // namespace engine
