// A Beast body that sends part of a file in 64 KB pieces, so a download never sits in memory whole.
#pragma once

#include <algorithm>
#include <array>
#include <boost/beast/core/file.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/optional.hpp>
#include <cstdint>
#include <utility>

namespace riffline::server::http {

struct FileSliceBody {
    // The member names below are the ones Beast's Body concept requires.
    struct value_type {  // NOLINT(readability-identifier-naming)
        boost::beast::file file;
        std::uint64_t offset = 0;
        std::uint64_t length = 0;
    };

    static std::uint64_t size(const value_type& body) { return body.length; }

    class writer {  // NOLINT(readability-identifier-naming)
    public:
        using const_buffers_type = boost::asio::const_buffer;  // NOLINT(readability-identifier-naming)

        template <bool isRequest, class Fields>
        writer(boost::beast::http::header<isRequest, Fields>&, value_type& body) : body(body) {}

        void init(boost::beast::error_code& error) {
            remaining = body.length;
            body.file.seek(body.offset, error);
        }

        boost::optional<std::pair<const_buffers_type, bool>> get(boost::beast::error_code& error) {
            if (remaining == 0) {
                error = {};
                return boost::none;
            }
            const std::size_t wanted =
                static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), remaining));
            const std::size_t got = body.file.read(buffer.data(), wanted, error);
            if (error) return boost::none;
            if (got == 0) {
                error = boost::beast::http::error::short_read;  // the file shrank under us
                return boost::none;
            }
            remaining -= got;
            return std::make_pair(const_buffers_type(buffer.data(), got), remaining > 0);
        }

    private:
        value_type& body;
        std::uint64_t remaining = 0;
        std::array<char, 64 * 1024> buffer{};
    };
};

}  // namespace riffline::server::http
