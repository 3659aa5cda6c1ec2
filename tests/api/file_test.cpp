// The file routes over real HTTP, PostgreSQL and s3rver: uploads stored as an
// object and a row, object keys and their uniqueness suffix, the size limit,
// the public flag, reads, changes and lists of the caller's files, tenancy,
// and an object store that could not be set up.

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include <curl/curl.h>
#include <nlohmann/json.hpp>

#include "tests/api/auth_helpers.hpp"
#include "tests/api/tenancy_fixture.hpp"

namespace pos::apitest {
namespace {

using nlohmann::json;
using ojson = nlohmann::ordered_json;

// 10 * 1024 * 1024 bytes. The size tests send exactly this many, one more, and three times as
// many, each of which gets a different answer.
constexpr std::size_t kMiB10 = 10485760;

// A plain GET to the object store (no signature: objects are public-read).
struct Fetched {
    // Stays 0 when the transfer itself fails, so a check for 200 fails on an unreachable store as
    // it does on an error reply.
    long status = 0;
    std::string body;
};

// Write callback for libcurl, which may call it several times for one body, so it appends. It must
// return the full byte count: any other value makes libcurl abort the transfer with a write error.
size_t collect(char* p, size_t s, size_t n, void* out) {
    static_cast<std::string*>(out)->append(p, s * n);
    return s * n;
}

// Blocks until the reply is complete or 30 seconds have passed. An HTTP error is not a transfer
// failure here: its status and body come back like those of a success, which lets callers print
// the body when a check fails.
Fetched fetch(const std::string& url) {
    Fetched f;
    CURL* h = curl_easy_init();
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, collect);
    // Handed to collect as its out pointer, so f has to stay in place until curl_easy_perform
    // returns.
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &f.body);
    curl_easy_setopt(h, CURLOPT_TIMEOUT, 30L);
    if (curl_easy_perform(h) == CURLE_OK) curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &f.status);
    curl_easy_cleanup(h);
    return f;
}

// Bytes that are not all alike, NUL and high bytes included.
std::string pattern(std::size_t n) {
    // Multiplying by 31 alone would repeat every 256 bytes; adding i / 251 shifts the sequence by
    // one every 251 bytes. Byte 0 is 0 and byte 1 is 31, while byte 256 is (7936 + 1) & 0xFF = 1,
    // not 0 again. A lost, doubled or swapped block therefore shows up in a comparison.
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 31 + i / 251) & 0xFF);
    return s;
}

// Tests compare reply bodies as text, so member order matters. ordered_json keeps the order of
// insertion: error, message, success. Note that the parameters come in another order, message
// first.
std::string success_false_body(const std::string& message, const std::string& error) {
    ojson j;
    j["error"] = error;
    j["message"] = message;
    j["success"] = false;
    return j.dump();
}

// data is JSON text and is spliced in unparsed, which keeps its member order and spacing. message
// is plain text and goes through json so that quotes and backslashes in it are escaped.
std::string success_true_body(const std::string& message, const std::string& data) {
    return R"({"data":)" + data + R"(,"message":)" + json(message).dump() + R"(,"success":true})";
}

// The reply form of a file, timestamps masked.
struct ExpectedFile {
    // key fills both file_name and upload_path in the reply; original_name is the name as the
    // client gave it.
    std::string id, organization_id, user_id, key, original_name, file_url;
    std::int64_t size = 0;
    std::string mime_type, file_type;
    bool is_public = true;
    std::string metadata;   // JSON text; "" leaves the key out

    // The order of the assignments is the order of the members in the text, so moving a line
    // breaks the whole-body comparisons. The two times are fixed placeholders: compare the result
    // with a body that went through mask_times, not with a raw one.
    std::string dump() const {
        ojson j;
        j["id"] = id;
        j["organization_id"] = organization_id;
        j["user_id"] = user_id;
        j["file_name"] = key;
        j["original_name"] = original_name;
        j["file_url"] = file_url;
        j["file_size"] = size;
        j["mime_type"] = mime_type;
        j["file_type"] = file_type;
        j["upload_path"] = key;
        j["is_public"] = is_public;
        // Parsed so that it becomes a nested object and not a quoted string. The keys keep the
        // order of the text, so a test has to give them in the order the server replies with.
        if (!metadata.empty()) j["metadata"] = ojson::parse(metadata);
        j["created_at"] = "<time>";
        j["updated_at"] = "<time>";
        return j.dump();
    }
};

// Fixture in which each test acts for its own tenant. Uploads go through HTTP and are then checked
// from three sides: the reply against expected(), the row through SQL, and the object by a direct
// request to the store. Tests of the other routes can skip the upload and start from
// insert_file().
class FilesApi : public AuthApiTest {
protected:
    void SetUp() override {
        AuthApiTest::SetUp();
        t_ = make_tenant();
        org_ = util::to_string(t_.organization_id);
        // The start of a key as the row and the reply hold it, with a leading slash:
        // "/public/<organization id>_". The store lists the same object without that slash, so
        // expectations for stored_keys() are built from org_ instead.
        prefix_ = "/public/" + org_ + "_";
    }

    // A form with the file part and, when given, "file_type" and "is_public".
    static std::vector<Part> form(const std::string& filename, const std::string& content,
                                  std::optional<std::string> file_type = "image",
                                  std::optional<std::string> is_public = std::nullopt,
                                  const std::string& content_type = "image/jpeg") {
        // The initializers follow the order name, content, file name, content type. The plain
        // fields below leave the last two empty.
        std::vector<Part> parts{{"file", content, filename, content_type}};
        // nullopt leaves the part out, while "" sends a part with an empty value. The tests for
        // file_type and is_public use both forms.
        if (file_type) parts.push_back({"file_type", *file_type, "", ""});
        if (is_public) parts.push_back({"is_public", *is_public, "", ""});
        return parts;
    }

    // An empty token stands for the tenant's admin, so this helper cannot be used to send a
    // request without a token.
    Reply upload(const std::vector<Part>& parts, const std::string& token = "") {
        return post_multipart("/api/v1/files/upload", parts, token.empty() ? t_.admin.token : token);
    }

    // The reply's file id; "" when the reply holds none.
    static std::string reply_id(const Reply& r) {
        // With exceptions turned off, a body that is not JSON yields a discarded value instead of
        // throwing. An error reply, which has no data object, ends in "" too.
        auto j = json::parse(r.body, nullptr, false);
        if (j.is_discarded() || !j.contains("data") || !j["data"].is_object()) return "";
        return j["data"].value("id", "");
    }

    // HostURL and the bucket name are joined directly and the key brings its own slash. Nothing is
    // percent-encoded, so for a key with characters such as "?" or "#" this is the text the reply
    // holds, not a URL that fetch() could use to reach the object.
    std::string public_url(const std::string& key) const { return cfg().S3.HostURL + "pos-test" + key; }

    // Describes a public image/jpeg file of the tenant's admin without metadata, which matches the
    // defaults of form() and the rows of insert_file(). A test that departs from these changes the
    // fields of the returned value.
    ExpectedFile expected(const std::string& id, const std::string& key, const std::string& original,
                          std::int64_t size) const {
        ExpectedFile e;
        e.id = id;
        e.organization_id = org_;
        e.user_id = util::to_string(t_.admin.id);
        e.key = key;
        e.original_name = original;
        e.file_url = public_url(key);
        e.size = size;
        e.mime_type = "image/jpeg";
        e.file_type = "image";
        return e;
    }

    // "file_name|original_name|file_url|file_size|mime_type|file_type|upload_path|is_public|metadata"
    std::string row(const std::string& id) {
        // concat_ws silently skips NULL arguments, which would hide a missing metadata value. The
        // coalesce makes a NULL column read "<null>", distinct from the JSON value null, which
        // reads "null". Booleans come out as t or f.
        return scalar("SELECT concat_ws('|', file_name, original_name, file_url, file_size, mime_type, file_type, "
                      "upload_path, is_public, coalesce(metadata::text, '<null>')) FROM files WHERE id = $1",
                      db::Params().add(id));
    }

    // The keys s3rver holds under the organization's prefix.
    std::vector<std::string> stored_keys() {
        // The prefix has no leading slash because the store's key names have none.
        std::string url = cfg().S3.Endpoint + "/pos-test?prefix=";
        // Length 0 makes libcurl measure the string itself. The slash in the prefix becomes %2F in
        // the query. The result is allocated by libcurl and has to be released with curl_free,
        // after it has been copied into url.
        char* esc = curl_easy_escape(nullptr, ("public/" + org_).c_str(), 0);
        url += esc;
        curl_free(esc);
        auto f = fetch(url);
        // A failed listing would yield no keys and look like an empty store. This check fails the
        // test in that case, so a later test for empty() cannot pass unnoticed.
        EXPECT_EQ(f.status, 200) << f.body;
        std::vector<std::string> keys;
        // Takes the text between the Key tags as it stands, so XML escapes remain in the returned
        // names.
        static const std::regex re("<Key>([^<]*)</Key>");
        for (auto it = std::sregex_iterator(f.body.begin(), f.body.end(), re); it != std::sregex_iterator(); ++it) {
            keys.push_back((*it)[1].str());
        }
        // Sorted so that callers can compare with a sorted list of their own, whatever order the
        // store lists in.
        std::sort(keys.begin(), keys.end());
        return keys;
    }

    // A row written with SQL (no object) for the read, change and list routes.
    std::string insert_file(const util::Uuid& org, const util::Uuid& user, const std::string& name,
                            const std::string& metadata = "{}") {
        // Has the shape of an uploaded key, but no suffix is added for a repeated name; give each
        // row of an organization its own name.
        const std::string key = "/public/" + util::to_string(org) + "_" + name;
        return util::to_string(seed(seed::File{.organization_id = org,
                                               .user_id = user,
                                               .file_name = key,
                                               .original_name = name,
                                               .file_url = public_url(key),
                                               .file_size = 42,
                                               .mime_type = "image/jpeg",
                                               .file_type = "image",
                                               .upload_path = key,
                                               .is_public = true,
                                               .metadata = metadata}));
    }

    // Counts the rows of every organization, so an expected 0 also rules out a row recorded under
    // a wrong one.
    std::int64_t files() { return std::stoll(scalar("SELECT count(*) FROM files")); }

    TestTenant t_;
    std::string org_, prefix_;
};

// ---- upload ----

TEST_F(FilesApi, UploadStoresTheObjectTheRowAndTheReply) {
    // 4096 bytes run through all byte values several times, so a conversion of text or a cut at a
    // NUL would be noticed.
    const std::string content = pattern(4096);
    auto r = upload(form("photo.jpg", content));
    ASSERT_EQ(r.status, 201) << r.body;
    const std::string id = reply_id(r);
    const std::string key = prefix_ + "photo.jpg";
    EXPECT_EQ(mask_times(r.body),
              success_true_body("File uploaded successfully", expected(id, key, "photo.jpg", 4096).dump()));
    // No metadata comes with an upload: the absent map is stored as the JSON text null.
    EXPECT_EQ(row(id), key + "|photo.jpg|" + public_url(key) + "|4096|image/jpeg|image|" + key + "|t|null");

    auto object = fetch(public_url(key));
    EXPECT_EQ(object.status, 200);
    // Compared inside EXPECT_TRUE so that a failure prints the stored size and not two blocks of
    // binary data.
    EXPECT_TRUE(object.body == content) << "stored " << object.body.size() << " bytes";
}

// Spaces are dropped from the key, and so from the URL and upload path, while original_name keeps
// "my photo.jpg".
TEST_F(FilesApi, NameWithSpacesIsStoredWithoutThem) {
    auto r = upload(form("my photo.jpg", "abc"));
    ASSERT_EQ(r.status, 201) << r.body;
    const std::string id = reply_id(r);
    const std::string key = prefix_ + "myphoto.jpg";
    EXPECT_EQ(mask_times(r.body),
              success_true_body("File uploaded successfully", expected(id, key, "my photo.jpg", 3).dump()));
    EXPECT_EQ(fetch(public_url(key)).body, "abc");
}

// The suffix goes before the last dot only: a second data.tar.gz becomes
// data.tar_<nanoseconds>.gz. A name without a dot, such as README, gets it at the end.
TEST_F(FilesApi, SecondUploadOfANameGetsTheNanosecondSuffixBeforeTheLastExtension) {
    struct Case {
        const char* name;
        std::string pattern;   // of the second key
    } cases[] = {
        {"photo.jpg", "photo_([0-9]+)\\.jpg"},
        {"README", "README_([0-9]+)"},
        {"data.tar.gz", "data\\.tar_([0-9]+)\\.gz"},
    };
    for (const auto& c : cases) {
        // The two clock readings enclose both uploads, and the number taken from the second key
        // has to lie between them. This proves that it is a time in nanoseconds since the epoch
        // and not a counter, and relies on the test and the server sharing a clock.
        const auto before = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                std::chrono::system_clock::now().time_since_epoch()).count();
        auto first = upload(form(c.name, "first"));
        auto second = upload(form(c.name, "second"));
        ASSERT_EQ(first.status, 201) << first.body;
        ASSERT_EQ(second.status, 201) << second.body;
        const auto after = std::chrono::duration_cast<std::chrono::nanoseconds>(
                               std::chrono::system_clock::now().time_since_epoch()).count();

        EXPECT_EQ(scalar("SELECT file_name FROM files WHERE id = $1", db::Params().add(reply_id(first))),
                  prefix_ + c.name);
        // Kept in a named variable because the match results below hold iterators into this
        // string.
        const std::string key2 =
            scalar("SELECT file_name FROM files WHERE id = $1", db::Params().add(reply_id(second)));
        std::smatch m;
        // The prefix holds an organization id, whose hyphens are escaped before it joins the
        // pattern. regex_match has to cover the whole key, so extra text on either side fails too.
        ASSERT_TRUE(std::regex_match(key2, m, std::regex(std::regex_replace(prefix_, std::regex("-"), "\\-") +
                                                         c.pattern)))
            << key2;
        const auto nanos = std::stoll(m[1].str());
        EXPECT_GE(nanos, before);
        EXPECT_LE(nanos, after);
        EXPECT_EQ(json::parse(second.body)["data"]["upload_path"], key2);
        EXPECT_EQ(json::parse(second.body)["data"]["original_name"], c.name);
        // The first object still has its own content, so the second upload was written beside it
        // and did not replace it.
        EXPECT_EQ(fetch(public_url(prefix_ + c.name)).body, "first");
        EXPECT_EQ(fetch(public_url(key2)).body, "second");
    }
}

// If the key went into the request URL unescaped, "?" or "#" would cut it short and "%41" could
// turn into "A". Such an upload might still answer 201, so the test checks the names the store
// really holds. It uses the listing because public_url() does not escape these characters.
TEST_F(FilesApi, AwkwardNamesAreWrittenUnderExactlyTheirKey) {
    // Characters that mean something in a URL path or query must not change
    // which object is written; the row and the reply keep the key as it is.
    const std::string name = "a?b#c%41..\xC3\xBC&x=1.txt";
    const std::string dots = "..";
    for (const auto& n : {name, dots}) {
        auto r = upload(form(n, "payload-" + n));
        ASSERT_EQ(r.status, 201) << r.body;
        auto data = json::parse(r.body)["data"];
        EXPECT_EQ(data["file_name"], prefix_ + n);
        EXPECT_EQ(data["file_url"], public_url(prefix_ + n));
        EXPECT_EQ(data["original_name"], n);
    }
    std::vector<std::string> want = {"public/" + org_ + "_" + dots, "public/" + org_ + "_" + name};
    std::sort(want.begin(), want.end());
    // s3rver's listing escapes "&" as XML does.
    auto keys = stored_keys();
    // "&" is the one character in these two names that XML has to escape, so undoing this one
    // entity is enough.
    for (auto& k : keys) k = std::regex_replace(k, std::regex("&amp;"), "&");
    EXPECT_EQ(keys, want);
}

// The cases are a form with no file part, a file sent under another field name, and a field called
// "file" that has no file name and so counts as an ordinary value. All three carry a file_type, so
// the missing file is the sole reason for the refusal.
TEST_F(FilesApi, FormWithoutAFileIsRefused) {
    struct Case {
        std::vector<Part> parts;
    } cases[] = {
        {{{"file_type", "image", "", ""}}},
        {{{"document", "abc", "a.txt", "text/plain"}, {"file_type", "document", "", ""}}},
        {{{"file", "not a file part", "", ""}, {"file_type", "image", "", ""}}},
    };
    for (const auto& c : cases) {
        auto r = upload(c.parts);
        EXPECT_EQ(r.status, 400);
        EXPECT_EQ(r.body, success_false_body("File is required", "http: no such file"));
    }
    // A body that is not a multipart form at all.
    auto r = call("POST", "/api/v1/files/upload", R"({"file":"x"})", t_.admin.token);
    EXPECT_EQ(r.status, 400);
    EXPECT_EQ(r.body, success_false_body("File is required", "request Content-Type isn't multipart/form-data"));
    // Checked once after all the refusals: none of them left a row or an object behind.
    EXPECT_EQ(files(), 0);
    EXPECT_TRUE(stored_keys().empty());
}

// A missing and an empty file_type get the same 400. A value that is present but unknown gets past
// that check and is answered with 500 and the value in the message. The comparison is
// case-sensitive, so "Image" is refused although "image" is accepted.
TEST_F(FilesApi, FileTypeIsRequiredAndExact) {
    const std::string required =
        "Key: 'UploadFileRequest.FileType' Error:Field validation for 'FileType' failed on the 'required' tag";
    struct Case {
        std::optional<std::string> file_type;
        int status;
        std::string reply;
    } cases[] = {
        {std::nullopt, 400, success_false_body("Validation failed", required)},
        {"", 400, success_false_body("Validation failed", required)},
        {"Image", 500, success_false_body("Failed to upload file", "failed to upload file: invalid file type: Image")},
        {"pdf", 500, success_false_body("Failed to upload file", "failed to upload file: invalid file type: pdf")},
    };
    for (const auto& c : cases) {
        auto r = upload(form("a.jpg", "abc", c.file_type));
        EXPECT_EQ(r.status, c.status) << c.file_type.value_or("<none>");
        EXPECT_EQ(r.body, c.reply);
    }
    // Has to come before the loop below, which stores files.
    EXPECT_EQ(files(), 0);
    EXPECT_TRUE(stored_keys().empty());

    // Each type gets its own file name, so no key needs a suffix.
    for (const char* type : {"image", "document", "video", "audio", "archive", "other"}) {
        auto r = upload(form(std::string(type) + ".bin", "abc", type));
        EXPECT_EQ(r.status, 201) << type << " " << r.body;
        EXPECT_EQ(json::parse(r.body)["data"]["file_type"], type);
    }
}

// The limit is inclusive: 10485760 bytes are stored and 10485761 are refused. The file that is one
// byte over is still read in full and gets the error of the upload itself, a 500, unlike the far
// larger body in a later test.
TEST_F(FilesApi, SizeLimits) {
    struct Case {
        const char* name;
        std::size_t size;
        int status;
        std::string error;
    } cases[] = {
        {"empty.bin", 0, 500, "failed to upload file: file cannot be empty"},
        {"exact.bin", kMiB10, 201, ""},
        {"over.bin", kMiB10 + 1, 500, "failed to upload file: file size exceeds maximum limit of 10MB"},
    };
    for (const auto& c : cases) {
        const std::string content = pattern(c.size);
        auto r = upload(form(c.name, content, "other"));
        EXPECT_EQ(r.status, c.status) << c.name;
        if (c.status != 201) {
            EXPECT_EQ(r.body, success_false_body("Failed to upload file", c.error));
            continue;
        }
        EXPECT_EQ(json::parse(r.body)["data"]["file_size"], c.size);
        auto object = fetch(public_url(prefix_ + c.name));
        EXPECT_EQ(object.body.size(), c.size);
        EXPECT_TRUE(object.body == content);
    }
    // Just exact.bin may have left a trace, in the table as well as in the store.
    EXPECT_EQ(files(), 1);
    EXPECT_EQ(stored_keys(), std::vector<std::string>{"public/" + org_ + "_exact.bin"});
}

TEST_F(FilesApi, NamesAndTypesTooLongToRecordAreRefusedBeforeAnythingIsWritten) {
    // The key is "/public/" + 36 + "_" + name: 210 characters of name fill its 255.
    // The stored case stays well below that: s3rver keeps each object in files
    // named after the key's last segment plus a suffix of up to 22 bytes, and a
    // name over the file system's 255 bytes makes it exit.
    const std::string type100 = "application/" + std::string(88, 'x');
    // The fixed part of the key takes 8 + 36 + 1 = 45 characters. 190 + 4 characters of name make
    // a key of 239, which is stored; 207 + 4 make 256, one too many. type100 is 12 + 88 = 100
    // characters, exactly at its limit, and one more "x" is refused. The stored long name gives
    // s3rver a last segment of 231 bytes, 253 with the longest suffix.
    struct Case {
        std::string name;
        std::string content_type;
        std::string error;   // "" : stored
    } cases[] = {
        {std::string(190, 'n') + ".jpg", "image/jpeg", ""},
        {std::string(207, 'n') + ".jpg", "image/jpeg",
         "failed to upload file: file name is too long (at most 255 characters)"},
        {"type.bin", type100, ""},
        {"type2.bin", type100 + "x", "failed to upload file: content type is too long (at most 100 characters)"},
    };
    for (const auto& c : cases) {
        auto r = upload(form(c.name, "abc", "other", std::nullopt, c.content_type));
        if (c.error.empty()) {
            EXPECT_EQ(r.status, 201) << c.name << " " << r.body;
        } else {
            EXPECT_EQ(r.status, 500) << c.name;
            EXPECT_EQ(r.body, success_false_body("Failed to upload file", c.error));
        }
    }
    // The two accepted cases; the refused ones reached neither the table nor the store, as the
    // listing below confirms.
    EXPECT_EQ(files(), 2);
    auto want = std::vector<std::string>{"public/" + org_ + "_" + std::string(190, 'n') + ".jpg",
                                         "public/" + org_ + "_type.bin"};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(stored_keys(), want);
}

// 31457280 bytes of content. The answer is 413, not the 500 that a file one byte over the limit
// gets, so the refusal comes from reading the request and not from the check of the file's size.
TEST_F(FilesApi, FarLargerBodyIsRefusedWhileItIsRead) {
    auto r = upload(form("huge.bin", std::string(3 * kMiB10, 'x'), "other"));
    EXPECT_EQ(r.status, 413) << r.body;
    EXPECT_EQ(files(), 0);
    EXPECT_TRUE(stored_keys().empty());
}

// "true", "1", "T" and their false counterparts set the flag. Text that is not recognised as a
// boolean falls back to the default, which is public, just as a missing field does: "no" is
// therefore stored as true.
TEST_F(FilesApi, PublicFlag) {
    struct Case {
        std::optional<std::string> is_public;
        bool stored;
    } cases[] = {
        {"true", true}, {"1", true},  {"T", true},  {"false", false}, {"0", false}, {"False", false},
        {"yes", true},  {"", true},   {"no", true}, {std::nullopt, true},
    };
    // Numbers the names so that no key gets a uniqueness suffix; the fetch at the end of the loop
    // relies on the plain key.
    int n = 0;
    for (const auto& c : cases) {
        const std::string name = "flag" + std::to_string(n++) + ".jpg";
        auto r = upload(form(name, "abc", "image", c.is_public));
        ASSERT_EQ(r.status, 201) << r.body;
        const std::string id = reply_id(r);
        EXPECT_EQ(json::parse(r.body)["data"]["is_public"], c.stored) << c.is_public.value_or("<none>");
        EXPECT_EQ(scalar("SELECT is_public FROM files WHERE id = $1", db::Params().add(id)), c.stored ? "t" : "f");
        // The object is readable by anyone whatever the flag says.
        EXPECT_EQ(fetch(public_url(prefix_ + name)).status, 200);
    }
}

// The body is written by hand so that the file part has no Content-Type line at all. The boundary
// in the header must match the one in the body. The line break before a boundary belongs to the
// boundary, which is why the stored object is "raw bytes" without a trailing CRLF.
TEST_F(FilesApi, PartWithoutContentTypeIsStoredAsOctetStream) {
    const std::string body =
        "--XyZ\r\nContent-Disposition: form-data; name=\"file\"; filename=\"C:/docs/raw.bin\"\r\n\r\n"
        "raw bytes\r\n"
        "--XyZ\r\nContent-Disposition: form-data; name=\"file_type\"\r\n\r\nother\r\n--XyZ--\r\n";
    auto r = request("POST", "/api/v1/files/upload", body,
                     {{"Authorization", "Bearer " + t_.admin.token},
                      {"Content-Type", "multipart/form-data; boundary=XyZ"}});
    ASSERT_EQ(r.status, 201) << r.body;
    auto data = json::parse(r.body)["data"];
    EXPECT_EQ(data["mime_type"], "application/octet-stream");
    // Only the last element of the name the client sent is kept.
    EXPECT_EQ(data["original_name"], "raw.bin");
    EXPECT_EQ(data["file_name"], prefix_ + "raw.bin");
    EXPECT_EQ(fetch(public_url(prefix_ + "raw.bin")).body, "raw bytes");
}

// ---- read and change ----

TEST_F(FilesApi, ReadsTheCallersFile) {
    auto r = upload(form("read.jpg", "abc"));
    const std::string id = reply_id(r);
    r = get("/api/v1/files/" + id, t_.admin.token);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(mask_times(r.body), success_true_body("File retrieved successfully",
                                                      expected(id, prefix_ + "read.jpg", "read.jpg", 3).dump()));
}

// A file of another organization and an id that does not exist give the same reply, so a caller
// cannot learn that the file exists. The all-zero id is a well-formed UUID and is refused later,
// with 500, while "abc" fails on its length and the last case, of the right length, on its
// characters; both of those give 400.
TEST_F(FilesApi, ReadFailures) {
    auto other = make_tenant("Other Org");
    const std::string theirs = insert_file(other.organization_id, other.admin.id, "theirs.jpg");
    // The phrase really occurs twice in the reply, and the comparison is exact.
    const std::string missing_text = "failed to get file: failed to get file: record not found";
    struct Case {
        std::string id;
        int status;
        std::string reply;
    } cases[] = {
        {theirs, 500, success_false_body("Failed to get file", missing_text)},
        {util::to_string(util::new_uuid()), 500, success_false_body("Failed to get file", missing_text)},
        {"00000000-0000-0000-0000-000000000000", 500, success_false_body("Failed to get file", "invalid file ID")},
        {"abc", 400, success_false_body("Invalid file ID", "invalid UUID length: 3")},
        {"zzzzzzzz-zzzz-zzzz-zzzz-zzzzzzzzzzzz", 400, success_false_body("Invalid file ID", "invalid UUID format")},
    };
    for (const auto& c : cases) {
        auto r = get("/api/v1/files/" + c.id, t_.admin.token);
        EXPECT_EQ(r.status, c.status) << c.id;
        EXPECT_EQ(r.body, c.reply) << c.id;
    }
}

// Three changes to one row, each building on the one before. e is carried along and adjusted in
// step, so every comparison also covers the fields that the request did not mention.
TEST_F(FilesApi, ChangeReplacesMetadataWholeAndKeepsItOtherwise) {
    const std::string id = insert_file(t_.organization_id, t_.admin.id, "change.jpg", R"({"old":true})");
    auto e = expected(id, prefix_ + "change.jpg", "change.jpg", 42);

    // "old" has to disappear, which shows that the map is replaced and not merged. The unknown
    // member "colour" is ignored without an error, and the keys come back sorted although they
    // were sent as b, a.
    auto r = put("/api/v1/files/" + id, R"({"metadata":{"b":1,"a":"x"},"colour":"red"})", t_.admin.token);
    EXPECT_EQ(r.status, 200);
    e.metadata = R"({"a":"x","b":1})";
    EXPECT_EQ(mask_times(r.body), success_true_body("File updated successfully", e.dump()));
    // The database's own text form puts a space after colons and commas, so it differs from the
    // reply's.
    EXPECT_EQ(scalar("SELECT metadata::text FROM files WHERE id = $1", db::Params().add(id)), R"({"a": "x", "b": 1})");

    // Without a metadata member the stored map is kept, as both the reply and the row show.
    r = put("/api/v1/files/" + id, R"({"is_public":false})", t_.admin.token);
    EXPECT_EQ(r.status, 200);
    e.is_public = false;
    EXPECT_EQ(mask_times(r.body), success_true_body("File updated successfully", e.dump()));
    EXPECT_EQ(row(id), prefix_ + "change.jpg|change.jpg|" + public_url(prefix_ + "change.jpg") +
                           "|42|image/jpeg|image|" + prefix_ + "change.jpg|f|{\"a\": \"x\", \"b\": 1}");

    // An empty object replaces the metadata too, and the reply leaves it out.
    r = put("/api/v1/files/" + id, R"({"metadata":{},"is_public":null})", t_.admin.token);
    EXPECT_EQ(r.status, 200);
    // is_public stays false in e: a null in the request counts as absent and leaves the value from
    // the previous change.
    e.metadata.clear();
    EXPECT_EQ(mask_times(r.body), success_true_body("File updated successfully", e.dump()));
}

// The save writes the metadata column even when the request changes nothing but the flag. The two
// rows start from different kinds of "no metadata": the JSON value null from an upload, and a NULL
// column.
TEST_F(FilesApi, ChangeWritesTheMetadataBackAsItWasRead) {
    const std::string uploaded = reply_id(upload(form("meta.jpg", "abc")));
    const std::string legacy = insert_file(t_.organization_id, t_.admin.id, "legacy.jpg");
    // insert_file() takes the metadata as text and writes "{}", so the NULL has to be set
    // afterwards.
    sql("UPDATE files SET metadata = NULL WHERE id = $1", db::Params().add(legacy));
    struct Case {
        std::string id;
        const char* stored;   // metadata::text after the change
    } cases[] = {
        {uploaded, "null"},   // an absent map stays absent
        {legacy, "{}"},       // a NULL column reads as {} and is saved as {}
    };
    for (const auto& c : cases) {
        auto r = put("/api/v1/files/" + c.id, R"({"is_public":false})", t_.admin.token);
        ASSERT_EQ(r.status, 200) << r.body;
        EXPECT_FALSE(json::parse(r.body)["data"].contains("metadata")) << r.body;
        // A column still NULL would read "<null>" here, so "{}" proves that the change rewrote it.
        EXPECT_EQ(scalar("SELECT concat_ws('|', is_public, coalesce(metadata::text, '<null>')) FROM files WHERE id = $1",
                         db::Params().add(c.id)),
                  std::string("f|") + c.stored);
    }
}

// Covers bad ids, files out of the caller's reach, and bodies that do not parse or hold a wrong
// type. The cases with a bad body use the caller's own file, so the body alone can be the cause of
// the refusal.
TEST_F(FilesApi, ChangeFailuresChangeNothing) {
    auto other = make_tenant("Other Org");
    const std::string mine = insert_file(t_.organization_id, t_.admin.id, "mine.jpg");
    const std::string theirs = insert_file(other.organization_id, other.admin.id, "theirs.jpg");
    const std::string missing_text = "failed to update file: failed to get file: record not found";
    struct Case {
        std::string id;
        std::string body;
        int status;
        std::string reply;
    } cases[] = {
        {theirs, R"({"is_public":false})", 500, success_false_body("Failed to update file", missing_text)},
        {util::to_string(util::new_uuid()), R"({"is_public":false})", 500,
         success_false_body("Failed to update file", missing_text)},
        {"00000000-0000-0000-0000-000000000000", "{}", 500,
         success_false_body("Failed to update file", "invalid file ID")},
        {"abc", "{}", 400, success_false_body("Invalid file ID", "invalid UUID length: 3")},
        {mine, "", 400, success_false_body("Invalid request body", "EOF")},
        {mine, "{nope", 400,
         success_false_body("Invalid request body", "invalid character 'n' looking for beginning of object key string")},
        {mine, R"({"is_public":"no"})", 400,
         success_false_body("Invalid request body",
                           "json: cannot unmarshal string into Go struct field UpdateFileRequest.is_public of type bool")},
        {mine, R"({"metadata":[1]})", 400,
         success_false_body("Invalid request body", "json: cannot unmarshal array into Go struct field "
                                                   "UpdateFileRequest.metadata of type map[string]interface {}")},
    };
    // Joins both rows into one snapshot, so a change to the other organization's file would be
    // caught as well. It covers the columns that row() selects, which do not include the times.
    const std::string before = row(mine) + "/" + row(theirs);
    for (const auto& c : cases) {
        auto r = put("/api/v1/files/" + c.id, c.body, t_.admin.token);
        EXPECT_EQ(r.status, c.status) << c.id << " " << c.body;
        EXPECT_EQ(r.body, c.reply) << c.id << " " << c.body;
    }
    EXPECT_EQ(row(mine) + "/" + row(theirs), before);
}

// ---- lists ----

TEST_F(FilesApi, OrganizationAndUserLists) {
    // The members stand in the order of the reply, which is not alphabetical here. An empty result
    // still has one page, and its limit is 0 because the limit equals the number of files
    // returned.
    const std::string empty =
        success_true_body("Files retrieved successfully",
                            R"({"files":[],"total_count":0,"page":1,"limit":0,"total_pages":1})");
    EXPECT_EQ(get("/api/v1/files/organization", t_.admin.token).body, empty);
    EXPECT_EQ(get("/api/v1/files/user", t_.admin.token).body, empty);

    auto manager = make_user(t_.organization_id, "manager", t_.outlet_id);
    auto other = make_tenant("Other Org");
    insert_file(t_.organization_id, t_.admin.id, "a1.jpg");
    insert_file(t_.organization_id, t_.admin.id, "a2.jpg");
    insert_file(t_.organization_id, manager.id, "m1.jpg");
    insert_file(other.organization_id, other.admin.id, "o1.jpg");

    // The organization list depends on the caller's organization and is the same for admin and
    // manager. The user list holds what the caller owns, even for an admin. The row of the other
    // organization appears just for its own admin.
    struct Case {
        const char* path;
        std::string token;
        std::vector<std::string> names;
    } cases[] = {
        {"/api/v1/files/organization", t_.admin.token, {"a1.jpg", "a2.jpg", "m1.jpg"}},
        {"/api/v1/files/organization", manager.token, {"a1.jpg", "a2.jpg", "m1.jpg"}},
        {"/api/v1/files/user", t_.admin.token, {"a1.jpg", "a2.jpg"}},
        {"/api/v1/files/user", manager.token, {"m1.jpg"}},
        {"/api/v1/files/organization", other.admin.token, {"o1.jpg"}},
    };
    for (const auto& c : cases) {
        auto r = get(c.path, c.token);
        ASSERT_EQ(r.status, 200) << c.path;
        auto j = json::parse(r.body);
        EXPECT_EQ(j["message"], "Files retrieved successfully");
        std::vector<std::string> names;
        for (const auto& f : j["data"]["files"]) names.push_back(f["original_name"]);
        // Sorted because the test makes no claim about the order in which files are listed.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, c.names) << c.path;
        // Everything is returned on a single page, so the total and the limit both equal the
        // number of names expected.
        const auto n = static_cast<std::int64_t>(c.names.size());
        EXPECT_EQ(j["data"]["total_count"], n);
        EXPECT_EQ(j["data"]["limit"], n);
        EXPECT_EQ(j["data"]["page"], 1);
        EXPECT_EQ(j["data"]["total_pages"], 1);
    }
}

// The reply is the plain text for an unknown path and not the JSON form that the file routes use
// for errors. The row has to survive the request.
TEST_F(FilesApi, NoDeleteRoute) {
    const std::string id = insert_file(t_.organization_id, t_.admin.id, "keep.jpg");
    auto r = del("/api/v1/files/" + id, t_.admin.token);
    EXPECT_EQ(r.status, 404);
    EXPECT_EQ(r.body, "404 page not found");
    EXPECT_EQ(files(), 1);
}

// ---- an object store that could not be set up ----

class FilesStoreDownApi : public FilesApi {
protected:
    // The rest of the configuration is left as it is, so the unsupported scheme is the one thing
    // that stops the store from being set up.
    void ConfigureTest(config::Config& cfg) override { cfg.S3.Endpoint = "ftp://127.0.0.1:4569"; }
    void SetUp() override {
        ::testing::internal::CaptureStdout();
        // The server starts in here and prints its complaint, so capturing has to begin before
        // this call and end after it. GoogleTest allows one capture of stdout at a time, so
        // nothing called from here may start another.
        FilesApi::SetUp();
        startup_output_ = ::testing::internal::GetCapturedStdout();
    }
    std::string startup_output_;
};

// A store that cannot be set up must not keep the server from starting; the fault is printed once
// at startup and repeated in the reply to an upload. stored_keys() is of no use in this fixture,
// since it builds its URL from the same unusable endpoint.
TEST_F(FilesStoreDownApi, ServerStartsAndEveryUploadFails) {
    EXPECT_NE(startup_output_.find("Failed to create AWS session: invalid endpoint: unsupported scheme \"ftp\"\n"),
              std::string::npos)
        << startup_output_;
    EXPECT_EQ(startup_output_.find("S3RVER"), std::string::npos) << "the keys must not be printed";

    auto r = upload(form("photo.jpg", "abc"));
    EXPECT_EQ(r.status, 500);
    EXPECT_EQ(r.body, success_false_body("Failed to upload file",
                                        "failed to upload file: failed to upload file to storage: object store is "
                                        "not available: invalid endpoint: unsupported scheme \"ftp\""));
    // No row may refer to an object that was never written, so a failed write to the store must
    // leave the table empty.
    EXPECT_EQ(files(), 0);

    // Everything else still serves.
    EXPECT_EQ(get("/api/v1/files/organization", t_.admin.token).status, 200);
    EXPECT_EQ(get("/health").status, 200);
}

}  // namespace
}  // namespace pos::apitest
