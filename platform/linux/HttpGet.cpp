#include "platform/HttpGet.h"

#include <curl/curl.h>
#include <strings.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <utility>

namespace platform {
namespace {

// libcurl, loaded when the first transfer is made: with it come the TLS
// libraries, several megabytes that a program which never downloads need
// not carry.  The package depends on libcurl4 by name for this reason.
struct CurlLibrary {
  decltype(&curl_global_init) global_init = nullptr;
  decltype(&curl_easy_init) easy_init = nullptr;
  decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
  decltype(&curl_easy_setopt) easy_setopt = nullptr;
  decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
  decltype(&curl_easy_strerror) easy_strerror = nullptr;
  decltype(&curl_multi_init) multi_init = nullptr;
  decltype(&curl_multi_cleanup) multi_cleanup = nullptr;
  decltype(&curl_multi_add_handle) multi_add_handle = nullptr;
  decltype(&curl_multi_remove_handle) multi_remove_handle = nullptr;
  decltype(&curl_multi_perform) multi_perform = nullptr;
  decltype(&curl_multi_info_read) multi_info_read = nullptr;
  decltype(&curl_multi_poll) multi_poll = nullptr;
  decltype(&curl_multi_strerror) multi_strerror = nullptr;
  decltype(&curl_slist_append) slist_append = nullptr;
  decltype(&curl_slist_free_all) slist_free_all = nullptr;
};

template <typename Function>
bool Bind(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  return function != nullptr;
}

// The library with its global set-up done (once per process, before any
// handle); null when it cannot be loaded or set up, and then no transfer
// can be made at all.  The library stays loaded until the process ends.
const CurlLibrary* Curl() {
  static std::once_flag once;
  static CurlLibrary curl;
  static bool ok = false;
  std::call_once(once, [] {
    void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!library) return;
    ok = Bind(library, "curl_global_init", curl.global_init) && Bind(library, "curl_easy_init", curl.easy_init) &&
         Bind(library, "curl_easy_cleanup", curl.easy_cleanup) && Bind(library, "curl_easy_setopt", curl.easy_setopt) &&
         Bind(library, "curl_easy_getinfo", curl.easy_getinfo) &&
         Bind(library, "curl_easy_strerror", curl.easy_strerror) && Bind(library, "curl_multi_init", curl.multi_init) &&
         Bind(library, "curl_multi_cleanup", curl.multi_cleanup) &&
         Bind(library, "curl_multi_add_handle", curl.multi_add_handle) &&
         Bind(library, "curl_multi_remove_handle", curl.multi_remove_handle) &&
         Bind(library, "curl_multi_perform", curl.multi_perform) &&
         Bind(library, "curl_multi_info_read", curl.multi_info_read) &&
         Bind(library, "curl_multi_poll", curl.multi_poll) &&
         Bind(library, "curl_multi_strerror", curl.multi_strerror) &&
         Bind(library, "curl_slist_append", curl.slist_append) &&
         Bind(library, "curl_slist_free_all", curl.slist_free_all) &&
         curl.global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  });
  return ok ? &curl : nullptr;
}

struct EasyDeleter {
  void operator()(CURL* easy) const { Curl()->easy_cleanup(easy); }
};
struct MultiDeleter {
  void operator()(CURLM* multi) const { Curl()->multi_cleanup(multi); }
};
struct ListDeleter {
  void operator()(curl_slist* list) const { Curl()->slist_free_all(list); }
};

// The longest wait for socket activity before libcurl's own timers (connect
// and low-speed timeouts) get another look.
constexpr int kPollMs = 200;

}  // namespace

struct HttpGet::Impl {
  HttpGetOptions options;
  std::unique_ptr<CURLM, MultiDeleter> multi;
  std::unique_ptr<CURL, EasyDeleter> easy;
  std::unique_ptr<curl_slist, ListDeleter> headers;
  bool attached = false;

  // Body bytes libcurl has handed over that Read has not taken yet.
  std::string pending;
  size_t pendingPos = 0;

  bool done = false;
  CURLcode result = CURLE_OK;
  bool opened = false;
  long status = 0;
  int64_t length = -1;
  std::string error;
  HttpFailure failure = HttpFailure::None;
  char errorBuffer[CURL_ERROR_SIZE] = {};

  ~Impl() {
    if (attached) Curl()->multi_remove_handle(multi.get(), easy.get());
  }

  static size_t OnBody(char* data, size_t size, size_t count, void* self) {
    auto* impl = static_cast<Impl*>(self);
    impl->pending.append(data, size * count);
    return size * count;
  }

  // What the user can be told about a failed transfer.  A scheme that is
  // refused after a redirect is the redirect's fault, not the address's.
  HttpFailure FailureOf(CURLcode code) const {
    switch (code) {
      case CURLE_TOO_MANY_REDIRECTS: return HttpFailure::TooManyRedirects;
      case CURLE_FILESIZE_EXCEEDED: return HttpFailure::TooLarge;
      case CURLE_UNSUPPORTED_PROTOCOL: {
        long redirects = 0;
        Curl()->easy_getinfo(easy.get(), CURLINFO_REDIRECT_COUNT, &redirects);
        return redirects > 0 ? HttpFailure::RedirectRefused : HttpFailure::Connection;
      }
      default: return HttpFailure::Connection;
    }
  }

  size_t Available() const { return pending.size() - pendingPos; }

  bool Cancelled() const { return options.keepRunning && !options.keepRunning->load(); }

  // Lets libcurl move the transfer on once; waits a little for the sockets
  // when nothing happened.
  void Step() {
    int running = 0;
    CURLMcode code = Curl()->multi_perform(multi.get(), &running);
    if (code != CURLM_OK) {
      done = true;
      result = CURLE_FAILED_INIT;
      error = Curl()->multi_strerror(code);
      failure = HttpFailure::Connection;
      return;
    }
    int queued = 0;
    while (CURLMsg* message = Curl()->multi_info_read(multi.get(), &queued)) {
      if (message->msg == CURLMSG_DONE) {
        done = true;
        result = message->data.result;
        if (result != CURLE_OK) {
          error = errorBuffer[0] != '\0' ? errorBuffer : Curl()->easy_strerror(result);
          failure = FailureOf(result);
        }
      }
    }
    if (!done && Available() == 0) Curl()->multi_poll(multi.get(), nullptr, 0, kPollMs, nullptr);
  }
};

HttpGet::HttpGet(HttpGetOptions options) : m_impl(std::make_unique<Impl>()) {
  m_impl->options = std::move(options);
  if (!Curl()) return;
  m_impl->multi.reset(Curl()->multi_init());
  m_impl->easy.reset(Curl()->easy_init());
  if (!m_impl->multi || !m_impl->easy) {
    m_impl->multi.reset();
    m_impl->easy.reset();
  }
}

HttpGet::~HttpGet() = default;

bool HttpGet::HasSession() const { return m_impl->easy != nullptr; }

bool HttpGet::Open(const std::string& url) {
  Impl& impl = *m_impl;
  if (!impl.easy || impl.attached) {
    impl.failure = HttpFailure::Connection;
    return false;
  }
  CURL* easy = impl.easy.get();
  const HttpGetOptions& options = impl.options;

  for (const std::string& line : options.headers) {
    // Appending keeps the list's head, except for the first line.
    curl_slist* head = Curl()->slist_append(impl.headers.get(), line.c_str());
    if (!head) {
      impl.failure = HttpFailure::Connection;
      return false;
    }
    if (!impl.headers) impl.headers.reset(head);
  }

  Curl()->easy_setopt(easy, CURLOPT_URL, url.c_str());
  Curl()->easy_setopt(easy, CURLOPT_ERRORBUFFER, impl.errorBuffer);
  // The worker thread must never see a signal from a DNS timeout.
  Curl()->easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  Curl()->easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  // A redirect may never take an https download to plain http, where
  // anyone on the way could change what arrives.
  const bool secure = ::strncasecmp(url.c_str(), "https://", 8) == 0;
  Curl()->easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
  Curl()->easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  Curl()->easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(options.maxRedirects));
  Curl()->easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  Curl()->easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!options.caFile.empty()) Curl()->easy_setopt(easy, CURLOPT_CAINFO, options.caFile.c_str());
  Curl()->easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, options.connectTimeoutMs);
  Curl()->easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, options.lowSpeedBytesPerSecond);
  Curl()->easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, options.lowSpeedSeconds);
  Curl()->easy_setopt(easy, CURLOPT_TIMEOUT_MS, options.totalTimeoutMs);
  Curl()->easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxBodyBytes));
  // An error page is not the file that was asked for.
  Curl()->easy_setopt(easy, CURLOPT_FAILONERROR, 1L);
  if (!options.userAgent.empty()) Curl()->easy_setopt(easy, CURLOPT_USERAGENT, options.userAgent.c_str());
  if (impl.headers) Curl()->easy_setopt(easy, CURLOPT_HTTPHEADER, impl.headers.get());
  Curl()->easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Impl::OnBody);
  Curl()->easy_setopt(easy, CURLOPT_WRITEDATA, &impl);

  if (Curl()->multi_add_handle(impl.multi.get(), easy) != CURLM_OK) {
    impl.failure = HttpFailure::Connection;
    return false;
  }
  impl.attached = true;

  // The response is known once the first body bytes arrive or the transfer
  // ends (an empty body, or a failure).
  while (!impl.done && impl.Available() == 0) {
    if (impl.Cancelled()) {
      impl.error = "stopped";
      impl.failure = HttpFailure::Stopped;
      return false;
    }
    impl.Step();
  }

  Curl()->easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &impl.status);
  curl_off_t length = -1;
  if (Curl()->easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK) impl.length = length;

  if (impl.done && impl.result != CURLE_OK) return false;
  if (impl.status < 200 || impl.status > 299) {
    impl.error = "HTTP status " + std::to_string(impl.status);
    impl.failure = HttpFailure::Connection;
    return false;
  }
  impl.opened = true;
  return true;
}

long HttpGet::Status() const { return m_impl->status; }

int64_t HttpGet::ContentLength() const { return m_impl->length; }

int64_t HttpGet::Read(char* buffer, size_t size) {
  Impl& impl = *m_impl;
  if (!impl.opened) return -1;
  size_t filled = 0;
  while (filled < size) {
    if (impl.Available() > 0) {
      size_t take = std::min(size - filled, impl.Available());
      std::memcpy(buffer + filled, impl.pending.data() + impl.pendingPos, take);
      impl.pendingPos += take;
      filled += take;
      if (impl.Available() == 0) {
        impl.pending.clear();
        impl.pendingPos = 0;
      }
      continue;
    }
    if (impl.done) {
      if (impl.result != CURLE_OK) return -1;
      break;
    }
    if (impl.Cancelled()) break;
    impl.Step();
  }
  return static_cast<int64_t>(filled);
}

std::string HttpGet::LastError() const { return m_impl->error; }

HttpFailure HttpGet::Failure() const { return m_impl->failure; }

}  // namespace platform
