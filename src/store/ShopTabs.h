// The shop's tabs: one button per page; the pressed tab's page is shown and its button lit, the others
// hidden and dimmed.
#pragma once

#include <vector>

#include "engine/runtime/Component.h"
#include "engine/runtime/Math.h"
#include "engine/runtime/Object.h"

namespace engine {
class Button;
class GameObject;
}  // namespace engine

class ShopTabs : public engine::Component {
public:
    // Authored, one entry per tab in order.
    std::vector<engine::Ref<engine::Button>> tabButtons;
    std::vector<engine::Ref<engine::GameObject>> pages;
    engine::Color selectedColor = engine::Color::White(), idleColor = engine::Color::White();

    void Start() override;
    void ShowTab(int index);
    int current() const { return current_; }

private:
    int current_ = 0;
};
