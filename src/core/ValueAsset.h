// A shared value: an authored asset that one component writes and others read every frame
// (score, streak, health…). It takes its initial value each time it is loaded.
#pragma once

#include <string>

namespace Quillon::SO {

template <class T>
class ValueAsset {
public:
    ValueAsset() = default;
    explicit ValueAsset(T initial) : initialValue(initial), value(initial) {}
    virtual ~ValueAsset() = default;

    std::string devDescription;  // an authoring note, never read at run time
    T initialValue{};
    T value{};

    // Called once the asset has been loaded: run-time changes last while it stays loaded.
    void OnAfterDeserialize() { value = initialValue; }
    void OnBeforeSerialize() {}
};

class FloatAsset : public ValueAsset<float> {
public:
    using ValueAsset<float>::ValueAsset;
};

class IntAsset : public ValueAsset<int> {
public:
    using ValueAsset<int>::ValueAsset;
};

}  // namespace Quillon::SO
