#include "server/http/HttpServer.h"

#include <algorithm>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <unordered_map>
#include <vector>

#include "server/http/ClientAddress.h"
#include "server/http/ConnectionCounter.h"
#include "server/http/FileSliceBody.h"
#include "server/http/WorkerPool.h"

namespace riffline::server::http {

namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
namespace net = boost::asio;
namespace ssl = boost::asio::ssl;
using tcp = net::ip::tcp;  // NOLINT(readability-identifier-naming): Asio's own spelling
using SteadyClock = std::chrono::steady_clock;

namespace {

constexpr int lingerMs = 2000;  // reading (and dropping) what a refused client still sends
constexpr std::size_t readChunk = 64 * 1024;

// What the server keeps of every open connection: a way to close it when it is between requests.
class ConnectionBase {
public:
    virtual ~ConnectionBase() = default;
    virtual void CloseIfIdle() = 0;
};

bool IsQuietEnd(const beast::error_code& error) {
    return error == bhttp::error::end_of_stream || error == net::error::eof ||
           error == net::error::operation_aborted || error == beast::error::timeout ||
           error == net::error::connection_reset || error == ssl::error::stream_truncated;
}

std::string UrlHost(const net::ip::address& address) {
    std::string text = ClientAddress::Normalize(address.to_string());
    if (text.find(':') != std::string::npos) text = "[" + text + "]";
    return text;
}

}  // namespace

class HttpServer::Impl {
public:
    Impl(HttpServerOptions options, HttpHandler& handler)
        : options(std::move(options)),
          handler(handler),
          counter(this->options.maxConnectionsPerAddress),
          addresses(this->options.trustedProxies),
          ioContexts(MakeContexts(this->options.ioThreads)),
          io(*ioContexts.front()),
          acceptor(net::make_strand(io)),
          acceptRetry(acceptor.get_executor()),
          pool(this->options.workerThreads, this->options.queueLimit) {
        if (this->options.tls) tlsContext.emplace(this->options.tlsSettings.MakeContext());
    }

    int Bind();
    bool Run();
    void Stop();
    bool IsRunning() const { return running && !stopping; }

    void Register(ConnectionBase* connection, std::weak_ptr<ConnectionBase> self) {
        std::lock_guard lock(connectionsMutex);
        connections.emplace(connection, std::move(self));
    }
    void Unregister(ConnectionBase* connection) {
        std::lock_guard lock(connectionsMutex);
        connections.erase(connection);
    }

    HttpServerOptions options;
    HttpHandler& handler;
    // Connections use these as they end, so they outlive the I/O context (and whatever it still holds).
    ConnectionCounter counter;
    ClientAddress addresses;
    std::mutex connectionsMutex;
    std::unordered_map<ConnectionBase*, std::weak_ptr<ConnectionBase>> connections;
    // One I/O context per I/O thread, each with its own poller: a connection lives on one of them for its
    // whole life, so its handlers never hop between threads or queue behind a lock shared by all.
    std::vector<std::unique_ptr<net::io_context>> ioContexts;
    net::io_context& io;          // the first: the acceptor's, run by the thread that calls Run
    std::size_t nextContext = 0;  // where the next connection goes (the acceptor's strand only)
    // Keeps every context running while no connection is open on it, until Stop.
    std::vector<net::executor_work_guard<net::io_context::executor_type>> keepRunning;
    tcp::acceptor acceptor;
    net::steady_timer acceptRetry;
    std::optional<ssl::context> tlsContext;
    WorkerPool pool;
    std::atomic<bool> stopping{false};
    std::atomic<bool> running{false};
    bool bound = false;
    std::string listenHost;  // empty: a wildcard address, each connection names its own
    int port = 0;

private:
    static std::vector<std::unique_ptr<net::io_context>> MakeContexts(int count) {
        std::vector<std::unique_ptr<net::io_context>> contexts;
        // Each is run by one thread only.
        for (int i = 0; i < std::max(1, count); ++i) contexts.push_back(std::make_unique<net::io_context>(1));
        return contexts;
    }
    net::io_context& NextContext() { return *ioContexts[nextContext++ % ioContexts.size()]; }
    void Accept();
    void OnAccept(const beast::error_code& error, tcp::socket socket);
};

namespace {

template <class Stream>
class Connection : public ConnectionBase, public std::enable_shared_from_this<Connection<Stream>> {
public:
    static constexpr bool secure = !std::is_same_v<Stream, beast::tcp_stream>;

    Connection(HttpServer::Impl& server, Stream stream, std::string peer, std::string limitKey, bool counted,
               std::string localBaseUrl)
        : server(server),
          stream(std::move(stream)),
          buffer(server.options.maxHeaderBytes + readChunk),
          peer(std::move(peer)),
          limitKey(std::move(limitKey)),
          counted(counted),
          localBaseUrl(std::move(localBaseUrl)) {}

    ~Connection() override {
        server.Unregister(this);
        if (counted) server.counter.Release(limitKey);
    }

    void Start() {
        server.Register(this, this->weak_from_this());
        if constexpr (secure) {
            Lowest().expires_after(std::chrono::milliseconds(server.options.handshakeTimeoutMs));
            stream.async_handshake(ssl::stream_base::server,
                                   [self = this->shared_from_this()](const beast::error_code& error) {
                                       if (error) return self->Drop();
                                       self->handshakeDone = true;
                                       self->WaitForRequest();
                                   });
        } else {
            WaitForRequest();
        }
    }

    void CloseIfIdle() override {
        net::post(stream.get_executor(), [self = this->shared_from_this()] {
            if (self->state == State::WAITING) self->Lowest().cancel();
        });
    }

private:
    enum class State { WAITING, BUSY, CLOSED };

    beast::tcp_stream& Lowest() { return beast::get_lowest_layer(stream); }
    auto Self() { return this->shared_from_this(); }

    // Between requests: wait (up to the idle deadline) for the first byte of the next one.
    void WaitForRequest() {
        if (server.stopping) return Close();
        state = State::WAITING;
        if (buffer.size() > 0) return ReadHeader();
        buffer.shrink_to_fit();
        Lowest().expires_after(std::chrono::milliseconds(server.options.idleTimeoutMs));
        stream.async_read_some(buffer.prepare(4096),
                               [self = Self()](const beast::error_code& error, std::size_t bytes) {
                                   if (error) return self->Drop();
                                   self->buffer.commit(bytes);
                                   self->ReadHeader();
                               });
    }

    void ReadHeader() {
        started = SteadyClock::now();
        parser.emplace();
        parser->header_limit(static_cast<std::uint32_t>(server.options.maxHeaderBytes));
        parser->body_limit(server.options.maxBodyBytes);
        Lowest().expires_after(std::chrono::milliseconds(server.options.headerTimeoutMs));
        bhttp::async_read_header(
            stream, buffer, *parser,
            [self = Self()](const beast::error_code& error, std::size_t) { self->OnHeader(error); });
    }

    void OnHeader(const beast::error_code& error) {
        state = State::BUSY;
        request = HeadFromParser();
        if (error) {
            if (error == bhttp::error::header_limit) return Refuse(431, "The request header is too large");
            if (error == bhttp::error::body_limit) return Refuse(413, "The request body is too large");
            if (IsQuietEnd(error)) return Drop();
            return Refuse(400, "The request could not be read");
        }
        const std::string encoding = request.Header("Content-Encoding");
        if (!encoding.empty() && encoding != "identity") {
            return Refuse(415, "Compressed request bodies are not accepted");
        }
        std::optional<HttpResponse> refusal;
        try {
            refusal = server.handler.Admit(request);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "riffline-server: internal error admitting a request: %s\n", e.what());
            refusal = server.handler.Refusal(request, 500, "An internal server error occurred");
        }
        if (refusal) {
            bodyUnread = !parser->is_done();
            return Write(std::move(*refusal), parser->get().keep_alive() && !bodyUnread);
        }
        if (parser->is_done()) return Dispatch();
        if (beast::iequals(parser->get()[bhttp::field::expect], "100-continue")) return SendContinue();
        ReadBody();
    }

    void SendContinue() {
        auto interim = std::make_shared<bhttp::response<bhttp::empty_body>>(bhttp::status::continue_,
                                                                            parser->get().version());
        Lowest().expires_after(std::chrono::milliseconds(server.options.writeTimeoutMs));
        bhttp::async_write(stream, *interim,
                           [self = Self(), interim](const beast::error_code& error, std::size_t) {
                               if (error) return self->Drop();
                               self->ReadBody();
                           });
    }

    void ReadBody() {
        Lowest().expires_after(std::chrono::milliseconds(server.options.bodyTimeoutMs));
        bhttp::async_read(stream, buffer, *parser,
                          [self = Self()](const beast::error_code& error, std::size_t) {
                              if (!error) return self->Dispatch();
                              self->bodyUnread = true;
                              if (error == bhttp::error::body_limit)
                                  return self->Refuse(413, "The request body is too large");
                              if (IsQuietEnd(error)) return self->Drop();
                              self->Refuse(400, "The request body could not be read");
                          });
    }

    // The whole request is read: a worker runs the handler, the answer comes back to this connection.
    void Dispatch() {
        request.body = std::move(parser->get().body());
        const bool keepAlive = parser->get().keep_alive();
        // Keeps the I/O threads running until the answer is out, however long it waits.
        auto work =
            std::make_shared<net::executor_work_guard<typename Stream::executor_type>>(stream.get_executor());
        if (!server.handler.RunsOnWorkers(request)) return Deliver(RunHandler(), keepAlive, work);
        const bool queued = server.pool.TrySubmit(
            [self = Self(), work, keepAlive] { self->Deliver(self->RunHandler(), keepAlive, work); });
        if (!queued) {
            HttpResponse busy =
                server.handler.Refusal(request, 503, "The service is busy; try again shortly");
            busy.SetHeader("Retry-After", "1");
            Write(std::move(busy), keepAlive);
        }
    }

    // Sends the answer on the connection's strand once what it waits for (if anything) has finished;
    // the thread that made it is free at once, whatever the wait.
    template <class WorkGuard>
    void Deliver(HttpResponse answer, bool keepAlive, std::shared_ptr<WorkGuard> work) {
        auto response = std::make_shared<HttpResponse>(std::move(answer));
        auto sendWhen = std::move(response->sendWhen);
        response->sendWhen = nullptr;
        auto send = [self = Self(), work, keepAlive, response](bool ready) {
            net::post(self->stream.get_executor(), [self, work, keepAlive, response, ready] {
                if (!ready) {
                    *response =
                        self->server.handler.Refusal(self->request, 500, "An internal server error occurred");
                }
                self->Write(std::move(*response), keepAlive);
            });
        };
        if (!sendWhen) return send(true);
        try {
            sendWhen(send);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "riffline-server: internal error holding an answer: %s\n", e.what());
            send(false);
        }
    }

    HttpResponse RunHandler() {
        try {
            return server.handler.Handle(request);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "riffline-server: internal error: %s\n", e.what());
            return server.handler.Refusal(request, 500, "An internal server error occurred");
        }
    }

    // The layer's own refusals; the body (if any) has not been read, so the connection ends after it.
    void Refuse(int status, const std::string& message) {
        bodyUnread = true;
        Write(server.handler.Refusal(request, status, message), false);
    }

    void Write(HttpResponse response, bool keepAlive) {
        state = State::BUSY;
        if (server.stopping) keepAlive = false;
        const double ms = std::chrono::duration<double, std::milli>(SteadyClock::now() - started).count();
        server.handler.Log(request, response, ms);
        const unsigned version = parser ? parser->get().version() : 11;
        if (response.file && !response.headOnly) {
            auto message = std::make_shared<bhttp::response<FileSliceBody>>(
                static_cast<bhttp::status>(response.status), version);
            beast::error_code error;
            message->body().file.open(response.file->path.c_str(), beast::file_mode::scan, error);
            if (!error) {
                message->body().offset = response.file->offset;
                message->body().length = response.file->length;
                Fill(*message, response, keepAlive);
                message->prepare_payload();
                return Send(std::move(message), keepAlive);
            }
            response = server.handler.Refusal(request, 500, "The file could not be read");
        }
        auto message = std::make_shared<bhttp::response<bhttp::string_body>>(
            static_cast<bhttp::status>(response.status), version);
        Fill(*message, response, keepAlive);
        if (response.headOnly) {
            message->content_length(response.BodyLength());
        } else {
            message->body() = std::move(response.body);
            message->prepare_payload();
        }
        Send(std::move(message), keepAlive);
    }

    template <class Body>
    static void Fill(bhttp::response<Body>& message, const HttpResponse& response, bool keepAlive) {
        for (const auto& [name, value] : response.headers) message.insert(name, value);
        if (!response.contentType.empty()) message.set(bhttp::field::content_type, response.contentType);
        message.keep_alive(keepAlive);
    }

    template <class Message>
    void Send(std::shared_ptr<Message> message, bool keepAlive) {
        Lowest().expires_after(std::chrono::milliseconds(server.options.writeTimeoutMs));
        bhttp::async_write(stream, *message,
                           [self = Self(), message, keepAlive](const beast::error_code& error, std::size_t) {
                               if (error) return self->Drop();
                               if (!keepAlive) return self->bodyUnread ? self->Linger() : self->Close();
                               self->parser.reset();
                               self->WaitForRequest();
                           });
    }

    // After refusing a request whose body is still coming, stop sending and read what arrives for a
    // moment before closing: closing a socket with unread data makes the client see a reset instead of
    // the answer.
    void Linger() {
        if constexpr (secure) {
            return Close();
        } else {
            beast::error_code ignored;
            Lowest().socket().shutdown(tcp::socket::shutdown_send, ignored);
            Lowest().expires_after(std::chrono::milliseconds(lingerMs));
            buffer.clear();
            Discard();
        }
    }

    void Discard() {
        Lowest().async_read_some(buffer.prepare(readChunk),
                                 [self = Self()](const beast::error_code& error, std::size_t) {
                                     if (error) return self->Drop();
                                     self->Discard();
                                 });
    }

    // A clean end: TLS close_notify when TLS is up, then the socket closes.
    void Close() {
        if (state == State::CLOSED) return;
        state = State::CLOSED;
        if constexpr (secure) {
            if (handshakeDone) {
                Lowest().expires_after(std::chrono::milliseconds(1000));
                stream.async_shutdown([self = Self()](const beast::error_code&) { self->Lowest().close(); });
                return;
            }
        }
        beast::error_code ignored;
        Lowest().socket().shutdown(tcp::socket::shutdown_both, ignored);
        Lowest().close();
    }

    // The connection is gone or failed: no goodbye.
    void Drop() {
        state = State::CLOSED;
        Lowest().close();
    }

    HttpRequest HeadFromParser() {
        HttpRequest head;
        head.peerAddress = peer;
        head.clientAddress = peer;
        head.localBaseUrl = localBaseUrl;
        head.tls = secure;
        if (!parser) return head;
        const auto& message = parser->get();
        head.method = std::string(message.method_string());
        const std::string target(message.target());
        const std::size_t question = target.find('?');
        head.path = PercentDecode(target.substr(0, question), false);
        if (question != std::string::npos) head.query = ParseQuery(target.substr(question + 1));
        std::string forwardedFor;
        for (const auto& field : message) {
            head.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
            // A proxy appends its own X-Forwarded-For line: the last one is the proxy's.
            if (beast::iequals(field.name_string(), "X-Forwarded-For"))
                forwardedFor = std::string(field.value());
        }
        head.clientAddress = server.addresses.Resolve(peer, forwardedFor);
        return head;
    }

    HttpServer::Impl& server;
    Stream stream;
    beast::flat_buffer buffer;
    std::optional<bhttp::request_parser<bhttp::string_body>> parser;
    HttpRequest request;
    const std::string peer;
    const std::string limitKey;
    const bool counted;
    const std::string localBaseUrl;
    State state = State::WAITING;
    bool handshakeDone = false;
    bool bodyUnread = false;
    SteadyClock::time_point started = SteadyClock::now();
};

}  // namespace

int HttpServer::Impl::Bind() {
    beast::error_code error;
    tcp::resolver resolver(io);
    auto endpoints =
        resolver.resolve(options.host, std::to_string(options.port), tcp::resolver::passive, error);
    if (error || endpoints.empty())
        throw std::runtime_error("cannot listen on " + options.host + ": " + error.message());
    const tcp::endpoint endpoint = endpoints.begin()->endpoint();
    acceptor.open(endpoint.protocol(), error);
    if (!error) acceptor.set_option(net::socket_base::reuse_address(true), error);
    if (!error) acceptor.bind(endpoint, error);
    if (!error) acceptor.listen(net::socket_base::max_listen_connections, error);
    if (error) {
        throw std::runtime_error("cannot listen on " + options.host + ":" + std::to_string(options.port) +
                                 " (" + error.message() + ")");
    }
    const tcp::endpoint local = acceptor.local_endpoint();
    port = local.port();
    if (!local.address().is_unspecified()) listenHost = UrlHost(local.address());
    bound = true;
    return port;
}

bool HttpServer::Impl::Run() {
    if (!bound || stopping) return false;
    net::post(acceptor.get_executor(), [this] { Accept(); });
    for (auto& context : ioContexts) keepRunning.push_back(net::make_work_guard(*context));
    running = true;
    std::vector<std::thread> threads;
    for (std::size_t i = 1; i < ioContexts.size(); ++i)
        threads.emplace_back([this, i] { ioContexts[i]->run(); });
    io.run();
    for (auto& thread : threads) thread.join();
    pool.Stop();
    running = false;
    return true;
}

void HttpServer::Impl::Stop() {
    if (stopping.exchange(true)) return;
    net::post(acceptor.get_executor(), [this] {
        beast::error_code ignored;
        acceptor.close(ignored);
        acceptRetry.cancel();
        // Runs inside Run (the first context's thread), so the guards exist: each context now ends
        // once its connections have.
        keepRunning.clear();
    });
    std::vector<std::shared_ptr<ConnectionBase>> open;
    {
        std::lock_guard lock(connectionsMutex);
        for (auto& [raw, weak] : connections) {
            if (auto connection = weak.lock()) open.push_back(std::move(connection));
        }
    }
    for (auto& connection : open) connection->CloseIfIdle();
}

void HttpServer::Impl::Accept() {
    if (stopping) return;
    acceptor.async_accept(NextContext(), [this](const beast::error_code& error, tcp::socket socket) {
        OnAccept(error, std::move(socket));
    });
}

void HttpServer::Impl::OnAccept(const beast::error_code& error, tcp::socket socket) {
    if (stopping || !acceptor.is_open()) return;
    if (error) {
        // Out of descriptors or a transient failure: try again shortly instead of spinning.
        acceptRetry.expires_after(std::chrono::milliseconds(50));
        acceptRetry.async_wait([this](const beast::error_code& waited) {
            if (!waited) Accept();
        });
        return;
    }
    beast::error_code ignored;
    const tcp::endpoint remote = socket.remote_endpoint(ignored);
    const std::string peer = ClientAddress::Normalize(remote.address().to_string());
    const std::string key = ClientAddress::LimitKey(peer);
    const bool proxy = addresses.IsTrustedProxy(peer);
    if (!proxy && !counter.TryAcquire(key)) {
        socket.close(ignored);
        return Accept();
    }
    socket.set_option(tcp::no_delay(true), ignored);
    const std::string host =
        listenHost.empty() ? UrlHost(socket.local_endpoint(ignored).address()) : listenHost;
    const std::string base =
        std::string(options.tls ? "https://" : "http://") + host + ":" + std::to_string(port);
    if (tlsContext) {
        using TlsStream = beast::ssl_stream<beast::tcp_stream>;
        std::make_shared<Connection<TlsStream>>(
            *this, TlsStream(beast::tcp_stream(std::move(socket)), *tlsContext), peer, key, !proxy, base)
            ->Start();
    } else {
        std::make_shared<Connection<beast::tcp_stream>>(*this, beast::tcp_stream(std::move(socket)), peer,
                                                        key, !proxy, base)
            ->Start();
    }
    Accept();
}

HttpServer::HttpServer(HttpServerOptions options, HttpHandler& handler)
    : impl(std::make_unique<Impl>(std::move(options), handler)) {}
HttpServer::~HttpServer() {
    Stop();
}
int HttpServer::Bind() {
    return impl->Bind();
}
bool HttpServer::Run() {
    return impl->Run();
}
void HttpServer::Stop() {
    impl->Stop();
}
bool HttpServer::IsRunning() const {
    return impl->IsRunning();
}

}  // namespace riffline::server::http
