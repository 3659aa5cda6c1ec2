/*
 * Uploads objects to an S3-compatible store with libcurl and returns their public address. The
 * factory initialises curl and normalises the endpoint once; if either step fails it hands out a
 * client whose uploads all report the reason, so callers get an object in both cases. An upload
 * builds an encoded request URL, signs and sends the bytes through callbacks that work on stack
 * state, then turns the reply into either the public URL or an error text. The request URL and the
 * public URL are built separately and by different rules.
 */
#include "internal/client/file_client.hpp"

#include <curl/curl.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>

#include "config/config.hpp"
#include "internal/logger/logger.hpp"
#include "internal/util/fiber.hpp"

namespace pos::client {

namespace {

// The fixed connection settings of the store.
constexpr const char* kSigV4Scope = "aws:amz:us-east-1:s3";
// The default endpoint of the region when the configuration names none.
constexpr const char* kDefaultEndpoint = "https://s3.amazonaws.com";
// The connect limit is in milliseconds (10 s) and the transfer limit in seconds. The latter covers
// the whole operation, connecting included.
constexpr long kConnectTimeoutMs = 10000;
constexpr long kTransferTimeoutS = 120;
// The most of a refusal's body kept for its error text.
constexpr std::size_t kMaxErrorBody = 64 * 1024;

struct CurlEasyDeleter {
    void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
struct CurlListDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
struct CurlUrlDeleter {
    void operator()(CURLU* u) const { curl_url_cleanup(u); }
};

// Tests plain ASCII ranges instead of isalnum, whose answer depends on the locale. These are the
// characters that URL encoding and SigV4 leave unescaped.
bool is_unreserved(unsigned char ch) {
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '-' ||
           ch == '.' || ch == '_' || ch == '~';
}

// Writes one byte as "%" and two uppercase hex digits: 0x2F gives 2 and 15, so "%2F". SigV4
// expects uppercase here, unlike the digest in Sha256Hex. The unsigned type keeps the shift from
// giving a negative index for bytes above 0x7F.
void append_escaped(std::string& out, unsigned char ch) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out.push_back('%');
    out.push_back(kHex[ch >> 4]);
    out.push_back(kHex[ch & 0x0F]);
}

// Once per process, before any transfer; curl's global set-up is not thread-safe.
CURLcode global_init() {
    static std::once_flag once;
    static CURLcode code = CURLE_OK;
    // The result is kept, so later calls return the first outcome; a failed set-up is not tried
    // again.
    std::call_once(once, [] { code = curl_global_init(CURL_GLOBAL_DEFAULT); });
    return code;
}

// Checks the configured endpoint and gives its base address without a trailing "/".
Result<std::string> endpoint_base(std::string endpoint) {
    if (endpoint.empty()) endpoint = kDefaultEndpoint;
    if (endpoint.find("://") == std::string::npos) endpoint = "https://" + endpoint;

    std::unique_ptr<CURLU, CurlUrlDeleter> url(curl_url());
    if (!url) return fail(Error::internal("cannot allocate a URL handle"));
    if (CURLUcode rc = curl_url_set(url.get(), CURLUPART_URL, endpoint.c_str(), 0); rc != CURLUE_OK) {
        return fail(Error::internal(std::string("invalid endpoint: ") + curl_url_strerror(rc)));
    }
    char* scheme = nullptr;
    if (curl_url_get(url.get(), CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK) {
        return fail(Error::internal("invalid endpoint: no scheme"));
    }
    // curl allocates the returned text, so it is copied and then released with curl_free, before
    // any return that could leak it.
    std::string s(scheme);
    curl_free(scheme);
    if (s != "http" && s != "https") {
        return fail(Error::internal("invalid endpoint: unsupported scheme \"" + s + "\""));
    }
    // curl_url_get succeeds only when the part is present, so CURLUE_OK is the refusal here.
    // ObjectURL appends the bucket and key to the base, and a query or fragment would swallow
    // them.
    for (CURLUPart part : {CURLUPART_QUERY, CURLUPART_FRAGMENT}) {
        char* extra = nullptr;
        if (curl_url_get(url.get(), part, &extra, 0) == CURLUE_OK) {
            curl_free(extra);
            return fail(Error::internal("invalid endpoint: query or fragment not allowed"));
        }
    }
    char* full = nullptr;
    if (curl_url_get(url.get(), CURLUPART_URL, &full, 0) != CURLUE_OK) {
        return fail(Error::internal("invalid endpoint"));
    }
    std::string base(full);
    curl_free(full);
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base;
}

// The text between <tag> and </tag> of an S3 error document, or "".
std::string xml_value(const std::string& body, const std::string& tag) {
    const std::string open = "<" + tag + ">";
    const std::string close = "</" + tag + ">";
    auto b = body.find(open);
    if (b == std::string::npos) return "";
    b += open.size();
    auto e = body.find(close, b);
    if (e == std::string::npos) return "";
    return body.substr(b, e - b);
}

struct UploadSource {
    std::string_view data;
    std::size_t offset = 0;
};

// curl calls this repeatedly until the body is sent. With 10 bytes left and room for 4 it hands
// over 4, 4 and 2, then returns 0, which curl reads as the end of the data.
size_t read_body(char* buffer, size_t size, size_t nitems, void* userdata) {
    auto* src = static_cast<UploadSource*>(userdata);
    const std::size_t room = size * nitems;
    const std::size_t n = std::min(room, src->data.size() - src->offset);
    std::memcpy(buffer, src->data.data() + src->offset, n);
    src->offset += n;
    return n;
}

size_t collect_reply(char* ptr, size_t size, size_t nmemb, void* userdata) {
    auto* out = static_cast<std::string*>(userdata);
    const std::size_t n = size * nmemb;
    // Bytes beyond the limit are dropped but still reported as taken, because curl aborts the
    // transfer when the callback returns less than it was given. With 65000 bytes held and 1000
    // arriving, 536 are kept and 1000 returned.
    if (out->size() < kMaxErrorBody) out->append(ptr, std::min(n, kMaxErrorBody - out->size()));
    return n;
}

// Given when the connection could not be set up at start-up: nothing is written.
class UnavailableFileClient final : public FileClient {
public:
    explicit UnavailableFileClient(std::string reason) : reason_(std::move(reason)) {}
    Result<std::string> UploadFile(const appcontext::Context&, std::string_view, std::string_view) override {
        return fail(Error::internal("object store is not available: " + reason_));
    }

private:
    std::string reason_;
};

}  // namespace

S3FileConfig::S3FileConfig(const config::S3Config& cfg)
    : access_key_id_(cfg.GetAccessKeyID()),
      access_key_secret_(cfg.GetAccessKeySecret()),
      bucket_name_(cfg.GetBucketName()),
      endpoint_(cfg.GetEndpoint()),
      host_url_(cfg.GetHostURL()) {}

// Escapes one path segment, so a "/" inside it becomes "%2F" and cannot split the path. Escaping
// works byte by byte: a two-byte UTF-8 letter gives two escapes. The reserve covers the worst case
// of three characters per byte.
std::string EncodePathSegment(std::string_view segment) {
    std::string out;
    out.reserve(segment.size() * 3);
    // A segment of dots alone would be read as "this" or "parent" folder.
    const bool dots_only = segment == "." || segment == "..";
    for (unsigned char ch : segment) {
        if (is_unreserved(ch) && !(dots_only && ch == '.')) {
            out.push_back(static_cast<char>(ch));
        } else {
            append_escaped(out, ch);
        }
    }
    return out;
}

// Encodes the segments between slashes and keeps the slashes as separators. "/a//b c/" gives
// "a/b%20c/": the leading slash is dropped, the double one collapses and the trailing one stays. A
// key made only of slashes gives an empty string.
std::string EncodeObjectKeyPath(std::string_view key) {
    std::string out;
    out.reserve(key.size() * 3);
    std::size_t pos = 0;
    while (pos < key.size()) {
        if (key[pos] == '/') {
            // Doubled slashes collapse; the leading one is the path's own separator.
            if (!out.empty() && out.back() != '/') out.push_back('/');
            ++pos;
            continue;
        }
        const std::size_t end = std::min(key.find('/', pos), key.size());
        out += EncodePathSegment(key.substr(pos, end - pos));
        pos = end;
    }
    return out;
}

// Gives the digest in lowercase hex, the form S3 uses for the payload hash. SHA-256 yields 32
// bytes, hence 64 characters.
std::string Sha256Hex(std::string_view data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(data.data(), data.size(), digest, &len, EVP_sha256(), nullptr);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(len * 2);
    for (unsigned int i = 0; i < len; ++i) {
        out.push_back(kHex[digest[i] >> 4]);
        out.push_back(kHex[digest[i] & 0x0F]);
    }
    return out;
}

S3FileClientImpl::S3FileClientImpl(std::string endpoint_url, std::string access_key_id,
                                   std::string access_key_secret, std::string bucket_name, std::string host_url)
    : endpoint_url_(std::move(endpoint_url)),
      access_key_id_(std::move(access_key_id)),
      access_key_secret_(std::move(access_key_secret)),
      bucket_name_(std::move(bucket_name)),
      host_url_(std::move(host_url)) {}

// Joins the parts as they are, adding no separators and escaping nothing. The host setting must
// therefore end with what precedes the bucket, and the key must bring its own leading slash: "H/",
// "b" and "/a.png" give "H/b/a.png".
std::string S3FileClientImpl::GetPublicURL(std::string_view key) const {
    if (key.empty()) return "";
    std::string url = host_url_;
    url += bucket_name_;
    url += key;
    return url;
}

// Builds the path-style request address: endpoint, bucket, key. The key's leading slash makes no
// difference here, so "a.png" and "/a.png" reach the same object.
std::string S3FileClientImpl::ObjectURL(std::string_view key) const {
    std::string url = endpoint_url_;
    url += '/';
    url += EncodePathSegment(bucket_name_);
    const std::string path = EncodeObjectKeyPath(key);
    if (!path.empty()) {
        url += '/';
        url += path;
    }
    return url;
}

Result<std::string> S3FileClientImpl::UploadFile(const appcontext::Context&, std::string_view key,
                                                 std::string_view content) {
    if (bucket_name_.empty()) return fail(Error::internal("InvalidParameter: the bucket name is empty"));
    if (key.empty()) return fail(Error::internal("InvalidParameter: the object key is empty"));
    std::unique_ptr<CURL, CurlEasyDeleter> h(curl_easy_init());
    if (!h) return fail(Error::internal("cannot start a request to the object store"));

    const std::string url = ObjectURL(key);
    const std::string content_sha = "x-amz-content-sha256: " + Sha256Hex(content);

    curl_slist* raw = curl_slist_append(nullptr, "x-amz-acl: public-read");
    if (raw) raw = curl_slist_append(raw, content_sha.c_str());
    // curl keeps only a pointer to the header list, so this owner has to live until the transfer
    // has finished.
    std::unique_ptr<curl_slist, CurlListDeleter> headers(raw);
    if (!headers) return fail(Error::internal("cannot build the object store request"));

    // curl gets the addresses of source, reply and errbuf, so they stay in this frame until the
    // transfer returns.
    UploadSource source{content, 0};
    std::string reply;
    char errbuf[CURL_ERROR_SIZE] = {0};
    CURL* c = h.get();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    // The key is already encoded segment by segment; keep the path exactly so.
    curl_easy_setopt(c, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    // Keeps curl from using signals for its timeouts, which is unsafe in a process with several
    // threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, kTransferTimeoutS);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
    curl_easy_setopt(c, CURLOPT_AWS_SIGV4, kSigV4Scope);
    curl_easy_setopt(c, CURLOPT_USERNAME, access_key_id_.c_str());
    curl_easy_setopt(c, CURLOPT_PASSWORD, access_key_secret_.c_str());
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    // curl's SigV4 signer hashes CURLOPT_POSTFIELDS as the payload, so the body
    // is handed to it there; CURLOPT_UPLOAD (set after it) then makes the request
    // a plain PUT that sends the same bytes from the read callback, without the
    // form content type a POST body would get.
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, content.data());
    // The size is given explicitly because content need not end in a zero byte and may contain
    // some. curl does not copy the buffer, so the caller's bytes must stay valid throughout the
    // upload.
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(content.size()));
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, read_body);
    curl_easy_setopt(c, CURLOPT_READDATA, &source);
    // Knowing the length up front lets curl send a Content-Length instead of a chunked body.
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(content.size()));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, collect_reply);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &reply);

    // The transfer blocks: a request's fiber hands it to the blocking pool.
    const CURLcode rc = util::RunBlocking([c] { return curl_easy_perform(c); });
    if (rc != CURLE_OK) {
        // errbuf holds the more specific message when curl wrote one; otherwise the general text
        // for the code is used.
        std::string detail = errbuf[0] ? std::string(errbuf) : std::string(curl_easy_strerror(rc));
        return fail(Error::internal("RequestError: send request failed: " + detail));
    }
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    // CURLE_OK only means that an HTTP exchange took place, so the status decides. Redirects are
    // not followed, and a 3xx therefore counts as a failure too.
    if (status < 200 || status >= 300) {
        std::string code = xml_value(reply, "Code");
        std::string message = xml_value(reply, "Message");
        std::string text;
        // A readable S3 error gives "AccessDenied: Access Denied, status code: 403"; a reply
        // without a Code element gives just "status code: 403".
        if (!code.empty()) text = code + ": " + message + ", ";
        text += "status code: " + std::to_string(status);
        return fail(Error::internal(text));
    }
    return GetPublicURL(key);
}

// The result is non-null even when set-up fails, so start-up continues and the recorded reason
// comes back with each upload. Only curl's set-up and the endpoint's form are checked here; wrong
// keys or a missing bucket show up at the first upload.
std::shared_ptr<FileClient> NewFileClient(const FileConfig& cfg) {
    auto refuse = [](const std::string& reason) -> std::shared_ptr<FileClient> {
        logger::Stdout("Failed to create AWS session: " + reason);
        return std::make_shared<UnavailableFileClient>(reason);
    };
    if (CURLcode rc = global_init(); rc != CURLE_OK) return refuse(curl_easy_strerror(rc));
    auto base = endpoint_base(cfg.GetEndpoint());
    if (!base) return refuse(base.error().text());
    return std::make_shared<S3FileClientImpl>(std::move(*base), cfg.GetAccessKeyID(), cfg.GetAccessKeySecret(),
                                              cfg.GetBucketName(), cfg.GetHostURL());
}

}  // namespace pos::client
