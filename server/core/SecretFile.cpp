#include "server/core/SecretFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "server/core/Crypto.h"

namespace riffline::server {

std::string LoadOrCreateSecret(const std::string& path) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        const std::string secret = RandomHex(32);
        const std::string line = secret + "\n";
        const bool ok = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size()) && ::fsync(fd) == 0;
        ::close(fd);
        if (!ok) throw std::runtime_error("cannot write the secret file " + path);
        return secret;
    }
    if (errno != EEXIST) throw std::runtime_error("cannot create the secret file " + path + ": " + std::strerror(errno));
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("cannot read the secret file " + path + ": " + std::strerror(errno));
    struct stat info {};
    if (::fstat(fd, &info) == 0 && (info.st_mode & 077) != 0) ::fchmod(fd, 0600);
    std::string text(256, '\0');
    const ssize_t count = ::read(fd, text.data(), text.size());
    ::close(fd);
    if (count <= 0) throw std::runtime_error("the secret file " + path + " is empty; delete it to make a new one");
    text.resize(static_cast<std::size_t>(count));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    if (text.size() < 32) throw std::runtime_error("the secret file " + path + " is too short; delete it to make a new one");
    return text;
}

}  // namespace riffline::server
