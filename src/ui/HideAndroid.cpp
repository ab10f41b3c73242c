#include "ui/HideAndroid.h"

#include "engine/app/Application.h"
#include "engine/runtime/GameObject.h"

void HideAndroid::Start() {
    if (engine::Application::platformName() == "Android") gameObject().SetActive(false);
}
