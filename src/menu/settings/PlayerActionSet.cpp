#include "menu/settings/PlayerActionSet.h"

#include <algorithm>

#include "core/SaveData.h"
#include "engine/app/Log.h"
#include "kit/GameLayout.h"

namespace {

const scenes::GameLayout& Layout() {
    return scenes::GameLayout::Shipped();
}

// The pause key and the special-mode keys keep their meaning in a play; pointers never play a lane.
bool IsReserved(const std::string& path) {
    if (path == "<Keyboard>/escape" || path.rfind("<Mouse>", 0) == 0) return true;
    const auto& special = Layout().specialKeys;
    return std::find(special.begin(), special.end(), path) != special.end();
}

// Sets the lane's key, keeping no override that merely repeats the default.
void SetLaneKey(engine::InputAction& action, int lane, const std::string& path) {
    if (path == PlayerActionSet::DefaultLaneKey(lane))
        action.RemoveBindingOverride(0);
    else
        action.ApplyBindingOverride(0, path);
}

}  // namespace

engine::InputActionMap& PlayerActionSet::Build(engine::InputActionAsset& set) {
    engine::InputActionMap& map = set.AddActionMap(MAP_NAME);
    for (int i = 0; i < LANE_COUNT; ++i)
        map.AddAction("Lane" + std::to_string(i), engine::InputInteraction::PRESS_AND_RELEASE,
                      DefaultLaneKey(i));
    engine::InputAction& special = map.AddAction("Special", engine::InputInteraction::BUTTON);
    for (const std::string& key : Layout().specialKeys) special.AddBinding(key);
    LoadSavedOverrides(set);
    return map;
}

engine::InputAction* PlayerActionSet::Lane(const engine::InputActionAsset& set, int lane) {
    return set.FindAction(std::string(MAP_NAME) + "/Lane" + std::to_string(lane));
}

const std::string& PlayerActionSet::DefaultLaneKey(int lane) {
    return Layout().laneKeys.at(static_cast<size_t>(std::clamp(lane, 0, LANE_COUNT - 1)));
}

void PlayerActionSet::LoadSavedOverrides(engine::InputActionAsset& set) {
    const std::string saved = SaveData::IsOpen() ? SaveData::Store().LoadString(REBINDS_KEY, "") : "";
    if (saved.empty()) {
        set.RemoveAllBindingOverrides();
        return;
    }
    set.LoadBindingOverridesFromJson(saved);
}

void PlayerActionSet::SaveOverrides(const engine::InputActionAsset& set) {
    if (!SaveData::IsOpen()) return;
    SaveData::Store().SaveString(REBINDS_KEY, set.SaveBindingOverridesAsJson());
}

PlayerActionSet::RebindResult PlayerActionSet::Rebind(engine::InputActionAsset& set, int lane,
                                                      const std::string& path) {
    engine::InputAction* action = Lane(set, lane);
    if (!action || action->bindings().empty() || path.empty() || IsReserved(path)) {
        engine::Log::Info("Key binding: " + path + " is not a lane key; lane " + std::to_string(lane + 1) +
                          " keeps its key");
        return {RebindOutcome::REFUSED, -1};
    }
    const std::string old = action->bindings().front().effectivePath();
    if (old == path) return {RebindOutcome::UNCHANGED, -1};
    for (int other = 0; other < LANE_COUNT; ++other) {
        engine::InputAction* otherAction = Lane(set, other);
        if (other == lane || !otherAction || otherAction->bindings().empty()) continue;
        if (otherAction->bindings().front().effectivePath() != path) continue;
        SetLaneKey(*otherAction, other, old);
        SetLaneKey(*action, lane, path);
        engine::Log::Info("Key binding: lanes " + std::to_string(lane + 1) + " and " +
                          std::to_string(other + 1) + " swapped their keys");
        return {RebindOutcome::SWAPPED, other};
    }
    SetLaneKey(*action, lane, path);
    return {RebindOutcome::BOUND, -1};
}

void PlayerActionSet::ResetToDefaults(engine::InputActionAsset& set, bool save) {
    set.RemoveAllBindingOverrides();
    if (save) SaveOverrides(set);
}
