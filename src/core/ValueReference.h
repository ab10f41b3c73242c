// A field that reads either an authored constant or a shared value asset. Writing always goes to the
// asset, whatever the mode: a reference in constant mode keeps reading its constant after a write.
#pragma once

#include <array>
#include <memory>
#include <string_view>
#include <utility>

#include "core/ValueAsset.h"
#include "engine/app/Log.h"

namespace Quillon::SO {

template <class TValue, class TAsset>
class ValueReference {
public:
    ValueReference() = default;
    explicit ValueReference(TValue constant) : _value(constant) {}
    explicit ValueReference(std::shared_ptr<TAsset> asset) : useValue(false), assetReference(std::move(asset)) {}
    virtual ~ValueReference() = default;

    bool useValue = true;
    TValue _value{};
    std::shared_ptr<TAsset> assetReference;

    // The two authoring choices for useValue, in this order.
    static constexpr std::array<std::pair<std::string_view, bool>, 2> valueList{
        {{"Value", true}, {"Reference", false}}};

    TValue value() const { return (useValue || !assetReference) ? _value : assetReference->value; }
    void SetValue(TValue v) {
        if (!assetReference) {
            // Every written reference is authored with an asset; losing a write must not crash a play.
            engine::Log::Error("A shared value reference without an asset was written; the value is lost");
            return;
        }
        assetReference->value = v;
    }
    operator TValue() const { return value(); }
    ValueReference& operator=(TValue v) {
        SetValue(v);
        return *this;
    }
};

class FloatReference : public ValueReference<float, FloatAsset> {
public:
    using ValueReference<float, FloatAsset>::ValueReference;
    using ValueReference<float, FloatAsset>::operator=;
};

class IntReference : public ValueReference<int, IntAsset> {
public:
    using ValueReference<int, IntAsset>::ValueReference;
    using ValueReference<int, IntAsset>::operator=;
};

}  // namespace Quillon::SO
