#include "store/ShopTabs.h"

#include "engine/runtime/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

void ShopTabs::Start() {
    engine::Ref<ShopTabs> self(this);
    for (std::size_t i = 0; i < tabButtons.size(); ++i)
        if (engine::Button* b = tabButtons[i].Get())
            b->onClick.AddListener([self, i] {
                if (ShopTabs* tabs = self.Get()) tabs->ShowTab(static_cast<int>(i));
            });
}

void ShopTabs::ShowTab(int index) {
    if (index < 0 || index >= static_cast<int>(pages.size())) return;
    current_ = index;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const bool shown = static_cast<int>(i) == index;
        if (engine::GameObject* page = pages[i].Get()) page->SetActive(shown);
        if (i < tabButtons.size())
            if (engine::Button* b = tabButtons[i].Get())
                if (auto* face = b->gameObject().GetComponent<engine::Image>())
                    face->color = shown ? selectedColor : idleColor;
    }
}
