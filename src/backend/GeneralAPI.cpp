#include "backend/GeneralAPI.h"

#include "engine/app/Application.h"

std::string GeneralAPI::GetVersionString() {
    return "v" + engine::Application::version();
}
