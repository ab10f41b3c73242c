/*
 * Collects three signals, in whatever order they come, and runs the same check after each. The
 * flags are never reset, so one object serves one transition.
 */
#include "ui/TransitionProgress.h"

#include "engine/runtime/GameObject.h"

void TransitionProgress::Start() {
    if (engine::GameObject* obj = transitionObj.Get()) obj->SetActive(true);
}

void TransitionProgress::HandleGetPlayerInfoEvent() {
    didGetPlayerInfo = true;
    Check();
}

void TransitionProgress::HandleAssetLoadedEvent() {
    didLoadAsset = true;
    Check();
}

void TransitionProgress::HandleGateOpenedEvent() {
    didOpenGate = true;
    Check();
}

void TransitionProgress::Check() {
    if (IsAllLoaded()) StartTransition();
}

// More than a query: with both loads done and the gate still shut, it raises the finished event
// and answers false.
bool TransitionProgress::IsAllLoaded() {
    if (!didGetPlayerInfo || !didLoadAsset) return false;
    if (didOpenGate) return true;
    if (menuFinishedLoadingEvent) menuFinishedLoadingEvent->Raise();
    return false;
}

void TransitionProgress::StartTransition() {
    if (engine::GameObject* obj = transitionObj.Get()) obj->SetActive(false);
}
