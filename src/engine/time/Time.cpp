/*
 * Answers from the current Runtime's clock; time() narrows to float, which loses fine steps as the
 * seconds grow, while timeAsDouble() skips that cast.
 */
#include "engine/time/Time.h"

#include "engine/runtime/Runtime.h"

namespace engine {

float Time::time() { return static_cast<float>(Runtime::Current().time()); }
double Time::timeAsDouble() { return Runtime::Current().time(); }
float Time::deltaTime() { return static_cast<float>(Runtime::Current().deltaTime()); }
int64_t Time::frameCount() { return Runtime::Current().frameCount(); }

}  // namespace engine
