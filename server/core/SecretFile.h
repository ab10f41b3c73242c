// Secrets kept by the service in its data folder (the admin key, the content-signing key): generated
// once from the system's CSPRNG and written to an owner-only file (mode 0600).
#pragma once

#include <string>

namespace riffline::server {

// Reads the secret at `path`, creating it first when absent. Tightens a file readable by others to 0600.
// Throws std::runtime_error with a message a user can act on.
std::string LoadOrCreateSecret(const std::string& path);

}  // namespace riffline::server
