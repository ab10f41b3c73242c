/*
 * Sends requests to one server from a pool of worker threads and hands the results to the main
 * thread. Post and Get wrap their arguments in a Job, Enqueue queues it and starts the workers on
 * first use, and a worker runs it through Perform and passes the response to Deliver. Client and
 * workers share one Shared block, whose mutex guards the queue, the connection pointers and the
 * busy flags. Shutdown clears the alive flag, breaks connections until the workers leave, then
 * joins them.
 */
#include "engine/net/HttpClient.h"

#include <httplib.h>
#include <openssl/x509.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/app/MainThreadQueue.h"

namespace engine {

std::string HttpResponse::Header(std::string_view name) const {
    auto equal = [](std::string_view a, std::string_view b) {
        // The size check comes first because std::equal reads as many characters from b as a has.
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                   return std::tolower(static_cast<unsigned char>(x)) ==
                          std::tolower(static_cast<unsigned char>(y));
               });
    };
    for (const auto& [key, value] : headers) {
        if (equal(key, name)) return value;
    }
    return {};
}

struct HttpClient::Job {
    bool post = true;
    std::string path;
    HttpHeaders headers;
    std::string body;
    std::string contentType;
    Completion done;
};

// State owned jointly by the client and its worker threads. Everything except the atomic flag
// behind alive is accessed under mutex. The raw pointers in connections refer to objects owned by
// the workers, which clear their entry before destroying the connection.
struct HttpClient::Shared {
    std::mutex mutex;
    std::condition_variable wake;    // workers: a job or the stop arrived
    std::condition_variable exited;  // Shutdown: a worker left
    std::deque<Job> jobs;
    std::vector<httplib::Client*> connections;  // per worker, null while it has none
    std::vector<bool> busy;                     // per worker: a request is in flight
    std::vector<std::thread> workers;
    int runningWorkers = 0;
    bool stopping = false;
    // Read on the main thread before a completion runs: false once the client is shut down.
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>>(true);
};

namespace {

std::chrono::microseconds Micros(double seconds) {
    // Values below a millisecond, zero and negatives included, are raised to 1000 microseconds.
    // This also keeps the workers' idle wait from becoming a busy loop. 2 seconds gives 2000000.
    return std::chrono::microseconds(static_cast<int64_t>(std::max(0.001, seconds) * 1e6));
}

// Prepares a client without connecting; httplib opens the socket when the first request is sent.
// Each worker calls this once and keeps the result for its lifetime.
std::unique_ptr<httplib::Client> Connect(const HttpUrl& url, const HttpClient::Options& options) {
    auto client = std::make_unique<httplib::Client>(url.Origin());
    client->set_keep_alive(true);
    client->set_tcp_nodelay(true);
    // Redirects are not followed, so a 3xx status and its headers reach the completion like any
    // other answer.
    client->set_follow_location(false);
    client->set_connection_timeout(Micros(options.connectTimeoutSeconds));
    client->set_read_timeout(Micros(options.readTimeoutSeconds));
    client->set_write_timeout(Micros(options.writeTimeoutSeconds));
    if (url.secure()) {
        client->enable_server_certificate_verification(true);
        if (!options.caCertFile.empty()) {
            client->set_ca_cert_path(options.caCertFile);
        } else if (X509_STORE* store = X509_STORE_new()) {
            // The system's trust roots; the connection's TLS context takes the store over.
            X509_STORE_set_default_paths(store);
            client->set_ca_cert_store(store);
        }
    }
    return client;
}

// Blocks the calling worker until the request ends. A status such as 404 or 500 still counts as an
// answer; only a missing result or an exception becomes HttpError::CONNECTION. For a GET, body and
// contentType are unused.
HttpResponse Perform(httplib::Client& client, const HttpUrl& url, const std::string& path,
                     const HttpHeaders& headerList, const std::string& body, const std::string& contentType,
                     bool post) {
    HttpResponse response;
    httplib::Headers headers;
    for (const auto& [key, value] : headerList) headers.emplace(key, value);
    const std::string fullPath = url.prefix + path;
    try {
        httplib::Result result = post ? client.Post(fullPath.c_str(), headers, body, contentType.c_str())
                                      : client.Get(fullPath.c_str(), headers);
        if (!result) {
            response.error = HttpError::CONNECTION;
            response.errorText = httplib::to_string(result.error());
            return response;
        }
        response.status = result->status;
        response.body = std::move(result->body);
        for (auto& [key, value] : result->headers) response.headers.emplace_back(key, value);
    } catch (const std::exception& e) {
        // The exception may come after part of the response was filled in, so it is reset to keep
        // status 0 and empty headers for a failed request.
        response = HttpResponse{};
        response.error = HttpError::CONNECTION;
        response.errorText = e.what();
    }
    return response;
}

// Posts the completion to the main thread. The closure holds its own reference to the flag, so it
// can outlive the client, and reads it when it runs rather than when it is posted. A completion
// already waiting in the queue is therefore dropped once Shutdown has run.
void Deliver(const std::shared_ptr<std::atomic<bool>>& alive, HttpClient::Completion done,
             HttpResponse response) {
    if (!done) return;
    MainThreadQueue::Post([alive, done = std::move(done), response = std::move(response)] {
        if (alive->load()) done(response);
    });
}

}  // namespace

HttpClient::HttpClient(const std::string& baseUrl) : HttpClient(baseUrl, Options{}) {}

HttpClient::HttpClient(const std::string& baseUrl, Options options)
    : url_(HttpUrl::Parse(baseUrl)), options_(std::move(options)), shared_(std::make_shared<Shared>()) {
    // At least one worker is needed or queued jobs would never run: 0 becomes 1, and 40 becomes
    // 16.
    options_.workerThreads = std::clamp(options_.workerThreads, 1, 16);
}

HttpClient::~HttpClient() {
    Shutdown();
}

void HttpClient::Post(const std::string& path, HttpHeaders headers, std::string body, std::string contentType,
                      Completion done) {
    Enqueue(Job{true, path, std::move(headers), std::move(body), std::move(contentType), std::move(done)});
}

void HttpClient::Get(const std::string& path, HttpHeaders headers, Completion done) {
    Enqueue(Job{false, path, std::move(headers), {}, {}, std::move(done)});
}

void HttpClient::Enqueue(Job job) {
    if (!url_) {
        HttpResponse response;
        response.error = HttpError::INVALID_URL;
        response.errorText = "not an http:// or https:// address";
        // The failure takes the same route as a real response, so the completion does not run
        // inside Post or Get.
        Deliver(shared_->alive, std::move(job.done), std::move(response));
        return;
    }
    {
        std::lock_guard lock(shared_->mutex);
        // stopping stays true after Shutdown, which also keeps the emptied workers list from
        // starting a new pool here.
        if (shared_->stopping) return;
        shared_->jobs.push_back(std::move(job));
        if (shared_->workers.empty()) StartWorkers();
    }
    // Notifying without the lock loses no job, since a worker checks the queue under the lock
    // before it waits.
    shared_->wake.notify_one();
}

void HttpClient::StartWorkers() {
    // Called with the lock held. The workers hold the shared state, never the client itself.
    Shared& s = *shared_;
    s.connections.assign(static_cast<size_t>(options_.workerThreads), nullptr);
    s.busy.assign(static_cast<size_t>(options_.workerThreads), false);
    s.runningWorkers = options_.workerThreads;
    for (int index = 0; index < options_.workerThreads; ++index) {
        // Options and address are copied into the thread, so it needs nothing from the client
        // object. New threads stop at their first lock until Enqueue releases the mutex.
        s.workers.emplace_back([state = shared_, url = *url_, options = options_, index] {
            std::unique_ptr<httplib::Client> connection = Connect(url, options);
            {
                std::lock_guard lock(state->mutex);
                state->connections[static_cast<size_t>(index)] = connection.get();
            }
            for (;;) {
                Job job;
                {
                    std::unique_lock lock(state->mutex);
                    state->busy[static_cast<size_t>(index)] = false;
                    // A connection left idle is closed: a server that is stopping waits for its open
                    // keep-alive connections.
                    const auto idle = Micros(options.idleCloseSeconds);
                    // The loop rechecks the queue after each wake-up, because another worker may
                    // have taken the job. A timeout closes the connection but keeps the worker,
                    // whose next request reconnects.
                    while (!state->stopping && state->jobs.empty()) {
                        if (state->wake.wait_for(lock, idle) == std::cv_status::timeout) connection->stop();
                    }
                    // Leaving with break releases the lock of this block, so the exit code below
                    // can take it again.
                    if (state->stopping) break;
                    job = std::move(state->jobs.front());
                    state->jobs.pop_front();
                    // Set under the same lock that takes the job, so CloseIdleConnections cannot
                    // break a connection whose worker has just picked up a request.
                    state->busy[static_cast<size_t>(index)] = true;
                }
                HttpResponse response =
                    Perform(*connection, url, job.path, job.headers, job.body, job.contentType, job.post);
                Deliver(state->alive, std::move(job.done), std::move(response));
            }
            std::lock_guard lock(state->mutex);
            // The entry is cleared under the lock before connection goes out of scope, so no other
            // thread can call stop on a destroyed client.
            state->connections[static_cast<size_t>(index)] = nullptr;
            --state->runningWorkers;
            state->exited.notify_all();
        });
    }
}

void HttpClient::CloseIdleConnections() {
    if (!shared_) return;
    std::lock_guard lock(shared_->mutex);
    for (size_t i = 0; i < shared_->connections.size(); ++i) {
        if (shared_->connections[i] && !shared_->busy[i]) shared_->connections[i]->stop();
    }
}

void HttpClient::Shutdown() {
    if (!shared_) return;
    Shared& s = *shared_;
    // Cleared first, so completions already posted, and those of the requests broken below, find
    // it false and do nothing.
    s.alive->store(false);
    std::vector<std::thread> workers;
    {
        std::unique_lock lock(s.mutex);
        s.stopping = true;
        s.jobs.clear();
        s.wake.notify_all();
        // Breaking a connection makes its worker's request fail at once; a worker may be between
        // requests and open a new connection, so keep breaking them until every worker has left.
        while (s.runningWorkers > 0) {
            for (httplib::Client* connection : s.connections) {
                if (connection) connection->stop();
            }
            // The wait releases the mutex, which the workers need in order to leave. It ends on a
            // worker's exit or after 20 ms, and the loop then breaks the remaining connections
            // again.
            s.exited.wait_for(lock, std::chrono::milliseconds(20));
        }
        workers.swap(s.workers);
    }
    // Every worker has already counted itself out, so the joins are short. A second Shutdown finds
    // no workers and returns.
    for (std::thread& worker : workers) worker.join();
}

}  // namespace engine
