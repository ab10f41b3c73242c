#include "engine/ads/RewardedVideoService.h"

namespace engine {

namespace {
std::shared_ptr<RewardedVideoService>& CurrentService() {
    static std::shared_ptr<RewardedVideoService> service;
    return service;
}
}  // namespace

RewardedVideoService* RewardedVideoService::Current() {
    return CurrentService().get();
}

void RewardedVideoService::SetCurrent(std::shared_ptr<RewardedVideoService> service) {
    CurrentService() = std::move(service);
}

}  // namespace engine
