#include "ui/LoginPanel.h"

#include "engine/runtime/GameObject.h"

void LoginPanel::Start() {
    MainPanel::Start();
    if (engine::Button* b = loginButtonApple.Get()) b->gameObject().SetActive(showAppleButton);
    if (engine::Button* b = loginButtonDebug.Get()) b->gameObject().SetActive(false);
}
